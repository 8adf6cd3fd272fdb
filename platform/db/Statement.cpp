// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/Statement.h"

#include "db/DbError.h"

#include <QDate>

#include <sqlite3.h>

namespace nalvor::db {

QString toStoredDate(const QDate& date)
{
    // An invalid date is stored as an empty string, and fromStoredDate() turns an empty string
    // back into an invalid QDate. Valid dates take the yyyy-mm-dd form.
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QDate fromStoredDate(const QString& text)
{
    return text.isEmpty() ? QDate() : QDate::fromString(text, Qt::ISODate);
}

Statement::Statement(sqlite3* db, const QString& sql) : m_db(db), m_sql(sql)
{
    const QByteArray utf8 = sql.toUtf8();
    // The tail is not asked for, so only the first statement in sql is compiled. Query::execSql
    // splits the text into single statements for this reason.
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // The error is built before finalizing, so it reads the message of this failure. It is
        // thrown only after the handle is released.
        DbError error = DbError::fromSqlite(db, rc, QStringLiteral("preparing a statement"));
        sqlite3_finalize(m_stmt);
        throw error;
    }
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_sql(std::move(other.m_sql))
{
    // The moved-from object gives up the handle, so its destructor does not finalize it a second
    // time.
    other.m_stmt = nullptr;
}

void Statement::bind(int position, const QVariant& value)
{
    int rc = SQLITE_OK;
    // Both an invalid QVariant and a null one bind as SQL NULL.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, position);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            // Booleans bind as 0 or 1, matching how Boolean fields are stored.
            rc = sqlite3_bind_int(m_stmt, position, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::LongLong:
        case QMetaType::Long:
            rc = sqlite3_bind_int64(m_stmt, position, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, position, value.toDouble());
            break;
        case QMetaType::QDate: {
            const QDate date = value.toDate();
            if (!date.isValid()) {
                rc = sqlite3_bind_null(m_stmt, position);
            } else {
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because this QByteArray is gone
                // when the block ends.
                const QByteArray text = toStoredDate(date).toUtf8();
                rc =
                    sqlite3_bind_text(m_stmt, position, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, position, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throw DbError::fromSqlite(m_db, rc, QStringLiteral("binding a value"));
}

void Statement::bind(const QString& name, const QVariant& value)
{
    // The parameter index is looked up by the colon-prefixed name and must match exactly. A result
    // of 0 means the statement has no such parameter.
    const QByteArray key = (name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name).toUtf8();
    const int position = sqlite3_bind_parameter_index(m_stmt, key.constData());
    if (position == 0)
        throw DbError(DbError::Kind::General, QStringLiteral("The statement has no parameter %1").arg(name));
    bind(position, value);
}

void Statement::bindAll(const QVariantMap& params)
{
    // Parameters are numbered from 1. A nameless "?" parameter throws, so only named ones can be
    // bound here.
    const int count = sqlite3_bind_parameter_count(m_stmt);
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(m_stmt, i);
        if (!raw)
            throw DbError(DbError::Kind::General, QStringLiteral("A statement parameter has no name"));
        const QString name = QString::fromUtf8(raw + 1); // skip the ':' prefix
        auto it = params.constBegin();
        for (; it != params.constEnd(); ++it) {
            // The lookup ignores case, so ":Pilot" takes the map entry "pilot". Map entries the
            // statement does not name are ignored.
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                break;
        }
        if (it == params.constEnd())
            throw DbError(DbError::Kind::General,
                          QStringLiteral("No value was given for parameter %1").arg(name));
        bind(i, it.value());
    }
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is captured before the reset. After the reset, the statement can be stepped
    // again from the start.
    DbError error = DbError::fromSqlite(m_db, rc, QStringLiteral("running a statement"));
    sqlite3_reset(m_stmt);
    throw error;
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

int Statement::execute()
{
    // Any rows produced are skipped over and discarded.
    while (step()) {
    }
    // sqlite3_changes() reports the rows changed by the most recent INSERT, UPDATE or DELETE
    // completed on the connection.
    return sqlite3_changes(m_db);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::columnDeclaredType(int column) const
{
    const char* type = sqlite3_column_decltype(m_stmt, column);
    // An expression column has no declared type, so SQLite returns null here; that becomes an
    // empty string.
    return type ? QString::fromUtf8(type) : QString();
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString Statement::text(int column) const
{
    // The text is fetched before the byte count, so the count measures the UTF-8 form. A NULL
    // column gives a null pointer and 0 bytes, which yield an empty string.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

QByteArrayView Statement::utf8(int column) const
{
    // The view points into SQLite's own buffer. It is valid only until the next step, reset or
    // finalize, or until another conversion of this column.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
}

QVariant Statement::value(int column) const
{
    // Integers come back as qint64 and dates as their stored text, not QDate. SQL NULL gives an
    // invalid QVariant.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(integer(column));
    case SQLITE_FLOAT:
        return QVariant(real(column));
    case SQLITE_TEXT:
        return QVariant(text(column));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                                   sqlite3_column_bytes(m_stmt, column)));
    default:
        return {};
    }
}

} // namespace nalvor::db
