// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/DatasetModel.h"

#include "db/Statement.h"

#include <exception>

namespace nalvor::db {

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset)
{
    connect(dataset, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // A record being inserted shows as one more row at the end until it is posted or cancelled.
    connect(dataset, &Dataset::stateChanged, this, [this] {
        const bool inserting = m_dataset->state() == Dataset::State::Insert;
        if (inserting == m_showsInsertRow)
            return;
        if (inserting) {
            const int row = m_dataset->recordCount();
            beginInsertRows({}, row, row);
            m_showsInsertRow = true;
            endInsertRows();
            return;
        }
        // A cancelled new record, or one the dataset does not show once posted, goes with a reset:
        // the grid's current cell must not step onto a neighbour (and move the record) meanwhile.
        beginResetModel();
        m_showsInsertRow = false;
        endResetModel();
    });
    connect(dataset, &Dataset::rowAboutToBeInserted, this, &DatasetModel::rowAboutToBeInserted);
    connect(dataset, &Dataset::rowInserted, this, &DatasetModel::rowInserted);
    connect(dataset, &Dataset::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(dataset, &Dataset::rowRemoved, this, [this] { endRemoveRows(); });
    connect(dataset, &Dataset::rowAboutToBeMoved, this,
            [this](int from, int to) { beginMoveRows({}, from, from, {}, to > from ? to + 1 : to); });
    connect(dataset, &Dataset::rowMoved, this, [this] { endMoveRows(); });
    connect(dataset, &Dataset::rowValuesChanged, this, &DatasetModel::rowChanged);
    connect(dataset, &Dataset::currentValuesChanged, this, [this] {
        const int row = m_showsInsertRow ? insertRow() : m_dataset->currentRow();
        if (row >= 0)
            rowChanged(row);
    });
}

// Qt keeps a model's persistent indexes (a view's current cell and selection, a screen reader's
// cells) in a hash table keyed by row, column and internal id, and updates each one whose row
// shifts when a row enters, leaves or moves. Its hash of row and column alone gives neighbouring
// cells neighbouring values (past 16 columns, equal ones), which the table files in long runs that
// every update then searches: a row entering above 5,000 rows whose cells were all held took
// minutes. An internal id that scatters the cells keeps each update a short hash lookup.
QModelIndex DatasetModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    quint64 h = (quint64(quint32(row)) << 32) | quint32(column);
    h = (h ^ (h >> 33)) * 0xff51afd7ed558ccdULL;
    h = (h ^ (h >> 33)) * 0xc4ceb9fe1a85ec53ULL;
    return createIndex(row, column, quintptr(h ^ (h >> 33)));
}

// A posted new record enters at its place, and the row it was edited in goes: the views are told of
// the row where it lands (not of a move past every row between). What held the edited row (a view's
// current cell, its selection) goes to the record's row, so no view falls onto a neighbour. A record
// that lands after the last simply takes the row it was edited in.
void DatasetModel::rowAboutToBeInserted(int row)
{
    m_recordTakesInsertRow = row == insertRow();
    if (!m_recordTakesInsertRow)
        beginInsertRows({}, row, row);
}

void DatasetModel::rowInserted(int row)
{
    if (m_recordTakesInsertRow) {
        m_recordTakesInsertRow = false;
        m_showsInsertRow = false;
        rowChanged(row);
        return;
    }
    endInsertRows();
    if (!m_showsInsertRow)
        return;
    const int edited = insertRow();
    for (int c = 0; c < columnCount(); ++c)
        changePersistentIndex(index(edited, c), index(row, c));
    beginRemoveRows({}, edited, edited);
    m_showsInsertRow = false;
    endRemoveRows();
}

void DatasetModel::rowChanged(int row)
{
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DatasetModel::setColumns(std::vector<Column> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

const DatasetModel::Column* DatasetModel::column(int c) const
{
    if (m_columns.empty() || c < 0 || c >= int(m_columns.size()))
        return nullptr;
    return &m_columns[size_t(c)];
}

int DatasetModel::fieldIndexOfColumn(int c) const
{
    if (!m_dataset || !m_dataset->isOpen())
        return -1;
    if (const Column* col = column(c))
        return m_dataset->fieldIndex(col->field);
    return c < m_dataset->fieldCount() ? c : -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataset || !m_dataset->isOpen())
        return 0;
    return m_dataset->recordCount() + (m_showsInsertRow ? 1 : 0);
}

int DatasetModel::insertRow() const
{
    return m_showsInsertRow ? m_dataset->recordCount() : -1;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataset)
        return 0;
    if (!m_columns.empty())
        return int(m_columns.size());
    return m_dataset->isOpen() ? m_dataset->fieldCount() : 0;
}

QString DatasetModel::defaultText(const QVariant& value, FieldType type)
{
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::Date:
        return toStoredDate(value.toDate());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("Y") : QStringLiteral("N");
    case FieldType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    const int f = fieldIndexOfColumn(index.column());
    if (f < 0 || !index.isValid())
        return {};
    // A row not kept in memory is fetched as it is painted; when that fails (the database closed or
    // detached under the grid) the cell is shown empty rather than the paint raising an error.
    QVariant v;
    try {
        v = index.row() == insertRow() ? m_dataset->value(f) : m_dataset->valueAt(index.row(), f);
    } catch (const std::exception&) {
        return {};
    }
    if (role == Qt::EditRole)
        return v;
    if (role != Qt::DisplayRole)
        return {};
    const Column* col = column(index.column());
    if (col && col->format)
        return col->format(v);
    return defaultText(v, m_dataset->fieldDef(f).type);
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (const Column* col = column(section))
        return col->title.isEmpty() ? col->field : col->title;
    const int f = fieldIndexOfColumn(section);
    return f >= 0 ? QVariant(m_dataset->fieldDef(f).name) : QVariant();
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    const int f = fieldIndexOfColumn(index.column());
    const Column* col = column(index.column());
    if (f >= 0 && m_dataset->canModify() && !m_dataset->isCalculated(f) && !(col && col->readOnly))
        result |= Qt::ItemIsEditable;
    return result;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int f = fieldIndexOfColumn(index.column());
    if (role != Qt::EditRole || f < 0 || !(flags(index) & Qt::ItemIsEditable))
        return false;
    if (index.row() != insertRow()) {
        m_dataset->setCurrentRow(index.row());
        m_dataset->edit();
    }
    m_dataset->setValue(f, value);
    return true;
}

} // namespace nalvor::db
