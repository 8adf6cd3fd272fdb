// SPDX-License-Identifier: GPL-3.0-or-later
// The totals on a logbook of 50,000 generated flights: the recency-mode pass (every accumulator of
// a flight, landings and take-offs included) over the whole logbook against the fastest plain way,
// a C loop over sqlite3_step that reads the same rows and adds the same cells; for comparison one
// raw SQLite aggregate query that computes the same sums, and the monthly hours table. The three
// results are compared cell by cell; a difference ends the run with an error.

#include "BenchSupport.h"
#include "Catalogue.h"
#include "TableFiles.h"
#include "Totals.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The number of generated flights. At four flights a day from 1990-01-01 they span 12,500 days,
// and the last one falls on 2024-03-22, so every flight lies inside both the totals range and the
// monthly table's range used in main.
constexpr int kFlights = 50000;
// Each timing is the median of this many calls. The totals calculation also gets one extra untimed
// call first, which gives the memory figure.
constexpr int kRuns = 5;

// Writes the flights through one prepared insert inside one transaction, so the 50,000 rows are
// committed once. main opens its own connection to the folder afterwards.
void fillFlights(const QString& folder)
{
    nalvor::db::Database db;
    db.open(folder, nalvor::programTables(), nalvor::db::Access::Exclusive);
    nalvor::db::Transaction tx(db);
    auto st = db.prepare(QStringLiteral(
        "INSERT INTO LOGBOOK1 (DATE, TYPE, REGIST, CAPT, \"FROM\", \"TO\", DEP, ARR, CAT, DP1, "
        "DP2, DP3, DP4, NP1, NP2, NP3, NP4, INST, DDUR, NDUR, COST, NTO, NLDG, DTO, DLDG, S_CREW) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
        "?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26)"));
    // Flight i is dated i/4 days after this date, so each day holds four flights.
    const QDate start(1990, 1, 1);
    // The category is picked by (i/3) modulo nine, so each category holds for three flights in a
    // row. The second letter sorts the engine sums: S and G go one way, M the other, and SIM and
    // the empty category go neither way. The third letter and a leading W pick the special cells,
    // and the empty category is left out of every cell after the engine sums.
    const QStringList categories = {QStringLiteral("FSP"), QStringLiteral("FMP"), QStringLiteral("FMT"),
                                    QStringLiteral("FGG"), QStringLiteral("RSP"), QStringLiteral("WST"),
                                    QStringLiteral("FSF"), QStringLiteral("SIM"), QString()};
    // Arrivals cycle every six flights. LCL and LOCAL NAV begin with a local prefix and are not
    // cross-country. The prefix test is case-sensitive, so Local counts as cross-country, and so
    // does the empty arrival, in both the query and the loop.
    const QStringList arrivals = {QStringLiteral("EGLL"),      QStringLiteral("LCL"),
                                  QStringLiteral("LOCAL NAV"), QStringLiteral("Local"),
                                  QStringLiteral("EDDF"),      QString()};
    for (int i = 0; i < kFlights; ++i) {
        // (i*7)%4 cycles 0, 3, 2, 1, so the day minutes go in turn to each of the four day
        // capacity columns.
        const int capacity = (i * 7) % 4;
        // Day minutes run from 30 to 119. Night minutes come only when i is a multiple of four,
        // since 13i mod 4 equals i mod 4, and they then equal 11i mod 60, which can still be zero:
        // i = 0 gives none, i = 4 gives 44.
        const int day = 30 + (i * 37 + 11) % 90, night = (i * 13) % 4 == 0 ? (i * 11) % 60 : 0;
        // The eight minute columns are DP1 to DP4, then NP1 to NP4. All stay zero except the day
        // and night cells of the flight's capacity.
        QVariant minutes[8];
        for (int k = 0; k < 8; ++k)
            minutes[k] = 0;
        minutes[capacity] = day;
        minutes[4 + capacity] = night;
        // The values follow the insert's column order. Every fifth flight gets 20 to 115
        // instrument minutes. Night take-off and landing are 1 only when there are night minutes,
        // and every sixth flight has S_CREW false.
        const QVariant values[] = {start.addDays(i / 4),
                                   QStringLiteral("PA28"),
                                   QStringLiteral("G-A%1").arg(i % 100, 3, 10, QLatin1Char('0')),
                                   QStringLiteral("SELF"),
                                   QStringLiteral("EGKK"),
                                   arrivals[i % arrivals.size()],
                                   QStringLiteral("08:00"),
                                   QStringLiteral("10:00"),
                                   categories[(i / 3) % categories.size()],
                                   minutes[0],
                                   minutes[1],
                                   minutes[2],
                                   minutes[3],
                                   minutes[4],
                                   minutes[5],
                                   minutes[6],
                                   minutes[7],
                                   i % 5 ? 0 : 20 + i % 100,
                                   day,
                                   night,
                                   95.5 + i % 7,
                                   night ? 1 : 0,
                                   night ? 1 : 0,
                                   1,
                                   1,
                                   i % 6 != 0};
        // Statement parameters are numbered from 1.
        for (int c = 0; c < 26; ++c)
            st.bind(c + 1, values[c]);
        // Resetting after each execute lets the same statement take the next flight's values.
        st.execute();
        st.reset();
    }
    tx.commit();
}

// The sums of one pass, written as SQL: every accumulated cell, by the same rules.
const char* const kRawSql = R"sql(
WITH f AS (
  SELECT coalesce(CAT, '') AS cat, substr(coalesce(CAT, ''), 2, 1) AS e, substr(coalesce(CAT, ''), 3, 1) AS p,
         substr(coalesce(CAT, ''), 1, 1) AS c,
         NOT (substr(coalesce("TO", ''), 1, 3) = 'LCL' OR substr(coalesce("TO", ''), 1, 5) = 'LOCAL') AS xc,
         coalesce(DP1, 0) AS dp1, coalesce(DP2, 0) AS dp2, coalesce(DP3, 0) AS dp3, coalesce(DP4, 0) AS dp4,
         coalesce(NP1, 0) AS np1, coalesce(NP2, 0) AS np2, coalesce(NP3, 0) AS np3, coalesce(NP4, 0) AS np4,
         coalesce(INST, 0) AS inst, coalesce(DDUR, 0) + coalesce(NDUR, 0) AS total,
         coalesce(DP1, 0) + coalesce(DP2, 0) + coalesce(NP1, 0) + coalesce(NP2, 0) AS pic,
         coalesce(DLDG, 0) AS dldg, coalesce(NLDG, 0) AS nldg, coalesce(DTO, 0) AS dto, coalesce(NTO, 0) AS nto,
         coalesce(S_CREW, 0) AS single
  FROM LOGBOOK1 WHERE "DATE" >= :start AND "DATE" <= :end)
SELECT count(*),
  total(CASE WHEN e IN ('S', 'G') THEN dp1 END), total(CASE WHEN e IN ('S', 'G') THEN dp2 END),
  total(CASE WHEN e IN ('S', 'G') THEN dp3 END), total(CASE WHEN e IN ('S', 'G') THEN dp4 END),
  total(CASE WHEN e = 'M' THEN dp1 END), total(CASE WHEN e = 'M' THEN dp2 END),
  total(CASE WHEN e = 'M' THEN dp3 END), total(CASE WHEN e = 'M' THEN dp4 END),
  total(CASE WHEN e IN ('S', 'G') THEN np1 END), total(CASE WHEN e IN ('S', 'G') THEN np2 END),
  total(CASE WHEN e IN ('S', 'G') THEN np3 END), total(CASE WHEN e IN ('S', 'G') THEN np4 END),
  total(CASE WHEN e = 'M' THEN np1 END), total(CASE WHEN e = 'M' THEN np2 END),
  total(CASE WHEN e = 'M' THEN np3 END), total(CASE WHEN e = 'M' THEN np4 END),
  total(CASE WHEN cat <> '' AND xc THEN dp1 + np1 END),
  total(CASE WHEN cat <> '' AND xc THEN dp2 + np2 END),
  total(CASE WHEN cat <> '' AND (c = 'W' OR p IN ('F', 'G', 'W')) THEN total END),
  total(CASE WHEN cat <> '' AND p = 'T' THEN total END),
  total(CASE WHEN cat <> '' AND dp4 + np4 > 0 THEN inst END),
  total(CASE WHEN cat <> '' AND pic > 0 AND inst > 0 THEN min(pic, inst) END),
  total(CASE WHEN cat <> '' AND xc AND pic > 0 AND inst > 0 THEN min(pic, inst) END),
  total(CASE WHEN cat <> '' THEN inst END),
  total(CASE WHEN cat <> '' THEN dldg END), total(CASE WHEN cat <> '' THEN nldg END),
  total(CASE WHEN cat <> '' AND single = 0 THEN total END),
  total(CASE WHEN cat <> '' THEN dto END), total(CASE WHEN cat <> '' THEN nto END)
FROM f
)sql";

// Cells the raw query gives, in its column order after the count.
constexpr int kRawCells[] = {0,  1,  2,  3,  4,  5,  6,  7,  12, 13, 14, 15, 16, 17, 18,
                             19, 36, 37, 39, 43, 45, 46, 47, 48, 52, 53, 54, 55, 56};

// The cells start at zero, so cells the raw sums do not fill stay zero; only the cells listed in
// kRawCells are compared.
struct RawTotals
{
    int records = 0;
    nalvor::TotalsCells cells{};
};

// Prepares, runs and finalises the statement on every call, so the median in main includes
// preparing it. An aggregate without GROUP BY yields exactly one row even when no flight matches,
// and total() then gives 0.0 per column. Result column i + 1 goes to cell kRawCells[i], truncated
// to a whole number.
RawTotals rawTotals(sqlite3* db, const QByteArray& start, const QByteArray& end)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kRawSql, -1, &st, nullptr);
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying them. start and end
    // outlive the statement, which is finalised before return.
    sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":start"), start.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":end"), end.constData(), -1, SQLITE_STATIC);
    RawTotals raw;
    // If the step yields no row, the result stays at zero records and zero cells.
    if (sqlite3_step(st) == SQLITE_ROW) {
        raw.records = sqlite3_column_int(st, 0);
        for (size_t i = 0; i < std::size(kRawCells); ++i)
            raw.cells[size_t(kRawCells[i])] = qint64(sqlite3_column_double(st, int(i) + 1));
    }
    sqlite3_finalize(st);
    return raw;
}

// The same cells by the same rules as kRawSql, added up in a loop over the rows.
const char* const kLoopSql =
    "SELECT CAT, \"TO\", DP1, DP2, DP3, DP4, NP1, NP2, NP3, NP4, INST, DDUR, NDUR, DLDG, NLDG, DTO, NTO, "
    "S_CREW FROM LOGBOOK1 WHERE \"DATE\" >= ?1 AND \"DATE\" <= ?2";

// Applies the rules of kRawSql row by row. Each slot i of sums ends in cell kRawCells[i], as in
// rawTotals, and is truncated only after all the summing.
RawTotals loopTotals(sqlite3* db, const QByteArray& start, const QByteArray& end)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kLoopSql, -1, &st, nullptr);
    sqlite3_bind_text(st, 1, start.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, end.constData(), -1, SQLITE_STATIC);
    double sums[std::size(kRawCells)] = {};
    RawTotals raw;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++raw.records;
        // A null CAT gives a null text and a size of 0, the same as coalesce(CAT, '') in the
        // query. c, e and p stay 0 where the category is shorter than three characters.
        const auto* catText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const int catSize = sqlite3_column_bytes(st, 0);
        const char c = catSize > 0 ? catText[0] : 0, e = catSize > 1 ? catText[1] : 0,
                   p = catSize > 2 ? catText[2] : 0;
        const auto* to = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        // A null arrival counts as cross-country, like coalesce("TO", '') in the query. Only the
        // case-sensitive prefixes LCL and LOCAL make a flight local.
        const bool xc = !(to && (std::strncmp(to, "LCL", 3) == 0 || std::strncmp(to, "LOCAL", 5) == 0));
        // Reads columns 2 to 17, DP1 to S_CREW. sqlite3_column_double gives 0.0 for NULL, which
        // matches the query's coalesce(..., 0). The last slot, S_CREW, is read again as an integer
        // below.
        double v[16];
        for (int k = 0; k < 16; ++k)
            v[k] = sqlite3_column_double(st, k + 2);
        const double dp1 = v[0], dp2 = v[1], dp3 = v[2], dp4 = v[3], np1 = v[4], np2 = v[5], np3 = v[6],
                     np4 = v[7], inst = v[8], total = v[9] + v[10], dldg = v[11], nldg = v[12], dto = v[13],
                     nto = v[14];
        const bool single = sqlite3_column_int(st, 17) != 0;
        const double pic = dp1 + dp2 + np1 + np2;
        // The engine sums come before the empty-category check because the query's engine columns
        // have no cat <> '' condition.
        if (e == 'S' || e == 'G') {
            sums[0] += dp1, sums[1] += dp2, sums[2] += dp3, sums[3] += dp4;
            sums[8] += np1, sums[9] += np2, sums[10] += np3, sums[11] += np4;
        } else if (e == 'M') {
            sums[4] += dp1, sums[5] += dp2, sums[6] += dp3, sums[7] += dp4;
            sums[12] += np1, sums[13] += np2, sums[14] += np3, sums[15] += np4;
        }
        // Matches the query's cat <> '' condition on every later cell.
        if (catSize == 0)
            continue;
        if (xc) {
            sums[16] += dp1 + np1;
            sums[17] += dp2 + np2;
        }
        if (c == 'W' || p == 'F' || p == 'G' || p == 'W')
            sums[18] += total;
        if (p == 'T')
            sums[19] += total;
        if (dp4 + np4 > 0)
            sums[20] += inst;
        // Adds the smaller of pilot-in-command time and instrument time: 90 and 40 add 40.
        if (pic > 0 && inst > 0) {
            sums[21] += std::min(pic, inst);
            if (xc)
                sums[22] += std::min(pic, inst);
        }
        sums[23] += inst;
        sums[24] += dldg;
        sums[25] += nldg;
        // Only flights with S_CREW equal to 0 add their total to this cell.
        if (!single)
            sums[26] += total;
        sums[27] += dto;
        sums[28] += nto;
    }
    sqlite3_finalize(st);
    // Sums in double and truncates at the end, like the raw query's total() values cast to whole
    // numbers.
    for (size_t i = 0; i < std::size(kRawCells); ++i)
        raw.cells[size_t(kRawCells[i])] = qint64(sums[i]);
    return raw;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // Creates the table files first, so that the fill and the totals open an existing logbook.
    nalvor::createMissingTableFiles(dir.path(), nalvor::installedTables());
    fillFlights(dir.path());

    nalvor::db::Database db;
    // A second connection for the measurements; the connection in fillFlights was local to that
    // function.
    db.open(dir.path(), nalvor::programTables(), nalvor::db::Access::Exclusive);
    // A range wide enough to hold every generated flight.
    const QDate first(1900, 1, 1), last(2100, 12, 31);
    const nalvor::TotalsRequest request{nalvor::TotalsMode::Recency, {}, 0, first, last};

    // Measures resident memory around the first, untimed calculation. The difference is how much
    // the process grew while the result it built is still held.
    const long before = nalvor::bench::residentKiB();
    nalvor::Totals totals = nalvor::calcTotals(db, request);
    const long after = nalvor::bench::residentKiB();

    // Reassigns totals on each run, so the comparison below uses the last result.
    const double calcMs = nalvor::bench::medianMs(kRuns, [&] { totals = nalvor::calcTotals(db, request); });
    // The ISO dates as UTF-8 text, bound to both SQL statements. These arrays live until main
    // returns, as SQLITE_STATIC needs.
    const QByteArray start = first.toString(Qt::ISODate).toUtf8(), end = last.toString(Qt::ISODate).toUtf8();
    RawTotals raw;
    // db.handle() gives the SQLite connection of the same database, so all three methods read one
    // file through one connection.
    const double rawMs = nalvor::bench::medianMs(kRuns, [&] { raw = rawTotals(db.handle(), start, end); });
    RawTotals loop;
    const double loopMs = nalvor::bench::medianMs(kRuns, [&] { loop = loopTotals(db.handle(), start, end); });
    // This call is only timed; the monthly table's result is discarded.
    const double periodMs = nalvor::bench::medianMs(kRuns, [&] {
        nalvor::calcHoursByPeriod(db, nalvor::PeriodKind::Months, QDate(1990, 1, 1), QDate(2024, 12, 31));
    });

    // Both the raw query and the plain loop must match the totals in the record count and in every
    // cell they fill. Cells outside kRawCells are not compared.
    for (const RawTotals* other : {&raw, &loop}) {
        bool same = other->records == totals.records;
        for (int cell : kRawCells)
            same = same && other->cells[size_t(cell)] == totals.cells[size_t(cell)];
        if (!same) {
            std::fprintf(stderr, "The totals differ from the %s's sums.\n",
                         other == &raw ? "raw query" : "plain loop");
            return 1;
        }
    }

    std::printf("calc_totals_%d_flights: %.2f ms\n", kFlights, calcMs);
    std::printf("loop_totals_%d_flights: %.2f ms\n", kFlights, loopMs);
    // A value above 1 means the totals pass is slower than the plain loop: 12 ms against 8 ms
    // prints 1.50.
    std::printf("calc_totals_ratio: %.2f\n", calcMs / loopMs);
    std::printf("raw_aggregate_%d_flights: %.2f ms\n", kFlights, rawMs);
    std::printf("calc_totals_vs_raw_ratio: %.2f\n", calcMs / rawMs);
    // The growth of resident memory over the first calculation, in MiB: 2048 KiB prints 2.0.
    std::printf("calc_totals_memory_%d_flights: %.1f MiB\n", kFlights, double(after - before) / 1024.0);
    std::printf("hours_by_month_%d_flights: %.2f ms\n", kFlights, periodMs);
    return 0;
}
