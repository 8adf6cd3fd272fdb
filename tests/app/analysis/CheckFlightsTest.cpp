// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckFlights.h"
#include "ReportSystem.h"
#include "RunFixture.h"
#include "analysis/CheckFlightsWindow.h"
#include "core/Clock.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/DateSelectionDialog.h"
#include "printing/SelectionDialog.h"
#include "support/ReportedErrors.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using nalvor::ui::ScriptedDialogs;

namespace {

// Check flights of several types among other flights, and simulator checks among practice sessions:
//  - PA28 flown last on 01/04/24, its last check (remarks "Checklist training") on 01/03/24;
//  - BE76 "prof test" single-pilot multi-engine, B737 "OPC cx" multi-pilot, C152 "SKILL TEST" with
//    a one-letter category, DA42 flown without a check;
//  - simulator checks: B737 "LPC check" (before its flight check), FNPT "IR TEST" (an FNPT practice
//    session is no check), A320 "TYPE RATING TEST" of no time, an instructor's session.
class CheckFlightsTest : public nalvor::test::MainWindowFixture
{
protected:
    // Holds the clock at 1 March 2026 for the fixture's whole life, so anything the window derives
    // from today's date is the same on every run; as a member it is set before SetUp runs and
    // released after TearDown.
    const nalvor::ScopedClock fixedClock{QDate(2026, 3, 1)};

    // The order matters: the rows are inserted, the globals the window reads are set, and only
    // then is TFormCheck built, so its queries open over the seeded rows and its find and print
    // reach the fixture's dialogs.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        auto& db = FormDM->nxDatabase1;
        // Of these seven flights the check flights list shows five, all but "Local" and "Ferry".
        // Total Time follows DDUR (60 → "1:00", 90 → "1:30"), and the B737 row, with S_CREW 0 and
        // its 120 minutes in DP3, is the one that shows multi-pilot time.
        db.execute(QStringLiteral(
            "INSERT INTO LOGBOOK1 (DATE, DEP, TYPE, REGIST, CAT, S_CREW, REMARKS, DP1, DP3, DDUR, DLDG) "
            "VALUES "
            "('2024-01-10', '09:00', 'PA28', 'G-AAAA', 'FSP', 1, 'Line check', 60, 0, 60, 1), "
            "('2024-02-20', '10:00', 'BE76', 'G-BBBB', 'FMP', 1, 'prof test', 90, 0, 90, 2), "
            "('2024-03-01', '08:00', 'PA28', 'G-AAAA', 'FSP', 1, 'Checklist training', 30, 0, 30, 1), "
            "('2024-03-15', '12:00', 'B737', 'G-JETS', 'FMP', 0, 'OPC cx', 0, 120, 120, 1), "
            "('2024-04-01', '09:00', 'PA28', 'G-AAAA', 'FSP', 1, 'Local', 45, 0, 45, 3), "
            "('2024-04-10', '09:00', 'C152', 'G-CCCC', 'F', 1, 'SKILL TEST', 50, 0, 50, 1), "
            "('2024-05-01', '09:00', 'DA42', 'G-DDDD', 'FMP', 1, 'Ferry', 70, 0, 70, 1)"));
        // Of these four sessions the simulator list shows three, all but "IR PRACTICE". Only "IR
        // TEST" has INS set, and "TYPE RATING TEST" has a DUR of 0, which is what the zero-time
        // test reads.
        db.execute(QStringLiteral(
            "INSERT INTO LOGBOOK4 (DATE, TYPE, CODE, TEST, DUR, INS, DLDG, NLDG, REMARKS) VALUES "
            "('2024-01-20', 'B737', 'UK-737', 'LPC check', 120, 0, 2, 1, 'Passed'), "
            "('2024-02-25', 'FNPT', 'UK-123', 'IR PRACTICE', 60, 0, 0, 0, ''), "
            "('2024-03-20', 'FNPT', 'UK-123', 'IR TEST', 60, 1, 0, 0, 'Instructor'), "
            "('2024-06-01', 'A320', 'UK-320', 'TYPE RATING TEST', 0, 0, 0, 0, 'Skill test')"));
        // Times are then shown as hours and minutes, e.g. 90 minutes as "1:30", the format every
        // expected text below uses.
        TimeInHHMM = true;
        // Runs after the inserts, so whatever it derives from the logbook includes the seeded
        // rows.
        UpdateFirstDate();
        FormMain = window.get();
        // Both selection dialogs are owned by the fixture and published through FormSel and
        // FormDatSel, the globals the window's find and print open; the tests reach their controls
        // through sel and datSel.
        sel = std::make_unique<TFormSel>();
        FormSel = sel.get();
        datSel = std::make_unique<TFormDatSel>();
        FormDatSel = datSel.get();
        // The printer-list hook is saved here and put back in TearDown; meanwhile it returns an
        // empty list, and the print goes to a PDF through the scripted print setup.
        m_savedPrinters = nalvor::reports::ReportSystem::printerNames;
        nalvor::reports::ReportSystem::printerNames = [] { return QStringList(); };
        form = std::make_unique<TFormCheck>();
    }

    // Teardown runs in reverse: the window goes first, while the dialogs and the hook it may use
    // still exist, and FormDatSel is cleared before the dialog it points to is freed.
    void TearDown() override
    {
        form.reset();
        nalvor::reports::ReportSystem::printerNames = m_savedPrinters;
        FormDatSel = nullptr;
        datSel.reset();
        sel.reset();
        MainWindowFixture::TearDown();
    }

    // The texts of a grid's column as it shows them, row by row.
    static QStringList column(QTableView* grid, const QString& title)
    {
        QAbstractItemModel* model = grid->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            // The title must match exactly, including the line break of two-line headers such as
            // "Single-Pilot\nSE".
            if (model->headerData(c, Qt::Horizontal).toString() != title)
                continue;
            QStringList texts;
            for (int r = 0; r < model->rowCount(); ++r)
                texts << model->index(r, c).data().toString();
            return texts;
        }
        // An unknown title is a non-fatal failure; the empty list returned then also fails the
        // caller's comparison rather than crashing on an index.
        ADD_FAILURE() << "no column " << title.toStdString();
        return {};
    }

    // The find of the flight records tab: the dialog opens, the pilot types the range and the
    // remarks, OK.
    void findFlights(const QDate& from, const QDate& to, const QString& remarks)
    {
        // Switches to the flight records tab first, so the click on lc below runs the flight find
        // and not the simulator one.
        form->MDatesClick(1);
        // Each expected form gets its callback when it opens; pendingCount of zero afterwards
        // proves every scripted dialog really appeared.
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormSel"), [&](QDialog&) {
            EXPECT_FALSE(sel->wwDBComboBox1->isEnabled()); // no pilot-function criterion here
            // Clears the criteria of any earlier find first, so only the range and remarks typed
            // here apply.
            sel->ClearBtnClick();
            sel->FDate->setDate(from);
            sel->TDate->setDate(to);
            // The remarks text matches case-insensitively within the remarks: "CHECK" finds "Line
            // check" and "Checklist training".
            sel->Edit1->setText(remarks);
            sel->OKBtn->click();
        });
        // lc is the same button that shows all again when a find is active.
        form->lc->click();
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_TRUE(sel->wwDBComboBox1->isEnabled()); // the dialog gets its control back
    }

    // The find of the simulator tab: the date dialog; message is what follows it, if anything.
    void findSessions(const QDate& from, const QDate& to, const QString& message = {})
    {
        ScriptedDialogs dialogs;
        form->MDatesClick(2);
        dialogs.expectForm(QStringLiteral("FormDatSel"), [&](QDialog&) {
            // The title tells the find's use of this dialog from the print's ("Select Report Print
            // Dates:").
            EXPECT_EQ(datSel->windowTitle(), QStringLiteral("Find Flight Records:"));
            datSel->FDate->setDate(from);
            datSel->TDate->setDate(to);
            datSel->OKBtn->click();
        });
        // The message is queued only when given, so with the default any message box after the
        // dialog is unexpected and pendingCount catches a missing one.
        if (!message.isEmpty())
            dialogs.expectMessage(message);
        form->lc->click();
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }

    // The print as the pilot runs it into a PDF file; the pages as pdftotext reads them.
    QStringList print(const QDate& from, const QDate& to)
    {
        const QString pdf = out.filePath(QStringLiteral("checks.pdf"));
        // Each round reuses the same file, so the old one is removed to make sure the pages read
        // come from this print.
        QFile::remove(pdf);
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormDatSel"), [&](QDialog&) {
            EXPECT_EQ(datSel->windowTitle(), QStringLiteral("Select Report Print Dates:"));
            datSel->FDate->setDate(from);
            datSel->TDate->setDate(to);
            datSel->OKBtn->click();
        });
        dialogs.expectForm(QStringLiteral("FormPrintSetup"), nalvor::test::pdfOutputTo(pdf));
        // The print ends with a progress box that must report "Printing Completed!".
        dialogs.expectProgressOk(QStringLiteral("Printing Completed!"));
        form->pr->click();
        EXPECT_EQ(dialogs.pendingCount(), 0);
        return nalvor::test::pdfPages(pdf);
    }

    QTemporaryDir out;
    std::unique_ptr<TFormSel> sel;
    std::unique_ptr<TFormDatSel> datSel;
    std::unique_ptr<TFormCheck> form;
    // The hook as it was before SetUp replaced it.
    std::function<QStringList()> m_savedPrinters;
};

TEST_F(CheckFlightsTest, CheckDatesGiveTheLastFlightAndTheLastCheckOfEveryType)
{
    // Label30, the record count, stays hidden on the check dates tab.
    EXPECT_EQ(form->windowTitle(), ReportTitle + QStringLiteral(" Check Flights"));
    EXPECT_FALSE(form->Label30->isVisible());
    // The types of both logbooks in alphabetical order, each once.
    const QStringList types{QStringLiteral("A320"), QStringLiteral("B737"), QStringLiteral("BE76"),
                            QStringLiteral("C152"), QStringLiteral("DA42"), QStringLiteral("FNPT"),
                            QStringLiteral("PA28")};
    // Blank for A320 and FNPT, which appear only in the simulator logbook; PA28's last flight is
    // the "Local" flight of 01/04/2024 even though it is no check.
    const QStringList lastFlight{QString(),
                                 QStringLiteral("15/03/2024"),
                                 QStringLiteral("20/02/2024"),
                                 QStringLiteral("10/04/2024"),
                                 QStringLiteral("01/05/2024"),
                                 QString(),
                                 QStringLiteral("01/04/2024")};
    // The later of the flight and simulator checks: for B737 the flight check of 15/03/2024 beats
    // the LPC of 20/01/2024; FNPT's only check is IR TEST because IR PRACTICE is none; the
    // zero-time A320 test still counts; DA42 has none.
    const QStringList lastCheck{QStringLiteral("01/06/2024"),
                                QStringLiteral("15/03/2024"),
                                QStringLiteral("20/02/2024"),
                                QStringLiteral("10/04/2024"),
                                QString(),
                                QStringLiteral("20/03/2024"),
                                QStringLiteral("01/03/2024")};
    EXPECT_EQ(column(form->wwDBGrid2, QStringLiteral("Type")), types);
    EXPECT_EQ(column(form->wwDBGrid2, QStringLiteral("Last Flight")), lastFlight);
    EXPECT_EQ(column(form->wwDBGrid2, QStringLiteral("Last Check")), lastCheck);
}

TEST_F(CheckFlightsTest, CheckFlightsShowTheirTicksAndTimes)
{
    form->MDatesClick(1);
    // Five of the seven flights are check flights.
    EXPECT_EQ(form->Label30->text(), QStringLiteral("5 Flight Records"));
    struct Case
    {
        const char* remarks;
        const char* se;
        const char* me;
        const char* multi;
        const char* total;
    } cases[] = {
        {"Line check", "\u2713", "", "", "1:00"},
        {"prof test", "", "\u2713", "", "1:30"},
        {"Checklist training", "\u2713", "", "", "0:30"},
        {"OPC cx", "", "", "2:00", "2:00"},
        {"SKILL TEST", "", "", "", "0:50"}, // a one-letter category ticks no engine column
    };
    const QStringList remarks = column(form->wwDBGrid1, QStringLiteral("Check"));
    const QStringList se = column(form->wwDBGrid1, QStringLiteral("Single-Pilot\nSE"));
    const QStringList me = column(form->wwDBGrid1, QStringLiteral("Single-Pilot\nME"));
    const QStringList multi = column(form->wwDBGrid1, QStringLiteral("Multi-Pilot\nTime"));
    const QStringList total = column(form->wwDBGrid1, QStringLiteral("Total\nTime"));
    // Asserted first so the loop below never indexes cases past its end.
    ASSERT_EQ(remarks.size(), int(std::size(cases)));
    for (int i = 0; i < remarks.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.remarks);
        EXPECT_EQ(remarks[i], QString::fromUtf8(c.remarks));
        EXPECT_EQ(se[i], QString::fromUtf8(c.se));
        EXPECT_EQ(me[i], QString::fromUtf8(c.me));
        EXPECT_EQ(multi[i], QString::fromUtf8(c.multi));
        EXPECT_EQ(total[i], QString::fromUtf8(c.total));
    }
}

// checkFlightFields is called directly with the category, single-crew flag and minutes, and no
// window.
TEST_F(CheckFlightsTest, EngineTicksFollowTheSecondLetterOfTheCategory)
{
    struct Case
    {
        const char* category;
        bool singleCrew;
        bool se, me;
    } cases[] = {{"FSP", true, true, false},
                 {"FMP", true, false, true},
                 {"F", true, false, false},
                 {"", true, false, false},
                 {"FSP", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + (c.singleCrew ? " single" : " multi"));
        nalvor::CapacityMinutes capacities;
        // Only dp1 holds minutes; a multi-crew flight shows these 60 as its multi-pilot time, a
        // single-crew one shows none.
        capacities.dp1 = nalvor::Minutes(60);
        const nalvor::CheckFlightFields f =
            nalvor::checkFlightFields(QString::fromLatin1(c.category), c.singleCrew, capacities, false);
        EXPECT_EQ(f.se, c.se);
        EXPECT_EQ(f.me, c.me);
        EXPECT_EQ(f.multi.count(), c.singleCrew ? 0 : 60);
    }
}

TEST_F(CheckFlightsTest, ZeroTimeSimulatorCheckShowsItsZeroOnlyOnTheCheckDatesTab)
{
    struct Case
    {
        int tab;
        const char* shown;
    } cases[] = {{0, "0:00"}, {2, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        form->MDatesClick(c.tab);
        // Row 2 is the A320 test of 0 minutes: "0:00" on tab 0, blank on tab 2. value returns an
        // empty string if the row is missing, so that too fails.
        EXPECT_EQ(column(form->wwDBGrid3, QStringLiteral("Total\nTime")).value(2),
                  QString::fromLatin1(c.shown));
    }
    // Only IR TEST, the one session with INS set, shows an instructor time.
    EXPECT_EQ(column(form->wwDBGrid3, QStringLiteral("Instr.\nTime")),
              QStringList({QString(), QStringLiteral("1:00"), QString()}));
}

TEST_F(CheckFlightsTest, FindNarrowsAListAndShowAllRestoresBothWhateverTheTab)
{
    findFlights(QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("CHECK"));
    // While the find is active the flight grid reads nxQuery6, and MFCheck and MFFind swap their
    // enabled states.
    EXPECT_EQ(form->DataSource1(), form->nxQuery6);
    EXPECT_EQ(column(form->wwDBGrid1, QStringLiteral("Check")),
              QStringList({QStringLiteral("Line check"), QStringLiteral("Checklist training")}));
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Selected Flight Records for ")));
    EXPECT_TRUE(form->MFCheck->isEnabled());
    EXPECT_FALSE(form->MFFind->isEnabled());

    // The count under each list counts what that list shows.
    form->MDatesClick(2);
    EXPECT_EQ(form->Label30->text(), QStringLiteral("3 Simulator Records"));
    form->MDatesClick(1);
    EXPECT_EQ(form->Label30->text(), QStringLiteral("2 Flight Records"));

    // Show all from another tab gives both lists back whole.
    form->MDatesClick(2);
    // Showing all from the simulator tab also clears the flight find: both grids go back to their
    // full queries and the find flag drops.
    form->lc->click();
    EXPECT_FALSE(CheckFindActive);
    EXPECT_EQ(form->DataSource1(), form->nxQuery1);
    EXPECT_EQ(form->DataSource3(), form->nxQuery2);
    EXPECT_EQ(form->wwDBGrid1->model()->rowCount(), 5);
    EXPECT_FALSE(form->MFCheck->isEnabled());

    // From 1 March only IR TEST and TYPE RATING TEST remain; the January LPC falls out.
    findSessions(QDate(2024, 3, 1), QDate(2024, 12, 31));
    EXPECT_EQ(column(form->wwDBGrid3, QStringLiteral("Test/Practices")),
              QStringList({QStringLiteral("IR TEST"), QStringLiteral("TYPE RATING TEST")}));
    form->MDatesClick(1);
    // Show all, run this time from the flight tab, still restores the simulator grid's three rows.
    form->lc->click();
    EXPECT_EQ(form->wwDBGrid3->model()->rowCount(), 3);
}

// The program's start leaves the selection's controls for their first use: the find of this window
// builds them before it adapts them.
TEST_F(CheckFlightsTest, FindBuildsASelectionLeftForItsFirstUse)
{
    // Replaces the fixture's dialog with one whose controls are built on first use; FormSel is
    // repointed so the find opens this one.
    sel = std::make_unique<TFormSel>(nullptr, TFormSel::Building::OnFirstUse);
    FormSel = sel.get();
    findFlights(QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("CHECK"));
    EXPECT_EQ(column(form->wwDBGrid1, QStringLiteral("Check")),
              QStringList({QStringLiteral("Line check"), QStringLiteral("Checklist training")}));
}

TEST_F(CheckFlightsTest, FindThatMatchesNothingShowsAllUnderTheWindowsOwnCaption)
{
    // Nothing falls in 2030. For the flights no message box is scripted, so none may appear; the
    // window simply keeps its full list.
    findFlights(QDate(2030, 1, 1), QDate(2030, 12, 31), QString());
    EXPECT_FALSE(CheckFindActive);
    EXPECT_EQ(form->DataSource1(), form->nxQuery1);
    EXPECT_EQ(form->wwDBGrid1->model()->rowCount(), 5);
    EXPECT_FALSE(form->windowTitle().startsWith(QStringLiteral("Selected")));
    EXPECT_EQ(form->Label30->text(), QStringLiteral("5 Flight Records"));

    // The simulator find, by contrast, reports "No records found" before it falls back to the full
    // list.
    findSessions(QDate(2030, 1, 1), QDate(2030, 12, 31), QStringLiteral("No records found"));
    EXPECT_EQ(form->DataSource3(), form->nxQuery2);
    EXPECT_FALSE(CheckFindActive);
}

// The check dates, the check flights and the simulator checks of the range, each on pages of their
// own; a second print from the same window prints the same.
TEST_F(CheckFlightsTest, PrintHoldsEveryRowOnceInOrderAndNoBlankPage)
{
    const QStringList types{QStringLiteral("A320"), QStringLiteral("B737"), QStringLiteral("BE76"),
                            QStringLiteral("C152"), QStringLiteral("DA42"), QStringLiteral("FNPT"),
                            QStringLiteral("PA28")};
    struct Case
    {
        const char* name;
        QDate from, to;
        QStringList flights;
        QStringList sessions;
    } cases[] = {
        {"the year",
         QDate(2024, 1, 1),
         QDate(2024, 12, 31),
         {QStringLiteral("Line check"), QStringLiteral("prof test"), QStringLiteral("Checklist training"),
          QStringLiteral("OPC cx"), QStringLiteral("SKILL TEST")},
         {QStringLiteral("LPC check"), QStringLiteral("IR TEST"), QStringLiteral("TYPE RATING TEST")}},
        {"spring",
         QDate(2024, 3, 1),
         QDate(2024, 3, 31),
         {QStringLiteral("Checklist training"), QStringLiteral("OPC cx")},
         {QStringLiteral("IR TEST")}},
        {"no checks", QDate(2030, 1, 1), QDate(2030, 12, 31), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A row other than the first is made current on the grid and on nxQuery3, to check below
        // that the print leaves the window on it.
        form->wwDBGrid2->selectRow(3);
        form->nxQuery3->setCurrentRow(3);
        // Two rounds from the same window must print the same pages.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            const QStringList pages = print(c.from, c.to);
            // One page of check dates, plus a page for each list that has rows: 3 for the year and
            // for spring, 1 for 2030.
            const int expectedPages = 1 + (c.flights.isEmpty() ? 0 : 1) + (c.sessions.isEmpty() ? 0 : 1);
            ASSERT_EQ(pages.size(), expectedPages);
            for (const QString& page : pages)
                EXPECT_FALSE(page.trimmed().isEmpty());
            // The check dates of every type, once and in order.
            EXPECT_TRUE(pages[0].contains(QStringLiteral("Last Flight & Flight/Simulator Check Dates")));
            qsizetype previous = -1;
            for (const QString& type : types) {
                // Word boundaries keep a type from matching inside other text on the page.
                const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(type));
                EXPECT_EQ(pages[0].count(word), 1) << type.toStdString();
                const qsizetype at = pages[0].indexOf(word);
                EXPECT_GT(at, previous) << type.toStdString();
                previous = at;
            }
            // The later pages are joined so a list may run across a page break.
            const QString rest = pages.mid(1).join(QString());
            // Each text must appear exactly once and after the previous one, which catches both
            // repeated and reordered rows.
            const auto inOrder = [&rest](const QStringList& texts) {
                qsizetype last = -1;
                for (const QString& text : texts) {
                    EXPECT_EQ(rest.count(text), 1) << text.toStdString();
                    const qsizetype at = rest.indexOf(text);
                    EXPECT_GT(at, last) << text.toStdString();
                    last = at;
                }
            };
            inOrder(c.flights);
            inOrder(c.sessions);
            EXPECT_EQ(rest.contains(QStringLiteral("Synthetic Training Devices Check Records")),
                      !c.sessions.isEmpty());
            // The window shows its full lists again, on the row it showed.
            EXPECT_EQ(form->DataSource1(), form->nxQuery1);
            // The print's own find is closed again, the current row is back on row 3, and
            // BroughtForward is left at its default.
            EXPECT_FALSE(form->nxQuery6->isOpen());
            EXPECT_EQ(form->nxQuery3->currentRow(), 3);
            EXPECT_EQ(BroughtForward, TBroughtForward{});
        }
    }
}

TEST_F(CheckFlightsTest, CancellingThePrintDatesPrintsNothing)
{
    findFlights(QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("CHECK"));
    ScriptedDialogs dialogs;
    // The date dialog is cancelled with no callback.
    dialogs.expectForm(QStringLiteral("FormDatSel"), {}, QDialog::Rejected);
    form->pr->click();
    EXPECT_EQ(dialogs.pendingCount(), 0);
    // Even with the print cancelled, the earlier find no longer holds: the flight grid is back on
    // nxQuery1 and the find flag is cleared.
    EXPECT_EQ(form->DataSource1(), form->nxQuery1);
    EXPECT_FALSE(CheckFindActive);
}

TEST_F(CheckFlightsTest, SimulatorChecksShowTheirApproachFlagAsYOrN)
{
    // The window is dropped before the insert and rebuilt after it, so its queries open with the
    // new rows.
    form.reset();
    FormDM->nxDatabase1.execute(
        QStringLiteral("INSERT INTO LOGBOOK4 (DATE, TYPE, CODE, TEST, DUR, I_A) VALUES "
                       "('2024-07-01', 'FNPT', 'UK-123', 'IR CHECK', 60, 1), ('2024-08-01', 'FNPT', "
                       "'UK-123', 'NDB TEST', 60, 0)"));
    form = std::make_unique<TFormCheck>();
    form->MDatesClick(2);
    // Sessions with I_A 1 show "Y" and 0 show "N"; the earlier sessions, inserted without I_A,
    // show blank. The new rows come last, being the latest dates.
    EXPECT_EQ(column(form->wwDBGrid3, QStringLiteral("Instr.\nApp")),
              QStringList({QString(), QString(), QString(), QStringLiteral("Y"), QStringLiteral("N")}));
}

// Opened on a data folder that keeps no size for it, the window shows its tabs whole, the check dates
// with their three columns and a good part of the flight records.
TEST_F(CheckFlightsTest, OpensAtASizeThatShowsItsTabsAndLists)
{
    // Shown so the tab bar and grids get their real sizes.
    form->show();
    const QTabBar* tabs = form->PageControl1->tabBar();
    EXPECT_GE(tabs->width(), tabs->sizeHint().width());
    EXPECT_LE(form->wwDBGrid2->horizontalHeader()->length(), form->wwDBGrid2->viewport()->width());
    form->MDatesClick(1);
    const QTableView* flights = form->wwDBGrid1;
    // As far as the arrival time at least, on the small screen of the tests too.
    EXPECT_LE(flights->columnViewportPosition(5) + flights->columnWidth(5), flights->viewport()->width())
        << form->width() << "x" << form->height();
    // Room for at least eight rows at the default row height.
    EXPECT_GE(flights->viewport()->height(), 8 * flights->verticalHeader()->defaultSectionSize());
}

// The flight-record pages of the check print are titled by what they hold, whichever tab the print
// started from.
TEST_F(CheckFlightsTest, FlightRecordPagesAreTitledAsSuchFromEveryTab)
{
    for (const int tab : {0, 1, 2}) {
        SCOPED_TRACE(tab);
        form->MDatesClick(tab);
        // Three pages from each tab, since the year holds both check flights and simulator checks.
        const QStringList pages = print(QDate(2024, 1, 1), QDate(2024, 12, 31));
        ASSERT_EQ(pages.size(), 3);
        EXPECT_TRUE(pages[1].contains(ReportTitle + QStringLiteral(" Check Flight Records")));
        EXPECT_FALSE(pages[1].contains(QStringLiteral("Check Simulator Records")));
        EXPECT_TRUE(pages[2].contains(QStringLiteral("Synthetic Training Devices Check Records")));
    }
}

// A find that fails ends at the program's error handler, like every other command of the windows,
// and never unwinds through Qt.
TEST_F(CheckFlightsTest, AFailingFindReachesTheErrorHandler)
{
    // A query on a table that does not exist, keeping the :sdate and :edate parameters of a date
    // query, so the statement differs from a working one only in its table; the simulator find on
    // tab 2 runs it.
    form->nxQuery7->setSql(QStringLiteral("SELECT * FROM \"NOSUCHTABLE\" WHERE :sdate <= :edate"));
    nalvor::test::ReportedErrors reported;
    form->MDatesClick(2);
    ScriptedDialogs dialogs;
    dialogs.expectForm(QStringLiteral("FormDatSel"), [&](QDialog&) {
        datSel->FDate->setDate(QDate(2024, 1, 1));
        datSel->TDate->setDate(QDate(2024, 12, 31));
        datSel->OKBtn->click();
    });
    form->lc->click();
    EXPECT_EQ(dialogs.pendingCount(), 0);
    // Exactly one error, reported with the window as its context, and it is the database error
    // thrown by the query.
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.context(0), form.get());
    EXPECT_THROW(reported.rethrowFirst(), nalvor::db::DbError);
}

TEST_F(CheckFlightsTest, MainWindowOpensTheWindowFromItsLauncher)
{
    // The fixture's window is dropped so the only TFormCheck is the one the launcher opens.
    form.reset();
    ScriptedDialogs dialogs;
    dialogs.expectForm(QStringLiteral("FormCheck"), [](QDialog& dialog) {
        // While open, the window is published in FormCheck; the global is null again once it has
        // closed.
        EXPECT_EQ(FormCheck, &dialog);
        EXPECT_EQ(dialog.windowTitle(), ReportTitle + QStringLiteral(" Check Flights"));
    });
    window->ReportLauncherClick(nalvor::ReportLauncher::CheckFlights);
    EXPECT_EQ(dialogs.pendingCount(), 0);
    EXPECT_EQ(FormCheck, nullptr);
}

} // namespace
