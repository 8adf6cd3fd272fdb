// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion of 50,000 old flight records (step 3 of nalconv32, as an installer runs it) against
// the sqlite3 command-line program importing the same rows, already converted, from a CSV file into a
// table of the same columns, checks and indexes.

#include "Catalogue.h"
#include "RunStep.h"
#include "TableFiles.h"
#include "db/Collation.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFlights = 50000;
// Each side is timed this many times and the median is reported; with five runs that is the third
// of the sorted times.
constexpr int kRuns = 5;

// One old flight in the fields the converter reads, and the row it becomes.
struct Flight
{
    QDate date;
    QByteArray type, regist, capt, capacity, from, to, dep, arr, cat, remarks;
    int ifr, day, night, ils, nto, nldg;
    double cost;
};

// Builds flight i from i alone, so the old file and the CSV agree row by row. Four flights share a
// day (i = 5 falls on 1990-01-02). Departure and destination are consecutive entries of places, so
// they never match. Only every ninth flight (i % 9 == 0) has a night take-off and landing, and
// only every thirteenth a remark.
Flight flight(int i)
{
    static const char* capacities[] = {"P1", "P1S", "P2", "PUT"};
    static const char* places[] = {"EGBJ", "EGTK", "EGKB", "LFPG"};
    return {QDate(1990, 1, 1).addDays(i / 4),
            "C152",
            QByteArray("G-B") + QByteArray::number(100 + i % 50),
            "SELF",
            capacities[i % 4],
            places[i % 4],
            places[(i + 1) % 4],
            "08:15",
            "09:40",
            "FSP",
            i % 13 ? QByteArray() : QByteArray("Circuits \xE0 Caf\xE9"),
            i % 7,
            45 + i % 50,
            i % 9,
            i % 3,
            i % 9 ? 0 : 1,
            i % 9 ? 0 : 1,
            85.5};
}

void writeOldFlights(const QString& path, int count, bool amendments)
{
    // The fields must be added in this order, because the writes below address them by position.
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/87");
    const auto field = [&](const char* name, char type, int width, int decimals = 0) {
        DBFAddNativeFieldType(dbf, name, type, width, decimals);
    };
    field("DATE", 'D', 8);
    for (const char* name : {"TYPE", "REGIST", "CAPT", "CAPACITY", "FROM", "TO", "DEP", "ARR", "CAT"})
        field(name, 'C', 15);
    for (const char* name : {"OLD1", "OLD2", "OLD3", "OLD4", "OLD5", "OLD6", "OLD7", "OLD8", "IFRDAY",
                             "IFRNIGHT", "DAYMIN", "NIGHTMIN"})
        field(name, 'N', 6);
    field("COST", 'N', 10, 2);
    field("I_A", 'L', 1);
    for (const char* name : {"ILS", "VOR", "NDB", "SRA", "PAR", "GPS"})
        field(name, 'N', 3);
    field("REMARKS", 'C', 50);
    field("NTO", 'N', 3);
    field("NLDG", 'N', 3);
    // Only the amendments file gets the trailing ADATE date field; main creates that file with no
    // records, and the flight file goes without it.
    if (amendments)
        field("ADATE", 'D', 8);
    for (int i = 0; i < count; ++i) {
        const Flight f = flight(i);
        const auto put = [&](int at, const QByteArray& value) {
            DBFWriteAttributeDirectly(dbf, i, at, const_cast<char*>(value.constData()));
        };
        // Positions follow the field order above. 0 is DATE and 1 to 9 the texts. 18 to 21 are
        // IFRDAY, IFRNIGHT (always zero), DAYMIN and NIGHTMIN. Then come 22 COST, 23 the I_A flag
        // (T whenever ILS is nonzero), 24 ILS, 30 REMARKS, and 31 and 32 NTO and NLDG. OLD1 to
        // OLD8 and VOR to GPS are never written.
        put(0, f.date.toString(QStringLiteral("yyyyMMdd")).toLatin1());
        const QByteArray texts[] = {f.type, f.regist, f.capt, f.capacity, f.from, f.to, f.dep, f.arr, f.cat};
        for (int t = 0; t < 9; ++t)
            put(1 + t, texts[t]);
        put(18, QByteArray::number(f.ifr));
        put(19, "0");
        put(20, QByteArray::number(f.day));
        put(21, QByteArray::number(f.night));
        put(22, QByteArray::number(f.cost, 'f', 2));
        put(23, f.ils ? "T" : "F");
        put(24, QByteArray::number(f.ils));
        put(30, f.remarks);
        put(31, QByteArray::number(f.nto));
        put(32, QByteArray::number(f.nldg));
    }
    DBFClose(dbf);
}

// The converted rows as CSV, with the record id last, as the table file holds them.
void writeConvertedCsv(const QString& path, int count)
{
    QFile csv(path);
    csv.open(QIODevice::WriteOnly);
    for (int i = 0; i < count; ++i) {
        const Flight f = flight(i);
        // The converted row spreads the day and night minutes by capacity: P1 to column 10, P1S
        // 11, P2 12, PUT 13, with night minutes four columns on. For i = 2 (P2), the day's 47
        // minutes land in column 12 and 2 night minutes in column 16.
        const int column = f.capacity == "P1" ? 10 : f.capacity == "P1S" ? 11 : f.capacity == "P2" ? 12 : 13;
        // Every column not set below stays zero. Column 4 gets an empty text, since the capacity
        // name itself is not carried over.
        QStringList row(41, QStringLiteral("0"));
        row[0] = f.date.toString(Qt::ISODate);
        const QByteArray texts[] = {f.type, f.regist, f.capt, {}, f.from, f.to, f.dep, f.arr, f.cat};
        for (int t = 0; t < 9; ++t)
            row[1 + t] = QString::fromLatin1(texts[t]);
        row[column] = QString::number(f.day);
        row[column + 4] = QString::number(f.night);
        row[18] = QString::number(f.ifr);
        row[19] = QString::number(f.day);
        row[20] = QString::number(f.night);
        row[22].clear();
        row[23] = QString::number(f.cost, 'f', 2);
        row[24] = QString::number(f.ils ? 1 : 0);
        row[25] = QString::number(f.ils);
        row[31] = QString::fromLatin1(f.remarks);
        row[32] = QString::number(f.nto);
        row[33] = QString::number(f.nldg);
        row[37] = QStringLiteral("1");
        // Record ids count from 1, so flight i gets id i + 1.
        row[40] = QString::number(i + 1);
        // Fields are joined without quoting, which works because no generated value contains a
        // comma or a quote.
        csv.write(row.join(u',').toUtf8() + '\n');
    }
}

// Sorts a copy; with an even count it takes the upper middle value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    using namespace nalvor;
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString old = work.filePath(QStringLiteral("old"));
    QDir().mkpath(old);
    // Both old files are written once and copied into each run's folder, so writing them stays
    // outside the timings.
    writeOldFlights(QDir(old).filePath(QStringLiteral("Logbook1.dbf")), kFlights, false);
    writeOldFlights(QDir(old).filePath(QStringLiteral("Logbook7.dbf")), 0, true);
    const QString csv = work.filePath(QStringLiteral("flights.csv"));
    writeConvertedCsv(csv, kFlights);

    // The flight table's own schema; the CLI lacks the program's collation, so its indexes use
    // SQLite's own case-insensitive one.
    const db::TableDef& def = tableDef(QStringLiteral("LOGBOOK1"));
    QString schema = db::createTableSql(def) + QStringLiteral(";\n");
    for (const db::IndexDef& index : def.indexes)
        schema += db::createIndexSql(def, index) + QStringLiteral(";\n");
    // The replacement covers every occurrence in the schema text, not only the index statements.
    schema.replace(QLatin1String(db::kNoCaseCollation), QLatin1String("NOCASE"));

    std::vector<double> convertMs, importMs;
    for (int run = 0; run < kRuns; ++run) {
        // Each run gets a fresh data folder and a fresh import database, so neither side writes
        // into rows left by an earlier run.
        const QString data = work.filePath(QStringLiteral("data%1").arg(run));
        createMissingTableFiles(data, installedTables());
        QDir(data).mkpath(conv::kOldTablesFolder);
        for (const char* name : {"Logbook1.dbf", "Logbook7.dbf"})
            QFile::copy(QDir(old).filePath(QLatin1String(name)),
                        QDir(data).filePath(conv::kOldTablesFolder + u'/' + QLatin1String(name)));
        // Timing starts after the copies, so only the conversion step is counted.
        QElapsedTimer timer;
        timer.start();
        const int code = conv::runStep({QStringLiteral("3"), work.path(), data}, [](const QString& message) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
        });
        convertMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        // A failed conversion, or a failed import below, ends with exit code 1 before any figure
        // is printed.
        if (code != conv::kStepDone)
            return 1;

        const QString target = work.filePath(QStringLiteral("import%1.db").arg(run));
        QProcess cli;
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        timer.restart();
        cli.start(QStringLiteral("sqlite3"), {target});
        cli.write((schema + QStringLiteral(".import --csv %1 LOGBOOK1\n").arg(csv)).toUtf8());
        // Closing its input lets sqlite3 reach the end of its commands and exit. The import time
        // therefore includes starting the process and creating the schema.
        cli.closeWriteChannel();
        cli.waitForFinished(-1);
        importMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (cli.exitCode() != 0)
            return 1;
    }
    const double convert = median(convertMs), import = median(importMs);
    std::printf("convert_50000_old_flights: %.1f ms\n", convert);
    std::printf("sqlite3_cli_import_50000_rows_csv: %.1f ms\n", import);
    // A ratio above 1 means the conversion is slower; for example, 900 ms against 300 ms prints
    // 3.00 x.
    std::printf("convert_vs_sqlite3_import: %.2f x\n", convert / import);
    return 0;
}
