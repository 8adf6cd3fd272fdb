// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include "Catalogue.h"
#include "TableFiles.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Table.h"
#include "db/TableFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>

#include <sys/stat.h>

using nalvor::createMissingTableFiles;
using nalvor::installedTables;
using nalvor::programTables;
using nalvor::tableDef;
using nalvor::db::Database;
using nalvor::db::DbError;
using nalvor::db::FieldType;
using nalvor::db::Table;
using nalvor::test::TempDataFolder;

namespace {

// A data folder as an installation leaves it, with the program's tables attached.
class CatalogueTest : public ::testing::Test
{
protected:
    // created keeps the list of tables that installation reported making; the first test compares
    // it with installedTables().
    void SetUp() override
    {
        created = createMissingTableFiles(folder, installedTables());
        db.open(folder, programTables());
    }

    // The columns of a table file in physical order as "NAME TYPE", read from the file itself; the
    // record id, which must come last, is left out.
    QStringList fileColumns(const QString& table)
    {
        if (!db.isAttached(table))
            db.attach(table);
        QStringList columns;
        auto st =
            db.prepare(QStringLiteral("PRAGMA %1.table_info(%2)")
                           .arg(nalvor::db::quoteName(table), nalvor::db::quoteName(tableDef(table).name)));
        while (st.step())
            columns << st.text(1) + QLatin1Char(' ') + st.text(2);
        const QString recordId = QString::fromLatin1(nalvor::db::kRecordIdColumn) + QLatin1Char(' ');
        if (columns.isEmpty() || !columns.last().startsWith(recordId)) {
            ADD_FAILURE() << table.toStdString() << " does not end with its record id";
            return columns;
        }
        columns.removeLast();
        return columns;
    }

    // The same "NAME TYPE" form built from the catalogue through declaredType, so a file matches
    // only if names, declared types and order all agree.
    static QStringList catalogueColumns(const QString& table)
    {
        QStringList columns;
        for (const auto& field : tableDef(table).fields)
            columns << field.name + QLatin1Char(' ') + nalvor::db::declaredType(field);
        return columns;
    }

    QStringList fieldNames(const QString& table)
    {
        QStringList names;
        for (const QString& column : fileColumns(table))
            names << column.section(QLatin1Char(' '), 0, 0);
        return names;
    }

    // Inserts through SQL rather than a Table, so only the file's own constraints act. Columns and
    // ":KEY" parameters are built in one pass over the map, which keeps them aligned. A QString()
    // value stores an empty string, while a QVariant() stores null.
    void insertRow(const QString& table, const QVariantMap& values)
    {
        QStringList columns, marks;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            columns << nalvor::db::quoteName(it.key());
            marks << QLatin1Char(':') + it.key();
        }
        db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(nalvor::db::quoteName(table), columns.join(QStringLiteral(", ")),
                            marks.join(QStringLiteral(", "))),
                   values);
    }

    int count(const QString& table)
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(nalvor::db::quoteName(table))).toInt();
    }

    TempDataFolder temp;
    // temp is declared before this member, so it is already constructed when temp.file() is called
    // here. db is declared last, so it is destroyed first, before the temporary folder goes.
    const QString folder = temp.file(QStringLiteral("Logbook data"));
    QStringList created;
    Database db;
};

// Every file of a folder with a digest of its bytes.
std::map<QString, QByteArray> folderDigest(const QString& folder)
{
    // Hidden files are included, so any side file written next to a table file also counts. A file
    // that cannot be read fails the test and is left out of the map.
    std::map<QString, QByteArray> digest;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << name.toStdString();
            continue;
        }
        digest[name] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return digest;
}

// Returns the kind of the DbError the write threw, or nullopt if it finished; other exceptions
// pass through.
std::optional<DbError::Kind> refusal(const std::function<void()>& write)
{
    try {
        write();
    } catch (const DbError& e) {
        return e.kind();
    }
    return std::nullopt;
}

// Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and sticky
// bits, so the result compares directly with 0700 or 0600. A failed stat returns 0, which never
// matches.
unsigned modeOf(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        ADD_FAILURE() << "cannot stat " << path.toStdString();
        return 0;
    }
    return unsigned(st.st_mode & 07777);
}

} // namespace

// Installation must create every installed table, in installedTables() order, each with a file
// whose columns match the catalogue.
TEST_F(CatalogueTest, TableFilesHoldTheCataloguedFieldsInOrder)
{
    EXPECT_EQ(created, installedTables());
    for (const QString& table : installedTables()) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_FALSE(Database::findTableFile(folder, table).isEmpty());
        EXPECT_EQ(fileColumns(table), catalogueColumns(table));
    }
}

// Positions are indexes into the physical column order without the record id. ADATE at 40 comes
// right after LOGBOOK7's 40 flight columns.
TEST_F(CatalogueTest, FieldsOthersReadByPositionStayWhereTheyAre)
{
    struct Case
    {
        const char* table;
        const char* field;
        int position;
    };
    const Case cases[] = {
        {"LOGBOOK", "LICEXP", 0},   {"LOGBOOK", "EXP1", 7},      {"LOGBOOK", "EXP15", 21},
        {"LOGBOOK", "AC1", 24},     {"LOGBOOK", "RATING1", 29},  {"LOGBOOK", "PNAME", 32},
        {"LOGBOOK", "FLICEXP", 46}, {"LOGBOOK", "FEXP1", 53},    {"LOGBOOK", "FLICENCE", 68},
        {"LOGBOOK", "FAC1", 70},    {"LOGBOOK", "FRATING3", 77},

        {"LOGBOOK1", "DATE", 0},    {"LOGBOOK1", "TO", 6},       {"LOGBOOK1", "CAT", 9},
        {"LOGBOOK1", "DP1", 10},    {"LOGBOOK1", "DP2", 11},     {"LOGBOOK1", "DP3", 12},
        {"LOGBOOK1", "DP4", 13},    {"LOGBOOK1", "NP1", 14},     {"LOGBOOK1", "NP2", 15},
        {"LOGBOOK1", "NP3", 16},    {"LOGBOOK1", "NP4", 17},     {"LOGBOOK1", "INST", 18},
        {"LOGBOOK1", "DDUR", 19},   {"LOGBOOK1", "NDUR", 20},    {"LOGBOOK1", "COST", 23},
        {"LOGBOOK1", "NTO", 32},    {"LOGBOOK1", "NLDG", 33},    {"LOGBOOK1", "DTO", 35},
        {"LOGBOOK1", "DLDG", 36},   {"LOGBOOK1", "S_CREW", 37},

        {"LOGBOOK7", "ADATE", 40},

        {"LOGBOOK2", "REGIST", 0},  {"LOGBOOK2", "TYPE", 1},     {"LOGBOOK2", "CAT", 2},
        {"LOGBOOK2", "PT", 3},      {"LOGBOOK2", "FROM", 4},     {"LOGBOOK2", "TO", 5},
        {"LOGBOOK2", "COST_HR", 6},

        {"LOGBOOK3", "REGIST", 0},  {"LOGBOOK3", "TYPE", 1},     {"LOGBOOK3", "CAPS", 2},
        {"LOGBOOK3", "SPEEDS", 3},  {"LOGBOOK3", "EMPTY_WT", 4}, {"LOGBOOK3", "VAT", 23},

        {"LOGBOOK4", "DATE", 0},    {"LOGBOOK4", "DUR", 4},      {"LOGBOOK4", "NLDG", 15},
        {"LOGBOOK4", "DLDG", 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        EXPECT_EQ(fieldNames(QString::fromLatin1(c.table)).indexOf(QString::fromLatin1(c.field)), c.position);
    }

    struct Size
    {
        const char* table;
        qsizetype fields;
    };
    // Field counts without the record id; LOGBOOK7 has one more than LOGBOOK1, for ADATE.
    const Size sizes[] = {{"LOGBOOK", 78}, {"LOGBOOK1", 40}, {"LOGBOOK7", 41}, {"LOGBOOK4", 22}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.table);
        EXPECT_EQ(fieldNames(QString::fromLatin1(s.table)).size(), s.fields);
    }

    // The amendment register and the handheld staging table copy flight records field by field.
    const QStringList flight = fileColumns(QStringLiteral("LOGBOOK1"));
    // The register's first 40 columns must equal the flight's in both name and declared type, not
    // only in count.
    EXPECT_EQ(fileColumns(QStringLiteral("LOGBOOK7")).mid(0, flight.size()), flight);
    EXPECT_EQ(fileColumns(nalvor::kHandheldStagingTable), flight);
}

// After installation, every program table is empty except LOGBOOK, which holds one record with
// every field null.
TEST_F(CatalogueTest, OnlyThePilotTableStartsWithARecordAndItIsEmpty)
{
    for (const QString& table : programTables()) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(count(table), table == QStringLiteral("LOGBOOK") ? 1 : 0);
    }
    Table pilot(&db);
    pilot.setTableName(QStringLiteral("LOGBOOK"));
    pilot.open();
    ASSERT_EQ(pilot.recordCount(), 1);
    for (int i = 0; i < pilot.fieldCount(); ++i) {
        SCOPED_TRACE(pilot.fieldDef(i).name.toStdString());
        EXPECT_TRUE(pilot.field(i).isNull());
    }
}

TEST_F(CatalogueTest, InstallingAgainCreatesNothingAndTouchesNoFile)
{
    insertRow(QStringLiteral("LOGBOOK1"), {{QStringLiteral("DATE"), QDate(2024, 5, 1)},
                                           {QStringLiteral("REGIST"), QStringLiteral("G-ABCD")}});
    // Closed before hashing so the database holds nothing open between the two digests; reopened
    // afterwards to check the row survived.
    db.close();
    const auto before = folderDigest(folder);

    EXPECT_EQ(createMissingTableFiles(folder, installedTables()), QStringList());

    EXPECT_EQ(folderDigest(folder), before);
    db.open(folder, programTables());
    EXPECT_EQ(count(QStringLiteral("LOGBOOK1")), 1);
    EXPECT_EQ(count(QStringLiteral("LOGBOOK")), 1);
}

// Both files are made under other cases of their names, one with a mixed-case extension.
// Installation must find them, must not create upper-case copies beside them, and must leave their
// bytes as they were. The inner block closes the database before the digest is taken.
TEST(TableFiles, AFileUnderAnotherCaseOfItsNameIsKept)
{
    TempDataFolder folder;
    nalvor::db::createTableFile(folder.file(QStringLiteral("Logbook1.nx1")),
                                tableDef(QStringLiteral("LOGBOOK1")));
    nalvor::db::createTableFile(folder.file(QStringLiteral("logbook.NX1")),
                                tableDef(QStringLiteral("LOGBOOK")), true);
    {
        Database db;
        db.open(folder.path(), {QStringLiteral("LOGBOOK1")});
        db.execute(QStringLiteral("INSERT INTO LOGBOOK1 (REGIST) VALUES (:r)"),
                   {{QStringLiteral("r"), QStringLiteral("G-ABCD")}});
    }
    const auto before = folderDigest(folder.path());

    const QStringList created = createMissingTableFiles(folder.path(), installedTables());

    EXPECT_FALSE(created.contains(QStringLiteral("LOGBOOK1")));
    EXPECT_FALSE(created.contains(QStringLiteral("LOGBOOK")));
    EXPECT_EQ(created.size(), installedTables().size() - 2);
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    EXPECT_TRUE(files.contains(QStringLiteral("Logbook1.nx1")));
    EXPECT_FALSE(files.contains(QStringLiteral("LOGBOOK1.nx1")));
    EXPECT_FALSE(files.contains(QStringLiteral("LOGBOOK.nx1")));
    const auto after = folderDigest(folder.path());
    for (const auto& [name, digest] : before) {
        SCOPED_TRACE(name.toStdString());
        // A file missing afterwards compares as an empty array, so the test fails instead of at()
        // throwing.
        EXPECT_EQ(after.count(name) != 0 ? after.at(name) : QByteArray(), digest);
    }

    Database db;
    db.open(folder.path(), programTables());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT REGIST FROM LOGBOOK1")).toString(), QStringLiteral("G-ABCD"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM LOGBOOK")).toInt(), 1);
}

// Index names are matched in any case. Cumrecs lists only flights whose REGIST is empty or null.
// Stu lists only non-empty student codes, ordered AK before JB. Regist lists all four flights,
// with null before empty before set values. Stuall keeps only the simulator row with a code.
// IATAALL lists all three airports, null before empty, while IATA lists only the one with a code.
TEST_F(CatalogueTest, FilteredIndexesListOnlyTheRecordsTheyAreFor)
{
    const QString flights = QStringLiteral("LOGBOOK1");
    const QString sims = QStringLiteral("LOGBOOK4");
    const QString airports = QStringLiteral("LOGBOOK8");
    // A cumulative-hours record has no registration, empty or null; a student code is optional.
    insertRow(flights, {{QStringLiteral("DATE"), QDate(2024, 1, 1)},
                        {QStringLiteral("REGIST"), QString()},
                        {QStringLiteral("STU"), QStringLiteral("JB")}});
    insertRow(flights, {{QStringLiteral("DATE"), QDate(2024, 1, 2)},
                        {QStringLiteral("REGIST"), QVariant()},
                        {QStringLiteral("STU"), QVariant()}});
    insertRow(flights, {{QStringLiteral("DATE"), QDate(2024, 1, 3)},
                        {QStringLiteral("REGIST"), QStringLiteral("G-ABCD")},
                        {QStringLiteral("STU"), QString()}});
    insertRow(flights, {{QStringLiteral("DATE"), QDate(2024, 1, 4)},
                        {QStringLiteral("REGIST"), QStringLiteral("G-WXYZ")},
                        {QStringLiteral("STU"), QStringLiteral("AK")}});
    insertRow(sims,
              {{QStringLiteral("DATE"), QDate(2024, 2, 1)}, {QStringLiteral("STU"), QStringLiteral("CD")}});
    insertRow(sims, {{QStringLiteral("DATE"), QDate(2024, 2, 2)}, {QStringLiteral("STU"), QString()}});
    insertRow(sims, {{QStringLiteral("DATE"), QDate(2024, 2, 3)}, {QStringLiteral("STU"), QVariant()}});
    insertRow(airports, {{QStringLiteral("NAME"), QStringLiteral("HEATHROW")},
                         {QStringLiteral("IATA"), QStringLiteral("LHR")}});
    insertRow(airports,
              {{QStringLiteral("NAME"), QStringLiteral("BARTON")}, {QStringLiteral("IATA"), QString()}});
    insertRow(airports,
              {{QStringLiteral("NAME"), QStringLiteral("DENHAM")}, {QStringLiteral("IATA"), QVariant()}});

    struct Case
    {
        QString table;
        const char* index;
        const char* shownField;
        QStringList shown; // in index order
    };
    const Case cases[] = {
        {flights, "Cumrecs", "DATE", {QStringLiteral("2024-01-01"), QStringLiteral("2024-01-02")}},
        {flights, "cumrecs", "DATE", {QStringLiteral("2024-01-01"), QStringLiteral("2024-01-02")}},
        {flights, "Stu", "DATE", {QStringLiteral("2024-01-04"), QStringLiteral("2024-01-01")}}, // AK, JB
        {flights,
         "Regist",
         "DATE",
         {QStringLiteral("2024-01-02"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-03"),
          QStringLiteral("2024-01-04")}},
        {flights,
         "REGIST",
         "DATE",
         {QStringLiteral("2024-01-02"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-03"),
          QStringLiteral("2024-01-04")}},
        {sims, "Stuall", "DATE", {QStringLiteral("2024-02-01")}},
        {airports,
         "IATAALL",
         "NAME",
         {QStringLiteral("DENHAM"), QStringLiteral("BARTON"), QStringLiteral("HEATHROW")}},
        {airports, "IATA", "NAME", {QStringLiteral("HEATHROW")}},
        {airports, "iata", "NAME", {QStringLiteral("HEATHROW")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString() + " by " + c.index);
        Table t(&db);
        t.setTableName(c.table);
        t.setIndexName(QString::fromLatin1(c.index));
        t.open();
        QStringList shown;
        for (t.first(); !t.eof(); t.next())
            shown << t.fieldByName(QString::fromLatin1(c.shownField)).asString();
        EXPECT_EQ(shown, c.shown);
    }
}

// Each Float field of LOGBOOK1 gets 96000, which is 1600 × 60. It is read back as a float, as an
// integer and through plain SQL, so neither the dataset nor the file may round or truncate it.
TEST_F(CatalogueTest, SixteenHundredHoursFitEveryDurationField)
{
    Table t(&db);
    t.setTableName(QStringLiteral("LOGBOOK1"));
    t.open();
    t.insert();
    t.setValue(QStringLiteral("DATE"), QDate(2024, 1, 1));
    QStringList durations;
    for (const auto& field : tableDef(QStringLiteral("LOGBOOK1")).fields) {
        if (field.type == FieldType::Float) {
            durations << field.name;
            t.setValue(field.name, 96000);
        }
    }
    t.post();

    // Guards against the loop passing with no Float fields at all.
    ASSERT_FALSE(durations.isEmpty());
    for (const QString& name : durations) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(t.fieldByName(name).asFloat(), 96000.0);
        EXPECT_EQ(t.fieldByName(name).asInteger(), 96000);
        EXPECT_EQ(
            db.scalar(QStringLiteral("SELECT %1 FROM LOGBOOK1").arg(nalvor::db::quoteName(name))).toDouble(),
            96000.0);
    }
}

// The RLF cases sit one step either side of the signed 16-bit range, −32768 to 32767; the REGIST
// cases are 7 and 8 characters. Each value is tried through the dataset and through SQL, so both
// the dataset's check and the file's own check must refuse it.
TEST_F(CatalogueTest, ValuesBeyondAFieldAreRefusedAndNothingIsStored)
{
    struct Case
    {
        const char* field;
        QVariant value;
        std::optional<DbError::Kind> refused;
    };
    const Case cases[] = {
        {"RLF", 32767, std::nullopt},
        {"RLF", 32768, DbError::Kind::FieldOutOfRange},
        {"RLF", -32768, std::nullopt},
        {"RLF", -32769, DbError::Kind::FieldOutOfRange},
        {"REGIST", QStringLiteral("G-ABCDE"), std::nullopt},
        {"REGIST", QStringLiteral("G-ABCDEF"), DbError::Kind::FieldTooLong},
    };
    Table t(&db);
    t.setTableName(QStringLiteral("LOGBOOK1"));
    t.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.toString().toStdString());
        const QString field = QString::fromLatin1(c.field);
        // An accepted value is stored twice, once by each path, and a refused one not at all.
        const int stored = c.refused ? 0 : 2;

        t.insert();
        t.setValue(QStringLiteral("DATE"), QDate(2024, 1, 1));
        EXPECT_EQ(refusal([&] { t.setValue(field, c.value); }), c.refused) << "through the dataset";
        if (c.refused) {
            // A refused setValue leaves the field null, and the record is cancelled rather than
            // posted.
            EXPECT_TRUE(t.fieldByName(field).isNull());
            t.cancel();
        } else {
            t.post();
        }
        EXPECT_EQ(refusal([&] {
                      insertRow(QStringLiteral("LOGBOOK1"), {{field, c.value}});
                  }),
                  c.refused)
            << "through SQL";

        EXPECT_EQ(count(QStringLiteral("LOGBOOK1")), stored);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM LOGBOOK1 WHERE %1 = :v")
                                .arg(nalvor::db::quoteName(field)),
                            {{QStringLiteral("v"), c.value}})
                      .toInt(),
                  stored);
        // Cleared and refreshed so the next case counts from an empty table.
        db.execute(QStringLiteral("DELETE FROM LOGBOOK1"));
        t.refresh();
    }
}

TEST_F(CatalogueTest, NullsReadAsZeroEmptyOrNoDate)
{
    // DEFAULT VALUES gives a row with every field null, the case read here for each field type.
    db.execute(QStringLiteral("INSERT INTO LOGBOOK1 DEFAULT VALUES"));
    Table t(&db);
    t.setTableName(QStringLiteral("LOGBOOK1"));
    t.open();
    ASSERT_EQ(t.recordCount(), 1);
    for (int i = 0; i < t.fieldCount(); ++i) {
        const auto field = t.field(i);
        SCOPED_TRACE(field.name().toStdString());
        EXPECT_TRUE(field.isNull());
        switch (field.type()) {
        case FieldType::Float:
            EXPECT_EQ(field.asFloat(), 0.0);
            EXPECT_EQ(field.asInteger(), 0);
            break;
        case FieldType::Smallint:
        case FieldType::Integer:
            EXPECT_EQ(field.asInteger(), 0);
            break;
        case FieldType::Text:
            EXPECT_EQ(field.asString(), QString());
            break;
        case FieldType::Date:
            EXPECT_FALSE(field.asDate().isValid());
            break;
        case FieldType::Boolean:
            EXPECT_FALSE(field.asBoolean());
            break;
        // No catalogued field should have this type, so reaching it fails the test.
        case FieldType::Unknown:
            ADD_FAILURE() << "a field of no catalogued type";
            break;
        }
    }
}

// The data folder must be 0700 and each table file 0600: readable and writable by the owner alone.
TEST_F(CatalogueTest, DataFolderAndTableFilesAreTheOwnersOnly)
{
    EXPECT_EQ(modeOf(folder), 0700u);
    for (const QString& table : installedTables()) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(modeOf(Database::findTableFile(folder, table)), 0600u);
    }
}
