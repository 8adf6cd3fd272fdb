// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatorPages.h"
#include "PrintJob.h"
#include "RunFixture.h"
#include "core/Clock.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/ReportStart.h"
#include "printing/SelectionDialog.h"
#include "report/ReportDump.h"
#include "simulator/SimulatorEditor.h"
#include "support/ReferenceFile.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using nalvor::report::textDump;
using nalvor::test::expectMatchesReference;
using nalvor::ui::MsgKind;
using nalvor::ui::ScriptedDialogs;

namespace {

// Sixty sessions, one every other day from 3 January 2023: three device types, a session of no
// time, landings by day on every third and by night on every fifth, a long remark on one.
class SimulatorPagesTest : public nalvor::test::MainWindowFixture
{
protected:
    // The clock is fixed at 1 March 2026, so any date the pages take from today is the same on
    // every run.
    const nalvor::ScopedClock fixedClock{QDate(2026, 3, 1)};

    void SetUp() override
    {
        // The base fixture runs first, because it provides FormDM, its database and the main
        // window used below.
        MainWindowFixture::SetUp();
        auto& db = FormDM->nxDatabase1;
        // Sixty LOGBOOK4 rows are inserted. The type cycles FNPT, B737, A320 by i % 3, and the
        // code cycles UK-100 to UK-102. Every fourth session is an LPC. Session 5 lasts 0 minutes
        // and the others last 45 + i. There are two day landings when i % 3 == 0 and one night
        // landing when i % 5 == 0.
        for (int i = 0; i < 60; ++i) {
            const char* types[] = {"FNPT", "B737", "A320"};
            db.execute(
                QStringLiteral("INSERT INTO LOGBOOK4 (DATE, TYPE, CODE, TEST, DUR, DLDG, NLDG, REMARKS) "
                               "VALUES (:date, :type, :code, :test, :dur, :dldg, :nldg, :remarks)"),
                {{QStringLiteral("date"), sessionDate(i)},
                 {QStringLiteral("type"), QString::fromLatin1(types[i % 3])},
                 {QStringLiteral("code"), QStringLiteral("UK-%1").arg(100 + i % 3)},
                 {QStringLiteral("test"), i % 4 == 0 ? QStringLiteral("LPC") : QStringLiteral("IR PRACTICE")},
                 {QStringLiteral("dur"), i == 5 ? 0 : 45 + i},
                 {QStringLiteral("dldg"), i % 3 == 0 ? 2 : 0},
                 {QStringLiteral("nldg"), i % 5 == 0 ? 1 : 0},
                 {QStringLiteral("remarks"), i == 7 ? QStringLiteral("Engine failure after take-off and "
                                                                     "a go-around")
                                                    : QStringLiteral("Session %1").arg(i)}});
        }
        // These are shared globals that the printers read. Each test resets them: times print as
        // hh:mm, the date goes on the page, numbering starts at 1, there is no left waste and no
        // brought-forward totals.
        TimeInHHMM = true;
        PrintDatePage = true;
        FirstPageNo = 1;
        PrinterLeftWaste = 0;
        BroughtForward = {};
        // FormMain is pointed at the fixture's window, and FormSel at the new selection dialog, so
        // the print path reaches these instances.
        FormMain = window.get();
        editor = std::make_unique<TFormSim>();
        sel = std::make_unique<TFormSel>();
        FormSel = sel.get();
        // The printer list hook is replaced by one that returns no printers. The original is kept
        // here and restored in TearDown.
        m_savedPrinters = nalvor::reports::ReportSystem::printerNames;
        nalvor::reports::ReportSystem::printerNames = [] { return QStringList(); };
    }

    void TearDown() override
    {
        // TearDown restores the hook first, then releases the dialog, the editor and the base
        // fixture, in the reverse order of SetUp.
        nalvor::reports::ReportSystem::printerNames = m_savedPrinters;
        sel.reset();
        editor.reset();
        MainWindowFixture::TearDown();
    }

    // Session i falls 2·i days after 3 January 2023. For example, session 10 is 23 January and
    // session 59 is 1 May 2023.
    static QDate sessionDate(int i) { return QDate(2023, 1, 3).addDays(2 * i); }

    // The print selection of the simulator window as the pilot runs it, into a PDF file; returns
    // the pages as pdftotext reads them.
    // outcome scripts what follows the selection.
    QStringList printThroughSelection(const QDate& from, const QDate& to, const QString& marginCm,
                                      const std::function<void(ScriptedDialogs&)>& outcome)
    {
        // The scripted dialogs are answered in order. First the selection form gets its dates and
        // margin and OK is clicked. Then print setup sends the output to the PDF. Then the outcome
        // adds whatever follows.
        ScriptedDialogs dialogs;
        const QString pdf = out.filePath(QStringLiteral("sessions.pdf"));
        // Any PDF left by an earlier call is removed, so a refused job returns no pages.
        QFile::remove(pdf);
        dialogs.expectForm(QStringLiteral("FormSel"), [this, from, to, marginCm](QDialog&) {
            sel->FPDate->setDate(from);
            sel->TPDate->setDate(to);
            // Selecting all the text first makes the typed margin replace the field's text instead
            // of adding to it.
            sel->wwDBEdit2->selectAll();
            QTest::keyClicks(sel->wwDBEdit2, marginCm);
            sel->OKBtn->click();
        });
        dialogs.expectForm(QStringLiteral("FormPrintSetup"), nalvor::test::pdfOutputTo(pdf));
        outcome(dialogs);
        // Caller must choose the job before ShowModal, which runs the scripted forms in turn.
        TFormSel::Caller(scPrintSimulatorRecords);
        sel->ShowModal();
        // Every scripted dialog must have been consumed.
        EXPECT_EQ(dialogs.pendingCount(), 0);
        return QFile::exists(pdf) ? nalvor::test::pdfPages(pdf) : QStringList();
    }

    QTemporaryDir out;
    std::unique_ptr<TFormSim> editor;
    std::unique_ptr<TFormSel> sel;
    // This holds the printer list hook saved in SetUp.
    std::function<QStringList()> m_savedPrinters;
};

TEST_F(SimulatorPagesTest, PagesShowTheSessionsTheirTotalsAndTheTotalsCarriedIn)
{
    // From the eleventh session: the ten before it are carried onto the first page.
    StartDate = sessionDate(10);
    EndDate = sessionDate(59);
    // The editor's table is limited to the same range before SimulatorTotals runs. The request is
    // then built after the globals above are set.
    editor->nxTable1->setRange({StartDate}, {EndDate});
    SimulatorTotals(u'P');
    ReportId = riSimulatorRecords;
    nalvor::reports::ReportRequest request = nalvor::reports::requestFromSelection(riSimulatorRecords);
    nalvor::report::ReportCanvas canvas(nalvor::report::PageSetup::a4(true));
    nalvor::reports::ReportSystem1Print(canvas, request);
    canvas.finish();
    // The session lines, each page's totals and the running totals, checked by hand once.
    expectMatchesReference(QStringLiteral("reports/simulator-from-session-11.txt"),
                           textDump(*canvas.sharedDocument()));
    // The printer stores the font size it used back into the request.
    EXPECT_EQ(request.printFontSize, 8);
}

TEST_F(SimulatorPagesTest, SelectionPrintsEverySessionOnceInOrderAndClearsTheCarriedTotals)
{
    const QStringList pages = printThroughSelection(
        sessionDate(10), sessionDate(59), QStringLiteral("1.1"),
        [](ScriptedDialogs& dialogs) { dialogs.expectProgressOk(QStringLiteral("Printing Completed!")); });
    ASSERT_GE(pages.size(), 2);
    const QString text = pages.join(QString());
    // Every session of the range once, in date order; none before it.
    qsizetype previous = -1;
    // Session 7 is skipped because its long remark replaces "Session 7". The \b in the pattern
    // stops "Session 1" from matching inside "Session 10" to "Session 19".
    for (int i = 0; i < 60; ++i) {
        if (i == 7)
            continue; // the long remark
        SCOPED_TRACE(i);
        const QRegularExpression session(QStringLiteral("Session %1\\b").arg(i));
        // Sessions 10 to 59 must appear exactly once, and sessions 0 to 9 never.
        EXPECT_EQ(text.count(session), i >= 10 ? 1 : 0);
        const qsizetype at = text.indexOf(session);
        if (i >= 10) {
            // A strictly increasing position on the page means the sessions print in date order.
            EXPECT_GT(at, previous);
            previous = at;
        }
    }
    // Every page repeats the report title and the brought-forward line.
    for (const QString& page : pages) {
        EXPECT_TRUE(page.contains(QStringLiteral("Synthetic Training Devices Session Records")));
        EXPECT_TRUE(page.contains(QStringLiteral("Total from Previous Pages:")));
    }
    // A completed job leaves no carried totals and clears the editor table's range.
    EXPECT_EQ(BroughtForward, TBroughtForward{}); // nothing carried into the next job
    EXPECT_FALSE(editor->nxTable1->hasRange());
}

// A 2.5 cm margin still prints. An 8 cm margin is refused with a message and no PDF is written. In
// both cases the carried totals end up cleared.
TEST_F(SimulatorPagesTest, MarginThatPushesTheTableOffThePaperIsRefused)
{
    struct Case
    {
        const char* marginCm;
        bool prints;
    } cases[] = {{"2.5", true}, {"8", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marginCm);
        const QStringList pages = printThroughSelection(
            sessionDate(0), sessionDate(3), QString::fromLatin1(c.marginCm), [&c](ScriptedDialogs& dialogs) {
                if (c.prints)
                    dialogs.expectProgressOk(QStringLiteral("Printing Completed!"));
                else
                    dialogs.expectMessage(QStringLiteral("pushes the simulator records off this paper"));
            });
        EXPECT_EQ(!pages.isEmpty(), c.prints);
        EXPECT_EQ(BroughtForward, TBroughtForward{});
    }
}

// The range lies years after the last session, so only the "nothing to print" message follows and
// no PDF is written.
TEST_F(SimulatorPagesTest, RangeWithoutSessionsPrintsNothing)
{
    EXPECT_TRUE(printThroughSelection(QDate(2030, 1, 1), QDate(2030, 2, 1), QStringLiteral("1.1"),
                                      [](ScriptedDialogs& dialogs) {
                                          dialogs.expectMessage(QStringLiteral("There is nothing to print"));
                                      })
                    .isEmpty());
}

} // namespace
