// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunFixture.h"
#include "forms/DataModule.h"
#include "support/QtPrinters.h"

#include "Recency.h"
#include "db/Table.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using nalvor::NinetyDayExperience;
using nalvor::RecencyEntry;
using nalvor::RecencySubject;

namespace {

// Every date below is worked out by hand from this day: the 90-day window runs from 17 December
// 2023 to 15 March 2024 (2024 is a leap year).
const QDate kToday(2024, 3, 15);

// Shorthand that keeps each case table to one short call per date.
QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// A day entry: the counts go into the first two numeric fields, which the tests read back as day
// take-offs and day landings. The two night fields stay 0. The defaults give one of each, so one
// call adds one to the run of three that the expiries look for.
RecencyEntry day(const QDate& date, int takeOffs = 1, int landings = 1)
{
    return {date, takeOffs, landings, 0, 0};
}

// One night take-off and one night landing and no day ones; countRecentExperience files these
// under the night counts, as the cases below expect.
RecencyEntry night(const QDate& date)
{
    return {date, 0, 0, 1, 1};
}

// Counts cover only the entries dated from windowStart to today, flights and sessions together. An
// expiry appears once three take-offs and three landings fall in the window. For "three by day"
// the third most recent is 10 January, and 10 January plus 89 days is 8 April.
TEST(RecencyEngine, WindowCountsAndCurrencyExpiries)
{
    struct Case
    {
        const char* name;
        std::vector<RecencyEntry> flights;
        std::vector<RecencyEntry> sessions;
        int dayTakeOffs, dayLandings, nightTakeOffs, nightLandings;
        // An empty QDate means no currency: fewer than three take-offs or landings in the window.
        QDate dayExpiry;
        QDate nightExpiry;
    };
    // Worked dates: 17 December plus 89 days is kToday, so a flight on the window's first day
    // still gives currency until today. Three of each on 29 February give 28 May. The run 15
    // March, 29 February, 20 February gives 19 May. A night expiry is 89 days after the oldest
    // entry of a run of three that holds a night one: the night landing of 1 March needs 29
    // February and 10 January, so 8 April. A day expiry counts night entries too.
    const Case cases[] = {
        {"three by day",
         {day(d(2024, 3, 1)), day(d(2024, 2, 29)), day(d(2024, 1, 10))},
         {},
         3,
         3,
         0,
         0,
         d(2024, 4, 8),
         {}},
        {"one of three at night",
         {night(d(2024, 3, 1)), day(d(2024, 2, 29)), day(d(2024, 1, 10))},
         {},
         2,
         2,
         1,
         1,
         d(2024, 4, 8),
         d(2024, 4, 8)},
        {"two take-offs, three landings",
         {day(d(2024, 3, 1), 1, 2), day(d(2024, 2, 29))},
         {},
         2,
         3,
         0,
         0,
         {},
         {}},
        {"the oldest on the first day of the window",
         {day(d(2024, 3, 1)), day(d(2024, 2, 29)), day(d(2023, 12, 17))},
         {},
         3,
         3,
         0,
         0,
         kToday,
         {}},
        {"the oldest the day before the window",
         {day(d(2024, 3, 1)), day(d(2024, 2, 29)), day(d(2023, 12, 16))},
         {},
         2,
         2,
         0,
         0,
         {},
         {}},
        {"a flight after today", {day(d(2024, 3, 16), 3, 3), day(d(2024, 2, 29))}, {}, 1, 1, 0, 0, {}, {}},
        {"sessions alone",
         {},
         {day(d(2024, 3, 15)), day(d(2024, 2, 29)), day(d(2024, 2, 20))},
         3,
         3,
         0,
         0,
         d(2024, 5, 19),
         {}},
        {"sessions between flights",
         {day(d(2024, 3, 1)), night(d(2024, 1, 10))},
         {day(d(2024, 2, 29)), day(d(2024, 2, 20))},
         3,
         3,
         1,
         1,
         d(2024, 5, 19),
         d(2024, 4, 8)},
        {"all at once on one day", {day(d(2024, 2, 29), 3, 3)}, {}, 3, 3, 0, 0, d(2024, 5, 28), {}},
    };
    for (const Case& c : cases) {
        // Labels any failure below with the case name.
        SCOPED_TRACE(c.name);
        const NinetyDayExperience x = nalvor::countRecentExperience(c.flights, c.sessions, kToday);
        // The window depends only on today. 15 March minus 89 days is 17 December 2023, which
        // gives 90 days counting both ends.
        EXPECT_EQ(x.windowStart, d(2023, 12, 17));
        EXPECT_EQ(x.windowEnd, kToday);
        EXPECT_EQ(x.dayTakeOffs, c.dayTakeOffs);
        EXPECT_EQ(x.dayLandings, c.dayLandings);
        EXPECT_EQ(x.nightTakeOffs, c.nightTakeOffs);
        EXPECT_EQ(x.nightLandings, c.nightLandings);
        EXPECT_EQ(x.dayExpiry, c.dayExpiry);
        EXPECT_EQ(x.nightExpiry, c.nightExpiry);
    }
}

// The question is asked only when there is day currency and the rating expires today or later.
// "rating expired yesterday" is not asked, while "rating expires today" is.
TEST(RecencyEngine, InstrumentRatingQuestionAndNightExpiry)
{
    struct Case
    {
        const char* name;
        QDate dayExpiry;
        QDate nightExpiry;
        QDate irExpiry;
        bool asked;
        QDate nightWithIr; // when asked and answered Yes
    };
    // In every asked case the night expiry with the rating is the later of the night expiry and
    // the rating's expiry. 20 April beats 2 April, 2 April beats 20 March, and with no night
    // currency the rating's date stands alone.
    const Case cases[] = {
        {"no day currency", {}, {}, d(2025, 1, 1), false, {}},
        {"no instrument rating", d(2024, 5, 1), {}, {}, false, {}},
        {"rating expired yesterday", d(2024, 5, 1), {}, d(2024, 3, 14), false, {}},
        {"rating expires today", d(2024, 5, 1), {}, kToday, true, kToday},
        {"rating outlasts the day currency", d(2024, 5, 1), {}, d(2024, 5, 1), true, d(2024, 5, 1)},
        {"rating ends first, no night currency", d(2024, 5, 1), {}, d(2024, 4, 2), true, d(2024, 4, 2)},
        {"rating ends before the night currency", d(2024, 5, 1), d(2024, 4, 20), d(2024, 4, 2), true,
         d(2024, 4, 20)},
        {"rating ends after the night currency", d(2024, 5, 1), d(2024, 3, 20), d(2024, 4, 2), true,
         d(2024, 4, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NinetyDayExperience x;
        x.dayExpiry = c.dayExpiry;
        x.nightExpiry = c.nightExpiry;
        EXPECT_EQ(nalvor::instrumentRatingQuestionDue(x, c.irExpiry, kToday), c.asked);
        // nightWithIr is checked only when the question is asked, since the cases not asked leave
        // it empty.
        if (c.asked) {
            EXPECT_EQ(nalvor::nightExpiryWithInstrumentRating(x, c.irExpiry), c.nightWithIr);
        }
    }
}

// 31 December 2024 gives 1 January 2024, and 30 June 2025 gives 1 July 2024. 28 and 29 February
// 2024 both give 1 March 2023. 28 February 2025 gives 1 March 2024 rather than 29 February, and 14
// March 2024 gives 15 March 2023.
TEST(RecencyEngine, TwelveMonthWindowStart)
{
    struct Case
    {
        QDate expiry;
        QDate start;
    };
    const Case cases[] = {
        {d(2025, 2, 28), d(2024, 3, 1)},  {d(2024, 2, 28), d(2023, 3, 1)}, {d(2024, 2, 29), d(2023, 3, 1)},
        {d(2024, 12, 31), d(2024, 1, 1)}, {d(2025, 6, 30), d(2024, 7, 1)}, {d(2024, 3, 14), d(2023, 3, 15)},
    };
    for (const Case& c : cases) {
        // The expiry in ISO form labels each case, since Case has no name.
        SCOPED_TRACE(c.expiry.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(nalvor::ratingWindowStart(c.expiry), c.start);
    }
}

// The expiry is the date of the first of the three columns whose heading matches T/RATING or C OF
// T/C/E in any letter case and whose date is valid. A matching column without a date is passed
// over, and std::nullopt means none qualified. "T/RATING " with its trailing space and "TYPE
// RATING" do not match.
TEST(RecencyEngine, RatingExpiryFromTheColumnHeadings)
{
    struct Case
    {
        const char* name;
        std::array<QString, 3> headings;
        std::array<QDate, 3> dates;
        std::optional<QDate> expiry;
    };
    // Named c3 so that the loop's c does not hide it.
    const QDate a(2025, 1, 31), b(2025, 2, 28), c3(2025, 3, 31);
    const Case cases[] = {
        {"heading typed in lower case", {QStringLiteral("t/rating"), {}, {}}, {a, b, c3}, a},
        {"certificate of test in the second column",
         {QStringLiteral("SEP"), QStringLiteral("C of T/C/E"), {}},
         {a, b, c3},
         b},
        {"matching column without a date",
         {QStringLiteral("T/RATING"), {}, QStringLiteral("C OF T/C/E")},
         {QDate(), b, c3},
         c3},
        {"other headings",
         {QStringLiteral("TYPE RATING"), QStringLiteral("T/RATING "), QStringLiteral("IR")},
         {a, b, c3},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nalvor::ratingExpiry(c.headings, c.dates), c.expiry);
    }
}

// ---- read from the logbook -------------------------------------------------------------------------

// Flights of a single-engine piston type and class, a multi-engine type with a quote in its name,
// and simulator sessions, around the windows of kToday.
class RecencyLogbookTest : public nalvor::test::RunFixture
{
protected:
    // Each test reads two tables on the fixture's database, LOGBOOK1 for flights and LOGBOOK4 for
    // simulator sessions, both through the Date index. The rows themselves are written later with
    // execute.
    void SetUp() override
    {
        RunFixture::SetUp();
        flights = std::make_unique<nalvor::db::Table>(&FormDM->nxDatabase1);
        flights->setTableName(QStringLiteral("LOGBOOK1"));
        flights->setIndexName(QStringLiteral("Date"));
        sessions = std::make_unique<nalvor::db::Table>(&FormDM->nxDatabase1);
        sessions->setTableName(QStringLiteral("LOGBOOK4"));
        sessions->setIndexName(QStringLiteral("Date"));
    }
    // The tables hold a pointer to FormDM's database, so they are released before
    // RunFixture::TearDown.
    void TearDown() override
    {
        flights.reset();
        sessions.reset();
        RunFixture::TearDown();
    }

    // The SQL text in these tests is plain ASCII, so Latin-1 conversion keeps it as written.
    void execute(const char* sql) { FormDM->nxDatabase1.execute(QString::fromLatin1(sql)); }

    std::unique_ptr<nalvor::db::Table> flights;
    std::unique_ptr<nalvor::db::Table> sessions;
};

// Rows dated after today, before the window or with no date carry large counts, so counting any of
// them would show in the figures. NULL take-off and landing columns read as 0.
TEST_F(RecencyLogbookTest, NinetyDaysOfATypeOrClassWithItsSessions)
{
    execute("INSERT INTO LOGBOOK1 (DATE, TYPE, CAT, DTO, DLDG, NTO, NLDG) VALUES "
            "('2024-03-16', 'PA28', 'FSP', 5, 5, 5, 5), " // after today
            "('2024-03-01', 'PA28', 'FSP', 1, 1, NULL, NULL), "
            "('2024-02-20', 'C152', 'FSP', 1, 1, 0, 0), "
            "('2024-01-10', 'PA28', 'FSP', NULL, NULL, 1, 1), "
            "('2023-12-16', 'PA28', 'FSP', 4, 4, 0, 0), " // before the window
            "(NULL, 'PA28', 'FSP', 4, 4, 0, 0)");
    execute("INSERT INTO LOGBOOK4 (DATE, TYPE, CAT, DTO, DLDG, NTO, NLDG) VALUES "
            "('2024-02-29', 'PA28', 'SIM', 1, 1, NULL, NULL), "
            "('2024-02-25', 'C152', 'SIM', 1, 1, 0, 0)");
    struct Case
    {
        const char* name;
        RecencySubject subject;
        int dayTakeOffs, nightTakeOffs;
        QDate dayExpiry;
        QDate nightExpiry;
    };
    // For the type, the 1 March flight and the 29 February session give 2 day take-offs, and 10
    // January gives the night one. Those three date from 10 January, so both expiries are 8 April.
    // By class the C152 flight of 20 February joins, so the latest three end on 20 February and
    // the day expiry becomes 19 May. Sessions count although their CAT is SIM.
    const Case cases[] = {
        // PA28 flights 1 March and 10 January, the PA28 session 29 February.
        {"type", {QStringLiteral("PA28"), QStringLiteral("FSP"), false}, 2, 1, d(2024, 4, 8), d(2024, 4, 8)},
        // The C152 flight too; sessions stay those of the type.
        {"class", {QStringLiteral("PA28"), QStringLiteral("FSP"), true}, 3, 1, d(2024, 5, 19), d(2024, 4, 8)},
        // Sessions alone give currency: the C152 has one flight and one session.
        {"sessions without flights", {QStringLiteral("C152"), QStringLiteral("FSP"), false}, 2, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NinetyDayExperience x = nalvor::ninetyDayExperience(*flights, *sessions, c.subject, kToday);
        EXPECT_EQ(x.dayTakeOffs, c.dayTakeOffs);
        EXPECT_EQ(x.nightTakeOffs, c.nightTakeOffs);
        EXPECT_EQ(x.dayExpiry, c.dayExpiry);
        EXPECT_EQ(x.nightExpiry, c.nightExpiry);
    }

    // With the flights gone only sessions remain. 29 February adds one day take-off and landing,
    // and 20 February adds one by day and one by night. takeOffs() and landings() each give 3, and
    // both expiries are 20 February plus 89 days, 19 May.
    execute("DELETE FROM LOGBOOK1");
    execute("INSERT INTO LOGBOOK4 (DATE, TYPE, CAT, DTO, DLDG, NTO, NLDG) VALUES "
            "('2024-02-20', 'PA28', 'SIM', 1, 1, 1, 1)");
    const NinetyDayExperience simulated = nalvor::ninetyDayExperience(
        *flights, *sessions, {QStringLiteral("PA28"), QStringLiteral("FSP"), false}, kToday);
    EXPECT_EQ(simulated.takeOffs(), 3);
    EXPECT_EQ(simulated.landings(), 3);
    EXPECT_EQ(simulated.dayExpiry, d(2024, 5, 19));
    EXPECT_EQ(simulated.nightExpiry, d(2024, 5, 19));
}

// picMinutes 70 is the DP1 50 plus the NP1 20 of 1 March, and copilotDualMinutes 35 is the DP3 of
// 28 February. Take-offs are 1 plus 1, the NULL one reading 0. Landings are 2 plus 1 on 1 March
// and 1 on 28 February.
TEST_F(RecencyLogbookTest, TwelveMonthsOfASingleEnginePistonClass)
{
    // Window 1 March 2023 to 28 February 2024.
    execute("INSERT INTO LOGBOOK1 (DATE, TYPE, CAT, DP1, DP3, DP4, NP1, DDUR, NDUR, DTO, DLDG, NTO, NLDG) "
            "VALUES "
            "('2023-02-28', 'PA28', 'FSP', 60, 0, 0, 0, 60, 0, 1, 1, 0, 0), "    // the day before
            "('2023-03-01', 'PA28', 'FSP', 50, 0, 0, 20, 50, 20, 1, 2, 1, 1), "  // first day
            "('2023-09-09', 'C152', 'FSP', 0, 0, 45, 0, 45, 0, 2, 2, 0, 0), "    // dual, other type
            "('2024-02-28', 'PA28', 'FSP', 0, 35, 0, 0, 35, 0, NULL, 1, 0, 0), " // last day, co-pilot
            "('2024-02-29', 'PA28', 'FSP', 100, 0, 0, 0, 100, 0, 1, 1, 0, 0)");  // the day after
    const nalvor::RatingExperience type = nalvor::ratingExperience(
        *flights, {QStringLiteral("PA28"), QStringLiteral("FSP"), false}, d(2024, 2, 28), kToday);
    // True for the FSP category; the FMP type in RouteSectorsOfAMultiEngineType gives false.
    EXPECT_TRUE(type.singleEnginePiston);
    EXPECT_EQ(type.windowStart, d(2023, 3, 1));
    EXPECT_EQ(type.picMinutes, 70);
    EXPECT_EQ(type.copilotDualMinutes, 35);
    EXPECT_EQ(type.takeOffs, 2);
    EXPECT_EQ(type.landings, 4);

    // By class the C152 dual flight joins. Its DP4 45 lifts copilotDualMinutes to 80, and its two
    // take-offs and two landings make 4 and 6.
    const nalvor::RatingExperience byClass = nalvor::ratingExperience(
        *flights, {QStringLiteral("PA28"), QStringLiteral("FSP"), true}, d(2024, 2, 28), kToday);
    EXPECT_EQ(byClass.picMinutes, 70);
    EXPECT_EQ(byClass.copilotDualMinutes, 80);
    EXPECT_EQ(byClass.takeOffs, 4);
    EXPECT_EQ(byClass.landings, 6);

    // A rating that expires later counts only what was flown up to today.
    const nalvor::RatingExperience ahead = nalvor::ratingExperience(
        *flights, {QStringLiteral("PA28"), QStringLiteral("FSP"), false}, d(2024, 2, 28), d(2024, 2, 27));
    // With today on 27 February the last-day co-pilot flight is left out, so only the minutes of 1
    // March remain.
    EXPECT_EQ(ahead.picMinutes, 70);
    EXPECT_EQ(ahead.copilotDualMinutes, 0);
}

// A sector counts here when its day and night minutes reach 60 together and it has one take-off
// and one landing, by day or night. 1 May, 2 May and 28 February 2024 count. 59 minutes, a circuit
// of two and two, and a take-off without a landing do not, giving 3.
TEST_F(RecencyLogbookTest, RouteSectorsOfAMultiEngineType)
{
    // Window 1 March 2023 to 28 February 2024; the type's name holds a quote, taken as a value.
    execute("INSERT INTO LOGBOOK1 (DATE, TYPE, CAT, DDUR, NDUR, DTO, DLDG, NTO, NLDG) VALUES "
            "('2023-05-01', 'PA''34', 'FMP', 60, NULL, 1, 1, NULL, NULL), " // counts: null counts read 0
            "('2023-05-02', 'PA''34', 'FMP', 30, 30, NULL, NULL, 1, 1), "   // counts: at night
            "('2023-05-03', 'PA''34', 'FMP', 59, 0, 1, 1, 0, 0), "          // too short
            "('2023-05-04', 'PA''34', 'FMP', 90, 0, 2, 2, 0, 0), "          // a circuit session
            "('2023-05-05', 'PA''34', 'FMP', 90, 0, 1, 0, 0, 0), "          // no landing
            "('2023-05-06', 'PA34', 'FMP', 90, 0, 1, 1, 0, 0), "            // another type
            "('2023-02-28', 'PA''34', 'FMP', 90, 0, 1, 1, 0, 0), "          // before the window
            "('2024-02-28', 'PA''34', 'FMP', 90, 0, 1, 1, 0, 0)");          // last day: counts
    // The type is bound as a value, so the quote in PA'34 needs no escaping; the SQL above doubles
    // it to store the same text.
    const nalvor::RatingExperience x = nalvor::ratingExperience(
        *flights, {QStringLiteral("PA'34"), QStringLiteral("FMP"), false}, d(2024, 2, 28), kToday);
    EXPECT_FALSE(x.singleEnginePiston);
    EXPECT_EQ(x.windowStart, d(2023, 3, 1));
    EXPECT_EQ(x.routeSectors, 3);
    // By class the 6 May PA34 flight joins, giving 4.
    EXPECT_EQ(nalvor::ratingExperience(*flights, {QStringLiteral("PA'34"), QStringLiteral("FMP"), true},
                                       d(2024, 2, 28), kToday)
                  .routeSectors,
              4);
}

} // namespace
