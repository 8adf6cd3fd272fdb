// SPDX-License-Identifier: GPL-3.0-or-later
// Database layer figures on a logbook of 50,000 generated flights: the time to open the data
// folder, and a full scan of the flight records through the dataset layer against the same scan
// as one raw SQLite query on the same connection.

#include "BenchSupport.h"
#include "Catalogue.h"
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

void fillFlights(const QString& folder)
{
    nalvor::db::Database db;
    db.open(folder, nalvor::programTables(), nalvor::db::Access::Exclusive);
    nalvor::db::Transaction tx(db);
    auto st =
        db.prepare(QStringLiteral("INSERT INTO LOGBOOK1 (DATE, TYPE, REGIST, CAPT, COPILOT, \"FROM\", "
                                  "\"TO\", DEP, ARR, CAT, DP1, DP2, NP1, "
                                  "INST, DDUR, NDUR, COST, NTO, NLDG, DTO, DLDG, S_CREW, REMARKS) VALUES "
                                  "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                                  "?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23)"));
    const QDate start(1990, 1, 1);
    const QStringList places = {QStringLiteral("EGLL"), QStringLiteral("EGKK"), QStringLiteral("LFPG"),
                                QStringLiteral("EHAM"), QStringLiteral("EDDF")};
    for (int i = 0; i < kFlights; ++i) {
        const int day = (i * 37 + 11) % 40, night = (i * 13) % 25;
        const QVariant values[] = {start.addDays(i / 4),
                                   QStringLiteral("PA28"),
                                   QStringLiteral("G-A%1").arg(i % 100, 3, 10, QLatin1Char('0')),
                                   QStringLiteral("SELF"),
                                   i % 3 ? QString() : QStringLiteral("JONES"),
                                   places[i % 5],
                                   places[(i + 2) % 5],
                                   QStringLiteral("%1:%2")
                                       .arg(8 + i % 10, 2, 10, QLatin1Char('0'))
                                       .arg(i % 60, 2, 10, QLatin1Char('0')),
                                   QStringLiteral("18:00"),
                                   QStringLiteral("FSP"),
                                   60 + day,
                                   0,
                                   night,
                                   i % 7 ? 0 : 30,
                                   60 + day,
                                   night,
                                   120.5,
                                   night ? 1 : 0,
                                   night ? 1 : 0,
                                   1,
                                   1,
                                   true,
                                   i % 11 ? QString() : QStringLiteral("NAV EX")};
        for (int c = 0; c < 23; ++c)
            st.bind(c + 1, values[c]);
        st.execute();
        st.reset();
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    nalvor::createMissingTableFiles(dir.path(), nalvor::installedTables());
    fillFlights(dir.path());

    const double openMs = nalvor::bench::medianMs(kRuns, [&] {
        nalvor::db::Database db;
        db.open(dir.path(), nalvor::programTables(), nalvor::db::Access::Exclusive);
    });

    nalvor::db::Database db;
    db.open(dir.path(), nalvor::programTables(), nalvor::db::Access::Exclusive);
    volatile double sink = 0;

    const double datasetMs = nalvor::bench::medianMs(kRuns, [&] {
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
    const double rawMs = nalvor::bench::medianMs(kRuns, [&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr);
        double sum = 0;
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    sum += double(sqlite3_column_bytes(st, c));
                else
                    sum += sqlite3_column_double(st, c);
            }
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
    std::printf("scan_dataset_%d_flights: %.2f ms\n", kFlights, datasetMs);
    std::printf("scan_raw_sqlite_%d_flights: %.2f ms\n", kFlights, rawMs);
    std::printf("scan_dataset_vs_raw_ratio: %.2f\n", datasetMs / rawMs);
    std::printf("dataset_memory_%d_flights: %.1f MiB\n", kFlights, double(after - before) / 1024.0);
    return 0;
}
