// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantMap>

struct sqlite3;
struct sqlite3_stmt;

namespace nalvor::db {

// One prepared SQLite statement. Values are always bound, never spliced into the SQL text.
// Binding: null QVariant -> NULL, bool -> 0/1, integers, double, QDate -> ISO text (an invalid date
// is NULL), QString -> text.
class Statement
{
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int position, const QVariant& value);        // 1-based
    void bind(const QString& name, const QVariant& value); // ":name"; the colon may be left out
    // Binds every named parameter of the statement from the map (names without the colon, matched
    // without regard to case); a parameter missing from the map is an error.
    void bindAll(const QVariantMap& params);
    int parameterCount() const;

    bool step(); // true while a row is available
    void reset();
    // Runs to completion and returns the number of rows changed.
    int execute();

    int columnCount() const;
    QString columnName(int column) const;
    QString columnDeclaredType(int column) const;
    bool isNull(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The column's UTF-8 bytes without copying them, valid until the next step; a null view
    // (data() == nullptr) for NULL.
    QByteArrayView utf8(int column) const;
    QVariant value(int column) const; // by the stored type

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
};

// Date text as stored: ISO yyyy-mm-dd. An unreadable stored text reads as no date.
QString toStoredDate(const QDate& date);
QDate fromStoredDate(const QString& text);

} // namespace nalvor::db
