// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The logbook's tables: every field with its type, width and physical position, and every named
// index with its key fields and filter. The install step, the index rebuild, the backup checks and
// the converter all read these definitions; nothing else describes a table.

#include "db/Schema.h"

#include <QStringList>

// The seven logbook tables, in the order the index rebuild and the backup walk them.
inline const QStringList TableNames = {
    QStringLiteral("LOGBOOK"),  QStringLiteral("LOGBOOK1"), QStringLiteral("LOGBOOK2"),
    QStringLiteral("LOGBOOK3"), QStringLiteral("LOGBOOK4"), QStringLiteral("LOGBOOK7"),
    QStringLiteral("LOGBOOK8"),
};

namespace nalvor {

// Work tables beside the logbook tables.
inline const QString kHandheldStagingTable = QStringLiteral("TLOGBOOK1"); // handheld review
inline const QString kHandheldSyncTable = QStringLiteral("PLogbook1");    // written by the companion
inline const QString kConvertedAirportsTable = QStringLiteral("NLogbook8");

// The tables the running program attaches: the logbook tables and the handheld staging table.
QStringList programTables();

// Definition of a logbook or work table by name (case-insensitive); throws DbError(NoSuchTable).
const db::TableDef& tableDef(const QString& name);
bool isCataloguedTable(const QString& name);

// The handheld companion's synchronisation table is the companion's own: these are the names and
// positions the import relies on.
namespace handheld {
inline constexpr int kFirstDurationPosition = 8;  // 8-15: day P1, P1/s, co-pilot, dual, then night
inline constexpr int kFirstApproachPosition = 20; // 20-25: ILS, VOR, NDB, SRA, PAR, GPS
inline constexpr int kNightTakeOffsPosition = 27;
inline constexpr int kNightLandingsPosition = 28;
inline constexpr int kDayTakeOffsPosition = 30;
inline constexpr int kDayLandingsPosition = 31;
} // namespace handheld

} // namespace nalvor
