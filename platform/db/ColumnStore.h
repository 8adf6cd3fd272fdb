// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/ColumnArena.h"
#include "db/Schema.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace nalvor::db {

// Moves the element at from to to; the elements between shift by one.
template <class Values> void moveElement(Values& values, size_t from, size_t to)
{
    const auto at = [&values](size_t i) { return values.begin() + std::ptrdiff_t(i); };
    if (from < to)
        std::rotate(at(from), at(from + 1), at(to + 1));
    else if (to < from)
        std::rotate(at(to), at(from), at(from + 1));
}

class Statement;

// The values of one field for every row of a dataset, kept compact: numbers and dates in typed
// vectors, texts as references into a pool of distinct strings. Logbook texts repeat (types,
// registrations, places, names), so a small cache of recently read texts lets equal texts share
// one pool entry instead of each allocating its own string.
class ColumnStore
{
public:
    explicit ColumnStore(FieldType type = FieldType::Unknown, std::shared_ptr<ColumnArena> arena = {});

    void clear();
    void reserve(size_t rows);
    void appendFrom(const Statement& st, int column);
    void appendNull();
    void set(size_t row, const QVariant& value); // value already of the field's type
    QVariant get(size_t row) const;
    // Row surgery for a record written in place: the value of from moves to to (the rows between
    // shift by one), is copied over another row's value, or is removed.
    void moveRow(size_t from, size_t to);
    void copyRow(size_t from, size_t to);
    void eraseRow(size_t row);

    // Typed access without a QVariant per cell; nulls read as 0, false and the empty text.
    double number(size_t row) const;
    QString text(size_t row) const;
    void setNumber(size_t row, double value);
    void setText(size_t row, const QString& value);

private:
    template <class F> void onValues(F&& f);
    quint32 internText(QByteArrayView utf8);
    quint32 internText(const QString& text);
    quint32 addText(const QString& text);

    FieldType m_type;
    // Nulls are values no field can hold: NaN (SQLite stores a NaN as NULL) and a number below the
    // 32-bit range.
    ArenaVector<double> m_reals;     // Float
    ArenaVector<qint64> m_ints;      // Smallint, Integer, Boolean, Date as Julian day
    ArenaVector<quint32> m_textRefs; // Text: index into m_pool; 0 is null, 1 the empty text
    ArenaVector<QString> m_pool;
    std::vector<quint32> m_recent;  // pool index by hash of the text's bytes
    std::vector<QVariant> m_others; // Unknown: the value as read
};

} // namespace nalvor::db
