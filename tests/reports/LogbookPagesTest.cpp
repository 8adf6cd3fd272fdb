// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogbookPages.h"
#include "Catalogue.h"
#include "OutputSetupDialog.h"
#include "PrintJob.h"
#include "RunFixture.h"
#include "core/Clock.h"
#include "flights/AmendedRecordsWindow.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "printing/ReportStart.h"
#include "printing/SelectionDialog.h"
#include "report/ReportDump.h"
#include "report/ReportOutput.h"
#include "support/ReferenceFile.h"
#include "ui/Messages.h"

#include <QBuffer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>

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
    // Four day and four night times, stored as DP1..DP4 and NP1..NP4; SetUp sums each set into
    // DDUR and NDUR.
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
    // Eight categories cycled by index, so flight i takes cats[i % 8]; the empty one (i = 6, 14,
    // 22, ...) becomes a NULL CAT in SetUp.
    const QStringList cats{QStringLiteral("FSP"),
                           QStringLiteral("FMP"),
                           QStringLiteral("FST"),
                           QStringLiteral("RSP"),
                           QStringLiteral("FGG"),
                           QStringLiteral("SIM"),
                           QString(),
                           QStringLiteral("FMT")};
    for (int i = 0; i < 60; ++i) {
        Flight f;
        f.date = QDate(2023, 1, 2).addDays(i);
        // Flight 7 alone has no departure time; the others leave at hour 8 + i % 10 and minute 15
        // × (i % 4), e.g. i = 12 gives 10:00 and i = 13 gives 11:15.
        f.dep = i == 7 ? QString()
                       : QStringLiteral("%1:%2")
                             .arg(8 + i % 10, 2, 10, QLatin1Char('0'))
                             .arg(i % 4 * 15, 2, 10, QLatin1Char('0'));
        // Arrival is on the hour, 10 + i % 10; e.g. i = 12 arrives at 12:00.
        f.arr = QStringLiteral("%1:00").arg(10 + i % 10, 2, 10, QLatin1Char('0'));
        f.cat = cats[i % cats.size()];
        // Every third flight, from i = 0, has singleCrew false.
        f.singleCrew = i % 3 != 0;
        for (int k = 0; k < 4; ++k) {
            // Exactly one day column, k = (4 - i % 4) % 4, holds 30 + i, e.g. i = 1 fills dp[3]
            // with 31; a night column needs k = (5 - i % 5) % 5 ≤ 3, so i = 2 fills np[3] with 17
            // and flights with i % 5 == 1 get no night time.
            f.dp[k] = (i + k) % 4 == 0 ? 30 + i : 0;
            f.np[k] = (i + k) % 5 == 0 ? 15 + i % 7 : 0;
        }
        // Only flights with i % 4 == 1 carry inst, 20 + i.
        f.inst = i % 4 == 1 ? 20 + i : 0;
        f.dldg = 1 + i % 3;
        f.nldg = i % 5 == 0 ? 1 : 0;
        // Even flights start from the lower-case egll, which the airports table filled in SetUp
        // lacks, so it prints as stored.
        f.from = i % 2 ? QStringLiteral("EGKK") : QStringLiteral("egll");
        f.to = i % 2 ? QStringLiteral("EGLL") : QStringLiteral("EGKK");
        // Flight 4's remark is long enough to wrap in the remarks cell.
        f.remarks = i == 4 ? QStringLiteral("Crosswind circuits then navigation over the hills")
                           : QStringLiteral("Remark %1").arg(i);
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
        // The globals below are set after InitUserSettings, so these values hold over whatever it
        // sets.
        InitUserSettings();
        auto& db = FormDM->nxDatabase1;
        // One airport row, Gatwick for EGKK: the only code the pages can replace by a name.
        db.execute(
            QStringLiteral("INSERT INTO LOGBOOK8 (NAME, ICAO, IATA) VALUES ('Gatwick', 'EGKK', 'LGW')"));
        for (const Flight& f : flights) {
            // An empty dep or cat goes in as a null QVariant, i.e. SQL NULL, not an empty string.
            QVariantMap values{{QStringLiteral("date"), f.date},
                               {QStringLiteral("dep"), f.dep.isEmpty() ? QVariant() : f.dep},
                               {QStringLiteral("arr"), f.arr},
                               {QStringLiteral("cat"), f.cat.isEmpty() ? QVariant() : f.cat},
                               {QStringLiteral("crew"), f.singleCrew},
                               {QStringLiteral("inst"), f.inst},
                               {QStringLiteral("dldg"), f.dldg},
                               {QStringLiteral("nldg"), f.nldg},
                               {QStringLiteral("from"), f.from},
                               {QStringLiteral("to"), f.to},
                               {QStringLiteral("remarks"), f.remarks}};
            qint64 day = 0, night = 0;
            for (int k = 0; k < 4; ++k) {
                values.insert(QStringLiteral("dp%1").arg(k + 1), f.dp[k]);
                values.insert(QStringLiteral("np%1").arg(k + 1), f.np[k]);
                day += f.dp[k];
                night += f.np[k];
            }
            // DDUR and NDUR hold the sums of the four columns; flight 0 has dp[0] = 30 and np[0] =
            // 15, so 30 and 15.
            values.insert(QStringLiteral("ddur"), day);
            values.insert(QStringLiteral("ndur"), night);
            // Every flight shares registration, type and captain, so only the bound fields differ
            // between rows.
            db.execute(
                QStringLiteral(
                    "INSERT INTO LOGBOOK1 (DATE, DEP, ARR, CAT, S_CREW, INST, DLDG, NLDG, \"FROM\", \"TO\", "
                    "REMARKS, DP1, DP2, DP3, DP4, NP1, NP2, NP3, NP4, DDUR, NDUR, REGIST, TYPE, CAPT) VALUES "
                    "(:date, :dep, :arr, :cat, :crew, :inst, :dldg, :nldg, :from, :to, :remarks, :dp1, :dp2, "
                    ":dp3, :dp4, :np1, :np2, :np3, :np4, :ddur, :ndur, 'G-ABCD', 'PA28', 'SELF')"),
                values);
        }
        // Printing settings read as globals, reset for each test: 20 rows to a page, pages
        // numbered from 1, no departure window and nothing carried forward.
        TimeInHHMM = true;
        FRLookup = 0;
        // The editor is built after the rows are inserted; its nxTable1 is what select() ranges
        // and the pages walk.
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
        // Default selection: all sixty flights.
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

    // ReportId picks the layout PrintLogbookPages draws; finish() is called before the document is
    // taken from the canvas.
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
        // Every call writes the same pages.pdf in the fixture folder, which
        // ThePdfIsTitledWithTheTitleOfTheFirstPage then reads with pdfinfo.
        const QString path = folder.path() + QStringLiteral("/pages.pdf");
        nalvor::report::writeFileSafely(path, [&doc](QIODevice& out) {
            nalvor::report::writePdf(
                *doc, nalvor::report::selectPages(doc->pageCount(), nalvor::report::PageSelection::All), out);
        });
        QProcess process;
        // -layout keeps each line's columns in place and "-" sends the text to standard output;
        // pdftotext ends each page with a form feed.
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        EXPECT_TRUE(process.waitForFinished(30000));
        QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
        // The last page's form feed leaves an empty trailing part after split, which is not a
        // page.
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
            // startAt 0 prints all sixty flights; 25 prints the last thirty-five, from flight 26.
            select(flights[size_t(startAt)].date, flights.back().date);
            const TReportId id = jar ? riFlightRecordsJAR : riFlightRecordsIntl;
            // The rows, the page totals and the running totals, checked by hand once.
            expectMatchesReference(QStringLiteral("reports/logbook-%1-from-flight-%2.txt")
                                       .arg(jar ? QStringLiteral("jar") : QStringLiteral("intl"))
                                       .arg(startAt + 1),
                                   textDump(*print(id)));
            const QStringList pages = pdfPages(id);
            const int printed = 60 - startAt;
            // Twenty rows a page, rounded up: 60 rows give 3 pages, 35 give (35 + 19) / 20 = 2.
            ASSERT_EQ(pages.size(), (printed + 19) / 20);
            for (int p = 0; p < pages.size(); ++p) {
                SCOPED_TRACE(p);
                const QString& page = pages[p];
                qsizetype previous = -1;
                // Page p holds flights startAt + 20p onwards up to the last one, e.g. startAt 25,
                // p 1: flights 45 to 59; each date must come after the previous one on the page.
                for (int r = 0; r < 20 && startAt + p * 20 + r < 60; ++r) {
                    const Flight& f = flights[size_t(startAt + p * 20 + r)];
                    const qsizetype at = page.indexOf(f.date.toString(QStringLiteral("dd/MM/yyyy")));
                    // ASSERT stops at the first row out of order instead of piling up follow-on
                    // failures.
                    ASSERT_GT(at, previous) << f.date.toString().toStdString();
                    previous = at;
                }
                EXPECT_TRUE(page.contains(QStringLiteral("Entries certified as true")));
                EXPECT_TRUE(page.contains(QStringLiteral("Pilot's Signature")));
                // Page numbers follow FirstPageNo = 1 and the page's index within this job.
                EXPECT_TRUE(page.contains(QStringLiteral("Page %1").arg(p + 1)));
            }
        }
    }
    EXPECT_EQ(BroughtForward, TBroughtForward{}); // cleared after the job
}

// The flight editor's controls are told once of the flight the pages end on, not of every flight
// they walk: the job as the print command runs it, and the pages drawn on their own.
TEST_F(LogbookPagesTest, TheEditorFollowsThePrintedFlightsOnceToWhereThePagesEnd)
{
    using nalvor::report::ReportCanvas;
    struct Case
    {
        const char* how;
        std::function<void(ReportCanvas&)> print;
    };
    // The print-job case goes through a registered page printer, which is why the test registers
    // the printers first.
    const Case cases[] = {{"the print job",
                           [](ReportCanvas& canvas) {
                               nalvor::reports::ReportRequest request =
                                   nalvor::reports::requestFromSelection(ReportId);
                               nalvor::reports::ReportSystem1Print(canvas, request);
                           }},
                          {"the pages", [](ReportCanvas& canvas) { PrintLogbookPages(canvas); }}};
    // The guard unregisters PrintLogbookPages when the test ends, even after a failed ASSERT, so
    // later tests find no stray entry.
    RegisterLogbookPagePrinters();
    const auto registered =
        qScopeGuard([] { nalvor::reports::unregisterPagePrinter(QStringLiteral("PrintLogbookPages")); });
    // Opens the editor's tables so its bound controls, found next by name, show the current row.
    editor->openTables();
    const auto* remarks = editor->findChild<QLineEdit*>(QStringLiteral("DBEdit8"));
    ASSERT_NE(remarks, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ReportId = riFlightRecordsJAR;
        // Each case starts at row 10, so moving to the last row counts as one change.
        editor->nxTable1->setCurrentRow(10);
        int told = 0;
        // Counts currentRowChanged only while this case prints; the connection is removed before
        // the checks.
        const auto counting = QObject::connect(editor->nxTable1, &nalvor::db::Dataset::currentRowChanged,
                                               editor.get(), [&told] { ++told; });
        ReportCanvas canvas(nalvor::report::PageSetup::a4(true));
        c.print(canvas);
        QObject::disconnect(counting);
        // One signal, not one per flight walked: the table ends on row 59, the last of sixty, and
        // the remarks control shows that flight's remark.
        EXPECT_EQ(told, 1);
        EXPECT_EQ(editor->nxTable1->currentRow(), 59);
        EXPECT_EQ(remarks->text(), flights.back().remarks);
    }
}

TEST_F(LogbookPagesTest, FoundRecordsCarryOnlyTheEarlierRecordsOfTheirOwnSelection)
{
    // A fixed-wing selection: the helicopter and the simulator's category are left out on both sides.
    SelectionFilter.group = nalvor::CategoryGroup::FixedWing;
    // Keeps categories starting with F or W, so RSP, SIM and the flights without a category (NULL
    // fails IN) are dropped.
    editor->nxTable1->setFilter(QStringLiteral("substr(\"CAT\", 1, 1) IN ('F', 'W')"));
    editor->nxTable1->setFiltered(true);
    BroughtForward.fill(999); // what an earlier selection left behind
    // Starting at flight 31, the carried totals must come only from the fixed-wing flights before
    // it, not from the 999 left in BroughtForward.
    select(flights[30].date, flights.back().date);
    expectMatchesReference(QStringLiteral("reports/logbook-jar-fixed-wing-from-flight-31.txt"),
                           textDump(*print(riFlightRecordsJAR)));
}

TEST_F(LogbookPagesTest, DepartureTimeWindowCarriesEarlierFlightsAndEndsTheJob)
{
    // Day 7 has no departure time: it counts as 00:00, before the window's start.
    select(flights[7].date, flights[12].date);
    // By the fixture's formula day 7 has no time, day 8 leaves 16:00, 9 at 17:15, 10 at 08:30, 11
    // at 09:45 and 12 at 10:00.
    StartTime = QTime(12, 0);
    EndTime = QTime(9, 0); // day 12 departs at 10:00: after the window
    const auto doc = print(riFlightRecordsJAR);
    ASSERT_EQ(doc->pageCount(), 1);    // the page loop stops after the window's end
    EXPECT_EQ(StartTime, QTime(0, 0)); // the job clears the window's start at its first printed record
    expectMatchesReference(QStringLiteral("reports/logbook-jar-departure-window.txt"), textDump(*doc));
    // Set again because the first print cleared it to 00:00; the PDF run must see the same window.
    StartTime = QTime(12, 0);
    const QStringList pages = pdfPages(riFlightRecordsJAR);
    ASSERT_EQ(pages.size(), 1);
    // Day 12 must not reach the PDF either.
    EXPECT_FALSE(pages[0].contains(flights[12].date.toString(QStringLiteral("dd/MM/yyyy"))));
}

// The window's ends belong to it: a flight departing exactly at the end time is printed, one a
// minute later is not.
TEST_F(LogbookPagesTest, AFlightDepartingAtTheWindowsEndTimeIsPrinted)
{
    ASSERT_EQ(flights[12].dep, QStringLiteral("10:00"));
    const QString lastFlight = flights[12].remarks;
    struct Case
    {
        QTime end;
        bool printed;
    };
    // Ends of 10:00 and 10:01 include day 12's 10:00 departure; 09:59 excludes it.
    const Case cases[] = {{QTime(10, 0), true}, {QTime(9, 59), false}, {QTime(10, 1), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end.toString().toStdString());
        select(flights[11].date, flights[12].date);
        // No start bound, as SetUp leaves it.
        StartTime = QTime();
        EndTime = c.end;
        const QStringList pages = pdfPages(riFlightRecordsJAR);
        ASSERT_EQ(pages.size(), 1);
        // Day 11 leaves at 09:45, inside every end tested, so it is always printed.
        EXPECT_TRUE(pages[0].contains(flights[11].remarks));
        EXPECT_EQ(pages[0].contains(lastFlight), c.printed) << pages[0].toStdString();
    }
}

TEST_F(LogbookPagesTest, SignatureRegisterIsOneBlankRuledPage)
{
    for (const TReportId id : {riSignatureRecordsJAR, riSignatureRecordsIntl}) {
        SCOPED_TRACE(int(id));
        const QStringList pages = pdfPages(id);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Register of Flight Records Requiring Signature")));
        EXPECT_FALSE(pages[0].contains(QStringLiteral("/2023"))); // no record's date
        EXPECT_FALSE(pages[0].contains(QStringLiteral("Page 1")));
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Remarks")));
    }
}

TEST_F(LogbookPagesTest, ThePdfIsTitledWithTheTitleOfTheFirstPage)
{
    // pdfPages writes pages.pdf in the fixture folder, which pdfinfo then reads.
    ASSERT_FALSE(pdfPages(riSignatureRecordsJAR).isEmpty());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {folder.path() + QStringLiteral("/pages.pdf")});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo prints the title on a line starting "Title:"; the pattern lets anything come before
    // the register's title but nothing after it.
    EXPECT_TRUE(text.contains(
        QRegularExpression(QStringLiteral("^Title: .*Register of Flight Records Requiring Signature$"),
                           QRegularExpression::MultilineOption)))
        << text.toStdString();
}

TEST_F(LogbookPagesTest, AirportNamesFollowTheLookupSetting)
{
    PrintAirportNames = true;
    // Flight 0 flies egll to EGKK and flight 1 EGKK to EGLL, so EGKK appears on the page either
    // way.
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
        EXPECT_EQ(page.contains(QStringLiteral("Gatwick")), c.names);
        EXPECT_EQ(page.contains(QStringLiteral("EGKK")), !c.names);
        EXPECT_TRUE(page.contains(QStringLiteral("egll"))); // not in the airports table: as stored
    }
}

TEST_F(LogbookPagesTest, LongRemarkWrapsAndItsSecondPartStaysInItsCell)
{
    select(flights[4].date, flights[4].date);
    const auto doc = print(riFlightRecordsJAR);
    const auto page = doc->page(0);
    // The remarks cell ends RightAllowance plus 0.02 short of the page width; each wrapped part
    // must end within it, with 1e-4 of float slack.
    const float cellRight = float(doc->setup().width - RightAllowance - 0.02);
    int parts = 0;
    for (const auto& op : page.ops) {
        if (op.kind != nalvor::report::DrawOp::Kind::Text)
            continue;
        if (op.text.startsWith(QStringLiteral("Crosswind")) || op.text.contains(QStringLiteral("hills"))) {
            ++parts;
            EXPECT_TRUE(op.clipped) << op.text.toStdString();
            EXPECT_LE(op.y2, cellRight + 1e-4f);
        }
    }
    // Two parts: the one starting with "Crosswind" and the one holding "hills".
    EXPECT_EQ(parts, 2);
}

TEST_F(LogbookPagesTest, LeftMarginDefaultsAndTooNarrowRemarksAreRefused)
{
    ASSERT_EQ(FormSel, nullptr); // no print selection shown in this run
    // With no selection dialog the margin is 0.295; a printer waste of 0.4 raises it to 0.41.
    EXPECT_DOUBLE_EQ(nalvor::reports::logbookLeftMargin(), 0.295);
    PrinterLeftWaste = 0.4;
    EXPECT_DOUBLE_EQ(nalvor::reports::logbookLeftMargin(), 0.41);
    PrinterLeftWaste = 0;

    TFormSel selection;
    FormSel = &selection;
    // A margin of 1.5 leaves the remarks no room; the error gives it as 3.81 cm, which is 1.5 ×
    // 2.54.
    selection.LeftMargin = 1.5f;
    // Totals set beforehand must be cleared even though the job fails.
    BroughtForward.fill(5);
    ReportId = riFlightRecordsJAR;
    nalvor::report::ReportCanvas canvas(nalvor::report::PageSetup::a4(true));
    try {
        PrintLogbookPages(canvas);
        ADD_FAILURE() << "printed with no room for the remarks";
    } catch (const nalvor::report::ReportError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("left margin of 3.81 cm"))) << e.text().toStdString();
    }
    EXPECT_EQ(BroughtForward, TBroughtForward{});
    // FormSel points at a local, so it is reset before that local goes.
    FormSel = nullptr;
}

TEST_F(LogbookPagesTest, UnreadableDepartureTimeFailsAndClearsTheCarriedTotals)
{
    // "x9" cannot be read as a time, so the job throws when it reaches flight 3.
    FormDM->nxDatabase1.execute(QStringLiteral("UPDATE LOGBOOK1 SET DEP = 'x9' WHERE DATE = :d"),
                                {{QStringLiteral("d"), flights[3].date}});
    // Refreshed so the editor's table reads the changed row.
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
        // An empty selection still yields one page, with nothing drawn on it.
        EXPECT_EQ(doc->pageCount(), 1);
        EXPECT_TRUE(doc->page(0).ops.empty());
    }
}

TEST_F(LogbookPagesTest, AmendedRecordsRegisterPrintsItsRowsAndTheCertification)
{
    auto& db = FormDM->nxDatabase1;
    // Flight 3 gets a student before it is amended, giving the register its with-a-student case.
    db.execute(QStringLiteral("UPDATE LOGBOOK1 SET STU = 'GRN' WHERE DATE = :d"),
               {{QStringLiteral("d"), flights[3].date}});
    editor->nxTable1->refresh();
    // With ConfirmSaved on, post() is expected to show the two messages scripted below, answered
    // in that order.
    ConfirmSaved = true;
    const auto amend = [this](const QDate& date, const char* field, const QVariant& value) {
        nalvor::db::Table& records = *editor->nxTable1;
        // ASSERT inside the lambda returns only from the lambda, so a failed locate skips that
        // amendment and the test goes on.
        ASSERT_TRUE(records.locate({QStringLiteral("DATE")}, {date}));
        records.edit();
        records.setValue(QString::fromLatin1(field), value);
        nalvor::ui::ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Are you sure"), nalvor::ui::MsgResult::Yes)
            .expectMessage(QStringLiteral("Flight details amended."));
        records.post();
    };
    amend(flights[1].date, "DP1", 45);                       // single-pilot, multi-engine
    amend(flights[3].date, "CAPT", QStringLiteral("BROWN")); // multi-pilot, with a student
    // Nine more amendments, stored directly, carry the register onto a second page.
    QStringList columns;
    for (const auto& field : nalvor::tableDef(QStringLiteral("LOGBOOK1")).fields)
        columns << nalvor::db::quoteName(field.name);
    const QString list = columns.join(QStringLiteral(", "));
    // Copies every LOGBOOK1 column by name into LOGBOOK7 with an amendment date; the 18 rows from
    // 1 February 2023 make the nine amendments, two rows each as for the edited ones.
    db.execute(QStringLiteral("INSERT INTO LOGBOOK7 (%1, ADATE) SELECT %1, '2026-02-01' FROM LOGBOOK1 "
                              "WHERE DATE >= '2023-02-01' ORDER BY DATE LIMIT 18")
                   .arg(list));

    TFormAudit audit;
    // The audit window counts 11: two amendments posted through the editor and nine stored
    // directly.
    ASSERT_EQ(audit.Edit1->text(), QStringLiteral("  11"));
    // The rows, their ticks and times and the certification under the last page, checked by hand once.
    expectMatchesReference(QStringLiteral("reports/amended-records.txt"), textDump(*print(riAmendedRecords)));
    const QStringList pages = pdfPages(riAmendedRecords);
    ASSERT_EQ(pages.size(), 2);
    const QString certification =
        QStringLiteral("This is to confirm that 11 amendments have been made on the "
                       "dates shown; all pre-amended and post-amended flight "
                       "records are shown above.");
    const auto simplified = [](const QString& text) { return text.simplified(); };
    // simplified() collapses the spaces and line breaks pdftotext's layout puts into the title and
    // the certification, which may wrap.
    EXPECT_TRUE(simplified(pages[0]).contains(audit.windowTitle().simplified()));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Amendment")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("BROWN")));
    EXPECT_EQ(pages[0].count(flights[1].date.toString(QStringLiteral("dd/MM/yyyy"))), 2); // before, after
    EXPECT_FALSE(simplified(pages[0]).contains(certification));
    EXPECT_TRUE(simplified(pages[1]).contains(certification));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Entries certified as true"))); // no totals footer
}

} // namespace
