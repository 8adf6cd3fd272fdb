// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogDM.h"
#include "Loglib.h"
#include "Logmain.h"
#include "RunFixture.h"
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include "Catalogue.h"
#include "Formats.h"
#include "TableFiles.h"
#include "db/DbError.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenuBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;
using nalvor::ui::ScriptedDialogs;

namespace {

// A fresh data folder with its data module and settings file, and a main window whose commands
// into other windows only record that they were asked for.
class MainWindowTest : public nalvor::test::RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        InitUserSettings();
    }

    void TearDown() override
    {
        // Destroys the window before the base fixture's teardown runs.
        window.reset();
        RunFixture::TearDown();
    }

    // Every command hook appends one entry to calls. Backup and report add the object name of
    // whatever triggered them, so a menu item and a button can be told apart. The internal
    // backup-restore hook records its flag as 0 or 1.
    nalvor::MainCommands recorder()
    {
        nalvor::MainCommands c;
        c.indexBuild = [this] { calls << QStringLiteral("indexBuild"); };
        c.repairDatabase = [this] { calls << QStringLiteral("repair"); };
        c.backup = [this](QObject* s) { calls << QStringLiteral("backup ") + s->objectName(); };
        c.internalBackupRestore = [this](bool b) { calls << QStringLiteral("internal %1").arg(b); };
        c.updateWizard = [this] { calls << QStringLiteral("update"); };
        c.preferences = [this] { calls << QStringLiteral("preferences"); };
        c.handheldReview = [this] { calls << QStringLiteral("handheld"); };
        c.print = [this](const QString& id) { calls << QStringLiteral("print ") + id; };
        c.report = [this](QObject* s) { calls << QStringLiteral("report ") + s->objectName(); };
        c.editor = [this](const QString& form) { calls << QStringLiteral("editor ") + form; };
        c.calculator = [this] { calls << QStringLiteral("calculator"); };
        return c;
    }

    // The main window of a run that follows an orderly one: no rebuild and no update question.
    void openAfterCleanExit()
    {
        // A clean-exit flag from the previous run means no rebuild. An update-check date 30 days
        // ahead means no update question.
        UserSettings().setNalClose(true);
        UserSettings().setCheckUpdate(QDate::currentDate().addDays(30));
        UserSettings().setLookupDate(QDate(2000, 1, 1));
        window = std::make_unique<TFormMain>(recorder());
    }

    // Ends the run as the program does (the window takes the settings file with it) and opens the
    // settings again as the next start would.
    void endRun()
    {
        // Resetting the window ends the run as the program does. PilotName is cleared and the
        // settings are reopened so the next window starts as a new run would.
        window.reset();
        PilotName.clear();
        InitUserSettings();
    }

    // Returns the UserSettings() value, so tests can read or write settings without holding one
    // open.
    nalvor::Settings settings() { return UserSettings(); }

    std::unique_ptr<TFormMain> window;
    QStringList calls;
};

} // namespace

// A first run has no clean-exit flag, so the tables are rebuilt before the update offer is made.
// The Yes answer then runs the update command, and the next check is set 90 days ahead.
TEST_F(MainWindowTest, FirstRunRebuildsTheTablesThenOffersTheUpdate)
{
    ScriptedDialogs dialogs;
    dialogs
        .expectMessage(
            MsgKind::Information,
            QStringLiteral(
                "Nalvor did not close down correctly last time. Your data tables will now be rebuilt."))
        .expectMessage(MsgKind::Confirmation, QStringLiteral("Check for a free update"), MsgResult::Yes);
    window = std::make_unique<TFormMain>(recorder());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("indexBuild"), QStringLiteral("update")}));

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Nalvor Main Menu"));
    EXPECT_EQ(nalvor::Formats().shortDateFormat, QStringLiteral("dd/mm/yyyy")); // Country 44 by default
    EXPECT_EQ(settings().readText(QStringLiteral("DateFormat"), {}), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(settings().checkUpdate(), QDate::currentDate().addDays(90));
    // The flag stays down for as long as the window runs.
    EXPECT_FALSE(settings().nalClose());
    EXPECT_FALSE(window->MPalmRecs->isVisible());
}

TEST_F(MainWindowTest, OnlyAnOrderlyEndSetsTheCleanExitFlag)
{
    openAfterCleanExit();
    EXPECT_TRUE(calls.isEmpty());
    // While the program runs the flag is down: a crash now would leave it so.
    EXPECT_FALSE(settings().nalClose());

    endRun(); // the orderly end
    EXPECT_TRUE(settings().nalClose());
    // Ending the run also stores the main window's position.
    EXPECT_TRUE(IniFile->valueExists(QStringLiteral("Positions"), QStringLiteral("FormMain")));

    // The next start finds it and does not rebuild.
    window = std::make_unique<TFormMain>(recorder());
    EXPECT_TRUE(calls.isEmpty());

    // A start after a run that never ended in order (the flag still down) rebuilds.
    endRun();
    // Putting the flag down by hand stands in for a run that crashed.
    settings().setNalClose(false);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("did not close down correctly"));
    window = std::make_unique<TFormMain>(recorder());
    EXPECT_EQ(calls, QStringList{QStringLiteral("indexBuild")});
}

// Each case writes a country and a currency setting, then checks the date format and currency the
// window takes from them. Unreadable values fall back to the defaults. Worked cases: "abc" and
// "99999999999" (too large for a 32-bit int) give dd/mm/yyyy, and "x" and "99" give the system
// currency.
TEST_F(MainWindowTest, UnreadableCountryOrCurrencyUsesTheDefaults)
{
    struct Case
    {
        const char* country;
        const char* costs;
        QString dateFormat;
        QString currency;
    };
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
        settings().setCheckUpdate(QDate::currentDate()); // the last step must still be reached
        // With the flag up, no rebuild message is raised, so the only dialog is the update
        // question.
        settings().setNalClose(true);
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Check for a free update"), MsgResult::No);
        window = std::make_unique<TFormMain>(recorder());
        EXPECT_EQ(nalvor::Formats().shortDateFormat, c.dateFormat);
        EXPECT_EQ(nalvor::Formats().currency.symbol, c.currency);
        endRun();
    }
}

// Triggers each menu command by object name and checks what it recorded or the message it raised.
// It then walks the whole menu bar to make sure no item is left out, and finally checks that each
// main-window button records what its menu item does.
TEST_F(MainWindowTest, EveryMenuCommandAndButtonReachesItsTarget)
{
    openAfterCleanExit();
    struct Case
    {
        const char* name;
        const char* call;    // recorded command, "" when none
        const char* message; // expected message fragment, "" when none
    };
    const Case cases[] = {
        {"Options1", "preferences", ""},
        {"Backup1", "backup Backup1", ""},
        {"Restore1", "backup Restore1", ""},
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
        {"TotalHours1", "report TotalHours1", ""},
        {"AnnualHours1", "report AnnualHours1", ""},
        {"MonthlyHours1", "report MonthlyHours1", ""},
        {"InstrumentApproaches1", "report InstrumentApproaches1", ""},
        {"CheckFlights1", "report CheckFlights1", ""},
        {"AircraftTypes1", "report AircraftTypes1", ""},
        {"Routes1", "report Routes1", ""},
        {"Destinations1", "report Destinations1", ""},
        {"PrintDualCheckPage2", "print riDualCheckStamps", ""},
        {"LogbookCertification1", "print riLogbookCertStamps", ""},
        {"SignatureFlightRecords1", "report SignatureFlightRecords1", ""},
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
    QStringList reached;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* action = window->findChild<QAction*>(QString::fromLatin1(c.name));
        ASSERT_NE(action, nullptr);
        calls.clear();
        ScriptedDialogs dialogs;
        // Only cases with a message fragment script a message; an unexpected message is left to
        // ScriptedDialogs.
        if (*c.message)
            dialogs.expectMessage(QString::fromLatin1(c.message));
        action->trigger();
        // Joining with '|' makes a command that records two calls fail, not just one that records
        // the wrong call.
        EXPECT_EQ(calls.join(u'|'), QString::fromLatin1(c.call));
        reached << action->objectName();
    }
    // The Reset Windows command sets the global flag rather than calling a hook.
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
    for (QAction* top : window->menuBar()->actions())
        collect(top->menu());

    // The buttons do what their menu items do.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {window->ButtonPD, "editor FormPilot"},    {window->ButtonFR, "editor FormFlRec"},
        {window->ButtonSIM, "editor FormSim"},     {window->ButtonAD, "editor FormAct"},
        {window->ButtonAP, "editor FormAirports"}, {window->Button2, "backup Button2"},
        {window->ButtonTH, "report ButtonTH"},     {window->ButtonDS, "report ButtonDS"},
    };
    for (const auto& [button, call] : buttons) {
        SCOPED_TRACE(call);
        calls.clear();
        button->click();
        EXPECT_EQ(calls.join(u'|'), QString::fromLatin1(call));
    }

    ScriptedDialogs dialogs;
    // The About form is checked while it is shown: its OK button must be visible.
    dialogs.expectForm(QStringLiteral("FormAbout"), [](QDialog& about) {
        EXPECT_TRUE(about.findChild<QPushButton*>(QStringLiteral("OKButton"))->isVisibleTo(&about));
    });
    window->About->trigger();
}

TEST_F(MainWindowTest, PrintCommandsReachThePrintJobById)
{
    openAfterCleanExit();
    // Print and the placeholder print job reach the window through the global FormMain, so it is
    // set for this test and cleared at the end.
    FormMain = window.get();
    ScriptedDialogs dialogs;
    // No page printer draws the stamp sheets yet: the job says so instead of printing nothing.
    dialogs.expectMessage(
        MsgKind::Information,
        QStringLiteral("riDualCheckStamps is not available in this version of Nalvor yet."));
    dialogs.expectMessage(MsgKind::Information, QStringLiteral("riRoutes is not available"));
    nalvor::MainCommands::placeholders().print(QStringLiteral("riDualCheckStamps"));
    // Print records the report id in the global ReportId before the job reports it unavailable.
    window->Print(riRoutes);
    EXPECT_EQ(ReportId, riRoutes);
    FormMain = nullptr;
}

// The licence expiry is 10 days away and the medical expires today, so both warn. The instrument
// rating at 31 days lies outside the 30 days set, so it raises nothing. The last backup, 31 days
// old, brings the reminder; the Yes answer runs the backup, and the saved record also triggers the
// internal backup.
TEST_F(MainWindowTest, ExitWarnsOfExpiriesRemindsOfBackupAndTriggersTheInternalBackup)
{
    const QDate today = QDate::currentDate();
    FormDM->nxDatabase1.execute(
        QStringLiteral("UPDATE LOGBOOK SET LICEXP = :lic, MEDEXP = :med, IREXP = :ir"),
        {{QStringLiteral("lic"), today.addDays(10)},
         {QStringLiteral("med"), today},
         {QStringLiteral("ir"), today.addDays(31)}});
    settings().setDays(30);
    settings().setBackupDate(today.addDays(-31));
    openAfterCleanExit();
    DataChanged = true; // a record was saved during the run

    ScriptedDialogs dialogs;
    dialogs
        .expectMessage(MsgKind::Warning, QStringLiteral("Your JAR Licence expires in 10 days on %1.")
                                             .arg(nalvor::Formats().formatDate(today.addDays(10))))
        .expectMessage(MsgKind::Warning, QStringLiteral("Your JAR Medical\r has expired."))
        .expectMessage(MsgKind::Confirmation, QStringLiteral("has not been backed up recently"),
                       MsgResult::Yes);
    window->close();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("backup Backup1"), QStringLiteral("internal 1")}));
    // Exiting stores the program's version in the settings.
    EXPECT_EQ(settings().prodVer(), QStringLiteral(NALVOR_VERSION));
    EXPECT_FALSE(window->isVisible());
}

// Each case closes the window with a different stored backup date and DataChanged value. Closing
// asks no question in any of them, and the stored backup date changes only when data was saved and
// no backup date was held.
TEST_F(MainWindowTest, ExitWithoutChangesOrOldBackupAsksNothing)
{
    struct Case
    {
        const char* what;
        QString backupDate;
        bool dataChanged;
        QDate expectedBackupDate;
    };
    const QDate today = QDate::currentDate();
    // A 30-day-old date does not bring the reminder. Without a date, nothing saved keeps it empty,
    // while a saved record stores today. The unreadable "someday" is stored back as 15 days ago.
    const Case cases[] = {
        {"backed up 30 days ago", today.addDays(-30).toString(Qt::ISODate), false, today.addDays(-30)},
        {"never backed up, nothing saved", QString(), false, QDate()},
        {"never backed up, a record saved", QString(), true, today},
        {"unreadable backup date", QStringLiteral("someday"), false, today.addDays(-15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings().writeText(QStringLiteral("backupdate"), c.backupDate);
        settings().setExpiryWarnings(false);
        openAfterCleanExit();
        DataChanged = c.dataChanged;
        calls.clear();
        ScriptedDialogs dialogs; // nothing is asked
        window->close();
        EXPECT_EQ(settings().backupDate(), c.expectedBackupDate);
        // Something is recorded exactly when data changed.
        EXPECT_EQ(calls.isEmpty(), !c.dataChanged);
        endRun();
    }
}

// Each exception is thrown from a click handler reached through the event loop. The program's
// event-level handling must turn it into exactly one error message. Worked: outOfRange on NTO with
// -32768 and 32767 yields a message naming those bounds.
TEST_F(MainWindowTest, ExceptionsBecomeThePilotsMessages)
{
    openAfterCleanExit();
    using nalvor::db::DbError;
    struct Case
    {
        const char* what;
        std::function<void()> raise;
        QString message;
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
             "please re-boot your computer.")},
        {"time box", [] { throw EEditMaskError(QStringLiteral("DBEdit5")); },
         QStringLiteral("Please enter a valid time in format 'HH:MM'.")},
        {"duration box", [] { throw EEditMaskError(QStringLiteral("DBEdit11")); },
         QStringLiteral("Please enter hours in HH.M format.")},
        {"validation", [] { throw EMessage(QStringLiteral("Please enter the Date.")); },
         QStringLiteral("Please enter the Date.")},
        {"anything else", [] { throw std::runtime_error("disk full"); }, QStringLiteral("disk full")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Thrown in an event handler, reached through the event loop as a pilot's click is.
        QPushButton button;
        QObject::connect(&button, &QPushButton::clicked, c.raise);
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Error, c.message);
        // The queued click makes the throw happen inside event processing, not inside this test's
        // own call.
        QMetaObject::invokeMethod(&button, &QPushButton::click, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.pendingCount(), 0);
        // Exactly this one message was shown, and nothing else.
        EXPECT_EQ(dialogs.shownTexts(), QStringList{c.message});
    }

    // A declined question ends the action without a word.
    QPushButton button;
    // SilentAbort is expected to show no message at all.
    QObject::connect(&button, &QPushButton::clicked, [] { throw nalvor::ui::SilentAbort(); });
    ScriptedDialogs dialogs;
    QMetaObject::invokeMethod(&button, &QPushButton::click, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.shown().empty());
}

// With no flight records, export says so and writes no file. After one record is added, it writes
// Logbook1.xlsx into the chosen folder and closes the table it borrowed.
TEST_F(MainWindowTest, ExportWritesTheWorkbookOrSaysThereIsNothing)
{
    openAfterCleanExit();
    nalvor::test::TempDataFolder target;
    {
        ScriptedDialogs dialogs;
        dialogs.expectFileDialog(target.path())
            .expectMessage(QStringLiteral("There are no flight records to export."));
        window->ExportFlightRecords1->trigger();
    }
    EXPECT_FALSE(QFile::exists(target.file(QStringLiteral("Logbook1.xlsx"))));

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
    EXPECT_FALSE(window->nxTable2->isOpen()); // the lent table is given back
}

// A borrowed table is restored when its guard is destroyed, including when the borrower leaves by
// an exception. Restored means closed, unfiltered, with an empty filter, and back on its default
// table and index.
TEST_F(MainWindowTest, LentTablesComeBackInTheirDefaultStateWhateverHappens)
{
    openAfterCleanExit();
    try {
        auto table = window->borrowTable2();
        table->setFilter(QStringLiteral("REGIST = :r"), {{QStringLiteral("r"), QStringLiteral("G-ABCD")}});
        table->setFiltered(true);
        table->setIndexName(QStringLiteral("Regist"));
        table->open();
        // The exception leaves the scope early, so only the guard's destruction can restore the
        // table.
        throw std::runtime_error("the borrower failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(window->nxTable2->isOpen());
    EXPECT_FALSE(window->nxTable2->filtered());
    EXPECT_TRUE(window->nxTable2->filter().isEmpty());
    EXPECT_EQ(window->nxTable2->tableName(), QStringLiteral("LOGBOOK1"));
    EXPECT_EQ(window->nxTable2->indexName(), QStringLiteral("Date"));

    {
        auto table = window->borrowTable1();
        table->close();
        table->setTableName(QStringLiteral("Logbook4"));
        table->open();
    }
    // Even after the table was repointed to Logbook4 and reopened, giving it back returns it to
    // Logbook and closes it.
    EXPECT_EQ(window->nxTable1->tableName(), QStringLiteral("Logbook"));
    EXPECT_FALSE(window->nxTable1->isOpen());
}
