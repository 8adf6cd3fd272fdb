// SPDX-License-Identifier: GPL-3.0-or-later
// Database layer figures on a logbook of 50,000 generated flights: the time to open the data
// folder; the opening of the flight table as the flight editor opens it (the record ids read in
// date order and the first window of rows fetched with its calculated fields), and its refresh,
// against a plain loop over sqlite3_step that reads every row in the same order and computes the same
// fields; reading every value of every row through the dataset's cursor (opened without calculated
// fields, the rows fetched window by window) against the same rows read as one raw SQLite query on
// the same connection; and the memory a table holds once open (its ids and the first window).

#include "BenchSupport.h"
#include "Catalogue.h"
#include "FlightFill.h"
#include "FlightRecord.h"
#include "TableFiles.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Table.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kFlights = 50000;
constexpr int kRuns = 5;

// Reads every column of the row by its stored type: texts by their length, numbers by value.
double rowSum(sqlite3_stmt* st)
{
    double sum = 0;
    const int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_TEXT)
            sum += double(sqlite3_column_bytes(st, c));
        else
            sum += sqlite3_column_double(st, c);
    }
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    nalvor::createMissingTableFiles(dir.path(), nalvor::installedTables());
    nalvor::bench::fillFlights(dir.path(), kFlights);

    const double openMs = nalvor::bench::medianMs(kRuns, [&] {
        nalvor::db::Database db;
        db.open(dir.path(), nalvor::programTables(), nalvor::db::Access::Exclusive);
    });

    nalvor::db::Database db;
    db.open(dir.path(), nalvor::programTables(), nalvor::db::Access::Exclusive);
    volatile double sink = 0;

    const double readValuesMs = nalvor::bench::medianMs(kRuns, [&] {
        nalvor::db::Table t(&db);
        t.setTableName(QStringLiteral("LOGBOOK1"));
        t.setIndexName(QStringLiteral("Date"));
        t.open();
        double sum = 0;
        const int fields = t.fieldCount();
        for (t.first(); !t.eof(); t.next()) {
            for (int f = 0; f < fields; ++f) {
                const QVariant v = t.value(f);
                sum += v.typeId() == QMetaType::QString ? double(v.toString().size()) : v.toDouble();
            }
        }
        sink = sink + sum;
    });

    // The same rows in the same order, read column by column with the C interface.
    QStringList columns;
    for (const auto& f : nalvor::tableDef(QStringLiteral("LOGBOOK1")).fields)
        columns << nalvor::db::quoteName(f.name);
    const QByteArray sql =
        QStringLiteral("SELECT %1, rowid FROM LOGBOOK1 ORDER BY \"DATE\", \"DEP\" COLLATE NALCI, rowid")
            .arg(columns.join(QStringLiteral(", ")))
            .toUtf8();
    const double rawReadValuesMs = nalvor::bench::medianMs(kRuns, [&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr);
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            sum += rowSum(st);
        sqlite3_finalize(st);
        sink = sink + sum;
    });

    // The editor's table opened with its calculated fields (ids and a first window), against the plain
    // loop reading and calculating every row.
    nalvor::FlightCalcFields calcFields;
    const auto editorTable = [&](nalvor::db::Table& t) {
        t.setTableName(QStringLiteral("LOGBOOK1"));
        t.setIndexName(QStringLiteral("Date"));
        nalvor::FlightCalcFields::declare(t);
        t.events.onCalcFields = [&calcFields](nalvor::db::Dataset& ds) { calcFields.calculate(ds); };
    };
    const double scanMs = nalvor::bench::medianMs(kRuns, [&] {
        nalvor::db::Table t(&db);
        editorTable(t);
        t.open();
        sink = sink + t.recordCount();
    });
    // Refreshed (a re-read after a write): its record ids read again, the windows fetched afresh.
    nalvor::db::Table reread(&db);
    editorTable(reread);
    reread.open();
    const double rescanMs = nalvor::bench::medianMs(kRuns, [&] {
        reread.refresh();
        sink = sink + reread.recordCount();
    });
    const auto fieldPosition = [&](const char* name) {
        return nalvor::tableDef(QStringLiteral("LOGBOOK1")).fieldIndex(QString::fromLatin1(name));
    };
    int inputs[10];
    {
        int k = 0;
        for (const char* name : {"DP1", "DP2", "DP3", "DP4", "NP1", "NP2", "NP3", "NP4", "CAT", "S_CREW"})
            inputs[k++] = fieldPosition(name);
    }
    const double plainScanMs = nalvor::bench::medianMs(kRuns, [&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr);
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += rowSum(st);
            using nalvor::Minutes;
            auto minutesAt = [st](int c) { return Minutes::fromStored(sqlite3_column_double(st, c)); };
            const nalvor::CapacityMinutes capacities{
                minutesAt(inputs[0]), minutesAt(inputs[1]), minutesAt(inputs[2]), minutesAt(inputs[3]),
                minutesAt(inputs[4]), minutesAt(inputs[5]), minutesAt(inputs[6]), minutesAt(inputs[7])};
            const auto* category = reinterpret_cast<const char*>(sqlite3_column_text(st, inputs[8]));
            const auto calc = nalvor::calculateFlightFields(
                QString::fromUtf8(category, sqlite3_column_bytes(st, inputs[8])),
                sqlite3_column_int(st, inputs[9]) != 0, capacities);
            sum += double(calc.total.count() + calc.pic.count() + calc.nmp2.count()) + calc.pf.size() +
                   (calc.se ? 1 : 0);
        }
        sqlite3_finalize(st);
        sink = sink + sum;
    });

    const long before = nalvor::bench::residentKiB();
    nalvor::db::Table held(&db);
    held.setTableName(QStringLiteral("LOGBOOK1"));
    held.setIndexName(QStringLiteral("Date"));
    held.open();
    const long after = nalvor::bench::residentKiB();

    std::printf("open_database_%d_flights: %.2f ms\n", kFlights, openMs);
    std::printf("open_editor_table_%d_flights: %.2f ms\n", kFlights, scanMs);
    std::printf("scan_plain_loop_%d_flights: %.2f ms\n", kFlights, plainScanMs);
    std::printf("open_editor_table_vs_plain_scan_ratio: %.2f\n", scanMs / plainScanMs);
    std::printf("refresh_editor_table_%d_flights: %.2f ms\n", kFlights, rescanMs);
    std::printf("refresh_editor_table_vs_plain_scan_ratio: %.2f\n", rescanMs / plainScanMs);
    std::printf("read_values_dataset_%d_flights: %.2f ms\n", kFlights, readValuesMs);
    std::printf("read_values_raw_sqlite_%d_flights: %.2f ms\n", kFlights, rawReadValuesMs);
    std::printf("read_values_ratio: %.2f\n", readValuesMs / rawReadValuesMs);
    std::printf("table_open_memory_ids_first_window_%d_flights: %.1f MiB\n", kFlights,
                double(after - before) / 1024.0);
    return 0;
}
