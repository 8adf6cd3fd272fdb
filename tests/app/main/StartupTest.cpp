// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/Startup.h"
#include "Catalogue.h"
#include "DataFolder.h"
#include "IndexRebuild.h"
#include "Settings.h"
#include "TableFiles.h"
#include "core/Clock.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/TableFile.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "ini/IniSaveFault.h"
#include "main/AboutWindow.h"
#include "main/MainWindow.h"
#include "main/OwnDataFolderTest.h"
#include "main/SingleInstance.h"
#include "printing/DateSelectionDialog.h"
#include "printing/SelectionDialog.h"
#include "support/QtPrinters.h"
#include "support/SettingsSaveFailures.h"
#include "tools/UpdateRestart.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include <sys/stat.h>

using nalvor::SingleInstance;
using nalvor::Startup;
using nalvor::db::Database;
using nalvor::db::DbError;
using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;
using nalvor::ui::ScriptedDialogs;

namespace {

void expectNothingCreated();

// Each test runs the program as if installed in a folder of its own, so each has its own data folder.
class StartupTest : public nalvor::test::OwnDataFolderTest
{
protected:
    // The first start on a prepared data folder; true when it reached the main window.
    bool startFirstRun(Startup& startup, ScriptedDialogs& dialogs)
    {
        prepareDataFolder();
        expectFirstStart(dialogs);
        return startup.start({}) == std::nullopt;
    }

    // Whether the data folder's tables can be opened exclusively, i.e. nobody holds them.
    bool filesAreFree()
    {
        try {
            Database db;
            db.open(dataFolder, nalvor::programTables());
            return true;
        } catch (const DbError& e) {
            if (e.kind() != DbError::Kind::InUse)
                ADD_FAILURE() << e.text().toStdString();
            return false;
        }
    }

    // Runs a start that must end at once with a failure status, leaving nothing of the run; returns
    // the one message it showed.
    QString startThatEnds(const ScriptedDialogs& dialogs)
    {
        std::optional<int> status;
        {
            Startup startup(programFolder);
            status = startup.start({});
            expectNothingCreated();
        }
        EXPECT_TRUE(status.has_value() && *status != 0);
        EXPECT_EQ(dialogs.shownTexts().size(), 1);
        return dialogs.shownTexts().value(0);
    }
};

QStringList topLevelWidgetNames()
{
    QStringList names;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        names << widget->objectName() + QStringLiteral(" (") +
                     QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(')');
    return names;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Nothing of a run is left: no data module, no form, no window.
void expectNothingCreated()
{
    EXPECT_EQ(FormDM, nullptr);
    EXPECT_EQ(FormMain, nullptr);
    EXPECT_EQ(FormDatSel, nullptr);
    EXPECT_EQ(FormSel, nullptr);
    EXPECT_EQ(FormFlRec, nullptr);
    EXPECT_EQ(FormAbout, nullptr);
    EXPECT_EQ(topLevelWidgetNames(), QStringList());
}

} // namespace

TEST_F(StartupTest, WithoutFlightRecordsItSaysWhereItLookedAndCloses)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(MsgKind::Warning, QStringLiteral("Your data files cannot be found in folder:"));
    const QString text = startThatEnds(dialogs);
    EXPECT_TRUE(text.contains(dataFolder)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nalvor will now close down."))) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dataFolder)) << "the program never creates its data folder";
    expectNothingCreated();
}

TEST_F(StartupTest, AFolderWithOtherTablesButNoFlightRecordsIsRefusedUntouched)
{
    prepareDataFolder();
    ASSERT_TRUE(QFile::remove(Database::findTableFile(dataFolder, QStringLiteral("LOGBOOK1"))));
    const QStringList before = QDir(dataFolder).entryList(QDir::Files | QDir::Hidden);

    ScriptedDialogs dialogs;
    dialogs.expectMessage(MsgKind::Warning, QStringLiteral("Your data files cannot be found in folder:"));
    Startup startup(programFolder);
    const auto status = startup.start({});
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
    expectNothingCreated();
    EXPECT_EQ(QDir(dataFolder).entryList(QDir::Files | QDir::Hidden), before);
}

TEST_F(StartupTest, ASecondInstanceSaysSoAndEndsQuietly)
{
    prepareDataFolder();
    SingleInstance running;
    ASSERT_TRUE(running.tryAcquire());

    ScriptedDialogs dialogs;
    dialogs.expectMessage(MsgKind::Warning, QStringLiteral("An instance of Nalvor is already running."));
    Startup startup(programFolder);
    EXPECT_EQ(startup.start({}), std::optional<int>(0));
    expectNothingCreated();
    EXPECT_TRUE(filesAreFree());
}

TEST_F(StartupTest, NormalStartHoldsTheFilesUntilDestroyed)
{
    prepareDataFolder();
    // A first run has no record of an orderly end: the tables are rebuilt, then the update question.
    ScriptedDialogs dialogs;
    expectFirstStart(dialogs);
    auto startup = std::make_unique<Startup>(programFolder);
    EXPECT_EQ(startup->start({}), std::nullopt);

    EXPECT_NE(FormDM, nullptr);
    EXPECT_EQ(FormMain, startup->mainForm());
    EXPECT_NE(FormMain, nullptr);
    EXPECT_NE(FormDatSel, nullptr);
    EXPECT_NE(FormSel, nullptr);
    EXPECT_NE(FormFlRec, nullptr);
    EXPECT_EQ(FormAbout, nullptr) << "the splash is gone";
    EXPECT_FALSE(topLevelWidgetNames().join(QLatin1Char(' ')).contains(QStringLiteral("FormAbout")));
    EXPECT_EQ(DataPath, dataFolder);
    ASSERT_NE(FormDM, nullptr);
    EXPECT_EQ(FormDM->nxDatabase1.attachedTables(), nalvor::programTables());

    EXPECT_FALSE(filesAreFree());
    SingleInstance second;
    EXPECT_FALSE(second.tryAcquire());

    startup.reset();
    expectNothingCreated();
    EXPECT_TRUE(filesAreFree());
    EXPECT_TRUE(second.tryAcquire());
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

// A program started by an update says it has started once its main window is shown, and not
// before: the program that started it keeps the old program until then.
TEST_F(StartupTest, AProgramStartedByAnUpdateReportsOnceItsWindowIsShown)
{
    prepareDataFolder();
    ScriptedDialogs dialogs;
    expectFirstStart(dialogs);
    const QTemporaryDir reports;
    const QString report = reports.filePath(QStringLiteral("started"));
    Startup startup(programFolder);
    ASSERT_EQ(startup.start(
                  {QStringLiteral("nalvor"), QStringLiteral("1"), nalvor::kReportStartedArgument + report}),
              std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(report));
    EXPECT_TRUE(QFile::exists(nalvor::aliveReportFile(report)));
    startup.showMainWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(startup.mainForm()->isVisible());
    EXPECT_TRUE(QFile::exists(report));
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

// A program started by an update says it is alive before anything it may say or ask, so the
// program that started it waits for the pilot instead of stopping it: a start that stops at its first
// message has said so already, and has not reported that it started.
TEST_F(StartupTest, AProgramStartedByAnUpdateSaysItIsAliveBeforeAnyMessage)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(MsgKind::Warning, QStringLiteral("Your data files cannot be found in folder:"));
    const QTemporaryDir reports;
    const QString report = reports.filePath(QStringLiteral("started"));
    {
        Startup startup(programFolder);
        EXPECT_NE(startup.start({QStringLiteral("nalvor"), QStringLiteral("1"),
                                 nalvor::kReportStartedArgument + report}),
                  std::nullopt);
    }
    EXPECT_TRUE(QFile::exists(nalvor::aliveReportFile(report)));
    EXPECT_FALSE(QFile::exists(report));
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

// The reports are only ever created new: a file of that name keeps its bytes, and a link is not
// followed to create the file it names.
TEST_F(StartupTest, TheStartReportsNeverWriteIntoAFileThatIsThere)
{
    prepareDataFolder();
    ScriptedDialogs dialogs;
    expectFirstStart(dialogs);
    const QTemporaryDir reports;
    const QString report = reports.filePath(QStringLiteral("notes.txt"));
    const QString target = reports.filePath(QStringLiteral("elsewhere"));
    {
        QFile notes(report);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("the pilot's notes\n");
    }
    ASSERT_TRUE(QFile::link(target, nalvor::aliveReportFile(report)));
    Startup startup(programFolder);
    ASSERT_EQ(startup.start({QStringLiteral("nalvor"), nalvor::kReportStartedArgument + report}),
              std::nullopt);
    startup.showMainWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(startup.mainForm()->isVisible());
    EXPECT_EQ(bytesOf(report), QByteArray("the pilot's notes\n"));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(nalvor::aliveReportFile(report)).isSymLink());
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

// The flight editor exists from the start, but its flights are read when it is first used, so the
// size of the logbook does not hold up the main window.
TEST_F(StartupTest, TheFlightEditorReadsItsFlightsOnFirstUse)
{
    ScriptedDialogs dialogs;
    Startup startup(programFolder);
    ASSERT_TRUE(startFirstRun(startup, dialogs));
    ASSERT_NE(FormFlRec, nullptr);
    EXPECT_FALSE(FormFlRec->nxTable1->isOpen());
    FormFlRec->show();
    EXPECT_TRUE(FormFlRec->nxTable1->isOpen());
    FormFlRec->hide();
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

// The flight editor and the selection dialog exist from the start, but build their controls when
// they are first needed, so that neither holds up the main window; used afterwards, they work as
// ever: the editor shows its flights and a find through the selection narrows them.
TEST_F(StartupTest, TheFlightEditorAndTheSelectionBuildTheirControlsOnFirstUse)
{
    ScriptedDialogs dialogs;
    Startup startup(programFolder);
    ASSERT_TRUE(startFirstRun(startup, dialogs));
    ASSERT_NE(FormFlRec, nullptr);
    ASSERT_NE(FormSel, nullptr);
    EXPECT_EQ(FormFlRec->findChild<QWidget*>(), nullptr) << "no control of the editor yet";
    EXPECT_EQ(FormSel->findChild<QWidget*>(), nullptr) << "no control of the selection yet";

    FormDM->nxDatabase1.execute(QStringLiteral("INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE, CAT, CAPT) VALUES "
                                               "('2024-03-01', 'G-AAAA', 'PA28', 'FSP', 'SELF'), "
                                               "('2024-03-02', 'G-BBBB', 'C152', 'FSP', 'SELF')"));
    FormFlRec->show();
    ASSERT_NE(FormFlRec->Label30, nullptr);
    EXPECT_EQ(FormFlRec->Label30->text(), QStringLiteral("2 Records"));
    dialogs.expectForm(QStringLiteral("FormSel"), [](QDialog&) {
        ASSERT_NE(FormSel->wwDBLookupCombo3, nullptr);
        EXPECT_EQ(FormSel->windowTitle(), QStringLiteral("Find Flight Records"));
        FormSel->FDate->setDate(QDate(2024, 1, 1));
        FormSel->wwDBLookupCombo3->setCurrentText(QStringLiteral("G-AAAA"));
        FormSel->OKBtn->click();
    });
    FormFlRec->lc->click();
    EXPECT_EQ(FormFlRec->Label30->text(), QStringLiteral("1 Records"));
    EXPECT_EQ(FormFlRec->nxTable1->fieldByName(QStringLiteral("REGIST")).asString(),
              QStringLiteral("G-AAAA"));
    FormFlRec->hide();
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

TEST_F(StartupTest, DatabaseHeldElsewhereIsReportedAndNothingIsCreated)
{
    prepareDataFolder();
    Database other;
    other.open(dataFolder, nalvor::programTables());

    ScriptedDialogs dialogs;
    dialogs.expectMessage(MsgKind::Error, QStringLiteral("cannot be opened"));
    Startup startup(programFolder);
    const auto status = startup.start({});
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
    expectNothingCreated();
    EXPECT_TRUE(other.isOpen());
}

TEST_F(StartupTest, TableFileWithoutItsSchemaIsRefusedUnwritten)
{
    const QString table = QStringLiteral("LOGBOOK1");
    struct Case
    {
        const char* name;
        std::function<void(const QString& path)> make;
    };
    const Case cases[] = {
        {"zero-length",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
        {"no database",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, 'x'));
         }},
        {"another table",
         [](const QString& path) {
             nalvor::db::createTableFile(path, nalvor::tableDef(QStringLiteral("LOGBOOK2")));
         }},
        // What an index rebuild cannot mend.
        {"a field missing",
         [&](const QString& path) {
             nalvor::db::TableDef def = nalvor::tableDef(table);
             def.fields.pop_back();
             nalvor::db::createTableFile(path, def);
         }},
        {"a foreign field",
         [&](const QString& path) {
             nalvor::db::TableDef def = nalvor::tableDef(table);
             def.fields.push_back({QStringLiteral("EXTRA"), nalvor::db::FieldType::Integer, 0});
             nalvor::db::createTableFile(path, def);
         }},
        {"a trigger",
         [&](const QString& path) {
             nalvor::db::createTableFile(path, nalvor::tableDef(table));
             Database db;
             db.open(QFileInfo(path).path(), {table}, nalvor::db::Access::Shared);
             db.execute(QStringLiteral("CREATE TRIGGER \"LOGBOOK1\".\"Stamp\" AFTER INSERT ON \"LOGBOOK1\" "
                                       "BEGIN SELECT 1; END"));
         }},
    };
    prepareDataFolder();
    const QString path = Database::findTableFile(dataFolder, table);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::remove(path));
        c.make(path);
        const QByteArray bytes = bytesOf(path);
        const QStringList files = QDir(dataFolder).entryList(QDir::Files | QDir::Hidden);

        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Error, QStringLiteral("The logbook database cannot be opened."));
        const QString text = startThatEnds(dialogs);
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Nalvor will now close down."))) << text.toStdString();
        EXPECT_EQ(bytesOf(path), bytes);
        EXPECT_EQ(QDir(dataFolder).entryList(QDir::Files | QDir::Hidden), files) << "no journal";
    }
}

// A logbook table file whose indexes alone differ from its definition is what the index rebuild
// mends: the program starts, says what it found (or, after an unclean exit, that exit) and rebuilds
// the indexes before it reads a table by an index or writes anything else, once, whatever the
// previous run's end.
TEST_F(StartupTest, TableFileWhoseIndexesDifferStartsAndIsRebuiltFirst)
{
    const nalvor::ScopedClock clock{QDate(2026, 3, 1)};
    struct Case
    {
        const char* name;
        QStringList changes; // made to the prepared tables
        bool cleanExitBefore;
        bool firstDateKnown;     // unknown, the start finds it through the index Date
        const char* tables = ""; // named by the message after a clean exit
    };
    const Case cases[] = {
        {"an index missing", {QStringLiteral("DROP INDEX \"LOGBOOK1\".\"Capt\"")}, true, true, "LOGBOOK1"},
        {"an extra index",
         {QStringLiteral("CREATE INDEX \"LOGBOOK4\".\"Remarks\" ON \"LOGBOOK4\" (\"REMARKS\")")},
         true,
         true,
         "LOGBOOK4"},
        {"an index on other keys, after an unclean exit",
         {QStringLiteral("DROP INDEX \"LOGBOOK2\".\"Regist\""),
          QStringLiteral("CREATE INDEX \"LOGBOOK2\".\"Regist\" ON \"LOGBOOK2\" (\"TYPE\")")},
         false,
         true},
        {"the index Date missing, the first date unknown",
         {QStringLiteral("DROP INDEX \"LOGBOOK1\".\"Date\"")},
         true,
         false,
         "LOGBOOK1"},
        {"an index in the pilot's table, which has none",
         {QStringLiteral("CREATE INDEX \"LOGBOOK\".\"Extra\" ON \"LOGBOOK\" (\"PNAME\")")},
         true,
         true,
         "LOGBOOK"},
        {"the staging table's index missing and another in its place",
         {QStringLiteral("DROP INDEX \"TLOGBOOK1\".\"Date\""),
          QStringLiteral("CREATE INDEX \"TLOGBOOK1\".\"Extra\" ON \"TLOGBOOK1\" (\"REGIST\")")},
         true,
         true,
         "TLOGBOOK1"},
        // The same keys in another order than the definition's collation gives.
        {"the index Date of both flight tables without its collation",
         {QStringLiteral("DROP INDEX \"LOGBOOK1\".\"Date\""),
          QStringLiteral("CREATE INDEX \"LOGBOOK1\".\"Date\" ON \"LOGBOOK1\" (\"DATE\", \"DEP\")"),
          QStringLiteral("DROP INDEX \"TLOGBOOK1\".\"Date\""),
          QStringLiteral("CREATE INDEX \"TLOGBOOK1\".\"Date\" ON \"TLOGBOOK1\" (\"DATE\", \"DEP\")")},
         true,
         true,
         "LOGBOOK1, TLOGBOOK1"},
        {"a filtered index without its filter",
         {QStringLiteral("DROP INDEX \"LOGBOOK1\".\"Stu\""),
          QStringLiteral("CREATE INDEX \"LOGBOOK1\".\"Stu\" ON \"LOGBOOK1\" (\"STU\" COLLATE NALCI)")},
         true,
         true,
         "LOGBOOK1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepareDataFolder();
        {
            Database db;
            db.open(dataFolder, nalvor::programTables(), nalvor::db::Access::Shared);
            db.execute(QStringLiteral("INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE, CAT, CAPT) VALUES "
                                      "('2024-03-02', 'G-BBBB', 'C152', 'FSP', 'SELF'), "
                                      "('2024-03-01', 'G-AAAA', 'PA28', 'FSP', 'SELF')"));
            for (const QString& change : c.changes)
                db.execute(change);
            EXPECT_FALSE(nalvor::tablesWithOtherIndexes(db).isEmpty());
        }
        {
            nalvor::IniFile ini(QDir(dataFolder).filePath(QStringLiteral("Nalvor.Ini")));
            nalvor::Settings settings(ini);
            settings.setNalClose(c.cleanExitBefore);
            settings.setCheckUpdate(nalvor::today().addDays(30));
            if (c.firstDateKnown)
                settings.setFirstDate(QDate(2024, 3, 1));
        }

        {
            ScriptedDialogs dialogs;
            dialogs
                .expectMessage(
                    MsgKind::Information,
                    c.cleanExitBefore
                        ? QStringLiteral("The indexes of these table files differ from what Nalvor "
                                         "expects: %1. Your data tables will now be rebuilt.")
                              .arg(QLatin1String(c.tables))
                        : QStringLiteral("Nalvor did not close down correctly last time. Your data "
                                         "tables will now be rebuilt."))
                .expectMessage(MsgKind::Information, QStringLiteral("Nalvor's Tables Re-built."));
            auto startup = std::make_unique<Startup>(programFolder);
            ASSERT_EQ(startup->start({}), std::nullopt);
            ASSERT_NE(FormMain, nullptr);
            EXPECT_EQ(dialogs.pendingCount(), 0);
            // The rebuild came first: what the start showed before it was its message only.
            ASSERT_GE(dialogs.shown().size(), 2U);
            EXPECT_EQ(dialogs.shown()[1].type, nalvor::ui::ShownDialog::Type::Progress);
            EXPECT_EQ(nalvor::tablesWithOtherIndexes(FormDM->nxDatabase1), QStringList());
            EXPECT_EQ(FormDM->nxDatabase1.scalar(QStringLiteral("SELECT count(*) FROM LOGBOOK1")).toInt(), 2);
            EXPECT_EQ(FirstDate, QDate(2024, 3, 1));
        }

        // Mended, the next start is an ordinary one.
        ScriptedDialogs next;
        auto startup = std::make_unique<Startup>(programFolder);
        EXPECT_EQ(startup->start({}), std::nullopt);
        startup.reset();
        EXPECT_EQ(next.shownTexts(), QStringList());
        QDir(dataFolder).removeRecursively();
    }
}

// Exit in a read-only folder or on a full disk: the settings of the exit (the version, the windows'
// positions, the clean-exit flag) go to disk in one write, whose failure is one message; it says
// why the next start rebuilds the tables, which that start does.
TEST_F(StartupTest, SettingsThatCannotBeSavedAtExitAreOneMessageThatForetellsTheRebuild)
{
    const QString ini = QDir(dataFolder).filePath(QStringLiteral("Nalvor.Ini"));
    for (const auto& c : nalvor::test::kSettingsSaveFailures) {
        SCOPED_TRACE(c.what);
        QByteArray before;
        {
            ScriptedDialogs dialogs;
            auto startup = std::make_unique<Startup>(programFolder);
            ASSERT_TRUE(startFirstRun(*startup, dialogs));
            before = bytesOf(ini);
            const qsizetype shownAtStart = dialogs.shownTexts().size();

            nalvor::setIniSaveFault(c.fault);
            auto clearFault = qScopeGuard([] { nalvor::setIniSaveFault(std::nullopt); });
            dialogs.expectMessage(MsgKind::Error, QStringLiteral("Cannot save the settings file"));
            FormMain->ButtonEXClick();
            startup.reset();
            EXPECT_EQ(dialogs.pendingCount(), 0);
            const QStringList atExit = dialogs.shownTexts().mid(shownAtStart);
            ASSERT_EQ(atExit.size(), 1) << atExit.join(u'\n').toStdString();
            EXPECT_TRUE(atExit[0].contains(QLatin1String(c.reason))) << atExit[0].toStdString();
            EXPECT_TRUE(atExit[0].contains(QStringLiteral("tables will be rebuilt when it next starts")))
                << atExit[0].toStdString();
        }
        EXPECT_EQ(bytesOf(ini), before);

        ScriptedDialogs next;
        next.expectMessage(MsgKind::Information, QStringLiteral("did not close down correctly"))
            .expectMessage(MsgKind::Information, QStringLiteral("Nalvor's Tables Re-built."));
        auto startup = std::make_unique<Startup>(programFolder);
        EXPECT_EQ(startup->start({}), std::nullopt);
        startup.reset();
        EXPECT_EQ(next.pendingCount(), 0);
        QDir(dataFolder).removeRecursively();
    }
}

TEST(SingleInstance, OnlyOneHolderAtATime)
{
    const QString name = QStringLiteral("nalvor-one-holder");
    auto first = std::make_unique<SingleInstance>(name);
    ASSERT_TRUE(first->tryAcquire());
    EXPECT_TRUE(first->tryAcquire()) << "asking again keeps the lock";

    SingleInstance second(name);
    EXPECT_EQ(second.lockFilePath(), first->lockFilePath());
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_TRUE(SingleInstance(QStringLiteral("nalvor-other-name")).tryAcquire());

    first.reset();
    EXPECT_TRUE(second.tryAcquire());
}

namespace {

// The lock file a running instance writes, as its bytes: the first line is the owner's process id.
QByteArray lockFileOfARunningInstance(const QString& name)
{
    SingleInstance running(name);
    if (!running.tryAcquire())
        return {};
    QFile file(running.lockFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeLockFile(const QString& path, const QByteArray& content, const QDateTime& modified)
{
    QFile file(path);
    // Flushed first: a write still buffered at close would set the time back to now.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush() &&
           file.setFileTime(modified, QFileDevice::FileModificationTime);
}

} // namespace

// Within one process the holder's own file lock refuses a second instance whatever the lock file
// says, so these tests write the lock file as another instance would have left it.
TEST(SingleInstance, ALockDoesNotGoStaleWithAge)
{
    const QString name = QStringLiteral("nalvor-long-run");
    const QString path = SingleInstance(name).lockFilePath();
    const QByteArray content = lockFileOfARunningInstance(name);
    ASSERT_FALSE(content.isEmpty());
    ASSERT_FALSE(QFile::exists(path));

    // An instance (this process) still running after a year.
    ASSERT_TRUE(writeLockFile(path, content, QDateTime::currentDateTimeUtc().addYears(-1)));
    ASSERT_LT(QFileInfo(path).lastModified(), QDateTime::currentDateTimeUtc().addMonths(-11));
    EXPECT_FALSE(SingleInstance(name).tryAcquire());
    EXPECT_EQ(QFile(path).size(), content.size()) << "the lock file is left alone";
    QFile::remove(path);
}

TEST(SingleInstance, TheLockOfAProcessThatDiedIsTakenOver)
{
    const QString name = QStringLiteral("nalvor-crashed");
    const QString path = SingleInstance(name).lockFilePath();
    QByteArray content = lockFileOfARunningInstance(name);
    ASSERT_FALSE(content.isEmpty());

    QProcess ended;
    ended.start(QStandardPaths::findExecutable(QStringLiteral("true")), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    content = QByteArray::number(deadPid) + content.mid(content.indexOf('\n'));

    ASSERT_TRUE(writeLockFile(path, content, QDateTime::currentDateTimeUtc()));
    SingleInstance next(name);
    EXPECT_TRUE(next.tryAcquire());
}

// A settings file the program cannot read is reported at start-up, the program runs on without it,
// says once at exit that it saved nothing, and the file is left as it was.
TEST_F(StartupTest, ASettingsFileThatCannotBeReadIsReportedAndLeftAlone)
{
    struct Case
    {
        const char* name;
        const char* fragment; // of the error shown
        std::function<void(const QString& path)> make;
        std::function<bool(const QString& path)> unchanged;
    };
    const QByteArray utf16("\xFF\xFE[\0S\0]\0\r\0\n\0", 12);
    const auto readAll = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const Case cases[] = {
        {"a FIFO", "not a regular file",
         [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         [](const QString& path) {
             struct stat info = {};
             return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
         }},
        {"UTF-16 text", "UTF-16",
         [&utf16](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_EQ(file.write(utf16), utf16.size());
         },
         [&](const QString& path) { return readAll(path) == utf16; }},
        {"a link that leads to no file", "which leads to no file",
         [](const QString& path) {
             ASSERT_TRUE(
                 QFile::link(QFileInfo(path).dir().filePath(QStringLiteral("gone/Nalvor.Ini")), path));
         },
         [](const QString& path) {
             const QFileInfo link(path);
             return link.isSymLink() && link.symLinkTarget().endsWith(QStringLiteral("/gone/Nalvor.Ini")) &&
                    !QFileInfo::exists(link.symLinkTarget()) &&
                    !QFileInfo::exists(link.dir().filePath(QStringLiteral("gone")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepareDataFolder();
        const QString ini = QDir(dataFolder).filePath(QStringLiteral("Nalvor.Ini"));
        c.make(ini);

        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Error, QString::fromLatin1(c.fragment));
        auto startup = std::make_unique<Startup>(programFolder);
        ASSERT_EQ(startup->start({}), std::nullopt);
        EXPECT_EQ(dialogs.shownTexts().size(), 1);
        dialogs.expectMessage(MsgKind::Error, QStringLiteral("The settings file is not open"));
        FormMain->ButtonEXClick();
        startup.reset();
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_EQ(dialogs.shownTexts().size(), 2);
        EXPECT_TRUE(c.unchanged(ini));
        QDir(dataFolder).removeRecursively();
    }
}

namespace {

// Runs a command that changes a file as another program would: a file handle of this process on a
// table file the program holds would drop the database's locks when it is closed.
void runElsewhere(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(program), arguments);
    ASSERT_TRUE(process.waitForFinished());
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

} // namespace

// A flight table file damaged while the program runs: Flight Records names the file once and opens
// no editor; once the file is put back the next press opens the editor on it, without a restart.
TEST_F(StartupTest, ATableFileDamagedAfterStartIsOneMessageAndTheEditorOpensOnceItIsMended)
{
    const nalvor::ScopedClock clock{QDate(2026, 3, 1)};
    struct Case
    {
        const char* name;
        const char* table;
        const char* message;
        bool truncate; // otherwise its pages after the first are overwritten with noise
    };
    const Case cases[] = {
        {"flights overwritten", "LOGBOOK1", "Unable to open File: LOGBOOK1. See Help for Error Messages.",
         false},
        {"flights truncated", "LOGBOOK1", "Unable to open File: LOGBOOK1. See Help for Error Messages.",
         true},
        {"aircraft overwritten", "LOGBOOK2", "Unable to open File: Logbook2. See Help for Error Messages.",
         false},
    };
    const QTemporaryDir scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepareDataFolder();
        {
            Database db;
            db.open(dataFolder, nalvor::programTables(), nalvor::db::Access::Shared);
            db.execute(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                "INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE, CAT, CAPT, REMARKS) SELECT "
                "date('2020-01-01', '+' || (i % 1500) || ' days'), printf('G-%04d', i % 400), 'PA28', 'FSP', "
                "'SELF', printf('flight %d of a long logbook', i) FROM n"));
            db.execute(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                               "i < 400) INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT, \"FROM\", \"TO\") SELECT "
                               "printf('G-%04d', i), 'PA28', 'FSP', 'EGKK', 'EGLL' FROM n"));
        }
        {
            nalvor::IniFile ini(QDir(dataFolder).filePath(QStringLiteral("Nalvor.Ini")));
            nalvor::Settings settings(ini);
            settings.setNalClose(true);
            settings.setCheckUpdate(nalvor::today().addDays(30));
            settings.setFirstDate(QDate(2020, 1, 1));
            settings.setLookupDate(QDate(2020, 1, 1));
        }
        const QString path = Database::findTableFile(dataFolder, QString::fromLatin1(c.table));
        const QString saved = scratch.filePath(QString::fromLatin1(c.table));
        QFile::remove(saved);
        ASSERT_TRUE(QFile::copy(path, saved));

        ScriptedDialogs dialogs;
        auto startup = std::make_unique<Startup>(programFolder);
        ASSERT_EQ(startup->start({}), std::nullopt);
        ASSERT_NE(FormMain, nullptr);
        ASSERT_EQ(dialogs.shownTexts(), QStringList());

        if (c.truncate) {
            runElsewhere(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("4096"), path});
        } else {
            QByteArray noise(int(QFileInfo(path).size()) - 4096, '\0');
            quint32 seed = 51;
            for (char& byte : noise) {
                seed = seed * 1103515245U + 12345U;
                byte = char(seed >> 16);
            }
            const QString noiseFile = scratch.filePath(QStringLiteral("noise"));
            QFile file(noiseFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(noise), noise.size());
            file.close();
            runElsewhere(QStringLiteral("dd"),
                         {QStringLiteral("if=") + noiseFile, QStringLiteral("of=") + path,
                          QStringLiteral("bs=4096"), QStringLiteral("seek=1"), QStringLiteral("conv=notrunc"),
                          QStringLiteral("status=none")});
        }

        dialogs.expectMessage(MsgKind::Warning, QString::fromLatin1(c.message));
        FormMain->ButtonFR->click();
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_EQ(dialogs.shownTexts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_FALSE(FormFlRec->tablesInUse());

        // Put back, the file opens at the next press.
        runElsewhere(QStringLiteral("cp"), {saved, path});
        bool shown = false;
        dialogs.expectForm(
            QStringLiteral("FormFlRec"),
            [&shown](QDialog&) {
                shown = true;
                EXPECT_TRUE(FormFlRec->nxTable1->isOpen());
                EXPECT_TRUE(FormFlRec->nxTable2->isOpen());
                EXPECT_EQ(FormFlRec->nxTable1->recordCount(), 3000);
            },
            0);
        FormMain->ButtonFR->click();
        EXPECT_TRUE(shown);
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_EQ(dialogs.shownTexts().size(), 2);
        startup.reset();
        QDir(dataFolder).removeRecursively();
    }
}

// A settings file without a lookup date reads it as the first date: the last backup's date stays,
// and the exit that follows reminds the pilot of a backup 104 days old.
TEST_F(StartupTest, AMissingLookupDateKeepsTheBackupDateAndItsReminder)
{
    const nalvor::ScopedClock clock{QDate(2026, 3, 1)};
    const QDate backedUp = nalvor::today().addDays(-104);
    prepareDataFolder();
    const QString iniPath = QDir(dataFolder).filePath(QStringLiteral("Nalvor.Ini"));
    {
        nalvor::IniFile ini(iniPath);
        nalvor::Settings settings(ini);
        settings.setNalClose(true);
        settings.setCheckUpdate(nalvor::today().addDays(30));
        settings.writeText(QStringLiteral("firstdate"), QStringLiteral("01/04/2012"));
        settings.setBackupDate(backedUp);
    }

    ScriptedDialogs dialogs;
    auto startup = std::make_unique<Startup>(programFolder);
    ASSERT_EQ(startup->start({}), std::nullopt);
    ASSERT_NE(FormMain, nullptr);
    EXPECT_EQ(dialogs.shownTexts(), QStringList());
    EXPECT_EQ(LookupDate, QDate(2012, 4, 1));
    EXPECT_EQ(UserSettings().backupDate(), backedUp);

    dialogs.expectMessage(MsgKind::Confirmation,
                          QStringLiteral("Nalvor's database has not been backed up recently. Do you wish to "
                                         "back it up now?"),
                          MsgResult::No);
    FormMain->ButtonEXClick();
    startup.reset();
    EXPECT_EQ(dialogs.pendingCount(), 0);
    ASSERT_EQ(dialogs.shown().size(), 1U);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Backup?"));
    nalvor::IniFile ini(iniPath);
    EXPECT_EQ(nalvor::Settings(ini).backupDate(), backedUp);
}
