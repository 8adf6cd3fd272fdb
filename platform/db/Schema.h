// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Table definitions as data: fields with types and widths in their physical order, and named
// indexes with key fields and an optional filter. The SQL that creates a table file and its
// indexes is generated from these definitions and from nothing else.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace nalvor::db {

enum class FieldType
{
    Text,     // Text(n): at most n characters; empty when not set
    Date,     // stored as ISO text yyyy-mm-dd
    Float,    // double
    Smallint, // signed 16-bit
    Integer,  // signed 32-bit
    Boolean,  // stored as 0 / 1
    Unknown   // a column of a table or query this program does not define (value kept as read)
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int width = 0; // Text only
};

struct IndexDef
{
    QString name;
    QStringList keyFields;
    QString filter; // SQL condition of a filtered index, empty for none
};

struct TableDef
{
    QString name;
    std::vector<FieldDef> fields; // in physical order: position i is column i
    std::vector<IndexDef> indexes;

    int fieldIndex(const QString& field) const;       // -1 when absent; case-insensitive
    const IndexDef* index(const QString& name) const; // case-insensitive
};

// The hidden last column that gives each table a stable record order surviving VACUUM.
inline constexpr const char* kRecordIdColumn = "RECID";

// Range of a Smallint field.
inline constexpr qint64 kSmallintMin = -32768;
inline constexpr qint64 kSmallintMax = 32767;
inline constexpr qint64 kIntegerMin = -2147483648LL;
inline constexpr qint64 kIntegerMax = 2147483647LL;

// The declared column type written into a table file for a field, and its reverse.
QString declaredType(const FieldDef& field);
FieldDef fieldFromDeclaredType(const QString& name, const QString& declared);

// Quotes an identifier for SQL. Names come from definitions, never from typed text; anything but
// letters, digits and '_' is refused so a name can never change what a statement does.
QString quoteName(const QString& name);

QString createTableSql(const TableDef& table, const QString& schema = {});
QString createIndexSql(const TableDef& table, const IndexDef& index, const QString& schema = {});

// ORDER BY / comparison expression of one key field: text-like keys use the case-insensitive
// collation, as the indexes do.
QString keyExpression(const FieldDef& field);

} // namespace nalvor::db
