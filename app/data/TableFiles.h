// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace nalvor {

// Creates the data folder (private to the user) and every table file of the given tables that is
// not there yet, with its indexes; a file already present, under any case of its name, is left
// untouched. A new pilot table gets its one empty pilot record. Returns the tables created.
QStringList createMissingTableFiles(const QString& folder, const QStringList& tables);

// What nalvor-setup does: createMissingTableFiles with the installed tables, and a new airport table
// LOGBOOK8 starts with the shipped airports (a table already there keeps what it holds). A new
// airport table that cannot be filled is taken away again, so the next set-up makes it afresh.
// Returns the tables created.
QStringList setUpDataFolder(const QString& folder);

// The tables an installation sets up: the logbook tables and the work tables of the handheld review
// and the airport conversion.
QStringList installedTables();

} // namespace nalvor
