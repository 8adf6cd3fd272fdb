// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunFixture.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "support/QtPrinters.h"

#include "Totals.h"
#include "db/DbError.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

using nalvor::BroughtForwardCells;
using nalvor::CategoryGroup;
using nalvor::FlightFilter;
using nalvor::PeriodKind;
using nalvor::TotalsCells;
using nalvor::TotalsMode;

namespace {

// One flight record; anything left out is NULL.
struct Flight
{
    // Text left nullptr and numbers left empty are bound as SQL NULL. This lets the tests tell a
    // missing value from an empty string or from 0.
    const char* date = nullptr;
    const char* from = nullptr;
    const char* to = nullptr;
    const char* type = nullptr;
    const char* regist = nullptr;
    const char* capt = nullptr;
    const char* cat = nullptr;
    // Minute and cost columns are double so that a cost such as 150.4 can be written; counts are
    // int.
    std::optional<double> dp1{}, dp2{}, dp3{}, dp4{}, np1{}, np2{}, np3{}, np4{}, inst{}, ddur{}, ndur{},
        cost{};
    std::optional<int> dto{}, dldg{}, nto{}, nldg{}, sCrew{}, ia{}, ils1{}, vor{}, ndb{}, sra{}, par{}, gps{};
    const char* remarks = nullptr;
};

// SetUp writes every session with CAT 'SIM'.
struct Session
{
    const char* date = nullptr;
    const char* type = nullptr;
    std::optional<int> dur{}, dldg{}, nldg{}, ia{}, ils1{}, vor{}, ndb{}, sra{}, par{}, gps{};
};

// The logbook every test reads. Minutes are chosen so that a record fed into the wrong cell shows.
// B: before 1 April 2009 (brought forward); S: the middle range, April to September 2009;
// A: after it. The expected figures of the tests below are worked out by hand from these rows.
// clang-format off
const Flight kFlights[] = {
    // Cumulative-hours records (no registration); the "Local Flights" box unticked is one blank.
    {.date = "1995-06-30", .to = " ", .regist = "", .cat = "FSP", .dp1 = 3000, .dp2 = 0, .dp3 = 0, .dp4 = 600,
     .np1 = 120, .np2 = 0, .np3 = 0, .np4 = 0, .inst = 300, .ddur = 3600, .ndur = 120, .sCrew = 1},
    {.date = "1995-06-30", .to = "LCL", .cat = "FMP", .dp3 = 900, .np3 = 100, .inst = 0, .ddur = 900,
     .ndur = 100, .sCrew = 0},
    // B6, B5, B3, and B4 without a date.
    {.date = "2008-05-01", .to = "EGBB", .regist = "G-ABCD", .cat = "FSP", .dp1 = 80, .inst = 0, .ddur = 80,
     .cost = 90, .dto = 1, .dldg = 1, .sCrew = 1},
    {.date = "2008-09-09", .to = "EGKA", .regist = "G-ABCD", .cat = "FSP", .dp1 = 100, .np1 = 20, .inst = 40,
     .ddur = 100, .ndur = 20, .cost = 120, .dto = 1, .dldg = 1, .nto = 1, .nldg = 1, .sCrew = 1},
    {.date = "2009-03-31", .to = "EGHH", .regist = "G-ABCD", .cat = "FSP", .dp1 = 90, .inst = 30, .ddur = 90,
     .cost = 150.4, .dto = 1, .dldg = 1, .sCrew = 1, .ia = 1, .ils1 = 1},
    {.to = "EGHH", .regist = "G-ABCD", .cat = "FSP", .dp1 = 45, .ddur = 45, .sCrew = 1},
    // S1 to S14, in this order.
    {.date = "2009-04-01", .from = "EGKA", .to = "EGBB", .type = "PA28", .regist = "G-ABCD", .capt = "SELF",
     .cat = "FSP", .dp1 = 60, .inst = 90, .ddur = 60, .cost = 100.5, .dto = 1, .dldg = 1, .sCrew = 1,
     .ia = 1, .ils1 = 1, .vor = 2},
    {.date = "2009-04-20", .from = "EGKA", .to = "LCL", .type = "PA28", .regist = "G-ABCD", .capt = "SELF",
     .cat = "FSP", .dp1 = 120, .inst = 30, .ddur = 120, .cost = 101.5, .dto = 3, .dldg = 3, .sCrew = 1},
    {.date = "2009-05-02", .from = "EGBB", .to = "LOCAL NAV", .type = "PA34", .regist = "G-BXYZ",
     .capt = "SELF", .cat = "FMP", .dp2 = 50, .np2 = 40, .inst = 20, .ddur = 50, .ndur = 40, .dto = 1,
     .dldg = 1, .nto = 1, .nldg = 1, .sCrew = 1},
    {.date = "2009-05-20", .to = "Local", .type = "PA34", .regist = "G-BXYZ", .capt = "O'BRIEN", .cat = "FMP",
     .dp3 = 100, .np3 = 80, .inst = 60, .ddur = 100, .ndur = 80, .cost = 200.25, .dto = 1, .dldg = 1,
     .nto = 1, .nldg = 2, .sCrew = 0},
    {.date = "2009-06-10", .to = "EDDF", .type = "KA200", .regist = "G-CDEF", .cat = "FMT", .dp4 = 70,
     .np4 = 30, .inst = 45, .ddur = 70, .ndur = 30, .dto = 1, .dldg = 1, .sCrew = 0},
    {.date = "2009-06-15", .to = "EGLL", .type = "R22", .regist = "G-HELI", .cat = "RSP", .dp1 = 40,
     .dp4 = 20, .np1 = 10, .ddur = 60, .ndur = 10, .dto = 2, .dldg = 2, .sCrew = 1},
    {.date = "2009-07-01", .to = "LCL", .type = "K21", .regist = "G-GLID", .cat = "FGG", .dp1 = 30,
     .ddur = 30, .dto = 1, .dldg = 1, .sCrew = 1, .remarks = "100% fun"},
    {.date = "2009-07-04", .to = "EGHA", .type = "QUIK", .regist = "G-MICR", .cat = "FSF", .dp1 = 25,
     .ddur = 25, .dto = 1, .dldg = 1, .sCrew = 1, .remarks = "Night CAFÉ run"},
    {.date = "2009-07-08", .to = "LAKE", .type = "C208", .regist = "N123", .cat = "WST", .dp1 = 35,
     .np2 = 15, .inst = 10, .ddur = 35, .ndur = 15, .dto = 1, .dldg = 1, .nto = 1, .nldg = 1, .sCrew = 1},
    {.date = "2009-08-01", .to = "EGKK", .type = "J3", .regist = "G-NCAT", .cat = "", .dp1 = 500,
     .ddur = 500, .sCrew = 1},
    {.date = "2009-08-02", .to = "EGKK", .type = "J3", .regist = "G-NCAT", .dp1 = 400, .ddur = 400,
     .sCrew = 1},
    {.date = "2009-08-03", .type = "TBM7", .regist = "G-ABCD", .cat = "FST", .dp1 = 55, .ddur = 55},
    {.date = "2009-08-10", .to = "EGKK", .type = "FNPT", .regist = "SIM1", .cat = "SIM", .dp4 = 60,
     .inst = 60, .ddur = 60, .sCrew = 1},
    {.date = "2009-09-30", .to = "EGBB", .type = "PA28", .regist = "G-ABCD", .cat = "FSP", .np1 = 45,
     .inst = 45, .ddur = 0, .ndur = 45, .nto = 1, .nldg = 1, .sCrew = 1},
    // A5, A3, A6, A2, A1, A7 and A4, in this order.
    {.date = "2009-10-01", .regist = "G-NCAT", .cat = "", .dp1 = 20, .ddur = 20},
    {.date = "2009-11-05", .to = "LCL", .regist = "G-GLID", .cat = "FGG", .dp1 = 40, .ddur = 40, .sCrew = 1},
    {.date = "2009-11-10", .to = "LAKE", .regist = "N456", .cat = "WMP", .dp2 = 35, .np2 = 10, .inst = 5,
     .ddur = 35, .ndur = 10, .cost = 49.5, .sCrew = 1},
    {.date = "2009-12-20", .to = "EGBB", .regist = "G-BXYZ", .cat = "FMP", .dp1 = 75, .np1 = 25, .ddur = 75,
     .ndur = 25, .cost = 300.5, .sCrew = 0, .ia = 0, .ils1 = 3},
    {.date = "2010-01-15", .to = "EGKA", .regist = "G-ABCD", .cat = "FSP", .dp1 = 65, .ddur = 65, .cost = 80,
     .sCrew = 1, .ia = 1, .ndb = 1, .gps = 2},
    {.date = "2010-02-20", .to = "EGKA", .regist = "G-ABCD", .cat = "FSP", .dp1 = 10, .ddur = 10,
     .cost = 10.5, .sCrew = 1, .ia = 1, .ils1 = 1},
    {.date = "2010-02-28", .to = "EGLL", .regist = "G-TURB", .cat = "RST", .dp3 = 90, .np3 = 30, .inst = 15,
     .ddur = 90, .ndur = 30, .sCrew = 0, .ia = 1, .vor = 1, .sra = 1, .par = 1},
};

// 330 minutes fall in the middle range: 240 on 5 May plus 90 on 6 June. All durations together
// give 685, and the NULL one of 20 January adds nothing. The 1995 and 1 March 2009 sessions are
// the ones brought forward.
const Session kSessions[] = {
    {.date = "1995-01-01", .type = "FNPT2", .dur = 60, .dldg = 1},
    {.date = "2009-03-01", .type = "FNPT2", .dur = 120, .dldg = 3, .nldg = 1, .ia = 1, .ils1 = 2},
    {.date = "2009-05-05", .type = "B737SIM", .dur = 240, .dldg = 5, .nldg = 2},
    {.date = "2009-06-06", .type = "FNPT2", .dur = 90},
    {.date = "2009-12-05", .type = "FNPT2", .dur = 100, .ia = 1, .ndb = 2, .par = 1, .gps = 1},
    {.date = "2010-01-20", .type = "FNPT2", .ia = 1, .sra = 1},
    {.date = "2010-02-10", .type = "FNPT2", .dur = 45, .ia = 0, .ils1 = 4},
    {.type = "FNPT2", .dur = 30},
};
// clang-format on

const QDate kStart(2009, 4, 1);
// Both ends count: S1 on 1 April and S14 on 30 September are in the range.
const QDate kEnd(2009, 9, 30);

// Null text becomes a null QVariant and binds as NULL. The text is read as UTF-8, so the É in S8's
// remarks is kept.
QVariant value(const char* text)
{
    return text ? QVariant(QString::fromUtf8(text)) : QVariant();
}
template <typename T> QVariant value(const std::optional<T>& number)
{
    return number ? QVariant(*number) : QVariant();
}
QVariant dateValue(const char* iso)
{
    return iso ? QVariant(QDate::fromString(QString::fromLatin1(iso), Qt::ISODate)) : QVariant();
}

// Compares cell by cell so that a failure names its index; passing {} as expected checks that
// every cell is 0.
void expectCells(const TotalsCells& actual, const TotalsCells& expected)
{
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "cell " << i;
}

void expectBroughtForward(const BroughtForwardCells& actual, const BroughtForwardCells& expected)
{
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "brought-forward cell " << i;
}

struct ExpectedRow
{
    const char* label;
    std::array<qint64, nalvor::kPeriodSlotCount> slots;
};

// The ASSERT returns before the loop can index past the shorter vector.
void expectRows(const std::vector<nalvor::PeriodRow>& actual, const std::vector<ExpectedRow>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(expected[r].label);
        EXPECT_EQ(actual[r].label, QString::fromLatin1(expected[r].label));
        for (size_t s = 0; s < expected[r].slots.size(); ++s)
            EXPECT_EQ(actual[r].slots[s], expected[r].slots[s]) << "slot " << s;
    }
}

// Every category but SIM, the filter of the total-hours selection.
FlightFilter notSimulator()
{
    FlightFilter filter;
    filter.group = CategoryGroup::NotSimulator;
    return filter;
}

// Fills LOGBOOK1 and LOGBOOK4 from the tables above. It then resets the shared totals and period
// globals that the letter-mode functions write, so a test of those reads only what its own calls
// left there.
class TotalsTest : public nalvor::test::RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        for (const Flight& f : kFlights) {
            // FROM and TO are SQL keywords, so these column names are double-quoted. Every value
            // is bound, so quotes such as the one in O'BRIEN need no escaping.
            db().execute(
                QStringLiteral(
                    "INSERT INTO LOGBOOK1 (\"DATE\", \"FROM\", \"TO\", \"TYPE\", REGIST, CAPT, CAT, "
                    "DP1, DP2, DP3, DP4, NP1, NP2, NP3, NP4, INST, DDUR, NDUR, COST, DTO, DLDG, NTO, "
                    "NLDG, S_CREW, I_A, ILS1, VOR, NDB, SRA, PAR, GPS, REMARKS) VALUES (:date, :from, "
                    ":to, :type, :regist, :capt, :cat, :dp1, :dp2, :dp3, :dp4, :np1, :np2, :np3, :np4, "
                    ":inst, :ddur, :ndur, :cost, :dto, :dldg, :nto, :nldg, :screw, :ia, :ils1, :vor, "
                    ":ndb, :sra, :par, :gps, :remarks)"),
                {{QStringLiteral("date"), dateValue(f.date)}, {QStringLiteral("from"), value(f.from)},
                 {QStringLiteral("to"), value(f.to)},         {QStringLiteral("type"), value(f.type)},
                 {QStringLiteral("regist"), value(f.regist)}, {QStringLiteral("capt"), value(f.capt)},
                 {QStringLiteral("cat"), value(f.cat)},       {QStringLiteral("dp1"), value(f.dp1)},
                 {QStringLiteral("dp2"), value(f.dp2)},       {QStringLiteral("dp3"), value(f.dp3)},
                 {QStringLiteral("dp4"), value(f.dp4)},       {QStringLiteral("np1"), value(f.np1)},
                 {QStringLiteral("np2"), value(f.np2)},       {QStringLiteral("np3"), value(f.np3)},
                 {QStringLiteral("np4"), value(f.np4)},       {QStringLiteral("inst"), value(f.inst)},
                 {QStringLiteral("ddur"), value(f.ddur)},     {QStringLiteral("ndur"), value(f.ndur)},
                 {QStringLiteral("cost"), value(f.cost)},     {QStringLiteral("dto"), value(f.dto)},
                 {QStringLiteral("dldg"), value(f.dldg)},     {QStringLiteral("nto"), value(f.nto)},
                 {QStringLiteral("nldg"), value(f.nldg)},     {QStringLiteral("screw"), value(f.sCrew)},
                 {QStringLiteral("ia"), value(f.ia)},         {QStringLiteral("ils1"), value(f.ils1)},
                 {QStringLiteral("vor"), value(f.vor)},       {QStringLiteral("ndb"), value(f.ndb)},
                 {QStringLiteral("sra"), value(f.sra)},       {QStringLiteral("par"), value(f.par)},
                 {QStringLiteral("gps"), value(f.gps)},       {QStringLiteral("remarks"), value(f.remarks)}});
        }
        for (const Session& s : kSessions) {
            db().execute(
                QStringLiteral("INSERT INTO LOGBOOK4 (\"DATE\", \"TYPE\", DUR, DLDG, NLDG, I_A, ILS1, VOR, "
                               "NDB, SRA, PAR, GPS, CAT) VALUES (:date, :type, :dur, :dldg, :nldg, :ia, "
                               ":ils1, :vor, :ndb, :sra, :par, :gps, 'SIM')"),
                {{QStringLiteral("date"), dateValue(s.date)},
                 {QStringLiteral("type"), value(s.type)},
                 {QStringLiteral("dur"), value(s.dur)},
                 {QStringLiteral("dldg"), value(s.dldg)},
                 {QStringLiteral("nldg"), value(s.nldg)},
                 {QStringLiteral("ia"), value(s.ia)},
                 {QStringLiteral("ils1"), value(s.ils1)},
                 {QStringLiteral("vor"), value(s.vor)},
                 {QStringLiteral("ndb"), value(s.ndb)},
                 {QStringLiteral("sra"), value(s.sra)},
                 {QStringLiteral("par"), value(s.par)},
                 {QStringLiteral("gps"), value(s.gps)}});
        }
        // A PeriodCount of -1 with an empty PeriodArray is the same state that a failed period
        // call leaves.
        TotalsArray.fill(0);
        BroughtForward.fill(0);
        PeriodArray.clear();
        PeriodCount = -1;
        PeriodGrandTotal = 0;
        PeriodMaxValue = 0;
        PeriodText.clear();
    }

    static nalvor::db::Database& db() { return FormDM->nxDatabase1; }
};

} // namespace

// The middle range: S1 to S14, the SIM-category S13 left out by the filter as the total-hours
// selection leaves it out; S10 (empty category) and S11 (no category) are counted but add nothing.
TEST_F(TotalsTest, MiddleRangeGivesEveryCell)
{
    struct Case
    {
        TotalsMode mode;
        int records;
        TotalsCells cells;
        BroughtForwardCells broughtForward;
    };
    // Day single-engine P1 365 is 60, 120, 40, 30, 25, 35 and 55 from S1, S2, S6, S7, S8, S9 and
    // S12. Cross-country P1 270 leaves out S2 and S7 (arrival LCL) and keeps S12, which has none:
    // 60 + 50 + 25 + 35 + 55 + 45. Other categories 105 is the glider 30, the flex wing 25 and the
    // seaplane 35 + 15. Turbine 205 is 100 + 55 + 50. IFR 300 is every INST except S13's.
    const Case cases[] = {
        {TotalsMode::WithSimulator,
         13,
         {
             365, 0,   0,   20,                           // day single-engine
             0,   50,  100, 70,                           // day multi-engine
             365, 50,  100, 90,                           // day
             55,  15,  0,   0,                            // night single-engine
             0,   40,  80,  30,                           // night multi-engine
             55,  55,  80,  30,                           // night
             420, 15,  0,   20,                           // single-engine
             0,   90,  180, 100,                          // multi-engine
             420, 105, 180, 120,                          // total
             270, 15,  0,   105,                          // cross-country P1, P1/s, -, other categories
             330, 455, 370, 205,                          // simulator, single-engine, multi-engine, turbine
             0,   45,  165, 115,                          // -, IFR dual, IFR PIC, IFR cross-country PIC
             300,                                         // IFR
             385, 220, 605, 70,  150, 220, 455, 370, 825, // row totals
         },
         {}},
        {TotalsMode::Recency,
         13,
         {
             365, 0,  0,   20,     // day single-engine
             0,   50, 100, 70,     // day multi-engine
             365, 50, 100, 90,     // day
             55,  15, 0,   0,      // night single-engine
             0,   40, 80,  30,     // night multi-engine
             55,  55, 80,  30,     // night
             0,   0,  0,   0,      //
             0,   0,  0,   0,      //
             0,   0,  0,   0,      //
             270, 15, 0,   105,    // cross-country P1, P1/s, -, other categories
             0,   0,  0,   205,    // -, -, -, turbine
             0,   45, 165, 115,    // -, IFR dual, IFR PIC, IFR cross-country PIC
             300,                  // IFR
             0,   0,  0,           //
             12,  5,  335, 12,  4, // day and night landings, multi-pilot, day and night take-offs
             0,                    //
         },
         {335, 825, 12, 5, 220, 300, 525, 180, 120, 0, 0}},
    };
    // In Recency mode the 12 day and 5 night landings come from flights only, and the 5 May
    // session's landings are not among them. Multi-pilot 335 is S4's 180, S5's 100 and S12's 55;
    // S12 has a NULL S_CREW. The brought-forward cells repeat range figures: 825 in all, 220 at
    // night, 300 IFR, and 525, which is P1 420 plus P1/s 105.
    for (const Case& c : cases) {
        SCOPED_TRACE(char(c.mode));
        // Capacity 0 keeps every capacity in, unlike the 3 of OneCapacityLeavesTheOthersOut.
        const nalvor::Totals totals = nalvor::calcTotals(db(), {c.mode, notSimulator(), 0, kStart, kEnd});
        EXPECT_EQ(totals.records, c.records);
        expectCells(totals.cells, c.cells);
        expectBroughtForward(totals.broughtForward, c.broughtForward);
    }
}

// The layout modes take every dated record before the start date: the two cumulative-hours records
// of 1995, B6, B5 and B3 (the day before the start); B4 has no date.
TEST_F(TotalsTest, LayoutModesBringForwardEveryDatedRecordBeforeTheStart)
{
    // Day single-engine P1 3270 is the 1995 cumulative 3000 plus 80, 100 and 90 from B6, B5 and
    // B3. Night single-engine 140 is 120 plus B5's 20. The FMP cumulative record gives the 900 and
    // 100 co-pilot minutes.
    const TotalsCells daysAndNights = {
        3270, 0, 0,   600, // day single-engine
        0,    0, 900, 0,   // day multi-engine
        3270, 0, 900, 600, // day
        140,  0, 0,   0,   // night single-engine
        0,    0, 100, 0,   // night multi-engine
        140,  0, 100, 0,   // night
    };
    struct Case
    {
        TotalsMode mode;
        TotalsCells cells;
        BroughtForwardCells broughtForward;
    };
    // NalvorLayout's 5010 is every minute brought forward: 3270 + 600 + 900 + 140 + 100. 370 is
    // INST 300 + 40 + 30. In JarLayout, 1000 is the FMP record's 900 + 100, whose S_CREW is 0.
    // Then come 3 day landings and 1 night landing, 240 at night, P1 3410 (3270 + 140), co-pilot
    // 1000 and dual 600.
    Case cases[] = {
        {TotalsMode::NalvorLayout, daysAndNights, {0, 5010, 3270, 600, 0, 900, 140, 0, 0, 100, 370}},
        {TotalsMode::JarLayout, daysAndNights, {1000, 5010, 3, 1, 240, 370, 3410, 1000, 600, 0, 0}},
    };
    // Cross-country P1 3410 includes the 1995 record, whose arrival is one blank, together with
    // B6, B5 and B3.
    const std::array<qint64, 34> nalvorRest = {
        3410, 0,    0,    600,                             // single-engine
        0,    0,    1000, 0,                               // multi-engine
        3410, 0,    1000, 600,                             // total
        3410, 0,    0,    0,                               // cross-country P1, P1/s, -, other categories
        0,    4010, 1000, 0,                               // simulator, single-engine, multi-engine, turbine
        0,    300,  370,  370,                             // -, IFR dual, IFR PIC, IFR cross-country PIC
        370,                                               // IFR
        3870, 900,  4770, 140, 100, 240, 4010, 1000, 5010, // row totals
    };
    const std::array<qint64, 34> jarRest = {
        0,    0,   0,    0,      //
        0,    0,   0,    0,      //
        0,    0,   0,    0,      //
        3410, 0,   0,    0,      // cross-country P1, P1/s, -, other categories
        0,    0,   0,    0,      //
        0,    300, 370,  370,    // -, IFR dual, IFR PIC, IFR cross-country PIC
        370,                     // IFR
        0,    0,   0,            //
        3,    1,   1000, 3,   1, // day and night landings, multi-pilot, day and night take-offs
        0,
    };
    // The first 24 cells, the day and night blocks, are the same in both modes; each case gets its
    // own tail of 34 from index 24.
    std::copy(nalvorRest.begin(), nalvorRest.end(), cases[0].cells.begin() + 24);
    std::copy(jarRest.begin(), jarRest.end(), cases[1].cells.begin() + 24);

    for (const Case& c : cases) {
        SCOPED_TRACE(char(c.mode));
        // The end date plays no part.
        const nalvor::Totals totals = nalvor::calcTotals(db(), {c.mode, {}, 0, kStart, QDate(1990, 1, 1)});
        EXPECT_EQ(totals.records, 5);
        expectCells(totals.cells, c.cells);
        expectBroughtForward(totals.broughtForward, c.broughtForward);
    }
}

// Each range finds no records, so every cell stays 0. An inverted range gives zeros here instead
// of an error, unlike CalcHoursByPeriod in AFailureClearsTheSharedTotals. Nothing is dated before
// 30 June 1995, so the layout modes bring nothing forward.
TEST_F(TotalsTest, RangesWithoutRecordsGiveZeroEverywhere)
{
    struct Case
    {
        const char* what;
        TotalsMode mode;
        QDate start, end;
    };
    const Case cases[] = {
        {"a year without flights", TotalsMode::WithSimulator, QDate(2011, 1, 1), QDate(2011, 12, 31)},
        {"an inverted range", TotalsMode::FixedWing, kEnd, kStart},
        {"printing from the first record", TotalsMode::NalvorLayout, QDate(1995, 6, 30), {}},
        {"recency from the first record", TotalsMode::JarLayout, QDate(1995, 6, 30), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const nalvor::Totals totals = nalvor::calcTotals(db(), {c.mode, {}, 0, c.start, c.end});
        EXPECT_EQ(totals.records, 0);
        expectCells(totals.cells, {});
        expectBroughtForward(totals.broughtForward, {});
    }
}

// Co-pilot only: the other capacities read as 0, so nothing reaches the cross-country and IFR
// pilot-in-command cells, while the IFR total still takes every record's instrument time.
TEST_F(TotalsTest, OneCapacityLeavesTheOthersOut)
{
    // Capacity 3 keeps all 13 records but zeroes the other capacities' minutes. The filter's
    // function 3 in CriteriaPickTheRecordsByBoundValues instead drops the records to 1. Only S4's
    // 100 day and 80 night co-pilot minutes remain.
    const nalvor::Totals totals =
        nalvor::calcTotals(db(), {TotalsMode::FixedWing, notSimulator(), 3, kStart, kEnd});
    EXPECT_EQ(totals.records, 13);
    expectCells(totals.cells, {
                                  0,   0,   0,   0, // day single-engine
                                  0,   0,   100, 0, // day multi-engine
                                  0,   0,   100, 0, // day
                                  0,   0,   0,   0, // night single-engine
                                  0,   0,   80,  0, // night multi-engine
                                  0,   0,   80,  0, // night
                                  0,   0,   0,   0, // single-engine
                                  0,   0,   180, 0, // multi-engine
                                  0,   0,   180, 0, // total
                                  0,   0,   0,   0, // cross-country P1, P1/s, -, other categories
                                  0,   0,   180, 0, // simulator, single-engine, multi-engine, turbine
                                  0,   0,   0,   0, // -, IFR dual, IFR PIC, IFR cross-country PIC
                                  300,              // IFR
                                  0,   100, 100, 0, 80, 80, 0, 180, 180, // row totals
                              });
    expectBroughtForward(totals.broughtForward, {});
}

// One 30-minute flight per category code, each on a day of its own after the logbook's records.
TEST_F(TotalsTest, CategoryLettersDecideTheCells)
{
    // RMT reaches multi-engine and turbine. FGG, FSW, WMP and WSF each also add 30 to other
    // categories, WSF only once. FXP and F have no engine letter, so they reach neither engine
    // cell of the totals but count as multi-engine in the period table. The arrival EGKK makes
    // each one cross-country P1.
    struct Case
    {
        const char* cat;
        qint64 singleEngine, multiEngine, turbine, other; // cells 41, 42, 43, 39
        qint64 periodSingle, periodMulti, periodTurbine;  // slots 8, 9, 10
    };
    const Case cases[] = {
        {"FSP", 30, 0, 0, 0, 30, 0, 0},  {"RMT", 0, 30, 30, 0, 0, 30, 30},
        {"FGG", 30, 0, 0, 30, 0, 30, 0}, // a glider: single-engine in the totals, not in the period rows
        {"FSW", 30, 0, 0, 30, 30, 0, 0}, {"WMP", 0, 30, 0, 30, 0, 30, 0},
        {"WSF", 30, 0, 0, 30, 30, 0, 0}, // off the list: a seaplane and a flex wing, counted once
        {"FXP", 0, 0, 0, 0, 0, 30, 0},   // no engine letter: in neither totals cell, multi-engine by period
        {"F", 0, 0, 0, 0, 0, 30, 0},
    };
    // Each flight gets its own day after the logbook's last record in 2010, so the one-day range
    // holds that flight alone, as records 1 checks.
    QDate day(2012, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cat);
        day = day.addDays(1);
        db().execute(
            QStringLiteral("INSERT INTO LOGBOOK1 (\"DATE\", \"TO\", REGIST, CAT, DP1, DDUR, NDUR) VALUES "
                           "(:date, 'EGKK', 'G-TEST', :cat, 30, 30, 0)"),
            {{QStringLiteral("date"), day}, {QStringLiteral("cat"), QString::fromLatin1(c.cat)}});
        const nalvor::Totals totals = nalvor::calcTotals(db(), {TotalsMode::FixedWing, {}, 0, day, day});
        EXPECT_EQ(totals.records, 1);
        EXPECT_EQ(totals.cells[nalvor::totals::kSingleEngine], c.singleEngine);
        EXPECT_EQ(totals.cells[nalvor::totals::kMultiEngine], c.multiEngine);
        EXPECT_EQ(totals.cells[nalvor::totals::kTurbine], c.turbine);
        EXPECT_EQ(totals.cells[nalvor::totals::kOtherCategories], c.other);
        EXPECT_EQ(totals.cells[nalvor::totals::kCrossCountryP1], 30);
        const nalvor::PeriodTable table = nalvor::calcHoursByPeriod(db(), PeriodKind::Years, day, day);
        ASSERT_EQ(table.rows.size(), 1u);
        const auto& slots = table.rows[0].slots;
        EXPECT_EQ(slots[nalvor::period::kSingleEngine], c.periodSingle);
        EXPECT_EQ(slots[nalvor::period::kMultiEngine], c.periodMulti);
        EXPECT_EQ(slots[nalvor::period::kTurbine], c.periodTurbine);
        EXPECT_EQ(slots[nalvor::period::kTotal], 30);
    }
}

TEST_F(TotalsTest, CriteriaPickTheRecordsByBoundValues)
{
    // Runs a setter on a default FlightFilter, so that each case sets only the fields it tests.
    const auto with = [](auto set) {
        FlightFilter filter;
        set(filter);
        return filter;
    };
    struct Case
    {
        const char* what;
        FlightFilter filter;
        int records;
    };
    // Text matches ignore case (egka, g-b, café) and take the whole text unless partialMatch makes
    // them prefixes: G-B finds nothing, while g-b finds the two G-BXYZ flights. % is a plain
    // character and finds only "100% fun". Function 1 finds the 10 records with P1 minutes by day
    // or night, and function 4 finds S5, S6 and S13, which have DP4.
    const Case cases[] = {
        {"no criteria", {}, 14},
        {"total: not simulators", notSimulator(), 13},
        {"fixed wing and seaplanes", with([](FlightFilter& f) { f.group = CategoryGroup::FixedWing; }), 10},
        {"rotary", with([](FlightFilter& f) { f.group = CategoryGroup::Rotary; }), 1},
        {"departure in other case", with([](FlightFilter& f) { f.from = QStringLiteral("egka"); }), 2},
        {"arrival, the whole text", with([](FlightFilter& f) { f.to = QStringLiteral("LCL"); }), 2},
        {"registration", with([](FlightFilter& f) { f.regist = QStringLiteral("G-ABCD"); }), 4},
        {"registration start without partial match",
         with([](FlightFilter& f) { f.regist = QStringLiteral("G-B"); }), 0},
        {"registration start", with([](FlightFilter& f) {
             f.regist = QStringLiteral("g-b");
             f.partialMatch = true;
         }),
         2},
        {"type", with([](FlightFilter& f) { f.type = QStringLiteral("PA28"); }), 3},
        {"type start", with([](FlightFilter& f) {
             f.type = QStringLiteral("PA");
             f.partialMatch = true;
         }),
         5},
        {"captain with a quote", with([](FlightFilter& f) { f.captain = QStringLiteral("O'BRIEN"); }), 1},
        {"function P1", with([](FlightFilter& f) { f.function = 1; }), 10},
        {"function P1/s", with([](FlightFilter& f) { f.function = 2; }), 2},
        {"function co-pilot", with([](FlightFilter& f) { f.function = 3; }), 1},
        {"function dual", with([](FlightFilter& f) { f.function = 4; }), 3},
        {"remarks, accents in other case", with([](FlightFilter& f) { f.remarks = QStringLiteral("café"); }),
         1},
        {"remarks, a percent sign is a character",
         with([](FlightFilter& f) { f.remarks = QStringLiteral("%"); }), 1},
        {"category of the recency check", with([](FlightFilter& f) { f.category = QStringLiteral("FMP"); }),
         2},
        {"type and function", with([](FlightFilter& f) {
             f.type = QStringLiteral("PA34");
             f.function = 3;
         }),
         1},
        {"quotes in a value stay in the value",
         with([](FlightFilter& f) { f.regist = QStringLiteral("x' OR '1'='1"); }), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nalvor::calcTotals(db(), {TotalsMode::FixedWing, c.filter, 0, kStart, kEnd}).records,
                  c.records);
    }
}

TEST_F(TotalsTest, SimulatorMinutesAndBroughtForward)
{
    struct Case
    {
        const char* what;
        qint64 minutes;
        qint64 expected;
    };
    // fnpt2 in lower case still finds the 90 minutes of the 6 June FNPT2 session.
    const Case cases[] = {
        {"the selected range", nalvor::simulatorMinutes(db(), kStart, kEnd), 330},
        {"one device type in other case",
         nalvor::simulatorMinutes(db(), kStart, kEnd, QStringLiteral("fnpt2")), 90},
        {"another device type", nalvor::simulatorMinutes(db(), kStart, kEnd, QStringLiteral("B737SIM")), 240},
        {"every session, dated or not", nalvor::simulatorMinutes(db()), 685},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.minutes, c.expected);
    }
    // Cell 1 holds 180, the 60 and 120 minutes of the sessions before kStart. Cells 2 and 3 hold
    // their landings: 1 + 3 by day and 1 at night.
    expectBroughtForward(nalvor::simulatorBroughtForward(db(), kStart), {0, 180, 4, 1, 0, 0, 0, 0, 0, 0, 0});
}

TEST_F(TotalsTest, MonthlyHoursAcrossTheYearEnd)
{
    // From the 10th of November: A3 (5 November) is left out; to 20 February: A4 (28th) is too.
    const nalvor::PeriodTable table =
        nalvor::calcHoursByPeriod(db(), PeriodKind::Months, QDate(2009, 11, 10), QDate(2010, 2, 20));
    expectRows(table.rows, {
                               {"11/09", {0, 35, 0, 0, 0, 10, 0, 0, 0, 45, 0, 0, 5, 50, 45}},
                               {"12/09", {75, 0, 0, 0, 25, 0, 0, 0, 0, 100, 0, 100, 0, 300, 100}},
                               {"1/10", {65, 0, 0, 0, 0, 0, 0, 0, 65, 0, 0, 0, 0, 80, 65}},
                               {"2/10", {10, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 45, 0, 10, 10}},
                           });
    // The last slot of the four rows gives 45 + 100 + 65 + 10 = 220; the largest of them is
    // December's 100.
    EXPECT_EQ(table.grandTotal, 220);
    EXPECT_EQ(table.largestTotal, 100);
}

// Every record of the range counts: SIM-category, glider and uncategorised flights in the multi-engine
// row, so that the two engine rows add up to the total.
TEST_F(TotalsTest, AnnualHoursAcrossTheYearEnd)
{
    // 2009 totals 2080. That is B3's 90, then S1 to S14 including S13's 60 and the 900 of S10 and
    // S11, then A5, A3, A6 and A2. Slots 8 and 9, 515 and 1565, add up to it. B6 of May 2008 is
    // before the range, which leaves B5's 120 for 2008. The grand total is 120 + 2080 + 195 =
    // 2395.
    const nalvor::PeriodTable table =
        nalvor::calcHoursByPeriod(db(), PeriodKind::Years, QDate(2008, 7, 1), QDate(2010, 6, 30));
    expectRows(table.rows,
               {
                   {"2008", {100, 0, 0, 0, 20, 0, 0, 0, 120, 0, 0, 0, 40, 120, 120}},
                   {"2009", {1490, 85, 100, 150, 80, 65, 80, 30, 515, 1565, 205, 550, 395, 902, 2080}},
                   {"2010", {75, 0, 90, 0, 0, 0, 30, 0, 195, 0, 120, 45, 15, 90, 195}},
               });
    EXPECT_EQ(table.grandTotal, 2395);
    EXPECT_EQ(table.largestTotal, 2080);
}

// Only records with the approach flag count; slot 14 and the totals stay 0.
TEST_F(TotalsTest, InstrumentApproachesPerMonth)
{
    // December's 4 come from the 5 December session: two NDB, one PAR and one GPS. A2 has I_A 0,
    // so its three ILS do not count, and neither do the four of the 10 February session. January
    // holds A1's NDB and two GPS, 3, plus the session's SRA. February holds A7's one ILS.
    const nalvor::PeriodTable table =
        nalvor::calcHoursByPeriod(db(), PeriodKind::Approaches, QDate(2009, 11, 10), QDate(2010, 2, 20));
    expectRows(table.rows, {
                               {"11/09", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                               {"12/09", {0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 1, 4, 0}},
                               {"1/10", {0, 0, 1, 0, 0, 2, 3, 0, 0, 0, 1, 0, 0, 1, 0}},
                               {"2/10", {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
                           });
    EXPECT_EQ(table.grandTotal, 0);
    EXPECT_EQ(table.largestTotal, 0);
}

// Rows run from the month or year of from to that of to, each limited to the range. 15 March to 10
// May gives B3's 90, the 180 of S1 and S2, and S3's 90, which sum to 360 for the year. A month
// without flights still gets a row, as 31 December to 1 January shows.
TEST_F(TotalsTest, PeriodsStartAtFromAndEndAtTo)
{
    struct Case
    {
        PeriodKind kind;
        QDate from, to;
        QStringList labels;
        std::vector<qint64> totals;
    };
    const Case cases[] = {
        {PeriodKind::Months,
         QDate(2009, 3, 15),
         QDate(2009, 5, 10),
         {QStringLiteral("3/09"), QStringLiteral("4/09"), QStringLiteral("5/09")},
         {90, 180, 90}},
        {PeriodKind::Years, QDate(2009, 3, 15), QDate(2009, 5, 10), {QStringLiteral("2009")}, {360}},
        {PeriodKind::Years, kStart, kStart, {QStringLiteral("2009")}, {60}},
        {PeriodKind::Months,
         QDate(2009, 12, 31),
         QDate(2010, 1, 1),
         {QStringLiteral("12/09"), QStringLiteral("1/10")},
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.from.toString(Qt::ISODate) + QStringLiteral(" - ") + c.to.toString(Qt::ISODate))
                         .toStdString());
        const nalvor::PeriodTable table = nalvor::calcHoursByPeriod(db(), c.kind, c.from, c.to);
        QStringList labels;
        std::vector<qint64> totals;
        for (const nalvor::PeriodRow& row : table.rows) {
            labels << row.label;
            totals.push_back(row.slots[nalvor::period::kTotal]);
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(totals, c.totals);
    }
}

// The cached first date is later than the 1995 and 2008 records: they are brought forward all the
// same, flights and simulator sessions.
TEST_F(TotalsTest, BroughtForwardDoesNotStopAtTheCachedFirstDate)
{
    FirstDate = QDate(2009, 1, 1);
    StartDate = kStart;
    EndDate = kEnd;
    // Mode 'C' gives the same five records and brought-forward cells as NalvorLayout, and
    // kRowTotals + 8 holds the 5010 grand total.
    EXPECT_EQ(CalcTotals(u'C', {}, 0), 5);
    expectBroughtForward(BroughtForward, {0, 5010, 3270, 600, 0, 900, 140, 0, 0, 100, 370});
    EXPECT_EQ(TotalsArray[nalvor::totals::kRowTotals + 8], 5010);

    // 'P' returns 0 but fills BroughtForward from the sessions before StartDate, as
    // simulatorBroughtForward does.
    EXPECT_EQ(SimulatorTotals(u'P'), 0);
    expectBroughtForward(BroughtForward, {0, 180, 4, 1, 0, 0, 0, 0, 0, 0, 0});
}

TEST_F(TotalsTest, SharedTotalsFollowTheModeLetters)
{
    StartDate = kStart;
    EndDate = kEnd;
    // 'J' fills BroughtForward as JarLayout does. The 'T' call with the not-simulator filter then
    // matches the WithSimulator figures of the middle range, 330 and 825.
    CalcTotals(u'J', {}, 0);
    ASSERT_EQ(BroughtForward[1], 5010);
    // Modes that fill only the accumulators leave no brought-forward figures behind.
    EXPECT_EQ(CalcTotals(u'T', notSimulator(), 0), 13);
    expectBroughtForward(BroughtForward, {});
    EXPECT_EQ(TotalsArray[nalvor::totals::kSimulator], 330);
    EXPECT_EQ(TotalsArray[nalvor::totals::kRowTotals + 8], 825);

    // 'T' takes the StartDate to EndDate range, with an optional device type, while 'S' takes
    // every session, 685.
    EXPECT_EQ(SimulatorTotals(u'T'), 330);
    EXPECT_EQ(SimulatorTotals(u'T', QStringLiteral("B737SIM")), 240);
    EXPECT_EQ(SimulatorTotals(u'S'), 685);
    expectBroughtForward(BroughtForward, {}); // only mode P writes them
}

TEST_F(TotalsTest, SharedPeriodTable)
{
    // 'A' is the annual table. PeriodCount is the last row index, 2 for three rows, and PeriodText
    // shows the range as dd/MM/yyyy.
    CalcHoursByPeriod(u'A', QDate(2008, 7, 1), QDate(2010, 6, 30));
    EXPECT_EQ(PeriodCount, 2);
    ASSERT_EQ(PeriodArray.size(), 3u);
    EXPECT_EQ(PeriodArray[1].label, QStringLiteral("2009"));
    EXPECT_EQ(PeriodGrandTotal, 2395);
    EXPECT_EQ(PeriodMaxValue, 2080.0f);
    EXPECT_EQ(PeriodText, QStringLiteral("01/07/2008 - 30/06/2010"));

    // 'I' gives the approaches table; row 2 is January 2010, whose flight approaches sum to 3.
    CalcHoursByPeriod(u'I', QDate(2009, 11, 10), QDate(2010, 2, 20));
    EXPECT_EQ(PeriodCount, 3);
    EXPECT_EQ(PeriodArray[2].slots[nalvor::period::kFlightApproachSum], 3);
    EXPECT_EQ(PeriodGrandTotal, 0);
    EXPECT_EQ(PeriodMaxValue, 0.0f);
    EXPECT_EQ(PeriodText, QStringLiteral("10/11/2009 - 20/02/2010"));
}

// A failure reaches the caller and leaves cleared arrays, never those of the previous call or a half
// filled one.
TEST_F(TotalsTest, AFailureClearsTheSharedTotals)
{
    StartDate = kStart;
    EndDate = kEnd;
    // Fills every shared global first, so a failed call that left them untouched would show as
    // non-zero.
    const auto filled = [] {
        CalcTotals(u'K', notSimulator(), 0);
        ASSERT_NE(BroughtForward[1], 0);
        CalcHoursByPeriod(u'M', QDate(2009, 11, 10), QDate(2010, 2, 20));
        ASSERT_EQ(PeriodCount, 3);
    };
    const auto expectCleared = [] {
        expectCells(TotalsArray, {});
        expectBroughtForward(BroughtForward, {});
    };
    const auto expectNoPeriods = [] {
        EXPECT_TRUE(PeriodArray.empty());
        EXPECT_EQ(PeriodCount, -1);
        EXPECT_EQ(PeriodGrandTotal, 0);
        EXPECT_EQ(PeriodMaxValue, 0.0f);
        EXPECT_TRUE(PeriodText.isEmpty());
    };

    filled();
    // 'X' is no mode and 5 is no capacity; both throw invalid_argument.
    EXPECT_THROW(CalcTotals(u'X', {}, 0), std::invalid_argument);
    expectCleared();
    filled();
    EXPECT_THROW(CalcTotals(u'T', {}, 5), std::invalid_argument);
    expectCleared();
    filled();
    // 'Q' is no period kind, and a to before from throws too, unlike calcTotals, where an inverted
    // range gives zeros.
    EXPECT_THROW(CalcHoursByPeriod(u'Q', QDate(2009, 1, 1), QDate(2009, 2, 1)), std::invalid_argument);
    expectNoPeriods();
    filled();
    EXPECT_THROW(CalcHoursByPeriod(u'M', QDate(2010, 1, 1), QDate(2009, 1, 1)), std::invalid_argument);
    expectNoPeriods();

    // The simulator table is gone half way: the flights were read, the sessions cannot be.
    filled();
    // From here every call that reads sessions throws DbError.
    db().detach(QStringLiteral("LOGBOOK4"));
    EXPECT_THROW(CalcTotals(u'T', notSimulator(), 0), nalvor::db::DbError);
    expectCleared();
    EXPECT_THROW(CalcHoursByPeriod(u'M', QDate(2009, 11, 10), QDate(2010, 2, 20)), nalvor::db::DbError);
    expectNoPeriods();
    // 'K' reads LOGBOOK1 only, so it still fills BroughtForward, which SimulatorTotals('P') must
    // then clear when it throws.
    CalcTotals(u'K', notSimulator(), 0); // the flights alone can still be read
    ASSERT_NE(BroughtForward[1], 0);
    EXPECT_THROW(SimulatorTotals(u'P'), nalvor::db::DbError);
    expectBroughtForward(BroughtForward, {});
}
