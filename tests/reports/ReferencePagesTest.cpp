// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferencePages.h"
#include "LogbookPages.h"
#include "RoutePages.h"
#include "RunFixture.h"
#include "aircraft/AircraftEditor.h"
#include "aircraft/PerformanceEditor.h"
#include "airports/AirportsEditor.h"
#include "analysis/RoutesWindow.h"
#include "core/Clock.h"
#include "db/Query.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "pilot/PilotDataEditor.h"
#include "printing/ReportStart.h"
#include "printing/SelectionDialog.h"
#include "report/ReportCanvas.h"
#include "report/ReportDump.h"
#include "report/ReportOutput.h"
#include "support/ReferenceFile.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using nalvor::report::DrawOp;
using nalvor::report::PageSetup;
using nalvor::report::ReportDocument;
using nalvor::report::textDump;
using nalvor::test::expectMatchesReference;
using nalvor::ui::ScriptedDialogs;

namespace {

// A pilot with both licences, three aircraft (one with hours and a cost, one simulator), their
// performance rows and a few airports, some without an IATA code. Names hold <, > and & where the
// HTML output must escape them.
class ReferencePagesTest : public nalvor::test::MainWindowFixture
{
protected:
    // Holds the clock at 1 March 2026 for each test, so any date the pages print or compare with
    // today stays the same from run to run.
    const nalvor::ScopedClock fixedClock{QDate(2026, 3, 1)};

    // Every test starts from the same data: one pilot row, three aircraft, one 2025 flight, two
    // performance rows and six airports. The reference texts depend on exactly these rows.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // With hours and minutes on, the 90 minutes of the fixture's flight (60 by day plus 30 by
        // night) print as "1:30", which the aircraft print test looks for.
        TimeInHHMM = true;
        // An empty selection line means no flight filter from an earlier test reaches these pages.
        SelectionCriteria.clear();
        execute("DELETE FROM LOGBOOK"); // the empty record of a new installation
        // FLICENCE is not empty, so the pilot page gets its second, non-JAR page. The NonJar test
        // blanks it to get one page.
        execute("INSERT INTO LOGBOOK (PNAME, PADD1, PADD2, PADD3, PPCODE, PTEL, PFAX, ENAME, EADD1, EPCODE, "
                "ETEL, LICENCE, MEDCLASS, LICEXP, MEDEXP, IREXP, NIGHTEXP, AC1, AC2, RATING1, RATING2, "
                "RATING3, EXP1, EXP6, EXP11, EXP2, FLICENCE, FMEDCLASS, FLICEXP, FMEDEXP, FIREXP, FAC1, "
                "FRATING1, FEXP1) VALUES ('Jo <Bloggs> & Co', '1 High Street', 'Lower Bourne', 'Farnham', "
                "'GU10 3AA', '01252 123456', '', 'Air & Sea Ltd', 'Hangar 3', 'TN16 3BH', '01959 000000', "
                "'GB.FCL.123', '1', '2029-01-31', '2026-06-30', '2026-09-30', '2020-05-01', 'PA28', "
                "'PA34', 'SEP', 'MEP', 'IR', '2026-11-30', '2027-02-28', '2026-09-30', '2026-12-31', "
                "'FAA 998877', '2', '2030-01-01', '2026-08-31', '2027-03-31', 'C172', 'ASEL', '2027-05-31')");
        // The simulator row has a NULL cost and no places, and G-BBBB has empty places. This
        // covers the blank cells of the aircraft list. Only G-AAAA's 12.5 prints as "12.50".
        execute("INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT, \"FROM\", \"TO\", COST_HR) VALUES "
                "('G-AAAA', 'PA28', 'FSP', 'Biggin Hill', 'Redhill', 12.5), "
                "('G-BBBB', 'PA34', 'FMP', '', '', 150), ('FNPT', 'PA28', 'SIM', '', '', NULL)");
        // This is the only flight before addRouteFlights runs. It is dated 2025, outside the 2024
        // range of openRoutes, so the route lists stay empty unless a test adds flights.
        execute("INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE, CAT, DDUR, NDUR, DP1) VALUES "
                "('2025-05-01', 'G-AAAA', 'PA28', 'FSP', 60, 30, 60)");
        // G-BBBB has only MTOW and VMC filled, so the performance table prints both a full row and
        // an almost empty one.
        execute("INSERT INTO LOGBOOK3 (REGIST, TYPE, CAPS, SPEEDS, EMPTY_WT, ZFW, MTOW, MLW, MAX_FUELWT, "
                "MAX_FUEL, FUEL_FLWCL, FUEL_FLWCR, VR, VX, VY, VNO, VNE, VA, VMC, VSI, VSO, VFE, VAPP, "
                "VAT) VALUES ('G-AAAA', 'PA28', 'Litres', 'Kts', 612.5, 1000, 1055, 1055, 136, 189, 38, "
                "30.5, 55, 64, 76, 125, 154, 111, NULL, 50, 45, 103, 70, 65), "
                "('G-BBBB', 'PA34', 'Gallons', 'Kts', NULL, NULL, 2155, NULL, NULL, NULL, NULL, NULL, NULL, "
                "NULL, NULL, NULL, NULL, NULL, 66, NULL, NULL, NULL, NULL, NULL)");
        // Biggin Hill has a NULL IATA code and Redhill an empty one, and the order tests tell the
        // two apart. '<Ab> & Field' has no coordinates and a name the HTML must escape. Le Bourget
        // is the only airport outside the EG range.
        execute("INSERT INTO LOGBOOK8 (NAME, ICAO, IATA, LAT, LONG) VALUES "
                "('Gatwick', 'EGKK', 'LGW', 'N51 08.9', 'W000 11.4'), "
                "('Biggin Hill', 'EGKB', NULL, 'N51 19.8', 'E000 01.9'), "
                "('Heathrow', 'EGLL', 'LHR', 'N51 28.6', 'W000 27.7'), "
                "('Redhill', 'EGKR', '', 'N51 12.8', 'W000 08.3'), "
                "('<Ab> & Field', 'EGZZ', 'ZZA', '', ''), "
                "('Le Bourget', 'LFPB', 'LBG', 'N48 58.2', 'E002 26.5')");
    }
    void TearDown() override
    {
        // Clearing again here means a test that set the selection line cannot pass it to the next
        // test through the shared global.
        SelectionCriteria.clear();
        MainWindowFixture::TearDown();
    }

    // Statements run on the data module's database, the same connection the windows and reports
    // read.
    static void execute(const QString& sql) { FormDM->nxDatabase1.execute(sql); }
    static void execute(const char* sql) { execute(QString::fromUtf8(sql)); }

    // The pages of id as a job started now draws them, on the paper given or A4 in the report's
    // orientation.
    static std::shared_ptr<ReportDocument> print(TReportId id, std::optional<PageSetup> paper = {})
    {
        // The request is built as the print selection builds it for a real job, so its page choice
        // (all, odd, even) is what a job would get.
        nalvor::reports::ReportRequest request = nalvor::reports::requestFromSelection(id);
        // Without an explicit paper, A4 is used, in portrait or landscape as the report's id info
        // says.
        nalvor::report::ReportCanvas canvas(
            paper.value_or(PageSetup::a4(nalvor::reports::reportIdInfo(id)->landscape)));
        nalvor::reports::ReportSystem1Print(canvas, request);
        // The canvas is finished before its document is handed out, so the last page is closed.
        canvas.finish();
        return canvas.sharedDocument();
    }

    // The airports the window prints for a range the pilot types, as the print command walks them.
    QStringList printedIcaoCodes(TFormAirports& airports, const QString& range)
    {
        // The reference binds to the member, so the lambda below fills printed, and a test can
        // look at the pages after this helper returns.
        std::shared_ptr<ReportDocument>& doc = printed;
        doc.reset();
        // The window's print command is swapped for one that only draws into a document. The guard
        // puts the real command back on every way out, including a failed assertion.
        const auto savedPrint = window->Commands.print;
        window->Commands.print = [&doc](TReportId id) { doc = print(id); };
        const auto restore = qScopeGuard([&] { window->Commands.print = savedPrint; });
        ScriptedDialogs dialogs;
        // The airports print button first asks for a range. The script answers it with the range
        // given.
        dialogs.expectInput(QStringLiteral("ICAO Code range"), range);
        airports.pr->click();
        // Every scripted dialog must have been used: a question left unanswered means the button
        // took another path.
        EXPECT_EQ(dialogs.pendingCount(), 0);
        QStringList codes;
        // When no document was drawn, for example because the press did not reach the print
        // command, the result is an empty list.
        if (!doc)
            return codes;
        // The only 4-letter, all-capital texts are the ICAO cells: IATA codes have 3 letters and
        // names like "Field 07" have 8. "Page" is left out even though it has 4 letters, and
        // toUpper keeps mixed-case words out.
        for (int p = 0; p < doc->pageCount(); ++p)
            for (const DrawOp& op : doc->page(p).ops)
                if (op.kind == DrawOp::Kind::Text && op.text.size() == 4 &&
                    op.text != QStringLiteral("Page") && op.text == op.text.toUpper())
                    codes << op.text;
        return codes;
    }

    // What pdftotext reads in the PDF that a window's print command writes: before adds what the
    // window asks first, pressPrint opens the window and presses its print button.
    QString printedPdfText(const std::function<void(ScriptedDialogs&)>& before,
                           const std::function<void()>& pressPrint)
    {
        const auto savedPrinters = nalvor::reports::ReportSystem::printerNames;
        // The printer list is replaced by an empty one for this call only. The guard restores it
        // when the helper returns.
        nalvor::reports::ReportSystem::printerNames = [] { return QStringList(); };
        const auto restorePrinters =
            qScopeGuard([&savedPrinters] { nalvor::reports::ReportSystem::printerNames = savedPrinters; });
        const QTemporaryDir out; // reports are never written into the data folder
        const QString pdf = out.filePath(QStringLiteral("page.pdf"));
        {
            ScriptedDialogs dialogs;
            if (before)
                before(dialogs);
            dialogs.expectForm(QStringLiteral("FormPrintSetup"), nalvor::test::pdfOutputTo(pdf));
            dialogs.expectProgressOk(QStringLiteral("Printing Completed!"));
            pressPrint();
            EXPECT_EQ(dialogs.pendingCount(), 0);
        }
        // Pages are joined with form feeds, so one contains() check covers every page.
        return nalvor::test::pdfPages(pdf).join(u'\f');
    }

    // The routes window as its launcher opens it on 2024, listing routes ('R') or destinations ('D').
    static std::unique_ptr<TFormRoutes> openRoutes(char16_t kind)
    {
        // ReportKind is set before the form is built, as the launcher does, so the form and its
        // title see the right list.
        ReportKind = QChar(kind);
        auto form = std::make_unique<TFormRoutes>();
        // Destinations come from nxQuery2 and routes from nxQuery1. The other query stays closed.
        nalvor::db::Query* query = kind == u'D' ? form->nxQuery2 : form->nxQuery1;
        form->setDataSource(query);
        // The range is the whole of 2024, so the 2023 EGLL flight of addRouteFlights and the
        // fixture's 2025 flight are left out.
        query->setParam(QStringLiteral("sdate"), SQLDateLiteral(QDate(2024, 1, 1).startOfDay()));
        query->setParam(QStringLiteral("edate"), SQLDateLiteral(QDate(2024, 12, 31).startOfDay()));
        query->open();
        // The title is ReportTitle with the kind and range appended, as the PDF test expects, for
        // example "... Routes Flown 01/01/2024 - 31/12/2024".
        form->setWindowTitle(ReportTitle + (kind == u'D'
                                                ? QStringLiteral(" Destinations 01/01/2024 - 31/12/2024")
                                                : QStringLiteral(" Routes Flown 01/01/2024 - 31/12/2024")));
        return form;
    }
    static void addRouteFlights()
    {
        // Two EGKB to EGKA flights make one route flown twice, latest on 02/05/2024. There is one
        // flight back the other way. One origin has characters to escape, one origin is empty, and
        // one 2023 flight falls outside the window's range.
        execute("INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE, \"FROM\", \"TO\", DDUR) VALUES "
                "('2024-04-01', 'G-AAAA', 'PA28', 'EGKB', 'EGKA', 60), "
                "('2024-05-02', 'G-AAAA', 'PA28', 'EGKB', 'EGKA', 50), "
                "('2024-04-03', 'G-AAAA', 'PA28', 'EGKA', 'EGKB', 40), "
                "('2024-06-01', 'G-BBBB', 'PA34', '<Farm> & Strip', 'LFPB', 120), "
                "('2024-07-01', 'G-BBBB', 'PA34', '', 'LFPB', 120), "
                "('2023-07-01', 'G-BBBB', 'PA34', 'EGLL', 'LFPB', 120)");
    }

    // This is filled by printedIcaoCodes and reset on each call. It is null when nothing was
    // printed.
    std::shared_ptr<ReportDocument> printed; // what the airports window printed last
};

TEST_F(ReferencePagesTest, EachPageMatchesItsReference)
{
    // Each case pairs a report with its reference text and the window that must be open while it
    // prints.
    struct Case
    {
        TReportId id;
        const char* reference;
        std::function<std::unique_ptr<QWidget>()> open; // the window the page prints from
    };
    const Case cases[] = {
        {riPilotData, "reports/pilot-data.txt",
         [] {
             auto pilot = std::make_unique<TFormPilot>();
             pilot->show(); // the form reads its record as it shows
             return pilot;
         }},
        {riAircraftRecords, "reports/aircraft-records.txt", [] { return std::make_unique<TFormAct>(); }},
        {riAircraftPerformance, "reports/aircraft-performance.txt",
         [] { return std::make_unique<TFormPerf>(QStringLiteral("G-AAAA")); }},
        {riAirportCodes, "reports/airport-codes-eg.txt",
         [] {
             auto airports = std::make_unique<TFormAirports>();
             // The EG range and its filter are set by hand, as the print command would set them
             // after asking, so Le Bourget is left out.
             airports->IcaoRange = QStringLiteral("EG");
             airports->nxTable1->setFilter(QStringLiteral("substr(\"ICAO\", 1, 2) = 'EG'"));
             airports->nxTable1->setFiltered(true);
             return airports;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        // The window stays alive for the whole print, since the pages are drawn from what it has
        // open. It is destroyed at the end of each pass.
        const std::unique_ptr<QWidget> form = c.open();
        expectMatchesReference(QString::fromLatin1(c.reference), textDump(*print(c.id)));
    }
}

TEST_F(ReferencePagesTest, NonJarSectionPrintsOnASecondPageOnlyWithANonJarLicence)
{
    struct Case
    {
        const char* licence;
        int pages;
    };
    // A non-JAR licence makes two pages. An empty one leaves only the JAR page.
    for (const Case c : {Case{"FAA 998877", 2}, Case{"", 1}}) {
        SCOPED_TRACE(c.licence);
        execute(QStringLiteral("UPDATE LOGBOOK SET FLICENCE = '%1'").arg(QLatin1String(c.licence)));
        TFormPilot pilot;
        pilot.show();
        const auto doc = print(riPilotData);
        ASSERT_EQ(doc->pageCount(), c.pages);
        // The dump marks each page with "\npage ", so the text after the last marker is the last
        // page.
        const QString last = textDump(*doc).split(QStringLiteral("\npage ")).last();
        EXPECT_EQ(last.contains(QStringLiteral("Non-JAR Licences/Ratings")), c.pages == 2);
    }
}

TEST_F(ReferencePagesTest, EmptyListsPrintNoPage)
{
    // With no aircraft and no performance rows, both lists have nothing to draw.
    execute("DELETE FROM LOGBOOK2");
    execute("DELETE FROM LOGBOOK3");
    const TFormAct aircraft;
    for (const TReportId id : {riAircraftRecords, riAircraftPerformance}) {
        SCOPED_TRACE(int(id));
        const auto doc = print(id);
        // An empty list still yields one page, but that page has no draw operations at all, not
        // even a heading.
        ASSERT_EQ(doc->pageCount(), 1);
        EXPECT_TRUE(doc->page(0).ops.empty());
    }
}

TEST_F(ReferencePagesTest, LongListsRepeatTheirHeadingsAndRuleOnEveryPage)
{
    // The zero-padded codes KX00 to KX69 sort in ICAO order the same way their numbers do. This
    // lets the check below compare position by position.
    for (int i = 0; i < 70; ++i)
        execute(QStringLiteral("INSERT INTO LOGBOOK8 (NAME, ICAO, IATA) VALUES ('Field %1', 'KX%1', '')")
                    .arg(i, 2, 10, QLatin1Char('0')));
    TFormAirports airports;
    const QStringList codes = printedIcaoCodes(airports, QStringLiteral("KX"));
    ASSERT_EQ(codes.size(), 70);
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(codes[i], QStringLiteral("KX%1").arg(i, 2, 10, QLatin1Char('0')));
    const auto doc = printed;
    // Seventy rows do not fit on one page, so this checks that the heading repeats after each page
    // break.
    ASSERT_GT(doc->pageCount(), 1);
    for (int p = 0; p < doc->pageCount(); ++p) {
        SCOPED_TRACE(p);
        int headings = 0;
        for (const DrawOp& op : doc->page(p).ops)
            headings += op.kind == DrawOp::Kind::Text && op.text == QStringLiteral("Airport Name");
        EXPECT_EQ(headings, 1);
    }
}

// The list holds every airport of the range whatever order the grid shows (the IATA order shows
// only airports with a code), and the range is compared as typed, letter for letter.
TEST_F(ReferencePagesTest, AirportListPrintsEveryAirportOfALiteralRange)
{
    struct Case
    {
        const char* order;
        const char* range;
        QStringList printed;
    };
    // In name order '<Ab> & Field' comes first, since '<' sorts before letters. Le Bourget never
    // appears. "eg" in lower case still matches the EG airports. The wildcard-looking ranges "%",
    // "E_" and "*" match nothing, because they are taken as literal text.
    const Case cases[] = {
        {"Name",
         "eg",
         {QStringLiteral("EGZZ"), QStringLiteral("EGKB"), QStringLiteral("EGKK"), QStringLiteral("EGLL"),
          QStringLiteral("EGKR")}},
        // Biggin Hill has no IATA code and Redhill an empty one: both come first.
        {"IATA",
         "EG",
         {QStringLiteral("EGKB"), QStringLiteral("EGKR"), QStringLiteral("EGKK"), QStringLiteral("EGLL"),
          QStringLiteral("EGZZ")}},
        {"ICAO", "EGK", {QStringLiteral("EGKB"), QStringLiteral("EGKK"), QStringLiteral("EGKR")}},
        {"ICAO", "%", {}},
        {"ICAO", "E_", {}},
        {"ICAO", "*", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.range);
        TFormAirports airports;
        // The grid's order is set first, because the print must not depend on it or leave it
        // changed.
        airports.nxTable1->setIndexName(QString::fromLatin1(c.order));
        const QStringList codes = printedIcaoCodes(airports, QString::fromLatin1(c.range));
        EXPECT_EQ(codes, c.printed);
        // The grid is back as the pilot left it.
        EXPECT_EQ(airports.nxTable1->indexName(), QString::fromLatin1(c.order));
        EXPECT_FALSE(airports.nxTable1->filtered());
    }
}

TEST_F(ReferencePagesTest, PerformanceTableStaysInsideWhatThePrinterPrints)
{
    struct Case
    {
        const char* paper;
        PageSetup setup;
    };
    // Letter paper in landscape with no unprintable border at first. The copies below add 0.25 in
    // at both sides, or 0.5 in at the left only.
    PageSetup letter{11, 8.5, 0, 0, 1200, 1200, true};
    PageSetup letterMargins = letter;
    letterMargins.leftWaste = letterMargins.rightWaste = 0.25;
    PageSetup letterWideLeft = letter;
    letterWideLeft.leftWaste = 0.5;
    const Case cases[] = {{"A4", PageSetup::a4(true)},
                          {"Letter", letter},
                          {"Letter, 0.25 in unprintable each side", letterMargins},
                          {"Letter, 0.5 in unprintable at the left", letterWideLeft}};
    const TFormPerf perf(QStringLiteral("G-AAAA"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        const auto doc = print(riAircraftPerformance, c.setup);
        ASSERT_EQ(doc->pageCount(), 1);
        // Starting values outside any page make the first line drawn set both bounds.
        double left = 100, right = 0;
        for (const DrawOp& op : doc->page(0).ops) {
            if (op.kind != DrawOp::Kind::Line)
                continue;
            left = std::min({left, double(op.x1), double(op.x2)});
            right = std::max({right, double(op.x1), double(op.x2)});
        }
        // Every ruled line must fall between the unprintable borders. The 1e-4 allows for float
        // rounding.
        EXPECT_GE(left, c.setup.leftWaste - 1e-4);
        EXPECT_LE(right, c.setup.width - c.setup.rightWaste + 1e-4);
        // The global TableLeft left by the print must equal the placement computed from the same
        // width and borders, so drawing and layout agree.
        EXPECT_FLOAT_EQ(TableLeft, float(nalvor::reports::performanceTablePlace(
                                             c.setup.width, c.setup.leftWaste, c.setup.rightWaste)
                                             .left));
    }
}

TEST_F(ReferencePagesTest, HtmlEscapesEveryTextFromTheData)
{
    struct Case
    {
        TReportId id;
        const char* escaped;
        const char* raw;
    };
    const Case cases[] = {{riPilotData, "Jo &lt;Bloggs&gt; &amp; Co", "<Bloggs>"},
                          {riPilotData, "Air &amp; Sea Ltd", "Air & Sea"},
                          {riAirportCodes, "&lt;Ab&gt; &amp; Field", "<Ab>"},
                          {riRoutes, "&lt;Farm&gt; &amp; Strip", "<Farm>"}};
    addRouteFlights();
    const auto routes = openRoutes(u'R');
    TFormPilot pilot;
    pilot.show();
    TFormAirports airports;
    airports.IcaoRange = QStringLiteral("EGZ");
    // Only EGZZ is printed, and the range "EGZ" appears in its title.
    airports.nxTable1->setFilter(QStringLiteral("\"ICAO\" = 'EGZZ'"));
    airports.nxTable1->setFiltered(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped);
        const auto doc = print(c.id);
        // All pages go into the HTML, under the document's own title.
        const QString html = QString::fromUtf8(nalvor::report::htmlOf(
            *doc, nalvor::report::selectPages(doc->pageCount(), nalvor::report::PageSelection::All),
            doc->title()));
        EXPECT_TRUE(html.contains(QString::fromUtf8(c.escaped)));
        // The raw form must not appear anywhere, so no copy of the name escaped the escaping.
        EXPECT_FALSE(html.contains(QString::fromUtf8(c.raw)));
    }
}

// The flight selection of an earlier logbook print is not these pages' selection.
TEST_F(ReferencePagesTest, NoSelectionCriteriaLineFromAnEarlierJob)
{
    // The flight records window stays open, as after a logbook print, while the global selection
    // line still holds that job's filter.
    const TFormFlRec flights;
    SelectionCriteria = QStringLiteral("Aircraft Type PA28");
    TFormPilot pilot;
    pilot.show();
    const TFormAct aircraft;
    TFormAirports airports;
    addRouteFlights();
    const auto routes = openRoutes(u'R');
    // Pilot, aircraft, airport, routes and stamp pages each print without the selection line.
    for (const TReportId id : {riPilotData, riAircraftRecords, riAircraftPerformance, riAirportCodes,
                               riRoutes, riBiennialReviewStamps, riDualCheckStamps, riLogbookCertStamps}) {
        SCOPED_TRACE(int(id));
        EXPECT_FALSE(textDump(*print(id)).contains(QStringLiteral("Selection Criteria")));
    }
}

TEST_F(ReferencePagesTest, PrintCommandsOfTheWindowsWriteTheirPages)
{
    struct Case
    {
        const char* window;
        std::function<void(ScriptedDialogs&)> before;
        std::function<void()> pressPrint;
        QStringList shown;
    };
    // The pilot page shows the escaped name as plain text once in the PDF. Both licence sections
    // and the FAA licence appear, because the fixture's FLICENCE gives two pages.
    const Case cases[] = {
        {"pilot",
         {},
         [] {
             TFormPilot pilot;
             pilot.show();
             pilot.pr->click();
         },
         {QStringLiteral("Pilot Data"), QStringLiteral("Jo <Bloggs> & Co"), QStringLiteral("GB.FCL.123"),
          QStringLiteral("European JAR Licences/Ratings"), QStringLiteral("Non-JAR Licences/Ratings"),
          QStringLiteral("FAA 998877")}},
        {"aircraft",
         {},
         [] {
             TFormAct aircraft;
             aircraft.pr->click();
         },
         {QStringLiteral("A/C Records"), QStringLiteral("G-AAAA"), QStringLiteral("12.50"),
          QStringLiteral("1:30")}},
        {"performance",
         {},
         [] {
             TFormPerf perf(QStringLiteral("G-AAAA"));
             perf.pr->click();
         },
         {QStringLiteral("A/C Performance Data"), QStringLiteral("612.5"), QStringLiteral("Cruise"),
          QStringLiteral("G-BBBB")}},
        {"airports",
         [](ScriptedDialogs& dialogs) {
             // The airports button first asks for a range. "LF" narrows the list to Le Bourget.
             dialogs.expectInput(QStringLiteral("ICAO Code range"), QStringLiteral("LF"));
         },
         [] {
             TFormAirports airports;
             airports.pr->click();
         },
         {QStringLiteral("Airport ICAO Codes LF.."), QStringLiteral("Le Bourget"), QStringLiteral("LBG")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const QString text = printedPdfText(c.before, c.pressPrint);
        for (const QString& shown : c.shown)
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
    }
}

TEST_F(ReferencePagesTest, RoutesAndStampSheetsMatchTheirReferences)
{
    addRouteFlights();
    struct Case
    {
        TReportId id;
        char16_t kind; // of the routes window, 0 for none
        const char* reference;
    };
    const Case cases[] = {{riRoutes, u'R', "reports/routes.txt"},
                          {riDestinations, u'D', "reports/destinations.txt"},
                          {riBiennialReviewStamps, 0, "reports/stamps-biennial-review.txt"},
                          {riDualCheckStamps, 0, "reports/stamps-dual-check.txt"},
                          {riLogbookCertStamps, 0, "reports/stamps-logbook-certification.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        // A routes window is opened only for route kinds. It stays alive through the print, then
        // closes at the end of the pass.
        const auto routes = c.kind ? openRoutes(c.kind) : nullptr;
        const auto doc = print(c.id);
        ASSERT_EQ(doc->pageCount(), 1);
        expectMatchesReference(QString::fromLatin1(c.reference), textDump(*doc));
    }
}

// Each stamp is a frame of its lines, the rows of stamps start 2 in apart, and the texts after the
// title are left-aligned in the frame whatever the stop's own justification.
TEST_F(ReferencePagesTest, StampsAreFramesOfTheirLinesTwoInchesApart)
{
    struct Case
    {
        TReportId id;
        int stamps;
        int lines;
        std::vector<double> lefts; // of the columns of stamps
    };
    // Biennial review stamps are 6, in 2 columns. The other two sheets have 9 stamps in 3 columns.
    // Both layouts make three rows.
    const Case cases[] = {{riBiennialReviewStamps, 6, 7, {1.3, 6.3}},
                          {riDualCheckStamps, 9, 10, {0.5, 4.1, 7.7}},
                          {riLogbookCertStamps, 9, 9, {0.5, 4.1, 7.7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.id));
        const QStringList lines = nalvor::reports::stampLines(c.id);
        ASSERT_EQ(lines.size(), c.lines);
        const auto doc = print(c.id);
        ASSERT_EQ(doc->pageCount(), 1);
        std::vector<double> titleRows;
        int texts = 0;
        for (const DrawOp& op : doc->page(0).ops) {
            if (op.kind != DrawOp::Kind::Text)
                continue;
            // The first stamp line is the title, so its y gives the row of each stamp.
            if (op.text == lines[0])
                titleRows.push_back(op.y1);
            // The third line is used to check the left alignment inside the frame.
            if (op.text != lines[2])
                continue;
            ++texts;
            const double frame = op.x1 - 0.09; // the text margin inside the frame
            // The text's x minus the 0.09 in margin must land on the left of one of the columns,
            // within 1e-3.
            EXPECT_TRUE(std::any_of(c.lefts.begin(), c.lefts.end(), [frame](double left) {
                return std::abs(left - frame) < 1e-3;
            })) << op.x1;
        }
        ASSERT_EQ(int(titleRows.size()), c.stamps);
        EXPECT_EQ(texts, c.stamps);
        std::sort(titleRows.begin(), titleRows.end());
        // Titles in the same row share a y. After merging y values closer than 1e-3, one value per
        // row remains.
        titleRows.erase(std::unique(titleRows.begin(), titleRows.end(),
                                    [](double a, double b) { return std::abs(a - b) < 1e-3; }),
                        titleRows.end());
        ASSERT_EQ(titleRows.size(), 3u);
        // Rows start 2 in apart, for example at y, y+2 and y+4.
        EXPECT_NEAR(titleRows[1] - titleRows[0], 2.0, 1e-3);
        EXPECT_NEAR(titleRows[2] - titleRows[1], 2.0, 1e-3);
    }
}

// Every line of a stamp, measured in the font it is printed in, fits between the frame's text
// margins: no line loses its end at the frame's right side.
TEST_F(ReferencePagesTest, EveryStampLineFitsItsFrame)
{
    struct Case
    {
        TReportId id;
        int stamps;
        std::vector<double> lefts; // of the columns of stamps
        double width;              // of a stamp
    };
    const Case cases[] = {{riBiennialReviewStamps, 6, {1.3, 6.3}, 4.1},
                          {riDualCheckStamps, 9, {0.5, 4.1, 7.7}, 3.1},
                          {riLogbookCertStamps, 9, {0.5, 4.1, 7.7}, 3.1}};
    // This must match the 0.09 in margin the stamp test assumes.
    constexpr double kTextMargin = 0.09;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.id));
        const QStringList lines = nalvor::reports::stampLines(c.id);
        const auto doc = print(c.id);
        int measured = 0;
        for (const DrawOp& op : doc->page(0).ops) {
            // Only non-empty texts that are stamp lines are measured. Titles and other page texts
            // outside the list are skipped.
            if (op.kind != DrawOp::Kind::Text || op.text.isEmpty() || !lines.contains(op.text))
                continue;
            SCOPED_TRACE(op.text.toStdString());
            // The op's style indexes the document's font table, so each line is measured in the
            // font it was drawn with.
            const nalvor::report::FontSpec& font = doc->fonts()[op.style];
            nalvor::report::ReportCanvas measure;
            measure.setFont(font.family, font.size);
            measure.setBold(font.bold);
            measure.setUnderline(font.underline);
            // upper_bound finds the first column left beyond x1, and the one before it is the
            // text's own column. For example, x1 4.19 finds 7.7, so the frame is 4.1. This assumes
            // every stamp text starts right of the first column's left edge.
            const double frame = *std::prev(std::upper_bound(c.lefts.begin(), c.lefts.end(), op.x1));
            EXPECT_GE(op.x1, frame + kTextMargin - 1e-3);
            // The line's right end must be inside the right margin, for example 4.1 + 3.1 - 0.09 =
            // 7.11 for the middle dual-check column.
            EXPECT_LE(op.x1 + measure.textWidth(op.text), frame + c.width - kTextMargin + 1e-3);
            // A line may be clipped or may overflow, but not both at once.
            EXPECT_FALSE(op.clipped && op.overflows);
            ++measured;
        }
        const auto texts =
            std::count_if(lines.begin(), lines.end(), [](const QString& l) { return !l.isEmpty(); });
        // Every non-empty line is measured once per stamp, for example 9 lines times 9 stamps on
        // the logbook certification sheet.
        EXPECT_EQ(measured, int(texts) * c.stamps);
    }
}

// The odd or even pages chosen in the print selection belong to the logbook prints it starts.
TEST_F(ReferencePagesTest, OddOrEvenPagesApplyOnlyToThePrintSelectionsJobs)
{
    TFormSel selection;
    // The global points at the local selection window. The guard clears it before the window is
    // destroyed.
    FormSel = &selection;
    const auto forget = qScopeGuard([] { FormSel = nullptr; });
    selection.PrintPages->setCurrentIndex(2); // even pages
    struct Case
    {
        TReportId id;
        nalvor::report::PageSelection pages;
    };
    // Only the logbook jobs take the even-page choice. Pilot, airport, route and stamp pages
    // always print all pages.
    const Case cases[] = {{riFlightRecordsJAR, nalvor::report::PageSelection::Even},
                          {riSignatureRecordsIntl, nalvor::report::PageSelection::Even},
                          {riPilotData, nalvor::report::PageSelection::All},
                          {riAirportCodes, nalvor::report::PageSelection::All},
                          {riRoutes, nalvor::report::PageSelection::All},
                          {riDualCheckStamps, nalvor::report::PageSelection::All},
                          {riBiennialReviewStamps, nalvor::report::PageSelection::All}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.id));
        EXPECT_EQ(nalvor::reports::requestFromSelection(c.id).pages, c.pages);
    }
}

TEST_F(ReferencePagesTest, RoutesWindowPrintsItsListToPdf)
{
    addRouteFlights();
    struct Case
    {
        char16_t kind;
        QStringList shown;
        // The left texts must not appear. EGLL belongs to the 2023 flight, and a destinations list
        // does not print the origin "<Farm>".
        QStringList left;
    };
    const Case cases[] = {
        {u'R',
         {QStringLiteral("Routes Flown 01/01/2024 - 31/12/2024"), QStringLiteral("<Farm> & Strip"),
          QStringLiteral("02/05/2024"), QStringLiteral("No. of Flights")},
         {QStringLiteral("EGLL")}},
        {u'D',
         {QStringLiteral("Destinations 01/01/2024 - 31/12/2024"), QStringLiteral("Destination"),
          QStringLiteral("01/07/2024")},
         {QStringLiteral("<Farm>")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind == u'R' ? "routes" : "destinations");
        // The routes window lives only inside the press, so it closes once the print is done.
        const QString text = printedPdfText({}, [&c] { openRoutes(c.kind)->pr->click(); });
        for (const QString& shown : c.shown)
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
        for (const QString& left : c.left)
            EXPECT_FALSE(text.contains(left)) << left.toStdString();
    }
}

TEST_F(ReferencePagesTest, EmptyRoutesPrintNoPage)
{
    // Without addRouteFlights, the only flight is the 2025 one, outside the 2024 range, so both
    // lists are empty.
    for (const char16_t kind : {u'R', u'D'}) {
        const auto routes = openRoutes(kind);
        const auto doc = print(kind == u'R' ? riRoutes : riDestinations);
        // As with the aircraft lists, the empty list gives a single page with nothing drawn on it.
        ASSERT_EQ(doc->pageCount(), 1);
        EXPECT_TRUE(doc->page(0).ops.empty());
    }
}

} // namespace
