// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Schema.h"

namespace nalvor::db {

// Creates a table file at path from its definition, with its indexes and, when asked, one record
// whose fields are all null. The file is written under a temporary name and renamed into place, so
// a failure never leaves a half-made table behind; it is readable by its owner only. An existing
// file at path is an error.
void createTableFile(const QString& path, const TableDef& def, bool withEmptyRecord = false);

} // namespace nalvor::db
