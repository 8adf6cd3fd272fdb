// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/MainWindow.h"
#include "ReportIds.h"
#include "RunFixture.h"
#include "aircraft/AircraftEditor.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "forms/FormErrors.h"
#include "forms/SharedState.h"
#include "printing/DateSelectionDialog.h"
#include "printing/SelectionDialog.h"
#include "support/FileOwner.h"
#include "support/QtPrinters.h"
#include "support/SettingsSaveFailures.h"
#include "support/TempDataFolder.h"

#include "Catalogue.h"
#include "Formats.h"
#include "TableFiles.h"
#include "core/Clock.h"
#include "db/DbError.h"
#include "ini/IniFile.h"
#include "ini/IniSaveFault.h"
#include "report/ReportDocument.h"
#include "ui/DateEdit.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;
using nalvor::ui::ScriptedDialogs;

namespace {

// Reads a whole file for comparing its bytes before and after a run; a file that cannot be opened
// reads as an empty array, which the tests treat as a failure where they need content.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives each report launcher the name the recorder writes after "report ", so a case such as
// "report TotalHours" matches the enumerator of the same name.
QString launcherName(nalvor::ReportLauncher launcher)
{
    using nalvor::ReportLauncher;
    switch (launcher) {
    case ReportLauncher::TotalHours:
        return QStringLiteral("TotalHours");
    case ReportLauncher::AnnualHours:
        return QStringLiteral("AnnualHours");
    case ReportLauncher::MonthlyHours:
        return QStringLiteral("MonthlyHours");
    case ReportLauncher::InstrumentApproaches:
        return QStringLiteral("InstrumentApproaches");
    case ReportLauncher::CheckFlights:
        return QStringLiteral("CheckFlights");
    case ReportLauncher::AircraftTypes:
        return QStringLiteral("AircraftTypes");
    case ReportLauncher::Routes:
        return QStringLiteral("Routes");
    case ReportLauncher::Destinations:
        return QStringLiteral("Destinations");
    case ReportLauncher::SignatureRecords:
        return QStringLiteral("SignatureRecords");
    }
    // Reached only for a value outside the listed enumerators; the recorded call then ends in an
    // empty name and matches no case.
    return {};
}

// A fresh data folder with its data module and settings file, and a main window whose commands
// into other windows only record that they were asked for.
class MainWindowTest : public nalvor::test::RunFixture
{
protected:
    // Update checks, expiries and backup reminders count from one fixed day.
    const nalvor::ScopedClock fixedClock{QDate(2026, 3, 1)};

    // The fixture's own set-up comes first, then the settings file is opened, so every test starts
    // with settings it can read and change.
    void SetUp() override
    {
        RunFixture::SetUp();
        InitUserSettings();
    }

    void TearDown() override
    {
        // The window goes first: its destruction saves the settings file, and that must happen
        // before the fixture's own tear-down.
        window.reset();
        RunFixture::TearDown();
    }

    // Each command only appends a short text to calls, so a test checks which targets were
    // reached, and in what order, by comparing that list.
    nalvor::MainCommands recorder()
    {
        nalvor::MainCommands c;
        c.indexBuild = [this] { calls << QStringLiteral("indexBuild"); };
        c.repairDatabase = [this] { calls << QStringLiteral("repair"); };
        c.backup = [this](nalvor::BackupCommand b) {
            calls << (b == nalvor::BackupCommand::Restore ? QStringLiteral("restore")
                                                          : QStringLiteral("backup"));
        };
        // The flag is written as a number, 0 or 1, which gives the "internal 0" and "internal 1"
        // the cases expect.
        c.internalBackupRestore = [this](bool b) { calls << QStringLiteral("internal %1").arg(b); };
        c.updateWizard = [this] { calls << QStringLiteral("update"); };
        c.preferences = [this] { calls << QStringLiteral("preferences"); };
        c.handheldReview = [this] { calls << QStringLiteral("handheld"); };
        c.print = [this](TReportId id) {
            // The report id is written as its constant's name, so riDualCheckStamps records "print
            // riDualCheckStamps".
            calls << QStringLiteral("print ") +
                         QString::fromUtf16(nalvor::reports::reportIdInfo(id)->constant);
        };
        c.report = [this](nalvor::ReportLauncher l) { calls << QStringLiteral("report ") + launcherName(l); };
        c.editor = [this](nalvor::Editor e) {
            calls << QStringLiteral("editor ") + QString::fromLatin1(nalvor::editorInfo(e).form);
        };
        c.calculator = [this] { calls << QStringLiteral("calculator"); };
        return c;
    }

    // The main window of a run that follows an orderly one: no rebuild and no update question.
    void openAfterCleanExit()
    {
        // The clean-exit flag up means no rebuild, and a check date 30 days ahead means no update
        // question, so the window opens without dialogs.
        UserSettings().setNalClose(true);
        UserSettings().setCheckUpdate(nalvor::today().addDays(30));
        UserSettings().setLookupDate(QDate(2000, 1, 1));
        window = std::make_unique<TFormMain>(recorder());
    }

    // Ends the run as the program does (the window takes the settings file with it) and opens the
    // settings again as the next start would.
    void endRun()
    {
        // Destroying the window saves the settings; clearing the pilot name and opening the
        // settings again gives the next window what a new start would read.
        window.reset();
        PilotName.clear();
        InitUserSettings();
    }

    // A fresh settings object each time, so every check reads what UserSettings holds at that
    // moment.
    nalvor::Settings settings() { return UserSettings(); }

    std::unique_ptr<TFormMain> window;
    QStringList calls;
};

} // namespace

// A first run finds the clean-exit flag down, so it rebuilds first and only then asks about the
// update; the Yes answer makes the update wizard the second call.
TEST_F(MainWindowTest, FirstRunRebuildsTheTablesThenOffersTheUpdate)
{
    ScriptedDialogs dialogs;
    dialogs
        .expectMessage(
            MsgKind::Information,
            QStringLiteral(
                "Nalvor did not close down correctly last time. Your data tables will now be rebuilt."))
        .expectMessage(MsgKind::Confirmation, QStringLiteral("Check for a free update"), MsgResult::Yes);
    // The two messages must come in this order; the scripted dialogs check each against the next
    // expected one.
    window = std::make_unique<TFormMain>(recorder());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("indexBuild"), QStringLiteral("update")}));

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Nalvor Main Menu"));
    EXPECT_EQ(nalvor::Formats().shortDateFormat, QStringLiteral("dd/mm/yyyy")); // Country 44 by default
    EXPECT_EQ(settings().readText(QStringLiteral("DateFormat"), {}), QStringLiteral("dd/mm/yyyy"));
    // The start moves the next update prompt 90 days on: from the fixed day 2026-03-01 that is
    // 2026-05-30.
    EXPECT_EQ(settings().checkUpdate(), nalvor::today().addDays(90));
    EXPECT_FALSE(settings().nalClose());
    // No handheld companion is configured, so its menu item stays hidden.
    EXPECT_FALSE(window->MPalmRecs->isVisible());
}

// The flag is kept down for the whole run and raised only by the orderly end, so a run that is
// killed leaves it down.
TEST_F(MainWindowTest, OnlyAnOrderlyEndSetsTheCleanExitFlag)
{
    openAfterCleanExit();
    EXPECT_TRUE(calls.isEmpty());
    // While the program runs the flag is down: a crash now would leave it so.
    EXPECT_FALSE(settings().nalClose());

    endRun(); // the orderly end
    EXPECT_TRUE(settings().nalClose());
    // The orderly end also writes the main window's position.
    EXPECT_TRUE(IniFile->valueExists(QStringLiteral("Positions"), QStringLiteral("FormMain")));

    // The next start finds it and does not rebuild.
    window = std::make_unique<TFormMain>(recorder());
    EXPECT_TRUE(calls.isEmpty());

    // A start after a run that never ended in order (the flag still down) rebuilds.
    endRun();
    // Lowering the flag by hand after the orderly end stands for a run that was killed.
    settings().setNalClose(false);
    ScriptedDialogs dialogs;
    // Only the fragment is matched; the rebuild is the single call recorded.
    dialogs.expectMessage(QStringLiteral("did not close down correctly"));
    window = std::make_unique<TFormMain>(recorder());
    EXPECT_EQ(calls, QStringList{QStringLiteral("indexBuild")});
}

// Each case writes a country code and a costs code that may not parse, and the window must fall
// back to defaults for the bad ones without failing part way.
TEST_F(MainWindowTest, UnreadableCountryOrCurrencyUsesTheDefaults)
{
    struct Case
    {
        const char* country;
        const char* costs;
        QString dateFormat;
        QString currency;
    };
    // "abc" does not parse and "99999999999" does not fit an int, and both give dd/mm/yyyy; "49"
    // gives dd.mm.yyyy and "1" gives mm/dd/yyyy. Costs "99" and "x" give the system currency, "4"
    // the euro sign and "2" the dollar.
    const Case cases[] = {
        {"abc", "99", QStringLiteral("dd/mm/yyyy"), nalvor::systemCurrency().symbol},
        {"49", "x", QStringLiteral("dd.mm.yyyy"), nalvor::systemCurrency().symbol},
        {"1", "4", QStringLiteral("mm/dd/yyyy"), QStringLiteral("\u20AC")},
        {"99999999999", "2", QStringLiteral("dd/mm/yyyy"), QStringLiteral("$")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        settings().writeText(QStringLiteral("Country"), QString::fromLatin1(c.country));
        settings().writeText(QStringLiteral("Costs"), QString::fromLatin1(c.costs));
        // A check date of today makes the update question the last thing the constructor does, so
        // answering it proves that the bad values did not stop the start early.
        settings().setCheckUpdate(nalvor::today()); // the last step must still be reached
        settings().setNalClose(true);
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Check for a free update"), MsgResult::No);
        window = std::make_unique<TFormMain>(recorder());
        EXPECT_EQ(nalvor::Formats().shortDateFormat, c.dateFormat);
        EXPECT_EQ(nalvor::Formats().currency.symbol, c.currency);
        endRun();
    }
}

// Every menu action is found by its object name and triggered. The recorded call, joined with '|',
// must equal the case exactly, and an empty call means nothing may be recorded.
TEST_F(MainWindowTest, EveryMenuCommandAndButtonReachesItsTarget)
{
    openAfterCleanExit();
    struct Case
    {
        const char* name;
        // An empty call string means the action must reach no command at all.
        const char* call;    // recorded command, "" when none
        const char* message; // expected message fragment, "" when none
    };
    // The help items have no help index to open, so they only show a message; HelpContext names
    // its topic, 120.
    const Case cases[] = {
        {"Options1", "preferences", ""},
        {"Backup1", "backup", ""},
        {"Restore1", "restore", ""},
        {"InternalRestore1", "internal 0", ""},
        {"ReIndex1", "indexBuild", ""},
        {"RepairDatabase1", "repair", ""},
        {"MPalmRecs", "", ""}, // no handheld companion configured
        {"ResetWindows1", "", ""},
        {"PilotDetails1", "editor FormPilot", ""},
        {"Flightrecords1", "editor FormFlRec", ""},
        {"Simulator1", "editor FormSim", ""},
        {"ACDataTable1", "editor FormAct", ""},
        {"AirportRecords1", "editor FormAirports", ""},
        {"TotalHours1", "report TotalHours", ""},
        {"AnnualHours1", "report AnnualHours", ""},
        {"MonthlyHours1", "report MonthlyHours", ""},
        {"InstrumentApproaches1", "report InstrumentApproaches", ""},
        {"CheckFlights1", "report CheckFlights", ""},
        {"AircraftTypes1", "report AircraftTypes", ""},
        {"Routes1", "report Routes", ""},
        {"Destinations1", "report Destinations", ""},
        {"PrintDualCheckPage2", "print riDualCheckStamps", ""},
        {"LogbookCertification1", "print riLogbookCertStamps", ""},
        {"SignatureFlightRecords1", "report SignatureRecords", ""},
        {"PrintBiennialFlightReviewPage1", "print riBiennialReviewStamps", ""},
        {"AuditTable1", "editor FormAudit", ""},
        {"CheckforUpdates1", "update", ""},
        {"HelpContents1", "", "The help index is not available."},
        {"HelpTopicSearch1", "", "The help index is not available."},
        {"HelpOnHelp1", "", "The help index is not available."},
        {"HelpContext", "", "Help topic 120 is not available."},
        {"NalvorURL", "", "The help index is not available."},
        {"Calculator1", "calculator", ""},
    };
    // Names of the actions triggered, used below to find menu items that no case covers.
    QStringList reached;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* action = window->findChild<QAction*>(QString::fromLatin1(c.name));
        ASSERT_NE(action, nullptr);
        calls.clear();
        ScriptedDialogs dialogs;
        // A message is scripted only where the case names one, so an unexpected dialog shows up as
        // a failure.
        if (*c.message)
            dialogs.expectMessage(QString::fromLatin1(c.message));
        action->trigger();
        EXPECT_EQ(calls.join(u'|'), QString::fromLatin1(c.call));
        reached << action->objectName();
    }
    // The reset-windows item reaches no command; its effect is this global flag.
    EXPECT_TRUE(ResetWindows);

    // Every item of the menu bar is in the table above, apart from the two with tests of their own.
    std::function<void(QMenu*)> collect = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu()) {
                collect(a->menu());
            } else if (!a->isSeparator() && !reached.contains(a->objectName())) {
                EXPECT_TRUE(a->objectName() == QLatin1String("About") ||
                            a->objectName() == QLatin1String("ExportFlightRecords1") ||
                            a->objectName() == QLatin1String("FileExitItem"))
                    << a->objectName().toStdString() << " is not covered";
            }
        }
    };
    // Each top-level action of the menu bar is taken to carry a submenu.
    for (QAction* top : window->menuBar()->actions())
        collect(top->menu());

    // The buttons do what their menu items do.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {window->ButtonPD, "editor FormPilot"},    {window->ButtonFR, "editor FormFlRec"},
        {window->ButtonSIM, "editor FormSim"},     {window->ButtonAD, "editor FormAct"},
        {window->ButtonAP, "editor FormAirports"}, {window->Button2, "backup"},
        {window->ButtonTH, "report TotalHours"},   {window->ButtonDS, "report Destinations"},
    };
    // Each button must record the same call as its menu item; none of them shows a dialog, so no
    // dialogs are scripted here.
    for (const auto& [button, call] : buttons) {
        SCOPED_TRACE(call);
        calls.clear();
        button->click();
        EXPECT_EQ(calls.join(u'|'), QString::fromLatin1(call));
    }

    ScriptedDialogs dialogs;
    // The About form is met by the scripted dialogs, and the callback checks that its OK button is
    // shown.
    dialogs.expectForm(QStringLiteral("FormAbout"), [](QDialog& about) {
        EXPECT_TRUE(about.findChild<QPushButton*>(QStringLiteral("OKButton"))->isVisibleTo(&about));
    });
    window->About->trigger();
}

// A manual check moves the start-up prompt to 90 days from today, however the wizard ends.
TEST_F(MainWindowTest, AManualUpdateCheckMovesTheNextPromptTo90Days)
{
    // Run once with a wizard that returns and once with one that throws; both times the prompt
    // must end up 90 days ahead.
    openAfterCleanExit();
    for (const bool wizardFails : {false, true}) {
        SCOPED_TRACE(wizardFails);
        // Set 3 days ahead each time, so moving it to 90 days is seen in both runs.
        settings().setCheckUpdate(nalvor::today().addDays(3));
        window->Commands.updateWizard = [wizardFails] {
            if (wizardFails)
                throw std::runtime_error("no connection");
        };
        // The wizard's exception goes through ChkUpdsClick; the check after it still finds the new
        // date, so the date does not wait on the wizard.
        try {
            window->ChkUpdsClick();
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(settings().checkUpdate(), nalvor::today().addDays(90));
    }
}

// Through the program's own command targets: each launcher opens the selection in its mode, or the
// date dialog with its report letter and From date.
TEST_F(MainWindowTest, ReportLaunchersOpenTheirSelectionOrDateDialog)
{
    // Uses the program's standard commands, not the recorder, so the launchers open the real
    // selection and date dialogs.
    UserSettings().setNalClose(true);
    UserSettings().setCheckUpdate(nalvor::today().addDays(30));
    window = std::make_unique<TFormMain>();
    // These globals are the targets the standard commands look for; they point at locals here and
    // are set back to null at the end, as the next test asserts.
    FormMain = window.get();
    TFormSel selection;
    FormSel = &selection;
    TFormDatSel dates;
    FormDatSel = &dates;
    const QDate today = nalvor::today();
    struct Case
    {
        const char* what;
        QObject* launcher;     // a button or a menu item
        TSelCaller mode;       // of the selection dialog, when it opens
        char16_t reportLetter; // when the date dialog opens
        QDate from;
    };
    auto* signature = window->findChild<QAction*>(QStringLiteral("SignatureFlightRecords1"));
    // A report letter of 0 marks a launcher that opens the selection dialog. For the others the
    // From date counts back from the fixed day: 365 days gives 2025-03-01 for monthly hours, and
    // 182 days gives 2025-08-31 for instrument approaches.
    const Case cases[] = {
        {"total hours button", window->ButtonTH, scTotalHours, 0, {}},
        {"total hours item", window->findChild<QAction*>(QStringLiteral("TotalHours1")), scTotalHours, 0, {}},
        {"signature records item", signature, scPrintSignatureRecords, 0, {}},
        {"annual hours", window->ButtonAH, {}, u'A', FirstDate},
        {"monthly hours",
         window->findChild<QAction*>(QStringLiteral("MonthlyHours1")),
         {},
         u'M',
         today.addDays(-365)},
        {"instrument approaches", window->ButtonIA, {}, u'I', today.addDays(-182)},
        {"aircraft types", window->ButtonAT, {}, u'T', FirstDate},
        {"routes", window->ButtonRT, {}, u'R', FirstDate},
        {"destinations", window->findChild<QAction*>(QStringLiteral("Destinations1")), {}, u'D', FirstDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.launcher, nullptr);
        ScriptedDialogs dialogs;
        // The callbacks check the global mode or report letter and the From box while the dialog
        // is open; the last argument, 0, closes it as a cancel.
        if (c.reportLetter == 0) {
            // The pilot cancels the selection.
            dialogs.expectForm(
                QStringLiteral("FormSel"), [&c](QDialog&) { EXPECT_EQ(SelCaller, c.mode); }, 0);
        } else {
            dialogs.expectForm(
                QStringLiteral("FormDatSel"),
                [&c, &dates](QDialog&) {
                    EXPECT_EQ(ReportKind, QChar(c.reportLetter));
                    EXPECT_EQ(dates.FDate->date(), c.from);
                },
                0);
        }
        // Buttons are clicked and menu items triggered, so both kinds of launcher go through their
        // own signals.
        if (auto* button = qobject_cast<QPushButton*>(c.launcher))
            button->click();
        else
            static_cast<QAction*>(c.launcher)->trigger();
        // Nothing left pending shows that the launcher opened its dialog.
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
    FormDatSel = nullptr;
    FormSel = nullptr;
    FormMain = nullptr;
}

// Two setups are scripted, one for each print job below, and both are cancelled.
TEST_F(MainWindowTest, PrintCommandsReachThePrintJobById)
{
    openAfterCleanExit();
    FormMain = window.get();
    ScriptedDialogs dialogs;
    // Each job opens the output dialog; the pilot cancels.
    dialogs.expectForm(QStringLiteral("FormPrintSetup"), {}, QDialog::Rejected);
    dialogs.expectForm(QStringLiteral("FormPrintSetup"), {}, QDialog::Rejected);
    // The standard command reaches the print job through FormMain, and the window's Print does the
    // same directly; each leaves ReportId set even though the output dialog is cancelled.
    nalvor::MainCommands::standard().print(riDualCheckStamps);
    EXPECT_EQ(ReportId, riDualCheckStamps);
    window->Print(riRoutes);
    EXPECT_EQ(ReportId, riRoutes);
    FormMain = nullptr;
}

// Before the start has made the main window and the flight editor, their commands say what failed.
TEST_F(MainWindowTest, CommandsWithoutTheirWindowSayWhatFailed)
{
    // These hold only because the earlier tests set the globals back to null.
    ASSERT_EQ(FormMain, nullptr);
    ASSERT_EQ(FormFlRec, nullptr);
    ScriptedDialogs dialogs;
    dialogs
        .expectMessage(MsgKind::Error,
                       QStringLiteral("The report cannot be printed: the main window is not open."))
        .expectMessage(MsgKind::Error,
                       QStringLiteral("The flight records editor cannot be opened: it was not "
                                      "created at start-up."));
    // Each command, finding its window missing, shows an error instead of opening anything; both
    // messages must be used up.
    const nalvor::MainCommands commands = nalvor::MainCommands::standard();
    commands.print(riDualCheckStamps);
    commands.editor(nalvor::Editor::FlightRecords);
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

// The licence expires in 10 days and the medical today, so both are warned of. The instrument
// rating expires in 31 days, past the 30 warning days, so it is not. A backup 31 days old, with a
// record saved, brings the reminder.
TEST_F(MainWindowTest, ExitWarnsOfExpiriesRemindsOfBackupAndTriggersTheInternalBackup)
{
    const QDate today = nalvor::today();
    FormDM->nxDatabase1.execute(
        QStringLiteral("UPDATE LOGBOOK SET LICEXP = :lic, MEDEXP = :med, IREXP = :ir"),
        {{QStringLiteral("lic"), today.addDays(10)},
         {QStringLiteral("med"), today},
         {QStringLiteral("ir"), today.addDays(31)}});
    // Both the expiry warnings and the backup reminder count against this number of days.
    settings().setDays(30);
    settings().setBackupDate(today.addDays(-31));
    openAfterCleanExit();
    DataChanged = true; // a record was saved during the run

    ScriptedDialogs dialogs;
    dialogs
        .expectMessage(MsgKind::Warning, QStringLiteral("Your JAR Licence expires in 10 days on %1.")
                                             .arg(nalvor::Formats().formatDate(today.addDays(10))))
        .expectMessage(MsgKind::Warning, QStringLiteral("Your JAR Medical\n has expired."))
        .expectMessage(MsgKind::Confirmation, QStringLiteral("has not been backed up recently"),
                       MsgResult::Yes);
    // Answering Yes records the backup, and the saved record then brings the internal backup, in
    // that order.
    window->close();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("backup"), QStringLiteral("internal 1")}));
    // Closing also writes the program's version into the settings.
    EXPECT_EQ(settings().prodVer(), QStringLiteral(NALVOR_VERSION));
    EXPECT_FALSE(window->isVisible());
}

// None of these cases brings a dialog; a record saved during the run only starts the internal
// backup.
TEST_F(MainWindowTest, ExitWithoutChangesOrOldBackupAsksNothing)
{
    struct Case
    {
        const char* what;
        QString backupDate;
        bool dataChanged;
        QDate expectedBackupDate;
    };
    const QDate today = nalvor::today();
    // A backup 30 days old is not old enough for the reminder. Never backed up and nothing saved
    // leaves no date, while a saved record sets it to today. An unreadable date is read as
    // 2026-02-14, 15 days before the fixed day.
    const Case cases[] = {
        {"backed up 30 days ago", today.addDays(-30).toString(Qt::ISODate), false, today.addDays(-30)},
        {"never backed up, nothing saved", QString(), false, QDate()},
        {"never backed up, a record saved", QString(), true, today},
        {"unreadable backup date", QStringLiteral("someday"), false, today.addDays(-15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings().writeText(QStringLiteral("backupdate"), c.backupDate);
        // Expiry warnings are off, so the only dialog that could come is the backup reminder.
        settings().setExpiryWarnings(false);
        openAfterCleanExit();
        DataChanged = c.dataChanged;
        calls.clear();
        ScriptedDialogs dialogs; // nothing is asked
        window->close();
        EXPECT_EQ(settings().backupDate(), c.expectedBackupDate);
        // Calls are recorded only when a record was saved, which is when the internal backup runs.
        EXPECT_EQ(calls.isEmpty(), !c.dataChanged);
        endRun();
    }
}

// A settings file that cannot be saved, in a read-only data folder or on a full disk: a record
// window and the main window still close (their positions are saved as they are destroyed), the
// pilot is told once, and the file keeps the settings it held.
TEST_F(MainWindowTest, SettingsThatCannotBeSavedAreReportedOnceAndTheFileIsKept)
{
    // Each case injects a save fault and names the reason the message must give.
    for (const auto& c : nalvor::test::kSettingsSaveFailures) {
        SCOPED_TRACE(c.what);
        openAfterCleanExit();
        auto editor = std::make_unique<TFormAct>();
        editor->show();
        const QString path = IniFile->fileName();
        const QByteArray before = fileBytes(path);
        ASSERT_FALSE(before.isEmpty());

        nalvor::setIniSaveFault(c.fault);
        // The guard clears the fault even when an assertion leaves the loop early, so no later
        // test saves under the fault.
        auto clearFault = qScopeGuard([] { nalvor::setIniSaveFault(std::nullopt); });
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Error, QStringLiteral("Cannot save the settings file"));
        // Both the editor and the window save as they are destroyed, yet exactly one message may
        // be shown.
        editor.reset();
        window.reset();
        EXPECT_EQ(dialogs.pendingCount(), 0);
        ASSERT_EQ(dialogs.shownTexts().size(), 1);
        EXPECT_TRUE(dialogs.shownTexts()[0].contains(QLatin1String(c.reason)))
            << dialogs.shownTexts()[0].toStdString();
        nalvor::setIniSaveFault(std::nullopt);
        EXPECT_EQ(fileBytes(path), before);
        // No temporary settings file, whose name holds ".Ini.", is left behind in the folder.
        EXPECT_EQ(QDir(QFileInfo(path).path())
                      .entryList(QDir::Files | QDir::Hidden)
                      .filter(QStringLiteral(".Ini.")),
                  QStringList());
        // The settings are opened again so that the next case starts from a readable file.
        PilotName.clear();
        InitUserSettings();
    }
}

// The settings file the window saves as it is destroyed: one the pilot made read-only, or another
// user's, is left as it is (for root too, whom the system lets write anything) and the pilot is told
// why; a link to the file stays a link, its target saved.
TEST_F(MainWindowTest, TheSettingsFileIsSavedOnlyWhereItMayAndThroughItsLink)
{
    using nalvor::test::ownerOf;
    // Each case alters the file the settings are saved to, and says whether the window's save may
    // change it.
    struct Case
    {
        const char* what;
        std::function<void(const QString& file)> make;
        bool saved;
        bool throughLink = false; // Nalvor.Ini links to the file, which lies in another folder
    };
    // A file made read-only, or one given to another user with mode 0644, must be left alone; a
    // file reached through a link is saved.
    const Case cases[] = {
        {"made read-only",
         [](const QString& f) { EXPECT_EQ(::chmod(QFile::encodeName(f).constData(), 0444), 0); }, false},
        {"another user's", [](const QString& f) { nalvor::test::giveToAnotherUser(f, ::getegid(), 0644); },
         false},
        {"linked to", [](const QString&) {}, true, true},
    };
    nalvor::test::TempDataFolder elsewhere;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.file(QStringLiteral("Nalvor.Ini"));
        // The open settings are dropped and read again from the path, so every case starts from
        // the file on disk.
        delete IniFile;
        IniFile = nullptr;
        PilotName.clear();
        InitUserSettings();
        openAfterCleanExit();
        QString file = path;
        // The file moves into another folder and Nalvor.Ini becomes a link to it, so the save has
        // to go through the link.
        if (c.throughLink) {
            file = elsewhere.file(QStringLiteral("Nalvor.Ini"));
            ASSERT_TRUE(QFile::rename(path, file));
            ASSERT_TRUE(QFile::link(file, path));
        }
        c.make(file);
        const auto owner = ownerOf(file);
        const QByteArray before = fileBytes(file);

        ScriptedDialogs dialogs;
        if (!c.saved)
            dialogs.expectMessage(MsgKind::Error,
                                  QStringLiteral("Nalvor.Ini\": it cannot be opened for writing"));
        // Destroying the window saves the settings; where that may not happen, one error naming
        // the file must be shown.
        window.reset();
        EXPECT_EQ(dialogs.pendingCount(), 0);
        // The owner is the same after the save in every case, the linked file included.
        EXPECT_EQ(ownerOf(file), owner);
        EXPECT_EQ(QFileInfo(path).isSymLink(), c.throughLink);
        nalvor::IniFile onDisk(file);
        // A saved file holds the clean-exit flag raised by the orderly end, and a file left alone
        // still has it down.
        EXPECT_EQ(nalvor::Settings(onDisk).nalClose(), c.saved);
        if (!c.saved) {
            EXPECT_EQ(fileBytes(file), before);
        }
        // Both the link and its target are removed, so the next case finds neither.
        QFile::remove(path);
        QFile::remove(file);
    }
}

// Each case throws inside a guarded handler, and the pilot must see exactly one message with the
// given text.
TEST_F(MainWindowTest, ExceptionsBecomeThePilotsMessages)
{
    openAfterCleanExit();
    using nalvor::db::DbError;
    struct Case
    {
        const char* what;
        std::function<void()> raise;
        QString message;
        // Set only for database failures, after which the pilot is told to restart.
        bool cursorKept = false; // the pilot must restart: the wait cursor stays
    };
    const Case cases[] = {
        {"range", [] { throw DbError::outOfRange(QStringLiteral("NTO"), -32768, 32767); },
         QStringLiteral("The value of field NTO must be a whole number from -32768 to 32767. See Help for "
                        "valid entries.")},
        {"width", [] { throw DbError::tooLong(QStringLiteral("REGIST"), 7); },
         QStringLiteral(
             "The value of field REGIST is too long: at most 7 characters fit. See Help for valid entries.")},
        {"boolean",
         [] { throw DbError(DbError::Kind::NotBoolean, QStringLiteral("x"), QStringLiteral("I_A")); },
         QStringLiteral("Please enter Y or N in this field.")},
        {"database", [] { throw DbError(DbError::Kind::InUse, QStringLiteral("The data files are in use")); },
         QStringLiteral(
             "Database error: The data files are in use. Please re-start Nalvor. If the problem persists, "
             "please re-boot your computer."),
         true},
        // The database's own failures, each said once: one full stop, one "Database error".
        {"read-only",
         [] {
             // A table opened read-only in a folder of its own: the DELETE must fail inside the
             // database.
             nalvor::test::TempDataFolder elsewhere;
             nalvor::createMissingTableFiles(elsewhere.path(), {QStringLiteral("LOGBOOK2")});
             nalvor::db::Database readOnly;
             readOnly.open(elsewhere.path(), {QStringLiteral("LOGBOOK2")}, nalvor::db::Access::ReadOnly);
             readOnly.execute(QStringLiteral("DELETE FROM LOGBOOK2"));
         },
         QStringLiteral("Database error: The data files are read-only (running a statement). Please re-start "
                        "Nalvor. If the problem persists, please re-boot your computer."),
         true},
        {"disk full",
         [] {
             // A one-page limit makes the insert of 5000 rows fail with a full database.
             nalvor::db::Database& db = FormDM->nxDatabase1;
             // The guard lifts the page limit again whether or not the insert throws, so the
             // shared database works for the rest of the test.
             const auto unlimited = qScopeGuard(
                 [&db] { db.execute(QStringLiteral("PRAGMA LOGBOOK2.max_page_count = 1073741823")); });
             db.execute(QStringLiteral("PRAGMA LOGBOOK2.max_page_count = 1"));
             db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                                       "i < 5000) INSERT INTO LOGBOOK2 (REGIST, TYPE) SELECT 'G-' || i, "
                                       "'PA28' FROM n"));
         },
         QStringLiteral("Database error while running a statement: database or disk is full. Please re-start "
                        "Nalvor. If the problem persists, please re-boot your computer."),
         true},
        {"time box", [] { throw EEditMaskError(QStringLiteral("DBEdit5")); },
         QStringLiteral("Please enter a valid time in format 'HH:MM'.")},
        {"duration box", [] { throw EEditMaskError(QStringLiteral("DBEdit11")); },
         QStringLiteral("Please enter hours in HH.M format.")},
        {"validation", [] { throw EMessage(QStringLiteral("Please enter the Date.")); },
         QStringLiteral("Please enter the Date.")},
        {"settings", [] { throw nalvor::IniError(QStringLiteral("The settings cannot be saved.")); },
         QStringLiteral("The settings cannot be saved.")},
        {"report", [] { throw nalvor::report::ReportError(QStringLiteral("The report has no page 3.")); },
         QStringLiteral("The report has no page 3.")},
        {"anything else", [] { throw std::runtime_error("disk full"); }, QStringLiteral("disk full")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Thrown in a guarded handler, reached through the event loop as a pilot's click is.
        QPushButton button;
        // guarded wraps the throwing function, so the exception is turned into a message inside
        // the slot.
        QObject::connect(&button, &QPushButton::clicked, nalvor::ui::guarded(&button, c.raise));
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Error, c.message);
        // The wait cursor is set first, so that the test can see whether the handler takes it
        // away.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // A queued click reaches the handler through the event loop, the way a pilot's click does,
        // and processEvents below delivers it.
        QMetaObject::invokeMethod(&button, &QPushButton::click, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_EQ(dialogs.shownTexts(), QStringList{c.message});
        // Only the database cases keep the wait cursor; the loop after the check takes away every
        // cursor left, so the next case starts with none.
        EXPECT_EQ(QApplication::overrideCursor() != nullptr, c.cursorKept);
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // A declined question ends the action without a word.
    QPushButton button;
    // SilentAbort ends the action, and no dialog at all may be shown.
    QObject::connect(&button, &QPushButton::clicked,
                     nalvor::ui::guarded(&button, [] { throw nalvor::ui::SilentAbort(); }));
    ScriptedDialogs dialogs;
    QMetaObject::invokeMethod(&button, &QPushButton::click, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.shown().empty());
}

// With no flight records the export only says so and writes no workbook.
TEST_F(MainWindowTest, ExportWritesTheWorkbookOrSaysThereIsNothing)
{
    openAfterCleanExit();
    nalvor::test::TempDataFolder target;
    {
        ScriptedDialogs dialogs;
        // The scripted file dialog answers with the target folder, and the message comes after it.
        dialogs.expectFileDialog(target.path())
            .expectMessage(QStringLiteral("There are no flight records to export."));
        window->ExportFlightRecords1->trigger();
    }
    EXPECT_FALSE(QFile::exists(target.file(QStringLiteral("Logbook1.xlsx"))));

    // One row is added, with a duration of 75, so the second export has something to write.
    FormDM->nxDatabase1.execute(
        QStringLiteral("INSERT INTO LOGBOOK1 (DATE, REGIST, DDUR) VALUES ('2024-03-05', "
                       "'G-ABCD', 75)"));
    ScriptedDialogs dialogs;
    dialogs.expectFileDialog(target.path())
        .expectMessage(MsgKind::Information,
                       QStringLiteral("Your flight records have been exported to Excel file: ") +
                           target.file(QStringLiteral("Logbook1.xlsx")) +
                           QStringLiteral(". Please note that flight hours are in Minutes format."));
    window->ExportFlightRecords1->trigger();
    EXPECT_TRUE(QFile::exists(target.file(QStringLiteral("Logbook1.xlsx"))));
    // The export borrows nxTable2 and must leave it closed.
    EXPECT_FALSE(window->nxTable2->isOpen()); // the lent table is given back
}

// A borrowed table is set back to its default state when the borrow ends, even when the end is an
// exception.
TEST_F(MainWindowTest, LentTablesComeBackInTheirDefaultStateWhateverHappens)
{
    openAfterCleanExit();
    // The exception leaves the block while the table is open, filtered and sorted by another
    // index; the checks that follow see it restored.
    try {
        auto table = window->borrowTable2();
        table->setFilter(QStringLiteral("REGIST = :r"), {{QStringLiteral("r"), QStringLiteral("G-ABCD")}});
        table->setFiltered(true);
        table->setIndexName(QStringLiteral("Regist"));
        table->open();
        throw std::runtime_error("the borrower failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(window->nxTable2->isOpen());
    EXPECT_FALSE(window->nxTable2->filtered());
    EXPECT_TRUE(window->nxTable2->filter().isEmpty());
    // The defaults are LOGBOOK1 with the Date index, closed, and with no filter.
    EXPECT_EQ(window->nxTable2->tableName(), QStringLiteral("LOGBOOK1"));
    EXPECT_EQ(window->nxTable2->indexName(), QStringLiteral("Date"));

    {
        // Here the borrow ends with the block, after the borrower has switched the table name;
        // nxTable1 must come back as Logbook, closed.
        auto table = window->borrowTable1();
        table->close();
        table->setTableName(QStringLiteral("Logbook4"));
        table->open();
    }
    EXPECT_EQ(window->nxTable1->tableName(), QStringLiteral("Logbook"));
    EXPECT_FALSE(window->nxTable1->isOpen());
}
