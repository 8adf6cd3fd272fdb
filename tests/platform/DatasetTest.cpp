// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DbFixture.h"

#include "db/DatasetModel.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "db/Table.h"
#include "ui/FieldBinder.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

using nalvor::db::ControlsDisabled;
using nalvor::db::Dataset;
using nalvor::db::DatasetModel;
using nalvor::db::DbError;
using nalvor::db::FieldType;
using nalvor::db::Query;
using nalvor::db::Table;
using nalvor::test::DbFixture;
using nalvor::ui::FieldBinder;

namespace {

// Counts the rows SQLite returns while it lives: those of the selects of record ids alone, and the
// records fetched one by one (by their ids).
class RowsRead
{
public:
    explicit RowsRead(nalvor::db::Database& database) : m_database(database)
    {
        sqlite3_trace_v2(database.handle(), SQLITE_TRACE_ROW, &RowsRead::row, this);
    }
    ~RowsRead() { sqlite3_trace_v2(m_database.handle(), 0, nullptr, nullptr); }
    RowsRead(const RowsRead&) = delete;
    RowsRead& operator=(const RowsRead&) = delete;

    int ids = 0;
    std::set<qint64> records;

private:
    static int row(unsigned, void* self, void* statement, void*)
    {
        auto* read = static_cast<RowsRead*>(self);
        auto* st = static_cast<sqlite3_stmt*>(statement);
        const QByteArray sql(sqlite3_sql(st));
        if (sql.startsWith("SELECT rowid FROM"))
            ++read->ids;
        else if (sql.contains("WHERE rowid = "))
            read->records.insert(sqlite3_column_int64(st, sqlite3_column_count(st) - 1));
        return 0;
    }

    nalvor::db::Database& m_database;
};

// Takes its keys as unordered, so a key search walks the rows.
class WalkingTable : public Table
{
public:
    using Table::Table;

protected:
    bool canReadRecord() const override { return false; }
};

// Five flights whose Date order differs from the order they were added in.
class DatasetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx.addFlight(QDate(2024, 3, 1), QStringLiteral("G-BBBB"), QStringLiteral("SMITH"), 60, 1);
        fx.addFlight(QDate(2024, 1, 1), QStringLiteral("G-AAAA"), QStringLiteral("SELF"), 30, 2);
        fx.addFlight(QDate(2024, 2, 1), QStringLiteral("G-AAAA"), QStringLiteral("JONES"), 45, QVariant());
        fx.addFlight(QDate(2024, 5, 1), QStringLiteral("G-CCCC"), QVariant(), QVariant(), QVariant());
        fx.addFlight(QDate(2024, 4, 1), QStringLiteral("G-BBBB"), QStringLiteral("SELF"), 90, 4);
        flights.setTableName(QStringLiteral("FLIGHTS"));
        flights.setIndexName(QStringLiteral("Date"));
    }

    QStringList column(Dataset& ds, const QString& field)
    {
        QStringList values;
        for (ds.first(); !ds.eof(); ds.next())
            values << ds.fieldByName(field).asString();
        return values;
    }

    // Three more flights: keys equal to others' but for case, a flight with no date, one with no
    // registration.
    void addKeyTiesAndNulls()
    {
        fx.addFlight(QDate(2024, 3, 1), QStringLiteral("g-bbbb"), QStringLiteral("self"), 20, 6);
        fx.addFlight(QVariant(), QStringLiteral("G-AAAA"), QVariant(), 10, 7);
        fx.addFlight(QDate(2024, 2, 1), QVariant(), QStringLiteral("BROWN"), 15, 8);
    }

    // Three planes, the last without flights; the flights shown are those of the current plane.
    void linkFlightsToPlanes()
    {
        fx.addPlane(QStringLiteral("G-AAAA"), QStringLiteral("PA28"));
        fx.addPlane(QStringLiteral("G-BBBB"), QStringLiteral("C152"));
        fx.addPlane(QStringLiteral("G-ZZZZ"), QStringLiteral("DR400"));
        aircraft.setTableName(QStringLiteral("PLANES"));
        aircraft.setIndexName(QStringLiteral("Regist"));
        aircraft.open();
        flights.setIndexName(QStringLiteral("Regist"));
        flights.setMasterSource(&aircraft, {QStringLiteral("REGIST")});
    }

    DbFixture fx;
    Table aircraft{&fx.database};
    Table flights{&fx.database};
};

} // namespace

TEST_F(DatasetTest, NavigatesInIndexOrderWithBofAndEof)
{
    flights.open();
    EXPECT_EQ(flights.recordCount(), 5);
    EXPECT_TRUE(flights.bof());
    EXPECT_EQ(
        column(flights, QStringLiteral("DATE")),
        (QStringList{QStringLiteral("2024-01-01"), QStringLiteral("2024-02-01"), QStringLiteral("2024-03-01"),
                     QStringLiteral("2024-04-01"), QStringLiteral("2024-05-01")}));
    EXPECT_TRUE(flights.eof());
    EXPECT_EQ(flights.currentRow(), 4); // eof stays on the last record

    flights.prior();
    EXPECT_FALSE(flights.eof());
    EXPECT_EQ(flights.fieldByName(QStringLiteral("DATE")).asDate(), QDate(2024, 4, 1));
    flights.first();
    flights.prior();
    EXPECT_TRUE(flights.bof());
    EXPECT_EQ(flights.currentRow(), 0);

    flights.setIndexName(QStringLiteral("Regist")); // REGIST, DATE: stays on the same record
    EXPECT_EQ(flights.fieldByName(QStringLiteral("DATE")).asDate(), QDate(2024, 1, 1));
    EXPECT_EQ(column(flights, QStringLiteral("REGIST")),
              (QStringList{QStringLiteral("G-AAAA"), QStringLiteral("G-AAAA"), QStringLiteral("G-BBBB"),
                           QStringLiteral("G-BBBB"), QStringLiteral("G-CCCC")}));

    Table empty(&fx.database);
    empty.setTableName(QStringLiteral("PLANES"));
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.bof());
    EXPECT_TRUE(empty.eof());
    EXPECT_FALSE(empty.fieldByName(QStringLiteral("REGIST")).value().isValid());
}

TEST_F(DatasetTest, NullsReadAsZeroEmptyAndNoDate)
{
    flights.open();
    flights.last(); // G-CCCC: everything but date and registration is null
    EXPECT_TRUE(flights.fieldByName(QStringLiteral("NAME")).isNull());
    EXPECT_EQ(flights.fieldByName(QStringLiteral("NAME")).asString(), QString());
    EXPECT_EQ(flights.fieldByName(QStringLiteral("MINS")).asFloat(), 0.0);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("NTO")).asInteger(), 0);
    EXPECT_FALSE(flights.fieldByName(QStringLiteral("FLAG")).asBoolean());

    fx.database.execute(QStringLiteral("UPDATE FLIGHTS SET DATE = NULL WHERE REGIST = 'G-CCCC'"));
    flights.refresh();
    flights.locate({QStringLiteral("REGIST")}, {QStringLiteral("G-CCCC")});
    EXPECT_FALSE(flights.fieldByName(QStringLiteral("DATE")).asDate().isValid());
    EXPECT_EQ(flights.fieldByName(QStringLiteral("DATE")).asString(), QString());
}

TEST_F(DatasetTest, InsertEditCancelDeleteRunTheEventsInOrder)
{
    QStringList log;
    auto note = [&log](const char* name) {
        return [&log, name](Dataset&) { log << QString::fromLatin1(name); };
    };
    flights.events.beforeInsert = note("beforeInsert");
    flights.events.onNewRecord = [&log](Dataset& ds) {
        log << QStringLiteral("onNewRecord");
        ds.setValue(QStringLiteral("NAME"), QStringLiteral("SELF"));
    };
    flights.events.afterInsert = note("afterInsert");
    flights.events.beforeEdit = note("beforeEdit");
    flights.events.afterEdit = note("afterEdit");
    flights.events.beforePost = note("beforePost");
    flights.events.afterPost = note("afterPost");
    flights.events.beforeCancel = note("beforeCancel");
    flights.events.afterCancel = note("afterCancel");
    flights.events.beforeDelete = note("beforeDelete");
    flights.events.afterDelete = note("afterDelete");
    flights.events.onFieldChange = [&log](Dataset&, const QString& field) {
        log << QStringLiteral("change ") + field;
    };
    flights.open();

    flights.insert();
    EXPECT_EQ(flights.state(), Dataset::State::Insert);
    flights.setValue(QStringLiteral("DATE"), QDate(2024, 2, 15));
    flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-DDDD"));
    flights.post();
    EXPECT_EQ(log, (QStringList{QStringLiteral("beforeInsert"), QStringLiteral("onNewRecord"),
                                QStringLiteral("change NAME"), QStringLiteral("afterInsert"),
                                QStringLiteral("change DATE"), QStringLiteral("change REGIST"),
                                QStringLiteral("beforePost"), QStringLiteral("afterPost")}));
    EXPECT_EQ(flights.state(), Dataset::State::Browse);
    EXPECT_EQ(flights.recordCount(), 6);
    EXPECT_EQ(flights.currentRow(), 2); // the new record, in date order
    EXPECT_EQ(flights.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("SELF"));

    log.clear();
    flights.edit();
    flights.setValue(QStringLiteral("NAME"), QStringLiteral("SOMEONE"));
    EXPECT_EQ(flights.fieldByName(QStringLiteral("NAME")).oldValue().toString(), QStringLiteral("SELF"));
    flights.cancel();
    EXPECT_EQ(flights.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("SELF"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("beforeEdit"), QStringLiteral("afterEdit"),
                                QStringLiteral("change NAME"), QStringLiteral("beforeCancel"),
                                QStringLiteral("afterCancel")}));

    log.clear();
    flights.deleteRecord();
    EXPECT_EQ(log, (QStringList{QStringLiteral("beforeDelete"), QStringLiteral("afterDelete")}));
    EXPECT_EQ(flights.recordCount(), 5);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("DATE")).asDate(),
              QDate(2024, 3, 1)); // the following record
    EXPECT_EQ(
        fx.database.scalar(QStringLiteral("SELECT count(*) FROM FLIGHTS WHERE REGIST = 'G-DDDD'")).toInt(),
        0);
}

TEST_F(DatasetTest, EditPostWritesOnlyTheRecordAndKeepsOldValuesUntilThen)
{
    flights.open();
    flights.locate({QStringLiteral("NAME")}, {QStringLiteral("JONES")});
    flights.edit();
    flights.setValue(QStringLiteral("MINS"), 50);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("MINS")).asFloat(), 50.0);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("MINS")).oldValue().toDouble(), 45.0);
    flights.next(); // moving posts the edit first
    EXPECT_EQ(flights.state(), Dataset::State::Browse);
    EXPECT_EQ(fx.database.scalar(QStringLiteral("SELECT sum(MINS) FROM FLIGHTS")).toDouble(), 230.0);
    EXPECT_EQ(fx.database.scalar(QStringLiteral("SELECT MINS FROM FLIGHTS WHERE NAME = 'JONES'")).toDouble(),
              50.0);
}

TEST_F(DatasetTest, RefusedValuesAndFailedPostsStoreNothing)
{
    flights.open();
    struct Case
    {
        const char* field;
        QVariant value;
        DbError::Kind kind;
    };
    const Case cases[] = {
        {"REGIST", QStringLiteral("G-ABCDEF"), DbError::Kind::FieldTooLong},
        {"NTO", 32768, DbError::Kind::FieldOutOfRange},
        {"NTO", 2.5, DbError::Kind::FieldOutOfRange},
        {"NTO", QStringLiteral("x"), DbError::Kind::FieldOutOfRange},
        {"MINS", QStringLiteral("ten"), DbError::Kind::Constraint},
        {"DATE", QStringLiteral("31/02/2024"), DbError::Kind::Constraint},
    };
    flights.first();
    flights.edit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const QVariant before = flights.value(QString::fromLatin1(c.field));
        try {
            flights.setValue(QString::fromLatin1(c.field), c.value);
            ADD_FAILURE() << "the value was accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.field(), QString::fromLatin1(c.field));
        }
        EXPECT_EQ(flights.value(QString::fromLatin1(c.field)), before);
    }
    flights.cancel();

    // Setting a field while browsing is an error, not a silent no-op.
    try {
        flights.setValue(QStringLiteral("NAME"), QStringLiteral("X"));
        ADD_FAILURE() << "a browsing dataset took a value";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::NotEditing);
    }

    // A post refused by its handler leaves the record being edited and the file unchanged.
    flights.events.beforePost = [](Dataset&) { throw std::runtime_error("refused"); };
    flights.insert();
    flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-EEEE"));
    EXPECT_THROW(flights.post(), std::runtime_error);
    EXPECT_EQ(flights.state(), Dataset::State::Insert);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("REGIST")).asString(), QStringLiteral("G-EEEE"));
    EXPECT_EQ(fx.count(QStringLiteral("FLIGHTS")), 5);
}

TEST_F(DatasetTest, WritesAroundThePostCommitWithItOrNotAtAll)
{
    // The handler stores a row of its own on each side of the flight's write, as a register of
    // changes does: the old value, then the value being saved.
    auto jonesMins = [this] {
        return fx.database.scalar(QStringLiteral("SELECT MINS FROM FLIGHTS WHERE NAME = 'JONES'")).toDouble();
    };
    auto planes = [this] {
        QStringList rows;
        nalvor::db::Statement st =
            fx.database.prepare(QStringLiteral("SELECT REGIST, TYPE FROM PLANES ORDER BY rowid"));
        while (st.step())
            rows << st.text(0) + QLatin1Char(' ') + st.text(1);
        return rows;
    };
    bool refuse = true;
    double minsAfterWrite = 0;
    flights.events.aroundWrite = [&](Dataset& ds, const std::function<void()>& write) {
        const int mins = ds.fieldIndex(QStringLiteral("MINS"));
        nalvor::db::Transaction tx(fx.database);
        fx.addPlane(QStringLiteral("OLD"), ds.oldValue(mins).toString());
        write();
        minsAfterWrite = jonesMins();
        fx.addPlane(QStringLiteral("NEW"), ds.value(mins).toString());
        if (refuse)
            throw std::runtime_error("refused");
        tx.commit();
    };
    flights.open();
    ASSERT_TRUE(flights.locate({QStringLiteral("NAME")}, {QStringLiteral("JONES")}));
    flights.edit();
    flights.setValue(QStringLiteral("MINS"), 50);

    EXPECT_THROW(flights.post(), std::runtime_error);
    EXPECT_EQ(minsAfterWrite, 50.0); // written, then taken back with the handler's rows
    EXPECT_EQ(jonesMins(), 45.0);
    EXPECT_EQ(planes(), QStringList());
    EXPECT_EQ(flights.state(), Dataset::State::Edit);
    EXPECT_EQ(flights.value(QStringLiteral("MINS")).toDouble(), 50.0);

    refuse = false;
    flights.post();
    EXPECT_EQ(flights.state(), Dataset::State::Browse);
    EXPECT_EQ(jonesMins(), 50.0);
    EXPECT_EQ(planes(), (QStringList{QStringLiteral("OLD 45"), QStringLiteral("NEW 50")}));
    EXPECT_EQ(flights.fieldByName(QStringLiteral("MINS")).asFloat(), 50.0);
}

TEST_F(DatasetTest, AroundWriteMustWriteTheRecordExactlyOnce)
{
    struct Case
    {
        const char* name;
        int writes;
    };
    flights.open();
    for (const Case& c : {Case{"never", 0}, Case{"twice", 2}}) {
        SCOPED_TRACE(c.name);
        flights.events.aroundWrite = [&](Dataset&, const std::function<void()>& write) {
            nalvor::db::Transaction tx(fx.database);
            for (int i = 0; i < c.writes; ++i)
                write();
            tx.commit();
        };
        flights.insert();
        flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-EEEE"));
        EXPECT_THROW(flights.post(), DbError);
        EXPECT_EQ(flights.state(), Dataset::State::Insert);
        EXPECT_EQ(fx.count(QStringLiteral("FLIGHTS")), 5);
        flights.cancel();
    }
}

TEST_F(DatasetTest, FilterValuesAreBoundNeverSpliced)
{
    fx.addFlight(QDate(2024, 6, 1), QStringLiteral("G-DDDD"), QStringLiteral("O'BRIEN"));
    flights.setFilter(QStringLiteral("NAME = :name"), {{QStringLiteral("name"), QStringLiteral("O'BRIEN")}});
    flights.setFiltered(true);
    flights.open();
    EXPECT_EQ(column(flights, QStringLiteral("REGIST")), QStringList{QStringLiteral("G-DDDD")});

    flights.setFilter(QStringLiteral("NAME = :name"),
                      {{QStringLiteral("name"), QStringLiteral("x' OR '1'='1")}});
    EXPECT_TRUE(flights.isEmpty());

    flights.setFiltered(false);
    EXPECT_EQ(flights.recordCount(), 6);
}

TEST_F(DatasetTest, RangeLimitsTheIndexKeys)
{
    flights.open();
    flights.setRange({QDate(2024, 2, 1)}, {QDate(2024, 4, 1)}); // both ends included
    EXPECT_EQ(column(flights, QStringLiteral("NAME")),
              (QStringList{QStringLiteral("JONES"), QStringLiteral("SMITH"), QStringLiteral("SELF")}));

    flights.setIndexName(QStringLiteral("Regist"));
    flights.setRange({QStringLiteral("g-bbbb")}, {QStringLiteral("G-BBBB")}); // leading key only, any case
    EXPECT_EQ(column(flights, QStringLiteral("DATE")),
              (QStringList{QStringLiteral("2024-03-01"), QStringLiteral("2024-04-01")}));

    flights.cancelRange();
    EXPECT_EQ(flights.recordCount(), 5);
}

TEST_F(DatasetTest, DetailFollowsItsMaster)
{
    linkFlightsToPlanes();
    flights.open();

    struct Case
    {
        const char* regist;
        int flights;
    };
    for (const Case& c : {Case{"G-AAAA", 2}, Case{"G-BBBB", 2}, Case{"G-ZZZZ", 0}}) {
        SCOPED_TRACE(c.regist);
        ASSERT_TRUE(aircraft.locate({QStringLiteral("REGIST")}, {QString::fromLatin1(c.regist)}));
        EXPECT_EQ(flights.recordCount(), c.flights);
        for (flights.first(); !flights.eof(); flights.next())
            EXPECT_EQ(flights.fieldByName(QStringLiteral("REGIST")).asString(),
                      QString::fromLatin1(c.regist));
    }
}

TEST_F(DatasetTest, CalculatedFieldsFollowEveryRecordAndEdit)
{
    flights.addCalculatedField({QStringLiteral("HOURS"), FieldType::Float, 0});
    flights.events.onCalcFields = [](Dataset& ds) {
        ds.setValue(QStringLiteral("HOURS"), ds.fieldByName(QStringLiteral("MINS")).asFloat() / 60.0);
    };
    flights.open();
    QStringList hours = column(flights, QStringLiteral("HOURS"));
    EXPECT_EQ(hours, (QStringList{QStringLiteral("0.5"), QStringLiteral("0.75"), QStringLiteral("1"),
                                  QStringLiteral("1.5"), QStringLiteral("0")}));
    flights.first();
    flights.edit();
    flights.setValue(QStringLiteral("MINS"), 120);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("HOURS")).asFloat(), 2.0);
    EXPECT_THROW(flights.setValue(QStringLiteral("HOURS"), 3), DbError);
    flights.post();
    EXPECT_EQ(flights.fieldByName(QStringLiteral("HOURS")).asFloat(), 2.0);
}

// The typed calls fill a calculated row as setValue does (nulls read alike), refuse a text wider
// than its field, and while a record is edited act on the values being edited.
TEST_F(DatasetTest, TypedCalculatedFieldsMatchSetValue)
{
    Table typed{&fx.database};
    typed.setTableName(QStringLiteral("FLIGHTS"));
    typed.setIndexName(QStringLiteral("Date"));
    for (Table* t : {&flights, &typed}) {
        t->addCalculatedField({QStringLiteral("HOURS"), FieldType::Float, 0});
        t->addCalculatedField({QStringLiteral("LONG"), FieldType::Boolean, 0});
        t->addCalculatedField({QStringLiteral("WHO"), FieldType::Text, 3});
    }
    flights.events.onCalcFields = [](Dataset& ds) {
        const double mins = ds.value(QStringLiteral("MINS")).toDouble();
        ds.setValue(QStringLiteral("HOURS"), mins / 60.0);
        ds.setValue(QStringLiteral("LONG"), mins >= 60);
        ds.setValue(QStringLiteral("WHO"), ds.value(QStringLiteral("NAME")).toString().left(3));
    };
    QString who3;
    typed.events.onCalcFields = [&who3](Dataset& ds) {
        const double mins = ds.floatValue(ds.fieldIndex(QStringLiteral("MINS")));
        ds.setCalculatedFloat(ds.fieldIndex(QStringLiteral("HOURS")), mins / 60.0);
        ds.setCalculatedBoolean(ds.fieldIndex(QStringLiteral("LONG")), mins >= 60);
        const QString name = ds.textValue(ds.fieldIndex(QStringLiteral("NAME")));
        ds.setCalculatedText(ds.fieldIndex(QStringLiteral("WHO")), who3.isEmpty() ? name.left(3) : who3);
    };
    flights.open();
    typed.open();
    ASSERT_EQ(typed.recordCount(), flights.recordCount());
    for (int r = 0; r < typed.recordCount(); ++r) {
        for (int f = 0; f < typed.fieldCount(); ++f) {
            SCOPED_TRACE(typed.fieldDef(f).name.toStdString() + " row " + std::to_string(r));
            EXPECT_EQ(typed.valueAt(r, f), flights.valueAt(r, f));
        }
    }

    typed.first();
    typed.edit();
    typed.setValue(QStringLiteral("MINS"), 120);
    typed.setValue(QStringLiteral("NAME"), QStringLiteral("BROWN"));
    EXPECT_EQ(typed.fieldByName(QStringLiteral("HOURS")).asFloat(), 2.0);
    EXPECT_TRUE(typed.fieldByName(QStringLiteral("LONG")).asBoolean());
    EXPECT_EQ(typed.fieldByName(QStringLiteral("WHO")).asString(), QStringLiteral("BRO"));
    typed.cancel();

    typed.close();
    who3 = QStringLiteral("LONGER");
    EXPECT_THROW(typed.open(), DbError);
}

TEST_F(DatasetTest, LocateMatchesWithOrWithoutCase)
{
    fx.addFlight(QDate(2024, 7, 1), QStringLiteral("F-GABC"), QStringLiteral("Émile"));
    flights.open();
    struct Case
    {
        QString value;
        int options;
        bool found;
    };
    const Case cases[] = {
        {QStringLiteral("Émile"), 0, true},
        {QStringLiteral("émile"), 0, false},
        {QStringLiteral("ÉMILE"), Dataset::CaseInsensitive, true},
        {QStringLiteral("ém"), Dataset::CaseInsensitive | Dataset::PartialKey, true},
        {QStringLiteral("Ém"), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        flights.first();
        EXPECT_EQ(flights.locate({QStringLiteral("NAME")}, {c.value}, c.options), c.found);
        EXPECT_EQ(flights.fieldByName(QStringLiteral("REGIST")).asString(),
                  c.found ? QStringLiteral("F-GABC") : QStringLiteral("G-AAAA"));
    }
}

TEST_F(DatasetTest, RefreshShowsOtherWritesAndKeepsTheRecord)
{
    flights.open();
    flights.locate({QStringLiteral("NAME")}, {QStringLiteral("SMITH")});
    fx.addFlight(QDate(2023, 12, 31), QStringLiteral("G-OLDD"));
    flights.refresh();
    EXPECT_EQ(flights.recordCount(), 6);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("SMITH"));
}

// Opened with windows of two rows, the table reads the ids of its first and last window only (rows
// 0-1 and 3-4; row 2's when first needed). A flight written behind its back before then
// neither changes the count the views were told nor the records of those rows: row 2 takes the
// record now found between them, or none when it was deleted. A refresh then shows the table.
TEST_F(DatasetTest, RowsReadLaterKeepTheCountAndTheRowsReadFirst)
{
    struct Case
    {
        const char* write;
        QDate row2;
        QStringList refreshed;
    };
    const QString a = QStringLiteral("G-AAAA"), b = QStringLiteral("G-BBBB");
    const Case cases[] = {
        {"INSERT INTO FLIGHTS (DATE, REGIST) VALUES ('2023-01-01', 'G-DDDD')",
         QDate(2024, 3, 1),
         {QStringLiteral("G-DDDD"), a, a, b, b, QStringLiteral("G-CCCC")}},
        {"DELETE FROM FLIGHTS WHERE DATE = '2024-03-01'", QDate(), {a, a, b, QStringLiteral("G-CCCC")}},
    };
    const QList<QDate> days = {QDate(2024, 1, 1), QDate(2024, 2, 1), QDate(2024, 3, 1), QDate(2024, 4, 1),
                               QDate(2024, 5, 1)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        DbFixture data;
        for (const QDate& day : days)
            data.addFlight(day, day.month() < 3 ? a : (day.month() < 5 ? b : QStringLiteral("G-CCCC")));
        Table table(&data.database);
        table.setTableName(QStringLiteral("FLIGHTS"));
        table.setIndexName(QStringLiteral("Date"));
        table.setFetchWindow(2, 1);
        RowsRead read(data.database);
        table.open();
        DatasetModel model(&table);
        ASSERT_EQ(read.ids, 4); // the middle row's id is not read yet
        data.database.execute(QString::fromLatin1(c.write));
        table.setCurrentRow(2);
        EXPECT_EQ(table.recordCount(), 5);
        EXPECT_EQ(model.rowCount(), 5);
        EXPECT_EQ(table.fieldByName(QStringLiteral("DATE")).asDate(), c.row2);
        for (const int row : {0, 1, 3, 4})
            EXPECT_EQ(table.valueAt(row, 0).toDate(), days[row]) << "row " << row;
        table.refresh();
        EXPECT_EQ(column(table, QStringLiteral("REGIST")), c.refreshed);
    }
}

// Standing on any row of a table read in part (its first and last windows' ids, the middle row's
// when needed), a refresh stays on the same record.
TEST_F(DatasetTest, RefreshKeepsTheRecordOnEveryRowOfATableReadInPart)
{
    flights.setFetchWindow(2, 1);
    for (const int row : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(row);
        flights.open();
        flights.setCurrentRow(row);
        const qint64 id = flights.recordId();
        flights.refresh();
        EXPECT_EQ(flights.currentRow(), row);
        EXPECT_EQ(flights.recordId(), id);
        flights.close();
    }
}

// A large table opens on the ids of its first and last windows and the rows of the first; the last
// rows need nothing more, a row between them reads every id.
TEST_F(DatasetTest, ATableOpenedInPartReadsTheIdsOfItsFirstAndLastWindowsOnly)
{
    for (int i = 0; i < 25; ++i)
        fx.addFlight(QDate(2023, 1, 1).addDays(i), QStringLiteral("G-EEEE"));
    flights.setFetchWindow(3, 2);
    std::optional<RowsRead> read(std::in_place, fx.database);
    flights.open();
    EXPECT_EQ(read->ids, 6);
    EXPECT_EQ(read->records.size(), 3u);
    flights.last();
    EXPECT_EQ(flights.fieldByName(QStringLiteral("DATE")).asDate(), QDate(2024, 5, 1));
    EXPECT_EQ(read->ids, 6);
    EXPECT_EQ(read->records.size(), 6u);

    read.emplace(fx.database);
    flights.setCurrentRow(15);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("DATE")).asDate(), QDate(2023, 1, 16));
    EXPECT_EQ(read->ids, 30);
}

TEST_F(DatasetTest, QueryBindsNamedParametersAndIsReadOnly)
{
    Query q(&fx.database);
    q.setSql(QStringLiteral("SELECT REGIST, sum(MINS) AS TOTAL, count(*) AS N FROM FLIGHTS "
                            "WHERE DATE BETWEEN :sdate AND :edate GROUP BY REGIST ORDER BY REGIST"));
    q.setParam(QStringLiteral("sdate"), QDate(2024, 2, 1));
    q.setParam(QStringLiteral(":EDATE"), QDate(2024, 4, 30));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("REGIST")).asString(), QStringLiteral("G-AAAA"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("TOTAL")).asFloat(), 45.0);
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("TOTAL")).asFloat(), 150.0);
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 2);
    EXPECT_THROW(q.edit(), DbError);
    q.close();

    Query change(&fx.database);
    change.setSql(QStringLiteral("UPDATE FLIGHTS SET NTO = 0 WHERE NTO IS NULL; "
                                 "DELETE FROM FLIGHTS WHERE REGIST = :reg;"));
    change.setParam(QStringLiteral("reg"), QStringLiteral("G-CCCC"));
    EXPECT_EQ(change.execSql(), 3); // two nulls set, one flight deleted
    EXPECT_EQ(fx.count(QStringLiteral("FLIGHTS")), 4);

    Query missing(&fx.database);
    missing.setSql(QStringLiteral("SELECT * FROM FLIGHTS WHERE REGIST = :reg"));
    EXPECT_THROW(missing.open(), DbError);
}

TEST_F(DatasetTest, ModelShowsAndEditsTheRecords)
{
    flights.open();
    DatasetModel model(&flights);
    model.setColumns({{QStringLiteral("DATE"), QStringLiteral("Date"), {}, true},
                      {QStringLiteral("NAME"), {}, {}, false},
                      {QStringLiteral("MINS"), QStringLiteral("Minutes"),
                       [](const QVariant& v) {
                           return v.isNull() ? QString()
                                             : QString::number(v.toInt()) + QStringLiteral(" min");
                       },
                       false}});
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("2024-01-01"));
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), QStringLiteral("60 min"));
    EXPECT_EQ(model.data(model.index(4, 1)).toString(), QString());
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);

    ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("BROWN")));
    EXPECT_EQ(flights.state(), Dataset::State::Edit);
    EXPECT_EQ(flights.currentRow(), 1);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("BROWN"));
    EXPECT_THROW(model.setData(model.index(1, 1), QStringLiteral("A NAME FAR TOO LONG")), DbError);
    flights.post();
    EXPECT_EQ(
        fx.database.scalar(QStringLiteral("SELECT NAME FROM FLIGHTS WHERE DATE = '2024-02-01'")).toString(),
        QStringLiteral("BROWN"));

    // A record being inserted is the last row, edited in place, until it is posted.
    flights.insert();
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.insertRow(), 5);
    ASSERT_TRUE(model.setData(model.index(5, 1), QStringLiteral("GREEN")));
    EXPECT_EQ(flights.state(), Dataset::State::Insert);
    EXPECT_EQ(model.data(model.index(5, 1)).toString(), QStringLiteral("GREEN"));
    flights.cancel();
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.insertRow(), -1);
    flights.insert();
    model.setData(model.index(5, 1), QStringLiteral("GREEN"));
    flights.post();
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(fx.count(QStringLiteral("FLIGHTS")), 6);
}

// Qt keeps a model's persistent indexes (a view's current cell, a screen reader's cells) in a hash
// table of open addressing keyed by qHash of the index, and looks each one up whenever a row enters,
// leaves or moves. The cells of a wide grid must spread over that table: cells whose hashes fall
// together form long runs that every lookup walks. The table is laid out here as QHash lays it
// out (its size a power of two at least twice the cells, linear probing), with no seed.
TEST(DatasetModelTest, TheCellsOfAWideGridSpreadOverTheTableOfPersistentIndexes)
{
    DbFixture fx;
    fx.database.execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                       "INSERT INTO FLIGHTS (DATE, REGIST) SELECT date('2024-01-01', '+' || i || ' days'), "
                       "'G-' || i FROM n"));
    Table flights(&fx.database);
    flights.setTableName(QStringLiteral("FLIGHTS"));
    flights.open();
    DatasetModel model(&flights);
    model.setColumns(std::vector<DatasetModel::Column>(30, {QStringLiteral("REGIST"), {}, {}, false}));
    const int cells = model.rowCount() * model.columnCount();
    ASSERT_EQ(cells, 400 * 30);

    size_t buckets = 128;
    while (buckets < 2 * size_t(cells))
        buckets *= 2;
    std::vector<bool> taken(buckets);
    std::set<size_t> hashes;
    qint64 probes = 0;
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            const size_t hash = qHash(model.index(r, c), 0);
            hashes.insert(hash);
            size_t bucket = hash & (buckets - 1);
            for (++probes; taken[bucket]; ++probes)
                bucket = (bucket + 1) & (buckets - 1);
            taken[bucket] = true;
        }
    }
    EXPECT_EQ(int(hashes.size()), cells);
    // Spread at random, half full, a cell is found at the first or second bucket looked at on
    // average; cells that fall together are found hundreds of buckets on.
    EXPECT_LT(double(probes) / cells, 3.0);
}

// A grid paints rows not kept in memory by fetching them: with the database closed under it, a
// cell is shown empty and painting raises nothing.
TEST_F(DatasetTest, ModelShowsAnEmptyCellWhenTheRowCannotBeFetched)
{
    flights.setFetchWindow(2, 1);
    flights.open();
    DatasetModel model(&flights);
    ASSERT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("2024-01-01"));
    fx.database.close();
    QVariant shown;
    EXPECT_NO_THROW(shown = model.data(model.index(4, 0)));
    EXPECT_TRUE(shown.isNull());
    EXPECT_NO_THROW(shown = model.data(model.index(4, 0), Qt::EditRole));
    EXPECT_TRUE(shown.isNull());
}

// A key search finds the record from the index without reading the rows: it reads only the rows
// around the one it lands on (no walk over the rows before it), and lands where a walk over the rows
// in key order lands (a table whose keys it takes as unordered walks). Windows of one row make each
// row read a record of its own.
TEST_F(DatasetTest, KeySearchesLandWhereAWalkOverTheRowsLands)
{
    addKeyTiesAndNulls();
    struct Case
    {
        const char* index;
        QVariantList key;
    };
    const QDate mar1(2024, 3, 1);
    const Case cases[] = {
        {"Date", {mar1}},
        {"Date", {QDate(2024, 3, 15)}},
        {"Date", {QDate(2023, 1, 1)}},
        {"Date", {QDate(2025, 1, 1)}},
        {"Date", {QVariant()}},
        {"Date", {}},
        {"Regist", {QStringLiteral("G-BBBB")}},
        {"Regist", {QStringLiteral("g-bbbb"), mar1}},
        {"Regist", {QStringLiteral("G-BBBB"), QDate(2024, 3, 2)}},
        {"Regist", {QStringLiteral("G-AAAA"), QVariant()}},
        {"Regist", {QVariant(), QDate(2024, 1, 1)}},
        {"Regist", {QStringLiteral("G-B")}},
        {"Regist", {QStringLiteral("G-ZZZZ")}},
        {"Name", {QStringLiteral("SELF")}},
        {"Name", {QStringLiteral("k")}},
        {"Cumrecs", {QDate(2024, 1, 1)}},
    };
    for (const bool filtered : {false, true}) {
        for (const Case& c : cases) {
            for (const int window : {2, 1}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 filtered %3 window %4")
                                 .arg(QString::fromLatin1(c.index),
                                      QVariant(c.key).toStringList().join(QLatin1Char('/')))
                                 .arg(filtered)
                                 .arg(window)
                                 .toStdString());
                Table searched(&fx.database);
                WalkingTable walked(&fx.database);
                searched.setFetchWindow(window, 1);
                for (Table* t : {&searched, static_cast<Table*>(&walked)}) {
                    t->setTableName(QStringLiteral("FLIGHTS"));
                    t->setIndexName(QString::fromLatin1(c.index));
                    t->setFilter(QStringLiteral("MINS > 20"));
                    t->setFiltered(filtered);
                    t->open();
                    t->last();
                }
                // The window kept is the last row's, away from the rows searched.
                searched.value(0);
                std::optional<RowsRead> read(std::in_place, fx.database);
                EXPECT_EQ(searched.findKey(c.key), walked.findKey(c.key));
                EXPECT_EQ(searched.currentRow(), walked.currentRow());
                EXPECT_LE(read->records.size(), size_t(2 * window));
                searched.last();
                searched.value(0);
                walked.first();
                read.emplace(fx.database);
                searched.findNearest(c.key);
                walked.findNearest(c.key);
                EXPECT_EQ(searched.currentRow(), walked.currentRow());
                EXPECT_EQ(searched.recordId(), walked.recordId());
                EXPECT_LE(read->records.size(), size_t(2 * window));
            }
        }
    }
}

// The table written behind the back of the datasets between their read and a key search: the search
// lands where a walk over the rows as the dataset holds them lands, whether it reads every id as it
// opens or the middle ones when first needed.
TEST_F(DatasetTest, KeySearchesOverRowsWrittenSinceTheyWereReadLandWhereAWalkLands)
{
    addKeyTiesAndNulls();
    struct Case
    {
        const char* write;
        QVariantList key;
    };
    const Case cases[] = {
        // The record found by its new key stands among the rows by its old one.
        {"UPDATE FLIGHTS SET DATE = '2024-04-15' WHERE NAME = 'SMITH'", {QDate(2024, 3, 1)}},
        {"UPDATE FLIGHTS SET DATE = '2024-01-15' WHERE NAME = 'SMITH'", {QDate(2024, 1, 10)}},
        // The record found is not among the rows.
        {"INSERT INTO FLIGHTS (DATE, MINS) VALUES ('2024-02-15', 60)", {QDate(2024, 2, 15)}},
        // The record a walk lands on is gone.
        {"DELETE FROM FLIGHTS WHERE NAME = 'SMITH'", {QDate(2024, 3, 1)}},
    };
    for (const Case& c : cases) {
        for (const int window : {200, 2}) {
            SCOPED_TRACE(
                QStringLiteral("%1, window %2").arg(QString::fromLatin1(c.write)).arg(window).toStdString());
            nalvor::db::Transaction tx(fx.database);
            Table searched(&fx.database);
            WalkingTable walked(&fx.database);
            for (Table* t : {&searched, static_cast<Table*>(&walked)}) {
                t->setFetchWindow(window, 1);
                t->setTableName(QStringLiteral("FLIGHTS"));
                t->setIndexName(QStringLiteral("Date"));
                t->open();
            }
            fx.database.execute(QString::fromLatin1(c.write));
            EXPECT_EQ(searched.findKey(c.key), walked.findKey(c.key));
            EXPECT_EQ(searched.currentRow(), walked.currentRow());
            EXPECT_EQ(searched.recordId(), walked.recordId());
            searched.first();
            walked.first();
            searched.findNearest(c.key);
            walked.findNearest(c.key);
            EXPECT_EQ(searched.currentRow(), walked.currentRow());
            EXPECT_EQ(searched.recordId(), walked.recordId());
        }
    }
}

TEST_F(DatasetTest, AroundDeleteRemovesTheRecordWithItsOwnRowsOrNothing)
{
    fx.addPlane(QStringLiteral("G-AAAA"), QStringLiteral("PA28"));
    bool refuse = true;
    flights.events.aroundDelete = [&](Dataset&, const std::function<void()>& remove) {
        nalvor::db::Transaction tx(fx.database);
        fx.database.execute(QStringLiteral("DELETE FROM PLANES WHERE REGIST = 'G-AAAA'"));
        remove();
        if (refuse)
            throw std::runtime_error("refused");
        tx.commit();
    };
    flights.open();
    ASSERT_TRUE(flights.locate({QStringLiteral("NAME")}, {QStringLiteral("JONES")}));

    EXPECT_THROW(flights.deleteRecord(), std::runtime_error);
    EXPECT_EQ(fx.count(QStringLiteral("FLIGHTS")), 5);
    EXPECT_EQ(fx.count(QStringLiteral("PLANES")), 1);
    EXPECT_EQ(flights.fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("JONES"));

    refuse = false;
    flights.deleteRecord();
    EXPECT_EQ(fx.count(QStringLiteral("FLIGHTS")), 4);
    EXPECT_EQ(fx.count(QStringLiteral("PLANES")), 0);
    EXPECT_FALSE(flights.locate({QStringLiteral("NAME")}, {QStringLiteral("JONES")}));

    flights.events.aroundDelete = [](Dataset&, const std::function<void()>&) {};
    flights.first();
    EXPECT_THROW(flights.deleteRecord(), DbError); // a handler that never deletes is a fault
    EXPECT_EQ(fx.count(QStringLiteral("FLIGHTS")), 4);
}

TEST_F(DatasetTest, ModelShowsTheRecordBeingInsertedAsARowAfterTheLast)
{
    flights.open();
    DatasetModel model(&flights);
    model.setColumns({{QStringLiteral("NAME"), {}, {}, false}, {QStringLiteral("MINS"), {}, {}, false}});
    flights.first();
    EXPECT_EQ(model.insertRow(), -1);

    flights.insert();
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.insertRow(), 5);
    ASSERT_TRUE(model.setData(model.index(5, 0), QStringLiteral("NEW")));
    EXPECT_EQ(flights.state(), Dataset::State::Insert); // typing into the new row keeps inserting
    EXPECT_EQ(model.data(model.index(5, 0)).toString(), QStringLiteral("NEW"));
    EXPECT_NE(model.data(model.index(0, 0)).toString(), QStringLiteral("NEW"));

    flights.cancel();
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.insertRow(), -1);

    flights.insert();
    ASSERT_TRUE(model.setData(model.index(5, 0), QStringLiteral("NEWER")));
    ASSERT_TRUE(model.setData(model.index(5, 1), 30));
    flights.post();
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.insertRow(), -1);
    EXPECT_EQ(fx.database.scalar(QStringLiteral("SELECT count(*) FROM FLIGHTS WHERE NAME = 'NEWER'")).toInt(),
              1);
}

// A walk with the controls disabled leaves a bound edit on the record it showed and tells the
// followers of the current row nothing; once enabled they are told once, of the record then current.
TEST_F(DatasetTest, DisabledControlsAreToldOnceOfTheRecordTheWalkEndsOn)
{
    QLineEdit name;
    FieldBinder binder(&flights);
    binder.bind(&name, QStringLiteral("NAME"));
    flights.open();
    std::vector<int> told;
    QObject::connect(&flights, &Dataset::currentRowChanged, &name, [&told](int row) { told.push_back(row); });
    {
        const ControlsDisabled quiet(&flights);
        EXPECT_TRUE(flights.controlsDisabled());
        QStringList walked;
        for (flights.first(); !flights.eof(); flights.next())
            walked << flights.fieldByName(QStringLiteral("NAME")).asString();
        EXPECT_EQ(walked, (QStringList{QStringLiteral("SELF"), QStringLiteral("JONES"),
                                       QStringLiteral("SMITH"), QStringLiteral("SELF"), QString()}));
        EXPECT_TRUE(told.empty());
        EXPECT_EQ(name.text(), QStringLiteral("SELF")); // still the first record, shown at open
    }
    EXPECT_FALSE(flights.controlsDisabled());
    EXPECT_EQ(told, std::vector<int>{4});
    EXPECT_EQ(name.text(), QString()); // the last record has no name

    flights.first();
    EXPECT_EQ(told, (std::vector<int>{4, 0})); // enabled again: every move is told
}

// The calls nest: only the last enable tells the controls, once, and only when the record moved; an
// enable without a disable changes nothing.
TEST_F(DatasetTest, DisabledControlsNest)
{
    flights.open();
    int told = 0;
    QObject::connect(&flights, &Dataset::currentRowChanged, &flights, [&told] { ++told; });
    flights.disableControls();
    flights.disableControls();
    flights.last();
    flights.enableControls();
    EXPECT_TRUE(flights.controlsDisabled());
    EXPECT_EQ(told, 0);
    flights.enableControls();
    EXPECT_FALSE(flights.controlsDisabled());
    EXPECT_EQ(told, 1);

    flights.enableControls(); // one too many
    EXPECT_FALSE(flights.controlsDisabled());
    {
        const ControlsDisabled outer(&flights);
        const ControlsDisabled inner(&flights);
        const ControlsDisabled none(nullptr);
    }
    EXPECT_EQ(told, 1); // nothing moved: nothing to tell
    {
        const ControlsDisabled quiet(&flights);
        flights.first();
    }
    EXPECT_EQ(told, 2);
}

// What is not a control keeps following every move of a walk with the controls disabled: a detail
// table linked to its master, and the calculated fields of each record.
TEST_F(DatasetTest, DetailsAndCalculatedFieldsFollowAWalkWithTheControlsDisabled)
{
    linkFlightsToPlanes();
    flights.addCalculatedField({QStringLiteral("HOURS"), FieldType::Float, 0});
    flights.events.onCalcFields = [](Dataset& ds) {
        ds.setValue(QStringLiteral("HOURS"), ds.fieldByName(QStringLiteral("MINS")).asFloat() / 60.0);
    };
    flights.open();

    struct Case
    {
        const char* regist;
        QStringList hours;
    };
    const Case cases[] = {{"G-AAAA", {QStringLiteral("0.5"), QStringLiteral("0.75")}},
                          {"G-BBBB", {QStringLiteral("1"), QStringLiteral("1.5")}},
                          {"G-ZZZZ", {}}};
    const ControlsDisabled quietMaster(&aircraft);
    const ControlsDisabled quietDetail(&flights);
    aircraft.first();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.regist);
        ASSERT_EQ(aircraft.fieldByName(QStringLiteral("REGIST")).asString(), QString::fromLatin1(c.regist));
        EXPECT_EQ(column(flights, QStringLiteral("HOURS")), c.hours);
        for (flights.first(); !flights.eof(); flights.next())
            EXPECT_EQ(flights.fieldByName(QStringLiteral("REGIST")).asString(),
                      QString::fromLatin1(c.regist));
        aircraft.next();
    }
}

TEST_F(DatasetTest, AnExceptionInAWalkStillEnablesTheControls)
{
    flights.open();
    std::vector<int> told;
    QObject::connect(&flights, &Dataset::currentRowChanged, &flights,
                     [&told](int row) { told.push_back(row); });
    const auto walk = [this] {
        const ControlsDisabled quiet(&flights);
        flights.last();
        throw std::runtime_error("the walk failed");
    };
    EXPECT_THROW(walk(), std::runtime_error);
    EXPECT_FALSE(flights.controlsDisabled());
    EXPECT_EQ(told, std::vector<int>{4});
}
