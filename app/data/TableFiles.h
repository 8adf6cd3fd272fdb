// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace nalvor {

// Creates the data folder (private to the user) and every table file of the given tables that is
// not there yet, with its indexes; a file already present, under any case of its name, is left
// untouched. A new pilot table gets its one empty pilot record. Returns the tables created.
QStringList createMissingTableFiles(const QString& folder, const QStringList& tables);

// What nalvor-setup does: createMissingTableFiles with the installed tables, and a new airport table
// LOGBOOK8 starts with the shipped airports (a table already there keeps what it holds). Each new
// table file appears in the folder only complete, so a set-up that fails or is killed is finished by
// the next one.
// Returns the tables created. placed, when given, is told each table whose file has just appeared in
// the data folder (tests stop the set-up there as a kill would).
using TablePlaced = std::function<void(const QString& table)>;
QStringList setUpDataFolder(const QString& folder, const TablePlaced& placed = {});

// The tables an installation sets up: the logbook tables and the work tables of the handheld review
// and the airport conversion.
QStringList installedTables();

} // namespace nalvor
