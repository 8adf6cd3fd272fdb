// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The recent-experience check of one aircraft type or class: the take-offs and landings of the last
// 90 days with the day and night currency they give, the instrument-rating question, and the
// revalidation experience of the 12 months before a type or class rating expires.
//
// Currency is found by walking the flights and simulator sessions of the window from the newest
// back: the day currency runs 89 days from the record at which three take-offs and three landings
// are reached; the night currency from the first record, at or after that one, at which the window
// also holds a night take-off and a night landing. A record dated after today counts nowhere, and a
// null count reads as 0.

#include "Totals.h"
#include "db/Table.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace nalvor {

// The take-offs and landings of one flight record or simulator session.
struct RecencyEntry
{
    QDate date;
    int dayTakeOffs = 0;
    int dayLandings = 0;
    int nightTakeOffs = 0;
    int nightLandings = 0;
};

inline constexpr int kRecencyDays = 90;

struct NinetyDayExperience
{
    QDate windowStart; // today - 89
    QDate windowEnd;   // today
    int dayTakeOffs = 0;
    int dayLandings = 0;
    int nightTakeOffs = 0;
    int nightLandings = 0;
    QDate dayExpiry;   // invalid: no day currency
    QDate nightExpiry; // invalid: no night currency

    int takeOffs() const { return dayTakeOffs + nightTakeOffs; }
    int landings() const { return dayLandings + nightLandings; }
};

// The first and last day of the 90-day window that ends today.
QDate ninetyDayWindowStart(const QDate& today);

// Counts the entries of the window that ends today. Flights and sessions may come in any order;
// on the same date a flight is taken before a session. Entries outside the window are left out.
NinetyDayExperience countRecentExperience(const std::vector<RecencyEntry>& flights,
                                          const std::vector<RecencyEntry>& sessions, const QDate& today);

// Whether the pilot is asked if the instrument rating covers the type or class: day currency was
// found and the rating is still valid today.
bool instrumentRatingQuestionDue(const NinetyDayExperience& experience, const QDate& irExpiry,
                                 const QDate& today);
// The night currency when the pilot answers that the instrument rating covers the aircraft: the day
// expiry when the rating runs at least as long, otherwise the later of the night expiry found and
// the rating's own expiry.
QDate nightExpiryWithInstrumentRating(const NinetyDayExperience& experience, const QDate& irExpiry);

// ---- the 12 months before a rating expires ---------------------------------------------------------

// The headings of the three rating columns and the pressed row's dates in them (invalid: none).
// The rating expiry is the date of the first column headed "C OF T/C/E" or "T/RATING" (in any case)
// that holds a date.
std::optional<QDate> ratingExpiry(const std::array<QString, 3>& headings, const std::array<QDate, 3>& dates);

// The first day of the 12 months that end on the rating expiry: the day after it, a year earlier
// (a 29 February becomes 1 March).
QDate ratingWindowStart(const QDate& expiry);

// Whether a category code is a single-engine piston class (FSP, RSP, WSP): its revalidation counts
// hours, take-offs and landings; other classes and types count route sectors.
bool isSingleEnginePiston(const QString& category);

struct RatingExperience
{
    QDate windowStart;
    QDate windowEnd; // the rating expiry
    bool singleEnginePiston = false;
    // Single-engine piston classes:
    qint64 picMinutes = 0;
    qint64 copilotDualMinutes = 0;
    qint64 takeOffs = 0;
    qint64 landings = 0;
    // Other classes and types: flights of at least 60 minutes with exactly one take-off and one
    // landing.
    int routeSectors = 0;
};

// ---- reading the logbook ---------------------------------------------------------------------------

// Which flights a check reads: those of the type, or of the type's category when the class was
// chosen. Sessions are always those of the type.
struct RecencySubject
{
    QString type;
    QString category;
    bool byClass = false;

    FlightFilter flightFilter() const;
};

// The entries of a table of flights or sessions (in its date index) from `from` to `to`, both
// included, that pass the condition. The table is left open with its range and filter: the caller
// owns its state.
std::vector<RecencyEntry> readRecencyEntries(db::Table& table, const SqlCondition& condition,
                                             const QDate& from, const QDate& to);
// The 90-day experience: flights from the flight table, sessions of the type from the session table.
NinetyDayExperience ninetyDayExperience(db::Table& flights, db::Table& sessions,
                                        const RecencySubject& subject, const QDate& today);
// The 12-month experience up to the rating expiry; records after today do not count.
RatingExperience ratingExperience(db::Table& flights, const RecencySubject& subject, const QDate& expiry,
                                  const QDate& today);

} // namespace nalvor
