// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunFixture.h"
#include "aircraft/AircraftEditor.h"
#include "aircraft/PerformanceEditor.h"
#include "aircraft/UnitsDialog.h"
#include "airports/AirportsEditor.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/DateSelectionDialog.h"
#include "printing/SelectionDialog.h"
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using nalvor::HelpRouter;
using nalvor::ui::MsgKind;
using nalvor::ui::ScriptedDialogs;

TEST(HelpRouter, ContextNumbersMapToPagesOfTheHelpFolder)
{
    nalvor::test::TempDataFolder program;
    // The router gets the help folder of a fresh program folder.
    const HelpRouter router(program.file(QStringLiteral("help")));
    // Page paths are built from the context number as "<number>.html" inside the help folder.
    EXPECT_EQ(router.pageForContext(120), program.file(QStringLiteral("help/120.html")));
    EXPECT_EQ(router.indexPage(), program.file(QStringLiteral("help/index.html")));
}

TEST(HelpRouter, MissingPageIsReportedNotIgnored)
{
    nalvor::test::TempDataFolder program;
    const HelpRouter router(program.file(QStringLiteral("help")));
    ScriptedDialogs dialogs;
    // The two warnings are queued in the order the two calls below raise them.
    dialogs.expectMessage(MsgKind::Warning, QStringLiteral("Help topic 310 is not available."));
    dialogs.expectMessage(MsgKind::Warning, QStringLiteral("The help index is not available."));
    router.showContext(310);
    router.showIndex();
    // Zero pending means each missing page raised its warning instead of failing silently.
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

namespace {

// The main window's help commands serve every window. The run's program folder has no help pages,
// so each request for a page names the topic it asked for.
class HelpKeyTest : public nalvor::test::MainWindowFixture
{
protected:
    // F1 as the pilot presses it: in the active window, on the control that has the focus.
    static void pressF1(QWidget& form)
    {
        form.show();
        // Making the form the active window is what lets the key reach it as a user's key press
        // would.
        QApplication::setActiveWindow(&form);
        QWidget* focus = QApplication::focusWidget();
        // The key goes to the focused control when it lies inside the form, otherwise to the form
        // itself, so the help request comes from wherever focus really is.
        QTest::keyClick(focus && focus->window() == &form ? focus : &form, Qt::Key_F1);
    }
};

} // namespace

TEST_F(HelpKeyTest, F1OpensTheHelpOfTheWindowItIsPressedIn)
{
    TFormFlRec flights;
    TFormAct aircraft;
    TFormPerf performance(QStringLiteral("G-AAAA"));
    TFormUnits units;
    TFormAirports airports;
    struct Case
    {
        const char* name;
        QWidget* window;
        // Each of the three pages of the flight editor has its own help topic (130, 200, 215), so
        // the page must be chosen before F1 is pressed.
        int flightPage; // the page the flight editor shows, or -1
        int context;
    };
    const Case cases[] = {
        {"main window", window.get(), -1, 120},  {"flight record page", &flights, 0, 130},
        {"flight table page", &flights, 1, 200}, {"cumulative hours page", &flights, 2, 215},
        {"aircraft editor", &aircraft, -1, 140}, {"performance editor", &performance, -1, 230},
        {"performance units", &units, -1, 230},  {"airport editor", &airports, -1, 131},
    };
    // The flight editor's page is switched only for its own cases; the other windows are used as
    // they are.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.flightPage >= 0)
            flights.SetActivePage(c.flightPage);
        // Each case gets its own scripted dialogs, so a warning that never came is reported under
        // that case's trace.
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Warning,
                              QStringLiteral("Help topic %1 is not available.").arg(c.context));
        pressF1(*c.window);
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
}

// The selection dialogs' help follows the report or selection they serve, as their Help button does.
TEST_F(HelpKeyTest, F1InTheSelectionDialogsOpensTheHelpOfTheirSelection)
{
    TFormSel selection;
    // The shared FormSel pointer must name this dialog while the cases run; it is set back to null
    // at the end so it does not outlive the local dialog.
    FormSel = &selection;
    TFormDatSel dates;
    struct Case
    {
        const char* name;
        QDialog* dialog;
        // Only the selection dialog's cases use the mode, and only the date dialog's cases use the
        // letter; the unused one is left empty.
        TSelCaller mode;       // of the selection dialog
        char16_t reportLetter; // that opens the date dialog
        int context;
    };
    const Case cases[] = {
        {"total hours", &selection, scTotalHours, 0, 300},
        {"print flight records", &selection, scPrintFlightRecords, 0, 132},
        {"print signature records", &selection, scPrintSignatureRecords, 0, 202},
        {"find flight records", &selection, scFindFlightRecords, 0, 600},
        {"print simulator records", &selection, scPrintSimulatorRecords, 0, 225},
        {"annual hours dates", &dates, {}, u'A', 310},
        {"monthly hours dates", &dates, {}, u'M', 320},
        {"instrument approaches dates", &dates, {}, u'I', 340},
        {"aircraft types dates", &dates, {}, u'T', 360},
        {"routes dates", &dates, {}, u'R', 370},
        {"destinations dates", &dates, {}, u'D', 380},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dialog == &selection) {
            // The mode is set before FormShow, because the dialog takes its help topic from the
            // mode it is shown in.
            TFormSel::Caller(c.mode);
            selection.FormShow();
        } else {
            // The date dialog takes its topic from the shared report letter, for example 'M' gives
            // topic 320.
            ReportKind = QChar(c.reportLetter);
            dates.FormShow();
        }
        const QString expected = QStringLiteral("Help topic %1 is not available.").arg(c.context);
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Warning, expected);
        pressF1(*c.dialog);
        EXPECT_EQ(dialogs.pendingCount(), 0);
        // The Help button asks for the same page.
        dialogs.expectMessage(MsgKind::Warning, expected);
        c.dialog->findChild<QPushButton*>(QStringLiteral("HelpBtn"))->click();
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
    FormSel = nullptr;
}

namespace {

// Returns an empty string when the page cannot be opened, which the test below reports as "no
// page".
QString helpPage(const QString& name)
{
    QFile file(QDir(QStringLiteral(NALVOR_HELP_FOLDER)).filePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList linksOf(const QString& html)
{
    QStringList links;
    // Only double-quoted href values are captured; the pattern is compiled once for all calls.
    static const QRegularExpression href(QStringLiteral(R"re(href\s*=\s*"([^"]*)")re"));
    for (const QRegularExpressionMatch& m : href.globalMatch(html))
        links << m.captured(1);
    return links;
}

} // namespace

TEST(HelpPages, EveryContextTheProgramAsksForHasItsPageInTheIndex)
{
    // The list of every help context the program asks for.
    QList<int> contexts(nalvor::help::kContexts.begin(), nalvor::help::kContexts.end());
    // The selection dialogs ask for the page of their report's letter.
    for (const nalvor::help::ReportKindHelp& entry : nalvor::help::kReportKindContexts) {
        // Each report letter must map to its listed topic, and that topic must also be among the
        // program's contexts.
        EXPECT_EQ(nalvor::help::contextForReportKind(QChar(entry.kind)), entry.context);
        EXPECT_TRUE(contexts.contains(entry.context)) << "letter " << char(entry.kind);
    }
    const QStringList indexLinks = linksOf(helpPage(QStringLiteral("index.html")));
    for (const int context : contexts) {
        SCOPED_TRACE(context);
        const QString name = QString::number(context) + QStringLiteral(".html");
        const QString page = helpPage(name);
        EXPECT_FALSE(page.isEmpty()) << "no page";
        EXPECT_TRUE(page.contains(QStringLiteral("<h1>"))) << "no heading";
        // The index must link to the bare file name, such as "310.html".
        EXPECT_TRUE(indexLinks.contains(name)) << "not in the index";
    }
}

TEST(HelpPages, EveryLinkInsideTheHelpFolderResolves)
{
    const QDir folder(QStringLiteral(NALVOR_HELP_FOLDER));
    // Only the .html files directly inside the help folder are checked.
    const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
    for (const QString& name : pages) {
        for (QString link : linksOf(helpPage(name))) {
            SCOPED_TRACE((name + QStringLiteral(" -> ") + link).toStdString());
            // Links to web pages or mail addresses are outside the help folder and are skipped.
            if (link.startsWith(QStringLiteral("https://")) || link.startsWith(QStringLiteral("mailto:")))
                continue;
            // Drops the anchor: "120.html#units" becomes "120.html", and "#top" becomes empty,
            // which points into the same page.
            link = link.section(u'#', 0, 0);
            // A link resolves when it is empty or names a file relative to the help folder.
            EXPECT_TRUE(link.isEmpty() || folder.exists(link));
        }
    }
}
