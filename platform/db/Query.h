// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Database.h"
#include "db/Dataset.h"

#include <QVariantMap>

namespace nalvor::db {

// SQL with named parameters (":name"). open() reads the rows of a SELECT into a read-only dataset;
// execSql() runs statements that change data, several separated by ';' if need be, and returns the
// number of rows they changed.
class Query : public Dataset
{
    Q_OBJECT

public:
    explicit Query(Database* database = nullptr, QObject* parent = nullptr);

    void setDatabase(Database* database) { m_database = database; }
    void setSql(const QString& sql); // only while closed
    const QString& sql() const { return m_sql; }

    void setParam(const QString& name, const QVariant& value); // name without the colon
    QVariant param(const QString& name) const;
    void clearParams() { m_params.clear(); }

    int execSql();

protected:
    std::vector<FieldDef> describeFields() override;
    Statement prepareSelect() override;
    bool hasRecordIds() const override { return false; }

private:
    Statement prepareBound(const QString& sql) const;

    Database* m_database = nullptr;
    QString m_sql;
    QVariantMap m_params;
};

} // namespace nalvor::db
