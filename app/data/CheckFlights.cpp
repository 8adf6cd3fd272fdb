// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckFlights.h"

namespace nalvor {

namespace {

// Returns a bracketed condition that tests the upper-cased column for CHECK, CX or TEST anywhere
// in it; e.g. "\"REMARKS\"" gives (UPPER("REMARKS") LIKE '%CHECK%' OR ...). The brackets keep the
// ORs together when ANDs are appended later.
QString checkCondition(const char* column)
{
    const QString c = QString::fromLatin1(column);
    return QStringLiteral("(UPPER(%1) LIKE '%CHECK%' OR UPPER(%1) LIKE '%CX%' OR UPPER(%1) LIKE '%TEST%')")
        .arg(c);
}

const QString kDateRange = QStringLiteral(" AND (\"DATE\" BETWEEN :sdate AND :edate)");

} // namespace

QString checkFlightsSql(bool dateRange, const QString& criteria)
{
    QString sql = QStringLiteral("SELECT * FROM \"LOGBOOK1\" WHERE ") + checkCondition("\"REMARKS\"");
    if (dateRange)
        sql += kDateRange;
    // criteria is wrapped in its own brackets so that an OR inside it cannot widen the check
    // condition.
    if (!criteria.isEmpty())
        sql += QStringLiteral(" AND (") + criteria + u')';
    return sql + QStringLiteral(" ORDER BY \"DATE\" ASC, \"DEP\" ASC");
}

QString simulatorChecksSql(bool dateRange)
{
    QString sql = QStringLiteral("SELECT * FROM \"LOGBOOK4\" WHERE ") + checkCondition("\"TEST\"");
    if (dateRange)
        sql += kDateRange;
    return sql + QStringLiteral(" ORDER BY \"DATE\" ASC");
}

QString checkDatesSql()
{
    const QString flightChecks = checkCondition("\"REMARKS\"");
    const QString simulatorChecks = checkCondition("\"TEST\"");
    // flown adds device types that have a simulator check, with a NULL last flight. The outer MAX
    // skips that NULL, so a type both flown and simulated shows its flight date. LCHECK takes the
    // later of the check-flight and simulator-check dates. The two-argument arg fills %1 and %2 in
    // a single pass.
    return QStringLiteral(
               "WITH flown AS (SELECT \"TYPE\" AS type, MAX(\"DATE\") AS LFLIGHT FROM \"LOGBOOK1\" "
               "GROUP BY \"TYPE\" "
               "UNION SELECT \"TYPE\", NULL FROM \"LOGBOOK4\" WHERE %2 GROUP BY \"TYPE\"), "
               "checked AS (SELECT \"TYPE\" AS type, MAX(\"DATE\") AS LCHECK FROM \"LOGBOOK1\" "
               "WHERE %1 GROUP BY \"TYPE\" "
               "UNION SELECT \"TYPE\", MAX(\"DATE\") FROM \"LOGBOOK4\" WHERE %2 GROUP BY \"TYPE\") "
               "SELECT f.type AS type, MAX(f.LFLIGHT) AS LFLIGHT, "
               "(SELECT MAX(c.LCHECK) FROM checked c WHERE c.type = f.type) AS LCHECK "
               "FROM flown f WHERE f.type <> '' GROUP BY f.type ORDER BY f.type")
        .arg(flightChecks, simulatorChecks);
}

// Applies the same test as the SQL, but in memory: "Base check" gives true, while "Text" gives
// false.
bool namesCheck(const QString& text)
{
    const QString upper = text.toUpper();
    return upper.contains(QStringLiteral("CHECK")) || upper.contains(QStringLiteral("CX")) ||
           upper.contains(QStringLiteral("TEST"));
}

CheckFlightFields checkFlightFields(const QString& category, bool singleCrew,
                                    const CapacityMinutes& capacities, bool hasStudent)
{
    const CapacityMinutes& c = capacities;
    CheckFlightFields f;
    f.total = c.total();
    // A multi-crew flight sets multi to the total and leaves se and me false.
    if (singleCrew) {
        if (category.size() >= 2) {
            f.se = category[1].toUpper() == u'S';
            f.me = !f.se;
        }
    } else {
        f.multi = f.total;
    }
    f.pic = c.dp1 + c.dp2 + c.np1 + c.np2;
    f.p2 = c.dp3 + c.np3;
    f.put = c.dp4 + c.np4;
    if (hasStudent)
        f.instr = f.total;
    return f;
}

} // namespace nalvor
