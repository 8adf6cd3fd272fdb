// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Error.h"

#include <QString>

struct sqlite3;

namespace nalvor::db {

// The one exception type of the database layer. `kind` lets callers react to the cases the
// program treats differently; `text` is a message that can be shown to the pilot as it stands.
class DbError : public Error
{
public:
    enum class Kind
    {
        General,
        TableFileMissing, // a table file is not in the data folder (never created by opening)
        InUse,            // another program holds the files
        FieldTooLong,     // a text longer than its field's width
        FieldOutOfRange,  // a whole number outside its field's range, or not a whole number
        NotBoolean,       // a Y/N field given something else
        Constraint,       // another constraint of the table refused the row
        NotEditing,       // a field was set while the dataset was browsing
        NoSuchField,
        NoSuchIndex,
        NoSuchTable,
        ReadOnly,
        Damaged // a page of a table file cannot be read (SQLite: the disk image is malformed)
    };

    DbError(Kind kind, const QString& text, const QString& field = {});

    Kind kind() const { return m_kind; }
    const QString& field() const { return m_field; } // the field concerned, when known

    // A refused value points to the help on valid entries; any other failure of the database asks
    // for a restart, which needsRestart() says too.
    QString shownText(const QObject* source) const override;
    bool needsRestart() const override;

    // Builds the error for a failed SQLite call; `doing` says what was attempted.
    static DbError fromSqlite(sqlite3* db, int rc, const QString& doing);

    static DbError tooLong(const QString& field, int width);
    static DbError outOfRange(const QString& field, qint64 minimum, qint64 maximum);

private:
    Kind m_kind;
    QString m_field;
};

} // namespace nalvor::db
