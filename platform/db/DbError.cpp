// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/DbError.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace nalvor::db {

namespace {

// How a failure of the database opens, in SQLite's own errors and in the message that asks for a
// restart.
const QString kDatabaseError = QStringLiteral("Database error");

} // namespace

DbError::DbError(Kind kind, const QString& text, const QString& field)
    : Error(text), m_kind(kind), m_field(field)
{
}

bool DbError::needsRestart() const
{
    switch (m_kind) {
    case Kind::FieldTooLong:
    case Kind::FieldOutOfRange:
    case Kind::Constraint:
    case Kind::NotBoolean:
        return false;
    default:
        return true;
    }
}

QString DbError::shownText(const QObject* source) const
{
    Q_UNUSED(source);
    if (m_kind == Kind::NotBoolean)
        return QStringLiteral("Please enter Y or N in this field.");
    // The text is a sentence of its own, shown as it stands elsewhere: its full stop and, for
    // SQLite's failures, its opening "Database error" are said once here.
    QString shown = text();
    if (shown.endsWith(u'.'))
        shown.chop(1);
    if (!needsRestart())
        return shown + QStringLiteral(". See Help for valid entries.");
    if (!shown.startsWith(kDatabaseError))
        shown = kDatabaseError + QStringLiteral(": ") + shown;
    return shown +
           QStringLiteral(". Please re-start Nalvor. If the problem persists, please re-boot your computer.");
}

DbError DbError::tooLong(const QString& field, int width)
{
    return DbError(
        Kind::FieldTooLong,
        QStringLiteral("The value of field %1 is too long: at most %2 characters fit.").arg(field).arg(width),
        field);
}

DbError DbError::outOfRange(const QString& field, qint64 minimum, qint64 maximum)
{
    return DbError(Kind::FieldOutOfRange,
                   QStringLiteral("The value of field %1 must be a whole number from %2 to %3.")
                       .arg(field)
                       .arg(minimum)
                       .arg(maximum),
                   field);
}

DbError DbError::fromSqlite(sqlite3* db, int rc, const QString& doing)
{
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int primary = rc & 0xFF;

    // The width and range checks of the table files are named constraints "width:FIELD:n" and
    // "range:FIELD:min:max" so that a refused SQL write reads as clearly as a refused edit.
    if (primary == SQLITE_CONSTRAINT) {
        static const QRegularExpression width(QStringLiteral("width:([A-Za-z0-9_]+):(\\d+)"));
        static const QRegularExpression range(QStringLiteral("range:([A-Za-z0-9_]+):(-?\\d+):(-?\\d+)"));
        if (const auto m = width.match(detail); m.hasMatch())
            return tooLong(m.captured(1), m.captured(2).toInt());
        if (const auto m = range.match(detail); m.hasMatch())
            return outOfRange(m.captured(1), m.captured(2).toLongLong(), m.captured(3).toLongLong());
        return DbError(Kind::Constraint,
                       QStringLiteral("The record was refused while %1: %2").arg(doing, detail));
    }
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return DbError(Kind::InUse,
                       QStringLiteral("The data files are in use by another program (%1).").arg(doing));
    if (primary == SQLITE_CANTOPEN)
        return DbError(Kind::TableFileMissing,
                       QStringLiteral("A table file cannot be opened while %1: %2").arg(doing, detail));
    if (primary == SQLITE_READONLY)
        return DbError(Kind::ReadOnly, QStringLiteral("The data files are read-only (%1).").arg(doing));
    const QString text = QStringLiteral("%1 while %2: %3").arg(kDatabaseError, doing, detail);
    return DbError(primary == SQLITE_CORRUPT ? Kind::Damaged : Kind::General, text);
}

} // namespace nalvor::db
