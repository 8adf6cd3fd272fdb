// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DbFixture.h"

#include "db/DatasetModel.h"
#include "db/Table.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAccessibleTableCellInterface>
#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using nalvor::db::Dataset;
using nalvor::db::DatasetModel;
using nalvor::db::FieldType;
using nalvor::db::Table;
using nalvor::test::DbFixture;

// A post or delete changes only the written record's row. Each case runs the same steps on two
// identical data folders: once through a table that places the row in memory (fetching its rows by
// record id in windows, as large as a grid's page or of two rows), once through one that reads every
// row again after each write (the oracle). Both must then hold the same rows in the same order, on
// the same current record, and the grid model must have followed with row changes only.

namespace {

// Reads every row whole, again after every write.
class ReloadingTable : public Table
{
public:
    using Table::Table;

protected:
    bool canReadRecord() const override { return false; }
    bool canFetchRecords() const override { return false; }
};

// Flights and planes in one data folder, the flights a detail of the planes when linked.
struct Rig
{
    // windowRows: the rows of a window fetched in place (0: as the dataset chooses), windows of them kept.
    explicit Rig(bool inPlace, int windowRows = 0, int windows = 2)
        : flights(inPlace ? std::make_unique<Table>(&fx.database)
                          : std::make_unique<ReloadingTable>(&fx.database)),
          planes(inPlace ? std::make_unique<Table>(&fx.database)
                         : std::make_unique<ReloadingTable>(&fx.database))
    {
        // Two flights on 2024-03-01 (a tie broken by record id) and names equal but for case.
        fx.addFlight(QDate(2024, 3, 1), QStringLiteral("G-BBBB"), QStringLiteral("SMITH"), 60, 1);
        fx.addFlight(QDate(2024, 1, 1), QStringLiteral("G-AAAA"), QStringLiteral("SELF"), 30, 2);
        fx.addFlight(QDate(2024, 2, 1), QStringLiteral("G-AAAA"), QStringLiteral("JONES"), 45, QVariant());
        fx.addFlight(QDate(2024, 5, 1), QStringLiteral("G-CCCC"), QVariant(), QVariant(), QVariant());
        fx.addFlight(QDate(2024, 4, 1), QStringLiteral("G-BBBB"), QStringLiteral("self"), 90, 4);
        fx.addFlight(QDate(2024, 3, 1), QStringLiteral("G-AAAA"), QStringLiteral("Brown"), 20, 5);
        fx.addPlane(QStringLiteral("G-AAAA"), QStringLiteral("PA28"));
        fx.addPlane(QStringLiteral("G-BBBB"), QStringLiteral("C152"));
        fx.addPlane(QStringLiteral("G-ZZZZ"), QStringLiteral("DR400"));
        flights->setTableName(QStringLiteral("FLIGHTS"));
        flights->setIndexName(QStringLiteral("Date"));
        flights->addCalculatedField({QStringLiteral("HOURS"), FieldType::Float, 0});
        flights->events.onCalcFields = [](Dataset& ds) {
            ds.setValue(QStringLiteral("HOURS"), ds.fieldByName(QStringLiteral("MINS")).asFloat() / 60.0);
        };
        planes->setTableName(QStringLiteral("PLANES"));
        planes->setIndexName(QStringLiteral("Regist"));
        if (windowRows > 0) {
            flights->setFetchWindow(windowRows, windows);
            planes->setFetchWindow(windowRows, windows);
        }
    }

    DbFixture fx;
    std::unique_ptr<Table> flights;
    std::unique_ptr<Table> planes;
};

using Step = std::function<void(Rig&)>;

Step locate(const char* field, const QVariant& value)
{
    return [field, value](Rig& r) { ASSERT_TRUE(r.flights->locate({QString::fromLatin1(field)}, {value})); };
}

Step insertFlight(const QVariant& date, const char* regist, const char* name)
{
    return [=](Rig& r) {
        r.flights->insert();
        r.flights->setValue(QStringLiteral("DATE"), date);
        r.flights->setValue(QStringLiteral("REGIST"), QString::fromLatin1(regist));
        r.flights->setValue(QStringLiteral("NAME"), QString::fromLatin1(name));
        r.flights->setValue(QStringLiteral("MINS"), 15);
        r.flights->post();
    };
}

Step editFlight(const char* field, const QVariant& value)
{
    return [=](Rig& r) {
        r.flights->edit();
        r.flights->setValue(QString::fromLatin1(field), value);
        r.flights->post();
    };
}

Step deleteFlight()
{
    return [](Rig& r) { r.flights->deleteRecord(); };
}

void expectSameRows(Dataset& got, Dataset& want)
{
    ASSERT_EQ(got.recordCount(), want.recordCount());
    EXPECT_EQ(got.currentRow(), want.currentRow());
    EXPECT_EQ(got.bof(), want.bof());
    EXPECT_EQ(got.eof(), want.eof());
    EXPECT_EQ(got.recordId(), want.recordId());
    for (int row = 0; row < got.recordCount(); ++row) {
        for (int f = 0; f < got.fieldCount(); ++f)
            EXPECT_EQ(got.valueAt(row, f), want.valueAt(row, f)) << "row " << row << ", field " << f;
    }
}

void expectModelShowsRows(const DatasetModel& model, const Dataset& ds)
{
    ASSERT_EQ(model.rowCount(), ds.recordCount());
    for (int row = 0; row < ds.recordCount(); ++row) {
        for (int f = 0; f < ds.fieldCount(); ++f)
            EXPECT_EQ(model.data(model.index(row, f), Qt::EditRole), ds.valueAt(row, f));
    }
}

// A grid's model over the dataset, checked by Qt's model tester, counting its resets.
struct WatchedGrid
{
    explicit WatchedGrid(Dataset* ds) : model(ds)
    {
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
    }
    DatasetModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    int resets = 0;
};

} // namespace

TEST(DatasetWriteInPlaceTest, PlacesTheWrittenRowWhereAFreshReadPutsIt)
{
    const QDate d0301(2024, 3, 1);
    const QVariantMap selfName{{QStringLiteral("name"), QStringLiteral("SELF")}};
    const auto filterSelf = [selfName](Rig& r) {
        r.flights->setFilter(QStringLiteral("NAME = :name"), selfName);
        r.flights->setFiltered(true);
    };
    const auto range = [](const QDate& from, const QDate& to) {
        return [from, to](Rig& r) { r.flights->setRange({from}, {to}); };
    };
    const auto febToApr = range(QDate(2024, 2, 1), QDate(2024, 4, 1));
    const auto index = [](const char* name) {
        return [name](Rig& r) { r.flights->setIndexName(QString::fromLatin1(name)); };
    };
    const auto detailOfPlanes = [](Rig& r) {
        r.flights->setIndexName(QStringLiteral("Regist"));
        r.flights->setMasterSource(r.planes.get(), {QStringLiteral("REGIST")});
    };
    const auto onPlane = [](const char* regist) {
        return [regist](Rig& r) {
            ASSERT_TRUE(r.planes->locate({QStringLiteral("REGIST")}, {QString::fromLatin1(regist)}));
        };
    };
    // Another row of the table written with the record: the table is read whole.
    const auto writesAnotherRow = [](Rig& r) {
        r.flights->events.aroundWrite = [&r](Dataset&, const std::function<void()>& write) {
            write();
            r.fx.database.execute(
                QStringLiteral("UPDATE FLIGHTS SET DATE = '2023-01-01' WHERE NAME = 'JONES'"));
        };
    };

    // A row of another table written with the record (as an amendment writes its register row):
    // the record's row is still placed in memory.
    const auto writesAnotherTable = [](Rig& r) {
        r.flights->events.aroundWrite = [&r](Dataset&, const std::function<void()>& write) {
            nalvor::db::Transaction tx(r.fx.database);
            write();
            r.fx.addPlane(QStringLiteral("G-REG"), QStringLiteral("PA28"));
            tx.commit();
        };
    };

    struct Case
    {
        const char* name;
        Step setUp;    // before the tables open
        Step position; // before the grid shows the flights
        std::vector<Step> steps;
        bool resetsGrid = false; // the table is read whole, or a new record is not shown
    };
    const auto jones = locate("NAME", QStringLiteral("JONES"));
    const auto smith = locate("NAME", QStringLiteral("SMITH"));
    const auto renamePlane = [](Rig& r) {
        r.planes->edit();
        r.planes->setValue(QStringLiteral("REGIST"), QStringLiteral("G-CCCC"));
        r.planes->post();
    };
    const Case cases[] = {
        {"insert at the start", {}, {}, {insertFlight(QDate(2023, 12, 1), "G-NEW", "A")}},
        {"insert among equal keys", {}, {}, {insertFlight(d0301, "G-NEW", "A")}},
        {"insert at the end", {}, {}, {insertFlight(QDate(2024, 6, 1), "G-NEW", "A")}},
        {"insert with no key", {}, {}, {insertFlight(QVariant(), "G-NEW", "A")}},
        {"insert into an empty range",
         range(QDate(2030, 1, 1), QDate(2030, 12, 31)),
         {},
         {insertFlight(QDate(2030, 6, 1), "G-NEW", "A")}},
        {"key moves the row forward", {}, jones, {editFlight("DATE", QDate(2024, 4, 15))}},
        {"key moves the row back", {}, smith, {editFlight("DATE", QDate(2023, 1, 1))}},
        {"key moves among equal keys",
         {},
         locate("REGIST", QStringLiteral("G-CCCC")),
         {editFlight("DATE", d0301)}},
        {"key cleared", {}, locate("NAME", QStringLiteral("SELF")), {editFlight("DATE", QVariant())}},
        {"other field keeps the row", {}, jones, {editFlight("MINS", 120)}},
        {"key stays between its neighbours", {}, jones, {editFlight("DATE", QDate(2024, 2, 15))}},
        {"key moves past a neighbour", {}, jones, {editFlight("DATE", QDate(2024, 3, 2))}},
        {"text key by collation", index("Name"), smith, {editFlight("NAME", QStringLiteral("sELF"))}},
        {"second key field", index("Regist"), jones, {editFlight("DATE", QDate(2024, 12, 1))}},
        {"delete the first", {}, {}, {deleteFlight()}},
        {"delete in the middle", {}, smith, {deleteFlight()}},
        {"delete the last", {}, [](Rig& r) { r.flights->last(); }, {deleteFlight()}},
        {"delete the only row", range(QDate(2024, 1, 1), QDate(2024, 1, 1)), {}, {deleteFlight()}},
        {"every row deleted, then one inserted",
         {},
         {},
         {deleteFlight(), deleteFlight(), deleteFlight(), deleteFlight(), deleteFlight(), deleteFlight(),
          insertFlight(d0301, "G-NEW", "A")}},
        {"filter: edit leaves", filterSelf, {}, {editFlight("NAME", QStringLiteral("OTHER"))}},
        {"filter: insert enters", filterSelf, {}, {insertFlight(QDate(2024, 1, 15), "G-NEW", "SELF")}},
        {"filter: insert stays out",
         filterSelf,
         {},
         {insertFlight(QDate(2024, 1, 15), "G-NEW", "OTHER")},
         true},
        {"range: edit leaves", febToApr, smith, {editFlight("DATE", QDate(2024, 9, 1))}},
        {"range: edit moves within", febToApr, jones, {editFlight("DATE", QDate(2024, 3, 31))}},
        {"range: insert enters", febToApr, {}, {insertFlight(QDate(2024, 3, 15), "G-NEW", "A")}},
        {"range: insert stays out", febToApr, {}, {insertFlight(QDate(2024, 9, 1), "G-NEW", "A")}, true},
        {"filtered index: edit leaves", index("Named"), jones, {editFlight("NAME", QString())}},
        {"detail: insert enters",
         detailOfPlanes,
         onPlane("G-BBBB"),
         {insertFlight(QDate(2024, 2, 15), "G-BBBB", "A")}},
        {"detail: link changed leaves",
         detailOfPlanes,
         onPlane("G-AAAA"),
         {editFlight("REGIST", QStringLiteral("G-BBBB"))}},
        {"detail: master moves",
         detailOfPlanes,
         onPlane("G-AAAA"),
         {deleteFlight(), onPlane("G-BBBB")},
         true},
        {"detail: master renamed", detailOfPlanes, onPlane("G-ZZZZ"), {renamePlane}, true},
        {"amended with a row of another table",
         writesAnotherTable,
         smith,
         {editFlight("DATE", QDate(2024, 1, 2))}},
        {"other rows written too", writesAnotherRow, smith, {editFlight("MINS", 10)}, true},
    };
    for (const Case& c : cases)
        for (const int windowRows : {0, 2}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(windowRows);
            Rig inPlace(true, windowRows);
            Rig oracle(false);
            for (Rig* r : {&inPlace, &oracle}) {
                if (c.setUp)
                    c.setUp(*r);
                r->planes->open();
                r->flights->open();
                if (c.position)
                    c.position(*r);
            }
            WatchedGrid grid(inPlace.flights.get());
            for (const Step& step : c.steps) {
                step(inPlace);
                step(oracle);
                expectSameRows(*inPlace.flights, *oracle.flights);
                expectSameRows(*inPlace.planes, *oracle.planes);
            }
            expectModelShowsRows(grid.model, *inPlace.flights);
            if (c.resetsGrid)
                EXPECT_GT(grid.resets, 0);
            else
                EXPECT_EQ(grid.resets, 0);
        }
}

TEST(DatasetWriteInPlaceTest, ModelShowsThePostedRecordAtItsPlace)
{
    Rig rig(true);
    rig.flights->open();
    WatchedGrid grid(rig.flights.get());
    DatasetModel& model = grid.model;

    struct Case
    {
        QDate date;
        int row;
    };
    for (const Case& c :
         {Case{QDate(2023, 1, 1), 0}, Case{QDate(2024, 2, 15), 3}, Case{QDate(2025, 1, 1), 8}}) {
        SCOPED_TRACE(c.row);
        const int before = model.rowCount();
        rig.flights->insert();
        ASSERT_EQ(model.insertRow(), before);
        ASSERT_TRUE(model.setData(model.index(before, 0), c.date));
        QPersistentModelIndex edited = model.index(before, 0);
        rig.flights->post();
        EXPECT_EQ(model.rowCount(), before + 1);
        EXPECT_EQ(model.insertRow(), -1);
        EXPECT_EQ(rig.flights->currentRow(), c.row);
        EXPECT_EQ(edited.row(), c.row); // the grid's cell went with the record
        EXPECT_EQ(model.data(model.index(c.row, 0), Qt::EditRole).toDate(), c.date);
    }
    EXPECT_EQ(grid.resets, 0);
}

// A screen reader has read every cell of the grid and the view stands on a record when a flight
// dated before every other is saved. The views are told of a row inserted at the top, not of the new
// row moved there past every other: the view stays on its record, the screen reader's cells and a
// persistent index still show theirs, the new flight shows first. Saved while the view stands on the
// new row, the view goes with the flight.
TEST(DatasetWriteInPlaceTest, ANewRecordEntersTheGridWhereItLands)
{
    Rig rig(true);
    rig.flights->open();
    WatchedGrid grid(rig.flights.get());
    DatasetModel& model = grid.model;
    QTableView view;
    view.setModel(&model);
    const int columns = model.columnCount();
    const auto cellText = [&](int row, int column) { return model.index(row, column).data().toString(); };

    QAccessibleTableInterface* reader = QAccessible::queryAccessibleInterface(&view)->tableInterface();
    ASSERT_NE(reader, nullptr);
    struct Cell
    {
        QAccessible::Id id;
        int row;
        QString text;
    };
    std::vector<Cell> cells;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < columns; ++column) {
            QAccessibleInterface* cell = reader->cellAt(row, column);
            ASSERT_NE(cell, nullptr);
            cells.push_back({QAccessible::uniqueId(cell), row, cell->text(QAccessible::Name)});
        }
    }
    view.setCurrentIndex(model.index(2, 1));
    const QString current = cellText(2, 1);
    const QPersistentModelIndex held = model.index(4, 2);
    const QString heldText = held.data().toString();
    const int rows = model.rowCount();

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy laidOut(&model, &QAbstractItemModel::layoutChanged);
    rig.flights->insert();
    rig.flights->setValue(QStringLiteral("DATE"), QDate(2023, 1, 1));
    rig.flights->setValue(QStringLiteral("NAME"), QStringLiteral("FIRST"));
    rig.flights->post();

    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(laidOut.count(), 0);
    EXPECT_EQ(grid.resets, 0);
    ASSERT_EQ(inserted.count(), 2); // the row being inserted, then the record at its place
    EXPECT_EQ(inserted.last().at(1).toInt(), 0);
    ASSERT_EQ(model.rowCount(), rows + 1);
    EXPECT_EQ(model.index(0, 0).data(Qt::EditRole).toDate(), QDate(2023, 1, 1));
    EXPECT_EQ(cellText(0, 2), QStringLiteral("FIRST"));
    EXPECT_EQ(view.currentIndex(), model.index(3, 1));
    EXPECT_EQ(view.currentIndex().data().toString(), current);
    EXPECT_EQ(held.row(), 5);
    EXPECT_EQ(held.data().toString(), heldText);
    for (const Cell& cell : cells) {
        QAccessibleInterface* read = QAccessible::accessibleInterface(cell.id);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->tableCellInterface()->rowIndex(), cell.row + 1);
        EXPECT_EQ(read->text(QAccessible::Name), cell.text);
    }

    rig.flights->insert();
    view.setCurrentIndex(model.index(model.insertRow(), 2));
    ASSERT_TRUE(model.setData(view.currentIndex(), QStringLiteral("EARLIER")));
    ASSERT_TRUE(model.setData(model.index(model.insertRow(), 0), QDate(2022, 1, 1)));
    rig.flights->post();
    EXPECT_EQ(model.rowCount(), rows + 2);
    EXPECT_EQ(view.currentIndex(), model.index(0, 2));
    EXPECT_EQ(view.currentIndex().data().toString(), QStringLiteral("EARLIER"));
    EXPECT_EQ(held.row(), 6);
    EXPECT_EQ(moved.count(), 0);
}

// Rows fetched in windows of two, two or four windows kept: moves, writes and a filter change across the
// windows' edges, each checked against the oracle, and the rows held stay bounded.
TEST(DatasetWriteInPlaceTest, FetchesRowsInWindowsAsAFreshReadShowsThem)
{
    const auto at = [](int row) { return [row](Rig& r) { r.flights->setCurrentRow(row); }; };
    const auto walk = [](Rig& r) {
        for (r.flights->first(); !r.flights->eof(); r.flights->next())
            r.flights->value(QStringLiteral("HOURS"));
    };
    const auto filterSelf = [](Rig& r) {
        r.flights->setFilter(QStringLiteral("NAME = :name"),
                             {{QStringLiteral("name"), QStringLiteral("SELF")}});
        r.flights->setFiltered(true);
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        bool resetsGrid = false;
    };
    const Case cases[] = {
        {"scroll across the windows' edges", {at(1), at(2), at(5), at(0), at(3), walk, at(4)}},
        // Row 1 is in the first window; the flight moves past rows not fetched to the last one.
        {"a post moves a row into a window not fetched", {at(1), editFlight("DATE", QDate(2024, 12, 1))}},
        {"a post moves a row back", {at(5), editFlight("DATE", QDate(2023, 1, 1)), at(4)}},
        {"an insert lands in a window not fetched",
         {at(0), insertFlight(QDate(2024, 4, 15), "G-NEW", "A"), at(1)}},
        // The rows checked last (the windows at the end) are still kept when the record is written.
        {"an insert ahead of the windows kept",
         {at(5), insertFlight(QDate(2023, 12, 1), "G-NEW", "A"), at(6)}},
        {"a delete ahead of the windows kept", {at(0), deleteFlight(), at(4)}},
        {"the last row of a window deleted", {at(1), deleteFlight(), at(2), at(0)}},
        {"the last row deleted", {at(5), deleteFlight(), at(0)}},
        {"the filter changed while scrolled", {at(4), filterSelf, at(1)}, true},
        {"the order changed while scrolled",
         {at(3), [](Rig& r) { r.flights->setIndexName(QStringLiteral("Name")); }, at(5)},
         true},
    };
    // Two windows kept are dropped and fetched again all the time; four keep every row, and follow
    // each write.
    for (const Case& c : cases)
        for (const int windows : {2, 4}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(windows);
            Rig inPlace(true, 2, windows);
            Rig oracle(false);
            for (Rig* r : {&inPlace, &oracle}) {
                r->planes->open();
                r->flights->open();
            }
            WatchedGrid grid(inPlace.flights.get());
            for (const Step& step : c.steps) {
                step(inPlace);
                step(oracle);
                // The record shown first, before a walk over every row refreshes the windows kept.
                for (int f = 0; f < oracle.flights->fieldCount(); ++f)
                    EXPECT_EQ(inPlace.flights->value(f), oracle.flights->value(f)) << "field " << f;
                expectSameRows(*inPlace.flights, *oracle.flights);
                EXPECT_LE(inPlace.flights->cachedRows(), windows * 2 * 2);
            }
            expectModelShowsRows(grid.model, *inPlace.flights);
            EXPECT_EQ(grid.resets > 0, c.resetsGrid);
        }
}
