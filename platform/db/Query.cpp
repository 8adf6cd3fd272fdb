// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/Query.h"

#include "db/DbError.h"

#include <sqlite3.h>

namespace nalvor::db {

// m_database may stay null until setDatabase() is called; prepareBound() and execSql() throw a
// General error while it is.
Query::Query(Database* database, QObject* parent) : Dataset(parent), m_database(database) {}

void Query::setSql(const QString& sql)
{
    // The SQL is refused while the query is open, so the SQL stays the one the open rows and
    // fields were read with.
    if (isOpen())
        throw DbError(DbError::Kind::General, QStringLiteral("Close the query before changing its SQL."));
    m_sql = sql;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    // A leading colon is dropped, and an existing key that differs only in case is overwritten in
    // place. For example, setParam("ID", 1) after setParam(":id", 0) leaves one entry, "id",
    // holding 1.
    const QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    for (auto it = m_params.begin(); it != m_params.end(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    }
    m_params.insert(key, value);
}

// The name is compared as given, without dropping a colon. An absent name gives an invalid
// QVariant.
QVariant Query::param(const QString& name) const
{
    for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

Statement Query::prepareBound(const QString& sql) const
{
    if (!m_database)
        throw DbError(DbError::Kind::General, QStringLiteral("The query has no database."));
    Statement st = m_database->prepare(sql);
    // Every parameter the statement names must have a value in m_params, or bindAll throws.
    // Entries the statement does not use are ignored.
    st.bindAll(m_params);
    return st;
}

// The statement is only prepared, never stepped. An expression column has no declared type, so it
// comes out as FieldType::Unknown.
std::vector<FieldDef> Query::describeFields()
{
    Statement st = prepareBound(m_sql);
    std::vector<FieldDef> fields;
    for (int i = 0; i < st.columnCount(); ++i)
        fields.push_back(fieldFromDeclaredType(st.columnName(i), st.columnDeclaredType(i)));
    return fields;
}

Statement Query::prepareSelect()
{
    return prepareBound(m_sql);
}

int Query::execSql()
{
    if (!m_database)
        throw DbError(DbError::Kind::General, QStringLiteral("The query has no database."));
    const QByteArray utf8 = m_sql.toUtf8();
    const char* rest = utf8.constData();
    const char* end = rest + utf8.size();
    int changed = 0;
    // Statement compiles only the first statement of its text. Each statement is therefore found
    // here by its tail, then compiled again through Database::prepare so that it binds its own
    // parameters. In "DELETE FROM A WHERE X = :x; DELETE FROM B", only the first needs a value for
    // x.
    while (rest < end) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(m_database->handle(), rest, int(end - rest), &raw, &tail);
        if (rc != SQLITE_OK)
            throw DbError::fromSqlite(m_database->handle(), rc, QStringLiteral("preparing a statement"));
        // The text must be taken before rest moves on to tail.
        const QString one = QString::fromUtf8(rest, int(tail - rest));
        rest = tail;
        if (!raw)
            continue; // only blanks or a comment were left
        sqlite3_finalize(raw);
        Statement st = m_database->prepare(one);
        st.bindAll(m_params);
        // The count sums sqlite3_changes() after each statement.
        changed += st.execute();
    }
    return changed;
}

} // namespace nalvor::db
