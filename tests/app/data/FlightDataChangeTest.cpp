// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include "Catalogue.h"
#include "FlightDataChange.h"
#include "TableFiles.h"
#include "db/Database.h"
#include "db/DbError.h"

#include <gtest/gtest.h>

using nalvor::FlightDataField;
using nalvor::db::Database;
using nalvor::db::DbError;
using nalvor::test::TempDataFolder;

namespace {

// Flights, aircraft (one of them a simulator of the same type), their performance rows and a
// simulator session, inserted directly.
class FlightDataChangeTest : public ::testing::Test
{
protected:
    // The table files are created in the temp folder before the database opens them; fill then
    // adds the fixture rows.
    void SetUp() override
    {
        nalvor::createMissingTableFiles(folder.path(), nalvor::installedTables());
        db.open(folder.path(), nalvor::programTables());
        fill();
    }

    // The fixture's rows, afresh.
    void fill()
    {
        for (const char* table : {"LOGBOOK1", "LOGBOOK2", "LOGBOOK3", "LOGBOOK4"})
            db.execute(QStringLiteral("DELETE FROM \"%1\"").arg(QString::fromLatin1(table)));
        addFlight("EGKB", "EGLL", "PA28", "SMITH", "JONES");
        addFlight("EGLL", "EGKB", "PA28", "JONES", "SMITH");
        addFlight("EGKB", "EGKB", "C152", "SMITH", "");
        addFlight("egkb", "LFPG", "pa28", "smith", "jones"); // stored in lower case: no match
        // SMITHSON and PA28X show that matching takes the whole value, not a prefix.
        addFlight("LFPG", "EGKB", "PA28X", "SMITHSON", "JONES");
        insert("LOGBOOK2", {"REGIST", "TYPE", "CAT"}, {"G-ONE", "PA28", "FSP"});
        insert("LOGBOOK2", {"REGIST", "TYPE", "CAT"}, {"G-TWO", "C152", "FSP"});
        // FNPT is a simulator (CAT SIM) of type PA28, and the cases expect its rows to keep their
        // type when PA28 is renamed.
        insert("LOGBOOK2", {"REGIST", "TYPE", "CAT"}, {"FNPT", "PA28", "SIM"});
        insert("LOGBOOK3", {"REGIST", "TYPE"}, {"G-ONE", "PA28"});
        insert("LOGBOOK3", {"REGIST", "TYPE"}, {"FNPT", "PA28"});
        // The simulator session row, which no case changes.
        insert("LOGBOOK4", {"TYPE", "CAT"}, {"PA28", "SIM"});
    }

    // Column names go through quoteName because names such as FROM and TO are SQL keywords. Each
    // value is bound as :v0, :v1 and so on in column order, so columns and values must have the
    // same length.
    void insert(const char* table, const std::vector<const char*>& columns,
                const std::vector<const char*>& values)
    {
        QStringList names, marks;
        QVariantMap params;
        for (size_t i = 0; i < columns.size(); ++i) {
            names << nalvor::db::quoteName(QString::fromLatin1(columns[i]));
            marks << QStringLiteral(":v%1").arg(i);
            params.insert(QStringLiteral("v%1").arg(i), QString::fromLatin1(values[i]));
        }
        db.execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                       .arg(QString::fromLatin1(table), names.join(u','), marks.join(u',')),
                   params);
    }

    // An empty copilot is stored as an empty string, which rows() shows as a trailing slash.
    void addFlight(const char* from, const char* to, const char* type, const char* capt, const char* copilot)
    {
        insert("LOGBOOK1", {"FROM", "TO", "TYPE", "CAPT", "COPILOT"}, {from, to, type, capt, copilot});
    }

    // Every row of a table as "a/b/c", in the order of entry.
    QStringList rows(const char* table, const char* columns)
    {
        QStringList result;
        nalvor::db::Statement st =
            db.prepare(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"RECID\"")
                           .arg(QString::fromLatin1(columns), QString::fromLatin1(table)));
        while (st.step()) {
            QStringList values;
            for (int i = 0; i < st.columnCount(); ++i)
                values << st.text(i);
            result << values.join(QLatin1Char('/'));
        }
        return result;
    }

    QStringList everything()
    {
        // A snapshot of all four tables, compared before and after a change that must leave
        // everything as it was.
        return rows("LOGBOOK1", "\"FROM\", \"TO\", \"TYPE\", \"CAPT\", \"COPILOT\"") +
               rows("LOGBOOK2", "\"REGIST\", \"TYPE\", \"CAT\"") + rows("LOGBOOK3", "\"REGIST\", \"TYPE\"") +
               rows("LOGBOOK4", "\"TYPE\"");
    }

    // Declared before db, so db is destroyed first, while the folder still exists.
    TempDataFolder folder;
    Database db;
};

TEST_F(FlightDataChangeTest, EachChoiceChangesExactlyTheMatchingRows)
{
    struct Case
    {
        FlightDataField field;
        const char* oldValue;
        const char* newValue;
        int changed;
        QStringList flights;     // FROM/TO/TYPE/CAPT/COPILOT
        QStringList aircraft;    // REGIST/TYPE/CAT
        QStringList performance; // REGIST/TYPE
    };
    const QStringList aircraftAsIs{QStringLiteral("G-ONE/PA28/FSP"), QStringLiteral("G-TWO/C152/FSP"),
                                   QStringLiteral("FNPT/PA28/SIM")};
    const QStringList performanceAsIs{QStringLiteral("G-ONE/PA28"), QStringLiteral("FNPT/PA28")};
    // The counts are per updated column. For Place, FROM matches rows 1 and 3 and TO matches rows
    // 2, 3 and 5, giving 2 + 3 = 5 although only four rows change. For AircraftType, two flights,
    // the G-ONE aircraft and its performance row give 4.
    const Case cases[] = {
        {FlightDataField::Place,
         "EGKB",
         "EGKA",
         5,
         {QStringLiteral("EGKA/EGLL/PA28/SMITH/JONES"), QStringLiteral("EGLL/EGKA/PA28/JONES/SMITH"),
          QStringLiteral("EGKA/EGKA/C152/SMITH/"), QStringLiteral("egkb/LFPG/pa28/smith/jones"),
          QStringLiteral("LFPG/EGKA/PA28X/SMITHSON/JONES")},
         aircraftAsIs,
         performanceAsIs},
        // The device of the type and its performance row keep the type.
        {FlightDataField::AircraftType,
         "PA28",
         "PA28A",
         4,
         {QStringLiteral("EGKB/EGLL/PA28A/SMITH/JONES"), QStringLiteral("EGLL/EGKB/PA28A/JONES/SMITH"),
          QStringLiteral("EGKB/EGKB/C152/SMITH/"), QStringLiteral("egkb/LFPG/pa28/smith/jones"),
          QStringLiteral("LFPG/EGKB/PA28X/SMITHSON/JONES")},
         {QStringLiteral("G-ONE/PA28A/FSP"), QStringLiteral("G-TWO/C152/FSP"),
          QStringLiteral("FNPT/PA28/SIM")},
         {QStringLiteral("G-ONE/PA28A"), QStringLiteral("FNPT/PA28")}},
        {FlightDataField::PilotInCommand,
         "SMITH",
         "BROWN",
         2,
         {QStringLiteral("EGKB/EGLL/PA28/BROWN/JONES"), QStringLiteral("EGLL/EGKB/PA28/JONES/SMITH"),
          QStringLiteral("EGKB/EGKB/C152/BROWN/"), QStringLiteral("egkb/LFPG/pa28/smith/jones"),
          QStringLiteral("LFPG/EGKB/PA28X/SMITHSON/JONES")},
         aircraftAsIs,
         performanceAsIs},
        {FlightDataField::CoPilot,
         "JONES",
         "GREEN",
         2,
         {QStringLiteral("EGKB/EGLL/PA28/SMITH/GREEN"), QStringLiteral("EGLL/EGKB/PA28/JONES/SMITH"),
          QStringLiteral("EGKB/EGKB/C152/SMITH/"), QStringLiteral("egkb/LFPG/pa28/smith/jones"),
          QStringLiteral("LFPG/EGKB/PA28X/SMITHSON/GREEN")},
         aircraftAsIs,
         performanceAsIs},
        {FlightDataField::Place,
         "EGXX",
         "EGKA",
         0,
         {QStringLiteral("EGKB/EGLL/PA28/SMITH/JONES"), QStringLiteral("EGLL/EGKB/PA28/JONES/SMITH"),
          QStringLiteral("EGKB/EGKB/C152/SMITH/"), QStringLiteral("egkb/LFPG/pa28/smith/jones"),
          QStringLiteral("LFPG/EGKB/PA28X/SMITHSON/JONES")},
         aircraftAsIs,
         performanceAsIs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldValue);
        // Refill so the cases do not build on each other.
        fill();
        EXPECT_EQ(nalvor::changeFlightRecordData(db, c.field, QString::fromLatin1(c.oldValue),
                                                 QString::fromLatin1(c.newValue)),
                  c.changed);
        EXPECT_EQ(rows("LOGBOOK1", "\"FROM\", \"TO\", \"TYPE\", \"CAPT\", \"COPILOT\""), c.flights);
        EXPECT_EQ(rows("LOGBOOK2", "\"REGIST\", \"TYPE\", \"CAT\""), c.aircraft);
        EXPECT_EQ(rows("LOGBOOK3", "\"REGIST\", \"TYPE\""), c.performance);
        // The session table keeps PA28 in every case.
        EXPECT_EQ(rows("LOGBOOK4", "\"TYPE\""), QStringList{QStringLiteral("PA28")});
    }
}

// Each change spans several updates, and the test expects them to take effect together or not at
// all.
TEST_F(FlightDataChangeTest, AFailureInTheMiddleLeavesEveryTableAsItWas)
{
    const QStringList before = everything();
    // The flights and aircraft take the new type; the performance rows refuse it.
    db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse_performance BEFORE UPDATE ON \"LOGBOOK3\" "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The abort comes after the flights and aircraft were updated, so an unchanged snapshot at the
    // end shows those updates were rolled back.
    EXPECT_THROW(nalvor::changeFlightRecordData(db, FlightDataField::AircraftType, QStringLiteral("PA28"),
                                                QStringLiteral("PA28A")),
                 DbError);
    // A temp trigger lasts as long as the connection, so it is dropped before the second change
    // can reach LOGBOOK3.
    db.execute(QStringLiteral("DROP TRIGGER refuse_performance"));
    // The arrivals refuse the place after the departures took it.
    db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse_arrival BEFORE UPDATE OF \"TO\" ON \"LOGBOOK1\" "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The trigger fires only on updates of TO, so the FROM update has already run when the change
    // fails.
    EXPECT_THROW(nalvor::changeFlightRecordData(db, FlightDataField::Place, QStringLiteral("EGKB"),
                                                QStringLiteral("EGKA")),
                 DbError);
    // No transaction is left open after the exception.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(everything(), before);
}

// flightDataTooLong gives the refusal text for an over-long value. changeFlightRecordData throws
// that same text as a FieldTooLong DbError without touching any table.
TEST_F(FlightDataChangeTest, ANewValueLongerThanItsColumnChangesNothing)
{
    struct Case
    {
        FlightDataField field;
        const char* oldValue;
        QString newValue;
        bool refused;
    };
    // The cases set the limits shown: a place fits 15 characters but not 16, a type fits 10 but
    // not 11, and 16 characters are refused for either pilot.
    const Case cases[] = {
        {FlightDataField::Place, "EGKB", QString(15, u'P'), false},
        {FlightDataField::Place, "EGKB", QString(16, u'P'), true},
        {FlightDataField::AircraftType, "PA28", QString(10, u'T'), false},
        {FlightDataField::AircraftType, "PA28", QString(11, u'T'), true},
        {FlightDataField::PilotInCommand, "SMITH", QString(16, u'N'), true},
        {FlightDataField::CoPilot, "JONES", QString(16, u'N'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newValue.toStdString());
        EXPECT_EQ(nalvor::flightDataTooLong(c.field, c.newValue).has_value(), c.refused);
        // Values that fit are only checked against the limit; the change itself is not run for
        // them.
        if (!c.refused)
            continue;
        const QStringList before = everything();
        try {
            nalvor::changeFlightRecordData(db, c.field, QString::fromLatin1(c.oldValue), c.newValue);
            // Reached only if no exception was thrown.
            ADD_FAILURE() << "the long value was taken";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbError::Kind::FieldTooLong);
            EXPECT_EQ(e.text(), *nalvor::flightDataTooLong(c.field, c.newValue));
        }
        EXPECT_EQ(everything(), before);
    }
    // The refusal text quotes the value and the limit: "BOEING 737-800" has 14 characters against
    // a limit of 10.
    EXPECT_EQ(*nalvor::flightDataTooLong(FlightDataField::AircraftType, QStringLiteral("BOEING 737-800")),
              QStringLiteral("The new value \"BOEING 737-800\" is too long: at most 10 characters fit. "
                             "Nothing has been changed."));
}

} // namespace
