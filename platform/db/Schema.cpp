// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/Schema.h"

#include "db/Collation.h"
#include "db/DbError.h"

#include <QRegularExpression>

namespace nalvor::db {

int TableDef::fieldIndex(const QString& field) const
{
    // The search is linear and ignores case. The first field whose name matches wins.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

const IndexDef* TableDef::index(const QString& indexName) const
{
    // The returned pointer points into the indexes vector and is valid only while that vector is
    // not reallocated.
    for (const auto& idx : indexes) {
        if (idx.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return &idx;
    }
    return nullptr;
}

QString declaredType(const FieldDef& field)
{
    // Each type maps to its own declared name, and fieldFromDeclaredType() maps that name back. A
    // Text field of width 30 is written as "TEXT(30)" and read back as Text with width 30. Under
    // SQLite's affinity rules, DATETEXT gets text affinity, FLOAT gets real affinity, and BOOLEAN
    // gets numeric affinity.
    switch (field.type) {
    case FieldType::Text:
        return QStringLiteral("TEXT(%1)").arg(field.width);
    case FieldType::Date:
        return QStringLiteral("DATETEXT"); // text affinity: an ISO date is never read as a number
    case FieldType::Float:
        return QStringLiteral("FLOAT");
    case FieldType::Smallint:
        return QStringLiteral("SMALLINT");
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::Unknown:
        break;
    }
    // Unknown gives an empty type, which leaves the column without a declared type.
    return {};
}

FieldDef fieldFromDeclaredType(const QString& name, const QString& declared)
{
    static const QRegularExpression text(QStringLiteral("^TEXT\\((\\d+)\\)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The type is trimmed and uppercased first, so " text(30) " still matches. An empty type, as
    // SQLite reports for expression columns, falls through to Unknown.
    const QString type = declared.trimmed().toUpper();
    if (const auto m = text.match(type); m.hasMatch())
        return {name, FieldType::Text, m.captured(1).toInt()};
    if (type == QLatin1String("DATETEXT"))
        return {name, FieldType::Date, 0};
    if (type == QLatin1String("FLOAT"))
        return {name, FieldType::Float, 0};
    if (type == QLatin1String("SMALLINT"))
        return {name, FieldType::Smallint, 0};
    if (type == QLatin1String("INTEGER"))
        return {name, FieldType::Integer, 0};
    if (type == QLatin1String("BOOLEAN"))
        return {name, FieldType::Boolean, 0};
    return {name, FieldType::Unknown, 0};
}

QString quoteName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plain.match(name).hasMatch())
        throw DbError(DbError::Kind::General,
                      QStringLiteral("Invalid table, field or index name: %1").arg(name));
    // The check needs at least one character, so an empty name is refused. The characters that
    // pass it need no escaping inside the double quotes.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

namespace {

QString qualified(const QString& schema, const QString& name)
{
    // Only the parts are quoted. For example, schema aux and name Pilots give "aux"."Pilots".
    return schema.isEmpty() ? quoteName(name) : quoteName(schema) + QLatin1Char('.') + quoteName(name);
}

// Width and range checks live in the table file itself, so SQL writes are held to them as well as
// dataset edits. The constraint names carry the field and limits for the error message.
QString columnSql(const FieldDef& f)
{
    const QString col = quoteName(f.name);
    QString sql = col + QLatin1Char(' ') + declaredType(f);
    switch (f.type) {
    case FieldType::Text:
        // For a field NAME of width 20, this adds CONSTRAINT "width:NAME:20" CHECK (length("NAME")
        // <= 20). DbError::fromSqlite reads the field and the width back out of that constraint
        // name. A NULL value passes, because the check then evaluates to NULL.
        sql += QStringLiteral(" CONSTRAINT \"width:%1:%2\" CHECK (length(%3) <= %2)")
                   .arg(f.name)
                   .arg(f.width)
                   .arg(col);
        break;
    case FieldType::Smallint:
    case FieldType::Integer: {
        const qint64 lo = f.type == FieldType::Smallint ? kSmallintMin : kIntegerMin;
        const qint64 hi = f.type == FieldType::Smallint ? kSmallintMax : kIntegerMax;
        // The typeof test refuses a value such as 3.5 as not a whole number. A Smallint field AGE
        // gets the constraint name "range:AGE:-32768:32767".
        sql += QStringLiteral(
                   " CONSTRAINT \"range:%1:%2:%3\" CHECK (%4 IS NULL OR (typeof(%4) = 'integer' AND %4 "
                   "BETWEEN %2 AND %3))")
                   .arg(f.name)
                   .arg(lo)
                   .arg(hi)
                   .arg(col);
        break;
    }
    default:
        break;
    }
    return sql;
}

} // namespace

QString keyExpression(const FieldDef& field)
{
    const QString col = quoteName(field.name);
    // Unknown fields are included, since their values are kept as read and may be text.
    if (field.type == FieldType::Text || field.type == FieldType::Unknown)
        return col + QStringLiteral(" COLLATE ") + QLatin1String(kNoCaseCollation);
    return col;
}

QString createTableSql(const TableDef& table, const QString& schema)
{
    QStringList columns;
    for (const auto& f : table.fields)
        columns << columnSql(f);
    // The record id is added after every field, so field i stays column i. Declared INTEGER
    // PRIMARY KEY, it is SQLite's rowid alias.
    columns << QLatin1String(kRecordIdColumn) + QStringLiteral(" INTEGER PRIMARY KEY");
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(qualified(schema, table.name), columns.join(QStringLiteral(", ")));
}

QString createIndexSql(const TableDef& table, const IndexDef& index, const QString& schema)
{
    QStringList keys;
    for (const auto& k : index.keyFields) {
        // Key fields are resolved through the table definition, so an unknown field throws before
        // any SQL is built.
        const int i = table.fieldIndex(k);
        if (i < 0)
            throw DbError(DbError::Kind::NoSuchField,
                          QStringLiteral("Index %1 names an unknown field %2").arg(index.name, k));
        keys << keyExpression(table.fields[size_t(i)]);
    }
    QString sql =
        QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
            .arg(qualified(schema, index.name), quoteName(table.name), keys.join(QStringLiteral(", ")));
    if (!index.filter.isEmpty())
        sql += QStringLiteral(" WHERE ") + index.filter;
    return sql;
}

} // namespace nalvor::db
