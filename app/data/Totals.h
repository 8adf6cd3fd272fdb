// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every total the logbook shows or prints: the accumulators of the flight records of a date range
// (with the totals carried onto the first printed page, or shown by the recency check), the
// simulator time, and the per-year or per-month table of the hours and approaches reports.
//
// SQL picks the records (date range and the selection's criteria, every value bound) and hands
// them over one by one; the rules that decide which cell a record feeds (category letters, local
// flights, the smaller of pilot-in-command and instrument time) are applied here, per record, in
// whole minutes. Nothing is formatted here. A null duration, count or cost counts as 0, a null text
// as empty and a null flag as false; records without a date belong to no range.

#include "FlightRecord.h"
#include "db/Database.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <array>
#include <vector>

namespace nalvor {

// ---- selection criteria ----------------------------------------------------------------------------

enum class CategoryGroup
{
    Any,
    NotSimulator, // every category but SIM (records without a category included)
    FixedWing,    // first letter F or W
    Rotary        // first letter R
};

// What a totals selection or the recency check asks of the flight records. An empty text or a 0 is
// no criterion; the criteria given must all hold.
struct FlightFilter
{
    QString from;    // departure place, the whole text
    QString to;      // arrival place, the whole text
    QString regist;  // registration
    QString type;    // aircraft type
    QString captain; // pilot in command
    // The registration and type match as the start of the field rather than the whole text.
    bool partialMatch = false;
    // 1 to 4 (P1, P1/s, co-pilot, dual): records with day or night minutes in that capacity.
    int function = 0;
    // Contained anywhere in the remarks, taken literally ('%' and '_' are plain characters).
    QString remarks;
    // The exact category code (the recency check of a class).
    QString category;
    CategoryGroup group = CategoryGroup::Any;
};

// A condition in SQL-WHERE form over the flight record fields and the values it binds (names
// without the colon). Texts compare without regard to case, Windows-1252 accents included; the
// category code compares exactly. `where` is empty when there is no criterion. A table's filter
// takes both as they are.
struct SqlCondition
{
    QString where;
    QVariantMap params;
};
SqlCondition flightFilterCondition(const FlightFilter& filter);

// ---- flight totals ---------------------------------------------------------------------------------

inline constexpr int kTotalsCellCount = 58;
inline constexpr int kBroughtForwardCellCount = 11;
using TotalsCells = std::array<qint64, kTotalsCellCount>;
using BroughtForwardCells = std::array<qint64, kBroughtForwardCellCount>;

// Cells of TotalsCells. The rows of four hold the capacities P1, P1/s, co-pilot and dual in that
// order; a row starts at the cell named.
namespace totals {
inline constexpr int kDaySingle = 0;
inline constexpr int kDayMulti = 4;
inline constexpr int kDayTotal = 8;
inline constexpr int kNightSingle = 12;
inline constexpr int kNightMulti = 16;
inline constexpr int kNightTotal = 20;
inline constexpr int kSingleTotal = 24; // day and night; not in the JAR layout and recency modes
inline constexpr int kMultiTotal = 28;
inline constexpr int kGrandTotal = 32;
inline constexpr int kCrossCountryP1 = 36;
inline constexpr int kCrossCountryP1s = 37;
inline constexpr int kOtherCategories = 39; // seaplanes, gliders, motor gliders and microlights
inline constexpr int kSimulator = 40;
inline constexpr int kSingleEngine = 41;
inline constexpr int kMultiEngine = 42;
inline constexpr int kTurbine = 43;
inline constexpr int kIfrDual = 45;
inline constexpr int kIfrPic = 46;
inline constexpr int kIfrCrossCountryPic = 47;
inline constexpr int kIfrTotal = 48;
inline constexpr int kRowTotals = 49; // 49 + r: the sum of the row of four starting at 4r, r = 0..8
// The JAR layout and recency modes use 52 to 56 for counts instead of row totals.
inline constexpr int kDayLandings = 52;
inline constexpr int kNightLandings = 53;
inline constexpr int kMultiPilot = 54;
inline constexpr int kDayTakeOffs = 55;
inline constexpr int kNightTakeOffs = 56;
} // namespace totals

// The modes, by the letter the callers know them by.
enum class TotalsMode : char
{
    NalvorLayout = 'C',  // records before the start date, carried onto "Nalvor International" pages
    JarLayout = 'J',     // records before the start date, carried onto JAR layout pages
    Recency = 'K',       // the selected range, counted as for the JAR layout
    WithSimulator = 'T', // the selected range, with the simulator time of the range
    FixedWing = 'F',     // the selected range (the caller's filter picks the category)
    Rotary = 'R'         // the selected range (likewise)
};
// Throws std::invalid_argument for a letter that names no mode.
TotalsMode totalsModeFromLetter(QChar letter);

struct TotalsRequest
{
    TotalsMode mode = TotalsMode::WithSimulator;
    // In WithSimulator mode its aircraft type, when given, also picks the simulator sessions of
    // that device type (the whole text).
    FlightFilter filter;
    int capacity = 0; // 0 every capacity, 1 to 4 that capacity only
    // The selected range, both days included. The layout modes take every dated record before
    // startDate instead.
    QDate startDate;
    QDate endDate;
};

struct Totals
{
    int records = 0; // records of the range that pass the filter, those without a category included
    TotalsCells cells{};
    BroughtForwardCells broughtForward{}; // all 0 in the modes that do not fill it
};

// Throws std::invalid_argument for a capacity or pilot function out of range, db::DbError when the
// tables cannot be read.
Totals calcTotals(db::Database& db, const TotalsRequest& request);

// ---- logbook pages ---------------------------------------------------------------------------------

// The two column layouts of the printed logbook pages.
enum class LogbookLayout
{
    Jar,          // slots 0-9: multi-pilot, total, day and night landings, night, IFR, PIC, co-pilot,
                  // dual, instructor
    International // slots 1-10: total, day S/E PIC and P2/dual, day M/E, night S/E, night M/E, IFR
};

// What one flight record puts into the totalled columns of a logbook page.
struct LogbookRecordValues
{
    CalculatedFlightFields calculated;
    qint64 dayLandings = 0;
    qint64 nightLandings = 0;
    qint64 night = 0; // NDUR, minutes
    qint64 ifr = 0;   // INST, minutes
};

// The values of a record from its stored fields, as the flight records' calculated fields give them.
LogbookRecordValues logbookRecordValues(const QString& category, bool singleCrew,
                                        const CapacityMinutes& capacities, qint64 dayLandings,
                                        qint64 nightLandings, qint64 night, qint64 ifr);
// The record's slots of the page totals. A page row and the brought-forward totals both count a
// record through this, so a print that starts later carries exactly what the earlier pages showed.
BroughtForwardCells logbookRecordSlots(LogbookLayout layout, const LogbookRecordValues& values);
// The totals carried onto the first page of a logbook print: every dated record before startDate
// that passes the filter. Throws db::DbError when the table cannot be read.
BroughtForwardCells logbookBroughtForward(db::Database& db, LogbookLayout layout, const FlightFilter& filter,
                                          const QDate& startDate);

// ---- simulator totals ------------------------------------------------------------------------------

// Minutes of the simulator sessions from startDate to endDate (both included), of one device type
// when deviceType is not empty (compared without regard to case).
qint64 simulatorMinutes(db::Database& db, const QDate& startDate, const QDate& endDate,
                        const QString& deviceType = {});
// Minutes of every session, dated or not.
qint64 simulatorMinutes(db::Database& db);
// The totals of every dated session before startDate as the simulator pages carry them: cell 1
// the minutes, 2 the day landings, 3 the night landings, the others 0.
BroughtForwardCells simulatorBroughtForward(db::Database& db, const QDate& startDate);

// ---- hours by period -------------------------------------------------------------------------------

enum class PeriodKind : char
{
    Years = 'A',     // hours per calendar year
    Months = 'M',    // hours per calendar month
    Approaches = 'I' // instrument approaches per calendar month
};
// Throws std::invalid_argument for a letter that names no kind.
PeriodKind periodKindFromLetter(QChar letter);

inline constexpr int kPeriodSlotCount = 15;

// Slots of a row of hours (years and months).
namespace period {
inline constexpr int kDay = 0;          // 0-3: day P1, P1/s, co-pilot, dual
inline constexpr int kNight = 4;        // 4-7: night, the same capacities
inline constexpr int kSingleEngine = 8; // records whose category has "S" as its second letter
inline constexpr int kMultiEngine = 9;  // every other record, gliders and no category included
inline constexpr int kTurbine = 10;
inline constexpr int kSimulator = 11;
inline constexpr int kIfr = 12;
inline constexpr int kCosts = 13; // whole currency units, each record's cost rounded half to even
inline constexpr int kTotal = 14;
// Slots of a row of approaches: ILS, VOR, NDB, SRA, PAR, GPS of the flights from 0 and of the
// simulator sessions from 7, each followed by their sum (6 and 13); slot 14 stays 0.
inline constexpr int kFlightApproaches = 0;
inline constexpr int kFlightApproachSum = 6;
inline constexpr int kSimulatorApproaches = 7;
inline constexpr int kSimulatorApproachSum = 13;
} // namespace period

struct PeriodRow
{
    QString label; // the year ("2009"), or month and two-digit year ("3/09", "12/09")
    std::array<qint64, kPeriodSlotCount> slots{};
};

struct PeriodTable
{
    std::vector<PeriodRow> rows; // in date order
    qint64 grandTotal = 0;       // years and months: the sum of the rows' totals
    qint64 largestTotal = 0;     // years and months: the largest total of a row
};

// One row per calendar year or month from `from` to `to`: the first row starts at `from`, the last
// ends at `to`, both included. Throws std::invalid_argument when a date is missing or `to` is
// earlier than `from`, db::DbError when the tables cannot be read.
PeriodTable calcHoursByPeriod(db::Database& db, PeriodKind kind, const QDate& from, const QDate& to);

} // namespace nalvor
