// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShippedAirports.h"

#include "db/DbError.h"
#include "db/Statement.h"

#include <QFile>

namespace nalvor {

namespace {

// The number of tab-separated fields each data line must hold, in the order NAME, ICAO, IATA, LAT,
// LONG.
constexpr int kAirportFields = 5;

} // namespace

// Empty text yields an empty list, because splitting it gives one line and that line is the
// skipped header.
std::vector<AirportEntry> parseAirportList(const QByteArray& text)
{
    std::vector<AirportEntry> airports;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line names the fields
        // Blank lines are skipped, including the empty piece after a final newline.
        if (lines[i].trimmed().isEmpty())
            continue;
        const QList<QByteArray> f = lines[i].split('\t');
        if (f.size() != kAirportFields)
            throw db::DbError(
                db::DbError::Kind::General,
                QStringLiteral("Line %1 of the airport list does not hold five fields.").arg(i + 1));
        // Only the last field is trimmed, which drops a carriage return left by CRLF line endings.
        // The inner fields are kept exactly as written.
        airports.push_back({QString::fromUtf8(f[0]), QString::fromUtf8(f[1]), QString::fromUtf8(f[2]),
                            QString::fromUtf8(f[3]), QString::fromUtf8(f[4].trimmed())});
    }
    return airports;
}

std::vector<AirportEntry> shippedAirports()
{
    QFile file(QStringLiteral(":/nalvor/airports.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        throw db::DbError(db::DbError::Kind::General, QStringLiteral("The shipped airport list is missing."));
    return parseAirportList(file.readAll());
}

int addAirports(sqlite3* conn, const std::vector<AirportEntry>& airports)
{
    // One statement is prepared once and reused for every airport.
    db::Statement insert(
        conn,
        QStringLiteral(
            "INSERT INTO LOGBOOK8 (\"NAME\", \"ICAO\", \"IATA\", \"LAT\", \"LONG\") VALUES (?, ?, ?, ?, ?)"));
    for (const AirportEntry& a : airports) {
        // Reset before binding, so each row starts from a fresh execution of the same statement.
        insert.reset();
        insert.bind(1, a.name);
        insert.bind(2, a.icao);
        insert.bind(3, a.iata);
        insert.bind(4, a.lat);
        insert.bind(5, a.lon);
        insert.execute();
    }
    // The count is the number of entries given, not a count read back from the table.
    return int(airports.size());
}

} // namespace nalvor
