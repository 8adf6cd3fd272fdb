// SPDX-License-Identifier: GPL-3.0-or-later
#include "Formats.h"
#include "ReportSystem.h"
#include "RunFixture.h"
#include "analysis/ApproachesWindow.h"
#include "analysis/HoursReportWindow.h"
#include "analysis/RoutesWindow.h"
#include "analysis/TotalHoursWindow.h"
#include "analysis/TypeHoursWindow.h"
#include "flights/FlightEditor.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/DateSelectionDialog.h"
#include "printing/SelectionDialog.h"

#include "chart/Chart.h"
#include "core/Clock.h"
#include "db/Query.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using nalvor::ui::MsgKind;
using nalvor::ui::ScriptedDialogs;

namespace {

// Turns Latin-1 literals into a QStringList, so expected rows and titles can be written as plain
// literals.
QStringList latin(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << QString::fromLatin1(t);
    return list;
}

// The print jobs of these tests go through the output dialog into a PDF file; the pilot reads its text.
class PdfOutput
{
public:
    // While the object lives, the report system sees no printer names. The destructor puts back
    // the function that was saved when the object was built.
    PdfOutput()
    {
        nalvor::reports::ReportSystem::printerNames = [] { return QStringList(); };
    }
    ~PdfOutput() { nalvor::reports::ReportSystem::printerNames = m_savedPrinters; }
    // Not copyable: a copy would put the saved printer list back a second time and would write to
    // the same file.
    PdfOutput(const PdfOutput&) = delete;
    PdfOutput& operator=(const PdfOutput&) = delete;

    // The output dialog where the pilot chooses the PDF file, and the job's outcome.
    void expect(ScriptedDialogs& dialogs) const
    {
        // The output dialog is answered by writing the job to m_path, then the progress notice is
        // accepted.
        dialogs.expectForm(QStringLiteral("FormPrintSetup"), nalvor::test::pdfOutputTo(m_path));
        dialogs.expectProgressOk(QStringLiteral("Printing Completed!"));
    }
    // The pages of the job the button starts, when nothing else is asked before the output dialog.
    QStringList print(QAbstractButton& button) const
    {
        ScriptedDialogs dialogs;
        expect(dialogs);
        button.click();
        // Every scripted dialog must have been shown; otherwise the pages read below are not those
        // of the expected job.
        EXPECT_EQ(dialogs.pendingCount(), 0);
        return pages();
    }
    // The file's text, one string per page.
    QStringList pages() const { return nalvor::test::pdfPages(m_path); }

private:
    // Initialised before the constructor's body runs, so it holds the printer list that was in
    // force before this object replaced it.
    std::function<QStringList()> m_savedPrinters = nalvor::reports::ReportSystem::printerNames;
    QTemporaryDir m_dir; // reports are never written into the data folder
    // Declared after m_dir, and members are built in declaration order, so the directory exists
    // when the path is taken from it.
    QString m_path = m_dir.filePath(QStringLiteral("report.pdf"));
};

// A logbook of three flights and a simulator session in the first months of 2024, one flight of the
// year before, the main window and the selection dialog of a run.
//   1: 10 Jan, single-engine, to EGLL: 61230 day P1 (over 1,000 hours), 30 IFR.
//   2:  1 Feb, multi-engine turbine, to EGKB: 90 day P1/s, 45 night dual, 50 IFR.
//   3:  1 Mar, single-engine seaplane, local: 20 day co-pilot, 75 night P1, 100 IFR.
//   simulator: 15 Feb, 100 minutes.
class AnalysisWindowsTest : public nalvor::test::RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        InitUserSettings();
        struct Flight
        {
            const char* date;
            const char* cat;
            const char* from;
            const char* to;
            int dp1, dp2, dp3, np1, np4, inst;
        };
        // The last flight, of 31 December 2023, falls outside every 2024 range, so its 600 minutes
        // count nowhere in those totals.
        const Flight flights[] = {
            {"2024-01-10", "FSP", "EGKB", "EGLL", 61230, 0, 0, 0, 0, 30},
            {"2024-02-01", "FMT", "EGLL", "EGKB", 0, 90, 0, 0, 45, 50},
            {"2024-03-01", "FSW", "EGKB", "LOCAL", 0, 0, 20, 75, 0, 100},
            {"2023-12-31", "FSP", "EGKB", "EGLL", 600, 0, 0, 0, 0, 0},
        };
        // DDUR is the sum of the day columns and NDUR the sum of the night ones; for the second
        // flight they are 90 and 45.
        for (const Flight& f : flights) {
            FormDM->nxDatabase1.execute(
                QStringLiteral(
                    "INSERT INTO LOGBOOK1 (DATE, DEP, REGIST, TYPE, CAT, \"FROM\", \"TO\", CAPT, DP1, "
                    "DP2, DP3, NP1, NP4, DDUR, NDUR, INST) VALUES (:date, '08:00', 'G-AAAA', 'PA28', "
                    ":cat, :from, :to, 'SELF', :dp1, :dp2, :dp3, :np1, :np4, :ddur, :ndur, :inst)"),
                {{QStringLiteral("date"), QString::fromLatin1(f.date)},
                 {QStringLiteral("cat"), QString::fromLatin1(f.cat)},
                 {QStringLiteral("from"), QString::fromLatin1(f.from)},
                 {QStringLiteral("to"), QString::fromLatin1(f.to)},
                 {QStringLiteral("dp1"), f.dp1},
                 {QStringLiteral("dp2"), f.dp2},
                 {QStringLiteral("dp3"), f.dp3},
                 {QStringLiteral("np1"), f.np1},
                 {QStringLiteral("np4"), f.np4},
                 {QStringLiteral("ddur"), f.dp1 + f.dp2 + f.dp3},
                 {QStringLiteral("ndur"), f.np1 + f.np4},
                 {QStringLiteral("inst"), f.inst}});
        }
        // 2025: flights without durations for the routes, one without a departure, one without an
        // arrival place.
        FormDM->nxDatabase1.execute(QStringLiteral(
            "INSERT INTO LOGBOOK1 (DATE, DEP, REGIST, TYPE, CAT, \"FROM\", \"TO\", CAPT) VALUES "
            "('2025-04-05', '08:00', 'G-AAAA', 'PA28', 'FSP', 'EGKB', 'EGLL', 'SELF'), "
            "('2025-04-06', '08:00', 'G-AAAA', 'PA28', 'FSP', '', 'EGLL', 'SELF'), "
            "('2025-04-07', '08:00', 'G-AAAA', 'PA28', 'FSP', 'EGLL', '', 'SELF')"));
        // The simulator session sits in LOGBOOK4, apart from the flights. It counts in the
        // simulator cell of the totals but not in their grand total.
        FormDM->nxDatabase1.execute(QStringLiteral(
            "INSERT INTO LOGBOOK4 (DATE, TYPE, CAT, DUR) VALUES ('2024-02-15', 'FNPT', 'SIM', 100)"));
        UserSettings().setNalClose(true);
        UserSettings().setCheckUpdate(nalvor::today().addDays(30));
        UserSettings().setLookupDate(QDate(2000, 1, 1));
        // Each global is set to the fixture's own object, and TearDown clears them all before the
        // objects go.
        window = std::make_unique<TFormMain>();
        FormMain = window.get();
        sel = std::make_unique<TFormSel>();
        FormSel = sel.get();
        dates = std::make_unique<TFormDatSel>();
        FormDatSel = dates.get();
        // Tests change TimeInHHMM, so its value is kept here and put back in TearDown.
        m_savedTimeInHHMM = TimeInHHMM;
    }

    void TearDown() override
    {
        TimeInHHMM = m_savedTimeInHHMM;
        // The globals are cleared before the objects are destroyed, so none of them points at a
        // freed object.
        FormDatSel = nullptr;
        FormSel = nullptr;
        FormMain = nullptr;
        dates.reset();
        sel.reset();
        window.reset();
        RunFixture::TearDown();
    }

    struct TotalsShown
    {
        QString caption;
        QString records;
        QString selection;
        // Only edits the form has appear here; a number without an edit has no entry.
        std::map<int, QString> edits; // by edit number
    };

    // The total hours as the pilot asks for them: the selection of from..to with the departure
    // typed (when given), OK, and what the window shows.
    TotalsShown totalHours(const QDate& from, const QDate& to, const QString& departure = {})
    {
        TotalsShown shown;
        ScriptedDialogs dialogs;
        // The first scripted form is the selection dialog, filled in and accepted. The second is
        // the totals window it opens, which is read before it closes.
        dialogs.expectForm(QStringLiteral("FormSel"), [&](QDialog&) {
            // Cleared before the dates and departure are set; an empty departure leaves the
            // selection label blank, as the first totals test shows.
            sel->ClearBtnClick();
            sel->FDate->setDate(from);
            sel->TDate->setDate(to);
            sel->wwDBLookupCombo1->setCurrentText(departure);
            sel->OKBtn->click();
        });
        dialogs.expectForm(QStringLiteral("FormTot"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormTot&>(dialog);
            EXPECT_EQ(FormTot, &form);
            shown.caption = form.windowTitle();
            shown.records = form.Label60->text();
            shown.selection = form.Label100->text();
            for (int n = TFormTot::kFirstEdit; n <= TFormTot::kLastEdit; ++n) {
                // Numbers between the first and last edit that name no edit give null and are
                // skipped. Each edit found must be read-only.
                if (QLineEdit* e = form.edit(n)) {
                    EXPECT_TRUE(e->isReadOnly());
                    shown.edits[n] = e->text();
                }
            }
        });
        TFormSel::Caller(scTotalHours);
        sel->ShowModal();
        EXPECT_EQ(dialogs.pendingCount(), 0);
        // Closing the totals window clears the global that pointed at it.
        EXPECT_EQ(FormTot, nullptr);
        return shown;
    }

    // Opens the date selection of launcher, where the pilot chooses from..to; report acts on the
    // report window that follows.
    void launch(nalvor::ReportLauncher launcher, const QDate& from, const QDate& to, const QString& form,
                const std::function<void(QDialog&)>& report, const QString& message = {},
                bool printSetupCancelled = false)
    {
        // Dialogs are scripted in the order they appear: the date selection, then the report
        // window, then the optional notice and the optional output dialog.
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormDatSel"), [&](QDialog&) {
            dates->FDate->setDate(from);
            dates->TDate->setDate(to);
            dates->OKBtn->click();
        });
        dialogs.expectForm(form, report);
        if (!message.isEmpty())
            dialogs.expectMessage(MsgKind::Information, message);
        if (printSetupCancelled)
            dialogs.expectForm(QStringLiteral("FormPrintSetup"), {}, QDialog::Rejected);
        window->ReportLauncherClick(launcher);
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }

    std::unique_ptr<TFormMain> window;
    std::unique_ptr<TFormSel> sel;
    std::unique_ptr<TFormDatSel> dates;

private:
    bool m_savedTimeInHHMM = false;
};

TEST_F(AnalysisWindowsTest, TotalHoursWindowShowsEveryCellOfTheRange)
{
    TimeInHHMM = true;
    const TotalsShown shown = totalHours(QDate(2024, 1, 1), QDate(2024, 12, 31));
    EXPECT_EQ(shown.caption, ReportTitle + QStringLiteral(" Total Hours 01/01/2024 - 31/12/2024"));
    EXPECT_EQ(shown.records, QStringLiteral("3 Flight Records"));
    EXPECT_EQ(shown.selection, QString());
    // Worked out by hand from the three flights of 2024 and the simulator session.
    const std::map<int, const char*> expected = {
        // Day S/E, M/E and total, P1 .. dual
        {1, "1020:30"},
        {2, "0:00"},
        {3, "0:20"},
        {4, "0:00"},
        {5, "0:00"},
        {6, "1:30"},
        {7, "0:00"},
        {8, "0:00"},
        {9, "1020:30"},
        {10, "1:30"},
        {11, "0:20"},
        {12, "0:00"},
        // Night
        {13, "1:15"},
        {14, "0:00"},
        {15, "0:00"},
        {16, "0:00"},
        {17, "0:00"},
        {18, "0:00"},
        {19, "0:00"},
        {20, "0:45"},
        {21, "1:15"},
        {22, "0:00"},
        {23, "0:00"},
        {24, "0:45"},
        // Day and night
        {25, "1021:45"},
        {26, "0:00"},
        {27, "0:20"},
        {28, "0:00"},
        {29, "0:00"},
        {30, "1:30"},
        {31, "0:00"},
        {32, "0:45"},
        {33, "1021:45"},
        {34, "1:30"},
        {35, "0:20"},
        {36, "0:45"},
        // Cross-country P1 (the local flight left out) and P1/s, other categories, simulator, S/E,
        // M/E, turbine
        {37, "1020:30"},
        {38, "1:30"},
        {40, "1:35"},
        {41, "1:40"},
        {42, "1022:05"},
        {43, "2:15"},
        {44, "2:15"},
        // IFR dual, PIC (the smaller of P1 + P1/s and IFR), cross-country PIC, total
        {46, "0:50"},
        {47, "2:35"},
        {48, "1:20"},
        {49, "3:00"},
        // Row totals: day S/E, M/E, total; night; day and night
        {50, "1020:50"},
        {51, "1:30"},
        {52, "1022:20"},
        {53, "1:15"},
        {54, "0:45"},
        {55, "2:00"},
        {56, "1022:05"},
        {57, "2:15"},
        {58, "1024:20"},
    };
    // Edits 39 and 45 do not exist, as the names test shows, which leaves 56.
    EXPECT_EQ(shown.edits.size(), 56u);
    // Cell 1 is flight 1's 61230 minutes, shown as 1020:30. Cell 47 takes, for each flight, the
    // smaller of P1 + P1/s and IFR: 30 + 50 + 75 = 155, or 2:35. Cell 58 is 61230 + 90 + 20 + 75 +
    // 45 = 61460, or 1024:20, without the simulator's 100.
    for (const auto& [n, text] : expected) {
        SCOPED_TRACE(n);
        EXPECT_EQ(shown.edits.at(n), QString::fromLatin1(text));
    }
}

TEST_F(AnalysisWindowsTest, TotalHoursWindowFollowsTheDurationFormAndTheSelection)
{
    TimeInHHMM = false;
    const TotalsShown shown = totalHours(QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("EGKB"));
    // Only the flights from EGKB: the first and third.
    EXPECT_EQ(shown.records, QStringLiteral("2 Flight Records"));
    EXPECT_EQ(shown.selection, QStringLiteral("Selection: EGKB"));
    struct Case
    {
        int edit;
        const char* text;
    };
    // From EGKB only flights 1 and 3 count. Cell 3 is 20 minutes, 0.33 shown as 0.3. Cell 58 is
    // 61230 + 20 + 75 = 61325 minutes, 1022.08 shown as 1022.1. Cell 6 held flight 2's 1:30 over
    // the full range and now falls to 0.0.
    const Case cases[] = {{1, "1020.5"}, {3, "0.3"}, {2, "0.0"}, {6, "0.0"}, {58, "1022.1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        EXPECT_EQ(shown.edits.at(c.edit), QString::fromLatin1(c.text));
    }
}

TEST_F(AnalysisWindowsTest, TotalHoursWindowOfAnEmptyRangeShowsZeros)
{
    TimeInHHMM = true;
    const TotalsShown shown = totalHours(QDate(2020, 1, 1), QDate(2020, 12, 31));
    EXPECT_EQ(shown.records, QStringLiteral("0 Flight Records"));
    ASSERT_EQ(shown.edits.size(), 56u);
    // Every edit shown reads 0:00 when the range holds no flight.
    for (const auto& [n, text] : shown.edits) {
        SCOPED_TRACE(n);
        EXPECT_EQ(text, QStringLiteral("0:00"));
    }
}

// The names and captions the totals page reads, and the commands of the toolbar.
TEST_F(AnalysisWindowsTest, TotalHoursWindowNamesItsLabelsAndPrintsTheTotalsReport)
{
    TimeInHHMM = true;
    // Every cell is cleared first, because the page printed below follows what TotalsArray holds.
    TotalsArray.fill(0);
    // Day P1 single-engine, in the P1 row's day total, total single-engine and total cells.
    for (const int cell : {0, 8, 24, 32})
        TotalsArray[std::size_t(cell)] = 61230;
    // Built straight from the array, with no selection dialog before it.
    TFormTot form;
    struct Case
    {
        const char* label;
        const char* caption;
    };
    const Case cases[] = {
        {"Label37", "X-Country P1"},
        {"Label38", "X-Country P1/s"},
        {"Label40", "Other Categories"},
        {"Label41", "Simulator"},
        {"Label42", "S/E"},
        {"Label43", "M/E"},
        {"Label44", "Turbine"},
        {"Label46", "Dual"},
        {"Label47", "PIC"},
        {"Label48", "X-Country PIC"},
        {"Label49", "Total"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto* label = form.findChild<QLabel*>(QString::fromLatin1(c.label));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(c.caption));
    }
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("Edit39")), nullptr);
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("Edit45")), nullptr);
    EXPECT_EQ(form.property("helpContext").toInt(), 300);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Report - Total Hours"));

    // The PdfOutput is a temporary that lasts to the end of the statement, so the printers are
    // restored only after print has returned.
    const QStringList pages = PdfOutput().print(*form.pr);
    EXPECT_EQ(ReportId, riTotals);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Report - Total Hours")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Miscellaneous Totals")));
    // The P1 row: Day S/E, Day M/E, Day Total, Night S/E, ... as the window shows them.
    EXPECT_TRUE(
        pages[0].contains(QRegularExpression(QStringLiteral("P1 +1020:30 +0:00 +1020:30 +0:00 +0:00 +0:00 "
                                                            "+1020:30 +0:00 +1020:30\\n"))))
        << pages[0].toStdString();
    EXPECT_TRUE(
        pages[0].contains(QRegularExpression(QStringLiteral("X-Country P1 +0:00 +S/E +0:00 +Dual +0:00"))));
}

// The criteria of a total hours selection print under the title of its own page only: not on the
// pages of the reports that follow, which no selection narrowed, nor while a find of the flight
// records is in force.
TEST_F(AnalysisWindowsTest, SelectionCriteriaPrintOnlyOnThePageOfTheirSelection)
{
    const TFormFlRec flights; // open in every run, as the logbook pages' source
    TimeInHHMM = true;
    const PdfOutput totalsPdf;
    {
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormSel"), [&](QDialog&) {
            sel->ClearBtnClick();
            sel->FDate->setDate(QDate(2024, 1, 1));
            sel->TDate->setDate(QDate(2024, 12, 31));
            sel->wwDBComboBox1->setCurrentIndex(3); // Co-pilot
            sel->OKBtn->click();
        });
        dialogs.expectForm(QStringLiteral("FormTot"), [](QDialog& dialog) {
            EXPECT_EQ(static_cast<TFormTot&>(dialog).Label100->text(), QStringLiteral("Selection: Co-pilot"));
            static_cast<TFormTot&>(dialog).pr->click();
        });
        totalsPdf.expect(dialogs);
        TFormSel::Caller(scTotalHours);
        sel->ShowModal();
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
    const QStringList totalsPages = totalsPdf.pages();
    ASSERT_EQ(totalsPages.size(), 1);
    // The totals page carries the criteria of its own selection.
    EXPECT_TRUE(totalsPages[0].contains(QStringLiteral("Selection Criteria: Co-pilot")));

    // Printed from the windows of the reports that follow, with their output choices.
    const auto printed = [this](nalvor::AnalysisWindow& form, int choice) {
        ScriptedDialogs dialogs;
        if (choice >= 0)
            dialogs.expectForm(QStringLiteral("FormDatSel"), [this, choice](QDialog&) {
                dates->RadioItems[choice]->setChecked(true);
                dates->OKBtn->click();
            });
        const PdfOutput pdf;
        pdf.expect(dialogs);
        form.pr->click();
        EXPECT_EQ(dialogs.pendingCount(), 0);
        return pdf.pages().join(QString());
    };
    // Sets the report kind and range that a report window reads when it is built, in the same way
    // as selectRange further down.
    const auto range = [](QChar kind, const QDate& from, const QDate& to) {
        ReportKind = kind;
        StartDate = from;
        EndDate = to;
    };
    // The first pass follows the totals print directly. The second puts criteria in place as a
    // find of the flight records would.
    for (const bool findInForce : {false, true}) {
        SCOPED_TRACE(findInForce ? "a find in force" : "after the total hours");
        if (findInForce)
            SelectionCriteria = QStringLiteral("EGLL"); // as a find of the flight records leaves it
        range(u'A', QDate(2024, 1, 1), QDate(2024, 12, 31));
        {
            TFormHrsRep hours;
            // The hours window offers three outputs and the types window two; none of them prints
            // criteria.
            for (const int choice : {0, 1, 2}) {
                SCOPED_TRACE(choice);
                EXPECT_FALSE(printed(hours, choice).contains(QStringLiteral("Selection Criteria")));
            }
        }
        range(u'I', QDate(2024, 1, 1), QDate(2024, 3, 31));
        {
            TFormInsApp approaches;
            EXPECT_FALSE(printed(approaches, -1).contains(QStringLiteral("Selection Criteria")));
        }
        range(u'T', QDate(2024, 1, 1), QDate(2024, 12, 31));
        {
            TFormTypes types;
            for (const int choice : {0, 1}) {
                SCOPED_TRACE(choice);
                EXPECT_FALSE(printed(types, choice).contains(QStringLiteral("Selection Criteria")));
            }
        }
    }
}

// The window goes back where the pilot last left it, and keeps where it was closed.
TEST_F(AnalysisWindowsTest, AnalysisWindowKeepsItsPositionUnderItsName)
{
    {
        TFormRoutes form;
        form.show();
        form.move(40, 50);
        form.cl->click();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    // The global is cleared when the window is destroyed at the end of its block.
    EXPECT_EQ(FormRoutes, nullptr);
    // Closing writes the window's position under its object name in the Positions section.
    EXPECT_EQ(IniFile->readString(QStringLiteral("Positions"), QStringLiteral("FormRoutes")),
              QStringLiteral("0 50 40"));
    TFormRoutes again;
    again.show();
    // A new window of the same name goes back to the stored place.
    EXPECT_EQ(again.pos(), QPoint(40, 50));
}

// The rows a grid shows, cell texts separated by "|".
QStringList gridRows(const QTableView& grid)
{
    // Gives one string per row with its cells joined by "|", so an empty cell shows as two bars
    // side by side, as in "EGLL||1".
    QStringList rows;
    const QAbstractItemModel* model = grid.model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList gridTitles(const QTableView& grid)
{
    QStringList titles;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        titles << grid.model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

TEST_F(AnalysisWindowsTest, RoutesWindowListsEachDirectionAsARouteAndDestinationsByArrivals)
{
    struct Case
    {
        const char* what;
        nalvor::ReportLauncher launcher;
        QString caption;
        int helpContext;
        QStringList titles;
        QStringList rows;
    };
    // EGKB to EGLL counts the flights of 10 January 2024 and 5 April 2025, the later one giving
    // the last date. EGLL as a destination counts 3, since the 6 April flight without a departure
    // still arrives there.
    const Case cases[] = {
        {"routes", nalvor::ReportLauncher::Routes, QStringLiteral(" Routes Flown 01/01/2024 - 31/12/2025"),
         370, latin({"Departure", "Arrival", "No. of Flights", "Last Flight"}),
         // The flight without a departure place is no route; one without an arrival place is.
         latin({"EGKB|EGLL|2|05/04/2025", "EGKB|LOCAL|1|01/03/2024", "EGLL||1|07/04/2025",
                "EGLL|EGKB|1|01/02/2024"})},
        {"destinations", nalvor::ReportLauncher::Destinations,
         QStringLiteral(" Destinations 01/01/2024 - 31/12/2025"), 380,
         latin({"Destination", "No. of Flights", "Last Flight"}),
         latin({"EGKB|1|01/02/2024", "EGLL|3|06/04/2025", "LOCAL|1|01/03/2024"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launch(c.launcher, QDate(2024, 1, 1), QDate(2025, 12, 31), QStringLiteral("FormRoutes"),
               [&c](QDialog& dialog) {
                   auto& form = static_cast<TFormRoutes&>(dialog);
                   EXPECT_EQ(FormRoutes, &form);
                   EXPECT_EQ(form.windowTitle(), ReportTitle + c.caption);
                   EXPECT_EQ(form.property("helpContext").toInt(), c.helpContext);
                   EXPECT_TRUE(form.wwDBGrid1->isEnabled());
                   EXPECT_EQ(gridTitles(*form.wwDBGrid1), c.titles);
                   EXPECT_EQ(gridRows(*form.wwDBGrid1), c.rows);
                   // The navigator moves the grid's row.
                   form.NavButtons[3]->click();
                   EXPECT_EQ(form.wwDBGrid1->currentIndex().row(), int(c.rows.size()) - 1);
                   form.NavButtons[0]->click();
                   EXPECT_EQ(form.wwDBGrid1->currentIndex().row(), 0);
               });
        EXPECT_EQ(FormRoutes, nullptr);
    }
}

TEST_F(AnalysisWindowsTest, RoutesWindowOfAnEmptyRangeShowsNoRows)
{
    for (auto launcher : {nalvor::ReportLauncher::Routes, nalvor::ReportLauncher::Destinations}) {
        launch(launcher, QDate(2020, 1, 1), QDate(2020, 12, 31), QStringLiteral("FormRoutes"),
               [](QDialog& dialog) {
                   auto& form = static_cast<TFormRoutes&>(dialog);
                   EXPECT_EQ(form.wwDBGrid1->model()->rowCount(), 0);
                   form.NavButtons[2]->click();
               });
    }
}

// Places group by their exact text, sorted as SQL sorts texts (capitals first), and a missing arrival
// place is a group of its own before the empty one; a flight without a type is no flight counted
// but its date is still the last one of its route. AB to C and A to BC are two routes.
TEST_F(AnalysisWindowsTest, RoutesGroupPlacesByTheirExactTextAndCountOnlyTypedFlights)
{
    FormDM->nxDatabase1.execute(
        QStringLiteral("INSERT INTO LOGBOOK1 (DATE, DEP, REGIST, TYPE, CAT, \"FROM\", \"TO\", CAPT) VALUES "
                       "('2026-01-02', '08:00', 'G-AAAA', 'PA28', 'FSP', 'EGKB', 'EGLL', 'SELF'), "
                       "('2026-03-04', '08:00', 'G-AAAA', NULL, 'FSP', 'EGKB', 'EGLL', 'SELF'), "
                       "('2026-01-05', '08:00', 'G-AAAA', 'PA28', 'FSP', 'EGKB', NULL, 'SELF'), "
                       "('2026-01-06', '08:00', 'G-AAAA', 'PA28', 'FSP', 'EGKB', '', 'SELF'), "
                       "('2026-02-01', '08:00', 'G-AAAA', 'PA28', 'FSP', 'egkb', 'EGLL', 'SELF'), "
                       "('2026-05-05', '08:00', 'G-AAAA', NULL, 'FSP', 'EGLL', 'EGKB', 'SELF'), "
                       "('2026-06-01', '08:00', 'G-AAAA', 'PA28', 'FSP', 'EGLL', 'egll', 'SELF'), "
                       "('2026-07-01', '08:00', 'G-AAAA', 'PA28', 'FSP', 'AB', 'C', 'SELF'), "
                       "('2026-07-02', '08:00', 'G-AAAA', 'PA28', 'FSP', 'A', 'BC', 'SELF')"));
    struct Case
    {
        const char* what;
        nalvor::ReportLauncher launcher;
        QStringList rows;
    };
    // EGKB to EGLL has a typed flight on 2 January and an untyped one on 4 March, so it counts 1
    // yet shows 04/03/2026. EGLL as a destination counts the typed flights from EGKB and egkb, 2.
    // The destinations list no row for a missing or empty arrival place.
    const Case cases[] = {
        {"routes", nalvor::ReportLauncher::Routes,
         latin({"A|BC|1|02/07/2026", "AB|C|1|01/07/2026", "EGKB||1|05/01/2026", "EGKB||1|06/01/2026",
                "EGKB|EGLL|1|04/03/2026", "EGLL|EGKB|0|05/05/2026", "EGLL|egll|1|01/06/2026",
                "egkb|EGLL|1|01/02/2026"})},
        {"destinations", nalvor::ReportLauncher::Destinations,
         latin({"BC|1|02/07/2026", "C|1|01/07/2026", "EGKB|0|05/05/2026", "EGLL|2|04/03/2026",
                "egll|1|01/06/2026"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launch(c.launcher, QDate(2026, 1, 1), QDate(2026, 12, 31), QStringLiteral("FormRoutes"),
               [&c](QDialog& dialog) {
                   EXPECT_EQ(gridRows(*static_cast<TFormRoutes&>(dialog).wwDBGrid1), c.rows);
               });
    }
}

// The range is bound, never part of the SQL text; printing follows what the window shows; closing
// closes both queries.
TEST_F(AnalysisWindowsTest, RoutesWindowPrintsItsKindAndClosesItsQueries)
{
    struct Case
    {
        nalvor::ReportLauncher launcher;
        const char* kind;
        TReportId id;
    };
    const Case cases[] = {{nalvor::ReportLauncher::Routes, "routes", riRoutes},
                          {nalvor::ReportLauncher::Destinations, "destinations", riDestinations}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The final true scripts the output dialog that the print button opens and rejects it.
        launch(
            c.launcher, QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("FormRoutes"),
            [&c](QDialog& dialog) {
                auto& form = static_cast<TFormRoutes&>(dialog);
                // DataSource1 gives the query the grid shows.
                nalvor::db::Query* shown = form.DataSource1();
                ASSERT_NE(shown, nullptr);
                // The dates are bound as parameters, so the year never appears in the SQL text and
                // sdate holds the range's first day.
                EXPECT_FALSE(shown->sql().contains(QStringLiteral("2024")));
                EXPECT_EQ(shown->param(QStringLiteral("sdate")).toDate(), QDate(2024, 1, 1));
                // Even with the output dialog cancelled, ReportId names the report of the window's
                // kind.
                form.pr->click();
                EXPECT_EQ(ReportId, c.id);
                form.show();
                // cl closes the window by accepting it, and both queries close with it.
                form.cl->click();
                EXPECT_FALSE(form.nxQuery1->isOpen());
                EXPECT_FALSE(form.nxQuery2->isOpen());
                EXPECT_EQ(form.result(), QDialog::Accepted);
            },
            QString(), true);
    }
}

TEST(ApproachCellText, LinesUpTheSimulatorCountAsASecondColumn)
{
    struct Case
    {
        qint64 aircraft, simulator;
        const char* text;
    };
    // The gap before the simulator count is five spaces before two digits and seven before one,
    // whatever the aircraft count's width, as "3     12" and "12     10" show.
    const Case cases[] = {
        {3, 12, "3     12"}, {3, 4, "3       4"}, {0, 0, "0       0"}, {12, 10, "12     10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(nalvor::approachCellText(c.aircraft, c.simulator), QString::fromLatin1(c.text));
    }
}

// Approaches of December 2024 and January 2025 in aircraft and the simulator; a flight without the
// approach flag counts none.
TEST_F(AnalysisWindowsTest, ApproachesWindowShowsEachMonthAcrossTheYearEnd)
{
    FormDM->nxDatabase1.execute(QStringLiteral(
        "INSERT INTO LOGBOOK1 (DATE, DEP, REGIST, TYPE, CAT, \"FROM\", \"TO\", CAPT, I_A, ILS1, VOR, NDB, "
        "GPS) "
        "VALUES ('2024-12-20', '08:00', 'G-AAAA', 'PA28', 'FSP', 'EGKB', 'EGLL', 'SELF', 1, 3, 1, 0, 0), "
        "('2025-01-05', '08:00', 'G-AAAA', 'PA28', 'FSP', 'EGLL', 'EGKB', 'SELF', 1, 0, 0, 2, 4), "
        "('2025-01-06', '08:00', 'G-AAAA', 'PA28', 'FSP', 'EGKB', 'EGLL', 'SELF', 0, 5, 0, 0, 0)"));
    FormDM->nxDatabase1.execute(QStringLiteral(
        "INSERT INTO LOGBOOK4 (DATE, TYPE, CAT, DUR, I_A, ILS1, SRA, PAR) VALUES "
        "('2024-12-21', 'FNPT', 'SIM', 60, 1, 12, 0, 0), ('2025-01-10', 'FNPT', 'SIM', 60, 1, 0, 4, 1)"));
    launch(nalvor::ReportLauncher::InstrumentApproaches, QDate(2024, 11, 1), QDate(2025, 2, 28),
           QStringLiteral("FormInsApp"), [](QDialog& dialog) {
               auto& form = static_cast<TFormInsApp&>(dialog);
               EXPECT_EQ(FormInsApp, &form);
               EXPECT_EQ(form.windowTitle(),
                         ReportTitle + QStringLiteral(" Inst. Approaches 01/11/2024 - 28/02/2025"));
               const QStringList titles = latin({"ILS", "VOR", "NDB", "SRA", "PAR", "GPS", "TOTAL"});
               for (int i = 0; i < 7; ++i)
                   EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Label%1").arg(i + 1))->text(),
                             titles[i]);
               // One column per month from November to February; the first and last have no
               // flights.
               ASSERT_EQ(form.DrawGrid1->columnCount(), 4);
               EXPECT_EQ(form.DrawGrid1->rowCount(), 8);
               // Rows: heading, ILS, VOR, NDB, SRA, PAR, GPS, TOTAL; aircraft then simulator.
               const QStringList none(7, QStringLiteral("0       0"));
               // December has aircraft ILS 3 and VOR 1 and simulator ILS 12, totals 4 and 12.
               // January has NDB 2 and GPS 4 from the flagged flight; the 6 January flight's 5 ILS
               // carry no flag and count none. The simulator adds SRA 4 and PAR 1, totals 6 and 5.
               const QStringList expected[] = {
                   QStringList{QStringLiteral("11/24")} + none,
                   latin({"12/24", "3     12", "1       0", "0       0", "0       0", "0       0",
                          "0       0", "4     12"}),
                   latin({"1/25", "0       0", "0       0", "2       0", "0       4", "0       1",
                          "4       0", "6       5"}),
                   QStringList{QStringLiteral("2/25")} + none,
               };
               for (int c = 0; c < 4; ++c) {
                   SCOPED_TRACE(c);
                   QStringList shown;
                   // Rows are read down each month's column, heading first.
                   for (int r = 0; r < 8; ++r)
                       shown << form.CellText(r, c);
                   EXPECT_EQ(shown, expected[c]);
               }
           });
    EXPECT_EQ(FormInsApp, nullptr);
    // The window's period data is emptied when it closes.
    EXPECT_TRUE(PeriodArray.empty());
}

// The grid is as wide as its columns up to six months, then a fixed width that scrolls past seven.
TEST_F(AnalysisWindowsTest, ApproachesGridWidthFollowsTheNumberOfMonths)
{
    struct Case
    {
        QDate to;
        int columns;
        int width;
        bool scrolls;
    };
    const Case cases[] = {{QDate(2020, 3, 31), 3, 183, false},
                          {QDate(2020, 7, 31), 7, 428, false},
                          {QDate(2020, 9, 30), 9, 428, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        launch(nalvor::ReportLauncher::InstrumentApproaches, QDate(2020, 1, 1), c.to,
               QStringLiteral("FormInsApp"), [&c](QDialog& dialog) {
                   auto& form = static_cast<TFormInsApp&>(dialog);
                   EXPECT_EQ(form.DrawGrid1->columnCount(), c.columns);
                   EXPECT_EQ(form.DrawGrid1->width(), c.width);
                   EXPECT_EQ(form.DrawGrid1->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.scrolls);
                   // An empty range shows zeros.
                   EXPECT_EQ(form.CellText(7, 0), QStringLiteral("0       0"));
               });
    }
}

TEST_F(AnalysisWindowsTest, ApproachesWindowPrintsTheApproachesReport)
{
    // The launcher leaves its range in the globals, and the window built next prints from that
    // range.
    launch(nalvor::ReportLauncher::InstrumentApproaches, QDate(2024, 1, 1), QDate(2024, 3, 31),
           QStringLiteral("FormInsApp"),
           [](QDialog& dialog) { EXPECT_EQ(dialog.property("helpContext").toInt(), 340); });
    // The window as the launcher left it, printed to a file.
    TFormInsApp form;
    const QStringList pages = PdfOutput().print(*form.pr);
    EXPECT_EQ(ReportId, riInstrumentApproaches);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Instrument Approaches 01/01/2024 - 31/03/2024")));
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("1/24 +2/24 +3/24"))));
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("TOTAL( +0){6}"))))
        << pages[0].toStdString();
}

// Each row title stands level with its row's counts and apart from the grid.
TEST_F(AnalysisWindowsTest, ApproachRowTitlesStandBesideTheirRows)
{
    launch(nalvor::ReportLauncher::InstrumentApproaches, QDate(2024, 1, 1), QDate(2024, 3, 31),
           QStringLiteral("FormInsApp"), [](QDialog&) {});
    TFormInsApp form;
    form.show();
    // The grid's left edge in the form's coordinates, against which each title's right edge is
    // measured.
    const int gridLeft = form.DrawGrid1->mapTo(&form, QPoint(0, 0)).x();
    const int countHeight = QFontMetrics(form.DrawGrid1->font()).height();
    // Grid row 0 is the heading, so grid row r has its title in Label[r - 1].
    for (int row = 1; row <= 7; ++row) {
        const QLabel* title = form.Label[row - 1];
        SCOPED_TRACE(title->text().toStdString());
        // The counts are drawn 2 pixels below the row's top.
        const int rowTop =
            form.DrawGrid1->viewport()->mapTo(&form, QPoint(0, form.DrawGrid1->rowViewportPosition(row))).y();
        // The middle of the counts' text in form coordinates: the row's top, plus the 2-pixel
        // inset, plus half a line of the grid's font.
        const int countsMiddle = rowTop + 2 + countHeight / 2;
        const QRect text = title->contentsRect();
        const int textHeight = title->fontMetrics().height();
        const int textTop =
            title->alignment() & Qt::AlignTop ? text.top() : text.top() + (text.height() - textHeight) / 2;
        const int titleMiddle = title->mapTo(&form, QPoint(0, textTop)).y() + textHeight / 2;
        // The two middles may differ by one pixel, from the halving of heights.
        EXPECT_LE(std::abs(titleMiddle - countsMiddle), 1) << titleMiddle << " against " << countsMiddle;
        const int textRight = title->mapTo(&form, QPoint(text.right(), 0)).x();
        // The title's text ends at least 4 pixels left of the grid.
        EXPECT_GE(gridLeft - textRight, 4);
    }
}

} // namespace

// ---- hours report --------------------------------------------------------------------------------

namespace {

// Flights of the hours and types tests, far from the fixture's own years: date, type, day P1, night
// P1, day P1/s, day co-pilot, day dual, night dual, IFR, cost; -1 stores NULL.
struct TimedFlight
{
    const char* date;
    const char* type;
    int dp1, np1, dp2, dp3, dp4, np4, inst, cost;
};

void insertFlights(std::initializer_list<TimedFlight> flights)
{
    // A negative value stands for NULL, so the column is bound as a null variant.
    const auto orNull = [](int v) { return v < 0 ? QVariant() : QVariant(v); };
    // DDUR and NDUR are the sums of the non-null columns, so a -1 counts as 0. A nullptr type is
    // stored as NULL.
    for (const TimedFlight& f : flights)
        FormDM->nxDatabase1.execute(
            QStringLiteral(
                "INSERT INTO LOGBOOK1 (DATE, DEP, REGIST, TYPE, CAT, CAPT, DP1, NP1, DP2, DP3, DP4, "
                "NP4, INST, COST, DDUR, NDUR) VALUES (:date, '08:00', 'G-AAAA', :type, 'FSP', 'SELF', "
                ":dp1, :np1, :dp2, :dp3, :dp4, :np4, :inst, :cost, :ddur, :ndur)"),
            {{QStringLiteral("date"), QString::fromLatin1(f.date)},
             {QStringLiteral("type"), f.type ? QVariant(QString::fromLatin1(f.type)) : QVariant()},
             {QStringLiteral("dp1"), orNull(f.dp1)},
             {QStringLiteral("np1"), orNull(f.np1)},
             {QStringLiteral("dp2"), orNull(f.dp2)},
             {QStringLiteral("dp3"), orNull(f.dp3)},
             {QStringLiteral("dp4"), orNull(f.dp4)},
             {QStringLiteral("np4"), orNull(f.np4)},
             {QStringLiteral("inst"), orNull(f.inst)},
             {QStringLiteral("cost"), orNull(f.cost)},
             {QStringLiteral("ddur"),
              std::max(f.dp1, 0) + std::max(f.dp2, 0) + std::max(f.dp3, 0) + std::max(f.dp4, 0)},
             {QStringLiteral("ndur"), std::max(f.np1, 0) + std::max(f.np4, 0)}});
}

void selectRange(QChar kind, const QDate& from, const QDate& to)
{
    ReportKind = kind;
    StartDate = from;
    EndDate = to;
}

QStringList column(const TFormHrsRep& form, int c)
{
    QStringList cells;
    // The kRows cells of one period column, from the heading row down.
    for (int r = 0; r < TFormHrsRep::kRows; ++r)
        cells << form.CellText(r, c);
    return cells;
}

} // namespace

TEST_F(AnalysisWindowsTest, AnnualHoursWindowShowsEachYearOfTheRangeAndChartsItsTotals)
{
    insertFlights({{"2009-06-01", "PA28", 90, 0, 0, 0, 0, 0, 0, 1234},
                   {"2010-02-01", "PA28", 0, 30, 0, 0, 0, 0, 0, 0},
                   // null durations but its night P1
                   {"2010-05-01", "PA28", -1, 15, -1, -1, -1, -1, -1, -1}});
    // The currency that currencyForCosts gives replaces the one in force until the launch ends;
    // the Costs label shows its sign.
    const nalvor::CurrencyFormat keptCurrency = nalvor::Formats().currency;
    nalvor::Formats().currency = *nalvor::currencyForCosts(1);
    launch(nalvor::ReportLauncher::AnnualHours, QDate(2009, 3, 15), QDate(2011, 5, 10),
           QStringLiteral("FormHrsRep"), [](QDialog& dialog) {
               auto& form = static_cast<TFormHrsRep&>(dialog);
               EXPECT_EQ(FormHrsRep, &form);
               EXPECT_EQ(form.windowTitle(),
                         ReportTitle + QStringLiteral(" Annual Hours 15/03/2009 - 10/05/2011"));
               // Three columns for 2009, 2010 and 2011, with the range's partial years included.
               ASSERT_EQ(form.DrawGrid1->columnCount(), 3);
               EXPECT_EQ(form.DrawGrid1->width(), 153);
               EXPECT_EQ(form.DrawGrid1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
               EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("label3"))->text(),
                         QStringLiteral("Day Co-pilot"));
               // The pound sign comes from the currency set above.
               EXPECT_EQ(form.Label[13]->text(), QStringLiteral("Costs(\u00A3)"));
               // Day P1 and the total in decimal hours in seven places, the costs in five.
               const QStringList year2009 = column(form, 0);
               EXPECT_EQ(year2009[0], QStringLiteral("2009"));
               // 2009's 90 minutes of day P1 are 1.5 hours. 2010's night P1 is 30 + 15 = 45
               // minutes, 0.75 shown as 0.8, with the third flight's nulls counting as 0.
               EXPECT_EQ(year2009[1], QStringLiteral("    1.5"));
               EXPECT_EQ(year2009[5], QStringLiteral("    0.0"));
               EXPECT_EQ(year2009[14], QStringLiteral(" 1234"));
               EXPECT_EQ(year2009[15], QStringLiteral("    1.5"));
               EXPECT_EQ(column(form, 1)[5], QStringLiteral("    0.8"));
               EXPECT_EQ(column(form, 1)[1], QStringLiteral("    0.0"));
               EXPECT_EQ(column(form, 1)[15], QStringLiteral("    0.8"));
               EXPECT_EQ(column(form, 2)[14], QStringLiteral("    0"));
               // The total of 90 + 45 = 135 minutes is 2.25 hours, shown as 2.3.
               EXPECT_EQ(form.Edit1->text(), QStringLiteral("2.3"));
               EXPECT_EQ(form.Chart->shownLabels(),
                         (QStringList{QStringLiteral("09"), QStringLiteral("10"), QStringLiteral("11")}));
               // Whole hours: 1.5 and 0.75 round up; the axis leaves room for the rounded bar.
               EXPECT_EQ(form.Chart->shownValues(0), (std::vector<double>{2, 1, 0}));
               EXPECT_GE(form.Chart->valueAxisMax(), 2);
           });
    nalvor::Formats().currency = keptCurrency;
    EXPECT_EQ(FormHrsRep, nullptr);
    EXPECT_TRUE(PeriodArray.empty());
}

// The engine rows of the hours report split every flight between them: a category whose second
// letter is "S" is single-engine, any other (a glider, a simulator, none) multi-engine, so the two rows
// add up to the total. Figures are worked out here from the flights, apart from the program's rules,
// and checked in the window and on the printed table, in both duration forms and both period kinds.
TEST_F(AnalysisWindowsTest, HoursEngineRowsAddUpToTheTotalInTheWindowAndOnThePage)
{
    struct CategoryFlight
    {
        const char* cat;
        int minutes; // day P1
    };
    const CategoryFlight flights[] = {{"FSP", 60}, {"FGG", 30}, {"SIM", 40}, {"", 45}};
    int single = 0, multi = 0;
    for (const CategoryFlight& f : flights) {
        const QString cat = QString::fromLatin1(f.cat);
        (cat.size() >= 2 && cat[1] == u'S' ? single : multi) += f.minutes;
        FormDM->nxDatabase1.execute(
            QStringLiteral(
                "INSERT INTO LOGBOOK1 (DATE, DEP, REGIST, TYPE, CAT, CAPT, DP1, DDUR, NDUR) VALUES "
                "('2015-06-10', '08:00', 'G-AAAA', 'PA28', :cat, 'SELF', :m, :m, 0)"),
            {{QStringLiteral("cat"), cat}, {QStringLiteral("m"), f.minutes}});
    }
    const int total = single + multi;
    ASSERT_EQ(single, 60);
    ASSERT_EQ(total, 175);
    // Single is 60 minutes, multi is 30 + 40 + 45 = 115, and the total is 175. In hours and
    // minutes that is 1:00, 1:55 and 2:55. In tenths it is (600 + 30) / 60 = 10, (1150 + 30) / 60
    // = 19 and (1750 + 30) / 60 = 29, so 1.0, 1.9 and 2.9.
    const auto shown = [](int minutes, bool hhmm) {
        if (hhmm)
            return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
        const int tenths = (minutes * 10 + 30) / 60; // a half away from zero
        return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
    };
    struct Case
    {
        nalvor::ReportLauncher launcher;
        QDate from, to;
        bool hhmm;
        int output; // the table (id 110) or the table and its chart (id 112)
    };
    const Case cases[] = {
        {nalvor::ReportLauncher::AnnualHours, QDate(2015, 1, 1), QDate(2015, 12, 31), true, 0},
        {nalvor::ReportLauncher::AnnualHours, QDate(2015, 1, 1), QDate(2015, 12, 31), false, 2},
        {nalvor::ReportLauncher::MonthlyHours, QDate(2015, 6, 1), QDate(2015, 7, 31), true, 2},
        {nalvor::ReportLauncher::MonthlyHours, QDate(2015, 6, 1), QDate(2015, 7, 31), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            (c.from.toString(Qt::ISODate) + (c.hhmm ? QStringLiteral(" H:MM") : QStringLiteral(" decimal")))
                .toStdString());
        TimeInHHMM = c.hhmm;
        const PdfOutput pdf;
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormDatSel"), [&](QDialog&) {
            dates->FDate->setDate(c.from);
            dates->TDate->setDate(c.to);
            dates->OKBtn->click();
        });
        dialogs.expectForm(QStringLiteral("FormHrsRep"), [&](QDialog& dialog) {
            auto& form = static_cast<TFormHrsRep&>(dialog);
            // The first column holds June; a second month, if any, is empty.
            const QStringList period = column(form, 0);
            // Row 9 holds the single-engine figure, row 10 the multi-engine figure and row 15 the
            // total.
            EXPECT_EQ(period[9].trimmed(), shown(single, c.hhmm));
            EXPECT_EQ(period[10].trimmed(), shown(multi, c.hhmm));
            EXPECT_EQ(period[15].trimmed(), shown(total, c.hhmm));
            EXPECT_EQ(form.Edit1->text(), shown(total, c.hhmm));
            form.pr->click();
        });
        // The second date selection is the output choice that the print button asks for.
        dialogs.expectForm(QStringLiteral("FormDatSel"), [&](QDialog&) {
            dates->RadioItems[c.output]->setChecked(true);
            dates->OKBtn->click();
        });
        pdf.expect(dialogs);
        window->ReportLauncherClick(c.launcher);
        EXPECT_EQ(ReportId, c.output == 0 ? riHoursTable : riHoursTableChart);
        EXPECT_EQ(dialogs.pendingCount(), 0);
        const QStringList pages = pdf.pages();
        ASSERT_EQ(pages.size(), 1);
        // Monthly rows carry the empty July after June's figure, shown as zero in the same
        // duration form.
        const QString months = c.launcher == nalvor::ReportLauncher::MonthlyHours
                                   ? QStringLiteral(" +") + QRegularExpression::escape(shown(0, c.hhmm))
                                   : QString();
        for (const auto& [title, minutes] : {std::pair{QStringLiteral("Single-engine"), single},
                                             std::pair{QStringLiteral("Multi-engine"), multi},
                                             std::pair{QStringLiteral("Total Flying Hrs"), total}}) {
            const QRegularExpression row(title + QStringLiteral(" +") +
                                         QRegularExpression::escape(shown(minutes, c.hhmm)) + months +
                                         QStringLiteral("\\n"));
            EXPECT_TRUE(pages[0].contains(row)) << title.toStdString() << "\n" << pages[0].toStdString();
        }
        // The total also appears after the table, in the same duration form.
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Total Flying Hours: ") + shown(total, c.hhmm)));
    }
}

// A date stored in another form than yyyy-mm-dd (by something other than this program) still
// falls in the month its text names: the number of its first four characters and of its sixth and
// seventh, counted as SQL counts characters. "2016", an e acute (two bytes in UTF-8) and "03" lies
// between the range's ends and names March.
TEST_F(AnalysisWindowsTest, MonthlyHoursPlaceEachDateByTheNumbersItsTextStartsWith)
{
    insertFlights({{"2016-1", "PA28", 45, 0, 0, 0, 0, 0, 0, 0},
                   {"2016-02-10 08:00", "PA28", 30, 0, 0, 0, 0, 0, 0, 0},
                   {"2016-1-20", "PA28", 60, 0, 0, 0, 0, 0, 0, 0},
                   {"2016-11", "PA28", 120, 0, 0, 0, 0, 0, 0, 0},
                   {"2016\xe9"
                    "03",
                    "PA28", 15, 0, 0, 0, 0, 0, 0, 0}});
    TimeInHHMM = true;
    launch(nalvor::ReportLauncher::MonthlyHours, QDate(2016, 1, 1), QDate(2017, 1, 31),
           QStringLiteral("FormHrsRep"), [](QDialog& dialog) {
               auto& form = static_cast<TFormHrsRep&>(dialog);
               ASSERT_EQ(form.DrawGrid1->columnCount(), 13);
               QStringList dayP1;
               for (int c = 0; c < 13; ++c)
                   dayP1 << column(form, c)[1].trimmed();
               // January holds 45 + 60 = 105 minutes, 1:45, from "2016-1" and "2016-1-20", whose
               // sixth and seventh characters are "1" and "1-". November's 2:00 comes from
               // "2016-11". The five flights total 270 minutes, 4:30.
               EXPECT_EQ(dayP1, latin({"1:45", "0:30", "0:15", "0:00", "0:00", "0:00", "0:00", "0:00", "0:00",
                                       "0:00", "2:00", "0:00", "0:00"}));
               EXPECT_EQ(form.Edit1->text(), QStringLiteral("4:30"));
           });
}

TEST_F(AnalysisWindowsTest, HoursCellsFollowTheDurationForm)
{
    struct Case
    {
        bool hoursAndMinutes;
        int slot;
        qint64 value;
        const char* text;
    };
    // Decimal cells are padded on the left to seven characters and cost cells to five, so 2057.6
    // gets one space. Other cells in hours and minutes come unpadded.
    const Case cases[] = {
        {false, nalvor::period::kDay, 90, "    1.5"},     {true, nalvor::period::kDay, 90, "1:30"},
        {false, nalvor::period::kTotal, 0, "    0.0"},    {true, nalvor::period::kTotal, 65, "1:05"},
        {false, nalvor::period::kCosts, 1234, " 1234"},   {true, nalvor::period::kCosts, 0, "    0"},
        {false, nalvor::period::kIfr, 123456, " 2057.6"}, // past seven places nothing is cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(nalvor::periodCellText(c.slot, c.value, c.hoursAndMinutes, u'.'),
                  QString::fromLatin1(c.text));
    }
    // The decimal separator is an argument, so a comma gives "1,5".
    EXPECT_EQ(nalvor::periodCellText(nalvor::period::kDay, 90, false, u','), QStringLiteral("    1,5"));
}

// Fourteen months scroll in a fixed width; the chart shows them ten to a page, and as a pie all at
// once with a legend of at most a tenth as many rows.
TEST_F(AnalysisWindowsTest, MonthlyHoursWindowPagesItsChart)
{
    insertFlights(
        {{"2009-01-10", "PA28", 60, 0, 0, 0, 0, 0, 0, 0}, {"2010-02-10", "PA28", 125, 0, 0, 0, 0, 0, 0, 0}});
    selectRange(u'M', QDate(2009, 1, 1), QDate(2010, 2, 28));
    TFormHrsRep form;
    EXPECT_EQ(form.windowTitle(), ReportTitle + QStringLiteral(" Monthly Hours 01/01/2009 - 28/02/2010"));
    EXPECT_EQ(form.property("helpContext").toInt(), 320);
    // Fourteen columns, from January 2009 to February 2010.
    EXPECT_EQ(form.DrawGrid1->columnCount(), 14);
    EXPECT_EQ(form.DrawGrid1->width(), 510);
    EXPECT_EQ(form.DrawGrid1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    nalvor::chart::Chart& chart = *form.Chart;
    EXPECT_EQ(chart.pageCount(), 2);
    // The first page shows ten months; January 2009's 60 minutes make 1 hour.
    EXPECT_EQ(chart.shownValues(0), (std::vector<double>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    form.ChartPageNavigator1->Last->click();
    // The last page starts at month 10 and shows the remaining 4; February 2010's 125 minutes
    // round to 2.
    EXPECT_EQ(chart.pageWindow(), (nalvor::chart::PageWindow{10, 4}));
    EXPECT_EQ(chart.shownLabels(), (QStringList{QStringLiteral("11/09"), QStringLiteral("12/09"),
                                                QStringLiteral("1/10"), QStringLiteral("2/10")}));
    EXPECT_EQ(chart.shownValues(0), (std::vector<double>{0, 0, 0, 2}));

    // Choosing the chart view disables its own menu item and enables the table's.
    form.MFTableChartClick(1);
    EXPECT_FALSE(form.MFChart->isEnabled());
    EXPECT_TRUE(form.MFTable->isEnabled());
    struct Case
    {
        nalvor::chart::SeriesKind kind;
        int pages;
        bool legend;
    };
    const Case cases[] = {{nalvor::chart::SeriesKind::Pie, 1, true},
                          {nalvor::chart::SeriesKind::Line, 2, false},
                          {nalvor::chart::SeriesKind::Area, 2, false},
                          {nalvor::chart::SeriesKind::Bar, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Each chart kind starts on its first page; only the pie has a single page and a legend.
        form.RzToolButton1Click(int(c.kind));
        EXPECT_EQ(chart.kind(), c.kind);
        EXPECT_EQ(chart.pageCount(), c.pages);
        EXPECT_EQ(chart.page(), 0);
        EXPECT_EQ(chart.legendVisible(), c.legend);
    }
}

TEST_F(AnalysisWindowsTest, HoursPieOfThreeYearsOfMonthsKeepsItsLegendToFourRows)
{
    selectRange(u'M', QDate(2007, 1, 1), QDate(2009, 12, 31));
    for (int m = 0; m < 36; ++m) {
        const QString date = QDate(2007, 1, 15).addMonths(m).toString(Qt::ISODate);
        FormDM->nxDatabase1.execute(
            QStringLiteral("INSERT INTO LOGBOOK1 (DATE, TYPE, DP1, DDUR) VALUES (:d, 'PA28', "
                           ":m, :m)"),
            {{QStringLiteral("d"), date}, {QStringLiteral("m"), 60 * (m + 1)}});
    }
    TFormHrsRep form;
    form.RzToolButton4->click();
    form.Chart->resize(300, 300); // narrow: without the limit every month would take a row
    form.Chart->rebuildNow();
    EXPECT_EQ(form.Chart->pieSlices().size(), 36u);
    // Thirty-six months, a tenth of which is 3.6, give a legend of four rows.
    EXPECT_EQ(form.Chart->legendRows(), 4);
}

TEST_F(AnalysisWindowsTest, HoursWindowPrintsTheChosenOutputAndRestoresItsChart)
{
    // 24 years from 1990, and no flight of the fixture falls in them.
    selectRange(u'A', QDate(1990, 1, 1), QDate(2013, 12, 31));
    TFormHrsRep form;
    // The chart is moved to its second page, so the print must start from the first page and then
    // put the second back.
    form.ChartPageNavigator1->Next->click();
    struct Case
    {
        int choice;
        const char* report;
        TReportId id;
        qsizetype pages;
    };
    // 24 years: blocks of 10, 10 and 4 years, two blocks or slices a page, or one block and its chart.
    const Case cases[] = {{0, "riHoursTable", riHoursTable, 2},
                          {1, "riHoursChart", riHoursChart, 2},
                          {2, "riHoursTableChart", riHoursTableChart, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormDatSel"), [&](QDialog&) {
            EXPECT_TRUE(DatSelPrintMode);
            EXPECT_EQ(dates->windowTitle(), QStringLiteral("Select Report Print Options:"));
            EXPECT_FALSE(dates->DateGroup->isVisibleTo(dates.get()));
            EXPECT_TRUE(dates->RadioItems[0]->isChecked());
            // The print starts from the first page of periods.
            EXPECT_EQ(form.Chart->page(), 0);
            dates->RadioItems[c.choice]->setChecked(true);
            dates->OKBtn->click();
        });
        const PdfOutput pdf;
        pdf.expect(dialogs);
        form.pr->click();
        EXPECT_EQ(ReportId, c.id);
        EXPECT_EQ(dialogs.pendingCount(), 0);
        const QStringList pages = pdf.pages();
        ASSERT_EQ(pages.size(), c.pages);
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Annual Hours")));
        // Every output except the chart alone ends with the total flying hours.
        EXPECT_EQ(pages.back().contains(QStringLiteral("Total Flying Hours:")), c.id != riHoursChart);
        // After printing, the window is back on its first tab, with the chart on page 1 and its
        // screen page size.
        EXPECT_EQ(form.PageControl1->currentIndex(), 0);
        EXPECT_EQ(form.Chart->page(), 1);
        EXPECT_EQ(form.Chart->maxPointsPerPage(), TFormHrsRep::kPointsPerPage);
        EXPECT_EQ(form.Chart->chart3DPercent(), 15);
    }
}

// ---- hours by type -------------------------------------------------------------------------------

// Worked out by hand; the second PA28 flight has null durations, which count as 0 and keep the rest
// of the flight in the sums.
//   B737: four capacities of 30 minutes each, 2:00 in all;
//   C152: 20 day co-pilot, 90 day dual, 45 night dual;
//   PA28: 60 + 59 day P1, 60 night P1, 30 IFR.
TEST_F(AnalysisWindowsTest, TypesWindowShowsEachTypeWithItsColumnTotalsAndChart)
{
    insertFlights({{"2019-01-10", "PA28", 60, 0, 0, 0, 0, 0, 30, 0},
                   {"2019-01-20", "PA28", 59, 60, -1, -1, -1, -1, -1, -1},
                   {"2019-02-01", "C152", -1, 0, 0, 0, 90, 45, 0, 0},
                   {"2019-02-02", "C152", 0, 0, 0, 20, 0, 0, 0, 0},
                   {"2019-03-05", "B737", 30, 0, 30, 30, 30, 0, 0, 0},
                   {"2019-03-06", nullptr, 100, 0, 0, 0, 0, 0, 0, 0}});
    struct Case
    {
        bool hoursAndMinutes;
        QStringList pa28;
        QStringList footer;
    };
    // For the decimal PA28 row: day P1 of 119 minutes shows 2.0, night P1 of 60 shows 1.0, IFR of
    // 30 shows 0.5, and the total of 179 shows 3.0. The footer total is 179 + 155 + 120 = 454
    // minutes, 7.57 shown as 7.6 or 7:34. The untyped flight's 100 minutes count in no row.
    const Case cases[] = {
        {false, latin({"PA28", "2.0", "0.0", "0.0", "0.0", "1.0", "0.0", "0.0", "0.0", "0.5", "3.0"}),
         latin({"", "    2.5", "    0.5", "    0.8", "    2.0", "    1.0", "    0.0", "    0.0", "    0.8",
                "    0.5", "    7.6"})},
        {true,
         latin({"PA28", "    1:59", "    0:00", "    0:00", "    0:00", "    1:00", "    0:00", "    0:00",
                "    0:00", "    0:30", "    2:59"}),
         latin({"", "2:29", "0:30", "0:50", "2:00", "1:00", "0:00", "0:00", "0:45", "0:30", "7:34"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hoursAndMinutes);
        TimeInHHMM = c.hoursAndMinutes;
        launch(nalvor::ReportLauncher::AircraftTypes, QDate(2019, 1, 1), QDate(2019, 12, 31),
               QStringLiteral("FormTypes"), [&c](QDialog& dialog) {
                   auto& form = static_cast<TFormTypes&>(dialog);
                   EXPECT_EQ(FormTypes, &form);
                   EXPECT_EQ(form.windowTitle(), QStringLiteral(" Aircraft Types 01/01/2019 - 31/12/2019"));
                   EXPECT_EQ(form.TypeCount, 3);
                   // Rows come in type order, B737, C152, PA28, so PA28 is row 2.
                   ASSERT_EQ(form.wwDBGrid1->rowCount(), 3);
                   QStringList pa28, footer;
                   for (int col = 0; col < 11; ++col) {
                       pa28 << form.wwDBGrid1->item(2, col)->text();
                       footer << form.footerText(col);
                       if (col > 0) {
                           // Each footer cell after the first shows in the footer grid what
                           // footerText gives.
                           EXPECT_EQ(form.wwDBGrid1Footer->item(0, col)->text(), form.footerText(col));
                       }
                   }
                   EXPECT_EQ(pa28, c.pa28);
                   EXPECT_EQ(footer, c.footer);
               });
    }
    EXPECT_EQ(FormTypes, nullptr);
    // Closing the window sets TypesChartMax back to 0.
    EXPECT_EQ(TypesChartMax, 0);
}

TEST_F(AnalysisWindowsTest, TypesChartShowsWholeHoursPerCapacityAndNeverClipsAStack)
{
    insertFlights({{"2019-01-10", "PA28", 60, 0, 0, 0, 0, 0, 30, 0},
                   {"2019-01-20", "PA28", 59, 60, -1, -1, -1, -1, -1, -1},
                   {"2019-02-01", "C152", -1, 0, 0, 0, 90, 45, 0, 0},
                   {"2019-02-02", "C152", 0, 0, 0, 20, 0, 0, 0, 0},
                   {"2019-03-05", "B737", 30, 0, 30, 30, 30, 0, 0, 0}});
    selectRange(u'T', QDate(2019, 1, 1), QDate(2019, 12, 31));
    TFormTypes form;
    form.MFChart->trigger();
    EXPECT_EQ(form.PageControl1->currentIndex(), 1);
    EXPECT_FALSE(form.MFChart->isEnabled());
    EXPECT_TRUE(form.MFTable->isEnabled());
    nalvor::chart::Chart& chart = *form.Chart;
    EXPECT_EQ(chart.shownLabels(),
              (QStringList{QStringLiteral("\nB737"), QStringLiteral("C152"), QStringLiteral("\nPA28")}));
    // Whole hours per series and type. P1 counts day and night, so PA28 has 119 + 60 = 179
    // minutes, 3 hours, and B737's 30 minutes round to 1. C152's 135 minutes of dual make 2 and
    // its 20 minutes as co-pilot make 0.
    const std::vector<double> expected[] = {{1, 0, 3}, {1, 0, 0}, {1, 0, 0}, {1, 2, 0}};
    for (int s = 0; s < TFormTypes::kChartSeries; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(chart.shownValues(s), expected[s]);
    }
    // The largest type is 2:59, so the window asks for 3.3 hours; B737's four rounded parts stack to 4.
    EXPECT_FLOAT_EQ(TypesChartMax, float(179.0 / 60 * 1.1));
    EXPECT_DOUBLE_EQ(chart.valueAxisMax(), 4);
    form.S2Click(3);
    EXPECT_EQ(TypesMultiBar, 3);
    EXPECT_EQ(chart.barStyle(), nalvor::chart::BarStyle::Stacked100);
    // In the stacked-to-100 style the axis runs to 100, whatever the hours.
    EXPECT_DOUBLE_EQ(chart.valueAxisMax(), 100);

    // A pie of P1 gathers the types under five hours into one slice.
    form.P1Click(0);
    EXPECT_EQ(chart.kind(), nalvor::chart::SeriesKind::Pie);
    EXPECT_EQ(chart.title(), QStringLiteral("P1 Hours"));
    ASSERT_EQ(chart.pieSlices().size(), 1u);
    EXPECT_EQ(chart.pieSlices()[0].label, QStringLiteral("Other < 5"));
    // B737's 1, C152's 0 and PA28's 3 whole hours of P1 make the slice's 4, since every type is
    // under five hours.
    EXPECT_DOUBLE_EQ(chart.pieSlices()[0].value, 4);
    form.P1Click(3);
    EXPECT_EQ(chart.title(), QStringLiteral("Dual Hours"));
    EXPECT_EQ(chart.pieSeries(), 3);
    form.S2Click(1);
    EXPECT_EQ(chart.kind(), nalvor::chart::SeriesKind::Bar);
    EXPECT_EQ(chart.barStyle(), nalvor::chart::BarStyle::Side);
    EXPECT_EQ(chart.pieSeries(), 0); // every series is back
}

TEST_F(AnalysisWindowsTest, TypesWindowOfAnEmptyRangeShowsZerosAndAnEmptyChart)
{
    selectRange(u'T', QDate(2019, 1, 1), QDate(2019, 12, 31));
    TFormTypes form;
    EXPECT_EQ(form.TypeCount, 0);
    EXPECT_EQ(form.wwDBGrid1->rowCount(), 0);
    // The total footer reads zero with no types listed.
    EXPECT_EQ(form.footerText(10), QStringLiteral("    0.0"));
    form.MFChart->trigger();
    // The chart tab shows, empty; the menu is left as it was.
    EXPECT_EQ(form.PageControl1->currentIndex(), 1);
    EXPECT_TRUE(form.MFChart->isEnabled());
    EXPECT_FALSE(form.MFTable->isEnabled());
    EXPECT_EQ(form.Chart->shownValues(0), std::vector<double>{});
    EXPECT_GT(form.Chart->valueAxisMax(), 0);
    // The empty chart still renders to an image.
    EXPECT_FALSE(form.Chart->toImage(QSize(400, 300)).isNull());
}

TEST_F(AnalysisWindowsTest, TypesWindowPrintsTenTypesAPageAndReturnsToSix)
{
    // Nine types with one hour of day P1 each.
    for (const char* type : {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"})
        insertFlights({{"2019-05-01", type, 60, 0, 0, 0, 0, 0, 0, 0}});
    selectRange(u'T', QDate(2019, 1, 1), QDate(2019, 12, 31));
    TFormTypes form;
    form.MFTableChartClick(1);
    // On screen the chart shows six types a page, so nine make two pages, and the second holds
    // three starting at index 6.
    EXPECT_EQ(form.Chart->pageCount(), 2);
    EXPECT_EQ(form.Chart->shownValues(0).size(), 6u);
    form.ChartPageNavigator1->Next->click();
    EXPECT_EQ(form.Chart->pageWindow(), (nalvor::chart::PageWindow{6, 3}));
    ScriptedDialogs dialogs;
    dialogs.expectForm(QStringLiteral("FormDatSel"), [&](QDialog&) {
        // While the output choice is asked for, the chart already holds the print page size and is
        // on its first page.
        EXPECT_EQ(form.Chart->maxPointsPerPage(), TFormTypes::kPrintPointsPerPage);
        EXPECT_EQ(form.Chart->page(), 0);
        dates->RadioItems[1]->setChecked(true);
        dates->OKBtn->click();
    });
    const PdfOutput pdf;
    pdf.expect(dialogs);
    form.pr->click();
    EXPECT_EQ(ReportId, riTypesChart);
    // At ten types a page in print, all nine fit on one page.
    EXPECT_EQ(pdf.pages().size(), 1);
    EXPECT_EQ(form.PageControl1->currentIndex(), 1); // the chart tab it showed
    // Afterwards the screen page size and the second page come back.
    EXPECT_EQ(form.Chart->maxPointsPerPage(), TFormTypes::kPointsPerPage);
    EXPECT_EQ(form.Chart->page(), 1);
}

// Holding the left button on a point shows its label, its whole hours and the series, above the
// pointer; letting go takes the mark away.
TEST_F(AnalysisWindowsTest, ChartShowsTheValueOfTheHeldPointAboveThePointer)
{
    // 119 minutes on the B737, which round to 2 whole hours.
    insertFlights({{"2019-03-05", "B737", 119, 0, 0, 0, 0, 0, 0, 0}});
    selectRange(u'T', QDate(2019, 1, 1), QDate(2019, 12, 31));
    TFormTypes types;
    types.MFTableChartClick(1);
    selectRange(u'A', QDate(2019, 1, 1), QDate(2019, 12, 31));
    TFormHrsRep hours;
    struct Case
    {
        nalvor::ChartReportWindow* form;
        bool view3D;
        QString text;
        int above;
        int height;
    };
    const Case cases[] = {
        {&types, true, QStringLiteral("B737\n2 P1 Hours"), 48, 45},
        {&types, false, QStringLiteral("B737\n2 P1 Hours"), 53, 45},
        {&hours, true, QStringLiteral("19\n2 Hours"), 32, 32},
        {&hours, false, QStringLiteral("19\n2 Hours"), 40, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.above);
        // Button 5 is toggled only when its state differs from the 3D view the case asks for.
        if (c.form->RzToolButton5->isChecked() != c.view3D)
            c.form->RzToolButton5->click();
        // Holds the left button on the first point of series 0, with the pointer at (200, 150).
        c.form->ChartClickSeries(0, 0, QPoint(200, 150), Qt::LeftButton);
        const auto& mark = c.form->Chart->clickedMark();
        ASSERT_TRUE(mark.has_value());
        EXPECT_EQ(mark->text, c.text);
        // The mark's centre sits straight above the pointer, at a distance that depends on the
        // chart and on the 3D view.
        EXPECT_EQ(mark->centre, QPoint(200, 150 - c.above));
        EXPECT_EQ(mark->box.height(), c.height);
        // Releasing the right button leaves the mark; only releasing the left one clears it.
        c.form->ChartMouseUp(QPoint(200, 150), Qt::RightButton);
        EXPECT_TRUE(c.form->Chart->clickedMark().has_value());
        c.form->ChartMouseUp(QPoint(200, 150), Qt::LeftButton);
        EXPECT_FALSE(c.form->Chart->clickedMark().has_value());
    }
}
