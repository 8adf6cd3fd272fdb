// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/TableFiles.h"

#include "data/Backup.h"
#include "data/Catalogue.h"
#include "data/ShippedAirports.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/TableFile.h"

#include <QDir>
#include <QFile>

namespace nalvor {

QStringList installedTables()
{
    return TableNames + QStringList{kHandheldStagingTable, kConvertedAirportsTable};
}

QStringList createMissingTableFiles(const QString& folder, const QStringList& tables)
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
                            withEmptyRecord);
        created << table;
    }
    return created;
}

QStringList setUpDataFolder(const QString& folder)
{
    const QStringList created = createMissingTableFiles(folder, installedTables());
    const QString airports = QStringLiteral("LOGBOOK8");
    if (!created.contains(airports, Qt::CaseInsensitive))
        return created;
    try {
        db::Database db;
        db.open(folder, {airports}, db::Access::Shared);
        addAirports(db, shippedAirports());
    } catch (...) {
        QFile::remove(db::Database::findTableFile(folder, airports));
        throw;
    }
    return created;
}

} // namespace nalvor
