// SPDX-License-Identifier: GPL-3.0-or-later
// The Flight Table's grid over 5,000 flights once a screen reader has read it, which leaves a
// persistent index on every cell it read. Measured: the save of a new flight dated before every
// other, which lands on the grid's first row, with a persistent index held on every cell against
// the same save with none held and against a plain prepared INSERT through the SQLite C interface
// on the same connection; and the same for an edit of the last flight's date that moves it to the
// first row, against a plain prepared UPDATE. The runs with and without the indexes alternate, so
// that a change of the machine's load falls on both alike.

#include "BenchSupport.h"
#include "Catalogue.h"
#include "EnteredFlight.h"
#include "FlightFill.h"
#include "RawStatement.h"
#include "TableFiles.h"
#include "db/Database.h"
#include "db/DatasetModel.h"
#include "db/Table.h"
#include "forms/RecordEditorParts.h"

#include <QApplication>
#include <QDate>
#include <QPersistentModelIndex>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

using nalvor::bench::RawStatement;

constexpr int kFlights = 5000;
constexpr int kRuns = 15;

struct Figures
{
    double held = 0, none = 0, plain = 0;
};

// Each round runs the write once with every cell of the grid's first kFlights rows held, once with
// none held, and once as the plain statement; the medians of each.
Figures measure(QAbstractItemModel& model, const std::function<void(int)>& write,
                const std::function<void()>& plain)
{
    std::vector<double> held, none, plainTimes;
    std::vector<QPersistentModelIndex> cells;
    cells.reserve(size_t(kFlights) * size_t(model.columnCount()));
    for (int run = 0; run < kRuns; ++run) {
        for (int row = 0; row < kFlights; ++row) {
            for (int column = 0; column < model.columnCount(); ++column)
                cells.emplace_back(model.index(row, column));
        }
        held.push_back(nalvor::bench::medianMs(1, [&] { write(2 * run); }));
        cells.clear();
        none.push_back(nalvor::bench::medianMs(1, [&] { write(2 * run + 1); }));
        plainTimes.push_back(nalvor::bench::medianMs(1, plain));
    }
    return {nalvor::bench::median(held), nalvor::bench::median(none), nalvor::bench::median(plainTimes)};
}

void print(const char* name, const char* plainName, const Figures& f)
{
    std::printf("grid_%s_%d_flights_every_cell_held: %.3f ms\n", name, kFlights, f.held);
    std::printf("grid_%s_%d_flights_none_held: %.3f ms\n", name, kFlights, f.none);
    std::printf("grid_%s_plain_%s: %.3f ms\n", name, plainName, f.plain);
    std::printf("grid_%s_every_cell_held_vs_none_held_ratio: %.2f\n", name, f.held / f.none);
    std::printf("grid_%s_every_cell_held_vs_plain_%s_ratio: %.2f\n", name, plainName, f.held / f.plain);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    nalvor::createMissingTableFiles(dir.path(), nalvor::installedTables());
    nalvor::bench::fillFlights(dir.path(), kFlights);
    nalvor::db::Database db;
    db.open(dir.path(), nalvor::programTables(), nalvor::db::Access::Exclusive);

    nalvor::db::Table flights(&db);
    flights.setTableName(QStringLiteral("LOGBOOK1"));
    flights.setIndexName(QStringLiteral("Date"));
    flights.open();
    const bool blankZeros = true;
    auto* model = new nalvor::db::DatasetModel(&flights);
    model->setColumns(
        nalvor::recordParts::flightTableColumns(blankZeros, nalvor::recordParts::NullApproachFlag::Blank));
    QTableView grid;
    grid.setModel(model);
    model->setParent(&grid);
    grid.setCurrentIndex(model->index(kFlights / 2, 0));

    // Each new flight is a day before the one saved before it, so each lands on the first row.
    const QDate firstDay(1989, 12, 31);
    const QByteArray plainDay = firstDay.addDays(-1000).toString(Qt::ISODate).toUtf8();
    RawStatement insert(db.handle(), nalvor::bench::kEnteredFlightInsert);
    sqlite3_bind_text(insert.st, 1, plainDay.constData(), int(plainDay.size()), SQLITE_STATIC);
    const Figures saved = measure(
        *model, [&](int run) { nalvor::bench::postEnteredFlight(flights, firstDay.addDays(-run)); },
        [&] { insert.run(); });

    // The last flight's date set before every other moves it from the last row to the first.
    RawStatement update(db.handle(), "UPDATE LOGBOOK1.LOGBOOK1 SET DATE = ?1 WHERE rowid = ?2");
    sqlite3_bind_text(update.st, 1, plainDay.constData(), int(plainDay.size()), SQLITE_STATIC);
    sqlite3_bind_int64(update.st, 2, 1);
    const Figures moved = measure(
        *model,
        [&](int run) {
            flights.last();
            flights.edit();
            flights.setValue(QStringLiteral("DATE"), firstDay.addDays(-2000 - run));
            flights.post();
        },
        [&] { update.run(); });

    print("save_to_first_row", "insert", saved);
    print("edit_moving_last_to_first_row", "update", moved);
    return 0;
}
