// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Schema.h"

#include <functional>

struct sqlite3;

namespace nalvor::db {

class Database;

// Adds the first records of a new table file, on the file's own connection and inside the
// transaction that makes the table.
using TableFill = std::function<void(sqlite3* conn)>;

// Creates a table file at path from its definition, with its indexes and, when asked, one record
// whose fields are all null, and what fill adds. The file is made and filled under a temporary name
// and only then renamed into place, so neither a failure nor a kill ever leaves a half-made table at
// path; it is readable by its owner only. An existing file at path is an error.
void createTableFile(const QString& path, const TableDef& def, bool withEmptyRecord = false,
                     const TableFill& fill = {});

// Whether a schema of a connection ("main" or an attached name) holds exactly the table of the
// definition: the same fields with the same declared types, in order, every index of the definition
// made as the definition makes it (keys, their order and collation, filter), and nothing else (no other table
// or index, no trigger, no view). With IndexCheck::Skipped the table's own indexes may be any (missing, extra
// or on other keys): what an index rebuild mends. Returns what is wrong, naming the file as fileName, or an
// empty text when the schema is whole. Only reads: a file that is refused is left as it was.
enum class IndexCheck
{
    Exact,
    Skipped
};
QString tableSchemaProblem(sqlite3* db, const QString& schema, const TableDef& expected,
                           const QString& fileName, IndexCheck indexes = IndexCheck::Exact);

// Checks a table file that came from outside before it may replace a live one, on a read-only
// connection of its own: SQLite's integrity check passes, and the file holds exactly the table of
// the definition by tableSchemaProblem. Returns what is wrong, or an
// empty text when the file is sound. A copy this program has just written itself may be checked
// with SQLite's quick check instead (no cross-check of every index against its table).
enum class FileCheck
{
    Full,
    Quick
};
QString tableFileProblem(const QString& path, const TableDef& expected, FileCheck check = FileCheck::Full);

// Rebuilding the file of an attached table whose pages are damaged, from the records that can
// still be read. A fresh file is made from the definition under a temporary name beside the live
// one and filled by reading the old table without any index, in record id order; when the reading
// stops at a damaged page, the records after the damage are read from the highest record id down.
// The new file must pass SQLite's integrity check and hold exactly the table of the definition
// before it replaces the live file through Database::replaceTableFiles, so an interruption leaves
// either the old file or the new one. Records are streamed from the live connection into the new
// file, never held in memory. Any failure before the swap leaves the live file as it was.
// afterStep (for tests) is called after the new file was written and after it was checked.
enum class SalvageStep
{
    Written,
    Checked
};

struct SalvageResult
{
    qint64 saved = 0;     // records in the new file
    bool complete = true; // false when some records of the old file could not be read
};

SalvageResult salvageTableFile(Database& database, const TableDef& def,
                               const std::function<void(SalvageStep)>& afterStep = {});

} // namespace nalvor::db
