// SPDX-License-Identifier: GPL-3.0-or-later
#include "TypeHours.h"

#include "db/Statement.h"

#include <QStringList>

#include <algorithm>

namespace nalvor {

// Only flights with a type and a DATE from `from` to `to` count, grouped and sorted by the type
// text; the SQL does all the summing and this function only copies the sums.
TypeHours calcTypeHours(db::Database& db, const QDate& from, const QDate& to)
{
    // Day then night for each of the four capacities, the order of typehours columns 0-7; coalesce
    // makes a null duration add 0, since one null term would make the whole sum of that record
    // null.
    static const char* const kCapacities[] = {"DP1", "DP2", "DP3", "DP4", "NP1", "NP2", "NP3", "NP4"};
    QStringList capacities;
    for (const char* name : kCapacities)
        capacities << QStringLiteral("coalesce(%1, 0)").arg(db::quoteName(QString::fromLatin1(name)));
    QStringList sums;
    for (const QString& capacity : capacities)
        sums << QStringLiteral("sum(%1)").arg(capacity);
    sums << QStringLiteral("sum(coalesce(\"INST\", 0))");
    // Column 9 sums the eight capacities of each record, so instrument time is not in it: DP1 60,
    // NP1 30 and INST 20 give a total of 90.
    sums << QStringLiteral("sum(%1)").arg(capacities.join(QStringLiteral(" + ")));

    const db::TableInfo& flights = db.tableInfo(QStringLiteral("LOGBOOK1"));
    db::Statement st = db.prepare(
        QStringLiteral(
            "SELECT \"TYPE\", %1 FROM %2.%3 WHERE coalesce(\"TYPE\", '') <> '' "
            "AND \"DATE\" >= :nal_start AND \"DATE\" <= :nal_end GROUP BY \"TYPE\" ORDER BY \"TYPE\"")
            .arg(sums.join(QStringLiteral(", ")), db::quoteName(flights.schema),
                 db::quoteName(flights.def.name)));
    st.bindAll({{QStringLiteral("nal_start"), from}, {QStringLiteral("nal_end"), to}});

    TypeHours result;
    while (st.step()) {
        TypeHoursRow row;
        row.type = st.text(0);
        for (int c = 0; c < typehours::kColumnCount; ++c) {
            // Result column 0 is the type text, so minute column c is read from column c + 1.
            row.minutes[size_t(c)] = st.integer(c + 1);
            result.columnTotals[size_t(c)] += row.minutes[size_t(c)];
        }
        result.largestTotal = std::max(result.largestTotal, row.minutes[typehours::kTotal]);
        result.rows.push_back(row);
    }
    return result;
}

} // namespace nalvor
