// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Schema.h"

namespace nalvor::db {

// Creates a table file at path from its definition, with its indexes and, when asked, one record
// whose fields are all null. The file is written under a temporary name and renamed into place, so
// a failure never leaves a half-made table behind; it is readable by its owner only. An existing
// file at path is an error.
void createTableFile(const QString& path, const TableDef& def, bool withEmptyRecord = false);

// Checks a table file that came from outside before it may replace a live one, on a read-only
// connection of its own: SQLite's integrity check passes, and the file holds exactly the table of
// the definition (the same fields with the same declared types, in order), indexes of that table's
// definition and nothing else (no other table, no trigger, no view). Returns what is wrong, or an
// empty text when the file is sound. A copy this program has just written itself may be checked
// with SQLite's quick check instead (no cross-check of every index against its table).
enum class FileCheck
{
    Full,
    Quick
};
QString tableFileProblem(const QString& path, const TableDef& expected, FileCheck check = FileCheck::Full);

} // namespace nalvor::db
