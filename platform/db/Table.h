// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Database.h"
#include "db/Dataset.h"

#include <QPointer>
#include <QVariantMap>

#include <optional>

namespace nalvor::db {

// A table opened by name, in the order of one of its indexes (none: the order records were added).
// A filtered index shows only the records its filter passes. On top of that come an optional
// SQL-WHERE filter with bound parameters, a range on the index's key fields and a master link.
class Table : public Dataset
{
    Q_OBJECT

public:
    explicit Table(Database* database = nullptr, QObject* parent = nullptr);

    void setDatabase(Database* database);
    Database* database() const { return m_database; }

    void setTableName(const QString& name); // only while closed
    const QString& tableName() const { return m_tableName; }

    // Changes the order; an open table stays on the same record.
    void setIndexName(const QString& name);
    const QString& indexName() const { return m_indexName; }
    QStringList indexFields() const;

    // A condition in SQL-WHERE form over the table's fields; values go in as named parameters
    // (":name" in the text, "name" in the map), never into the text. Built from code only.
    void setFilter(const QString& where, const QVariantMap& params = {});
    const QString& filter() const { return m_filter; }
    void setFiltered(bool filtered);
    bool filtered() const { return m_filtered; }

    // Limits the records to index keys from start to end (both included); fewer values than key
    // fields compare only the leading fields.
    void setRange(const QVariantList& start, const QVariantList& end);
    void cancelRange();
    bool hasRange() const { return !m_rangeStart.isEmpty(); }

    // Shows only the records whose leading index key fields equal the master's current fields.
    void setMasterSource(Dataset* master, const QStringList& masterFields);
    void clearMasterSource();

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool canModify() const override { return !m_readOnly; }

    // Moves to the record with this index key; false when there is none.
    bool findKey(const QVariantList& key);
    // Moves to the first record whose index key is at or after this key (the last when none is).
    void findNearest(const QVariantList& key);

    // Deletes every record of the table (not only those shown).
    void emptyTable();

    const TableDef& definition() const;

protected:
    std::vector<FieldDef> describeFields() override;
    Statement prepareSelect() override;
    qint64 countRows() override;
    bool canFetchRecords() const override { return true; }
    Statement prepareSelectIds() override;
    Statement prepareFetchRecord() override;
    bool countsCheaply() const override;
    Statement prepareEndIds(bool fromEnd, int limit) override;
    bool canReadRecord() const override;
    Statement prepareSelectRecord(qint64 id) override;
    std::vector<int> orderFields() const override;
    quint64 tableWrites() const override;
    qint64 insertRecord(const std::vector<QVariant>& values) override;
    void updateRecord(qint64 id, const std::vector<QVariant>& values,
                      const std::vector<bool>& changed) override;
    void deleteRecordById(qint64 id) override;

private:
    const TableInfo& info() const;
    QString qualifiedName() const;
    const IndexDef* currentIndex() const;
    std::vector<FieldDef> keyFieldDefs() const;
    // The select's WHERE conditions (empty when none) and the values they bind.
    QString selectConditions(QVariantMap& bound) const;
    Statement prepareBound(const QString& sql, const QVariantMap& bound) const;
    Statement select(std::optional<qint64> onlyId, bool idsOnly = false, bool fromEnd = false,
                     int limit = -1);
    int compareKey(int row, const std::vector<FieldDef>& keys, const QVariantList& key) const;
    int firstRowNotBelow(const std::vector<FieldDef>& keys, const QVariantList& key);
    void reopenIfOpen();

    Database* m_database = nullptr;
    QString m_tableName;
    QString m_indexName;
    QString m_filter;
    QVariantMap m_filterParams;
    bool m_filtered = false;
    QVariantList m_rangeStart;
    QVariantList m_rangeEnd;
    QPointer<Dataset> m_master;
    QStringList m_masterFields;
    QMetaObject::Connection m_masterScroll;
    QMetaObject::Connection m_masterReset;
    bool m_readOnly = false;
};

} // namespace nalvor::db
