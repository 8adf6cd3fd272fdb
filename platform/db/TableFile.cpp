// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/TableFile.h"

#include "db/Collation.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>

#include <memory>
#include <optional>

#include <sqlite3.h>

namespace nalvor::db {

// Builds the file under path.new and renames it only once it is complete, so a partial file never
// sits at path; an existing path is refused.
void createTableFile(const QString& path, const TableDef& def, bool withEmptyRecord, const TableFill& fill)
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
    // sqlite3_open_v2 can hand back a connection even when it fails; the holder closes it either
    // way, and the error is read from it first.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> conn(raw, sqlite3_close);
    if (rc != SQLITE_OK)
        throw DbError::fromSqlite(raw, rc, QStringLiteral("creating the table file %1").arg(path));
    // Any failure closes the connection before the file is removed, and the error passes on.
    try {
        refuseQuotedStrings(raw);
        registerCollations(raw);
        auto run = [raw](const QString& sql) {
            Statement st(raw, sql);
            st.execute();
        };
        // The table, its indexes, the optional empty record and fill's writes commit together at
        // the end.
        Transaction transaction(raw);
        run(createTableSql(def));
        for (const auto& index : def.indexes)
            run(createIndexSql(def, index));
        if (withEmptyRecord)
            run(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(def.name)));
        // fill gets the raw connection inside the open transaction.
        if (fill)
            fill(raw);
        transaction.commit();
    } catch (...) {
        conn.reset();
        QFile::remove(tempPath);
        throw;
    }
    // Closed before the rename, so no connection still has the file open when it moves.
    conn.reset();
    // QFile::rename does not overwrite, so this fails, among other cases, when a file has appeared
    // at path; the temporary file is then removed.
    if (!QFile::rename(tempPath, path)) {
        QFile::remove(tempPath);
        throw DbError(
            DbError::Kind::General,
            QStringLiteral("The table file %1 cannot be written.").arg(QDir::toNativeSeparators(path)));
    }
}

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The SQL of an index without what does not change the index: the case of names and keywords,
// quotes around names, and blanks other than those between two words. Literals are kept as they are.
QString normalisedSql(const QString& sql)
{
    QString out;
    bool inLiteral = false;
    bool blank = false;
    // Trace: CREATE INDEX "Ix" ON t ( a , b ) becomes create index ix on t(a,b).
    for (const QChar c : sql) {
        if (inLiteral) {
            out += c;
            // The literal ends at the next quote; a doubled quote closes and reopens it, so the
            // literal is kept whole.
            inLiteral = c != u'\'';
            continue;
        }
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        if (c == u'"' || c == u'`' || c == u'[' || c == u']')
            continue;
        // One space survives only between two word characters, where dropping it would join two
        // words.
        if (blank && !out.isEmpty() && isWordChar(out.back()) && isWordChar(c))
            out += u' ';
        blank = false;
        // An opening quote starts a literal and is written like any other character.
        inLiteral = c == u'\'';
        out += c.toLower();
    }
    return out;
}

// Whether the index of a schema was made as the definition makes it: the whole statement is
// compared, so an index on other keys, in another order or collation, or with another filter is
// not the definition's.
bool sameIndex(sqlite3* db, const QString& schema, const TableDef& expected, const IndexDef& index)
{
    // The index is found by name without regard to case; if the schema has no such index, the
    // result is false.
    Statement held(db, QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'index' AND name = ?1 "
                                      "COLLATE NOCASE")
                           .arg(quoteName(schema)));
    held.bind(1, index.name);
    return held.step() && normalisedSql(held.text(0)) == normalisedSql(createIndexSql(expected, index));
}

} // namespace

// Returns an empty string when the schema fits; otherwise a sentence naming the first difference
// found.
QString tableSchemaProblem(sqlite3* db, const QString& schema, const TableDef& expected,
                           const QString& fileName, IndexCheck indexes)
{
    // Skipped lets the table have any indexes and leaves their statements unchecked.
    const bool anyIndex = indexes == IndexCheck::Skipped;
    {
        Statement objects(
            db, QStringLiteral("SELECT type, name, tbl_name FROM %1.sqlite_master").arg(quoteName(schema)));
        // Every object must be the table itself or one of its indexes: a definition index, one
        // SQLite made automatically, or any index when skipped. Views, triggers and other tables
        // are problems.
        while (objects.step()) {
            const QString type = objects.text(0);
            const QString object = objects.text(1);
            const bool ofTable = objects.text(2).compare(expected.name, Qt::CaseInsensitive) == 0;
            if (type == QLatin1String("table") && ofTable && object == objects.text(2))
                continue;
            if (type == QLatin1String("index") && ofTable &&
                (anyIndex || expected.index(object) || object.startsWith(QLatin1String("sqlite_autoindex_"))))
                continue;
            return QStringLiteral("%1 holds %2 %3, which does not belong in it.").arg(fileName, type, object);
        }
    }
    const std::optional<TableDef> actual = readTableDef(db, schema, expected.name);
    if (!actual)
        return QStringLiteral("%1 does not hold the table %2.").arg(fileName, expected.name);
    // Fields are compared by position: same count, names without regard to case, same type and
    // width.
    bool same = actual->fields.size() == expected.fields.size();
    for (size_t i = 0; same && i < actual->fields.size(); ++i) {
        const FieldDef& field = actual->fields[i];
        same = field.name.compare(expected.fields[i].name, Qt::CaseInsensitive) == 0 &&
               field.type == expected.fields[i].type && field.width == expected.fields[i].width;
    }
    if (!same)
        return QStringLiteral("The fields of %1 are not those of the table %2.").arg(fileName, expected.name);
    if (anyIndex)
        return {};
    // An index outside the definition was already refused above, so only missing or different ones
    // remain.
    for (const IndexDef& index : expected.indexes) {
        const IndexDef* held = actual->index(index.name);
        if (!held)
            return QStringLiteral("%1 lacks the index %2 of the table %3.")
                .arg(fileName, index.name, expected.name);
        if (!sameIndex(db, schema, expected, index))
            return QStringLiteral("The index %1 of %2 is not that of the table %3.")
                .arg(index.name, fileName, expected.name);
    }
    return {};
}

QString tableFileProblem(const QString& path, const TableDef& expected, FileCheck check)
{
    const QString name = QFileInfo(path).fileName();
    sqlite3* raw = nullptr;
    // A file URI with mode=ro opens read-only; full encoding keeps characters of the path that
    // mean something in a URI from being read as such.
    const QByteArray uri =
        (QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro")).toUtf8();
    const int rc = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> conn(raw, sqlite3_close);
    if (rc != SQLITE_OK)
        return QStringLiteral("%1 cannot be opened.").arg(name);
    try {
        // A file from outside must not run functions of its own choosing through its schema.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // Collations are registered before the checks, as indexes of the file may name them.
        refuseQuotedStrings(raw);
        registerCollations(raw);
        {
            // Full runs integrity_check and otherwise quick_check; either returns a single row
            // "ok" when it finds nothing.
            Statement integrity(raw, check == FileCheck::Full ? QStringLiteral("PRAGMA integrity_check")
                                                              : QStringLiteral("PRAGMA quick_check"));
            if (!integrity.step() || integrity.text(0) != QLatin1String("ok"))
                return QStringLiteral("%1 is damaged.").arg(name);
        }
        if (QString problem = tableSchemaProblem(raw, QStringLiteral("main"), expected, name);
            !problem.isEmpty())
            return problem;
    } catch (const DbError&) {
        // Only a DbError becomes a message; other exceptions pass through.
        return QStringLiteral("%1 cannot be read.").arg(name);
    }
    return {};
}

namespace {

// Steps a statement on a file that may be damaged: false at its end or at a page that cannot be
// read (then the caller stops reading that way).
bool stepReadable(Statement& read, bool& damaged)
{
    try {
        return read.step();
    } catch (const DbError& e) {
        // Only damage ends the read quietly; any other error passes on.
        if (e.kind() != DbError::Kind::Damaged)
            throw;
        damaged = true;
        return false;
    }
}

// Copies every record of the attached table that can be read into the table of the new file, with
// record ids and stored values (their SQLite types included) as they are.
SalvageResult copyReadableRecords(Database& database, const TableDef& def, sqlite3* target)
{
    // The record id column comes first, then the fields in definition order, with ?1 to ?n for the
    // insert.
    const QString recordId = QString::fromLatin1(kRecordIdColumn);
    QStringList columns{recordId};
    QStringList params;
    for (const FieldDef& field : def.fields)
        columns << quoteName(field.name);
    for (qsizetype i = 1; i <= columns.size(); ++i)
        params << QStringLiteral("?%1").arg(i);
    const QString list = columns.join(u',');
    // NOT INDEXED makes SQLite read the table itself rather than any index.
    const QString source =
        QStringLiteral("SELECT %1 FROM %2.%3 NOT INDEXED")
            .arg(list, quoteName(database.tableInfo(def.name).schema), quoteName(def.name));

    Statement insert(
        target,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteName(def.name), list, params.join(u',')));
    SalvageResult result;
    auto copy = [&](const Statement& read) {
        for (int c = 0; c < read.columnCount(); ++c) {
            // The stored value is bound as it is, so its SQLite type is kept; text in an integer
            // field stays text.
            const int rc = sqlite3_bind_value(insert.handle(), c + 1, sqlite3_column_value(read.handle(), c));
            if (rc != SQLITE_OK)
                throw DbError::fromSqlite(target, rc, QStringLiteral("copying a record"));
        }
        insert.execute();
        // Reset so the same insert serves the next record.
        insert.reset();
        ++result.saved;
    };

    bool damaged = false;
    std::optional<qint64> lastRead;
    {
        // The forward pass goes by ascending id until the end or the first unreadable page;
        // lastRead holds the last id copied.
        Statement forward = database.prepare(source + QStringLiteral(" ORDER BY ") + recordId);
        while (stepReadable(forward, damaged)) {
            lastRead = forward.integer(0);
            copy(forward);
        }
    }
    if (!damaged)
        return result;
    result.complete = false;
    // The records beyond the damage, read from the other end of the table.
    const QString after = lastRead ? QStringLiteral(" WHERE %1 > ?1").arg(recordId) : QString();
    Statement backward = database.prepare(source + after + QStringLiteral(" ORDER BY %1 DESC").arg(recordId));
    if (lastRead)
        backward.bind(1, *lastRead);
    while (stepReadable(backward, damaged))
        copy(backward);
    return result;
}

} // namespace

SalvageResult salvageTableFile(Database& database, const TableDef& def,
                               const std::function<void(SalvageStep)>& afterStep)
{
    // The salvage file lies beside the table's file; the guard removes it on every exit, also
    // after the swap.
    const QString salvagePath = database.filePath(def.name) + QStringLiteral(".salvage");
    QFile::remove(salvagePath);
    const auto removeSalvage = qScopeGuard([&] { QFile::remove(salvagePath); });

    SalvageResult result;
    // fill runs inside the new file's transaction, so the copy commits with the file's creation.
    createTableFile(salvagePath, def, false,
                    [&](sqlite3* conn) { result = copyReadableRecords(database, def, conn); });
    if (afterStep)
        afterStep(SalvageStep::Written);
    // The new file is checked as an outside file before it replaces the old one.
    if (const QString problem = tableFileProblem(salvagePath, def); !problem.isEmpty())
        throw DbError(
            DbError::Kind::General,
            QStringLiteral("The table %1 cannot be re-built from its records: %2").arg(def.name, problem));
    if (afterStep)
        afterStep(SalvageStep::Checked);
    // Only a file that passed the check replaces the table's files.
    database.replaceTableFiles({{def.name, salvagePath}});
    return result;
}

} // namespace nalvor::db
