// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/Startup.h"
#include "Catalogue.h"
#include "DataFolder.h"
#include "IndexRebuild.h"
#include "Settings.h"
#include "TableFiles.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/TableFile.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "ini/IniSaveFault.h"
#include "main/AboutWindow.h"
#include "main/MainWindow.h"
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
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString name =
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        programFolder = QStringLiteral("/opt/Logbook-") + name.left(40);
        dataFolder = nalvor::dataFolderFor(programFolder, nalvor::localApplicationDataFolder());
        ASSERT_TRUE(dataFolder.endsWith(QStringLiteral("/Nalvor/Logbook-") + name.left(40)))
            << "a data folder of its own";
        // Each run of a test starts without its data folder, a repeated run included.
        QDir(dataFolder).removeRecursively();
    }

    void prepareDataFolder() { nalvor::createMissingTableFiles(dataFolder, nalvor::installedTables()); }

    // What the first start on a prepared data folder says and asks: no clean close of a previous
    // run, so the tables are rebuilt, and the first check for an update, declined.
    static void expectFirstStart(ScriptedDialogs& dialogs)
    {
        dialogs.expectMessage(MsgKind::Information, QStringLiteral("did not close down correctly"))
            .expectMessage(MsgKind::Information, QStringLiteral("Nalvor's Tables Re-built."))
            .expectMessage(MsgKind::Confirmation, QStringLiteral("Check for a free update"), MsgResult::No);
    }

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

    QString programFolder;
    QString dataFolder;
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
// mends: the program starts, says so as after an unclean exit and rebuilds the indexes before it
// reads a table by an index or writes anything else, once, whatever the previous run's end.
TEST_F(StartupTest, TableFileWhoseIndexesDifferStartsAndIsRebuiltFirst)
{
    struct Case
    {
        const char* name;
        QStringList changes; // made to the prepared tables
        bool cleanExitBefore;
        bool firstDateKnown; // unknown, the start finds it through the index Date
    };
    const Case cases[] = {
        {"an index missing", {QStringLiteral("DROP INDEX \"LOGBOOK1\".\"Capt\"")}, true, true},
        {"an extra index",
         {QStringLiteral("CREATE INDEX \"LOGBOOK4\".\"Remarks\" ON \"LOGBOOK4\" (\"REMARKS\")")},
         true,
         true},
        {"an index on other keys, after an unclean exit",
         {QStringLiteral("DROP INDEX \"LOGBOOK2\".\"Regist\""),
          QStringLiteral("CREATE INDEX \"LOGBOOK2\".\"Regist\" ON \"LOGBOOK2\" (\"TYPE\")")},
         false,
         true},
        {"the index Date missing, the first date unknown",
         {QStringLiteral("DROP INDEX \"LOGBOOK1\".\"Date\"")},
         true,
         false},
        {"an index in the pilot's table, which has none",
         {QStringLiteral("CREATE INDEX \"LOGBOOK\".\"Extra\" ON \"LOGBOOK\" (\"PNAME\")")},
         true,
         true},
        {"the staging table's index missing and another in its place",
         {QStringLiteral("DROP INDEX \"TLOGBOOK1\".\"Date\""),
          QStringLiteral("CREATE INDEX \"TLOGBOOK1\".\"Extra\" ON \"TLOGBOOK1\" (\"REGIST\")")},
         true,
         true},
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
            settings.setCheckUpdate(QDate::currentDate().addDays(30));
            if (c.firstDateKnown)
                settings.setFirstDate(QDate(2024, 3, 1));
        }

        {
            ScriptedDialogs dialogs;
            dialogs.expectMessage(MsgKind::Information, QStringLiteral("did not close down correctly"))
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
// and the file is left as it was.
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepareDataFolder();
        const QString ini = QDir(dataFolder).filePath(QStringLiteral("Nalvor.Ini"));
        c.make(ini);

        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Error, QString::fromLatin1(c.fragment))
            .expectMessage(MsgKind::Error, QStringLiteral("The settings file is not open."));
        auto startup = std::make_unique<Startup>(programFolder);
        EXPECT_EQ(startup->start({}), std::nullopt);
        startup.reset();
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_TRUE(c.unchanged(ini));
        QDir(dataFolder).removeRecursively();
    }
}
