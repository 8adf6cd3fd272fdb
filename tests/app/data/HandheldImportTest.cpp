// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include "Catalogue.h"
#include "HandheldImport.h"
#include "TableFiles.h"
#include "core/Error.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TableFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <deque>
#include <map>

using nalvor::kHandheldStagingTable;
using nalvor::kHandheldSyncTable;
using nalvor::db::Database;
using nalvor::test::TempDataFolder;
namespace handheld = nalvor::handheld;

namespace {

// One companion row by field name; fields not given are null.
using RowValues = std::map<QString, QVariant>;

// The row is taken by value, so the caller's base row stays as it was. Given fields are added or
// overwritten, and the rest are kept.
RowValues with(RowValues row, const RowValues& changes)
{
    for (const auto& [name, value] : changes)
        row[name] = value;
    return row;
}

// The companion writes "0" for no time.
RowValues goodRow()
{
    // The nine duration fields start at "0", then one day flight of 1:30 on G-ABCD is filled in.
    // The lower-case "From" shows upper-casing in the staged record.
    RowValues row;
    for (const char* name :
         {"DayP1", "DayP1S", "DayP2", "DayDual", "NightP1", "NightP1S", "NightP2", "NightDual", "Inst"})
        row[QString::fromLatin1(name)] = QStringLiteral("0");
    return with(row, {{QStringLiteral("Date"), QStringLiteral("2026-03-14")},
                      {QStringLiteral("Regist"), QStringLiteral("G-ABCD")},
                      {QStringLiteral("Capt"), QStringLiteral("self")},
                      {QStringLiteral("From"), QStringLiteral("egkb")},
                      {QStringLiteral("To"), QStringLiteral("EGTK")},
                      {QStringLiteral("Dep"), QStringLiteral("09:30")},
                      {QStringLiteral("Arr"), QStringLiteral("11:00")},
                      {QStringLiteral("DayP1"), QStringLiteral("1:30")},
                      {QStringLiteral("S_CREW"), 1},
                      {QStringLiteral("DTO"), 1},
                      {QStringLiteral("DLDG"), 1}});
}

// An empty string comes back when the file cannot be opened. The hash is used only to show that
// reading left the file's bytes unchanged.
QString fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
}

// Each test gets a fresh data folder whose table files exist before the database opens. G-ABCD is
// a known aircraft at 120 per hour. Every hook either follows scripted answers or records what it
// was given.
class HandheldImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nalvor::createMissingTableFiles(folder.path(), nalvor::installedTables());
        // The companion's file sits in the same folder, named after the sync table with the usual
        // table file extension.
        syncPath = QDir(folder.path()).filePath(kHandheldSyncTable + Database::tableFileExtension());
        db.open(folder.path(), nalvor::programTables());
        addAircraft(QStringLiteral("G-ABCD"), QStringLiteral("PA28"), QStringLiteral("FSP"), 120);
        // Each new-registration question is recorded and answered from the front of the queue. An
        // empty queue fails the test and cancels, so an unexpected question cannot hang or pass
        // silently.
        hooks.askNewRegistration = [this](const QString& q) {
            asked << q;
            EXPECT_FALSE(registrationAnswers.empty()) << q.toStdString();
            if (registrationAnswers.empty())
                return Hooks::NewRegistration::Cancel;
            const auto a = registrationAnswers.front();
            registrationAnswers.pop_front();
            return a;
        };
        // A correction replaces the registration in place with the next queued text. Once the
        // queue is empty it returns false.
        hooks.correctRegistration = [this](QString& regist) {
            if (corrections.empty())
                return false;
            regist = corrections.front();
            corrections.pop_front();
            return true;
        };
        // An aircraft added through the hook is a C152 with no hourly cost, which the staged TYPE
        // later shows.
        hooks.addAircraft = [this](const QString& regist) {
            addAircraft(regist, QStringLiteral("C152"), QStringLiteral("FSP"), 0);
        };
        // The question is recorded before the fixed answer is given, so tests can read the prompt
        // from the last entry in asked.
        hooks.confirm = [this](const QString& q) {
            asked << q;
            return confirmAnswer;
        };
        hooks.warn = [this](const QString& text) { warnings << text; };
        hooks.inform = [this](const QString& text) { informed << text; };
    }

    using Hooks = handheld::ConversionHooks;

    // Aircraft records live in LOGBOOK2, and the import looks registrations up there.
    void addAircraft(const QString& regist, const QString& type, const QString& cat, double costHr)
    {
        db.execute(QStringLiteral("INSERT INTO \"LOGBOOK2\" (\"REGIST\", \"TYPE\", \"CAT\", \"COST_HR\") "
                                  "VALUES (:r, :t, :c, :h)"),
                   {{QStringLiteral("r"), regist},
                    {QStringLiteral("t"), type},
                    {QStringLiteral("c"), cat},
                    {QStringLiteral("h"), costHr}});
    }

    // The companion's file as the companion writes it, made from the import's own layout.
    void writeSyncFile(const std::vector<RowValues>& rows)
    {
        // The old file is removed first, so each call starts from an empty companion table.
        QFile::remove(syncPath);
        const auto& def = handheld::syncTableDef();
        nalvor::db::createTableFile(syncPath, def, false, [&](sqlite3* conn) {
            for (const RowValues& row : rows) {
                QStringList names, params;
                // Both loops go over the same std::map in the same key order, so the i-th
                // placeholder is bound to the i-th named field. Binding counts from 1, as SQLite
                // does.
                for (const auto& [name, value] : row) {
                    names << nalvor::db::quoteName(name);
                    params << QStringLiteral("?");
                }
                nalvor::db::Statement st(conn, QStringLiteral("INSERT INTO \"PLogbook1\" (%1) VALUES (%2)")
                                                   .arg(names.join(u','), params.join(u',')));
                int i = 1;
                for (const auto& [name, value] : row)
                    st.bind(i++, value);
                st.execute();
            }
        });
    }

    // The file is read first and must report no problem. AddPalmFields then stages its rows. Its
    // result is false when the pilot cancels or declines.
    bool convert()
    {
        file = handheld::readSyncFile(syncPath);
        EXPECT_TRUE(file.problem.isEmpty()) << file.problem.toStdString();
        return handheld::AddPalmFields(db, file, QStringLiteral("Palm"), hooks);
    }

    // Rows are picked by RECID order with a zero-based offset, so row 1 is the second staged
    // record.
    QVariant staged(const QString& field, int row = 0)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM \"TLOGBOOK1\" ORDER BY \"RECID\" LIMIT 1 OFFSET %2")
                             .arg(nalvor::db::quoteName(field))
                             .arg(row));
    }

    int count(const QString& table)
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(nalvor::db::quoteName(table))).toInt();
    }

    // A separate read-only connection counts what is left in the companion's table. This shows
    // whether the import emptied the table or left it alone.
    int syncRows()
    {
        Database sync;
        sync.open(folder.path(), {kHandheldSyncTable}, nalvor::db::Access::ReadOnly);
        return sync.scalar(QStringLiteral("SELECT count(*) FROM \"PLogbook1\"")).toInt();
    }

    TempDataFolder folder;
    Database db;
    QString syncPath;
    handheld::SyncFile file;
    Hooks hooks;
    std::deque<Hooks::NewRegistration> registrationAnswers;
    std::deque<QString> corrections;
    bool confirmAnswer = true;
    QStringList asked, warnings, informed;
};

// A file made for the purpose rather than by the companion: the statements are run as they stand.
void writeRawFile(const QString& path, const QStringList& statements)
{
    // ASSERT in a void function returns from it at once, so a failed statement ends the file's
    // setup there and the test fails.
    QFile::remove(path);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    for (const QString& sql : statements)
        ASSERT_EQ(sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sql.toStdString() << ": " << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

// The companion's table without the width and range constraints this program writes.
QString bareTableSql(const QString& skip = {})
{
    QStringList columns;
    for (const auto& f : handheld::syncTableDef().fields) {
        if (f.name != skip)
            columns << nalvor::db::quoteName(f.name) + QLatin1Char(' ') + nalvor::db::declaredType(f);
    }
    columns << QStringLiteral("RECID INTEGER PRIMARY KEY");
    return QStringLiteral("CREATE TABLE \"PLogbook1\" (%1)").arg(columns.join(QStringLiteral(", ")));
}

// Each hostile file must come back with a problem naming what was wrong and with no rows. Its hash
// must match the one taken before reading, so the read neither repairs nor changes it.
TEST_F(HandheldImportTest, HostileFilesAreRefusedUnchanged)
{
    const QString goodValues =
        QStringLiteral("INSERT INTO \"PLogbook1\" (\"Date\", \"Regist\", \"DayP1\") VALUES "
                       "('2026-03-14', 'G-ABCD', '1:00')");
    struct Case
    {
        const char* name;
        QStringList statements;
        const char* problem;
    };
    const Case cases[] = {
        {"trigger",
         {bareTableSql(), goodValues,
          QStringLiteral("CREATE TRIGGER t AFTER DELETE ON \"PLogbook1\" BEGIN SELECT 1; END")},
         "trigger"},
        {"view",
         {bareTableSql(), goodValues, QStringLiteral("CREATE VIEW v AS SELECT * FROM \"PLogbook1\"")},
         "view"},
        {"another table", {bareTableSql(), goodValues, QStringLiteral("CREATE TABLE other (x)")}, "other"},
        {"missing column", {bareTableSql(QStringLiteral("Remarks")), QStringLiteral("SELECT 1")}, "fields"},
        {"wrong type",
         {QString(bareTableSql())
              .replace(QStringLiteral("\"Cost\" FLOAT"), QStringLiteral("\"Cost\" TEXT(9)"))},
         "fields"},
        {"200-character remark",
         {bareTableSql(),
          QStringLiteral("INSERT INTO \"PLogbook1\" (\"Date\", \"Remarks\") VALUES ('2026-03-14', '%1')")
              .arg(QString(200, u'R'))},
         "Remarks of row 1 is longer than 50"},
        {"negative duration",
         {bareTableSql(), goodValues,
          QStringLiteral("INSERT INTO \"PLogbook1\" (\"Date\", \"NightP1\") VALUES ('2026-03-15', '-1:30')")},
         "NightP1 of row 2 is a negative duration"},
        {"negative count",
         {bareTableSql(),
          QStringLiteral("INSERT INTO \"PLogbook1\" (\"Date\", \"NDB\") VALUES ('2026-03-14', -2)")},
         "NDB of row 1"},
        {"count out of range",
         {bareTableSql(),
          QStringLiteral("INSERT INTO \"PLogbook1\" (\"Date\", \"DTO\") VALUES ('2026-03-14', 70000)")},
         "DTO of row 1"},
        {"date that is no date",
         {bareTableSql(), QStringLiteral("INSERT INTO \"PLogbook1\" (\"Date\") VALUES ('2026-02-30')")},
         "Date of row 1 is not a date"},
        {"negative cost",
         {bareTableSql(),
          QStringLiteral("INSERT INTO \"PLogbook1\" (\"Date\", \"Cost\") VALUES ('2026-03-14', -5)")},
         "Cost of row 1"},
        {"flag that is no flag",
         {bareTableSql(),
          QStringLiteral("INSERT INTO \"PLogbook1\" (\"Date\", \"S_CREW\") VALUES ('2026-03-14', 7)")},
         "S_CREW of row 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRawFile(syncPath, c.statements);
        const QString before = fileHash(syncPath);
        const handheld::SyncFile read = handheld::readSyncFile(syncPath);
        EXPECT_TRUE(read.problem.contains(QString::fromUtf8(c.problem))) << read.problem.toStdString();
        EXPECT_TRUE(read.rows.empty());
        EXPECT_EQ(fileHash(syncPath), before);
    }
}

// Without constraints, a file is still read if its values pass the checks. At this stage an
// unreadable duration is accepted, and the registration in the second column keeps its lower case.
TEST_F(HandheldImportTest, AFileWithoutConstraintsButSoundValuesIsRead)
{
    writeRawFile(syncPath,
                 {bareTableSql(),
                  QStringLiteral("INSERT INTO \"PLogbook1\" (\"Date\", \"Regist\", \"DayP1\", \"ILS\") "
                                 "VALUES ('2026-03-14', 'g-abcd', 'x', 12)")});
    const handheld::SyncFile read = handheld::readSyncFile(syncPath);
    ASSERT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows[0][1].toString(), QStringLiteral("g-abcd"));
}

// Durations are hours and minutes after a colon, or decimal hours. Either side of the colon may be
// empty. Only two minute digits are read, so "1:755" is 60 + 75 = 135, and minutes past 59 carry
// over. An invalid text still reports the minutes read before the fault, such as 120 for "2:XX".
TEST(HandheldDurationTextTest, HoursAndMinutesOrDecimalHours)
{
    struct Case
    {
        const char16_t* text;
        qint64 minutes;
        bool valid;
    };
    const Case cases[] = {
        {u"1:30", 90, true}, {u"1.5", 90, true},   {u":45", 45, true},    {u"2:", 120, true},
        {u"0.5", 30, true},  {u"1:5", 65, true},   {u"1:755", 135, true}, {u"0", 0, true},
        {u"", 0, false},     {u"X", 0, false},     {u"2:XX", 120, false}, {u"A:30", 0, false},
        {u"-1", 0, false},   {u"1:-5", 60, false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const handheld::DurationText parsed = handheld::ParseDurationText(text);
        EXPECT_EQ(parsed.minutes.count(), c.minutes);
        EXPECT_EQ(parsed.valid, c.valid);
    }
}

// The approach counts go in ILS, VOR, NDB order, with GPS as the sixth count. Zero counts are left
// out, and a dot joins them to any remarks. With no counts the remarks are unchanged. The result
// is cut to 50 characters, so 48 R's keep only ".1".
TEST(HandheldApproachTextTest, EntryFollowsRemarksWithinTheirWidth)
{
    struct Case
    {
        QString remarks;
        nalvor::ApproachCounts counts;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("NIGHT XC"), {2, 1, 0, 0, 0, 0}, QStringLiteral("NIGHT XC.2ILS 1VOR")},
        {QString(), {2, 0, 1, 0, 0, 0}, QStringLiteral("2ILS 1NDB")},
        {QStringLiteral("IFR"), {12, 0, 0, 0, 0, 10}, QStringLiteral("IFR.12ILS 10GPS")},
        {QStringLiteral("LOCAL"), {0, 0, 0, 0, 0, 0}, QStringLiteral("LOCAL")},
        {QString(48, u'R'), {1, 0, 0, 0, 0, 0}, QString(48, u'R') + QStringLiteral(".1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(handheld::Pinst(c.remarks, c.counts), c.expected);
    }
}

// Each case writes a one-row file, stages it and compares the staged fields as text. Without a
// Cost field, the cost comes from the aircraft's hourly rate: 90 minutes at 120 gives 180. An
// unreadable duration is stored as 0 and reported, upper-cased, in a warning.
TEST_F(HandheldImportTest, RowsAreStagedWithTheirWarnings)
{
    struct Case
    {
        const char* name;
        RowValues row;
        std::map<QString, QVariant> expected;
        QStringList warnings; // fragments, in order
    };
    const Case cases[] = {
        {"registration in lower case, cost from the hourly cost",
         with(goodRow(), {{QStringLiteral("Regist"), QStringLiteral("g-abcd")}}),
         {{QStringLiteral("REGIST"), QStringLiteral("G-ABCD")},
          {QStringLiteral("TYPE"), QStringLiteral("PA28")},
          {QStringLiteral("CAT"), QStringLiteral("FSP")},
          {QStringLiteral("CAPT"), QStringLiteral("SELF")},
          {QStringLiteral("FROM"), QStringLiteral("EGKB")},
          {QStringLiteral("DP1"), 90},
          {QStringLiteral("DDUR"), 90},
          {QStringLiteral("COST"), 180.0},
          {QStringLiteral("S_CREW"), 1},
          {QStringLiteral("DTO"), 1}},
         {}},
        {"day and night durations",
         with(goodRow(),
              {{QStringLiteral("NightP1"), QStringLiteral("0.5")}, {QStringLiteral("Cost"), 55.5}}),
         {{QStringLiteral("DP1"), 90},
          {QStringLiteral("NP1"), 30},
          {QStringLiteral("DDUR"), 90},
          {QStringLiteral("NDUR"), 30},
          {QStringLiteral("COST"), 55.5}},
         {}},
        {"night landings and instrument time",
         with(goodRow(), {{QStringLiteral("NTO"), 2},
                          {QStringLiteral("NLDG"), 3},
                          {QStringLiteral("Inst"), QStringLiteral("0:45")}}),
         {{QStringLiteral("NTO"), 2}, {QStringLiteral("NLDG"), 3}, {QStringLiteral("INST"), 45}},
         {}},
        {"empty departure place",
         with(goodRow(), {{QStringLiteral("From"), QString()}}),
         {{QStringLiteral("FROM"), QString()}},
         {QStringLiteral("The record with Date: 2026-03-14 and Departure Time: 09:30 is missing an entry")}},
        {"a duration that is not one",
         with(goodRow(), {{QStringLiteral("DayP2"), QStringLiteral("x1")}}),
         {{QStringLiteral("DP2"), 0}, {QStringLiteral("DDUR"), 90}},
         {QStringLiteral("has an invalid entry: X1 in one of the Flight Hours fields")}},
        {"an empty duration",
         with(goodRow(), {{QStringLiteral("Inst"), QString()}}),
         {{QStringLiteral("INST"), 0}},
         {QStringLiteral("has an invalid entry:  in one of")}},
        {"no flight time",
         with(goodRow(), {{QStringLiteral("DayP1"), QStringLiteral("0")}}),
         {{QStringLiteral("DDUR"), 0}, {QStringLiteral("COST"), 0}},
         {QStringLiteral("has no basic flight time entered.")}},
        {"approaches",
         with(goodRow(), {{QStringLiteral("Remarks"), QStringLiteral("NIGHT XC")},
                          {QStringLiteral("ILS"), 12},
                          {QStringLiteral("NDB"), 1}}),
         {{QStringLiteral("I_A"), 1},
          {QStringLiteral("ILS1"), 12},
          {QStringLiteral("NDB"), 1},
          {QStringLiteral("REMARKS"), QStringLiteral("NIGHT XC.12ILS 1NDB")}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives across the whole loop, so the warnings of the previous case are
        // cleared before each conversion.
        warnings.clear();
        writeSyncFile({c.row});
        EXPECT_TRUE(convert());
        ASSERT_EQ(count(kHandheldStagingTable), 1);
        for (const auto& [field, value] : c.expected) {
            SCOPED_TRACE(field.toStdString());
            EXPECT_EQ(staged(field).toString(), value.toString());
        }
        ASSERT_EQ(warnings.size(), c.warnings.size()) << warnings.join(u'\n').toStdString();
        for (qsizetype i = 0; i < c.warnings.size(); ++i)
            EXPECT_TRUE(warnings[i].contains(c.warnings[i])) << warnings[i].toStdString();
    }
}

// The three rows meet the three answers in turn: the typo is corrected to G-ABCD, G-NEWW is added,
// and G-GONE cancels. Cancelling leaves nothing staged and all three companion rows in place, with
// one message to the pilot.
TEST_F(HandheldImportTest, UnknownRegistrationIsCorrectedAddedOrCancelled)
{
    writeSyncFile({with(goodRow(), {{QStringLiteral("Regist"), QStringLiteral("G-TYPO")}}),
                   with(goodRow(), {{QStringLiteral("Regist"), QStringLiteral("G-NEWW")}}),
                   with(goodRow(), {{QStringLiteral("Regist"), QStringLiteral("G-GONE")}})});
    registrationAnswers = {Hooks::NewRegistration::Correct, Hooks::NewRegistration::Add,
                           Hooks::NewRegistration::Cancel};
    corrections = {QStringLiteral("g-abcd")};
    EXPECT_FALSE(convert());
    EXPECT_TRUE(asked[0].contains(QStringLiteral("A/C Registration G-TYPO is not in your Aircraft Records")));
    // The aircraft added for the second row stays although the conversion was cancelled.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT \"TYPE\" FROM \"LOGBOOK2\" WHERE \"REGIST\" = 'G-NEWW'")).toString(),
        QStringLiteral("C152"));
    EXPECT_EQ(count(kHandheldStagingTable), 0);
    EXPECT_EQ(syncRows(), 3);
    ASSERT_EQ(informed.size(), 1);
    EXPECT_TRUE(
        informed[0].contains(QStringLiteral("The Palm - Nalvor Flight Record database conversion process "
                                            "has been cancelled. All converted records have been deleted.")));

    // On the second run G-NEWW is already known, so only the other two rows ask, and both are
    // corrected.
    registrationAnswers = {Hooks::NewRegistration::Correct, Hooks::NewRegistration::Correct};
    corrections = {QStringLiteral("g-abcd"), QStringLiteral("g-abcd")};
    EXPECT_TRUE(convert());
    EXPECT_EQ(staged(QStringLiteral("REGIST"), 0).toString(), QStringLiteral("G-ABCD"));
    EXPECT_EQ(staged(QStringLiteral("REGIST"), 1).toString(), QStringLiteral("G-NEWW"));
    EXPECT_EQ(staged(QStringLiteral("TYPE"), 1).toString(), QStringLiteral("C152"));
}

// A second conversion finds the earlier staged rows and asks first. Declining keeps the
// hand-edited record, and agreeing replaces it with a fresh one from the file.
TEST_F(HandheldImportTest, StagedRecordsOfAnEarlierImportAreReplacedOnlyWhenThePilotAgrees)
{
    writeSyncFile({goodRow()});
    ASSERT_TRUE(convert());
    db.execute(QStringLiteral("UPDATE \"TLOGBOOK1\" SET \"REMARKS\" = 'CORRECTED'"));
    confirmAnswer = false;
    EXPECT_FALSE(convert());
    EXPECT_TRUE(asked.last().contains(QStringLiteral("There are 1 Palm records of an earlier import")));
    EXPECT_EQ(staged(QStringLiteral("REMARKS")).toString(), QStringLiteral("CORRECTED"));
    confirmAnswer = true;
    EXPECT_TRUE(convert());
    EXPECT_EQ(staged(QStringLiteral("REMARKS")).toString(), QString());
}

// An invalid departure time, or night durations of 1000 and 700 hours against a total limit of
// 1600, throw nalvor::Error. The good row before the bad one stays staged, the row after it is not
// staged, and the companion file keeps all three rows.
TEST_F(HandheldImportTest, AnErrorEndsTheConversionAfterTheRowsBefore)
{
    struct Case
    {
        const char* name;
        RowValues bad;
        const char* message;
    };
    const Case cases[] = {
        {"departure time", with(goodRow(), {{QStringLiteral("Dep"), QStringLiteral("25:00")}}),
         "Please enter a valid time in format 'HH:MM'."},
        {"night total",
         with(goodRow(), {{QStringLiteral("NightP1"), QStringLiteral("1000")},
                          {QStringLiteral("NightP2"), QStringLiteral("700")}}),
         "Maximum allowable Total Day or Night hours is 1600!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Staging is emptied by hand between cases, because a second conversion would otherwise
        // find earlier records and ask.
        db.execute(QStringLiteral("DELETE FROM \"TLOGBOOK1\""));
        writeSyncFile({goodRow(), c.bad, goodRow()});
        try {
            convert();
            ADD_FAILURE() << "no error";
        } catch (const nalvor::Error& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(count(kHandheldStagingTable), 1);
        EXPECT_EQ(syncRows(), 3);
    }
}

// The callback passed to appendStagedRecords is called during the append. When it throws,
// LOGBOOK1, the staging table and the companion's rows are all as they were. The plain call then
// moves both rows, returns 2, empties both tables and detaches the companion's file.
TEST_F(HandheldImportTest, AppendMovesEveryStagedRecordOnceOrNothing)
{
    writeSyncFile({goodRow(), with(goodRow(), {{QStringLiteral("Dep"), QStringLiteral("14:00")}})});
    ASSERT_TRUE(convert());
    const int before = count(QStringLiteral("LOGBOOK1"));

    EXPECT_THROW(
        handheld::appendStagedRecords(db, true, [] { throw nalvor::Error(QStringLiteral("disk full")); }),
        nalvor::Error);
    EXPECT_EQ(count(QStringLiteral("LOGBOOK1")), before);
    EXPECT_EQ(count(kHandheldStagingTable), 2);
    EXPECT_EQ(syncRows(), 2);

    EXPECT_EQ(handheld::appendStagedRecords(db, true), 2);
    EXPECT_EQ(count(QStringLiteral("LOGBOOK1")), before + 2);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM \"LOGBOOK1\" WHERE \"DEP\" = '14:00' AND \"REGIST\" "
                                 "= 'G-ABCD' AND \"DDUR\" = 90"))
            .toInt(),
        1);
    EXPECT_EQ(count(kHandheldStagingTable), 0);
    EXPECT_EQ(syncRows(), 0);
    EXPECT_FALSE(db.isAttached(kHandheldSyncTable));
}

// With false as the second argument, the staged rows are still moved and the staging table is
// emptied. The companion's row is left in its file.
TEST_F(HandheldImportTest, AppendLeavesTheCompanionsRowsWhenNotAllWereStaged)
{
    writeSyncFile({goodRow()});
    ASSERT_TRUE(convert());
    EXPECT_EQ(handheld::appendStagedRecords(db, false), 1);
    EXPECT_EQ(count(kHandheldStagingTable), 0);
    EXPECT_EQ(syncRows(), 1);
}

// A fixture file built from CSV has one unknown registration, corrected to G-ABCD. Its 16 March
// 14:00 row has an unreadable "L:30" and no basic flight time, which gives exactly two warnings.
TEST_F(HandheldImportTest, FileMadeFromCsvIsStagedAndAppendedOnce)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(NALVOR_HANDHELD_FIXTURE), syncPath));
    registrationAnswers = {Hooks::NewRegistration::Correct};
    corrections = {QStringLiteral("G-ABCD")};
    ASSERT_TRUE(convert());
    EXPECT_TRUE(asked[0].contains(QStringLiteral("G-ZZZZ")));
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(
        warnings[0].contains(QStringLiteral("Date: 2026-03-16 and Departure Time: 14:00 has an invalid "
                                            "entry: L:30")));
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("Date: 2026-03-16 and Departure Time: 14:00 has no basic "
                                                    "flight time")));
    struct Case
    {
        int row;
        const char* field;
        QVariant value;
    };
    const Case cases[] = {
        {0, "REGIST", QStringLiteral("G-ABCD")},
        {0, "CAPT", QStringLiteral("SELF")},
        {0, "COST", 180},
        {1, "REGIST", QStringLiteral("G-ABCD")},
        {1, "DDUR", 60},
        {2, "DP4", 0},
        {3, "DDUR", 30},
        {3, "NDUR", 90},
        {3, "INST", 45},
        {3, "NLDG", 1},
        {3, "I_A", 1},
        {3, "REMARKS", QStringLiteral("NIGHT XC.2ILS 1NDB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " of row " + std::to_string(c.row));
        EXPECT_EQ(staged(QString::fromLatin1(c.field), c.row).toString(), c.value.toString());
    }

    const int before = count(QStringLiteral("LOGBOOK1"));
    // After the first append moves all four rows, nothing is left staged. A second append
    // therefore returns 0 and adds no duplicates.
    EXPECT_EQ(handheld::appendStagedRecords(db, true), 4);
    EXPECT_EQ(count(QStringLiteral("LOGBOOK1")), before + 4);
    EXPECT_EQ(syncRows(), 0);
    EXPECT_EQ(handheld::appendStagedRecords(db, true), 0);
    EXPECT_EQ(count(QStringLiteral("LOGBOOK1")), before + 4);
}

} // namespace
