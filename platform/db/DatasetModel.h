// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>
#include <vector>

namespace nalvor::db {

// Shows a dataset in a Qt item view: one row per record, one column per configured field.
// Editing a cell edits the dataset's record (edit, set value); the form posts it. A record being
// inserted is the last row until it is posted or cancelled; its cells edit the new record. Posted,
// it enters as a row at its place and the last row goes, handing its persistent indexes (a view's
// current cell) to the record's row.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString field;
        QString title;                                  // empty: the field name
        std::function<QString(const QVariant&)> format; // empty: the default text of the value
        bool readOnly = false;
    };

    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    // No columns configured: every field of the dataset, titled by its name.
    void setColumns(std::vector<Column> columns);
    int fieldIndexOfColumn(int column) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    static QString defaultText(const QVariant& value, FieldType type);
    int insertRow() const; // the row of the record being inserted, -1 when none

private:
    const Column* column(int c) const;
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowChanged(int row);

    QPointer<Dataset> m_dataset;
    std::vector<Column> m_columns;
    bool m_showsInsertRow = false;
    bool m_recordTakesInsertRow = false; // a posted new record lands where it was edited
};

} // namespace nalvor::db
