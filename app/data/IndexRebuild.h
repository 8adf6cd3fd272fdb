// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The maintenance of the logbook tables: every named index dropped and built again from the table
// definitions, and the nulls of the flight records' numeric fields replaced by 0.

#include "db/Database.h"
#include "db/DbError.h"
#include "db/TableFile.h"

#include <functional>
#include <vector>

namespace nalvor {

// The rebuild stopped at a table: what the database said, that table, and whether the index that
// failed was a filtered one.
class IndexRebuildError : public db::DbError
{
public:
    IndexRebuildError(const db::DbError& cause, QString table, bool filteredIndexFailed);

    const QString& table() const { return m_table; }
    bool filteredIndexFailed() const { return m_filteredIndexFailed; }

private:
    QString m_table;
    bool m_filteredIndexFailed;
};

// A table whose file was damaged and was made again from the records that could be read.
struct SalvagedTable
{
    QString table;
    db::SalvageResult records;
};

// Rebuilds the indexes of the given tables in order (each table's own definition lists them).
// Each table is rebuilt in a transaction of its own, so a failure leaves that table with the indexes
// it had; the rebuild throws IndexRebuildError at the first failure and leaves the tables after it
// untouched. A table whose file turns out damaged while its indexes are dropped or built is made
// again from its readable records (db::salvageTableFile, with salvageStep as its afterStep) and the
// rebuild goes on; those tables are returned. beforeTable is called with each table's name before
// its indexes are dropped.
std::vector<SalvagedTable> rebuildIndexes(db::Database& database, const std::vector<db::TableDef>& tables,
                                          const std::function<void(const QString&)>& beforeTable = {},
                                          const std::function<void(db::SalvageStep)>& salvageStep = {});

// The tables the rebuild walks, in its order: the logbook tables that have named indexes, then the
// pilot's table and the handheld staging table, so that an index that does not belong in any table
// the program attaches is dropped and a missing one made again.
std::vector<db::TableDef> rebuiltTables();
bool isRebuiltTable(const QString& table);

// The attached tables of rebuiltTables() whose files' indexes are not those of their definitions,
// for the rebuild to mend.
QStringList tablesWithOtherIndexes(db::Database& database);

// Sets every null Float and Smallint field at the flight records' positions 10 to 39 to 0, in one
// transaction. Returns the number of fields corrected.
int repairNullNumbers(db::Database& database);

} // namespace nalvor
