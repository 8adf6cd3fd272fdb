// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogDM.h"
#include "Logflrec.h"
#include "Loglib.h"
#include "Logprlib.h"
#include "Logprset.h"
#include "Logsel.h"
#include "PrintJob.h"
#include "ReportStart.h"
#include "RunFixture.h"
#include "core/Clock.h"
#include "report/ReportDump.h"
#include "report/ReportOutput.h"
#include "support/ReferenceFile.h"
#include "ui/Messages.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using nalvor::report::textDump;
using nalvor::test::expectMatchesReference;

namespace {

// One flight of the fixture. The figures its rows and the page totals show are kept in reference
// dumps under tests/data/reports, checked by hand.
struct Flight
{
    QDate date;
    QString dep, arr;
    QString cat;
    bool singleCrew;
    int dp[4];
    int np[4];
    int inst, dldg, nldg;
    QString from, to, remarks;
};

// Sixty flights in date order, one a day from 2 January 2023; among them multi-pilot flights,
// multi-engine ones, a helicopter, a simulator session, one without a category, one without a
// departure time, and a long remark.
std::vector<Flight> fixtureFlights()
{
    std::vector<Flight> flights;
    const QStringList cats{u"FSP"_s, u"FMP"_s, u"FST"_s, u"RSP"_s, u"FGG"_s, u"SIM"_s, QString(), u"FMT"_s};
    for (int i = 0; i < 60; ++i) {
        Flight f;
        f.date = QDate(2023, 1, 2).addDays(i);
        f.dep = i == 7 ? QString()
                       : u"%1:%2"_s.arg(8 + i % 10, 2, 10, QLatin1Char('0'))
                             .arg(i % 4 * 15, 2, 10, QLatin1Char('0'));
        f.arr = u"%1:00"_s.arg(10 + i % 10, 2, 10, QLatin1Char('0'));
        f.cat = cats[i % cats.size()];
        f.singleCrew = i % 3 != 0;
        for (int k = 0; k < 4; ++k) {
            f.dp[k] = (i + k) % 4 == 0 ? 30 + i : 0;
            f.np[k] = (i + k) % 5 == 0 ? 15 + i % 7 : 0;
        }
        f.inst = i % 4 == 1 ? 20 + i : 0;
        f.dldg = 1 + i % 3;
        f.nldg = i % 5 == 0 ? 1 : 0;
        f.from = i % 2 ? u"EGKK"_s : u"egll"_s;
        f.to = i % 2 ? u"EGLL"_s : u"EGKK"_s;
        f.remarks = i == 4 ? u"Crosswind circuits then navigation over the hills"_s : u"Remark %1"_s.arg(i);
        flights.push_back(f);
    }
    return flights;
}

class LogbookPagesTest : public nalvor::test::RunFixture
{
protected:
    // The pages print the day they were printed on.
    const nalvor::ScopedClock fixedClock{QDate(2026, 3, 1)};

    void SetUp() override
    {
        RunFixture::SetUp();
        InitUserSettings();
        auto& db = FormDM->nxDatabase1;
        db.execute(u"INSERT INTO LOGBOOK8 (NAME, ICAO, IATA) VALUES ('Gatwick', 'EGKK', 'LGW')"_s);
        for (const Flight& f : flights) {
            QVariantMap values{{u"date"_s, f.date},       {u"dep"_s, f.dep.isEmpty() ? QVariant() : f.dep},
                               {u"arr"_s, f.arr},         {u"cat"_s, f.cat.isEmpty() ? QVariant() : f.cat},
                               {u"crew"_s, f.singleCrew}, {u"inst"_s, f.inst},
                               {u"dldg"_s, f.dldg},       {u"nldg"_s, f.nldg},
                               {u"from"_s, f.from},       {u"to"_s, f.to},
                               {u"remarks"_s, f.remarks}};
            qint64 day = 0, night = 0;
            for (int k = 0; k < 4; ++k) {
                values.insert(u"dp%1"_s.arg(k + 1), f.dp[k]);
                values.insert(u"np%1"_s.arg(k + 1), f.np[k]);
                day += f.dp[k];
                night += f.np[k];
            }
            values.insert(u"ddur"_s, day);
            values.insert(u"ndur"_s, night);
            db.execute(
                u"INSERT INTO LOGBOOK1 (DATE, DEP, ARR, CAT, S_CREW, INST, DLDG, NLDG, \"FROM\", \"TO\", "
                "REMARKS, DP1, DP2, DP3, DP4, NP1, NP2, NP3, NP4, DDUR, NDUR, REGIST, TYPE, CAPT) VALUES "
                "(:date, :dep, :arr, :cat, :crew, :inst, :dldg, :nldg, :from, :to, :remarks, :dp1, :dp2, "
                ":dp3, :dp4, :np1, :np2, :np3, :np4, :ddur, :ndur, 'G-ABCD', 'PA28', 'SELF')"_s,
                values);
        }
        TimeInHHMM = true;
        FRLookup = 0;
        editor = std::make_unique<TFormFlRec>();
        PrintRecsNo = 20;
        PrintFontSize = 8;
        PrintAirportNames = false;
        PrintDatePage = true;
        FirstPageNo = 1;
        PrinterLeftWaste = 0;
        SelectionFilter = {};
        StartTime = EndTime = QTime();
        BroughtForward = {};
        select(flights.front().date, flights.back().date);
    }

    void TearDown() override
    {
        editor.reset();
        RunFixture::TearDown();
    }

    // The print selection as the selection dialog leaves it: the date range on the table.
    void select(const QDate& from, const QDate& to)
    {
        StartDate = from;
        EndDate = to;
        editor->nxTable1->setRange({from}, {to});
    }

    std::shared_ptr<nalvor::report::ReportDocument> print(TReportId id)
    {
        ReportId = id;
        nalvor::report::ReportCanvas canvas(nalvor::report::PageSetup::a4(true));
        PrintLogbookPages(canvas);
        canvas.finish();
        return canvas.sharedDocument();
    }

    // The pages as pdftotext reads them, one text per page.
    QStringList pdfPages(TReportId id)
    {
        const auto doc = print(id);
        const QString path = folder.path() + u"/pages.pdf"_s;
        nalvor::report::writeFileSafely(path, [&doc](QIODevice& out) {
            nalvor::report::writePdf(
                *doc, nalvor::report::selectPages(doc->pageCount(), nalvor::report::PageSelection::All), out);
        });
        QProcess process;
        process.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
        EXPECT_TRUE(process.waitForFinished(30000));
        QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
        if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    std::vector<Flight> flights = fixtureFlights();
    std::unique_ptr<TFormFlRec> editor;
};

TEST_F(LogbookPagesTest, EveryPageShowsItsRowsTotalsAndRunningTotalsInBothLayouts)
{
    for (const bool jar : {true, false}) {
        SCOPED_TRACE(jar ? "JAR" : "international");
        for (const int startAt : {0, 25}) {
            SCOPED_TRACE(startAt);
            select(flights[size_t(startAt)].date, flights.back().date);
            const TReportId id = jar ? riFlightRecordsJAR : riFlightRecordsIntl;
            // The rows, the page totals and the running totals, checked by hand once.
            expectMatchesReference(
                u"reports/logbook-%1-from-flight-%2.txt"_s.arg(jar ? u"jar"_s : u"intl"_s).arg(startAt + 1),
                textDump(*print(id)));
            const QStringList pages = pdfPages(id);
            const int printed = 60 - startAt;
            ASSERT_EQ(pages.size(), (printed + 19) / 20);
            for (int p = 0; p < pages.size(); ++p) {
                SCOPED_TRACE(p);
                const QString& page = pages[p];
                qsizetype previous = -1;
                for (int r = 0; r < 20 && startAt + p * 20 + r < 60; ++r) {
                    const Flight& f = flights[size_t(startAt + p * 20 + r)];
                    const qsizetype at = page.indexOf(f.date.toString(u"dd/MM/yyyy"_s));
                    ASSERT_GT(at, previous) << f.date.toString().toStdString();
                    previous = at;
                }
                EXPECT_TRUE(page.contains(u"Entries certified as true"_s));
                EXPECT_TRUE(page.contains(u"Pilot's Signature"_s));
                EXPECT_TRUE(page.contains(u"Page %1"_s.arg(p + 1)));
            }
        }
    }
    EXPECT_EQ(BroughtForward, TBroughtForward{}); // cleared after the job
}

TEST_F(LogbookPagesTest, FoundRecordsCarryOnlyTheEarlierRecordsOfTheirOwnSelection)
{
    // A fixed-wing selection: the helicopter and the simulator's category are left out on both sides.
    SelectionFilter.group = nalvor::CategoryGroup::FixedWing;
    editor->nxTable1->setFilter(u"substr(\"CAT\", 1, 1) IN ('F', 'W')"_s);
    editor->nxTable1->setFiltered(true);
    BroughtForward.fill(999); // what an earlier selection left behind
    select(flights[30].date, flights.back().date);
    expectMatchesReference(u"reports/logbook-jar-fixed-wing-from-flight-31.txt"_s,
                           textDump(*print(riFlightRecordsJAR)));
}

TEST_F(LogbookPagesTest, DepartureTimeWindowCarriesEarlierFlightsAndEndsTheJob)
{
    // Day 7 has no departure time: it counts as 00:00, before the window's start.
    select(flights[7].date, flights[12].date);
    StartTime = QTime(12, 0);
    EndTime = QTime(9, 0); // day 12 departs at 10:00: after the window
    const auto doc = print(riFlightRecordsJAR);
    ASSERT_EQ(doc->pageCount(), 1);    // the page loop stops after the window's end
    EXPECT_EQ(StartTime, QTime(0, 0)); // the job clears the window's start at its first printed record
    expectMatchesReference(u"reports/logbook-jar-departure-window.txt"_s, textDump(*doc));
    StartTime = QTime(12, 0);
    const QStringList pages = pdfPages(riFlightRecordsJAR);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_FALSE(pages[0].contains(flights[12].date.toString(u"dd/MM/yyyy"_s)));
}

TEST_F(LogbookPagesTest, SignatureRegisterIsOneBlankRuledPage)
{
    for (const TReportId id : {riSignatureRecordsJAR, riSignatureRecordsIntl}) {
        SCOPED_TRACE(int(id));
        const QStringList pages = pdfPages(id);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(pages[0].contains(u"Register of Flight Records Requiring Signature"_s));
        EXPECT_FALSE(pages[0].contains(u"/2023"_s)); // no record's date
        EXPECT_FALSE(pages[0].contains(u"Page 1"_s));
        EXPECT_TRUE(pages[0].contains(u"Remarks"_s));
    }
}

TEST_F(LogbookPagesTest, ThePdfIsTitledWithTheTitleOfTheFirstPage)
{
    ASSERT_FALSE(pdfPages(riSignatureRecordsJAR).isEmpty());
    QProcess info;
    info.start(u"pdfinfo"_s, {folder.path() + u"/pages.pdf"_s});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(
        u"^Title: .*Register of Flight Records Requiring Signature$"_s, QRegularExpression::MultilineOption)))
        << text.toStdString();
}

TEST_F(LogbookPagesTest, AirportNamesFollowTheLookupSetting)
{
    PrintAirportNames = true;
    select(flights[0].date, flights[1].date);
    struct Case
    {
        quint8 lookup;
        bool names;
    } cases[] = {{0, false}, {2, true}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookup);
        FRLookup = c.lookup;
        const QString page = pdfPages(riFlightRecordsJAR).value(0);
        EXPECT_EQ(page.contains(u"Gatwick"_s), c.names);
        EXPECT_EQ(page.contains(u"EGKK"_s), !c.names);
        EXPECT_TRUE(page.contains(u"egll"_s)); // not in the airports table: as stored
    }
}

TEST_F(LogbookPagesTest, LongRemarkWrapsAndItsSecondPartStaysInItsCell)
{
    select(flights[4].date, flights[4].date);
    const auto doc = print(riFlightRecordsJAR);
    const auto page = doc->page(0);
    const float cellRight = float(doc->setup().width - RightAllowance - 0.02);
    int parts = 0;
    for (const auto& op : page.ops) {
        if (op.kind != nalvor::report::DrawOp::Kind::Text)
            continue;
        if (op.text.startsWith(u"Crosswind"_s) || op.text.contains(u"hills"_s)) {
            ++parts;
            EXPECT_TRUE(op.clipped) << op.text.toStdString();
            EXPECT_LE(op.y2, cellRight + 1e-4f);
        }
    }
    EXPECT_EQ(parts, 2);
}

TEST_F(LogbookPagesTest, LeftMarginDefaultsAndTooNarrowRemarksAreRefused)
{
    ASSERT_EQ(FormSel, nullptr); // no print selection shown in this run
    EXPECT_DOUBLE_EQ(nalvor::reports::logbookLeftMargin(), 0.295);
    PrinterLeftWaste = 0.4;
    EXPECT_DOUBLE_EQ(nalvor::reports::logbookLeftMargin(), 0.41);
    PrinterLeftWaste = 0;

    TFormSel selection;
    FormSel = &selection;
    selection.LeftMargin = 1.5f;
    BroughtForward.fill(5);
    ReportId = riFlightRecordsJAR;
    nalvor::report::ReportCanvas canvas(nalvor::report::PageSetup::a4(true));
    try {
        PrintLogbookPages(canvas);
        ADD_FAILURE() << "printed with no room for the remarks";
    } catch (const nalvor::report::ReportError& e) {
        EXPECT_TRUE(e.text().contains(u"left margin of 3.81 cm"_s)) << e.text().toStdString();
    }
    EXPECT_EQ(BroughtForward, TBroughtForward{});
    FormSel = nullptr;
}

TEST_F(LogbookPagesTest, UnreadableDepartureTimeFailsAndClearsTheCarriedTotals)
{
    FormDM->nxDatabase1.execute(u"UPDATE LOGBOOK1 SET DEP = 'x9' WHERE DATE = :d"_s,
                                {{u"d"_s, flights[3].date}});
    editor->nxTable1->refresh();
    BroughtForward.fill(7);
    EXPECT_THROW(print(riFlightRecordsJAR), nalvor::report::ReportError);
    EXPECT_EQ(BroughtForward, TBroughtForward{});
}

TEST_F(LogbookPagesTest, EmptySelectionPrintsNothing)
{
    select(QDate(2030, 1, 1), QDate(2030, 2, 1));
    for (const TReportId id : {riFlightRecordsJAR, riSignatureRecordsJAR}) {
        const auto doc = print(id);
        EXPECT_EQ(doc->pageCount(), 1);
        EXPECT_TRUE(doc->page(0).ops.empty());
    }
}

} // namespace
