// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DbFixture.h"

#include "db/DbError.h"
#include "db/Table.h"
#include "db/TableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

using nalvor::db::Access;
using nalvor::db::Database;
using nalvor::db::DbError;
using nalvor::db::Table;
using nalvor::db::Transaction;
using nalvor::test::DbFixture;
using nalvor::test::TempDataFolder;

namespace {

// Runs the action and returns the kind of the DbError it throws; other exception types pass
// through to the test. If nothing is thrown, the test is marked failed and General is returned, so
// the caller's comparison still gets a value and fails too unless it expected General.
DbError::Kind errorKindOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DbError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no DbError was thrown";
    return DbError::Kind::General;
}

} // namespace

// When one listed table has no file, open must throw TableFileMissing naming that file, stay
// closed, and create nothing; the folder keeps only the PLANES file made here.
TEST(Database, MissingTableFileIsReportedAndNeverCreated)
{
    TempDataFolder folder;
    nalvor::db::createTableFile(folder.file(QStringLiteral("PLANES.nx1")), nalvor::test::planesDef());
    Database db;
    try {
        db.open(folder.path(), {QStringLiteral("PLANES"), QStringLiteral("FLIGHTS")});
        // Reaching this line means open returned normally; FAIL ends the test at once.
        FAIL() << "opening a folder without FLIGHTS.nx1 succeeded";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::TableFileMissing);
        EXPECT_TRUE(e.text().contains(QStringLiteral("FLIGHTS.nx1")));
    }
    EXPECT_FALSE(db.isOpen());
    // Comparing the whole list of visible files shows the failed open did not create the missing
    // FLIGHTS file or any other visible file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("PLANES.nx1")});
}

// The file name is mixed case, the table is opened in upper case, the SQL uses lower case and the
// index name's case differs from its definition; every spelling must reach the one inserted row.
TEST(Database, TableNamesAndFileNamesIgnoreCase)
{
    TempDataFolder folder;
    nalvor::db::createTableFile(folder.file(QStringLiteral("Flights.nx1")), nalvor::test::flightsDef());
    Database db;
    db.open(folder.path(), {QStringLiteral("FLIGHTS")});
    db.execute(QStringLiteral("INSERT INTO flights (regist) VALUES ('G-ABCD')"));

    for (const QString& name :
         {QStringLiteral("FLIGHTS"), QStringLiteral("Flights"), QStringLiteral("flights")}) {
        SCOPED_TRACE(name.toStdString());
        Table t(&db);
        t.setTableName(name);
        t.setIndexName(QStringLiteral("REGIST")); // the index "Regist"
        t.open();
        // ASSERT ends the test on a wrong count, so fieldByName is never read from a table without
        // the row.
        ASSERT_EQ(t.recordCount(), 1);
        EXPECT_EQ(t.fieldByName(QStringLiteral("regist")).asString(), QStringLiteral("G-ABCD"));
    }
    db.close();
    // After close the folder still holds the file under its mixed-case name, so neither open nor
    // close renamed it or added an upper-case copy.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("Flights.nx1")});
}

// While the fixture's connection holds its files, a second connection asking only for shared
// access is refused with InUse and stays closed.
TEST(Database, HeldFilesCannotBeOpenedByASecondConnection)
{
    DbFixture fx;
    fx.addFlight(QDate(2024, 1, 1), QStringLiteral("G-ABCD"));

    Database second;
    EXPECT_EQ(
        errorKindOf([&] { second.open(fx.folder.path(), {QStringLiteral("FLIGHTS")}, Access::Shared); }),
        DbError::Kind::InUse);
    EXPECT_FALSE(second.isOpen());

    // Another process is refused too, whichever of the files it opens.
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    ASSERT_FALSE(sqlite.isEmpty()) << "the sqlite3 command is installed with the build tools";
    for (const QString& table : {QStringLiteral("FLIGHTS"), QStringLiteral("PLANES")}) {
        SCOPED_TRACE(table.toStdString());
        QProcess other;
        other.start(sqlite, {fx.folder.file(table + QStringLiteral(".nx1")),
                             QStringLiteral("SELECT count(*) FROM %1;").arg(table)});
        // Waits at most 30000 ms; the ASSERT stops the test if the process hangs, so an exit code
        // is never read from a running process.
        ASSERT_TRUE(other.waitForFinished(30000));
        EXPECT_NE(other.exitCode(), 0);
        EXPECT_TRUE(other.readAllStandardError().contains("locked"));
    }

    // Once the first connection lets go, the files open again.
    fx.database.close();
    second.open(fx.folder.path(), {QStringLiteral("FLIGHTS")}, Access::Shared);
    EXPECT_EQ(second.scalar(QStringLiteral("SELECT count(*) FROM FLIGHTS")).toInt(), 1);
}

// Each statement breaks one limit and must throw the given kind, with the field named in both
// field() and text(). The bounds shown here are 7 characters for REGIST, 15 for NAME, and -32768
// to 32767 for NTO; a fraction or a text in NTO is also out of range.
TEST(Database, WidthAndRangeAreEnforcedOnSqlWrites)
{
    DbFixture fx;
    struct Case
    {
        const char* sql;
        DbError::Kind kind;
        const char* field;
    };
    const Case cases[] = {
        {"INSERT INTO FLIGHTS (REGIST) VALUES ('G-ABCDEF')", DbError::Kind::FieldTooLong, "REGIST"},
        {"INSERT INTO FLIGHTS (NAME) VALUES ('ABCDEFGHIJKLMNOP')", DbError::Kind::FieldTooLong, "NAME"},
        {"INSERT INTO FLIGHTS (NTO) VALUES (32768)", DbError::Kind::FieldOutOfRange, "NTO"},
        {"INSERT INTO FLIGHTS (NTO) VALUES (-32769)", DbError::Kind::FieldOutOfRange, "NTO"},
        {"INSERT INTO FLIGHTS (NTO) VALUES (1.5)", DbError::Kind::FieldOutOfRange, "NTO"},
        {"INSERT INTO FLIGHTS (NTO) VALUES ('many')", DbError::Kind::FieldOutOfRange, "NTO"},
        {"UPDATE FLIGHTS SET NAME = NAME || 'XXXXXXXXXXXXXXX'", DbError::Kind::FieldTooLong, "NAME"},
    };
    // This flight gives the UPDATE a row to widen: "SELF" plus fifteen X is 19 characters, over
    // NAME's 15.
    fx.addFlight(QDate(2024, 1, 1), QStringLiteral("G-ABCD"), QStringLiteral("SELF"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            fx.database.execute(QString::fromLatin1(c.sql));
            ADD_FAILURE() << "the write was accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.field(), QString::fromLatin1(c.field));
            EXPECT_TRUE(e.text().contains(QString::fromLatin1(c.field)));
        }
    }
    // The count stays 1 and NAME stays SELF, so a refused INSERT stores no row and the refused
    // UPDATE leaves the existing row as it was.
    EXPECT_EQ(fx.count(QStringLiteral("FLIGHTS")), 1);
    EXPECT_EQ(fx.database.scalar(QStringLiteral("SELECT NAME FROM FLIGHTS")).toString(),
              QStringLiteral("SELF"));

    // The limits themselves fit; widths count characters, not bytes.
    fx.database.execute(QStringLiteral("INSERT INTO FLIGHTS (REGIST, NAME, NTO) VALUES ('G-ABCDE', "
                                       "'ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ', 32767)"));
    // With the insert above, each limit fits exactly: a 7-character REGIST, fifteen É (30 bytes in
    // UTF-8) in NAME, and NTO at 32767 and -32768. MINS takes 96000, which is beyond NTO's range.
    fx.database.execute(QStringLiteral("INSERT INTO FLIGHTS (NTO, MINS) VALUES (-32768, 96000)"));
    // Three rows: the first flight plus the two accepted inserts.
    EXPECT_EQ(fx.count(QStringLiteral("FLIGHTS")), 3);
}

TEST(Database, WriteSpanningTwoFilesCommitsOrRollsBackAsOne)
{
    DbFixture fx;
    {
        Transaction tx(fx.database);
        fx.addPlane(QStringLiteral("G-ABCD"), QStringLiteral("PA28"));
        fx.addFlight(QDate(2024, 1, 1), QStringLiteral("G-ABCD"));
        // EXPECT_THROW catches the error, so the scope is left normally; the rollback of the plane
        // and the first flight comes from the uncommitted Transaction, not from the exception.
        EXPECT_THROW(fx.addFlight(QDate(2024, 1, 2), QStringLiteral("G-TOOLONG")), DbError);
        // No commit: leaving the scope rolls both files back.
    }
    EXPECT_EQ(fx.count(QStringLiteral("PLANES")), 0);
    EXPECT_EQ(fx.count(QStringLiteral("FLIGHTS")), 0);

    {
        Transaction tx(fx.database);
        fx.addPlane(QStringLiteral("G-ABCD"), QStringLiteral("PA28"));
        {
            Transaction inner(fx.database); // nests as a savepoint
            fx.addFlight(QDate(2024, 1, 1), QStringLiteral("G-ABCD"));
            // Committing the inner level only folds the flight into the outer transaction; the
            // outer commit below is what keeps both rows.
            inner.commit();
        }
        tx.commit();
    }
    // Closing and reopening shows the rows reached both files; the join then checks that the two
    // files agree on the registration.
    fx.database.close();
    fx.database.open(fx.folder.path(), {QStringLiteral("FLIGHTS"), QStringLiteral("PLANES")});
    EXPECT_EQ(fx.count(QStringLiteral("PLANES")), 1);
    EXPECT_EQ(fx.count(QStringLiteral("FLIGHTS")), 1);
    EXPECT_EQ(fx.database
                  .scalar(QStringLiteral("SELECT p.TYPE FROM FLIGHTS f JOIN PLANES p ON p.REGIST = f.REGIST"))
                  .toString(),
              QStringLiteral("PA28"));
}

// Each index lists only the rows its filter lets through, in its own order. Cumrecs lists just the
// two flights with an empty or null registration, by date. Named leaves them out and orders by
// name, so JONES (2024-01-04) comes before SMITH (2024-01-03). Date lists all four.
TEST(Database, FilteredIndexListsExactlyTheRowsItsFilterPasses)
{
    DbFixture fx;
    fx.addFlight(QDate(2024, 1, 3), QStringLiteral("G-ABCD"), QStringLiteral("SMITH"));
    fx.addFlight(QDate(2024, 1, 1), QString(), QString());   // empty registration: listed by Cumrecs
    fx.addFlight(QDate(2024, 1, 2), QVariant(), QVariant()); // null registration: listed by Cumrecs
    fx.addFlight(QDate(2024, 1, 4), QStringLiteral("G-WXYZ"), QStringLiteral("JONES"));

    struct Case
    {
        const char* index;
        QStringList dates;
    };
    const Case cases[] = {
        {"Cumrecs", {QStringLiteral("2024-01-01"), QStringLiteral("2024-01-02")}},
        {"Named", {QStringLiteral("2024-01-04"), QStringLiteral("2024-01-03")}}, // by name: JONES, SMITH
        {"Date",
         {QStringLiteral("2024-01-01"), QStringLiteral("2024-01-02"), QStringLiteral("2024-01-03"),
          QStringLiteral("2024-01-04")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Table t(&fx.database);
        t.setTableName(QStringLiteral("FLIGHTS"));
        t.setIndexName(QString::fromLatin1(c.index));
        t.open();
        QStringList dates;
        // The walk stops once next moves past the last row and sets eof.
        for (t.first(); !t.eof(); t.next())
            dates << t.fieldByName(QStringLiteral("DATE")).asString();
        EXPECT_EQ(dates, c.dates);
    }
}

// An index name the table does not define makes open throw NoSuchIndex and leaves the table
// closed.
TEST(Database, UnknownIndexIsRefused)
{
    DbFixture fx;
    Table t(&fx.database);
    t.setTableName(QStringLiteral("FLIGHTS"));
    t.setIndexName(QStringLiteral("Nope"));
    EXPECT_EQ(errorKindOf([&] { t.open(); }), DbError::Kind::NoSuchIndex);
    EXPECT_FALSE(t.isOpen());
}

// Each damaged file must be refused with a message naming its problem and its native path, and the
// connection must stay closed. The file's bytes and the folder's listing must be unchanged. The
// sound case checks that a good file still opens.
TEST(Database, FileShortOfItsSchemaIsRefusedBeforeAnythingIsWritten)
{
    const nalvor::db::TableDef flights = nalvor::test::flightsDef();
    struct Case
    {
        const char* name;
        std::function<void(const QString& path)> make;
        const char* problem; // empty: the file is sound
    };
    const Case cases[] = {
        {"sound", [&](const QString& path) { nalvor::db::createTableFile(path, flights); }, ""},
        {"zero-length",
         [](const QString& path) {
             QFile file(path);
             // Opening write-only creates an empty file; it is closed when the QFile leaves the
             // lambda.
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         "does not hold the table FLIGHTS"},
        {"another table",
         [](const QString& path) { nalvor::db::createTableFile(path, nalvor::test::planesDef()); },
         "holds table PLANES"},
        {"index missing",
         [&](const QString& path) {
             // A copy of the schema with its last index removed, so the file lacks exactly one
             // index.
             auto def = flights;
             def.indexes.pop_back();
             nalvor::db::createTableFile(path, def);
         },
         "lacks the index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFolder folder;
        const QString path = folder.file(QStringLiteral("FLIGHTS.nx1"));
        c.make(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // These bytes are read before the open attempt and compared afterwards.
        const QByteArray bytes = file.readAll();
        file.close();

        Database db;
        auto open = [&] {
            // The last argument maps any table name to the FLIGHTS definition, so the file is
            // checked against that schema and not only for being present.
            db.open(folder.path(), {QStringLiteral("FLIGHTS")}, Access::Exclusive,
                    [&](const QString&) { return &flights; });
        };
        if (*c.problem == '\0') {
            open();
            EXPECT_TRUE(db.isOpen());
            continue;
        }
        try {
            open();
            ADD_FAILURE() << "the file was attached";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(QLatin1String(c.problem))) << e.text().toStdString();
            // The path is compared in native form, for example with backslashes on Windows.
            EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(path))) << e.text().toStdString();
        }
        EXPECT_FALSE(db.isOpen());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A byte-for-byte match shows the refused open wrote nothing, not even into the
        // zero-length file.
        EXPECT_EQ(file.readAll(), bytes);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("FLIGHTS.nx1")});
    }
}

namespace {

// A file in the state a killed process leaves it: written, and held by no one.
void writeLeftover(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Write-only mode truncates the file; the QFile closes it on return, so no one holds it
    // afterwards.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns the dot-prefixed file names, sorted by name. QDir::Hidden is needed to list them on
// Unix, and the expression drops any hidden file whose name lacks the dot.
QStringList hiddenEntries(const QString& folder)
{
    return QDir(folder)
        .entryList(QDir::Files | QDir::Hidden, QDir::Name)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

} // namespace

// The main database of a connection, beside which SQLite writes the super-journal of a commit over
// several table files, is in the data folder, not in a temporary folder that a reboot may empty; it
// goes with the connection. A connection that only reads needs none.
TEST(Database, SessionFileIsInTheDataFolderForTheConnectionsLife)
{
    TempDataFolder folder;
    nalvor::db::createTableFile(folder.file(QStringLiteral("PLANES.nx1")), nalvor::test::planesDef());
    nalvor::db::createTableFile(folder.file(QStringLiteral("FLIGHTS.nx1")), nalvor::test::flightsDef());
    const QStringList tables{QStringLiteral("PLANES"), QStringLiteral("FLIGHTS")};
    // Both access modes that can write create a session file and its journal beside the tables for
    // as long as the connection is open.
    for (const Access access : {Access::Exclusive, Access::Shared}) {
        Database db;
        db.open(folder.path(), tables, access);
        EXPECT_EQ(QFileInfo(db.sessionFile()).path(), folder.path());
        const QString session = QFileInfo(db.sessionFile()).fileName();
        EXPECT_EQ(hiddenEntries(folder.path()), (QStringList{session, session + QStringLiteral("-journal")}));
        {
            Transaction tx(db);
            // Writing both tables in one transaction makes the commit span two files, the case
            // that needs a super-journal.
            db.execute(QStringLiteral("INSERT INTO planes (regist) VALUES ('G-ABCD')"));
            db.execute(QStringLiteral("INSERT INTO flights (regist) VALUES ('G-ABCD')"));
            tx.commit();
        }
        db.close();
        // After close no hidden file remains: the session file and its journal go away with the
        // connection.
        EXPECT_EQ(hiddenEntries(folder.path()), QStringList());
    }
    Database reader;
    reader.open(folder.path(), tables, Access::ReadOnly);
    // A ReadOnly connection reports an empty session path and leaves no hidden file.
    EXPECT_TRUE(reader.sessionFile().isEmpty());
    EXPECT_EQ(hiddenEntries(folder.path()), QStringList());
}

// What a killed process leaves (its session file, a super-journal whose table files were already
// mended) is removed by the next open; the files of a live connection, and a super-journal a table
// file's journal still needs, stay.
TEST(Database, SessionFilesOfKilledProcessesAreRemovedAtTheNextOpen)
{
    TempDataFolder folder;
    nalvor::db::createTableFile(folder.file(QStringLiteral("PLANES.nx1")), nalvor::test::planesDef());
    nalvor::db::createTableFile(folder.file(QStringLiteral("FLIGHTS.nx1")), nalvor::test::flightsDef());
    Database live;
    // This live Shared connection's session files must survive the other connection's cleanup.
    live.open(folder.path(), {QStringLiteral("PLANES")}, Access::Shared);
    const QString liveName = QFileInfo(live.sessionFile()).fileName();
    // A super-journal named after the live session; its owner is alive, so it must stay.
    const QString liveJournal = liveName + QStringLiteral("-mj0A1B2C9D");

    const QString killed = QStringLiteral(".nalvor-session-4242-0badf00d");
    // Lists only the FLIGHTS journal, which does not exist, so no table file needs this
    // super-journal any more.
    const QString mended = killed + QStringLiteral("-mj1234569A");
    // Lists stillHot, a journal that exists, so this super-journal must be kept.
    const QString needed = killed + QStringLiteral("-mjABCDEF9B");
    const QString stillHot = folder.file(QStringLiteral("OTHER.nx1-journal"));
    writeLeftover(folder.file(killed), {});
    writeLeftover(folder.file(killed + QStringLiteral("-journal")), {});
    // The content is a journal path ending in a NUL byte, the form in which a super-journal lists
    // the journals it covers.
    writeLeftover(folder.file(mended),
                  QFile::encodeName(folder.file(QStringLiteral("FLIGHTS.nx1-journal"))) + '\0');
    writeLeftover(folder.file(needed), QFile::encodeName(stillHot) + '\0');
    // stillHot has no leading dot, so hiddenEntries never lists it; it only has to exist.
    writeLeftover(stillHot, "journal");
    writeLeftover(folder.file(liveJournal), {});

    Database db;
    db.open(folder.path(), {QStringLiteral("FLIGHTS")}, Access::Exclusive);
    const QString session = QFileInfo(db.sessionFile()).fileName();
    // The expected survivors are the live session and its journal, its super-journal, the needed
    // one, and the new session and its journal; the killed session, its journal and the mended
    // super-journal are removed. The list is sorted to match hiddenEntries' name order.
    QStringList expected{liveName, liveName + QStringLiteral("-journal"), liveJournal, needed,
                         session,  session + QStringLiteral("-journal")};
    expected.sort();
    EXPECT_EQ(hiddenEntries(folder.path()), expected);
}
