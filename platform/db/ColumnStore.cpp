// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/ColumnStore.h"

#include "db/Statement.h"

#include <QDate>
#include <QHash>

#include <cmath>
#include <limits>

namespace nalvor::db {

namespace {

// Pool index 0 is the null text and index 1 the empty text; clear() seeds both, so real texts
// start at index 2.
constexpr quint32 kNullText = 0;
constexpr quint32 kEmptyText = 1;
// Each slot holds the pool index last stored for its hash bucket, so only recent repeats are
// shared and the same text can be pooled more than once.
constexpr size_t kRecentSlots = 512;
// NaN marks a null real, and the smallest qint64 marks a null integer, boolean or date, so no
// separate null flags are kept.
constexpr double kNullReal = std::numeric_limits<double>::quiet_NaN();
constexpr qint64 kNullInt = std::numeric_limits<qint64>::min();

// Stored dates are ISO text; parsing them by hand keeps reading a large table cheap.
bool parseIsoDate(QByteArrayView s, qint64& julianDay)
{
    // Only the exact ten-character form is read; a date written with a one-digit month fails the
    // size check.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return false;
    auto digits = [s](int from, int count, int& out) {
        out = 0;
        for (int i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    int y = 0, m = 0, d = 0;
    if (!digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, d))
        return false;
    // QDate rejects impossible days, so the digit checks do not need to test ranges.
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    julianDay = date.toJulianDay();
    return true;
}

// Whether a pooled text is exactly these UTF-8 bytes. Only plain ASCII is compared in place
// (nearly every logbook text); anything else counts as different and is decoded afresh.
bool sameAscii(const QString& text, QByteArrayView bytes)
{
    if (text.size() != bytes.size())
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Non-ASCII bytes are negative as char, so any of them, or a NUL byte, makes the texts
        // count as different.
        if (c <= 0 || text.at(i).unicode() != char16_t(c))
            return false;
    }
    return true;
}

} // namespace

ColumnStore::ColumnStore(FieldType type, std::shared_ptr<ColumnArena> arena)
    : m_type(type), m_reals(ArenaAllocator<double>(arena)), m_ints(ArenaAllocator<qint64>(arena)),
      m_textRefs(ArenaAllocator<quint32>(arena)), m_pool(ArenaAllocator<QString>(arena))
{
    clear();
}

void ColumnStore::clear()
{
    m_reals.clear();
    m_ints.clear();
    m_textRefs.clear();
    m_others.clear();
    m_recent.clear();
    m_pool.clear();
    if (m_type == FieldType::Text) {
        // Every slot starts at the empty text, and no non-empty input matches it, so the first
        // text of each bucket is always added to the pool.
        m_pool = {QString(), QString()};
        m_recent.assign(kRecentSlots, kEmptyText);
    }
}

void ColumnStore::reserve(size_t rows)
{
    switch (m_type) {
    case FieldType::Text:
        m_textRefs.reserve(rows);
        return;
    case FieldType::Float:
        m_reals.reserve(rows);
        return;
    case FieldType::Unknown:
        m_others.reserve(rows);
        return;
    default:
        m_ints.reserve(rows);
        return;
    }
}

quint32 ColumnStore::addText(const QString& text)
{
    m_pool.push_back(text);
    return quint32(m_pool.size() - 1);
}

quint32 ColumnStore::internText(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return kEmptyText;
    // A different text in the same bucket replaces the slot's entry, so two texts that alternate
    // in one bucket are pooled again each time.
    quint32& slot = m_recent[qHash(utf8) % kRecentSlots];
    if (!sameAscii(m_pool[slot], utf8))
        slot = addText(QString::fromUtf8(utf8));
    return slot;
}

// A calculated text is usually one of a few values (codes, flags): pooled once, not once a row.
quint32 ColumnStore::internText(const QString& text)
{
    if (text.isEmpty())
        return kEmptyText;
    quint32& slot = m_recent[qHash(text) % kRecentSlots];
    if (m_pool[slot] != text)
        slot = addText(text);
    return slot;
}

void ColumnStore::appendFrom(const Statement& st, int column)
{
    if (m_type == FieldType::Text) {
        const QByteArrayView text = st.utf8(column);
        // A view with no data pointer is stored as NULL; a view that has data but is empty is
        // stored as the empty text.
        m_textRefs.push_back(text.data() ? internText(text) : kNullText);
        return;
    }
    const bool null = st.isNull(column);
    switch (m_type) {
    case FieldType::Unknown:
        m_others.push_back(st.value(column));
        return;
    case FieldType::Float:
        m_reals.push_back(null ? kNullReal : st.real(column));
        return;
    case FieldType::Date: {
        qint64 day = 0;
        const bool readable = !null && parseIsoDate(st.utf8(column), day);
        m_ints.push_back(readable ? day : kNullInt); // an unreadable stored date reads as no date
        return;
    }
    default:
        m_ints.push_back(null ? kNullInt : st.integer(column));
        return;
    }
}

void ColumnStore::appendNull()
{
    switch (m_type) {
    case FieldType::Text:
        m_textRefs.push_back(kNullText);
        return;
    case FieldType::Unknown:
        m_others.emplace_back();
        return;
    case FieldType::Float:
        m_reals.push_back(kNullReal);
        return;
    default:
        m_ints.push_back(kNullInt);
        return;
    }
}

void ColumnStore::set(size_t row, const QVariant& value)
{
    const bool null = value.isNull();
    switch (m_type) {
    case FieldType::Text:
        m_textRefs[row] = null ? kNullText : internText(value.toString());
        return;
    case FieldType::Unknown:
        m_others[row] = value;
        return;
    case FieldType::Float:
        m_reals[row] = null ? kNullReal : value.toDouble();
        return;
    case FieldType::Date:
        // The date is stored as a Julian day, the same as dates read by appendFrom.
        m_ints[row] = null ? kNullInt : value.toDate().toJulianDay();
        return;
    default:
        m_ints[row] = null ? kNullInt : value.toLongLong();
        return;
    }
}

// onValues passes the one vector that backs this type, so the row operations below work for every
// type; Date and Boolean use the integer vector.
template <class F> void ColumnStore::onValues(F&& f)
{
    switch (m_type) {
    case FieldType::Text:
        f(m_textRefs);
        return;
    case FieldType::Unknown:
        f(m_others);
        return;
    case FieldType::Float:
        f(m_reals);
        return;
    default:
        f(m_ints);
        return;
    }
}

void ColumnStore::moveRow(size_t from, size_t to)
{
    onValues([from, to](auto& values) { moveElement(values, from, to); });
}

void ColumnStore::copyRow(size_t from, size_t to)
{
    onValues([from, to](auto& values) { values[to] = values[from]; });
}

void ColumnStore::eraseRow(size_t row)
{
    // Erasing moves every later row down by one.
    onValues([row](auto& values) { values.erase(values.begin() + std::ptrdiff_t(row)); });
}

QVariant ColumnStore::get(size_t row) const
{
    switch (m_type) {
    case FieldType::Text: {
        const quint32 ref = m_textRefs[row];
        // Index 1 returns a valid but empty QString, so get() keeps empty texts apart from nulls.
        return ref == kNullText ? QVariant() : QVariant(m_pool[ref]);
    }
    case FieldType::Unknown:
        return m_others[row];
    case FieldType::Float: {
        const double v = m_reals[row];
        return std::isnan(v) ? QVariant() : QVariant(v);
    }
    default:
        break;
    }
    const qint64 v = m_ints[row];
    if (v == kNullInt)
        return {};
    switch (m_type) {
    case FieldType::Date:
        return QDate::fromJulianDay(v);
    case FieldType::Boolean:
        return v != 0;
    default:
        return int(v);
    }
}

// For these types a null reads as 0; other types convert through QVariant, so a null or
// non-numeric text also gives 0.
double ColumnStore::number(size_t row) const
{
    switch (m_type) {
    case FieldType::Float: {
        const double v = m_reals[row];
        return std::isnan(v) ? 0.0 : v;
    }
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Boolean: {
        const qint64 v = m_ints[row];
        return v == kNullInt ? 0.0 : double(v);
    }
    default:
        return get(row).toDouble();
    }
}

QString ColumnStore::text(size_t row) const
{
    // Entries 0 and 1 are both default QStrings, so text() returns the same value for null and
    // empty, unlike get().
    if (m_type == FieldType::Text)
        return m_pool[m_textRefs[row]];
    return get(row).toString();
}

void ColumnStore::setNumber(size_t row, double value)
{
    switch (m_type) {
    case FieldType::Float:
        m_reals[row] = value;
        return;
    case FieldType::Smallint:
    case FieldType::Integer:
        // The cast drops any fraction toward zero: 2.9 stores 2.
        m_ints[row] = qint64(value);
        return;
    case FieldType::Boolean:
        m_ints[row] = value != 0.0;
        return;
    default:
        set(row, value);
        return;
    }
}

void ColumnStore::setText(size_t row, const QString& value)
{
    // internText turns an empty value into the empty text, so setText never writes a null.
    if (m_type == FieldType::Text)
        m_textRefs[row] = internText(value);
    else
        set(row, value);
}

} // namespace nalvor::db
