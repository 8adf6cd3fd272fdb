// SPDX-License-Identifier: GPL-3.0-or-later
#include "Airports.h"

#include "Catalogue.h"
#include "DbfTable.h"
#include "ShippedAirports.h"

#include "db/Table.h"

#include <QHash>

namespace nalvor::conv {

namespace {

// Old codes that have changed, in the order they are corrected.
const std::pair<QString, QString> kCodeCorrections[] = {
    {QStringLiteral("HKNA"), QStringLiteral("HKJK")},
    {QStringLiteral("ETOC"), QStringLiteral("EDDS")},
    {QStringLiteral("RJDG"), QStringLiteral("RJFS")},
    {QStringLiteral("BKPR"), QStringLiteral("LYPR")},
};

// Shipped airports are taken only from the first entry whose ICAO is exactly this code, compared
// case-sensitively and without trimming. Without such an entry mergeAirports returns nothing.
const QString kFirstNewShippedAirport = QStringLiteral("LGAV");

// The form in which codes are compared: " egll" and "EGLL" give the same key.
QString codeKey(const QString& icao)
{
    return icao.trimmed().toUpper();
}

} // namespace

std::optional<MergedAirports> mergeAirports(const std::vector<AirportEntry>& old,
                                            const std::vector<AirportEntry>& shipped)
{
    MergedAirports merged;
    QHash<QString, size_t> byCode; // row of each code held
    std::vector<bool> dropped;     // rows whose code was corrected into one held already
    // Appends a row and indexes its key. A row with an empty key is appended without an index
    // entry, so rows without a code never clash.
    const auto add = [&](const AirportEntry& airport) {
        const QString key = codeKey(airport.icao);
        if (!key.isEmpty())
            byCode.insert(key, merged.rows.size());
        merged.rows.push_back(airport);
        dropped.push_back(false);
    };
    // The first old row under a key is kept; later rows under the same key are reported and left
    // out.
    for (const AirportEntry& airport : old) {
        if (byCode.contains(codeKey(airport.icao))) {
            merged.messages << QStringLiteral("ICAO code %1 is held twice in the old airports; the later "
                                              "record (%2) is not converted.")
                                   .arg(airport.icao, airport.name);
            continue;
        }
        add(airport);
    }

    const auto first = std::find_if(shipped.begin(), shipped.end(),
                                    [](const AirportEntry& a) { return a.icao == kFirstNewShippedAirport; });
    // Returns before any correction, so the messages gathered so far are dropped along with the
    // result.
    if (first == shipped.end())
        return std::nullopt;
    // Codes are corrected before the shipped airports come in: a shipped airport under the new code then
    // finds the pilot's own record and is not added beside it.
    for (const auto& [from, to] : kCodeCorrections) {
        // The correction codes are already in key form, so a direct lookup finds a held row.
        const auto held = byCode.constFind(from);
        if (held == byCode.constEnd()) {
            merged.messages << QStringLiteral("ICAO code: %1 has not been corrected.").arg(from);
            continue;
        }
        const size_t row = *held;
        // The old code's key is removed whether the row is then renamed or dropped.
        byCode.remove(from);
        if (byCode.contains(to)) {
            // The new code has a row already: the row under the old code goes.
            merged.messages
                << QStringLiteral("ICAO code: %1 is not kept, %2 is there already.").arg(from, to);
            // The row is only marked here, because erasing it now would shift the rows indexed in
            // byCode.
            dropped[row] = true;
            continue;
        }
        // A held ETOC row, for example, becomes EDDS and is then found under EDDS when the shipped
        // airports are merged.
        merged.rows[row].icao = to;
        byCode.insert(to, row);
    }
    // add indexes each new row, so a code shipped twice from the start entry on is added only
    // once.
    for (auto it = first; it != shipped.end(); ++it)
        if (!byCode.contains(codeKey(it->icao)))
            add(*it);
    // Erases from the back, so erasing a row does not move rows still to be checked. On an empty
    // vector the loop does not run.
    for (size_t row = merged.rows.size(); row-- > 0;)
        if (dropped[row])
            merged.rows.erase(merged.rows.begin() + qsizetype(row));

    // Takes the first non-empty IATA code per key among all shipped airports, including those
    // before the start entry.
    QHash<QString, QString> shippedIata;
    for (const AirportEntry& airport : shipped)
        if (!airport.iata.isEmpty() && !shippedIata.contains(codeKey(airport.icao)))
            shippedIata.insert(codeKey(airport.icao), airport.iata);
    // A shipped IATA code replaces the row's own code; rows with no shipped match keep theirs.
    for (AirportEntry& airport : merged.rows)
        if (const auto iata = shippedIata.constFind(codeKey(airport.icao)); iata != shippedIata.constEnd())
            airport.iata = *iata;
    return merged;
}

// Field i of the old table goes to values[places[i]]. A field the target lacks is reported once
// and skipped, and target fields the old table lacks stay empty strings. Records for which read
// returns false are skipped.
std::vector<AirportEntry> readOldAirports(const QString& oldFolder, const Say& say)
{
    DbfTable old(oldTablePath(oldFolder, QStringLiteral("Logbook8.dbf")));
    const db::TableDef& target = tableDef(kConvertedAirportsTable);
    std::vector<int> places;
    for (const DbfField& field : old.fields()) {
        places.push_back(target.fieldIndex(field.name));
        if (places.back() < 0)
            say(QStringLiteral("%1: field %2 has no place in %3 and is not converted.")
                    .arg(old.fileName(), field.name, target.name));
    }
    std::vector<AirportEntry> airports;
    for (int record = 0; record < old.recordCount(); ++record) {
        if (!old.read(record))
            continue;
        QString values[5];
        for (size_t i = 0; i < places.size(); ++i)
            if (places[i] >= 0)
                values[size_t(places[i])] = old.value(int(i)).toString();
        airports.push_back({values[0], values[1], values[2], values[3], values[4]});
    }
    return airports;
}

std::vector<AirportEntry> readShippedAirports(const QString& installFolder)
{
    const QString table = QStringLiteral("Logbook8");
    // Without that file, the airports compiled into the program are used.
    if (db::Database::findTableFile(installFolder, table).isEmpty())
        return shippedAirports();
    db::Database shipped;
    // The file is opened read-only, with table definitions looked up by name through tableDef.
    shipped.open(installFolder, {table}, db::Access::ReadOnly,
                 [](const QString& name) { return &tableDef(name); });
    db::Table rows(&shipped);
    rows.setTableName(table);
    rows.open();
    std::vector<AirportEntry> airports;
    for (rows.first(); !rows.eof(); rows.next())
        airports.push_back({rows.fieldByName(QStringLiteral("NAME")).asString(),
                            rows.fieldByName(QStringLiteral("ICAO")).asString(),
                            rows.fieldByName(QStringLiteral("IATA")).asString(),
                            rows.fieldByName(QStringLiteral("LAT")).asString(),
                            rows.fieldByName(QStringLiteral("LONG")).asString()});
    return airports;
}

// The values go in the order name, ICAO, IATA, latitude, longitude. RowWriter refuses a row whose
// value count differs from the table's field count.
void writeConvertedAirports(db::Database& database, const std::vector<AirportEntry>& rows)
{
    db::Transaction transaction(database);
    emptyTable(database, kConvertedAirportsTable);
    RowWriter writer(database, kConvertedAirportsTable);
    for (const AirportEntry& a : rows)
        writer.write({a.name, a.icao, a.iata, a.lat, a.lon});
    transaction.commit();
}

} // namespace nalvor::conv
