// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A dataset: rows with typed fields, a current record and a state (browse, insert, edit), the
// events the forms hang their logic on, and the editing cycle insert/edit -> set fields -> post or
// cancel. Table and Query fill it; DatasetModel shows it in a grid.
//
// A dataset that can fetch a record by its id (a table) holds only the record ids of its rows, in
// their order. When it can count its rows cheaply it reads, as it opens, only that count and the ids
// of the first and the last window of rows, and the other ids the first time a row between them (or
// a write, or a search) needs them; otherwise it reads every id as it opens. The rows themselves are
// fetched as they are needed, in windows of consecutive rows (column by column, in typed vectors),
// with their calculated fields computed as they are fetched. A few windows are kept, the least
// recently used going first, so a walk over every row streams through them. A dataset that cannot
// (a query) reads every row when it opens.
//
// A post or delete changes only the row of the record written: it is read again by its record id
// with the dataset's own select and moved to where a fresh read would put it, found by a binary
// search on the order's fields (or it leaves, or enters, the rows the dataset shows); the windows
// kept follow it. A dataset that cannot read one record, or a write that changed other rows of its
// table too, reads every row (or every record id) again.

#include "db/ColumnStore.h"
#include "db/Schema.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nalvor::db {

class Dataset;
class Statement;

// A field of the current record, by position or name; cheap to copy.
class Field
{
public:
    Field(Dataset* dataset, int index) : m_dataset(dataset), m_index(index) {}

    int index() const { return m_index; }
    const QString& name() const;
    FieldType type() const;
    int size() const; // width of a text field
    bool isCalculated() const;

    QVariant value() const; // null when the field is null
    bool isNull() const;
    // Nulls read as empty text, 0, no date and false.
    QString asString() const;
    double asFloat() const;
    int asInteger() const;
    QDate asDate() const;
    bool asBoolean() const;
    QVariant oldValue() const; // the value before the current edit began

    void setValue(const QVariant& value) const;
    void clear() const { setValue(QVariant()); }

private:
    Dataset* m_dataset;
    int m_index;
};

struct DatasetEvents
{
    using Handler = std::function<void(Dataset&)>;
    Handler beforeOpen, afterOpen, beforeClose, afterClose;
    Handler beforeInsert, afterInsert, onNewRecord;
    Handler beforeEdit, afterEdit;
    Handler beforePost, afterPost;
    Handler beforeCancel, afterCancel;
    Handler beforeDelete, afterDelete;
    Handler beforeScroll, afterScroll;
    Handler onCalcFields; // fills the calculated fields of the record being calculated
    // Before a field takes a new value (already converted to the field's type); throwing refuses it
    // and the field keeps its value.
    std::function<void(Dataset&, const QString& field, const QVariant& value)> onFieldValidate;
    std::function<void(Dataset&, const QString& field)> onFieldChange;
    // When set, post() hands it the write of the record (its INSERT or UPDATE) instead of running it,
    // so a form can store rows of its own before and after it in one transaction: the handler opens
    // a Transaction, calls write() exactly once and commits. Meanwhile the dataset is still inserting
    // or editing: value() is what is being saved, oldValue() what was there. When the handler throws,
    // the post fails as a refused write does (state and values kept); its uncommitted transaction
    // takes back whatever was written.
    std::function<void(Dataset&, const std::function<void()>& write)> aroundWrite;
    // The same for deleteRecord(): the handler is handed the delete of the current record, so rows
    // that belong to it go in the same transaction. When it throws, the record stays.
    std::function<void(Dataset&, const std::function<void()>& remove)> aroundDelete;
};

class Dataset : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Inactive,
        Browse,
        Insert,
        Edit
    };

    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    DatasetEvents events;

    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    // Reads the rows again and stays on the same record when it is still there.
    void refresh();
    State state() const { return m_state; }

    // Navigation. Moving while a record is being edited posts it first.
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return rowCount() == 0; }
    int recordCount() const { return rowCount(); }
    int currentRow() const { return m_row; } // -1 when empty
    void setCurrentRow(int row);
    qint64 recordId() const; // the stable id of the current record, 0 when none

    // While controls are disabled, what follows currentRowChanged (field binders, grids, record
    // counts) is not told of each move, so a walk over the records does not redraw a window at
    // every record; afterwards it is told once, of the record then current. The calls nest: the
    // last enableControls() ends the scope. Datasets linked to this one (a detail following its
    // master) and the scroll events follow every move regardless.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

    enum LocateOption
    {
        CaseInsensitive = 1,
        PartialKey = 2
    };
    // Moves to the first record whose fields equal the values; false (and no move) when none does.
    bool locate(const QStringList& fields, const QVariantList& values, int options = 0);

    // Fields: the stored ones in physical order, then the calculated ones.
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef& fieldDef(int index) const { return m_fields[size_t(index)]; }
    int fieldIndex(const QString& name) const; // -1 when absent, case-insensitive
    Field field(int index);
    Field fieldByName(const QString& name); // throws DbError(NoSuchField)
    bool isCalculated(int index) const { return index >= m_storedFieldCount; }

    QVariant value(int index) const;
    QVariant value(const QString& name) const { return value(requireField(name)); }
    void setValue(int index, const QVariant& value);
    void setValue(const QString& name, const QVariant& v) { setValue(requireField(name), v); }
    QVariant oldValue(int index) const;
    QVariant valueAt(int row, int index) const; // any row, for grids

    // Calculated fields are declared before the dataset opens; onCalcFields sets them with
    // setValue while a record is being calculated.
    void addCalculatedField(const FieldDef& field);
    // Typed reads and writes for onCalcFields: a row calculated while the rows are read goes
    // straight to its columns, without a QVariant per cell. Nulls read as 0, false and empty text;
    // outside a row calculation they act as value() and setValue().
    double floatValue(int index) const;
    bool booleanValue(int index) const;
    QString textValue(int index) const;
    void setCalculatedFloat(int index, double value);
    void setCalculatedBoolean(int index, bool value);
    void setCalculatedText(int index, const QString& value);

    // Editing.
    virtual bool canModify() const { return false; }
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    void checkBrowseMode(); // posts a pending insert or edit

    // Converts a value to the type a field stores, or throws DbError when it does not fit.
    static QVariant coerce(const FieldDef& field, const QVariant& value);
    // The same for a value searched for: a text is taken whole, whatever the field's width (a text
    // longer than the field simply matches nothing).
    static QVariant coerceSearchValue(const FieldDef& field, const QVariant& value);
    // Orders two values (neither null) of a field's type: texts without regard to case unless
    // caseSensitive, dates by date, numbers by value. Negative, 0 or positive.
    static int compareValues(FieldType type, const QVariant& a, const QVariant& b,
                             bool caseSensitive = false);

    // How many rows a window fetched holds and how many windows are kept at most (a dataset that
    // fetches by record id only); the rows kept are dropped. The default suits a grid's page.
    void setFetchWindow(int rows, int windows);
    // The rows held in memory now: every row, or those of the windows kept.
    int cachedRows() const;

Q_SIGNALS:
    void rowsReset();                // rows were read again (open, refresh, close)
    void currentRowChanged(int row); // the current record moved (or was re-read); for controls
    // The same, told at every move even while controls are disabled: for datasets following this one.
    void currentRecordMoved(int row);
    void stateChanged();
    void currentValuesChanged(); // a field of the record being edited changed
    // The row of one record changed after a write of it; each pair brackets the change, as an item
    // model needs. A move's to is the row's place once moved.
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowAboutToBeMoved(int from, int to);
    void rowMoved(int from, int to);
    void rowValuesChanged(int row);

protected:
    // Subclasses describe and fetch rows: the statement's columns are the stored fields in order
    // followed by the record id.
    virtual std::vector<FieldDef> describeFields() = 0;
    virtual Statement prepareSelect() = 0;
    virtual qint64 insertRecord(const std::vector<QVariant>& values);
    virtual void updateRecord(qint64 id, const std::vector<QVariant>& values,
                              const std::vector<bool>& changed);
    virtual void deleteRecordById(qint64 id);
    // Called before rows are read; a detail dataset re-reads its master's key here.
    virtual void beforeLoad() {}
    // The number of rows prepareSelect() will return, to size the columns before reading them;
    // -1 when it is not known cheaply.
    virtual qint64 countRows() { return -1; }
    // Whether the select statement ends with a record id column (tables do, queries do not).
    virtual bool hasRecordIds() const { return true; }
    // Fetching rows by record id. canFetchRecords: whether the two below are given.
    // prepareSelectIds: the record ids of the rows, in their order. prepareFetchRecord: the stored
    // fields and the record id of the record whose id is bound to ?1 (no row when there is none).
    virtual bool canFetchRecords() const { return false; }
    virtual Statement prepareSelectIds();
    virtual Statement prepareFetchRecord();
    // Whether countRows() answers without reading the rows (no condition limits them), and the ids
    // of the first (or, with fromEnd, the last) rows, at most limit of them, the last ones in
    // reverse order. A dataset that counts cheaply gives prepareEndIds.
    virtual bool countsCheaply() const { return false; }
    virtual Statement prepareEndIds(bool fromEnd, int limit);
    // Reading one record again after a write. canReadRecord: whether the three below are given.
    // prepareSelectRecord: the select limited to one record id (no row when the record does not
    // belong to the dataset). orderFields: the fields the rows are ordered by, ascending, nulls
    // first, texts without regard to case; ties go by record id. tableWrites: a count of the rows
    // written to the dataset's table, which grows by one for the write of one record.
    virtual bool canReadRecord() const { return false; }
    virtual Statement prepareSelectRecord(qint64 id);
    virtual std::vector<int> orderFields() const { return {}; }
    virtual quint64 tableWrites() const { return 0; }

    void requireBrowseOrOpen() const;
    int requireField(const QString& name) const;
    void reload(qint64 keepId);
    // The row of the record with this id among the rows shown, -1 when it is not one of them.
    int rowOfRecord(qint64 id) const;

private:
    // Consecutive rows from first, the fields of each in typed columns.
    struct RowWindow
    {
        int first = 0;
        int rows = 0;
        quint64 used = 0;
        std::vector<ColumnStore> columns;
    };

    int rowCount() const { return m_idsPartial ? m_partialRows : int(m_ids.size()); }
    void loadRows();
    void loadIds();
    // The record id of a row; reads the ids not read yet when the row is one of them.
    qint64 idAt(int row) const;
    // Reads the ids not read yet, so every row has its id.
    void readAllIds() const;
    bool idsKnown(int first, int last) const; // rows first to last - 1
    // The fetch of one record by its id, ready to step: prepared once for the placement of a
    // written record.
    Statement& fetchOne(qint64 id) const;
    std::unique_ptr<RowWindow> newWindow(int first, std::shared_ptr<ColumnArena> arena = {}) const;
    void appendFetched(RowWindow& window, const Statement& st, bool found) const;
    void calculateRows(RowWindow& window, int from) const;
    RowWindow& windowOf(int row) const;
    RowWindow& fetchWindow(int row) const;
    QVariant cell(int row, int index) const;
    void calculateRow(RowWindow& window, int local);
    bool calculatingRow(int index) const;
    void settleOn(int row, int previousRow);
    void placeWrittenRecord(qint64 id, int oldRow);
    void insertRowAt(int row, qint64 id, const RowWindow& values);
    void eraseRowAt(int row);
    void replaceRowValues(int row, const RowWindow& values);
    void dropRow(int row);
    bool rowBefore(int row, const std::vector<QVariant>& key, qint64 id, const std::vector<int>& order) const;
    int orderedPlace(const std::vector<QVariant>& key, qint64 id, int skip,
                     const std::vector<int>& order) const;
    void moveTo(int row, bool fireEvents);
    void setState(State state);
    void beginEditing(State state, int insertRow);
    void fireScroll();
    void notifyCurrentRow();
    int fieldIndexIgnoringCase(const QString& name) const;
    void indexFieldNames();

    std::vector<FieldDef> m_fields;
    QHash<QString, int> m_fieldPositions; // the fields by their names as defined
    std::vector<FieldDef> m_calculated;
    int m_storedFieldCount = 0;
    // Every row's record id, in order. While m_idsPartial only the ids of the first m_headIds rows
    // are read, followed by those of the last m_tailIds rows, of m_partialRows rows in all.
    mutable std::vector<qint64> m_ids;
    mutable bool m_idsPartial = false;
    int m_headIds = 0;
    int m_tailIds = 0;
    int m_partialRows = 0;
    bool m_windowed = false; // rows fetched by record id; else one window holds every row
    int m_windowRows = 200;
    int m_windowLimit = 6;
    mutable std::vector<std::unique_ptr<RowWindow>> m_windows;
    mutable std::unique_ptr<Statement> m_fetchOne;
    mutable quint64 m_useClock = 0;
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;

    std::vector<QVariant> m_buffer; // the record being inserted or edited (all fields)
    std::vector<QVariant> m_old;    // its values before the edit
    std::vector<bool> m_changed;
    RowWindow* m_calcWindow = nullptr; // the row whose calculated fields are being computed
    int m_calcLocal = -1;
    bool m_inCalc = false;
    int m_controlsDisabled = 0;
    bool m_controlsBehind = false; // the current row moved while controls were disabled
};

// Disables a dataset's controls while it lives (none: does nothing), and enables them again however
// the scope ends.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(Dataset* dataset);
    ControlsDisabled(ControlsDisabled&& other) noexcept;
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(ControlsDisabled&&) = delete;
    ~ControlsDisabled();

private:
    QPointer<Dataset> m_dataset;
};

} // namespace nalvor::db
