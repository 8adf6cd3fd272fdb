// SPDX-License-Identifier: GPL-3.0-or-later
#include "FlightDataChange.h"

#include "AircraftRecords.h"
#include "Catalogue.h"
#include "db/Database.h"
#include "db/DbError.h"

#include <QStringList>

namespace nalvor {

namespace {

const QString kFlights = QStringLiteral("LOGBOOK1");
const QString kAircraft = QStringLiteral("LOGBOOK2");
const QString kPerformance = QStringLiteral("LOGBOOK3");

QString tableName(db::Database& db, const QString& table)
{
    // The schema-qualified, quoted table name as the database reports it.
    const db::TableInfo& info = db.tableInfo(table);
    return db::quoteName(info.schema) + QLatin1Char('.') + db::quoteName(info.def.name);
}

// The flight columns a choice rewrites; the first one's width bounds the new value.
QStringList flightColumns(FlightDataField field)
{
    // Place rewrites both departure and arrival, so a flight with the place at each end is changed
    // by two UPDATEs.
    switch (field) {
    case FlightDataField::Place:
        return {QStringLiteral("FROM"), QStringLiteral("TO")};
    case FlightDataField::AircraftType:
        return {QStringLiteral("TYPE")};
    case FlightDataField::PilotInCommand:
        return {QStringLiteral("CAPT")};
    case FlightDataField::CoPilot:
        return {QStringLiteral("COPILOT")};
    }
    return {};
}

// Both values are bound as parameters. condition is appended as raw SQL, and the shown callers
// build it from constants and quoted names.
int replaceIn(db::Database& db, const QString& table, const QString& column, const QString& condition,
              const QString& oldValue, const QString& newValue)
{
    const QString col = db::quoteName(column);
    QString sql =
        QStringLiteral("UPDATE %1 SET %2 = :new_value WHERE %2 = :old_value").arg(tableName(db, table), col);
    if (!condition.isEmpty())
        sql += QStringLiteral(" AND ") + condition;
    return db.execute(sql,
                      {{QStringLiteral("old_value"), oldValue}, {QStringLiteral("new_value"), newValue}});
}

} // namespace

int flightDataWidth(FlightDataField field)
{
    const db::TableDef& flights = tableDef(kFlights);
    // The first column's width; for Place that is FROM, which bounds the value written to TO as
    // well.
    return flights.fields[size_t(flights.fieldIndex(flightColumns(field).front()))].width;
}

std::optional<QString> flightDataTooLong(FlightDataField field, const QString& newValue)
{
    const int width = flightDataWidth(field);
    if (newValue.size() <= width)
        return std::nullopt;
    return QStringLiteral(
               "The new value \"%1\" is too long: at most %2 characters fit. Nothing has been changed.")
        .arg(newValue)
        .arg(width);
}

int changeFlightRecordData(db::Database& db, FlightDataField field, const QString& oldValue,
                           const QString& newValue)
{
    // Checked before the transaction opens, so a refusal writes nothing.
    if (const std::optional<QString> refused = flightDataTooLong(field, newValue))
        throw db::DbError(db::DbError::Kind::FieldTooLong, *refused, flightColumns(field).front());
    int changed = 0;
    db::Transaction tx(db);
    for (const QString& column : flightColumns(field))
        changed += replaceIn(db, kFlights, column, {}, oldValue, newValue);
    if (field == FlightDataField::AircraftType) {
        // Aircraft of kSimulatorCategory keep their type. Performance rows are skipped when a
        // simulator aircraft row carries their registration; the subquery refers to the outer row
        // by the performance table's bare quoted name.
        const QString notSimulator = QStringLiteral("coalesce(\"CAT\", '') <> '%1'").arg(kSimulatorCategory);
        changed += replaceIn(db, kAircraft, QStringLiteral("TYPE"), notSimulator, oldValue, newValue);
        // A performance row belongs to a device when a simulator row carries its registration.
        changed +=
            replaceIn(db, kPerformance, QStringLiteral("TYPE"),
                      QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 AS a WHERE a.\"REGIST\" = %2.\"REGIST\" "
                                     "AND a.\"CAT\" = '%3')")
                          .arg(tableName(db, kAircraft), db::quoteName(db.tableInfo(kPerformance).def.name),
                               kSimulatorCategory),
                      oldValue, newValue);
    }
    // Every UPDATE runs inside tx, so this commit is the one point at which all of them are kept.
    tx.commit();
    return changed;
}

} // namespace nalvor
