// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/ColumnArena.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <numeric>

using nalvor::db::ArenaAllocator;
using nalvor::db::ArenaVector;
using nalvor::db::ColumnArena;

// Columns that grow step by step past several chunks keep every value, and the arena hands its
// chunks back once the last column that used them is gone.
TEST(ColumnArena, GrowingColumnsKeepTheirValuesAndReturnTheirChunks)
{
    auto arena = std::make_shared<ColumnArena>();
    {
        ArenaVector<double> reals{ArenaAllocator<double>(arena)};
        ArenaVector<qint64> ints{ArenaAllocator<qint64>(arena)};
        constexpr qint64 kRows = 600000; // ~4.6 MiB a column: beyond one chunk
        for (qint64 i = 0; i < kRows; ++i) {
            reals.push_back(double(i) / 2);
            ints.push_back(kRows - i);
        }
        EXPECT_GT(arena->chunkCount(), 1u);
        EXPECT_EQ(std::accumulate(ints.begin(), ints.end(), qint64(0)), kRows * (kRows + 1) / 2);
        EXPECT_EQ(reals[kRows - 1], double(kRows - 1) / 2);

        // A column moved to another store keeps its values and its arena.
        ArenaVector<double> moved{ArenaAllocator<double>()};
        moved = std::move(reals);
        EXPECT_EQ(moved.size(), size_t(kRows));
        EXPECT_EQ(moved.get_allocator().arena(), arena);
    }
    EXPECT_EQ(arena->chunkCount(), 0u);
}

TEST(ColumnArena, OnlyLargeColumnsTakeChunks)
{
    auto arena = std::make_shared<ColumnArena>();
    constexpr size_t kLargeRows = ColumnArena::kMinBlock / sizeof(quint32);
    ArenaVector<quint32> small{ArenaAllocator<quint32>(arena)};
    small.reserve(kLargeRows - 1);
    EXPECT_EQ(arena->chunkCount(), 0u);
    {
        ArenaVector<quint32> large{ArenaAllocator<quint32>(arena)};
        large.reserve(kLargeRows);
        EXPECT_EQ(arena->chunkCount(), 1u);
    }
    EXPECT_EQ(arena->chunkCount(), 0u);
}
