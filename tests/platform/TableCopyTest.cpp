// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of held table files, the checks on table files from outside, and the journalled swap of
// table files, including a process killed in the middle of it.
#include "support/DbFixture.h"

#include "db/DbError.h"
#include "db/TableFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sqlite3.h>

using nalvor::db::Access;
using nalvor::db::Database;
using nalvor::db::DbError;
using nalvor::test::DbFixture;
using nalvor::test::TempDataFolder;

namespace {

// Table names as open() and replaceTableFiles() take them; the tests pair each with the file
// <name>.nx1 they create.
const QString kFlights = QStringLiteral("FLIGHTS");
const QString kPlanes = QStringLiteral("PLANES");

// A folder holding FLIGHTS and PLANES with one marked row each.
void makeFolder(const QString& folder, const QString& mark)
{
    // Both table files exist, empty, before the folder is opened; the local Database goes out of
    // scope on return, so the caller's next open of the folder is not refused as in
    // HeldTableIsCopiedWholeAndStaysHeld.
    nalvor::db::createTableFile(QDir(folder).filePath(QStringLiteral("FLIGHTS.nx1")),
                                nalvor::test::flightsDef());
    nalvor::db::createTableFile(QDir(folder).filePath(QStringLiteral("PLANES.nx1")),
                                nalvor::test::planesDef());
    Database db;
    db.open(folder, {kFlights, kPlanes});
    // The mark goes into NAME of FLIGHTS and TYPE of PLANES, the columns marksOf reads back.
    db.execute(QStringLiteral("INSERT INTO FLIGHTS (NAME) VALUES (:m)"), {{QStringLiteral("m"), mark}});
    db.execute(QStringLiteral("INSERT INTO PLANES (TYPE) VALUES (:m)"), {{QStringLiteral("m"), mark}});
}

// The marks of both tables, as the next start of the program finds them.
QStringList marksOf(const QString& folder)
{
    // A fresh connection, like a restart: it sees only what reached the files, not the state of
    // the helper or of another connection.
    Database db;
    db.open(folder, {kFlights, kPlanes});
    // group_concat joins every row's value with commas, so one row gives just its mark ("OLD" or
    // "NEW"), while a table holding rows of both sides would show more than that.
    return {db.scalar(QStringLiteral("SELECT group_concat(NAME) FROM FLIGHTS")).toString(),
            db.scalar(QStringLiteral("SELECT group_concat(TYPE) FROM PLANES")).toString()};
}

// Changes a table file through plain SQLite, bypassing Database, so the file looks as one made
// elsewhere would.
void execute(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    // ASSERT_EQ in a void helper returns only from this function; the caller's loop goes on with
    // the next case.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

} // namespace

TEST(TableCopy, HeldTableIsCopiedWholeAndStaysHeld)
{
    DbFixture fx;
    fx.addFlight(QStringLiteral("2024-03-01"), QStringLiteral("G-ABCD"), QStringLiteral("SMITH"), 90, 2);
    TempDataFolder target;
    const QString copy = target.file(QStringLiteral("FLIGHTS.nx1"));
    // copyTableFile takes the table name and writes the whole file to copy while fx still holds
    // the live one.
    fx.database.copyTableFile(kFlights, copy);

    // An empty problem text means the copy passes the same checks a file from outside gets.
    EXPECT_EQ(nalvor::db::tableFileProblem(copy, nalvor::test::flightsDef()), QString());
    // The copy must have no read bit for group or others.
    EXPECT_EQ(QFile::permissions(copy) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    Database other;
    // Opened ReadOnly from its own folder: the row added through the fixture must be in the copy.
    other.open(target.path(), {kFlights}, Access::ReadOnly);
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT NAME FROM FLIGHTS")).toString(), QStringLiteral("SMITH"));

    // The live file is still held: a second connection cannot open it.
    Database second;
    // DbError here shows the copy did not give up the hold on the live file.
    EXPECT_THROW(second.open(fx.folder.path(), {kFlights}), DbError);
    fx.addFlight(QStringLiteral("2024-03-02"), QStringLiteral("G-ABCD"));
    // The fixture can still write after the copy; 2 is the earlier flight plus this one.
    EXPECT_EQ(fx.count(kFlights), 2);
}

TEST(TableCopy, FilesFromOutsideAreChecked)
{
    struct Case
    {
        const char* name;
        const char* sql; // applied to a sound copy; null: the file's bytes are damaged instead
        const char* problem;
    };
    // Each case applies its SQL to a freshly created sound file; problem is a fragment the message
    // must contain, and an empty fragment demands no problem at all.
    const Case cases[] = {
        {"sound", "SELECT 1", ""},
        {"trigger", "CREATE TRIGGER t AFTER INSERT ON FLIGHTS BEGIN SELECT 1; END", "trigger t"},
        {"view", "CREATE VIEW v AS SELECT 1", "view v"},
        {"other table", "CREATE TABLE extra (a)", "table extra"},
        {"unknown index", "CREATE INDEX odd ON FLIGHTS (NAME)", "index odd"},
        {"other fields", "ALTER TABLE FLIGHTS ADD COLUMN MORE TEXT(3)", "fields"},
        {"index missing", "DROP INDEX \"Name\"", "lacks the index Name"},
        {"other key fields", "DROP INDEX \"Regist\"; CREATE INDEX \"Regist\" ON FLIGHTS (REGIST)",
         "index Regist"},
        {"other filter",
         "DROP INDEX \"Cumrecs\"; CREATE INDEX \"Cumrecs\" ON FLIGHTS (DATE) WHERE \"REGIST\" IS NULL",
         "index Cumrecs"},
        {"filter dropped", "DROP INDEX \"Cumrecs\"; CREATE INDEX \"Cumrecs\" ON FLIGHTS (DATE)",
         "index Cumrecs"},
        // The whole definition counts, however it is written.
        {"same index written otherwise", "DROP INDEX \"Date\"; create  index date\non [flights]( \"DATE\" )",
         ""},
        {"collation dropped", "DROP INDEX \"Name\"; CREATE INDEX \"Name\" ON FLIGHTS (NAME)", "index Name"},
        {"descending", "DROP INDEX \"Date\"; CREATE INDEX \"Date\" ON FLIGHTS (DATE DESC)", "index Date"},
        {"unique", "DROP INDEX \"Date\"; CREATE UNIQUE INDEX \"Date\" ON FLIGHTS (DATE)", "index Date"},
        {"damaged", nullptr, "damaged"},
    };
    // Each case gets its own folder, so one case's change cannot carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFolder folder;
        const QString path = folder.file(QStringLiteral("FLIGHTS.nx1"));
        nalvor::db::createTableFile(path, nalvor::test::flightsDef());
        if (c.sql) {
            execute(path, c.sql);
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // From the middle, size()/2 bytes of one filler value overwrite the second half of the
            // file; for an odd size, say 4097, writing 2048 bytes from 2048 leaves the last byte
            // as it was.
            file.seek(file.size() / 2);
            file.write(QByteArray(int(file.size() / 2), '\x5a'));
        }
        const QString problem = nalvor::db::tableFileProblem(path, nalvor::test::flightsDef());
        // An empty fragment demands an exactly empty result; otherwise only containment is
        // checked, so the wording around the fragment may change.
        if (*c.problem == '\0')
            EXPECT_EQ(problem, QString());
        else
            EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << problem.toStdString();
    }
}

TEST(TableCopy, ReplaceSwapsEveryFileAndKeepsThemHeld)
{
    TempDataFolder live;
    TempDataFolder incoming;
    // Live folder marked OLD and incoming marked NEW, so each table shows which side it came from.
    makeFolder(live.path(), QStringLiteral("OLD"));
    makeFolder(incoming.path(), QStringLiteral("NEW"));
    {
        Database db;
        db.open(live.path(), {kFlights, kPlanes});
        // Both tables go in one call; the next SELECT on the same connection must already see the
        // new rows.
        db.replaceTableFiles({{kFlights, incoming.file(QStringLiteral("FLIGHTS.nx1"))},
                              {kPlanes, incoming.file(QStringLiteral("PLANES.nx1"))}});
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT NAME FROM FLIGHTS")).toString(), QStringLiteral("NEW"));
        Database second;
        // After the swap the new files are held just as the old ones were, so a second open fails.
        EXPECT_THROW(second.open(live.path(), {kPlanes}), DbError);
    }
    // Reopened after db is destroyed at the closing brace: both tables carry NEW.
    EXPECT_EQ(marksOf(live.path()), (QStringList{QStringLiteral("NEW"), QStringLiteral("NEW")}));
    // entryList with QDir::Files lists only non-hidden files, so this shows no extra such file is
    // left beside the two tables.
    EXPECT_EQ(QDir(live.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("FLIGHTS.nx1"), QStringLiteral("PLANES.nx1")}));
}

// The helper opens the live folder, replaces both tables and kills itself (SIGKILL) at one step
// of the swap; the folder opened again holds the old or the new tables, never a mixture.
TEST(TableCopy, KilledSwapLeavesOldOrNewDataWhole)
{
    struct Case
    {
        int killAt;
        const char* expected;
    };
    // With -2 the helper stages a missing PLANES file and its catch raises SIGKILL, so the old
    // data stays; for -1, 0 and 1 the kill falls at a swap step after which the reopened folder
    // must show NEW for both tables.
    for (const Case c : {Case{-2, "OLD"}, Case{-1, "NEW"}, Case{0, "NEW"}, Case{1, "NEW"}}) {
        SCOPED_TRACE(c.killAt);
        TempDataFolder live;
        TempDataFolder incoming;
        makeFolder(live.path(), QStringLiteral("OLD"));
        makeFolder(incoming.path(), QStringLiteral("NEW"));
        QProcess helper;
        helper.start(QStringLiteral(NALVOR_SWAP_HELPER),
                     {live.path(), incoming.path(), QString::number(c.killAt)});
        // The 30-second limit keeps a hung helper from stalling the suite; a false here ends the
        // case.
        ASSERT_TRUE(helper.waitForFinished(30000));
        // Reaching return 0, or return 2 on wrong arguments, would be NormalExit; stderr is
        // printed to explain such a run.
        EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit) << helper.readAllStandardError().toStdString();
        const QString mark = QString::fromLatin1(c.expected);
        // marksOf reopens the folder as the next start would, so both tables must carry the same
        // mark.
        EXPECT_EQ(marksOf(live.path()), (QStringList{mark, mark}));
        EXPECT_EQ(QDir(live.path()).entryList(QDir::Files),
                  (QStringList{QStringLiteral("FLIGHTS.nx1"), QStringLiteral("PLANES.nx1")}));
    }
}
