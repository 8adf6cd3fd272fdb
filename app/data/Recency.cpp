// SPDX-License-Identifier: GPL-3.0-or-later
#include "Recency.h"

#include <algorithm>

namespace nalvor {

// Today and the 89 days before it: kRecencyDays days in all, both ends counted.
QDate ninetyDayWindowStart(const QDate& today)
{
    return today.addDays(-(kRecencyDays - 1));
}

namespace {

// Keeps the entries with a valid date from `from` to today, both included, and orders them newest
// first; the stable sort keeps entries of one date in the order given.
std::vector<RecencyEntry> newestFirst(const std::vector<RecencyEntry>& entries, const QDate& from,
                                      const QDate& today)
{
    std::vector<RecencyEntry> kept;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(kept), [&](const RecencyEntry& e) {
        return e.date.isValid() && e.date >= from && e.date <= today;
    });
    std::stable_sort(kept.begin(), kept.end(),
                     [](const RecencyEntry& a, const RecencyEntry& b) { return a.date > b.date; });
    return kept;
}

} // namespace

NinetyDayExperience countRecentExperience(const std::vector<RecencyEntry>& flights,
                                          const std::vector<RecencyEntry>& sessions, const QDate& today)
{
    NinetyDayExperience x;
    x.windowStart = ninetyDayWindowStart(today);
    x.windowEnd = today;
    const std::vector<RecencyEntry> f = newestFirst(flights, x.windowStart, today);
    const std::vector<RecencyEntry> s = newestFirst(sessions, x.windowStart, today);
    // Merges the two newest-first lists into one walk, so the running totals grow from today
    // backwards.
    size_t i = 0, j = 0;
    while (i < f.size() || j < s.size()) {
        // The later of the two; a flight when both are of the same day.
        const bool takeFlight = j == s.size() || (i < f.size() && f[i].date >= s[j].date);
        const RecencyEntry& e = takeFlight ? f[i++] : s[j++];
        x.dayTakeOffs += e.dayTakeOffs;
        x.dayLandings += e.dayLandings;
        x.nightTakeOffs += e.nightTakeOffs;
        x.nightLandings += e.nightLandings;
        // Set once, at the record where the running totals first reach three take-offs and three
        // landings; that record is the oldest one needed, and currency lasts until 89 days after
        // it. Newest first, a flight with 2 take-offs and 2 landings followed by an older one with
        // 1 of each reaches three at the older flight, so the day expiry is its date plus 89.
        if (!x.dayExpiry.isValid() && x.takeOffs() >= 3 && x.landings() >= 3)
            x.dayExpiry = e.date.addDays(kRecencyDays - 1);
        // Needs day currency first, which may have been found at this same record. Then the first
        // record at which the running totals hold a night take-off and a night landing fixes the
        // night expiry in the same way.
        if (!x.nightExpiry.isValid() && x.dayExpiry.isValid() && x.nightTakeOffs > 0 && x.nightLandings > 0)
            x.nightExpiry = e.date.addDays(kRecencyDays - 1);
    }
    // The four counts are totals for the whole window, not just for the records up to the
    // expiries.
    return x;
}

bool instrumentRatingQuestionDue(const NinetyDayExperience& experience, const QDate& irExpiry,
                                 const QDate& today)
{
    // No question is asked without day currency, or when the rating has no date or has expired
    // before today.
    return experience.dayExpiry.isValid() && irExpiry.isValid() && today <= irExpiry;
}

QDate nightExpiryWithInstrumentRating(const NinetyDayExperience& experience, const QDate& irExpiry)
{
    // A rating that runs at least as long as day currency gives the day expiry, so night currency
    // never outlasts day currency here.
    if (irExpiry >= experience.dayExpiry)
        return experience.dayExpiry;
    if (!experience.nightExpiry.isValid())
        return irExpiry;
    // A night expiry 20 days and a rating expiry 10 days before the day expiry give the rating's
    // expiry.
    return std::max(experience.nightExpiry, irExpiry);
}

std::optional<QDate> ratingExpiry(const std::array<QString, 3>& headings, const std::array<QDate, 3>& dates)
{
    // A heading that matches but has no date in its column is passed over for the next column.
    for (size_t c = 0; c < headings.size(); ++c) {
        const QString heading = headings[c].toUpper();
        if ((heading == QLatin1String("C OF T/C/E") || heading == QLatin1String("T/RATING")) &&
            dates[c].isValid())
            return dates[c];
    }
    return std::nullopt;
}

QDate ratingWindowStart(const QDate& expiry)
{
    // The day after the expiry, one year back. An expiry on 28 February of a leap year makes next
    // 29 February, which the year before lacks, so the window opens on 1 March.
    const QDate next = expiry.addDays(1);
    if (next.month() == 2 && next.day() == 29)
        return QDate(next.year() - 1, 3, 1);
    return QDate(next.year() - 1, next.month(), next.day());
}

bool isSingleEnginePiston(const QString& category)
{
    // Tests only the second and third characters: FSP gives SP, and any code with SP there counts.
    return category.mid(1, 2) == QLatin1String("SP");
}

FlightFilter RecencySubject::flightFilter() const
{
    FlightFilter filter;
    // Only one of the two is set, so a class check reads every type of the category.
    if (byClass)
        filter.category = category;
    else
        filter.type = type;
    return filter;
}

std::vector<RecencyEntry> readRecencyEntries(db::Table& table, const SqlCondition& condition,
                                             const QDate& from, const QDate& to)
{
    // The table is closed before its filter and range change, then opened again with them.
    table.close();
    table.setFilter(condition.where, condition.params);
    // An empty condition turns filtering off rather than applying an empty filter.
    table.setFiltered(!condition.where.isEmpty());
    table.setRange({from}, {to});
    table.open();
    const int date = table.fieldIndex(QStringLiteral("DATE"));
    const int dto = table.fieldIndex(QStringLiteral("DTO"));
    const int dldg = table.fieldIndex(QStringLiteral("DLDG"));
    const int nto = table.fieldIndex(QStringLiteral("NTO"));
    const int nldg = table.fieldIndex(QStringLiteral("NLDG"));
    std::vector<RecencyEntry> entries;
    for (table.first(); !table.eof(); table.next()) {
        // A null count reads as 0, and a null date as an invalid date, which the counting leaves
        // out.
        entries.push_back({table.value(date).toDate(), table.value(dto).toInt(), table.value(dldg).toInt(),
                           table.value(nto).toInt(), table.value(nldg).toInt()});
    }
    return entries;
}

NinetyDayExperience ninetyDayExperience(db::Table& flights, db::Table& sessions,
                                        const RecencySubject& subject, const QDate& today)
{
    const QDate from = ninetyDayWindowStart(today);
    const std::vector<RecencyEntry> flown =
        readRecencyEntries(flights, flightFilterCondition(subject.flightFilter()), from, today);
    // Sessions match the type even when the flights are chosen by class.
    FlightFilter ofType;
    ofType.type = subject.type;
    const std::vector<RecencyEntry> simulated =
        readRecencyEntries(sessions, flightFilterCondition(ofType), from, today);
    return countRecentExperience(flown, simulated, today);
}

RatingExperience ratingExperience(db::Table& flights, const RecencySubject& subject, const QDate& expiry,
                                  const QDate& today)
{
    RatingExperience x;
    x.windowStart = ratingWindowStart(expiry);
    x.windowEnd = expiry;
    x.singleEnginePiston = isSingleEnginePiston(subject.category);
    // Records after today do not count, even when the rating expires later.
    const QDate countedTo = std::min(expiry, today);
    if (x.singleEnginePiston) {
        // Hours, take-offs and landings come from the totals over the window up to countedTo.
        TotalsRequest request;
        request.mode = TotalsMode::Recency;
        request.filter = subject.flightFilter();
        request.startDate = x.windowStart;
        request.endDate = countedTo;
        const Totals totals = calcTotals(*flights.database(), request);
        x.picMinutes = totals.broughtForward[6];
        x.copilotDualMinutes = totals.broughtForward[7] + totals.broughtForward[8];
        x.takeOffs = totals.cells[totals::kDayTakeOffs] + totals.cells[totals::kNightTakeOffs];
        x.landings = totals.broughtForward[2] + totals.broughtForward[3];
        return x;
    }
    SqlCondition condition = flightFilterCondition(subject.flightFilter());
    // Nulls count as 0. A flight of at least 60 minutes of day plus night duration, with exactly
    // one take-off and one landing in all, is a route sector; 45 + 20 minutes with one day
    // take-off and one night landing is one.
    const QString sector = QStringLiteral("coalesce(\"DDUR\", 0) + coalesce(\"NDUR\", 0) >= 60 AND "
                                          "coalesce(\"DTO\", 0) + coalesce(\"NTO\", 0) = 1 AND "
                                          "coalesce(\"DLDG\", 0) + coalesce(\"NLDG\", 0) = 1");
    // Joined to the subject's condition with AND, or used alone when that condition is empty, so
    // filtering is always on.
    condition.where = condition.where.isEmpty() ? sector : condition.where + QStringLiteral(" AND ") + sector;
    flights.close();
    flights.setFilter(condition.where, condition.params);
    flights.setFiltered(true);
    flights.setRange({x.windowStart}, {countedTo});
    flights.open();
    // The number of records that pass the filter and range; the table stays open with them.
    x.routeSectors = flights.recordCount();
    return x;
}

} // namespace nalvor
