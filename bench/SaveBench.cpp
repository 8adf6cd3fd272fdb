// SPDX-License-Identifier: GPL-3.0-or-later
// The save of one flight through the dataset layer (edit and post, insert and post) on logbooks of
// 50,000 and 200,000 flights, each against the same write as a plain prepared UPDATE or INSERT
// through the SQLite C interface on the same connection in the same run.

#include "BenchSupport.h"
#include "Catalogue.h"
#include "EnteredFlight.h"
#include "RawStatement.h"
#include "TableFiles.h"
#include "db/Database.h"
#include "db/Table.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>
#include <vector>

namespace {

using nalvor::bench::RawStatement;

constexpr int kRuns = 21;
const QDate kFirstDay(1990, 1, 1);

// The generated logbook: four flights a day from kFirstDay, in one transaction.
void addFlights(nalvor::db::Database& db, int count)
{
    nalvor::db::Transaction tx(db);
    auto st = db.prepare(QStringLiteral("INSERT INTO LOGBOOK1 (DATE, TYPE, REGIST, CAPT, \"FROM\", \"TO\", "
                                        "DEP, ARR, DDUR, NDUR, NTO, DLDG, REMARKS) VALUES "
                                        "(?1, 'C152', ?2, 'SELF', ?3, ?4, ?5, '17:00', ?6, ?7, ?8, 1, ?9)"));
    const QString places[] = {QStringLiteral("EGBJ"), QStringLiteral("EGTK"), QStringLiteral("EGKB")};
    for (int i = 0; i < count; ++i) {
        st.bind(1, kFirstDay.addDays(i / 4));
        st.bind(2, QStringLiteral("G-B%1").arg(i % 50, 3, 10, QLatin1Char('0')));
        st.bind(3, places[i % 3]);
        st.bind(4, places[(i + 1) % 3]);
        st.bind(5, QStringLiteral("%1:15").arg(7 + i % 9, 2, 10, QLatin1Char('0')));
        st.bind(6, 45 + i % 50);
        st.bind(7, i % 9);
        st.bind(8, i % 9 ? 0 : 1);
        st.bind(9, i % 13 ? QString() : QStringLiteral("CIRCUITS"));
        st.execute();
        st.reset();
    }
    tx.commit();
}

struct Figures
{
    double datasetEditMs, rawUpdateMs, datasetInsertMs, rawInsertMs;
};

// The median times of two kinds of write, run in turns so that both meet the same disk.
std::pair<double, double> medianPairMs(const std::function<void()>& a, const std::function<void()>& b)
{
    std::vector<double> timesA, timesB;
    for (int r = 0; r < kRuns; ++r) {
        timesA.push_back(nalvor::bench::medianMs(1, a));
        timesB.push_back(nalvor::bench::medianMs(1, b));
    }
    std::sort(timesA.begin(), timesA.end());
    std::sort(timesB.begin(), timesB.end());
    return {timesA[timesA.size() / 2], timesB[timesB.size() / 2]};
}

Figures measure(int flights)
{
    QTemporaryDir dir;
    nalvor::createMissingTableFiles(dir.path(), nalvor::installedTables());
    nalvor::db::Database db;
    db.open(dir.path(), nalvor::programTables(), nalvor::db::Access::Exclusive);
    addFlights(db, flights);

    nalvor::db::Table table(&db);
    table.setTableName(QStringLiteral("LOGBOOK1"));
    table.setIndexName(QStringLiteral("Date"));
    table.open();
    const int middle = flights / 2;
    const QString remarks[] = {QStringLiteral("NAV EX"), QStringLiteral("CIRCUITS")};

    Figures f{};
    int run = 0;
    RawStatement update(db.handle(), "UPDATE LOGBOOK1.LOGBOOK1 SET REMARKS = ?1 WHERE rowid = ?2");
    sqlite3_bind_int64(update.st, 2, middle);
    std::tie(f.datasetEditMs, f.rawUpdateMs) = medianPairMs(
        [&] {
            table.setCurrentRow(middle);
            table.edit();
            table.setValue(QStringLiteral("REMARKS"), remarks[run % 2]);
            table.post();
        },
        [&] {
            const QByteArray text = remarks[run++ % 2].toUtf8();
            sqlite3_bind_text(update.st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            update.run();
        });

    // A flight entered late: its date puts it in the middle of the order.
    const QDate lateDay = kFirstDay.addDays(flights / 8);
    const QByteArray day = lateDay.toString(Qt::ISODate).toUtf8();
    RawStatement insert(db.handle(), nalvor::bench::kEnteredFlightInsert);
    sqlite3_bind_text(insert.st, 1, day.constData(), int(day.size()), SQLITE_STATIC);
    std::tie(f.datasetInsertMs, f.rawInsertMs) =
        medianPairMs([&] { nalvor::bench::postEnteredFlight(table, lateDay); }, [&] { insert.run(); });
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const int flights : {50000, 200000}) {
        const Figures f = measure(flights);
        std::printf("save_edit_dataset_%d_flights: %.3f ms\n", flights, f.datasetEditMs);
        std::printf("save_edit_raw_update_%d_flights: %.3f ms\n", flights, f.rawUpdateMs);
        std::printf("save_edit_%d_vs_raw_ratio: %.2f\n", flights, f.datasetEditMs / f.rawUpdateMs);
        std::printf("save_insert_dataset_%d_flights: %.3f ms\n", flights, f.datasetInsertMs);
        std::printf("save_insert_raw_insert_%d_flights: %.3f ms\n", flights, f.rawInsertMs);
        std::printf("save_insert_%d_vs_raw_ratio: %.2f\n", flights, f.datasetInsertMs / f.rawInsertMs);
    }
    return 0;
}
