// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableFiles.h"

#include "Backup.h"
#include "Catalogue.h"
#include "ShippedAirports.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/TableFile.h"

#include <QDir>
#include <QFile>

namespace nalvor {

namespace {

// The first records of a new table file: none, for most tables.
using FillOf = std::function<db::TableFill(const QString& table)>;

QStringList createMissing(const QString& folder, const QStringList& tables, const FillOf& fillOf,
                          const TablePlaced& placed)
{
    QDir dir(folder);
    if (!dir.exists()) {
        // Every level made here (the title's folder above an installation's own) is the pilot's only.
        if (!makePrivateFolder(folder))
            throw db::DbError(db::DbError::Kind::General,
                              QStringLiteral("The data folder %1 cannot be created.")
                                  .arg(QDir::toNativeSeparators(folder)));
    }
    QStringList created;
    for (const QString& table : tables) {
        if (!db::Database::findTableFile(folder, table).isEmpty())
            continue;
        const db::TableDef& def = tableDef(table);
        // The pilot form edits the first pilot record and cannot create one.
        const bool withEmptyRecord = def.name.compare(TableNames.first(), Qt::CaseInsensitive) == 0;
        db::createTableFile(QDir(folder).filePath(def.name + db::Database::tableFileExtension()), def,
                            withEmptyRecord, fillOf ? fillOf(table) : db::TableFill());
        created << table;
        if (placed)
            placed(table);
    }
    return created;
}

} // namespace

QStringList installedTables()
{
    return TableNames + QStringList{kHandheldStagingTable, kConvertedAirportsTable};
}

QStringList createMissingTableFiles(const QString& folder, const QStringList& tables)
{
    return createMissing(folder, tables, {}, {});
}

QStringList setUpDataFolder(const QString& folder, const TablePlaced& placed)
{
    // The airports go into the new airport table before it takes its name, so a set-up cut short
    // never leaves an empty one that the next set-up would take as made.
    const FillOf fillOf = [](const QString& table) -> db::TableFill {
        if (table.compare(QStringLiteral("LOGBOOK8"), Qt::CaseInsensitive) != 0)
            return {};
        return [](sqlite3* conn) { addAirports(conn, shippedAirports()); };
    };
    return createMissing(folder, installedTables(), fillOf, placed);
}

} // namespace nalvor
