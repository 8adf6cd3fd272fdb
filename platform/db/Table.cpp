// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/Table.h"

#include "db/Collation.h"
#include "db/DbError.h"

#include <QScopeGuard>

#include <algorithm>

#include <sqlite3.h>

namespace nalvor::db {

Table::Table(Database* database, QObject* parent) : Dataset(parent), m_database(database) {}

void Table::setDatabase(Database* database)
{
    // Refused while open, so the loaded rows always come from the database that later statements
    // use.
    if (isOpen())
        throw DbError(DbError::Kind::General,
                      QStringLiteral("Close the table before changing its database."));
    m_database = database;
}

void Table::setTableName(const QString& name)
{
    if (isOpen())
        throw DbError(DbError::Kind::General, QStringLiteral("Close the table before changing its name."));
    m_tableName = name;
}

// Asked of the database on each call by the current name; with no database it throws instead.
const TableInfo& Table::info() const
{
    if (!m_database)
        throw DbError(DbError::Kind::General,
                      QStringLiteral("The table %1 has no database.").arg(m_tableName));
    return m_database->tableInfo(m_tableName);
}

const TableDef& Table::definition() const
{
    return info().def;
}

// Schema s and table t give the quoted s, a dot and the quoted t.
QString Table::qualifiedName() const
{
    const TableInfo& i = info();
    return quoteName(i.schema) + QLatin1Char('.') + quoteName(i.def.name);
}

// An empty name means record order and yields null. An unknown name throws NoSuchIndex;
// setIndexName stores any name while closed, so such a name first fails when the table opens.
const IndexDef* Table::currentIndex() const
{
    if (m_indexName.isEmpty())
        return nullptr;
    const IndexDef* index = info().def.index(m_indexName);
    if (!index)
        throw DbError(DbError::Kind::NoSuchIndex,
                      QStringLiteral("Table %1 has no index %2.").arg(m_tableName, m_indexName));
    return index;
}

QStringList Table::indexFields() const
{
    const IndexDef* index = currentIndex();
    return index ? index->keyFields : QStringList();
}

// Kept in the index's key order, so position i pairs with range value i and master field i; empty
// when no index is chosen.
std::vector<FieldDef> Table::keyFieldDefs() const
{
    std::vector<FieldDef> keys;
    const TableDef& def = info().def;
    for (const QString& k : indexFields())
        keys.push_back(def.fields[size_t(def.fieldIndex(k))]);
    return keys;
}

// A closed table keeps the setting for its next open; an open one reloads and asks for the record
// id it was on.
void Table::reopenIfOpen()
{
    if (isOpen()) {
        checkBrowseMode();
        reload(recordId());
    }
}

void Table::setIndexName(const QString& name)
{
    if (m_indexName == name)
        return;
    const QString previous = m_indexName;
    m_indexName = name;
    // Restores the old name if the check or the reload throws, so a refused index leaves the table
    // as it was; dismissed only after both succeed.
    auto keepPrevious = qScopeGuard([&] { m_indexName = previous; });
    if (isOpen())
        currentIndex(); // an unknown index is refused before anything changes
    reopenIfOpen();
    keepPrevious.dismiss();
}

// The text and parameters are kept even while the filter is off; only an active filter reloads, so
// editing an inactive one leaves the rows alone.
void Table::setFilter(const QString& where, const QVariantMap& params)
{
    m_filter = where;
    m_filterParams = params;
    if (m_filtered)
        reopenIfOpen();
}

void Table::setFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    m_filtered = filtered;
    reopenIfOpen();
}

// An empty start would read as no range, so it is refused; cancelRange is the way to clear one.
// Start {5} and end {9} on keys (a, b) limit only a.
void Table::setRange(const QVariantList& start, const QVariantList& end)
{
    if (start.isEmpty() || start.size() != end.size())
        throw DbError(DbError::Kind::General,
                      QStringLiteral("A range needs the same number of start and end values."));
    m_rangeStart = start;
    m_rangeEnd = end;
    reopenIfOpen();
}

void Table::cancelRange()
{
    if (!hasRange())
        return;
    m_rangeStart.clear();
    m_rangeEnd.clear();
    reopenIfOpen();
}

// Any earlier link is cut first. Both signals reload from record id 0, because the shown records
// depend on the master's current values.
void Table::setMasterSource(Dataset* master, const QStringList& masterFields)
{
    clearMasterSource();
    m_master = master;
    m_masterFields = masterFields;
    auto follow = [this] {
        if (isOpen())
            reload(0);
    };
    m_masterScroll = connect(master, &Dataset::currentRecordMoved, this, follow);
    m_masterReset = connect(master, &Dataset::stateChanged, this, follow);
    reopenIfOpen();
}

void Table::clearMasterSource()
{
    // Both are tested because the QPointer turns null when the master is destroyed, while the
    // linked fields stay.
    if (!m_master && m_masterFields.isEmpty())
        return;
    disconnect(m_masterScroll);
    disconnect(m_masterReset);
    m_master = nullptr;
    m_masterFields.clear();
    reopenIfOpen();
}

std::vector<FieldDef> Table::describeFields()
{
    // Called only for its check: an unknown index name fails here, before any row is read.
    currentIndex();
    return info().def.fields;
}

QString Table::selectConditions(QVariantMap& bound) const
{
    QStringList conditions;
    const IndexDef* index = currentIndex();
    // Each text condition is parenthesised so that an OR inside it cannot take in the conditions
    // ANDed after it.
    if (index && !index->filter.isEmpty())
        conditions << QLatin1Char('(') + index->filter + QLatin1Char(')');
    if (m_filtered && !m_filter.trimmed().isEmpty())
        conditions << QLatin1Char('(') + m_filter + QLatin1Char(')');

    const std::vector<FieldDef> keys = keyFieldDefs();
    if (hasRange()) {
        // Range value i compares key field i, so with no index every range is refused here.
        if (qsizetype(keys.size()) < m_rangeStart.size())
            throw DbError(
                DbError::Kind::General,
                QStringLiteral("The range has more values than index %1 has fields.").arg(m_indexName));
        QStringList exprs, lo, hi;
        for (qsizetype i = 0; i < m_rangeStart.size(); ++i) {
            const FieldDef& k = keys[size_t(i)];
            exprs << keyExpression(k);
            lo << QStringLiteral(":nal_lo%1").arg(i);
            hi << QStringLiteral(":nal_hi%1").arg(i);
            // The nal_ names stay apart from the user filter's parameters, which are bound to the
            // same statement.
            bound.insert(QStringLiteral("nal_lo%1").arg(i), coerceSearchValue(k, m_rangeStart[i]));
            bound.insert(QStringLiteral("nal_hi%1").arg(i), coerceSearchValue(k, m_rangeEnd[i]));
        }
        // Start {1, 'x'} and end {3, 'b'} on (a, b) give (a, b) >= (:nal_lo0, :nal_lo1) AND (a, b)
        // <= (:nal_hi0, :nal_hi1). The comparison is lexicographic, so (2, 'z') is in and (3, 'c')
        // is out.
        const QString e = QLatin1Char('(') + exprs.join(QStringLiteral(", ")) + QLatin1Char(')');
        conditions << QStringLiteral("%1 >= (%2) AND %1 <= (%3)")
                          .arg(e, lo.join(QStringLiteral(", ")), hi.join(QStringLiteral(", ")));
    }

    if (m_master || !m_masterFields.isEmpty()) {
        // A master that is gone, closed, or empty outside an insert shows nothing, because the
        // condition 0 is false for every row.
        if (!m_master || !m_master->isOpen() || (m_master->isEmpty() && m_master->state() != State::Insert)) {
            conditions << QStringLiteral("0");
        } else {
            // Master field i pairs with key field i, so the index needs at least as many key
            // fields as there are master fields.
            if (qsizetype(keys.size()) < m_masterFields.size())
                throw DbError(DbError::Kind::General,
                              QStringLiteral("The master link of %1 needs an index on the linked fields.")
                                  .arg(m_tableName));
            for (qsizetype i = 0; i < m_masterFields.size(); ++i) {
                const FieldDef& k = keys[size_t(i)];
                conditions << QStringLiteral("%1 = :nal_m%2").arg(keyExpression(k)).arg(i);
                bound.insert(QStringLiteral("nal_m%1").arg(i), m_master->value(m_masterFields[i]));
            }
        }
    }
    // Empty when nothing applies, and callers then leave out the WHERE clause.
    return conditions.join(QStringLiteral(" AND "));
}

Statement Table::prepareBound(const QString& sql, const QVariantMap& bound) const
{
    Statement st = m_database->prepare(sql);
    // The filter's parameters are bound only when its text is in the SQL, by the same test that
    // selectConditions uses.
    if (m_filtered && !m_filter.trimmed().isEmpty()) {
        for (auto it = m_filterParams.constBegin(); it != m_filterParams.constEnd(); ++it)
            st.bind(it.key(), it.value());
    }
    for (auto it = bound.constBegin(); it != bound.constEnd(); ++it)
        st.bind(it.key(), it.value());
    return st;
}

Statement Table::prepareSelect()
{
    return select(std::nullopt);
}

Statement Table::prepareSelectRecord(qint64 id)
{
    return select(id);
}

Statement Table::prepareSelectIds()
{
    return select(std::nullopt, true);
}

// SQLite counts the rows of a table or an index without reading them only when nothing limits them.
bool Table::countsCheaply() const
{
    // Built only to see whether any condition exists; the bound values are dropped.
    QVariantMap bound;
    return selectConditions(bound).isEmpty();
}

Statement Table::prepareEndIds(bool fromEnd, int limit)
{
    return select(std::nullopt, true, fromEnd, limit);
}

// Has the same column layout as select, with ?1 for the id, but no filter, range or master
// condition, so a record is read even if it no longer passes them.
Statement Table::prepareFetchRecord()
{
    QStringList columns;
    for (const auto& f : info().def.fields)
        columns << quoteName(f.name);
    return m_database->prepare(QStringLiteral("SELECT %1, rowid FROM %2 WHERE rowid = ?1")
                                   .arg(columns.join(QStringLiteral(", ")), qualifiedName()));
}

// The in-memory order matches ORDER BY for every key type but one of no declared type, whose
// values SQLite orders by their storage class first.
bool Table::canReadRecord() const
{
    const auto keys = keyFieldDefs();
    return std::none_of(keys.begin(), keys.end(),
                        [](const FieldDef& k) { return k.type == FieldType::Unknown; });
}

std::vector<int> Table::orderFields() const
{
    std::vector<int> order;
    for (const FieldDef& k : keyFieldDefs())
        order.push_back(fieldIndex(k.name));
    return order;
}

quint64 Table::tableWrites() const
{
    return m_database->rowWrites(info().schema);
}

// fromEnd reverses the order (each key and the record id descending), to read the last rows first.
Statement Table::select(std::optional<qint64> onlyId, bool idsOnly, bool fromEnd, int limit)
{
    const TableDef& def = info().def;
    QStringList columns;
    if (!idsOnly) {
        for (const auto& f : def.fields)
            columns << quoteName(f.name);
    }
    columns << QStringLiteral("rowid");

    QVariantMap bound;
    QString conditions = selectConditions(bound);
    // The id is added to the other conditions, so the record comes back only while it still passes
    // them.
    if (onlyId) {
        if (!conditions.isEmpty())
            conditions += QStringLiteral(" AND ");
        conditions += QStringLiteral("rowid = :nal_id");
        bound.insert(QStringLiteral("nal_id"), *onlyId);
    }
    const QString direction = fromEnd ? QStringLiteral(" DESC") : QString();
    QStringList order;
    for (const auto& k : keyFieldDefs())
        order << keyExpression(k) + direction;
    // rowid as the last key makes the order total, so fromEnd reverses it exactly.
    order << QStringLiteral("rowid") + direction;

    QString sql =
        QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), qualifiedName());
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions;
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    if (limit >= 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    return prepareBound(sql, bound);
}

// Uses the same conditions as select, so it counts the rows a select returns.
qint64 Table::countRows()
{
    QVariantMap bound;
    const QString conditions = selectConditions(bound);
    QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(qualifiedName());
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions;
    Statement st = prepareBound(sql, bound);
    return st.step() ? st.integer(0) : -1;
}

// ?1 to ?n follow the definition's fields; values may be fewer, and SQLite treats an unbound
// parameter as NULL.
qint64 Table::insertRecord(const std::vector<QVariant>& values)
{
    const TableDef& def = info().def;
    QStringList columns, marks;
    for (size_t i = 0; i < def.fields.size(); ++i) {
        columns << quoteName(def.fields[i].name);
        marks << QStringLiteral("?%1").arg(i + 1);
    }
    Statement st = m_database->prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(qualifiedName(), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (size_t i = 0; i < values.size(); ++i)
        st.bind(int(i) + 1, values[i]);
    st.execute();
    return sqlite3_last_insert_rowid(m_database->handle());
}

// Only changed fields are set, numbered without gaps: fields a, b, c with changed {false, true,
// true} give b = ?1, c = ?2 and WHERE rowid = ?3.
void Table::updateRecord(qint64 id, const std::vector<QVariant>& values, const std::vector<bool>& changed)
{
    const TableDef& def = info().def;
    QStringList sets;
    std::vector<size_t> which;
    for (size_t i = 0; i < def.fields.size(); ++i) {
        if (!changed[i])
            continue;
        which.push_back(i);
        sets << QStringLiteral("%1 = ?%2").arg(quoteName(def.fields[i].name)).arg(which.size());
    }
    Statement st = m_database->prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                                           .arg(qualifiedName(), sets.join(QStringLiteral(", ")))
                                           .arg(which.size() + 1));
    for (size_t k = 0; k < which.size(); ++k)
        st.bind(int(k) + 1, values[which[k]]);
    st.bind(int(which.size()) + 1, id);
    st.execute();
}

void Table::deleteRecordById(qint64 id)
{
    Statement st =
        m_database->prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(qualifiedName()));
    st.bind(1, id);
    st.execute();
}

// There is no WHERE, so filter, range and master are ignored. An open table reloads from record id
// 0 afterwards.
void Table::emptyTable()
{
    if (isOpen())
        checkBrowseMode();
    m_database->execute(QStringLiteral("DELETE FROM %1").arg(qualifiedName()));
    if (isOpen())
        reload(0);
}

// Compares the loaded row with key over the leading min(key, keys) fields, each value coerced to
// its field's type. Keys (a, b) and key {5} give 0 for any row with a = 5.
int Table::compareKey(int row, const std::vector<FieldDef>& keys, const QVariantList& key) const
{
    for (qsizetype i = 0; i < key.size() && i < qsizetype(keys.size()); ++i) {
        const FieldDef& k = keys[size_t(i)];
        const QVariant have = valueAt(row, fieldIndex(k.name));
        const QVariant want = coerceSearchValue(k, key[i]);
        if (have.isNull() || want.isNull()) {
            // Nulls are lowest; two nulls count as equal and the next field decides.
            if (have.isNull() != want.isNull())
                return have.isNull() ? -1 : 1; // nulls sort first, as in the index
            continue;
        }
        if (const int c = compareValues(k.type, have, want); c != 0)
            return c;
    }
    return 0;
}

// The first row whose key is not below key (the rows are in key order), found in SQL from the
// index rather than by reading the rows: recordCount() when every row is below it. Only a few rows
// are read, to check the answer against the order kept; -1 when SQL cannot tell (a key of no
// declared type orders otherwise, or the rows changed since they were read), and the rows are walked.
int Table::firstRowNotBelow(const std::vector<FieldDef>& keys, const QVariantList& key)
{
    const int rows = recordCount();
    const qsizetype n = std::min(key.size(), qsizetype(keys.size()));
    // With no rows or no fields to compare, the answer is row 0.
    if (rows == 0 || n == 0)
        return 0;
    // A key of no declared type orders otherwise in SQL, so the caller walks the rows.
    if (!canReadRecord())
        return -1;
    QVariantMap bound;
    const QString conditions = selectConditions(bound);
    // Lexicographic "not below", nulls lowest as in the index.
    QStringList alternatives, equal;
    // Key {5, 'x'} on (a, b) gives (a > :nal_k0) OR (a = :nal_k0 AND b > :nal_k1) OR (a = :nal_k0
    // AND b = :nal_k1).
    for (qsizetype i = 0; i < n; ++i) {
        const FieldDef& k = keys[size_t(i)];
        const QString expr = keyExpression(k);
        const QVariant want = coerceSearchValue(k, key[i]);
        const QString name = QStringLiteral("nal_k%1").arg(i);
        QStringList above = equal;
        // Since nulls are lowest, a null wanted value makes "above" IS NOT NULL and "equal" IS
        // NULL, with nothing bound for it.
        above << (want.isNull() ? expr + QStringLiteral(" IS NOT NULL")
                                : expr + QStringLiteral(" > :") + name);
        alternatives << QLatin1Char('(') + above.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        equal << (want.isNull() ? expr + QStringLiteral(" IS NULL") : expr + QStringLiteral(" = :") + name);
        if (!want.isNull())
            bound.insert(name, want);
    }
    alternatives << QLatin1Char('(') + equal.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    QStringList order;
    for (const auto& k : keys)
        order << keyExpression(k);
    // Same order as select, so LIMIT 1 finds the first such row in the order the rows were loaded.
    order << QStringLiteral("rowid");
    QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE ").arg(qualifiedName());
    if (!conditions.isEmpty())
        sql += QLatin1Char('(') + conditions + QStringLiteral(") AND ");
    sql += QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QStringLiteral(") ORDER BY ") +
           order.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT 1");
    Statement st = prepareBound(sql, bound);
    // No match means every row is below the key, so the answer is the end. A negative row from
    // rowOfRecord means the id is not among the loaded rows.
    const int row = st.step() ? rowOfRecord(st.integer(0)) : rows;
    if (row < 0)
        return -1;
    // The answer is kept only as a true boundary of the loaded rows: this row is not below the key
    // and the one before it is.
    const bool notBelow = row == rows || compareKey(row, keys, key) >= 0;
    const bool belowBefore = row == 0 || compareKey(row - 1, keys, key) < 0;
    return notBelow && belowBefore ? row : -1;
}

bool Table::findKey(const QVariantList& key)
{
    requireBrowseOrOpen();
    checkBrowseMode();
    const auto keys = keyFieldDefs();
    // The boundary row holds the key only if it exists and compares equal; it is then the first
    // equal row in the order.
    if (const int row = firstRowNotBelow(keys, key); row >= 0) {
        if (row == recordCount() || compareKey(row, keys, key) != 0)
            return false;
        setCurrentRow(row);
        return true;
    }
    for (int r = 0; r < recordCount(); ++r) {
        if (compareKey(r, keys, key) == 0) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

void Table::findNearest(const QVariantList& key)
{
    requireBrowseOrOpen();
    checkBrowseMode();
    const auto keys = keyFieldDefs();
    if (const int row = firstRowNotBelow(keys, key); row >= 0) {
        // At the end every row is below the key, so the last record is taken; an empty table stays
        // where it is.
        if (row < recordCount())
            setCurrentRow(row);
        else if (!isEmpty())
            last();
        return;
    }
    // Walks the rows for the first one at or above the key, else takes the last.
    for (int r = 0; r < recordCount(); ++r) {
        if (compareKey(r, keys, key) >= 0) {
            setCurrentRow(r);
            return;
        }
    }
    if (!isEmpty())
        last();
}

} // namespace nalvor::db
