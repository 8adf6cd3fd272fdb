// SPDX-License-Identifier: GPL-3.0-or-later
#include "IndexRebuild.h"

#include "Catalogue.h"
#include "db/DbError.h"

#include <algorithm>
#include <utility>

namespace nalvor {

namespace {

// The flight records' field positions that repairNullNumbers walks, both ends included; the last
// is lowered to the table's last field when the table has fewer fields.
constexpr int kFirstRepairedField = 10;
constexpr int kLastRepairedField = 39;

// Drops every index that has SQL in the sqlite_master of the schema the table is attached under,
// whatever table that index belongs to.
void dropNamedIndexes(db::Database& database, const QString& table)
{
    const QString schema = db::quoteName(database.tableInfo(table).schema);
    // The names are gathered first, and the statement's block ends before the first DROP, so the
    // schema is not changed while it is still being read.
    QStringList names;
    {
        // Indexes without SQL belong to constraints and cannot be dropped.
        db::Statement st = database.prepare(
            QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'index' AND sql IS NOT NULL")
                .arg(schema));
        while (st.step())
            names << st.text(0);
    }
    for (const QString& name : names)
        database.execute(QStringLiteral("DROP INDEX %1.%2").arg(schema, db::quoteName(name)));
}

// Drops the named indexes of one table and creates those of its definition, all or nothing;
// current is the index being created when that fails.
void rebuildTableIndexes(db::Database& database, const db::TableDef& def, const db::IndexDef*& current)
{
    const QString schema = database.tableInfo(def.name).schema;
    // Commit is reached only after every drop and every create has succeeded; a throw from any of
    // them leaves the table with the indexes it had.
    db::Transaction transaction(database);
    dropNamedIndexes(database, def.name);
    for (const db::IndexDef& index : def.indexes) {
        // Set before the statement runs, so after a throw current points at the index that failed;
        // it stays null when the failure came while dropping.
        current = &index;
        database.execute(db::createIndexSql(def, index, schema));
    }
    transaction.commit();
}

} // namespace

std::vector<db::TableDef> rebuiltTables()
{
    // The flight records come first, as the progress window starts with them; the pilot's table
    // (no named index) and the staging table after the other logbook tables.
    std::vector<db::TableDef> tables;
    // Every table name but the first, in TableNames' order; the first name follows them, then the
    // staging table. With names A, B, C the order is B, C, A, staging.
    for (const QString& name : TableNames.mid(1))
        tables.push_back(tableDef(name));
    tables.push_back(tableDef(TableNames[0]));
    tables.push_back(tableDef(kHandheldStagingTable));
    return tables;
}

bool isRebuiltTable(const QString& table)
{
    // Builds the whole list on each call and matches the name without regard to case.
    const std::vector<db::TableDef> tables = rebuiltTables();
    return std::any_of(tables.begin(), tables.end(), [&](const db::TableDef& def) {
        return def.name.compare(table, Qt::CaseInsensitive) == 0;
    });
}

QStringList tablesWithOtherIndexes(db::Database& database)
{
    QStringList tables;
    for (const db::TableDef& def : rebuiltTables()) {
        // A table that is not attached has no file to check and is left out.
        if (!database.isAttached(def.name))
            continue;
        const QString schema = database.tableInfo(def.name).schema;
        // Any problem the schema check reports puts the table on the list.
        if (!db::tableSchemaProblem(database.handle(), schema, def, database.filePath(def.name)).isEmpty())
            tables << def.name;
    }
    return tables;
}

IndexRebuildError::IndexRebuildError(const db::DbError& cause, QString table, bool filteredIndexFailed)
    : db::DbError(cause), m_table(std::move(table)), m_filteredIndexFailed(filteredIndexFailed)
{
}

std::vector<SalvagedTable> rebuildIndexes(db::Database& database, const std::vector<db::TableDef>& tables,
                                          const std::function<void(const QString&)>& beforeTable,
                                          const std::function<void(db::SalvageStep)>& salvageStep)
{
    std::vector<SalvagedTable> salvaged;
    for (const db::TableDef& def : tables) {
        if (beforeTable)
            beforeTable(def.name);
        // Reset for each table, so a failing index of an earlier table cannot mark this one.
        const db::IndexDef* current = nullptr;
        try {
            rebuildTableIndexes(database, def, current);
        } catch (const db::DbError& e) {
            // The table information is forgotten before the error is handled, and again after each
            // table, because the table's indexes, or its file after a salvage, have changed.
            database.forgetTableInfo();
            // Only a damaged file is salvaged. Any other error ends the rebuild, and it is marked
            // filtered only when a create failed on an index with a filter.
            if (e.kind() != db::DbError::Kind::Damaged)
                throw IndexRebuildError(e, def.name, current && !current->filter.isEmpty());
            try {
                salvaged.push_back({def.name, db::salvageTableFile(database, def, salvageStep)});
            } catch (const db::DbError& failed) {
                // A failed salvage also ends the rebuild, and it is never reported as a filtered
                // index.
                throw IndexRebuildError(failed, def.name, false);
            }
        }
        database.forgetTableInfo();
    }
    return salvaged;
}

int repairNullNumbers(db::Database& database)
{
    const db::TableDef& def = database.tableInfo(TableNames[1]).def;
    const QString table =
        db::quoteName(database.tableInfo(TableNames[1]).schema) + QLatin1Char('.') + db::quoteName(def.name);
    int corrected = 0;
    // One transaction for all the columns: either every null found is set to 0 or none is.
    db::Transaction transaction(database);
    // With 30 fields, last is 29; with 10 fields or fewer, the loop does not run.
    const int last = std::min(kLastRepairedField, int(def.fields.size()) - 1);
    for (int i = kFirstRepairedField; i <= last; ++i) {
        const db::FieldDef& field = def.fields[size_t(i)];
        if (field.type != db::FieldType::Float && field.type != db::FieldType::Smallint)
            continue;
        const QString column = db::quoteName(field.name);
        // Adds up what each update reports, so a record with nulls in two of these fields counts
        // twice.
        corrected +=
            database.execute(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %2 IS NULL").arg(table, column));
    }
    transaction.commit();
    return corrected;
}

} // namespace nalvor
