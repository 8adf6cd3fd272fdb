// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/QtPrinters.h"

#include "FlightRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>

using namespace nalvor;

namespace {

using Four = std::array<qint64, 4>; // P1, P1/s, co-pilot, dual

// Maps the four day values to dp1..dp4 and the four night values to np1..np4, in the order P1,
// P1/s, co-pilot, dual. Night defaults to all zero.
CapacityMinutes capacities(Four day, Four night = {})
{
    CapacityMinutes c;
    c.dp1 = Minutes(day[0]);
    c.dp2 = Minutes(day[1]);
    c.dp3 = Minutes(day[2]);
    c.dp4 = Minutes(day[3]);
    c.np1 = Minutes(night[0]);
    c.np2 = Minutes(night[1]);
    c.np3 = Minutes(night[2]);
    c.np4 = Minutes(night[3]);
    return c;
}

// char16_t literals allow test strings with characters outside Latin-1.
QString text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// A null pointer stands for no message, so case tables can write nullptr and compare against the
// std::optional that the checks return.
std::optional<QString> message(const QString* s)
{
    return s ? std::optional<QString>(*s) : std::nullopt;
}

// Every required field is set, with an hour of day P1, so each check passes until a case changes
// one thing.
FlightEntry completeFlight()
{
    FlightEntry e;
    e.date = QDate(2024, 5, 17);
    e.regist = QStringLiteral("G-ABCD");
    e.type = QStringLiteral("PA28");
    e.capt = QStringLiteral("SELF");
    e.from = QStringLiteral("EGKB");
    e.to = QStringLiteral("EGTK");
    e.cat = QStringLiteral("FSP");
    e.capacities = capacities({60, 0, 0, 0});
    return e;
}

} // namespace

// The cases show the accepted form: one or two hour digits from 0 to 23, a colon, and exactly two
// minute digits up to 59, with surrounding spaces trimmed. The result is minutes after midnight,
// so 9:30 gives 9 * 60 + 30 = 570. A three-digit hour, one minute digit, an inner space, another
// separator, a sign or digits of another script are refused.
TEST(FlightRecord, ParsesClockTimes)
{
    struct Case
    {
        const char16_t* text;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {u"09:30", 570},
        {u"9:30", 570},
        {u"  23:10 ", 1390},
        {u"0:00", 0},
        {u"00:00", 0},
        {u"23:59", 1439},
        {u"25:00", std::nullopt},
        {u"24:00", std::nullopt},
        {u"12:60", std::nullopt},
        {u"ab:cd", std::nullopt},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u"930", std::nullopt},
        {u"9:3", std::nullopt},
        {u"012:00", std::nullopt},
        {u"12:345", std::nullopt},
        {u":30", std::nullopt},
        {u"-1:30", std::nullopt},
        {u"12.30", std::nullopt},
        {u"1 2:30", std::nullopt},
        {u"\u0661\u0662:30", std::nullopt}, // digits of another script
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.text).toStdString());
        EXPECT_EQ(parseClockTime(text(c.text)), c.expected);
    }
}

// An arrival earlier on the clock than the departure is read as the next day: 23:10 to 01:05 is
// 1440 - 1390 + 65 = 115 minutes. Equal times give 0, not a full day.
TEST(FlightRecord, DurationBetweenTimesCrossesMidnight)
{
    struct Case
    {
        const char16_t* departure;
        const char16_t* arrival;
        qint64 expected;
    };
    const Case cases[] = {
        {u"09:30", u"11:15", 105}, {u"23:10", u"01:05", 115}, {u"23:00", u"01:30", 150},
        {u"12:00", u"12:00", 0},   {u"0:00", u"23:59", 1439}, {u"23:59", u"0:00", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.departure).toStdString() + " -> " + text(c.arrival).toStdString());
        // Every time in this table is one that parseClockTime accepts, so the optionals are
        // dereferenced directly.
        EXPECT_EQ(
            flightDuration(*parseClockTime(text(c.departure)), *parseClockTime(text(c.arrival))).count(),
            c.expected);
    }
}

// Decimal hours are rounded to one tenth, and asShown is that tenth in minutes. 115 minutes is
// 1.92 hours, shown as 1.9 and read back as 114; 117 is 1.95, shown as 2.0, giving 120; 2 minutes
// shows 0.0. Hours and minutes keep the exact value, and the separator changes only the label.
TEST(FlightRecord, DurationCountsAsShown)
{
    struct Case
    {
        DurationForm form;
        QChar separator;
        qint64 minutes;
        qint64 asShown;
        const char* label;
    };
    const Case cases[] = {
        {DurationForm::DecimalHours, u'.', 115, 114, "Duration: 1.9"},
        {DurationForm::DecimalHours, u'.', 90, 90, "Duration: 1.5"},
        {DurationForm::DecimalHours, u'.', 117, 120, "Duration: 2.0"}, // half a tenth rounds up
        {DurationForm::DecimalHours, u'.', 2, 0, "Duration: 0.0"},
        {DurationForm::DecimalHours, u',', 115, 114, "Duration: 1,9"},
        {DurationForm::HoursMinutes, u'.', 115, 115, "Duration: 1:55"},
        {DurationForm::HoursMinutes, u'.', 0, 0, "Duration: 0:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(durationAsShown(Minutes(c.minutes), c.form).count(), c.asShown);
        EXPECT_EQ(durationLabel(Minutes(c.minutes), c.form, c.separator), QString::fromLatin1(c.label));
    }
}

// For every minute count of a day, in both forms, durationAsShown equals what the formatted text
// parses back to, so the two never disagree on rounding.
TEST(FlightRecord, DurationAsShownIsWhatTheShownTextReadsBackAs)
{
    for (const DurationForm form : {DurationForm::DecimalHours, DurationForm::HoursMinutes}) {
        for (qint64 minutes = 0; minutes <= 24 * 60; ++minutes) {
            SCOPED_TRACE(minutes);
            const QString shown = formatDuration(Minutes(minutes), form, u'.');
            EXPECT_EQ(durationAsShown(Minutes(minutes), form), parseDuration(shown, form, u'.'));
        }
    }
}

// ddur sums the four day values, ndur the four night ones, and total is both together. The limit
// of 96000 minutes applies to day and night each: two totals of 96000 pass, while either at 96001
// gives kTotalLimitMessage.
TEST(FlightRecord, TotalsAndTheirLimits)
{
    struct Case
    {
        const char* name;
        Four day;
        Four night;
        qint64 ddur;
        qint64 ndur;
        const QString* message;
    };
    const Case cases[] = {
        {"an hour in each day capacity", {60, 60, 60, 60}, {}, 240, 0, nullptr},
        {"day and night", {45, 0, 0, 0}, {0, 0, 30, 15}, 45, 45, nullptr},
        {"day total at the limit", {48000, 48000, 0, 0}, {}, 96000, 0, nullptr},
        {"day total above the limit", {48000, 48001, 0, 0}, {}, 96001, 0, &kTotalLimitMessage},
        {"night total above the limit",
         {96000, 0, 0, 0},
         {0, 0, 1, 96000},
         96000,
         96001,
         &kTotalLimitMessage},
        {"both at the limit", {96000, 0, 0, 0}, {96000, 0, 0, 0}, 96000, 96000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CapacityMinutes entered = capacities(c.day, c.night);
        EXPECT_EQ(entered.ddur().count(), c.ddur);
        EXPECT_EQ(entered.ndur().count(), c.ndur);
        EXPECT_EQ(entered.total().count(), c.ddur + c.ndur);
        EXPECT_EQ(checkCapacityTotals(entered), message(c.message));
    }
}

TEST(FlightRecord, OneEntryMayNotExceedTheLimit)
{
    // A single entry is checked on its own against kMaxDurationMinutes, and the limit itself is
    // allowed.
    EXPECT_EQ(checkDurationEntry(Minutes(0)), std::nullopt);
    EXPECT_EQ(checkDurationEntry(Minutes(kMaxDurationMinutes)), std::nullopt);
    EXPECT_EQ(checkDurationEntry(Minutes(kMaxDurationMinutes + 1)), kEntryLimitMessage);
}

// Remaining is the computed duration less the total entered, day and night together, and never
// below zero. For example, 90 - 70 = 20, 90 - (60 + 30) = 0, and 90 - 100 gives 0.
TEST(FlightRecord, RemainingTimeToCopy)
{
    struct Case
    {
        const char* name;
        qint64 computed;
        Four day;
        Four night;
        qint64 expected;
    };
    const Case cases[] = {
        {"nothing entered yet", 90, {}, {}, 90},
        {"part entered", 90, {60, 0, 0, 0}, {}, 30},
        // The pilot then corrects DP1 from 60 to 70: the new value counts, once.
        {"a corrected field", 90, {70, 0, 0, 0}, {}, 20},
        {"day and night entered", 90, {60, 0, 0, 0}, {30, 0, 0, 0}, 0},
        {"more entered than computed", 90, {100, 0, 0, 0}, {}, 0},
        {"no times", 0, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(remainingToCopy(Minutes(c.computed), capacities(c.day, c.night)).count(), c.expected);
    }
}

// Cost is hours flown times the hourly rate: 90 minutes at 120 is 1.5 * 120 = 180, and 10 minutes
// is 20. A rate of zero or below gives no cost, while zero minutes at a positive rate costs 0.
TEST(FlightRecord, CostOfTheTimeFlown)
{
    struct Case
    {
        qint64 flown;
        double hourlyCost;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {90, 120.0, 180.0},      {10, 120.0, 20.0},        {0, 120.0, 0.0},
        {90, 0.0, std::nullopt}, {90, -5.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flown);
        SCOPED_TRACE(c.hourlyCost);
        EXPECT_EQ(flightCost(Minutes(c.flown), c.hourlyCost), c.expected);
    }
}

// With DP1 10, DP3 20, NP2 30 and NP4 40, pic is P1 plus P1/s (10 + 30 = 40), p2 is the co-pilot
// 20, and put is the dual 40. The engine fields take P1 plus P1/s in their first column and
// co-pilot plus dual in their second, e.g. DSP2 = DP3 + DP4 = 20. FGG, FSP and RST fill the
// single-engine fields, matched case-sensitively; other non-empty codes fill multi-engine, and
// empty fills neither. se and me are set only for single crew.
TEST(FlightRecord, CalculatedFieldsByCategoryAndCrew)
{
    struct Case
    {
        const char* category;
        bool singleCrew;
        bool se;
        bool me;
        qint64 multi;
        Four singleEngine; // DSP1, DSP2, NSP1, NSP2
        Four multiEngine;  // DMP1, DMP2, NMP1, NMP2
    };
    // Every case flies DP1 10, DP3 20, NP2 30 and NP4 40.
    const Case cases[] = {
        {"FGG", true, true, false, 0, {10, 20, 30, 40}, {}},
        {"FSP", true, true, false, 0, {10, 20, 30, 40}, {}},
        {"FMP", true, false, true, 0, {}, {10, 20, 30, 40}},
        {"RST", true, true, false, 0, {10, 20, 30, 40}, {}},
        {"FSP", false, false, false, 100, {10, 20, 30, 40}, {}},
        {"FMT", false, false, false, 100, {}, {10, 20, 30, 40}},
        {"FXP", true, false, false, 0, {}, {10, 20, 30, 40}},
        {"F", true, false, false, 0, {}, {10, 20, 30, 40}},
        {"fsp", true, false, false, 0, {}, {10, 20, 30, 40}},
        {"", true, false, false, 0, {}, {}},
        {"", false, false, false, 100, {}, {}},
    };
    const CapacityMinutes flown = capacities({10, 0, 20, 0}, {0, 30, 0, 40});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + (c.singleCrew ? " single-pilot" : " multi-pilot"));
        const CalculatedFlightFields f =
            calculateFlightFields(QString::fromLatin1(c.category), c.singleCrew, flown);
        EXPECT_EQ(f.total.count(), 100);
        EXPECT_EQ(f.se, c.se);
        EXPECT_EQ(f.me, c.me);
        EXPECT_EQ(f.multi.count(), c.multi);
        EXPECT_EQ(f.pic.count(), 40);
        EXPECT_EQ(f.p2.count(), 20);
        EXPECT_EQ(f.put.count(), 40);
        EXPECT_EQ(f.instr.count(), 0);
        EXPECT_EQ((Four{f.dsp1.count(), f.dsp2.count(), f.nsp1.count(), f.nsp2.count()}), c.singleEngine);
        EXPECT_EQ((Four{f.dmp1.count(), f.dmp2.count(), f.nmp1.count(), f.nmp2.count()}), c.multiEngine);
    }
}

// Case three shows precedence over amount: 45 minutes of dual against 30 of P1 still gives P1,
// with pic 30 + 30. Co-pilot and dual together give Dual, while co-pilot alone, or nothing at all,
// gives P2.
TEST(FlightRecord, PilotFunctionFollowsTheHighestCapacityFlown)
{
    struct Case
    {
        Four day;
        Four night;
        const char* pf;
        qint64 pic;
        qint64 p2;
        qint64 put;
    };
    const Case cases[] = {
        {{60, 0, 0, 0}, {}, "P1", 60, 0, 0},
        {{}, {60, 0, 0, 0}, "P1", 60, 0, 0},
        {{0, 30, 0, 45}, {30, 0, 0, 0}, "P1", 60, 0, 45},
        {{0, 60, 0, 0}, {}, "P1S", 60, 0, 0},
        {{}, {0, 0, 20, 60}, "Dual", 0, 20, 60},
        {{0, 0, 60, 0}, {}, "P2", 0, 60, 0},
        {{}, {}, "P2", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pf);
        const CalculatedFlightFields f =
            calculateFlightFields(QStringLiteral("FMP"), false, capacities(c.day, c.night));
        EXPECT_EQ(f.pf, QString::fromLatin1(c.pf));
        EXPECT_EQ(f.pic.count(), c.pic);
        EXPECT_EQ(f.p2.count(), c.p2);
        EXPECT_EQ(f.put.count(), c.put);
    }
}

// Local means starting with LCL or LOCAL, case-sensitive and untrimmed, so " LCL" and "Local" are
// not local. Only an arrival of exactly LCL or LOCAL copies as the same route from EGKB. Every
// other arrival copies as the return leg, from that arrival back to EGKB.
TEST(FlightRecord, LocalFlightsAndTheCopiedRoute)
{
    struct Case
    {
        const char16_t* to;
        bool local;
        const char16_t* copiedFrom;
        const char16_t* copiedTo;
    };
    // The previous flight left EGKB.
    const Case cases[] = {
        {u"LCL", true, u"EGKB", u"LCL"},
        {u"LOCAL", true, u"EGKB", u"LOCAL"},
        // Local, but not exactly "LCL" or "LOCAL": the copy is the return leg.
        {u"LCL AREA", true, u"LCL AREA", u"EGKB"},
        {u"LOCALLY", true, u"LOCALLY", u"EGKB"},
        {u"Local", false, u"Local", u"EGKB"},
        {u"lcl", false, u"lcl", u"EGKB"},
        {u" LCL", false, u" LCL", u"EGKB"},
        {u"EGTK", false, u"EGTK", u"EGKB"},
        {u"", false, u"", u"EGKB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.to).toStdString());
        EXPECT_EQ(isLocalFlight(text(c.to)), c.local);
        const Route copied = copiedRoute({QStringLiteral("EGKB"), text(c.to)});
        EXPECT_EQ(copied.from, text(c.copiedFrom));
        EXPECT_EQ(copied.to, text(c.copiedTo));
    }
}

// The first missing field, in the order date, registration, type, pilot-in-command, departure,
// arrival, decides the message. A field of only spaces counts as missing.
TEST(FlightRecord, RequiredFieldsAreCheckedInOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(FlightEntry&)> change;
        const QString* message;
    };
    const Case cases[] = {
        {"complete", [](FlightEntry&) {}, nullptr},
        {"no date", [](FlightEntry& e) { e.date = QDate(); }, &kEnterDateMessage},
        {"no registration", [](FlightEntry& e) { e.regist.clear(); }, &kEnterRegistrationMessage},
        {"no type", [](FlightEntry& e) { e.type.clear(); }, &kEnterTypeMessage},
        {"no pilot-in-command", [](FlightEntry& e) { e.capt.clear(); }, &kEnterCaptainMessage},
        {"no departure", [](FlightEntry& e) { e.from.clear(); }, &kEnterDepartureMessage},
        {"no arrival", [](FlightEntry& e) { e.to.clear(); }, &kEnterArrivalMessage},
        {"blank departure", [](FlightEntry& e) { e.from = QStringLiteral("   "); }, &kEnterDepartureMessage},
        {"nothing", [](FlightEntry& e) { e = FlightEntry(); }, &kEnterDateMessage},
        {"type and arrival",
         [](FlightEntry& e) {
             e.type.clear();
             e.to.clear();
         },
         &kEnterTypeMessage},
        {"pilot-in-command, departure and arrival",
         [](FlightEntry& e) {
             e.capt.clear();
             e.from.clear();
             e.to.clear();
         },
         &kEnterCaptainMessage},
        // Hours and category are not required fields of a flight.
        {"no hours, no category",
         [](FlightEntry& e) {
             e.capacities = {};
             e.cat.clear();
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightEntry entry = completeFlight();
        c.change(entry);
        EXPECT_EQ(checkRequiredFlightFields(entry), message(c.message));
    }
}

// noHours is true only when all eight capacities are zero. Mismatch needs computed times above
// zero and an entered total that differs from them, so 84 against 90 differs while 60 day plus 30
// night matches.
TEST(FlightRecord, QuestionsBeforePosting)
{
    struct Case
    {
        const char* name;
        qint64 computed;
        Four day;
        Four night;
        bool noHours;
        bool mismatch;
    };
    const Case cases[] = {
        {"times but no hours", 90, {}, {}, true, true},
        {"neither times nor hours", 0, {}, {}, true, false},
        {"hours match the times", 90, {90, 0, 0, 0}, {}, false, false},
        {"day and night match the times", 90, {60, 0, 0, 0}, {0, 0, 0, 30}, false, false},
        {"hours differ from the times", 90, {84, 0, 0, 0}, {}, false, true},
        {"hours without times", 0, {60, 0, 0, 0}, {}, false, false},
        {"night hours only", 0, {}, {0, 45, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CapacityMinutes entered = capacities(c.day, c.night);
        EXPECT_EQ(noHoursEntered(entered), c.noHours);
        EXPECT_EQ(durationMismatch(Minutes(c.computed), entered), c.mismatch);
    }
}

// SELF, in any case and with spaces trimmed, is refused unless some P1 time is entered, day or
// night. P1/s, co-pilot or dual time alone does not count, and SELFRIDGE is not SELF.
TEST(FlightRecord, SelfIsPilotInCommandOnlyWithP1Time)
{
    struct Case
    {
        const char16_t* capt;
        Four day;
        Four night;
        bool refused;
    };
    const Case cases[] = {
        {u"SELF", {0, 60, 0, 0}, {}, true},   {u"self", {0, 0, 60, 0}, {}, true},
        {u" Self ", {0, 0, 0, 60}, {}, true}, {u"SELF", {}, {}, true},
        {u"self", {60, 0, 0, 0}, {}, false},  {u"SELF", {0, 60, 0, 0}, {30, 0, 0, 0}, false},
        {u"SMITH", {0, 60, 0, 0}, {}, false}, {u"SELFRIDGE", {0, 0, 60, 0}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.capt).toStdString());
        FlightEntry entry = completeFlight();
        entry.capt = text(c.capt);
        entry.capacities = capacities(c.day, c.night);
        EXPECT_EQ(checkPilotInCommand(entry), c.refused ? std::optional(kSelfCaptainMessage) : std::nullopt);
    }
}

// A record with a period end, category and hours but no registration, type or route counts as
// cumulative. Its checks run in the order period end, category, hours, and night hours alone are
// enough.
TEST(FlightRecord, CumulativeRecordChecks)
{
    struct Case
    {
        const char* name;
        std::function<void(FlightEntry&)> change;
        const QString* message;
    };
    const Case cases[] = {
        {"complete", [](FlightEntry&) {}, nullptr},
        {"night hours only",
         [](FlightEntry& e) {
             e.capacities = capacities({}, {0, 0, 600, 0});
         },
         nullptr},
        {"no date", [](FlightEntry& e) { e.date = QDate(); }, &kEnterPeriodEndMessage},
        {"no category", [](FlightEntry& e) { e.cat.clear(); }, &kEnterCategoryMessage},
        {"no hours", [](FlightEntry& e) { e.capacities = {}; }, &kEnterCumulativeHoursMessage},
        {"nothing", [](FlightEntry& e) { e = FlightEntry(); }, &kEnterPeriodEndMessage},
        {"no category, no hours",
         [](FlightEntry& e) {
             e.cat.clear();
             e.capacities = {};
         },
         &kEnterCategoryMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightEntry entry;
        // The base cumulative entry, which passes until a case changes it.
        entry.date = QDate(2023, 12, 31);
        entry.cat = QStringLiteral("FSP");
        entry.capacities = capacities({6000, 0, 0, 0});
        c.change(entry);
        EXPECT_TRUE(isCumulativeRecord(entry));
        EXPECT_EQ(checkCumulativeRecord(entry), message(c.message));
    }
    EXPECT_FALSE(isCumulativeRecord(completeFlight()));
}

// markAmended puts a '*' before the remarks unless a '*' is already anywhere in them. 49
// characters become 50 with the mark. 50 unmarked characters give no result because the mark would
// not fit, while 50 already marked come back unchanged.
TEST(FlightRecord, AmendmentMarkNeverCutsTheRemarks)
{
    const QString fortyNine = QString(49, u'x');
    const QString fifty = QString(50, u'x');
    const QString markedFifty = QString(49, u'x') + u'*';
    struct Case
    {
        const char* name;
        QString remarks;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"empty", QString(), QStringLiteral("*")},
        {"plain", QStringLiteral("Night check"), QStringLiteral("*Night check")},
        {"marked already", QStringLiteral("*Night check"), QStringLiteral("*Night check")},
        {"marked inside", QStringLiteral("Night *check"), QStringLiteral("Night *check")},
        {"49 characters", fortyNine, u'*' + fortyNine},
        {"50 characters", fifty, std::nullopt},
        {"50 characters marked already", markedFifty, markedFifty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(markAmended(c.remarks), c.expected);
    }
}

TEST(FlightRecord, ApproachEntryFitsTheRemarks)
{
    constexpr ApproachCounts kIlsVor{2, 1, 0, 0, 0, 0}; // entry "2ILS 1VOR", nine characters
    constexpr ApproachCounts kNone{};
    struct Case
    {
        const char* name;
        QString remarks;
        ApproachCounts counts;
        bool fits;
    };
    // Counted out with the nine-character entry: 40 characters of remarks + 1 separator + 9 = 50
    // fits, while 41 makes 51. With a leading mark, 41 characters plus the 9 fit without a
    // separator. An empty entry always fits, even after 50 characters.
    const Case cases[] = {
        {"separator and entry make 50", QString(40, u'x'), kIlsVor, true},
        {"separator and entry make 51", QString(41, u'x'), kIlsVor, false},
        {"after the mark, no separator", u'*' + QString(40, u'x'), kIlsVor, true},
        {"after the mark, 51", u'*' + QString(41, u'x'), kIlsVor, false},
        {"entry alone", QString(), kIlsVor, true},
        {"no entry", QString(50, u'x'), kNone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(approachEntryFits(c.remarks, c.counts), c.fits);
    }
}

TEST(FlightRecord, FieldsWhoseChangeIsAnAmendment)
{
    struct Case
    {
        const char* field;
        bool amendment;
    };
    // Matching ignores case ("date", "dp4", "Regist"). The capacity fields DP1, dp4 and NP2 and
    // the totals DDUR and NDUR count, but DP5 does not.
    const Case cases[] = {
        {"DATE", true},     {"date", true},  {"FROM", true},    {"DEP", true},   {"TO", true},
        {"ARR", true},      {"TYPE", true},  {"CAPT", true},    {"INST", true},  {"Regist", true},
        {"DP1", true},      {"dp4", true},   {"NP2", true},     {"DDUR", true},  {"NDUR", true},
        {"REMARKS", false}, {"COST", false}, {"NTO", false},    {"DLDG", false}, {"ILS1", false},
        {"GPS", false},     {"I_A", false},  {"S_CREW", false}, {"CAT", false},  {"COPILOT", false},
        {"STU", false},     {"DP5", false},  {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(isAmendmentField(QString::fromLatin1(c.field)), c.amendment);
    }
}

TEST(FlightRecord, CumulativeCategoriesAgreeWithTheEngineSplit)
{
    // Items naming S/E, a glider or a microlight count as single-engine time, M/E items as
    // multi-engine time.
    QStringList codes;
    for (const QString& item : CumulativeCategoryItems) {
        SCOPED_TRACE(item.toStdString());
        const QString code = categoryCode(item);
        // Each item starts with its code and " - " in six characters, so every code has exactly
        // three characters.
        EXPECT_EQ(item.left(6), code + QStringLiteral(" - "));
        EXPECT_FALSE(codes.contains(code));
        codes << code;
        const bool multiEngine = item.contains(QStringLiteral("M/E"));
        // For single crew, the engine split of calculateFlightFields must agree with M/E in the
        // item text.
        const CalculatedFlightFields f = calculateFlightFields(code, true, capacities({60, 0, 0, 0}));
        EXPECT_EQ(f.dmp1.count(), multiEngine ? 60 : 0);
        EXPECT_EQ(f.dsp1.count(), multiEngine ? 0 : 60);
    }
    EXPECT_EQ(codes.first(), QStringLiteral("FSP"));
    EXPECT_EQ(codes.last(), QStringLiteral("WMT"));
    // The glider item has two spaces after the dash and is still found by its exact text.
    EXPECT_TRUE(CumulativeCategoryItems.contains(QStringLiteral("FSG -  Glider Motor")));
    EXPECT_TRUE(CumulativeCategoryItems.contains(QStringLiteral("FSW - Microlight Fixed wing")));
}
