// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Flight time of a date range per aircraft type, in whole minutes: day and night time in each
// pilot capacity, instrument time and their total, for the hours-by-type window and its pages.

#include "db/Database.h"

#include <QDate>
#include <QString>

#include <array>
#include <vector>

namespace nalvor {

// Columns of a type's row, in the order the window shows them.
namespace typehours {
inline constexpr int kDay = 0;   // 0-3: day P1, P1/s, co-pilot, dual
inline constexpr int kNight = 4; // 4-7: night, the same capacities
inline constexpr int kIfr = 8;
inline constexpr int kTotal = 9; // the eight capacity columns together
inline constexpr int kColumnCount = 10;
} // namespace typehours

using TypeMinutes = std::array<qint64, typehours::kColumnCount>;

struct TypeHoursRow
{
    QString type;
    TypeMinutes minutes{};
};

struct TypeHours
{
    std::vector<TypeHoursRow> rows; // one per aircraft type, in the order of the type text
    TypeMinutes columnTotals{};
    qint64 largestTotal = 0; // the largest total of a type
};

// The flights from `from` to `to` (both included) that have an aircraft type. A null duration
// counts as 0 in its column and in the total, so no flight drops out of a sum. Throws db::DbError
// when the flights cannot be read.
TypeHours calcTypeHours(db::Database& db, const QDate& from, const QDate& to);

} // namespace nalvor
