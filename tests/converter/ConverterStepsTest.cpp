// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunStep.h"

#include "Catalogue.h"
#include "ShippedAirports.h"
#include "TableFiles.h"
#include "converter/OldTables.h"
#include "db/Database.h"
#include "db/Table.h"
#include "db/TableFile.h"
#include "ini/IniFile.h"
#include "support/FileOwner.h"
#include "support/KilledRun.h"
#include "support/PowerCut.h"
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace nalvor::conv {
namespace {

using test::OldField;
using test::oldFlight;
using test::oldFlightFields;
using test::OldRecord;
using test::writeOldTable;

// An install folder and a data folder holding empty table files and an oldfiles folder, as the installer
// leaves them before the first step.
class Installation
{
public:
    // Builds the empty table files before the oldfiles folder the steps read from. Each
    // Installation has its own temporary folders, so the cases a test loops over never share
    // tables, messages or results.
    Installation()
    {
        createMissingTableFiles(data.path(), installedTables());
        QDir(data.path()).mkpath(kOldTablesFolder);
    }

    test::TempDataFolder install;
    test::TempDataFolder data;
    // Collects every message the in-process step reports, in order, so a failing assertion can
    // print the whole run.
    QStringList messages;

    // Gives the path of a file in the oldfiles folder, where writeOldTable puts the old tables a
    // step converts.
    QString old(const QString& fileName) const
    {
        return QDir(data.file(kOldTablesFolder)).filePath(fileName);
    }

    // Builds the usual three arguments: the step number, the install folder and the data folder.
    int run(int step) { return run({QString::number(step), install.path(), data.path()}); }
    // Runs the step inside the test process through runStep and appends each reported message to
    // messages. The returned exit code is what the tests compare with kStepDone, kStepFailed or
    // kNotRun.
    int run(const QStringList& arguments)
    {
        return runStep(arguments, [this](const QString& message) { messages << message; });
    }

    // Reads one key from the install section of the install folder's ini file. The steps record
    // their outcome there, which the tests expect as "T" or "F".
    QString result(const QString& key) const
    {
        return IniFile(install.file(kInstallIniName)).readString(kInstallSection, key);
    }

    // Opens only the named table, shared, and copies every row field by field in the table's field
    // order. A row index is therefore a field position in the new table, and an empty table gives
    // an empty vector.
    std::vector<QVariantList> rows(const QString& table) const
    {
        db::Database database;
        database.open(data.path(), {table}, db::Access::Shared);
        db::Table t(&database);
        t.setTableName(table);
        t.open();
        std::vector<QVariantList> rows;
        for (t.first(); !t.eof(); t.next()) {
            QVariantList row;
            for (int i = 0; i < t.fieldCount(); ++i)
                row << t.value(i);
            rows.push_back(row);
        }
        return rows;
    }

    // Matches a fragment anywhere in any message, so a test can look for part of a longer line the
    // step reports.
    bool said(const QString& text) const
    {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const QString& m) { return m.contains(text); });
    }

    // Step 3 needs both old flight tables, so every flight test writes the amendment register too.
    // That register holds one fixed record dated 2024-03-01, written with the extra fields
    // oldFlightFields(true) adds.
    void writeFlightTables(const std::vector<OldRecord>& flights)
    {
        writeOldTable(old(QStringLiteral("Logbook1.dbf")), oldFlightFields(), flights);
        writeOldTable(old(QStringLiteral("Logbook7.dbf")), oldFlightFields(true),
                      {oldFlight("20240301", "P1", 30, 0, true)});
    }
};

TEST(ConverterFlightRecords, CopiesByPositionWithTheCapacityRule)
{
    // One record per capacity code, with the day and night amounts it carries and the column the
    // day amount must land in.
    struct Case
    {
        QByteArray capacity;
        int day, night;
        int dayColumn; // DP1..DP4 are 10..13, the night columns four further on
    };
    // The expected columns show the capacity rule. "P1" goes to 10, and "p1s" and "P1S" both go to
    // 11. "P2" goes to 12. Lower-case "p1" goes to 13 with "PUT" and the empty code, so the rule
    // is not simply case-blind.
    const std::vector<Case> cases = {
        {"P1", 60, 0, 10}, {"p1s", 61, 1, 11}, {"P1S", 62, 2, 11}, {"P2", 75, 30, 12},
        {"p1", 63, 3, 13}, {"PUT", 64, 4, 13}, {"", 65, 5, 13},
    };
    Installation inst;
    std::vector<OldRecord> flights;
    for (const Case& c : cases)
        flights.push_back(oldFlight("20240105", c.capacity, c.day, c.night));
    // A deleted record placed second, with amounts no case uses. The step must skip it, since
    // rows[i] is still checked against cases[i].
    OldRecord deleted = oldFlight("20240106", "P1", 99, 99);
    deleted.deleted = true;
    flights.insert(flights.begin() + 1, deleted);
    // Appended last; it must still be copied, and its row's date field stays null.
    flights.push_back(oldFlight("", "P1", 1, 0)); // a flight without a date
    inst.writeFlightTables(flights);

    // Step 3 converts the flight tables. On failure the step's messages are printed to explain
    // why.
    ASSERT_EQ(inst.run(3), kStepDone) << inst.messages.join(u'\n').toStdString();
    EXPECT_EQ(inst.result(QStringLiteral("FlightResult")), QStringLiteral("T"));
    const std::vector<QVariantList> rows = inst.rows(QStringLiteral("LOGBOOK1"));
    // Seven cases plus the dateless flight; the deleted record adds no row.
    ASSERT_EQ(rows.size(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.capacity.constData());
        const QVariantList& row = rows[i];
        // Only the day column and the night column four further on get values; the other six of
        // 10..17 must be 0. For example, "P2" with 75 and 30 expects 75 in column 12 and 30 in
        // column 16.
        for (int column = 10; column <= 17; ++column) {
            const int expected = column == c.dayColumn ? c.day : column == c.dayColumn + 4 ? c.night : 0;
            EXPECT_EQ(row[column].toInt(), expected) << "column " << column;
        }
        // Columns 19 and 20 hold the day and night amounts whatever the capacity code.
        EXPECT_EQ(row[19].toInt(), c.day);
        EXPECT_EQ(row[20].toInt(), c.night);
    }

    // The first row carries the fixed values oldFlight fills in, checked position by position,
    // which shows the step copies by position rather than by name.
    const QVariantList& row = rows.front();
    EXPECT_EQ(row[0].toDate(), QDate(2024, 1, 5));
    const QStringList texts = {QStringLiteral("B737"), QStringLiteral("G-ABCD"), QStringLiteral("SELF")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(row[i + 1].toString(), texts[i]);
    EXPECT_TRUE(row[4].isNull()); // the old field 4 is the capacity code
    const QStringList places = {QStringLiteral("EGLL"), QStringLiteral("LFPG"), QStringLiteral("08:00"),
                                QStringLiteral("09:15"), QStringLiteral("FMT")};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(row[i + 5].toString(), places[i]);
    EXPECT_EQ(row[18].toInt(), 15); // both instrument fields
    EXPECT_EQ(row[21].toInt(), 0);
    EXPECT_EQ(row[22].toString(), QString());
    // A numeric value with two decimals comes through unchanged.
    EXPECT_DOUBLE_EQ(row[23].toDouble(), 123.45);
    EXPECT_EQ(row[24], QVariant(true));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(row[25 + i].toInt(), i + 1);
    // The old single-byte text must arrive as this Unicode string, including the euro sign.
    EXPECT_EQ(row[31].toString(), QStringLiteral(u"Café €"));
    EXPECT_EQ(row[32].toInt(), 1);
    EXPECT_EQ(row[33].toInt(), 2);
    for (int i : {34, 35, 36, 38, 39})
        EXPECT_EQ(row[i].toInt(), 0) << "column " << i;
    EXPECT_EQ(row[37], QVariant(true));
    EXPECT_TRUE(rows.back()[0].isNull());

    // The amended table has at least 41 fields; its date lands in field 40.
    const std::vector<QVariantList> amended = inst.rows(QStringLiteral("LOGBOOK7"));
    ASSERT_EQ(amended.size(), 1u);
    EXPECT_EQ(amended[0][40].toDate(), QDate(2024, 3, 1));
}

// Each case spoils one thing after the good tables are written. The step must then fail, record
// "F", give the expected message and leave both new tables with exactly the row counts they had
// before the run.
TEST(ConverterFlightRecords, FailsWithNothingWrittenUnlessBothTablesFit)
{
    struct Case
    {
        const char* what;
        // Runs after writeFlightTables, so it replaces or damages tables that would otherwise
        // convert.
        std::function<void(Installation&)> spoil;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"no amendment register",
         [](Installation& i) { QFile::remove(i.old(QStringLiteral("Logbook7.dbf"))); },
         "Logbook7 Tables not opened"},
        {"a field too few",
         [](Installation& i) {
             std::vector<OldField> fields = oldFlightFields();
             // Drops the last field, so Logbook1 has one field fewer than the step requires.
             fields.pop_back();
             writeOldTable(i.old(QStringLiteral("Logbook1.dbf")), fields,
                           {oldFlight("20240105", "P1", 60, 0)});
         },
         "Logbook1 Tables not opened"},
        {"approach flag held as text",
         [](Installation& i) {
             std::vector<OldField> fields = oldFlightFields();
             // Keeps the field count but turns field 23 into one-character text, so the step must
             // check field types as well as counts.
             fields[23] = {"I_A", 'C', 1};
             writeOldTable(i.old(QStringLiteral("Logbook1.dbf")), fields,
                           {oldFlight("20240105", "P1", 60, 0)});
         },
         "Logbook1 Tables not opened"},
        {"malformed header",
         [](Installation& i) {
             QFile file(i.old(QStringLiteral("Logbook7.dbf")));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Overwrites two bytes at offset 10 of the Logbook7 file, after which the step must
             // refuse to open it.
             file.seek(10);
             file.write(QByteArray("\x01\x01", 2));
         },
         "Logbook7 Tables not opened"},
        {"flights already converted", [](Installation& i) { ASSERT_EQ(i.run(3), kStepDone); },
         "Logbook1 Tables not opened"},
        {"a record that does not fit",
         [](Installation& i) {
             std::vector<OldField> fields = oldFlightFields();
             fields[2].width = 9; // the registration holds 7 characters now
             OldRecord wide = oldFlight("20240106", "P1", 60, 0);
             // The second record's registration is nine characters, wider than the new field. Step
             // 3 then writes neither record, although the first one fits; step 5 behaves
             // differently.
             wide.values[2] = "G-TOOLONG";
             writeOldTable(i.old(QStringLiteral("Logbook1.dbf")), fields,
                           {oldFlight("20240105", "P1", 60, 0), wide});
         },
         "record 2 is not converted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        inst.writeFlightTables({oldFlight("20240105", "P1", 60, 0)});
        c.spoil(inst);
        // Counted after spoiling, so the already-converted case compares against the rows its own
        // first run wrote.
        const size_t flights = inst.rows(QStringLiteral("LOGBOOK1")).size();
        const size_t amended = inst.rows(QStringLiteral("LOGBOOK7")).size();

        EXPECT_EQ(inst.run(3), kStepFailed);
        EXPECT_EQ(inst.result(QStringLiteral("FlightResult")), QStringLiteral("F"));
        EXPECT_TRUE(inst.said(QLatin1String(c.said))) << inst.messages.join(u'\n').toStdString();
        EXPECT_EQ(inst.rows(QStringLiteral("LOGBOOK1")).size(), flights);
        EXPECT_EQ(inst.rows(QStringLiteral("LOGBOOK7")).size(), amended);
    }
}

// The old tables of the pilot, aircraft, performance and simulator records, with lower-case and spare fields,
// a deleted record and accented text.
void writeNamedTables(Installation& inst, const QByteArray& wideRegistration = {})
{
    // Field names in mixed case, plus EXTRA, which no new field matches. The step is expected to
    // report EXTRA and still copy the rest.
    writeOldTable(inst.old(QStringLiteral("LOGBOOK.dbf")),
                  {{"pname", 'C', 25}, {"LicExp", 'D', 8}, {"EXTRA", 'C', 4}},
                  {{{"Jos\xE9 Pilot", "20251231", "x"}}});
    // The second aircraft is deleted and must not reach the new table.
    std::vector<OldRecord> aircraft = {{{"G-AAAA", "C152", "FSP", "T", "12.5"}},
                                       {{"G-DEAD", "C172", "FSP", "F", "1"}, true}};
    // The optional over-wide registration goes between G-DEAD and G-CCCC, so a test can see that
    // records after a failed one are still copied.
    if (!wideRegistration.isEmpty())
        aircraft.push_back({{wideRegistration, "PA28", "FSP", "F", "2"}});
    aircraft.push_back({{"G-CCCC", "PA34", "FMP", "F", ""}});
    writeOldTable(
        inst.old(QStringLiteral("LOGBOOK2.dbf")),
        {{"regist", 'C', 9}, {"type", 'C', 10}, {"Cat", 'C', 3}, {"PT", 'L', 1}, {"COST_HR", 'N', 8, 2}},
        aircraft);
    // A lower-case file name with an upper-case extension; the step must still find it, since its
    // MTOW value is checked in LOGBOOK3.
    writeOldTable(inst.old(QStringLiteral("logbook3.DBF")), {{"REGIST", 'C', 7}, {"MTOW", 'N', 8}},
                  {{{"G-AAAA", "757"}}});
    // The old field is named "ils"; the test expects its value in the new ILS1 field.
    writeOldTable(inst.old(QStringLiteral("LOGBOOK4.dbf")),
                  {{"DATE", 'D', 8}, {"TYPE", 'C', 10}, {"DUR", 'N', 5}, {"ils", 'N', 3}},
                  {{{"20230704", "FNPT II", "90", "3"}}});
}

// Step 5 converts by field name. One failing record makes the whole step fail and records
// "Aircraft" as DBName, yet the other records and tables are converted.
TEST(ConverterTablesByName, MatchesFieldsWithoutCaseAndGoesOnAfterAFailedRecord)
{
    Installation inst;
    writeNamedTables(inst, "G-TOOLONG");
    EXPECT_EQ(inst.run(5), kStepFailed);
    EXPECT_EQ(inst.result(QStringLiteral("ConvResult")), QStringLiteral("F"));
    EXPECT_EQ(inst.result(QStringLiteral("DBName")), QStringLiteral("Aircraft"));
    EXPECT_TRUE(inst.said(QStringLiteral("field EXTRA has no place in LOGBOOK")));

    const auto pilot = inst.rows(QStringLiteral("LOGBOOK"));
    ASSERT_EQ(pilot.size(), 1u); // the set-up's empty record is replaced
    // PNAME is found through the table definition; the old table names it "pname".
    EXPECT_EQ(pilot[0][tableDef(QStringLiteral("LOGBOOK")).fieldIndex(QStringLiteral("PNAME"))].toString(),
              QStringLiteral(u"José Pilot"));
    // LicExp is old field 1 but lands in field 0, so fields are matched by name, not position.
    EXPECT_EQ(pilot[0][0].toDate(), QDate(2025, 12, 31));
    const auto aircraft = inst.rows(QStringLiteral("LOGBOOK2"));
    ASSERT_EQ(aircraft.size(), 2u);
    EXPECT_EQ(aircraft[0][0].toString(), QStringLiteral("G-AAAA"));
    // The old logical "T" becomes a true boolean.
    EXPECT_EQ(aircraft[0][3], QVariant(true));
    EXPECT_DOUBLE_EQ(aircraft[0][6].toDouble(), 12.5);
    // The registration that did not fit sat between G-AAAA and G-CCCC; only the deleted record and
    // the failing one are missing.
    EXPECT_EQ(aircraft[1][0].toString(),
              QStringLiteral("G-CCCC")); // copied after the failed record
    // MTOW 757 lands in field 6 of LOGBOOK3.
    EXPECT_DOUBLE_EQ(inst.rows(QStringLiteral("LOGBOOK3"))[0][6].toDouble(), 757);
    const auto simulator = inst.rows(QStringLiteral("LOGBOOK4"));
    ASSERT_EQ(simulator.size(), 1u);
    EXPECT_EQ(simulator[0][tableDef(QStringLiteral("LOGBOOK4")).fieldIndex(QStringLiteral("ILS1"))].toInt(),
              3);
    // DUR 90 lands in field 4 of the simulator table.
    EXPECT_EQ(simulator[0][4].toInt(), 90);
}

// Step 6 converts the named tables and the flight tables together. A second run must replace what
// the first run wrote rather than add to it, so every count stays the same.
TEST(ConverterTablesByName, RunTwiceKeepsOneCopyOfEachTable)
{
    Installation inst;
    writeNamedTables(inst);
    writeOldTable(inst.old(QStringLiteral("LOGBOOK1.dbf")), oldFlightFields(),
                  {oldFlight("20240105", "P1", 60, 0)});
    writeOldTable(inst.old(QStringLiteral("LOGBOOK7.dbf")), oldFlightFields(true),
                  {oldFlight("20240301", "P1", 30, 0, true)});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(inst.run(6), kStepDone) << inst.messages.join(u'\n').toStdString();
        EXPECT_EQ(inst.result(QStringLiteral("ConvResult")), QStringLiteral("T"));
        // On success DBName is written empty, so no failed table name is left from an earlier run.
        EXPECT_EQ(inst.result(QStringLiteral("DBName")), QString());
        for (const char* table : {"LOGBOOK", "LOGBOOK1", "LOGBOOK3", "LOGBOOK4", "LOGBOOK7"})
            EXPECT_EQ(inst.rows(QLatin1String(table)).size(), 1u) << table;
        EXPECT_EQ(inst.rows(QStringLiteral("LOGBOOK2")).size(), 2u);
    }
    const auto flight = inst.rows(QStringLiteral("LOGBOOK1"))[0];
    // Step 6 also fills ILS1 in the flight table, which the record oldFlight builds is expected to
    // give as 1.
    EXPECT_EQ(flight[tableDef(QStringLiteral("LOGBOOK1")).fieldIndex(QStringLiteral("ILS1"))].toInt(), 1);
}

// The steps that copy several tables do so in one commit over their files: a power cut at any
// sync point, and a reboot that empties the temporary folder, leave every table as before the step
// or every table as after it.
TEST(ConverterTablesByName, APowerCutLeavesEveryTableBeforeOrAfterTheStep)
{
    // Every table steps 5 and 6 may write; the power cut compares all of them together.
    const QStringList tables = {QStringLiteral("LOGBOOK"),  QStringLiteral("LOGBOOK1"),
                                QStringLiteral("LOGBOOK2"), QStringLiteral("LOGBOOK3"),
                                QStringLiteral("LOGBOOK4"), QStringLiteral("LOGBOOK7")};
    // Both steps that copy several tables at once.
    for (const int step : {5, 6}) {
        SCOPED_TRACE(step);
        Installation inst;
        writeNamedTables(inst);
        writeOldTable(inst.old(QStringLiteral("LOGBOOK1.dbf")), oldFlightFields(),
                      {oldFlight("20240105", "P1", 60, 0), oldFlight("20240106", "P2", 45, 15)});
        writeOldTable(inst.old(QStringLiteral("LOGBOOK7.dbf")), oldFlightFields(true),
                      {oldFlight("20240301", "P1", 30, 0, true)});
        // record runs the step once. check then returns one line for each sync point whose cut
        // leaves some of the listed tables changed and others not.
        test::PowerCut cut(inst.data.path(), tables);
        cut.record([&] { EXPECT_EQ(inst.run(step), kStepDone) << inst.messages.join(u'\n').toStdString(); });
        const QStringList mixed = cut.check();
        // An empty list proves nothing unless at least one sync point was recorded.
        EXPECT_GT(cut.points(), 0);
        EXPECT_TRUE(mixed.isEmpty()) << mixed.size() << " of " << cut.points()
                                     << " sync points leave a mix:\n"
                                     << mixed.join(u'\n').toStdString();
    }
}

// Creates the airport table the install folder ships, Logbook8.nx1 with the LOGBOOK8 definition,
// and fills it through the connection callback.
void writeShippedAirports(const Installation& inst, const std::vector<AirportEntry>& airports)
{
    db::createTableFile(inst.install.file(QStringLiteral("Logbook8.nx1")),
                        tableDef(QStringLiteral("LOGBOOK8")), false,
                        [&](sqlite3* conn) { addAirports(conn, airports); });
}

// The entry's values go in this order: name, ICAO, IATA, then two fixed coordinate strings.
AirportEntry airport(const char* icao, const char* iata, const char* name = "Shipped")
{
    return {QString::fromLatin1(name), QString::fromLatin1(icao), QString::fromLatin1(iata),
            QStringLiteral("N1"), QStringLiteral("E1")};
}

// The old airport table's fields; "icao" is in lower case.
const std::vector<OldField> kOldAirportFields = {
    {"NAME", 'C', 15}, {"icao", 'C', 4}, {"IATA", 'C', 3}, {"LAT", 'C', 13}, {"LONG", 'C', 14}};

// Step 17 merges the old airports with the shipped ones. The expected map shows the rules. The old
// name wins while the shipped IATA fills an empty one, as for LGAV becoming Athens with ATH. Old
// BKPR becomes LYPR with its name and PRN. LGTS and ZZZZ, which exist only in the shipped table,
// keep the shipped name. KAAA, ETOC and the deleted QQQQ do not appear. "lgav" adds no second LGAV
// row and does not replace "Athens".
TEST(ConverterAirports, MergesTheShippedAirportsWithoutTwoRowsOfOneCode)
{
    Installation inst;
    writeShippedAirports(inst, {airport("KAAA", "AAA"), airport("LGAV", "ATH"), airport("LGTS", "SKG"),
                                airport("EDDS", "STR"), airport("LYPR", ""), airport("ZZZZ", "ZZZ")});
    writeOldTable(inst.old(QStringLiteral("Logbook8.dbf")), kOldAirportFields,
                  {
                      {{"Athens", "LGAV", "", "N2", "E2"}},
                      {{"Echterdingen", "ETOC", "", "N3", "E3"}},
                      {{"Stuttgart mine", "EDDS", "", "N4", "E4"}},
                      {{"Pristina", "BKPR", "PRN", "N5", "E5"}},
                      {{"Gone", "QQQQ", "", "N6", "E6"}, true},
                      {{"Athens again", "lgav", "", "N7", "E7"}},
                  });
    ASSERT_EQ(inst.run(17), kStepDone) << inst.messages.join(u'\n').toStdString();
    EXPECT_EQ(inst.result(QStringLiteral("AirportResult")), QStringLiteral("T"));

    QMap<QString, QStringList> byCode;
    for (const QVariantList& row : inst.rows(kConvertedAirportsTable)) {
        // Checked before storing, so any second row with one ICAO code fails here rather than
        // overwriting the map entry.
        EXPECT_FALSE(byCode.contains(row[1].toString())) << row[1].toString().toStdString();
        byCode[row[1].toString()] = {row[0].toString(), row[2].toString()};
    }
    const QMap<QString, QStringList> expected = {
        {QStringLiteral("LGAV"), {QStringLiteral("Athens"), QStringLiteral("ATH")}},
        {QStringLiteral("EDDS"), {QStringLiteral("Stuttgart mine"), QStringLiteral("STR")}},
        {QStringLiteral("LYPR"), {QStringLiteral("Pristina"), QStringLiteral("PRN")}},
        {QStringLiteral("LGTS"), {QStringLiteral("Shipped"), QStringLiteral("SKG")}},
        {QStringLiteral("ZZZZ"), {QStringLiteral("Shipped"), QStringLiteral("ZZZ")}},
    };
    EXPECT_EQ(byCode, expected);
    // HKNA and RJDG appear nowhere in this data, yet both messages are expected. BKPR, which the
    // merge turns into LYPR, must get none.
    EXPECT_TRUE(inst.said(QStringLiteral("ICAO code: HKNA has not been corrected.")));
    EXPECT_TRUE(inst.said(QStringLiteral("ICAO code: RJDG has not been corrected.")));
    EXPECT_FALSE(inst.said(QStringLiteral("ICAO code: BKPR has not been corrected.")));
}

// Each case leaves step 17 unable to merge. The step must fail, record "F" and leave the converted
// airport table empty. notOpened tells whether the "not opened" message is also expected.
TEST(ConverterAirports, FailsOnTablesItCannotUse)
{
    struct Case
    {
        const char* what;
        std::function<void(Installation&)> prepare;
        bool notOpened; // says that the tables could not be opened
    };
    const std::vector<Case> cases = {
        {"no old airports",
         [](Installation& i) {
             writeShippedAirports(i, {airport("LGAV", "ATH")});
             QFile::remove(i.old(QStringLiteral("Logbook8.dbf")));
         },
         true},
        {"shipped file that is no table",
         [](Installation& i) {
             // Fills the shipped file with bytes that are no table.
             QFile file(i.install.file(QStringLiteral("LOGBOOK8.nx1")));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("not a table");
         },
         true},
        {"shipped airports without LGAV",
         [](Installation& i) { writeShippedAirports(i, {airport("EGLL", "LHR")}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        writeOldTable(inst.old(QStringLiteral("Logbook8.dbf")), kOldAirportFields,
                      {{{"Athens", "LGAV", "", "N2", "E2"}}});
        c.prepare(inst);
        EXPECT_EQ(inst.run(17), kStepFailed);
        EXPECT_EQ(inst.result(QStringLiteral("AirportResult")), QStringLiteral("F"));
        EXPECT_EQ(inst.said(QStringLiteral("Airport Records Table not opened")), c.notOpened);
        EXPECT_TRUE(inst.rows(kConvertedAirportsTable).empty());
    }
}

// With no shipped airport file in the install folder and an empty old table, step 17 must still
// succeed and fill the table with the program's own airports, the first row being LGAV.
TEST(ConverterAirports, TakesTheProgramsAirportsWhenTheInstallFolderHasNone)
{
    Installation inst;
    writeOldTable(inst.old(QStringLiteral("Logbook8.dbf")), kOldAirportFields, {});
    ASSERT_EQ(inst.run(17), kStepDone) << inst.messages.join(u'\n').toStdString();
    const auto rows = inst.rows(kConvertedAirportsTable);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front()[1].toString(), QStringLiteral("LGAV"));
}

// For each step: the first run lacks its old tables and records "F". After they are supplied, a
// second run must succeed and overwrite that result with "T".
TEST(ConverterSteps, ALaterSuccessReplacesAnEarlierFailure)
{
    struct Case
    {
        int step;
        const char* key;
        std::function<void(Installation&)> supply; // the old tables the first run lacked
    };
    const std::vector<Case> cases = {
        {3, "FlightResult",
         [](Installation& i) { i.writeFlightTables({oldFlight("20240105", "P1", 60, 0)}); }},
        {5, "ConvResult", [](Installation& i) { writeNamedTables(i); }},
        {17, "AirportResult",
         [](Installation& i) {
             writeShippedAirports(i, {airport("LGAV", "ATH")});
             writeOldTable(i.old(QStringLiteral("Logbook8.dbf")), kOldAirportFields, {});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Installation inst;
        EXPECT_EQ(inst.run(c.step), kStepFailed);
        EXPECT_EQ(inst.result(QLatin1String(c.key)), QStringLiteral("F"));
        c.supply(inst);
        EXPECT_EQ(inst.run(c.step), kStepDone) << inst.messages.join(u'\n').toStdString();
        EXPECT_EQ(inst.result(QLatin1String(c.key)), QStringLiteral("T"));
    }
}

TEST(ConverterSteps, RebuildsEveryIndexTheProgramExpects)
{
    Installation inst;
    {
        db::Database database;
        database.open(inst.data.path(), {QStringLiteral("LOGBOOK1"), QStringLiteral("LOGBOOK8")},
                      db::Access::Shared);
        // Drops one index from each of two tables, so step 9 has something to rebuild.
        database.execute(QStringLiteral("DROP INDEX LOGBOOK1.Stu"));
        database.execute(QStringLiteral("DROP INDEX LOGBOOK8.IATA"));
    }
    EXPECT_EQ(inst.run(9), kStepDone) << inst.messages.join(u'\n').toStdString();
    EXPECT_EQ(inst.result(QStringLiteral("IndexResult")), QStringLiteral("T"));
    db::Database program;
    // An exclusive open that checks each table against its definition through the callback must
    // not throw, which it would if the step left an index missing.
    EXPECT_NO_THROW(program.open(inst.data.path(), programTables(), db::Access::Exclusive,
                                 [](const QString& table) { return &tableDef(table); }));
    program.close();

    // With one table file gone, step 9 must fail and record "F", overwriting the earlier "T".
    QFile::remove(inst.data.file(QStringLiteral("LOGBOOK3.nx1")));
    EXPECT_EQ(inst.run(9), kStepFailed);
    EXPECT_EQ(inst.result(QStringLiteral("IndexResult")), QStringLiteral("F"));
}

// Step 20 runs twice, and both runs must succeed. Afterwards NewFiles holds a .nx1 file for every
// name in TableNames.
TEST(ConverterSteps, BacksTheTablesUpIntoNewFiles)
{
    Installation inst;
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(inst.run(20), kStepDone) << inst.messages.join(u'\n').toStdString();
        EXPECT_EQ(inst.result(QStringLiteral("BackupResult")), QStringLiteral("T"));
    }
    for (const QString& table : TableNames)
        EXPECT_TRUE(QFile::exists(
            QDir(inst.data.file(QStringLiteral("NewFiles"))).filePath(table + QStringLiteral(".nx1"))))
            << table.toStdString();
}

// Steps 21 and 19 take only the install folder. The ini file is written first with CRLF line ends
// and a lower-case "[installation]" section. The expected bytes show the steps reuse that section
// rather than adding a second one.
TEST(ConverterSteps, FolderAndPlatformStepsUseNoDataFolderAndKeepTheInstallersFile)
{
    Installation inst;
    const QString iniPath = inst.install.file(QStringLiteral("install.ini"));
    {
        QFile file(iniPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Setup]\r\nName=Nalvor\r\n[installation]\r\nVista=F\r\n");
    }
    EXPECT_EQ(inst.run({QStringLiteral("21"), inst.install.path()}), kStepDone);
    EXPECT_EQ(inst.run({QStringLiteral("19"), inst.install.path()}), kStepDone);
    // No temporary or backup file may remain beside install.ini.
    EXPECT_EQ(QDir(inst.install.path()).entryList(QDir::Files), QStringList{QStringLiteral("install.ini")});
    IniFile ini(iniPath);
    EXPECT_EQ(ini.readString(kInstallSection, QStringLiteral("Vista")), QStringLiteral("T"));
    EXPECT_EQ(ini.readString(kInstallSection, QStringLiteral("AppDataDir")),
              qEnvironmentVariable("XDG_DATA_HOME"));
    // Keys in other sections are left as they were.
    EXPECT_EQ(ini.readString(QStringLiteral("Setup"), QStringLiteral("Name")), QStringLiteral("Nalvor"));
    {
        // Written on Windows, the file keeps its line ends.
        QFile file(iniPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Vista is changed in place and AppDataDir is appended to the same section, both with CRLF
        // ends.
        EXPECT_EQ(file.readAll(), "[Setup]\r\nName=Nalvor\r\n[installation]\r\nVista=T\r\nAppDataDir=" +
                                      qgetenv("XDG_DATA_HOME") + "\r\n");
    }

    // A folder whose name holds a line break cannot be a value of the file.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // The data home gets a line break; step 19 must fail rather than write a value that would
    // split across lines.
    qputenv("XDG_DATA_HOME", dataHome + "/odd\nname");
    EXPECT_EQ(inst.run({QStringLiteral("19"), inst.install.path()}), kStepFailed);
    // Restored before the checks, so the expected AppDataDir is the value the earlier successful
    // run wrote, which must survive the failed run.
    qputenv("XDG_DATA_HOME", dataHome);
    ini.reload();
    EXPECT_EQ(ini.readString(kInstallSection, QStringLiteral("AppDataDir")),
              qEnvironmentVariable("XDG_DATA_HOME"));
}

// None of these cases may create the install ini file. A step number that does not exist still
// returns kStepDone if its arguments are well formed, but a bad data folder or bad arguments
// return kNotRun.
TEST(ConverterSteps, OtherStepsAndBadArgumentsWriteNothing)
{
    struct Case
    {
        const char* what;
        std::function<QStringList(const Installation&)> arguments;
        int exitCode;
        const char* said = nullptr;
    };
    const std::vector<Case> cases = {
        {"a step that does not exist",
         [](const Installation& i) {
             return QStringList{QStringLiteral("4"), i.install.path(), i.data.path()};
         },
         kStepDone},
        {"a step that does not exist, with a data folder that does not exist",
         [](const Installation& i) {
             return QStringList{QStringLiteral("4"), i.install.path(),
                                i.data.file(QStringLiteral("missing"))};
         },
         kNotRun, "does not exist"},
        {"a step that does not exist, with a file for the data folder",
         [](const Installation& i) {
             const QString file = i.install.file(QStringLiteral("notes.txt"));
             QFile notes(file);
             // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a lambda
             // that returns a value.
             EXPECT_TRUE(notes.open(QIODevice::WriteOnly));
             return QStringList{QStringLiteral("42"), i.install.path(), file};
         },
         kNotRun, "is not a folder"},
        {"no step number",
         [](const Installation& i) {
             return QStringList{QStringLiteral("x"), i.install.path(), i.data.path()};
         },
         kNotRun},
        {"no data folder",
         [](const Installation& i) {
             return QStringList{QStringLiteral("3"), i.install.path()};
         },
         kNotRun},
        {"an argument too many",
         [](const Installation& i) {
             return QStringList{QStringLiteral("3"), i.install.path(), i.data.path(), i.data.path()};
         },
         kNotRun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        EXPECT_EQ(inst.run(c.arguments(inst)), c.exitCode);
        EXPECT_FALSE(QFile::exists(inst.install.file(kInstallIniName)));
        if (c.said) {
            EXPECT_TRUE(inst.said(QLatin1String(c.said))) << inst.messages.join(u'\n').toStdString();
        }
    }
}

// Every step that takes a data folder checks it first, as the program the installer runs: a file or
// a missing folder in its place stops the run before the step begins, and says which it is.
TEST(ConverterSteps, EveryStepSaysWhenItsDataFolderIsNoFolder)
{
    // Runs the built converter as its own process, so what is checked is the exit code and the
    // exact line it writes to standard error.
    struct Case
    {
        const char* what;
        bool file; // a regular file in the data folder's place, else nothing there
        const char* said;
    };
    const Case cases[] = {
        {"a regular file", true, "is not a folder."},
        {"nothing", false, "does not exist."},
    };
    // Every step that takes a data folder, each tried with a file and with nothing in the folder's
    // place.
    for (const int step : {3, 5, 6, 9, 17, 20}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("step %1, %2").arg(step).arg(QLatin1String(c.what)).toStdString());
            Installation inst;
            // A path inside the install folder, used as the data folder; in the file case it is a
            // regular file.
            const QString dataFolder = inst.install.file(QStringLiteral("notes.txt"));
            if (c.file) {
                QFile notes(dataFolder);
                ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
                notes.write("notes");
            }
            QProcess converter;
            converter.start(QStringLiteral(NALCONV32_PATH),
                            {QString::number(step), inst.install.path(), dataFolder});
            // Allows up to 60 seconds; a run that takes longer fails the test.
            ASSERT_TRUE(converter.waitForFinished(60000));
            const QString errors = QString::fromLocal8Bit(converter.readAllStandardError());
            EXPECT_EQ(converter.exitCode(), kNotRun) << errors.toStdString();
            EXPECT_EQ(
                errors.trimmed(),
                QStringLiteral("nalconv32: The data folder %1 %2").arg(dataFolder, QLatin1String(c.said)));
            EXPECT_FALSE(QFile::exists(inst.install.file(kInstallIniName)));
            // The regular file keeps its five bytes. A path that does not exist gives a size of 0
            // from QFileInfo, so it must still not exist.
            EXPECT_EQ(QFileInfo(dataFolder).size(), c.file ? 5 : 0);
        }
    }
}

// An Install.Ini the user may not write, by its mode or as another user's, is refused before the step
// begins (for root too, whom the system lets write anything) and keeps its bytes, owner and mode; one
// that is written keeps its owner and mode, and a link to it stays a link whose target is written.
TEST(ConverterSteps, TheProgramWritesInstallIniOnlyWhereItMayAndThroughALink)
{
    using test::FileOwner;
    using test::ownerOf;
    // make changes the file's mode or owner after it is written. written says whether the step may
    // write it. throughLink puts the real file in the data folder and Install.Ini is a link to it.
    struct Case
    {
        const char* what;
        std::function<void(const QString& file)> make; // the file is the installer's own, mode 0644
        bool written;
        bool throughLink = false; // Install.Ini links to the file, which lies in another folder
    };
    const Case cases[] = {
        {"made read-only",
         [](const QString& f) { EXPECT_EQ(::chmod(QFile::encodeName(f).constData(), 0444), 0); }, false},
        {"another user's", [](const QString& f) { test::giveToAnotherUser(f, ::getegid(), 0644); }, false},
        {"another user's, which anyone may write",
         [](const QString& f) { test::giveToAnotherUser(f, ::getegid(), 0666); }, true},
        {"linked to", [](const QString& f) { EXPECT_EQ(::chmod(QFile::encodeName(f).constData(), 0640), 0); },
         true, true},
    };
    // The file's content before the run, compared byte for byte afterwards.
    const QByteArray content = "[Setup]\r\nName=Nalvor\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation inst;
        const QString path = inst.install.file(kInstallIniName);
        // path is the Install.Ini name the converter opens; file is the one whose bytes, owner and
        // mode are checked, and for a link it is the link's target.
        QString file = path;
        if (c.throughLink) {
            file = inst.data.file(QStringLiteral("installer.ini"));
            ASSERT_TRUE(QFile::link(file, path));
        }
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Sets a known mode first, since the mode a new file gets depends on the process umask.
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
        c.make(file);
        const FileOwner owner = ownerOf(file);
        // Includes hidden files, so a temporary file left in the install folder would show up as a
        // difference.
        const QStringList installFiles = QDir(inst.install.path()).entryList(QDir::Files | QDir::Hidden);

        QProcess converter;
        // Writable cases run step 21, which changes Vista. Refused cases run step 3, whose ini
        // result must be refused before any conversion begins.
        const QString step = c.written ? QStringLiteral("21") : QStringLiteral("3");
        converter.start(QStringLiteral(NALCONV32_PATH), {step, inst.install.path(), inst.data.path()});
        ASSERT_TRUE(converter.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(converter.readAllStandardError());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (c.written) {
            EXPECT_EQ(converter.exitCode(), kStepDone) << errors.toStdString();
            // The new section is appended after a blank line, keeping the CRLF ends of the
            // existing content.
            EXPECT_EQ(bytes, content + "\r\n[Installation]\r\nVista=T\r\n");
        } else {
            EXPECT_EQ(converter.exitCode(), kNotRun);
            // The message names the Install.Ini path, not the link target, together with the
            // system's text for EACCES.
            EXPECT_TRUE(errors.contains(QStringLiteral("\"%1\": it cannot be opened for writing (%2)")
                                            .arg(path, QString::fromLocal8Bit(std::strerror(EACCES)))))
                << errors.toStdString();
            EXPECT_EQ(bytes, content);
        }
        // Writing must not change the file's owner or mode, including through a link or for a file
        // another user owns.
        EXPECT_EQ(ownerOf(file), owner);
        EXPECT_EQ(QFileInfo(path).isSymLink(), c.throughLink);
        EXPECT_EQ(QDir(inst.install.path()).entryList(QDir::Files | QDir::Hidden), installFiles);
    }
}

// Runs the helper, which the caller has kill itself at a named point, and returns its text output;
// the commit test compares that output with "committed".
QString killedRun(const QStringList& arguments)
{
    return test::runKilled(QStringLiteral(NALVOR_KILL_HELPER), arguments);
}

QStringList leftovers(const QString& folder)
{
    return test::leftoversOfRuns(folder);
}

// Runs the built converter and requires a normal exit within 60 seconds, so a crash fails the test
// instead of passing as an exit code.
int runConverter(const QStringList& arguments)
{
    QProcess converter;
    converter.start(QStringLiteral(NALCONV32_PATH), arguments);
    EXPECT_TRUE(converter.waitForFinished(60000));
    EXPECT_EQ(converter.exitStatus(), QProcess::NormalExit);
    return converter.exitCode();
}

// A save of Install.Ini killed before its rename, in the install folder or beside the file a link
// leads to, leaves its temporary file; the converter's next run takes it away and keeps the file.
TEST(ConverterSteps, TheNextRunTakesAwayWhatAKilledSaveOfInstallIniLeft)
{
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked" : "in the install folder");
        Installation inst;
        const QString path = inst.install.file(kInstallIniName);
        QString file = path;
        if (linked) {
            file = inst.data.file(QStringLiteral("installer.ini"));
            ASSERT_TRUE(QFile::link(file, path));
        }
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[Installation]\r\nVista=F\r\n");
        }
        // The folder of the real file, where the temporary file of an interrupted save lies; for a
        // link that is beside the target.
        const QString folder = QFileInfo(file).path();
        // The helper saves settings to Install.Ini and is killed at the "rename" point.
        killedRun({QStringLiteral("settings"), path, QStringLiteral("rename")});
        // Exactly one leftover: a dot, the real file's name and a dot, then a suffix, for example
        // ".installer.ini." followed by the suffix in the linked case.
        ASSERT_EQ(leftovers(folder).size(), 1);
        EXPECT_TRUE(
            leftovers(folder).front().startsWith(QLatin1Char('.') + QFileInfo(file).fileName() + u'.'));

        // Step 21 needs only the install folder. It must remove the leftover, write Vista and
        // leave the link in place.
        EXPECT_EQ(runConverter({QStringLiteral("21"), inst.install.path()}), kStepDone);
        EXPECT_EQ(leftovers(folder), QStringList());
        EXPECT_EQ(inst.result(QStringLiteral("Vista")), QStringLiteral("T"));
        EXPECT_EQ(QFileInfo(path).isSymLink(), linked);
    }
}

// The program killed at each point of a commit over three table files: the converter's next run
// on the data folder keeps the commit whole or rolls it back, and takes away the session file and
// the journals.
TEST(ConverterSteps, TheNextRunTakesAwayWhatAKilledCommitLeft)
{
    Installation inst;
    // Counts the rows of one table with a given registration, bound as a parameter so the value is
    // never spliced into the SQL text.
    const auto count = [&inst](const QString& table, const QString& regist) {
        db::Database database;
        database.open(inst.data.path(), {table}, db::Access::Shared);
        return database
            .scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"REGIST\" = :r").arg(table),
                    {{QStringLiteral("r"), regist}})
            .toInt();
    };
    bool committed = false;
    QList<int> outcomes; // per point: 1 when the commit was kept, 0 when it was rolled back
    // Kills the helper's commit at point 1, then 2, and so on until the helper reports it
    // committed, giving up at point 99.
    for (int point = 1; !committed && point < 100; ++point) {
        SCOPED_TRACE(point);
        // The count before this run, so what the run added can be measured.
        const int killed = count(QStringLiteral("LOGBOOK1"), QStringLiteral("G-KILL"));
        committed = killedRun({QStringLiteral("commit"), inst.data.path(), QString::number(point)}) ==
                    QLatin1String("committed");
        // A kill must leave something behind; otherwise the cleanup check below would prove
        // nothing.
        EXPECT_FALSE(leftovers(inst.data.path()).isEmpty());
        // Step 9 on the data folder must recover from the killed commit and leave no session file
        // or journal.
        EXPECT_EQ(runConverter({QStringLiteral("9"), inst.install.path(), inst.data.path()}), kStepDone);
        EXPECT_EQ(leftovers(inst.data.path()), QStringList());
        const int added = count(QStringLiteral("LOGBOOK1"), QStringLiteral("G-KILL")) - killed;
        // A run that reached "committed" must have added exactly one row; a killed run may have
        // added none or one.
        EXPECT_EQ(added, committed ? 1 : added);
        EXPECT_TRUE(added == 0 || added == 1) << added;
        outcomes << added;
        // The two other tables must gain the same number of rows, since the three files commit
        // together.
        EXPECT_EQ(count(QStringLiteral("LOGBOOK7"), QStringLiteral("G-KILL")), killed + added);
        EXPECT_EQ(count(QStringLiteral("LOGBOOK2"), QStringLiteral("G-KILL")), killed + added);
        // One G-SAVE row per helper run so far, whatever happened to the killed commit, so
        // recovery never rolls back a finished earlier commit.
        EXPECT_EQ(count(QStringLiteral("LOGBOOK1"), QStringLiteral("G-SAVE")), point);
    }
    EXPECT_TRUE(committed);
    // The points fall on both sides of the commit.
    EXPECT_TRUE(outcomes.contains(0) && outcomes.indexOf(1) > outcomes.lastIndexOf(0)) << outcomes.size();
}

// While the program holds the data folder, every step that uses it fails and leaves it as it was.
TEST(ConverterSteps, NoStepRunsWhileTheProgramHoldsTheDataFolder)
{
    // Gives the steps everything they need, so that only the held data folder can make them fail.
    Installation inst;
    writeShippedAirports(inst, {airport("LGAV", "ATH")});
    writeOldTable(inst.old(QStringLiteral("Logbook8.dbf")), kOldAirportFields, {});
    inst.writeFlightTables({oldFlight("20240105", "P1", 60, 0)});
    // A SHA-256 hash of each table file's bytes, used to prove the failed steps change nothing.
    const auto tableFiles = [&inst] {
        QStringList files;
        const QDir dir(inst.data.path());
        for (const QString& name : dir.entryList({QStringLiteral("*.nx1")}, QDir::Files)) {
            QFile file(dir.filePath(name));
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            files << name + QLatin1Char(' ') +
                         QString::fromLatin1(
                             QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        }
        return files;
    };
    const QStringList before = tableFiles();
    db::Database program;
    // Holds every program table exclusively, as the running program would, until after all the
    // steps have run.
    program.open(inst.data.path(), programTables(), db::Access::Exclusive);

    const std::pair<int, const char*> steps[] = {{3, "FlightResult"},   {5, "ConvResult"},
                                                 {6, "ConvResult"},     {9, "IndexResult"},
                                                 {17, "AirportResult"}, {20, "BackupResult"}};
    for (const auto& [step, key] : steps) {
        SCOPED_TRACE(step);
        QProcess converter;
        converter.start(QStringLiteral(NALCONV32_PATH),
                        {QString::number(step), inst.install.path(), inst.data.path()});
        ASSERT_TRUE(converter.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(converter.readAllStandardError());
        // Each step must fail and say that the data folder is in use. It still records "F" under
        // its own result key in the install folder.
        EXPECT_EQ(converter.exitCode(), kStepFailed) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("in use"))) << errors.toStdString();
        EXPECT_EQ(inst.result(QLatin1String(key)), QStringLiteral("F"));
    }
    program.close();
    EXPECT_EQ(tableFiles(), before);
    // Step 20 must not even create its NewFiles folder.
    EXPECT_FALSE(QFile::exists(inst.data.file(QStringLiteral("NewFiles"))));
}

// The environment of the built converter loses every variable naming a display or a Qt platform,
// so the runs show it needs none.
TEST(ConverterSteps, TheProgramRunsWithoutADisplay)
{
    Installation inst;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    const auto runProgram = [&](const QStringList& arguments) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(NALCONV32_PATH), arguments);
        EXPECT_TRUE(program.waitForFinished(60000));
        return std::make_pair(program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError()));
    };
    // Step 21 writes only the install ini file and succeeds.
    EXPECT_EQ(runProgram({QStringLiteral("21"), inst.install.path()}).first, kStepDone);
    // Step 3 fails for lack of old tables. Its message still reaches standard error, and both
    // results are recorded.
    const auto [code, errors] = runProgram({QStringLiteral("3"), inst.install.path(), inst.data.path()});
    EXPECT_EQ(code, kStepFailed);
    EXPECT_TRUE(errors.contains(QStringLiteral("Logbook1 Tables not opened"))) << errors.toStdString();
    EXPECT_EQ(inst.result(QStringLiteral("Vista")), QStringLiteral("T"));
    EXPECT_EQ(inst.result(QStringLiteral("FlightResult")), QStringLiteral("F"));
}

} // namespace
} // namespace nalvor::conv
