// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/QtPrinters.h"
#include "support/TempDataFolder.h"

#include "AmendmentRegister.h"
#include "Catalogue.h"
#include "TableFiles.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Table.h"

#include <gtest/gtest.h>

using nalvor::insertRegisterRow;
using nalvor::tableDef;
using nalvor::writeAmendment;
using nalvor::db::Database;
using nalvor::db::Dataset;
using nalvor::db::DbError;
using nalvor::db::FieldType;
using nalvor::db::Table;
using nalvor::test::TempDataFolder;

namespace {

// Number of flight fields in LOGBOOK1. row() reads only this many, so on a LOGBOOK7 row it takes
// the flight part and leaves out ADATE, which the catalogue test puts at position 40.
constexpr int kFlightFields = 40;
// A fixed amendment date passed to writeAmendment, so the ADATE of each register row can be
// compared exactly without depending on the clock.
const QDate kToday(2024, 6, 30);

// Catalogue position of a LOGBOOK1 field. row() lists fields in the same order, so this indexes
// its "NAME=value" list directly; for example, position("DP1") is 10 according to the catalogue
// test.
int position(const char* field)
{
    return tableDef(QStringLiteral("LOGBOOK1")).fieldIndex(QString::fromLatin1(field));
}

// An installed data folder holding one flight with every field set, open in a flight table whose
// posts go through the amendment register.
class AmendmentRegisterTest : public ::testing::Test
{
protected:
    // Order matters here. The table files exist before the database opens, and the flight is
    // posted before aroundWrite is set, so that first post is a plain insert that leaves the
    // register empty. original snapshots the stored flight for every later comparison.
    void SetUp() override
    {
        nalvor::createMissingTableFiles(folder.path(), nalvor::installedTables());
        db.open(folder.path(), nalvor::programTables());
        flights.setTableName(QStringLiteral("LOGBOOK1"));
        flights.setIndexName(QStringLiteral("Date"));
        flights.open();
        flights.insert();
        for (int i = 0; i < kFlightFields; ++i)
            flights.setValue(i, sampleValue(flights.fieldDef(i), i));
        flights.post();
        original = row(flights);
        // From here on, each write of flights is handed to writeAmendment with the dataset and the
        // write to run; the tests expect it to add the old and new register rows around that
        // write.
        flights.events.aroundWrite = [this](Dataset& ds, const std::function<void()>& write) {
            writeAmendment(db, ds, kToday, write);
        };
    }

    // A distinct value for each field that fits its type and width.
    static QVariant sampleValue(const nalvor::db::FieldDef& f, int i)
    {
        switch (f.type) {
        case FieldType::Text:
            // left(f.width) keeps the text within the field's width so the post is not refused as
            // too long; with width 2, field 12 gives "T1".
            return QStringLiteral("T%1").arg(i).left(f.width);
        case FieldType::Date:
            return QDate(2024, 5, 1);
        case FieldType::Boolean:
            return true;
        default:
            // i * 10 + 5 gives each numeric field its own value, e.g. 105 for DP1 at position 10,
            // which differs from the 95 that amend() sets.
            return i * 10 + 5;
        }
    }

    // The first 40 fields of the current record as "NAME=value": a flight, or the flight part of a
    // register row.
    static QStringList row(Dataset& ds)
    {
        QStringList values;
        for (int i = 0; i < kFlightFields; ++i)
            values << ds.fieldDef(i).name + QLatin1Char('=') + ds.field(i).asString();
        return values;
    }

    // The flight as the file holds it now.
    QStringList storedFlight()
    {
        // A second table on the same database, so the check reads what reached the file rather
        // than the editor's buffer in flights. Exactly one record is expected because the flight
        // is updated in place.
        Table t(&db);
        t.setTableName(QStringLiteral("LOGBOOK1"));
        t.open();
        EXPECT_EQ(t.recordCount(), 1);
        return row(t);
    }

    struct RegisterRow
    {
        QStringList flight;
        QDate amended;
    };
    // Each LOGBOOK7 row, split into its flight part, as row() gives it, and its amendment date.
    std::vector<RegisterRow> registerRows()
    {
        Table reg(&db);
        reg.setTableName(QStringLiteral("LOGBOOK7"));
        reg.open(); // no index: in the order the rows were added
        std::vector<RegisterRow> rows;
        for (reg.first(); !reg.eof(); reg.next())
            rows.push_back({row(reg), reg.fieldByName(QStringLiteral("ADATE")).asDate()});
        return rows;
    }

    // Leaves flights in Edit with two changed fields and does not post, so each test chooses how
    // the post happens.
    void amend()
    {
        flights.edit();
        flights.setValue(QStringLiteral("DP1"), 95);
        flights.setValue(QStringLiteral("REMARKS"), QStringLiteral("Pilot's correction"));
    }

    // The expected flight after amend(): a copy of original with only the DP1 and REMARKS entries
    // replaced. This relies on position() matching row()'s order.
    QStringList amended() const
    {
        QStringList values = original;
        values[position("DP1")] = QStringLiteral("DP1=95");
        values[position("REMARKS")] = QStringLiteral("REMARKS=Pilot's correction");
        return values;
    }

    TempDataFolder folder;
    Database db;
    Table flights{&db};
    QStringList original;
};

} // namespace

// One post of an edit must store the amended flight and add two register rows: first the flight as
// it was, then the flight as amended, both dated kToday.
TEST_F(AmendmentRegisterTest, AmendmentRegistersTheFlightBeforeAndAfter)
{
    amend();
    flights.post();

    EXPECT_EQ(flights.state(), Dataset::State::Browse);
    EXPECT_EQ(storedFlight(), amended());
    const std::vector<RegisterRow> rows = registerRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].flight, original);
    EXPECT_EQ(rows[1].flight, amended());
    EXPECT_EQ(rows[0].amended, kToday);
    EXPECT_EQ(rows[1].amended, kToday);
}

TEST_F(AmendmentRegisterTest, AFailedWriteStoresNoneOfTheThree)
{
    // Each write in turn is refused by the file; the pending amendment stays in the editor and is
    // saved whole once nothing refuses it.
    struct Case
    {
        const char* write;
        const char* trigger;
    };
    // The third trigger fires only once LOGBOOK7 already has a row, that is, on the second insert.
    // The old-values row and the flight update have then succeeded, and they must be undone with
    // it.
    const Case cases[] = {
        {"row of old values", "CREATE TEMP TRIGGER refuse BEFORE INSERT ON LOGBOOK7.LOGBOOK7 "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"flight", "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON LOGBOOK1.LOGBOOK1 "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"row of new values", "CREATE TEMP TRIGGER refuse BEFORE INSERT ON LOGBOOK7.LOGBOOK7 "
                              "WHEN (SELECT count(*) FROM LOGBOOK7.LOGBOOK7) > 0 "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"},
    };
    amend();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        db.execute(QString::fromLatin1(c.trigger));
        EXPECT_THROW(flights.post(), DbError);
        // Dropped before the checks so that the reads are not affected, and so the next case can
        // create its trigger under the same name.
        db.execute(QStringLiteral("DROP TRIGGER refuse"));

        EXPECT_TRUE(registerRows().empty());
        EXPECT_EQ(storedFlight(), original);
        EXPECT_EQ(flights.state(), Dataset::State::Edit);
        EXPECT_EQ(row(flights), amended());
    }

    // After all three refusals, the same pending edit still posts whole: the amended flight and
    // both register rows.
    flights.post();
    EXPECT_EQ(storedFlight(), amended());
    EXPECT_EQ(registerRows().size(), 2u);
}

TEST_F(AmendmentRegisterTest, RegisterRowsThatDoNotFitAreRefused)
{
    // The flight's values in catalogue order, the shape insertRegisterRow takes for the flight
    // part before the date.
    std::vector<QVariant> values;
    for (const auto& f : tableDef(QStringLiteral("LOGBOOK1")).fields)
        values.push_back(flights.fieldByName(f.name).value());
    std::vector<QVariant> tooLong = values;
    tooLong[size_t(position("REMARKS"))] = QString(51, u'x'); // 50 wide
    std::vector<QVariant> extra = values;
    extra.push_back(kToday);
    struct Case
    {
        const char* name;
        std::vector<QVariant> values;
        QDate date;
    };
    // Too few values (the last is dropped), one too many (a date is appended), an over-wide
    // REMARKS, and an invalid date must each throw DbError and leave LOGBOOK7 empty.
    const Case cases[] = {
        {"39 values", std::vector<QVariant>(values.begin(), values.end() - 1), kToday},
        {"41 values", extra, kToday},
        {"remarks too long", tooLong, kToday},
        {"no amendment date", values, QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(insertRegisterRow(db, c.values, c.date), DbError);
    }
    EXPECT_TRUE(registerRows().empty());

    // The well-formed row is accepted afterwards, so the refusals above are not caused by the
    // register being unusable.
    insertRegisterRow(db, values, kToday);
    const std::vector<RegisterRow> rows = registerRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].flight, original);
    EXPECT_EQ(rows[0].amended, kToday);
}

// With the amendment hook set, posting an insert throws DbError; the dataset stays in Insert and
// nothing is registered.
TEST_F(AmendmentRegisterTest, OnlyAnEditIsAnAmendment)
{
    flights.insert();
    flights.setValue(QStringLiteral("DATE"), QDate(2024, 5, 2));
    EXPECT_THROW(flights.post(), DbError);
    EXPECT_EQ(flights.state(), Dataset::State::Insert);
    EXPECT_TRUE(registerRows().empty());
}
