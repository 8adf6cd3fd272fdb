// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/ColumnArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>

namespace nalvor::db {

namespace {

constexpr std::size_t kChunkAlign = 2 * 1024 * 1024; // a huge page on x86-64 and arm64
constexpr std::size_t kBlockAlign = 64;

std::size_t roundUp(std::size_t n, std::size_t to)
{
    return (n + to - 1) / to * to;
}

} // namespace

ColumnArena::~ColumnArena()
{
    for (Chunk& chunk : m_chunks)
        std::free(chunk.base);
}

void* ColumnArena::allocate(std::size_t bytes)
{
    // Blocks are rounded up to 64 bytes, so each block starts on a 64-byte boundary: a 100000-byte
    // request takes 100032.
    bytes = roundUp(bytes, kBlockAlign);
    // Only the last chunk is carved from; a request that does not fit starts a new chunk, and the
    // room left in the old chunk is not used.
    if (m_chunks.empty() || m_chunks.back().size - m_chunks.back().used < bytes) {
        Chunk chunk;
        chunk.size = roundUp(bytes, kChunkAlign);
        // aligned_alloc needs a size that is a multiple of the alignment, and the rounding to 2
        // MiB ensures it.
        chunk.base = static_cast<std::byte*>(std::aligned_alloc(kChunkAlign, chunk.size));
        if (!chunk.base)
            throw std::bad_alloc();
        // Only a hint: where huge pages are off, the chunk is ordinary memory.
        madvise(chunk.base, chunk.size, MADV_HUGEPAGE);
        m_chunks.push_back(chunk);
    }
    Chunk& chunk = m_chunks.back();
    void* block = chunk.base + chunk.used;
    chunk.used += bytes;
    ++chunk.liveBlocks;
    return block;
}

void ColumnArena::deallocate(void* block, std::size_t)
{
    const auto chunk = std::find_if(m_chunks.begin(), m_chunks.end(), [block](const Chunk& c) {
        return block >= c.base && block < c.base + c.size;
    });
    // A pointer that lies in no chunk is ignored; a chunk is freed when its last live block goes.
    if (chunk == m_chunks.end() || --chunk->liveBlocks > 0)
        return;
    std::free(chunk->base);
    m_chunks.erase(chunk);
}

} // namespace nalvor::db
