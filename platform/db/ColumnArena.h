// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace nalvor::db {

// Memory for the large column vectors of one dataset, taken from a few big chunks that the kernel
// may back with huge pages. Loading a large table writes megabytes of fresh memory; touched one
// small page at a time, that memory costs the kernel a fault per page, which on some machines
// takes longer than reading the rows themselves. Small blocks go to the ordinary heap.
//
// Freed space is not reused on its own: a chunk is returned when every block in it has been
// freed. A dataset's columns are made and dropped together, so its chunks go with them.
class ColumnArena
{
public:
    ColumnArena() = default;
    ColumnArena(const ColumnArena&) = delete;
    ColumnArena& operator=(const ColumnArena&) = delete;
    ~ColumnArena();

    void* allocate(std::size_t bytes);
    void deallocate(void* block, std::size_t bytes);
    std::size_t chunkCount() const { return m_chunks.size(); }

    // Blocks below this size are left to the heap.
    static constexpr std::size_t kMinBlock = 64 * 1024;

private:
    struct Chunk
    {
        std::byte* base = nullptr;
        std::size_t size = 0;
        std::size_t used = 0;
        std::size_t liveBlocks = 0;
    };
    std::vector<Chunk> m_chunks;
};

// A std::allocator that takes the large blocks of a vector from a dataset's arena. Vectors that
// share an arena keep it alive; without one, every block comes from the heap.
template <class T> class ArenaAllocator
{
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    ArenaAllocator() = default;
    explicit ArenaAllocator(std::shared_ptr<ColumnArena> arena) : m_arena(std::move(arena)) {}
    template <class U> ArenaAllocator(const ArenaAllocator<U>& other) : m_arena(other.arena()) {}

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (m_arena && bytes >= ColumnArena::kMinBlock)
            return static_cast<T*>(m_arena->allocate(bytes));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (m_arena && bytes >= ColumnArena::kMinBlock)
            m_arena->deallocate(p, bytes);
        else
            std::allocator<T>().deallocate(p, n);
    }

    const std::shared_ptr<ColumnArena>& arena() const { return m_arena; }

    template <class U> bool operator==(const ArenaAllocator<U>& other) const
    {
        return m_arena == other.arena();
    }

private:
    std::shared_ptr<ColumnArena> m_arena;
};

template <class T> using ArenaVector = std::vector<T, ArenaAllocator<T>>;

} // namespace nalvor::db
