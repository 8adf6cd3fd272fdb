// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/TableFile.h"

#include "db/Collation.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QDir>
#include <QFile>

#include <memory>

#include <sqlite3.h>

namespace nalvor::db {

void createTableFile(const QString& path, const TableDef& def, bool withEmptyRecord)
{
    if (QFile::exists(path))
        throw DbError(
            DbError::Kind::General,
            QStringLiteral("The table file %1 exists already.").arg(QDir::toNativeSeparators(path)));
    const QString tempPath = path + QStringLiteral(".new");
    QFile::remove(tempPath);
    {
        // An empty file is an empty database; making it first lets it be private before any data
        // is in it (SQLite's journal takes the same permissions).
        QFile file(tempPath);
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            throw DbError(
                DbError::Kind::General,
                QStringLiteral("The table file %1 cannot be written.").arg(QDir::toNativeSeparators(path)));
    }

    sqlite3* raw = nullptr;
    const QByteArray utf8 = tempPath.toUtf8();
    const int rc =
        sqlite3_open_v2(utf8.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> conn(raw, sqlite3_close);
    if (rc != SQLITE_OK)
        throw DbError::fromSqlite(raw, rc, QStringLiteral("creating the table file %1").arg(path));
    try {
        registerCollations(raw);
        auto run = [raw](const QString& sql) {
            Statement st(raw, sql);
            st.execute();
        };
        run(QStringLiteral("BEGIN"));
        run(createTableSql(def));
        for (const auto& index : def.indexes)
            run(createIndexSql(def, index));
        if (withEmptyRecord)
            run(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(def.name)));
        run(QStringLiteral("COMMIT"));
    } catch (...) {
        conn.reset();
        QFile::remove(tempPath);
        throw;
    }
    conn.reset();
    if (!QFile::rename(tempPath, path)) {
        QFile::remove(tempPath);
        throw DbError(
            DbError::Kind::General,
            QStringLiteral("The table file %1 cannot be written.").arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace nalvor::db
