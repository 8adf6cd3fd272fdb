// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/Dataset.h"

#include "core/ScopeGuard.h"
#include "db/Collation.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nalvor::db {

namespace {

// The id of a row whose record was never found: fetching it finds nothing.
constexpr qint64 kNoRecord = std::numeric_limits<qint64>::min();

// Counts code points rather than UTF-16 units: each unit counts once unless it is a low surrogate,
// so a surrogate pair counts as one. For example, "a" followed by an emoji is 3 units but 2 code
// points. coerce uses this count to check the width of a text field.
qint64 codePointCount(const QString& s)
{
    qint64 n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!s.at(i).isLowSurrogate())
            ++n;
    }
    return n;
}

} // namespace

// ---- Field ------------------------------------------------------------------------------------

const QString& Field::name() const
{
    // A Field keeps only its dataset and position, and every accessor reads through to the
    // dataset. The answer therefore reflects the dataset's row and state at the time of the call,
    // not at the time the Field was made.
    return m_dataset->fieldDef(m_index).name;
}

FieldType Field::type() const
{
    return m_dataset->fieldDef(m_index).type;
}

int Field::size() const
{
    return m_dataset->fieldDef(m_index).width;
}

bool Field::isCalculated() const
{
    return m_dataset->isCalculated(m_index);
}

QVariant Field::value() const
{
    return m_dataset->value(m_index);
}

bool Field::isNull() const
{
    // This goes through value(), so it sees the row being calculated or the edit buffer, just as
    // value() does.
    return m_dataset->value(m_index).isNull();
}

QString Field::asString() const
{
    // Null gives an empty string. Dates take their stored text form. Floats use 15 significant
    // digits, so 0.1+0.2 prints as "0.3" rather than carrying its last binary digits. Booleans
    // become "True" or "False".
    const QVariant v = value();
    if (v.isNull())
        return {};
    switch (type()) {
    case FieldType::Date:
        return toStoredDate(v.toDate());
    case FieldType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

double Field::asFloat() const
{
    return value().toDouble();
}

int Field::asInteger() const
{
    const QVariant v = value();
    // std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Every other type
    // converts through QVariant::toInt.
    if (type() == FieldType::Float)
        return int(std::lround(v.toDouble()));
    return v.toInt();
}

QDate Field::asDate() const
{
    return value().toDate();
}

bool Field::asBoolean() const
{
    return value().toBool();
}

QVariant Field::oldValue() const
{
    return m_dataset->oldValue(m_index);
}

void Field::setValue(const QVariant& v) const
{
    m_dataset->setValue(m_index, v);
}

// ---- Dataset ---------------------------------------------------------------------------------

Dataset::Dataset(QObject* parent) : QObject(parent) {}

Dataset::~Dataset() = default;

void Dataset::open()
{
    // Opening an open dataset does nothing and fires no events.
    if (isOpen())
        return;
    if (events.beforeOpen)
        events.beforeOpen(*this);
    // Stored fields come first and calculated fields after them. From here on, an index below
    // m_storedFieldCount is a stored field, which appendFetched, post and the statement column
    // numbers all rely on.
    std::vector<FieldDef> fields = describeFields();
    m_storedFieldCount = int(fields.size());
    fields.insert(fields.end(), m_calculated.begin(), m_calculated.end());
    m_fields = std::move(fields);
    // The name index is built only once m_fields holds the calculated fields too.
    indexFieldNames();
    m_windows.clear();
    // Rows are fetched in windows only when records can be read by id. Otherwise loadRows reads
    // every row into one window.
    m_windowed = canFetchRecords() && hasRecordIds();
    // If loading or the first window's calculation throws, the guard clears what was set up.
    // m_state is still Inactive at that point, so the dataset stays closed.
    auto forget = qScopeGuard([this] {
        m_fields.clear();
        m_fieldPositions.clear();
        m_windows.clear();
        m_ids.clear();
        m_idsPartial = false;
    });
    loadRows();
    if (!isEmpty())
        windowOf(0); // the first rows are shown first; a calculation that fails, fails the open
    forget.dismiss();
    m_state = State::Browse;
    // On an empty dataset there is no current row (-1), and both bof and eof hold.
    m_row = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    if (events.afterOpen)
        events.afterOpen(*this);
    fireScroll();
}

void Dataset::close()
{
    if (!isOpen())
        return;
    if (events.beforeClose)
        events.beforeClose(*this);
    // Everything open() built is dropped, along with any unposted edit buffer; nothing is posted.
    m_state = State::Inactive;
    m_fields.clear();
    m_fieldPositions.clear();
    m_windows.clear();
    m_ids.clear();
    m_idsPartial = false;
    m_buffer.clear();
    m_old.clear();
    m_changed.clear();
    m_row = -1;
    m_bof = m_eof = true;
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    if (events.afterClose)
        events.afterClose(*this);
}

void Dataset::refresh()
{
    // A pending edit is posted first, then the rows are read again, staying on the same record
    // when it still exists (recordId gives 0 for no row).
    requireBrowseOrOpen();
    checkBrowseMode();
    reload(recordId());
}

void Dataset::loadRows()
{
    beforeLoad();
    m_windows.clear();
    // In windowed mode only the ids are read here; the values come later through fetchWindow.
    if (m_windowed) {
        loadIds();
        return;
    }
    // Reserving from a count spares the columns growing (and copying) step by step.
    const qint64 counted = countRows();
    // A negative count means the count is unknown, and the previous id count is used as the guess
    // instead. On a first open that guess is zero.
    const size_t expected = counted >= 0 ? size_t(counted) : m_ids.size();
    auto all = newWindow(0, std::make_shared<ColumnArena>());
    for (auto& c : all->columns)
        c.reserve(expected);
    m_ids.clear();
    m_idsPartial = false;
    m_ids.reserve(expected);
    Statement st = prepareSelect();
    // The record id is read from the column just after the stored fields.
    const int idColumn = m_storedFieldCount;
    const bool withIds = hasRecordIds();
    while (st.step()) {
        // Without record ids a row's id is its position plus one, so rows get 1, 2, 3 in read
        // order.
        m_ids.push_back(withIds ? st.integer(idColumn) : qint64(m_ids.size()) + 1);
        appendFetched(*all, st, true);
    }
    // In this mode every row is calculated at load time, because the single window holds all rows.
    calculateRows(*all, 0);
    m_windows.push_back(std::move(all));
}

void Dataset::loadIds()
{
    m_ids.clear();
    m_idsPartial = false;
    m_headIds = m_tailIds = 0;
    // A count of -1 (not cheap to count) skips both the partial path and the reservation.
    const qint64 counted = countsCheaply() ? countRows() : -1;
    // Rows beyond the first and the last window have their ids read when first needed.
    if (counted > 2 * qint64(m_windowRows) && counted <= std::numeric_limits<int>::max()) {
        m_ids.reserve(2 * size_t(m_windowRows));
        const auto readEnd = [this](bool fromEnd) {
            Statement st = prepareEndIds(fromEnd, m_windowRows);
            const size_t first = m_ids.size();
            while (m_ids.size() - first < size_t(m_windowRows) && st.step())
                m_ids.push_back(st.integer(0));
            if (fromEnd)
                std::reverse(m_ids.begin() + qsizetype(first), m_ids.end());
            return int(m_ids.size() - first);
        };
        m_headIds = readEnd(false);
        m_tailIds = readEnd(true);
        // If either end came back short, the table changed after the count. In that case every id
        // is read instead.
        if (m_headIds == m_windowRows && m_tailIds == m_windowRows) {
            m_partialRows = int(counted);
            m_idsPartial = true;
            return;
        }
        m_ids.clear();
        m_headIds = m_tailIds = 0;
    }
    if (counted > 0)
        m_ids.reserve(size_t(counted));
    Statement st = prepareSelectIds();
    while (st.step())
        m_ids.push_back(st.integer(0));
}

bool Dataset::idsKnown(int first, int last) const
{
    // last is exclusive, as fetchWindow passes it. The range is known when it lies wholly in the
    // head, or wholly from the first tail row (rowCount() - m_tailIds) onwards.
    return !m_idsPartial || last <= m_headIds || first >= rowCount() - m_tailIds;
}

qint64 Dataset::idAt(int row) const
{
    // With head 100, tail 100 and 10000 rows, row 9950 gives tailFirst 9900 and is found at index
    // 100 + 50 = 150. Any row in the middle reads every id first, after which rows index m_ids
    // directly.
    if (m_idsPartial) {
        if (row < m_headIds)
            return m_ids[size_t(row)];
        if (const int tailFirst = m_partialRows - m_tailIds; row >= tailFirst)
            return m_ids[size_t(m_headIds + row - tailFirst)];
        readAllIds();
    }
    return m_ids[size_t(row)];
}

// This is const, yet it replaces m_ids, so any id position taken before the call is stale
// afterwards.
void Dataset::readAllIds() const
{
    if (!m_idsPartial)
        return;
    std::vector<qint64> all;
    all.reserve(m_ids.size());
    {
        Statement st = const_cast<Dataset*>(this)->prepareSelectIds();
        while (st.step())
            all.push_back(st.integer(0));
    }
    const auto rows = size_t(m_partialRows);
    const auto head = size_t(m_headIds);
    const auto tail = size_t(m_tailIds);
    const auto tailIds = m_ids.begin() + qsizetype(head);
    // This is cleared before either branch, so both leave m_ids holding one id per row.
    m_idsPartial = false;
    if (all.size() == rows && std::equal(m_ids.begin(), tailIds, all.begin()) &&
        std::equal(tailIds, m_ids.end(), all.end() - qsizetype(tail))) {
        m_ids = std::move(all);
        return;
    }
    // The table was written since the rows were counted, and not through this dataset. The rows
    // read so far keep their records and the count stays what views were told; the rows between
    // take the records now found between them (rows left over show no record) until the dataset
    // is read again.
    const auto lastHead = std::find(all.begin(), all.end(), m_ids[head - 1]);
    const auto from =
        lastHead == all.end() ? all.begin() + qsizetype(std::min(head, all.size())) : lastHead + 1;
    const auto to = std::find(from, all.end(), m_ids[head]);
    std::vector<qint64> ids(m_ids.begin(), tailIds);
    ids.reserve(rows);
    for (qsizetype k = 0; k < qsizetype(rows - head - tail); ++k)
        ids.push_back(k < to - from ? *(from + k) : kNoRecord);
    ids.insert(ids.end(), tailIds, m_ids.end());
    m_ids = std::move(ids);
}

// One statement is prepared the first time and kept. Each call resets it and binds the id to
// parameter 1, so the caller steps it and resets it when done. The reference is valid until
// m_fetchOne is dropped, which placeWrittenRecord does when it finishes.
Statement& Dataset::fetchOne(qint64 id) const
{
    if (!m_fetchOne)
        m_fetchOne = std::make_unique<Statement>(const_cast<Dataset*>(this)->prepareFetchRecord());
    m_fetchOne->reset();
    m_fetchOne->bind(1, id);
    return *m_fetchOne;
}

// The window gets one column per field, in m_fields order, each typed as its field and all sharing
// the given arena.
std::unique_ptr<Dataset::RowWindow> Dataset::newWindow(int first, std::shared_ptr<ColumnArena> arena) const
{
    auto window = std::make_unique<RowWindow>();
    window->first = first;
    window->columns.reserve(m_fields.size());
    for (const auto& f : m_fields)
        window->columns.emplace_back(f.type, arena);
    return window;
}

// Adds a row to the window: the stored fields from the statement (nulls when not found), the
// calculated fields null until calculated.
void Dataset::appendFetched(RowWindow& window, const Statement& st, bool found) const
{
    for (int i = 0; i < m_storedFieldCount; ++i) {
        if (found)
            window.columns[size_t(i)].appendFrom(st, i);
        else
            window.columns[size_t(i)].appendNull();
    }
    for (size_t i = size_t(m_storedFieldCount); i < window.columns.size(); ++i)
        window.columns[i].appendNull();
    ++window.rows;
}

// The cache of rows is no part of the dataset's state: filling it calculates rows through the
// handlers, which are handed the dataset itself.
void Dataset::calculateRows(RowWindow& window, int from) const
{
    if (m_calculated.empty() || !events.onCalcFields)
        return;
    auto* self = const_cast<Dataset*>(this);
    for (int r = from; r < window.rows; ++r)
        self->calculateRow(window, r);
}

Dataset::RowWindow& Dataset::windowOf(int row) const
{
    // This is a linear search over the cached windows. A hit stamps the window with the use clock
    // that fetchWindow's eviction compares.
    for (const auto& w : m_windows) {
        if (row >= w->first && row < w->first + w->rows) {
            w->used = ++m_useClock;
            return *w;
        }
    }
    return fetchWindow(row);
}

// Fetches the window of rows around row by their record ids, making room by dropping the window
// used longest ago.
Dataset::RowWindow& Dataset::fetchWindow(int row) const
{
    // A non-windowed dataset keeps every row in its single window, so a miss there means the row
    // does not exist.
    if (!m_windowed || row < 0 || row >= rowCount())
        throw DbError(DbError::Kind::General, QStringLiteral("There is no row %1.").arg(row));
    // Windows start at multiples of the window size: with 100 rows per window, row 257 falls in
    // the window from row 200 up to 300, or up to the row count if that is smaller.
    const int first = row - row % m_windowRows;
    const int last = std::min(first + m_windowRows, rowCount());
    if (!idsKnown(first, last))
        readAllIds();
    auto window = newWindow(first);
    for (auto& c : window->columns)
        c.reserve(size_t(last - first));
    {
        Statement st = const_cast<Dataset*>(this)->prepareFetchRecord();
        for (int r = first; r < last; ++r) {
            st.bind(1, idAt(r));
            // A record that is not found, whether deleted since or kNoRecord, adds a row of nulls,
            // so the window keeps one row per row number.
            appendFetched(*window, st, st.step());
            st.reset();
        }
    }
    calculateRows(*window, 0);
    // Windows are evicted least recently used first. The window holding the row being calculated
    // is never erased, because calculateRow points into it. The loop then stops, and the cache may
    // exceed the limit.
    while (int(m_windows.size()) >= m_windowLimit) {
        auto oldest = std::min_element(m_windows.begin(), m_windows.end(),
                                       [](const auto& a, const auto& b) { return a->used < b->used; });
        if (oldest->get() == m_calcWindow)
            break;
        m_windows.erase(oldest);
    }
    window->used = ++m_useClock;
    m_windows.push_back(std::move(window));
    return *m_windows.back();
}

QVariant Dataset::cell(int row, int index) const
{
    const RowWindow& w = windowOf(row);
    // Rows in a window are numbered from its first row, so row 257 in the window from 200 is local
    // row 57.
    return w.columns[size_t(index)].get(size_t(row - w.first));
}

int Dataset::rowOfRecord(qint64 id) const
{
    // With head 100, tail 100 and 10000 rows, an id found at index 150 maps to row 9900 + 50 =
    // 9950. An id not among the ends leads to reading every id and searching them all. The result
    // is -1 when the id is absent.
    if (m_idsPartial) {
        const auto found = std::find(m_ids.begin(), m_ids.end(), id);
        if (const int i = int(found - m_ids.begin()); found != m_ids.end())
            return i < m_headIds ? i : m_partialRows - m_tailIds + (i - m_headIds);
        readAllIds();
    }
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    return it == m_ids.end() ? -1 : int(it - m_ids.begin());
}

void Dataset::setFetchWindow(int rows, int windows)
{
    // Both sizes are at least 1. Cached windows are dropped so that later fetches use the new
    // alignment; m_headIds and m_tailIds stay valid because they are counts, not the window size.
    m_windowRows = std::max(1, rows);
    m_windowLimit = std::max(1, windows);
    if (m_windowed)
        m_windows.clear();
}

int Dataset::cachedRows() const
{
    int rows = 0;
    // In non-windowed mode this is every row.
    for (const auto& w : m_windows)
        rows += w->rows;
    return rows;
}

void Dataset::reload(qint64 keepId)
{
    const int previousRow = m_row;
    loadRows();
    // An id of 0 means no record to keep, and the current row then stays near where it was.
    const int keepRow = keepId != 0 ? rowOfRecord(keepId) : -1;
    settleOn(keepRow, previousRow);
    Q_EMIT rowsReset();
    notifyCurrentRow();
}

// The current row after the rows changed: the kept record's row, else the nearest to where it was.
void Dataset::settleOn(int row, int previousRow)
{
    m_row = row;
    // With 5 rows and a previous row of 7, the current row becomes 4. eof holds only on an empty
    // dataset, and bof holds on row 0 or when there is no row.
    if (m_row < 0 && !isEmpty())
        m_row = std::clamp(previousRow, 0, rowCount() - 1);
    m_bof = m_row <= 0;
    m_eof = isEmpty();
}

Statement Dataset::prepareSelectRecord(qint64)
{
    // Each of these default readers ends in an error unless a subclass overrides it: the fetch and
    // end readers fall back to prepareSelectIds, which throws.
    throw DbError(DbError::Kind::General, QStringLiteral("This dataset cannot read one record."));
}

Statement Dataset::prepareSelectIds()
{
    throw DbError(DbError::Kind::General, QStringLiteral("This dataset cannot fetch its rows by record id."));
}

Statement Dataset::prepareFetchRecord()
{
    return prepareSelectIds();
}

Statement Dataset::prepareEndIds(bool, int)
{
    return prepareSelectIds();
}

// The written record enters at row: the windows after it move down one, the one it falls in takes it.
// Like the other steps that place a written record, it runs after post() or deleteRecord() read every
// id as it stood before the write: ids read afterwards would count this dataset's own write as one
// made behind its back.
void Dataset::insertRowAt(int row, qint64 id, const RowWindow& values)
{
    // m_ids must hold every id here, which post's readAllIds ensures. A row number is also a plain
    // index into m_ids.
    m_ids.insert(m_ids.begin() + row, id);
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        RowWindow& w = **it;
        // In non-windowed mode the single window starts at 0, so row == w.rows means adding after
        // its last row, and it still takes the record.
        const bool within = row >= w.first && (row < w.first + w.rows || (!m_windowed && row == w.rows));
        if (!within) {
            if (w.first > row)
                ++w.first;
            ++it;
            continue;
        }
        // A window that has grown by inserts to twice the window size is dropped rather than grown
        // further.
        if (m_windowed && w.rows >= 2 * m_windowRows) {
            it = m_windows.erase(it); // grown by inserts: fetched afresh when next needed
            continue;
        }
        // values holds one row at index 0. It is appended at the end and then moved to its local
        // place, so the column data before it is kept.
        for (size_t i = 0; i < w.columns.size(); ++i) {
            w.columns[i].appendNull();
            w.columns[i].set(size_t(w.rows), values.columns[i].get(0));
            w.columns[i].moveRow(size_t(w.rows), size_t(row - w.first));
        }
        ++w.rows;
        ++it;
    }
}

void Dataset::eraseRowAt(int row)
{
    // Windows after the row move up one. An emptied window is dropped only in windowed mode; the
    // single window of a non-windowed dataset stays even when empty.
    m_ids.erase(m_ids.begin() + row);
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        RowWindow& w = **it;
        if (row >= w.first && row < w.first + w.rows) {
            for (auto& c : w.columns)
                c.eraseRow(size_t(row - w.first));
            if (--w.rows == 0 && m_windowed) {
                it = m_windows.erase(it);
                continue;
            }
        } else if (w.first > row) {
            --w.first;
        }
        ++it;
    }
}

void Dataset::replaceRowValues(int row, const RowWindow& values)
{
    // Values are copied from row 0 of values into each cached window that holds the row.
    for (const auto& w : m_windows) {
        if (row < w->first || row >= w->first + w->rows)
            continue;
        for (size_t i = 0; i < w->columns.size(); ++i)
            w->columns[i].set(size_t(row - w->first), values.columns[i].get(0));
    }
}

// Removes the current record's row, which no longer belongs to the rows shown.
void Dataset::dropRow(int row)
{
    Q_EMIT rowAboutToBeRemoved(row);
    eraseRowAt(row);
    // The current row becomes the row that moved into the gap, or the new last row: removing row 9
    // of 10 leaves row 8 current.
    settleOn(-1, row);
    Q_EMIT rowRemoved(row);
}

// Whether row comes before the record of this key and id in the order a fresh read gives them. A
// row not kept in memory has only its order's fields read, by its id.
bool Dataset::rowBefore(int row, const std::vector<QVariant>& key, qint64 id,
                        const std::vector<int>& order) const
{
    std::vector<QVariant> values;
    values.reserve(order.size());
    const RowWindow* kept = nullptr;
    for (const auto& w : m_windows) {
        if (row >= w->first && row < w->first + w->rows)
            kept = w.get();
    }
    if (kept) {
        for (const int f : order)
            values.push_back(kept->columns[size_t(f)].get(size_t(row - kept->first)));
    } else {
        Statement& probe = fetchOne(idAt(row));
        const bool found = probe.step();
        for (const int f : order) {
            // A one-row ColumnStore turns the statement's column into the same QVariant a cached
            // column would give. A record that is not found yields nulls, which sort first.
            ColumnStore one(m_fields[size_t(f)].type);
            if (found)
                one.appendFrom(probe, f);
            else
                one.appendNull();
            values.push_back(one.get(0));
        }
        probe.reset();
    }
    for (size_t k = 0; k < order.size(); ++k) {
        const QVariant& va = values[k];
        const QVariant& vb = key[k];
        // Nulls sort before any value, and two nulls are equal here.
        if (va.isNull() || vb.isNull()) {
            if (va.isNull() != vb.isNull())
                return va.isNull();
            continue;
        }
        if (const int c = compareValues(m_fields[size_t(order[k])].type, va, vb); c != 0)
            return c < 0;
    }
    // Equal keys fall back to ascending id, so no two rows tie.
    return idAt(row) < id;
}

// Where the record of this key and id would stand among the rows, leaving out skip (-1: none).
int Dataset::orderedPlace(const std::vector<QVariant>& key, qint64 id, int skip,
                          const std::vector<int>& order) const
{
    // A record written again mostly keeps its place: its neighbours tell so without a search over
    // rows that may not be kept in memory.
    if (skip >= 0 && (skip == 0 || rowBefore(skip - 1, key, id, order)) &&
        (skip == rowCount() - 1 || !rowBefore(skip + 1, key, id, order)))
        return skip;
    int lo = 0;
    // Without skip, the search runs over the rows as if skip were removed. A middle at or past
    // skip reads the row after it: with 5 rows and skip 2, the middle 2 reads row 3. The result is
    // then the index the record takes after eraseRowAt(skip) and insertRowAt, as
    // placeWrittenRecord does them.
    int hi = rowCount() - (skip >= 0 ? 1 : 0);
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int other = skip >= 0 && mid >= skip ? mid + 1 : mid;
        if (rowBefore(other, key, id, order))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Reads the record written back (oldRow is its row, or -1 for a new record) and moves it to its
// place, entering or leaving the rows as the select now finds it. The current row is settled before
// each change is announced as done, so a view that reacts to it finds a valid record.
void Dataset::placeWrittenRecord(qint64 id, int oldRow)
{
    // The fetch of one record serves the whole placement, and no longer.
    const auto dropFetch = qScopeGuard([this] { m_fetchOne.reset(); });
    const std::vector<int> order = orderFields();
    // With no condition on the rows, the record belongs to them if it is there at all.
    std::optional<Statement> selected;
    // When rows cannot be counted cheaply, the record is read through prepareSelectRecord, so
    // whether it is found decides whether it belongs among the rows.
    if (!countsCheaply())
        selected.emplace(prepareSelectRecord(id));
    Statement& st = selected ? *selected : fetchOne(id);
    const int previousRow = m_row;
    // A record not found has left the rows: an old row is removed, and a new record simply is not
    // shown.
    if (!st.step()) {
        if (oldRow >= 0)
            dropRow(oldRow);
        else
            settleOn(-1, previousRow);
        notifyCurrentRow();
        return;
    }
    auto written = newWindow(-1);
    appendFetched(*written, st, true);
    st.reset(); // a statement kept for later holds no read open meanwhile
    // The written row is calculated too, so calculated fields in the order take part in placing
    // it.
    calculateRows(*written, 0);
    std::vector<QVariant> key;
    for (const int f : order)
        key.push_back(written->columns[size_t(f)].get(0));
    const int row = orderedPlace(key, id, oldRow, order);
    if (oldRow < 0) {
        Q_EMIT rowAboutToBeInserted(row);
        insertRowAt(row, id, *written);
        settleOn(row, previousRow);
        Q_EMIT rowInserted(row);
    } else {
        // Values are replaced in place first, so the row moved afterwards carries the new values
        // in every cached window.
        replaceRowValues(oldRow, *written);
        if (row != oldRow) {
            Q_EMIT rowAboutToBeMoved(oldRow, row);
            eraseRowAt(oldRow);
            insertRowAt(row, id, *written);
            settleOn(row, previousRow);
            Q_EMIT rowMoved(oldRow, row);
        } else {
            settleOn(row, previousRow);
        }
        Q_EMIT rowValuesChanged(row);
    }
    notifyCurrentRow();
}

void Dataset::calculateRow(RowWindow& window, int local)
{
    // While this context is set, value() and setValue read and write the window's row local. The
    // guard clears the context even if the handler throws.
    m_inCalc = true;
    m_calcWindow = &window;
    m_calcLocal = local;
    const auto done = qScopeGuard([this] {
        m_inCalc = false;
        m_calcWindow = nullptr;
        m_calcLocal = -1;
    });
    events.onCalcFields(*this);
}

void Dataset::requireBrowseOrOpen() const
{
    if (!isOpen())
        throw DbError(DbError::Kind::General, QStringLiteral("The dataset is not open."));
}

int Dataset::fieldIndex(const QString& name) const
{
    // Readers name fields as they are defined, many times a record: that is one hash lookup.
    if (const auto known = m_fieldPositions.constFind(name); known != m_fieldPositions.cend())
        return *known;
    return fieldIndexIgnoringCase(name);
}

int Dataset::fieldIndexIgnoringCase(const QString& name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Each field's name as defined leads to the first field of that name in any case, as the search
// ignoring case finds it.
void Dataset::indexFieldNames()
{
    m_fieldPositions.clear();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        // With fields "Name" and "NAME", only "Name" at position 0 is hashed. A lookup of "NAME"
        // misses the hash, and the case-insensitive scan also gives 0, so both spellings reach
        // field 0.
        if (fieldIndexIgnoringCase(m_fields[i].name) == int(i))
            m_fieldPositions.insert(m_fields[i].name, int(i));
    }
}

int Dataset::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(DbError::Kind::NoSuchField, QStringLiteral("Field %1 not found.").arg(name), name);
    return i;
}

Field Dataset::field(int index)
{
    if (index < 0 || index >= fieldCount())
        throw DbError(DbError::Kind::NoSuchField,
                      QStringLiteral("There is no field at position %1.").arg(index));
    return Field(this, index);
}

Field Dataset::fieldByName(const QString& name)
{
    return Field(this, requireField(name));
}

void Dataset::addCalculatedField(const FieldDef& field)
{
    // open() appends the calculated fields after the stored ones, so adding one later would leave
    // it out of m_fields.
    if (isOpen())
        throw DbError(DbError::Kind::General,
                      QStringLiteral("Calculated fields are declared before opening."));
    m_calculated.push_back(field);
}

bool Dataset::calculatingRow(int index) const
{
    // This is false during the recalculation that setValue runs, because m_calcWindow is null
    // there. The typed accessors then fall back to value() and setValue.
    return m_inCalc && m_calcWindow && index >= 0 && index < fieldCount();
}

double Dataset::floatValue(int index) const
{
    // The number is read straight from the column, without building a QVariant.
    if (calculatingRow(index))
        return m_calcWindow->columns[size_t(index)].number(size_t(m_calcLocal));
    return value(index).toDouble();
}

bool Dataset::booleanValue(int index) const
{
    if (calculatingRow(index))
        return m_calcWindow->columns[size_t(index)].number(size_t(m_calcLocal)) != 0.0;
    return value(index).toBool();
}

QString Dataset::textValue(int index) const
{
    if (calculatingRow(index))
        return m_calcWindow->columns[size_t(index)].text(size_t(m_calcLocal));
    return value(index).toString();
}

void Dataset::setCalculatedFloat(int index, double value)
{
    // The direct write is taken only for a finite value on a calculated Float field. Any other
    // case goes through setValue, whose coercion rejects, for example, NaN with a Constraint
    // error.
    if (calculatingRow(index) && isCalculated(index) && std::isfinite(value) &&
        m_fields[size_t(index)].type == FieldType::Float)
        m_calcWindow->columns[size_t(index)].setNumber(size_t(m_calcLocal), value);
    else
        setValue(index, value);
}

void Dataset::setCalculatedBoolean(int index, bool value)
{
    if (calculatingRow(index) && isCalculated(index) && m_fields[size_t(index)].type == FieldType::Boolean)
        m_calcWindow->columns[size_t(index)].setNumber(size_t(m_calcLocal), value ? 1.0 : 0.0);
    else
        setValue(index, value);
}

void Dataset::setCalculatedText(int index, const QString& value)
{
    // The width is compared in UTF-16 units, which is never fewer than the code points coerce
    // counts. Text passing here therefore always fits, and longer text is left to coerce's exact
    // check.
    if (calculatingRow(index) && isCalculated(index) && m_fields[size_t(index)].type == FieldType::Text &&
        value.size() <= m_fields[size_t(index)].width)
        m_calcWindow->columns[size_t(index)].setText(size_t(m_calcLocal), value);
    else
        setValue(index, value);
}

QVariant Dataset::value(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DbError(DbError::Kind::NoSuchField,
                      QStringLiteral("There is no field at position %1.").arg(index));
    // The order matters: the row being calculated comes first, then the edit buffer, then the
    // current row's cached cell. The setValue recalculation has no window, so it reads the buffer.
    if (m_inCalc && m_calcWindow)
        return m_calcWindow->columns[size_t(index)].get(size_t(m_calcLocal));
    if (m_state == State::Insert || m_state == State::Edit)
        return m_buffer[size_t(index)];
    if (m_row < 0)
        return {};
    return cell(m_row, index);
}

QVariant Dataset::valueAt(int row, int index) const
{
    // Only Edit shows the buffer in place of the row. An inserted record is not yet one of the
    // rows, so valueAt reads the cached row even while inserting.
    if (row == m_row && (m_state == State::Edit))
        return m_buffer[size_t(index)];
    if (row < 0 || row >= rowCount() || index < 0 || index >= fieldCount())
        return {};
    return cell(row, index);
}

QVariant Dataset::oldValue(int index) const
{
    // m_old is the snapshot taken by beginEditing, so this gives the value before any setValue in
    // the current edit or insert.
    if (m_state == State::Insert || m_state == State::Edit)
        return m_old[size_t(index)];
    return value(index);
}

QVariant Dataset::coerce(const FieldDef& field, const QVariant& v)
{
    // Invalid and null values both become a null QVariant, whatever the field type.
    if (!v.isValid() || v.isNull())
        return {};
    const bool isText = v.typeId() == QMetaType::QString;
    switch (field.type) {
    case FieldType::Text: {
        // The width counts code points, so a pair of surrogates uses one character of the width.
        const QString s = v.typeId() == QMetaType::QDate ? toStoredDate(v.toDate()) : v.toString();
        if (codePointCount(s) > field.width)
            throw DbError::tooLong(field.name, field.width);
        return s;
    }
    case FieldType::Date: {
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().isValid() ? v : QVariant();
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        const QDate d = fromStoredDate(s);
        if (!d.isValid())
            throw DbError(DbError::Kind::Constraint,
                          QStringLiteral("'%1' is not a valid date for field %2.").arg(s, field.name),
                          field.name);
        return d;
    }
    case FieldType::Float: {
        if (isText && v.toString().trimmed().isEmpty())
            return {};
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            throw DbError(DbError::Kind::Constraint,
                          QStringLiteral("The value of field %1 must be a number.").arg(field.name),
                          field.name);
        return d;
    }
    case FieldType::Smallint:
    case FieldType::Integer: {
        const qint64 lo = field.type == FieldType::Smallint ? kSmallintMin : kIntegerMin;
        const qint64 hi = field.type == FieldType::Smallint ? kSmallintMax : kIntegerMax;
        if (isText && v.toString().trimmed().isEmpty())
            return {};
        bool ok = false;
        // Text is trimmed before parsing. Any whole number in range is accepted, so "12.0" gives
        // 12, while "12.5" and values past the type's bounds throw outOfRange.
        const double d = isText ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        if (!ok || !std::isfinite(d) || d != std::floor(d) || d < double(lo) || d > double(hi))
            throw DbError::outOfRange(field.name, lo, hi);
        return int(d);
    }
    case FieldType::Boolean: {
        if (isText) {
            // Matching is done after trimming and upper-casing, so " yes" fails but " t" gives
            // true. Values that are not text convert through QVariant::toBool.
            const QString s = v.toString().trimmed().toUpper();
            if (s.isEmpty())
                return {};
            if (s == QLatin1String("Y") || s == QLatin1String("T") || s == QLatin1String("TRUE") ||
                s == QLatin1String("1"))
                return true;
            if (s == QLatin1String("N") || s == QLatin1String("F") || s == QLatin1String("FALSE") ||
                s == QLatin1String("0"))
                return false;
            throw DbError(DbError::Kind::NotBoolean,
                          QStringLiteral("The value of field %1 must be Y or N.").arg(field.name),
                          field.name);
        }
        return v.toBool();
    }
    case FieldType::Unknown:
        break;
    }
    return v;
}

QVariant Dataset::coerceSearchValue(const FieldDef& field, const QVariant& value)
{
    // Text fields are searched as Unknown, which skips the width check: a search value longer than
    // the field is passed through unchanged.
    if (field.type == FieldType::Text)
        return coerce(FieldDef{field.name, FieldType::Unknown, 0}, value);
    return coerce(field, value);
}

int Dataset::compareValues(FieldType type, const QVariant& a, const QVariant& b, bool caseSensitive)
{
    // Text and Unknown compare as strings, Dates by date, and every other type as a double, so
    // Booleans compare as 0 and 1. Callers use only the sign of the result.
    switch (type) {
    case FieldType::Text:
    case FieldType::Unknown:
        return caseSensitive ? a.toString().compare(b.toString()) : compareNoCase(a.toString(), b.toString());
    case FieldType::Date:
        return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    default:
        return a.toDouble() < b.toDouble() ? -1 : (b.toDouble() < a.toDouble() ? 1 : 0);
    }
}

void Dataset::setValue(int index, const QVariant& v)
{
    if (index < 0 || index >= fieldCount())
        throw DbError(DbError::Kind::NoSuchField,
                      QStringLiteral("There is no field at position %1.").arg(index));
    const FieldDef& def = m_fields[size_t(index)];
    // Inside a calculation, only calculated fields may be set. The value goes into the row being
    // calculated or, with no window, into the edit buffer, and no handlers or signals fire.
    if (m_inCalc) {
        if (!isCalculated(index))
            throw DbError(DbError::Kind::ReadOnly,
                          QStringLiteral("Field %1 cannot be changed while calculating.").arg(def.name),
                          def.name);
        const QVariant c = coerce(def, v);
        if (m_calcWindow) {
            m_calcWindow->columns[size_t(index)].set(size_t(m_calcLocal), c);
        } else {
            m_buffer[size_t(index)] = c;
        }
        return;
    }
    if (m_state != State::Insert && m_state != State::Edit)
        throw DbError(
            DbError::Kind::NotEditing,
            QStringLiteral("The record is not being edited: field %1 cannot be changed.").arg(def.name),
            def.name);
    if (isCalculated(index))
        throw DbError(DbError::Kind::ReadOnly, QStringLiteral("Field %1 is calculated.").arg(def.name),
                      def.name);
    // Coercion and the validate handler both run before the buffer changes, so a throw from either
    // leaves the field's old value.
    const QVariant value = coerce(def, v);
    if (events.onFieldValidate)
        events.onFieldValidate(*this, def.name, value);
    m_buffer[size_t(index)] = value;
    m_changed[size_t(index)] = true;
    if (events.onFieldChange)
        events.onFieldChange(*this, def.name);
    // Recalculation runs with m_inCalc set and no window, so handlers write the calculated fields
    // into the buffer. The rollback restores m_inCalc even if a handler throws.
    if (!m_calculated.empty() && events.onCalcFields) {
        const QScopedValueRollback<bool> calculating(m_inCalc, true);
        m_calcWindow = nullptr;
        events.onCalcFields(*this);
    }
    Q_EMIT currentValuesChanged();
}

qint64 Dataset::recordId() const
{
    // An inserted record has no id yet, and neither does a missing row: both give 0, which reload
    // treats as nothing to keep.
    if (m_state == State::Insert || m_row < 0)
        return 0;
    return idAt(m_row);
}

void Dataset::fireScroll()
{
    if (events.afterScroll)
        events.afterScroll(*this);
    notifyCurrentRow();
}

void Dataset::notifyCurrentRow()
{
    // currentRecordMoved is sent every time. currentRowChanged is held back while controls are
    // disabled, and then only remembered.
    Q_EMIT currentRecordMoved(m_row);
    if (m_controlsDisabled > 0)
        m_controlsBehind = true;
    else
        Q_EMIT currentRowChanged(m_row);
}

void Dataset::disableControls()
{
    ++m_controlsDisabled;
}

void Dataset::enableControls()
{
    // An unmatched enable is ignored. Only the enable that ends the last disable emits, and it
    // emits once, however many moves were held back.
    if (m_controlsDisabled == 0 || --m_controlsDisabled > 0 || !m_controlsBehind)
        return;
    m_controlsBehind = false;
    if (isOpen())
        Q_EMIT currentRowChanged(m_row);
}

ControlsDisabled::ControlsDisabled(Dataset* dataset) : m_dataset(dataset)
{
    // A null dataset makes the guard do nothing; a moved-from guard holds null and so does not
    // enable twice.
    if (m_dataset)
        m_dataset->disableControls();
}

ControlsDisabled::ControlsDisabled(ControlsDisabled&& other) noexcept : m_dataset(other.m_dataset)
{
    other.m_dataset = nullptr;
}

ControlsDisabled::~ControlsDisabled()
{
    if (m_dataset)
        m_dataset->enableControls();
}

void Dataset::moveTo(int row, bool fireEvents)
{
    if (fireEvents && events.beforeScroll)
        events.beforeScroll(*this);
    // The row is not checked here; callers choose an existing row and set bof and eof themselves.
    m_row = row;
    if (fireEvents)
        fireScroll();
}

void Dataset::first()
{
    requireBrowseOrOpen();
    checkBrowseMode();
    m_bof = true;
    m_eof = isEmpty();
    moveTo(isEmpty() ? -1 : 0, true);
}

void Dataset::last()
{
    requireBrowseOrOpen();
    checkBrowseMode();
    m_eof = true;
    m_bof = isEmpty();
    // On an empty dataset, rowCount() - 1 is -1, so there is no current row.
    moveTo(rowCount() - 1, true);
}

void Dataset::next()
{
    moveBy(1);
}

void Dataset::prior()
{
    moveBy(-1);
}

void Dataset::moveBy(int distance)
{
    requireBrowseOrOpen();
    checkBrowseMode();
    if (isEmpty()) {
        m_bof = m_eof = true;
        return;
    }
    // With 10 rows and row 8 current, moving by 5 targets row 13: eof is set and the row becomes
    // 9. If row 9 is already current, nothing moves and no scroll events fire. A distance of 0
    // only clears bof and eof.
    const int target = m_row + distance;
    if (distance > 0 && target > rowCount() - 1) {
        m_eof = true;
        m_bof = false;
        if (m_row != rowCount() - 1)
            moveTo(rowCount() - 1, true);
        return;
    }
    if (distance < 0 && target < 0) {
        m_bof = true;
        m_eof = false;
        if (m_row != 0)
            moveTo(0, true);
        return;
    }
    m_bof = m_eof = false;
    if (distance != 0)
        moveTo(target, true);
}

void Dataset::setCurrentRow(int row)
{
    requireBrowseOrOpen();
    // Choosing the current row again while browsing fires nothing. A row out of range is ignored,
    // though only after any pending edit has been posted.
    if (row == m_row && m_state == State::Browse && row >= 0) {
        m_bof = m_eof = false; // on a record: neither before the first nor past the last
        return;
    }
    checkBrowseMode();
    if (row < 0 || row >= rowCount())
        return;
    m_bof = m_eof = false;
    moveTo(row, true);
}

bool Dataset::locate(const QStringList& fields, const QVariantList& values, int options)
{
    requireBrowseOrOpen();
    checkBrowseMode();
    if (fields.size() != values.size())
        throw DbError(DbError::Kind::General, QStringLiteral("Locate needs one value per field."));
    std::vector<int> cols;
    std::vector<QVariant> wanted;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int c = requireField(fields[i]);
        cols.push_back(c);
        wanted.push_back(coerceSearchValue(m_fields[size_t(c)], values[i]));
    }
    // The options are bit flags, and both can be combined.
    const bool noCase = options & CaseInsensitive;
    const bool partial = options & PartialKey;
    // The scan runs from row 0 and the first match wins. In windowed mode, reading the cells
    // fetches windows as the scan reaches them.
    for (int r = 0; r < rowCount(); ++r) {
        bool match = true;
        for (size_t k = 0; k < cols.size() && match; ++k) {
            const QVariant have = cell(r, cols[k]);
            const QVariant& want = wanted[k];
            const FieldType type = m_fields[size_t(cols[k])].type;
            // A null search value matches only null. A null stored text matches an empty search
            // value.
            if (want.isNull()) {
                match = have.isNull();
            } else if (have.isNull()) {
                match = type == FieldType::Text && want.toString().isEmpty();
            } else if (partial && (type == FieldType::Text || type == FieldType::Unknown)) {
                const QString w = want.toString();
                // A partial key compares only as many leading characters as the key has, so "Smi"
                // matches "Smith".
                match = compareValues(type, have.toString().left(w.size()), w, !noCase) == 0;
            } else {
                match = compareValues(type, have, want, !noCase) == 0;
            }
        }
        if (match) {
            m_bof = m_eof = false;
            moveTo(r, true);
            return true;
        }
    }
    return false;
}

void Dataset::setState(State state)
{
    // Setting the same state again emits nothing.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void Dataset::beginEditing(State state, int)
{
    const size_t n = m_fields.size();
    m_changed.assign(n, false);
    if (state == State::Insert) {
        // An insert starts with every field null. An edit copies the current row, calculated
        // fields included. m_old keeps the starting values for oldValue.
        m_buffer.assign(n, QVariant());
    } else {
        m_buffer.resize(n);
        const RowWindow& w = windowOf(m_row);
        for (size_t i = 0; i < n; ++i)
            m_buffer[i] = w.columns[i].get(size_t(m_row - w.first));
    }
    m_old = m_buffer;
    setState(state);
}

void Dataset::insert()
{
    requireBrowseOrOpen();
    if (!canModify())
        throw DbError(DbError::Kind::ReadOnly, QStringLiteral("This dataset cannot be changed."));
    checkBrowseMode();
    if (events.beforeInsert)
        events.beforeInsert(*this);
    // The scroll events frame the move to the new record, which cancel answers with fireScroll
    // when it abandons an insert.
    if (events.beforeScroll)
        events.beforeScroll(*this);
    beginEditing(State::Insert, m_row);
    if (events.onNewRecord) {
        // If onNewRecord throws, the insert is cancelled, so the dataset is back in Browse when
        // the error leaves.
        auto undo = undoOnFailure([this] { cancel(); });
        events.onNewRecord(*this);
        undo.dismiss();
    }
    Q_EMIT currentValuesChanged();
    if (events.afterInsert)
        events.afterInsert(*this);
    if (events.afterScroll)
        events.afterScroll(*this);
}

void Dataset::append()
{
    insert();
}

void Dataset::edit()
{
    requireBrowseOrOpen();
    // Calling edit while already editing or inserting does nothing. On an empty dataset, edit
    // starts an insert instead.
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (isEmpty()) {
        insert();
        return;
    }
    if (!canModify())
        throw DbError(DbError::Kind::ReadOnly, QStringLiteral("This dataset cannot be changed."));
    if (events.beforeEdit)
        events.beforeEdit(*this);
    beginEditing(State::Edit, m_row);
    if (events.afterEdit)
        events.afterEdit(*this);
}

void Dataset::post()
{
    if (m_state != State::Insert && m_state != State::Edit)
        return;
    if (events.beforePost)
        events.beforePost(*this);
    // The buffer holds coerced values already; checking again catches values an event handler
    // placed with the wrong type.
    std::vector<QVariant> stored(m_buffer.begin(), m_buffer.begin() + m_storedFieldCount);
    for (int i = 0; i < m_storedFieldCount; ++i)
        stored[size_t(i)] = coerce(m_fields[size_t(i)], stored[size_t(i)]);
    // The ids as they stand before the write, where the written record is then placed among them.
    readAllIds();
    qint64 id = 0;
    bool written = false;
    quint64 rowsWritten = 0;
    const bool inserting = m_state == State::Insert;
    const bool incremental = canReadRecord() && hasRecordIds();
    const quint64 writesBefore = incremental ? tableWrites() : 0;
    // aroundWrite must call write exactly once: a second call throws, and not calling it throws
    // after the handler returns. If the write throws, the state and buffer remain, so the edit can
    // be posted again.
    const std::function<void()> write = [&] {
        if (written)
            throw DbError(DbError::Kind::General, QStringLiteral("The record was written already."));
        written = true;
        if (inserting) {
            id = insertRecord(stored);
            rowsWritten = 1;
        } else {
            id = idAt(m_row);
            std::vector<bool> changed(m_changed.begin(), m_changed.begin() + m_storedFieldCount);
            // An edit that changed no stored field writes nothing and leaves rowsWritten at 0.
            if (std::find(changed.begin(), changed.end(), true) != changed.end()) {
                updateRecord(id, stored, changed);
                rowsWritten = 1;
            }
        }
    };
    if (events.aroundWrite) {
        events.aroundWrite(*this, write);
        if (!written)
            throw DbError(DbError::Kind::General, QStringLiteral("The record was not written."));
    } else {
        write();
    }
    m_buffer.clear();
    m_old.clear();
    m_changed.clear();
    m_state = State::Browse;
    // The record is placed incrementally only when the table's write count rose by exactly the
    // rows this post wrote, meaning no other write came in between. An unchanged edit gives 0 ==
    // 0, so its record is simply read again. Any other difference reloads all rows.
    if (incremental && tableWrites() - writesBefore == rowsWritten)
        placeWrittenRecord(id, inserting ? -1 : m_row);
    else
        reload(id);
    Q_EMIT stateChanged();
    if (events.afterPost)
        events.afterPost(*this);
}

void Dataset::cancel()
{
    if (m_state != State::Insert && m_state != State::Edit)
        return;
    const bool wasInserting = m_state == State::Insert;
    if (events.beforeCancel)
        events.beforeCancel(*this);
    m_buffer.clear();
    m_old.clear();
    m_changed.clear();
    setState(State::Browse);
    Q_EMIT currentValuesChanged();
    if (events.afterCancel)
        events.afterCancel(*this);
    // Only an abandoned insert fires scroll, because the insert fired scroll events when it
    // started; an edit never left its row.
    if (wasInserting)
        fireScroll();
}

void Dataset::deleteRecord()
{
    requireBrowseOrOpen();
    // Deleting while inserting just abandons the insert.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw DbError(DbError::Kind::General, QStringLiteral("There is no record to delete."));
    if (!canModify())
        throw DbError(DbError::Kind::ReadOnly, QStringLiteral("This dataset cannot be changed."));
    if (events.beforeDelete)
        events.beforeDelete(*this);
    if (events.beforeScroll)
        events.beforeScroll(*this);
    // Every id is read here, so m_ids[m_row] is this row's id even when only the ends were known.
    readAllIds(); // as they stand before the delete
    const qint64 id = m_ids[size_t(m_row)];
    const bool incremental = canReadRecord() && hasRecordIds();
    const quint64 writesBefore = incremental ? tableWrites() : 0;
    bool removed = false;
    // aroundDelete follows the same once-only rule as aroundWrite in post.
    const std::function<void()> remove = [&] {
        if (removed)
            throw DbError(DbError::Kind::General, QStringLiteral("The record was deleted already."));
        removed = true;
        deleteRecordById(id);
    };
    if (events.aroundDelete) {
        events.aroundDelete(*this, remove);
        if (!removed)
            throw DbError(DbError::Kind::General, QStringLiteral("The record was not deleted."));
    } else {
        remove();
    }
    m_buffer.clear();
    m_old.clear();
    m_changed.clear();
    m_state = State::Browse;
    // Exactly one table write means only this delete happened, so the row is dropped in place;
    // anything else reloads all rows.
    if (incremental && tableWrites() - writesBefore == 1) {
        dropRow(m_row);
        notifyCurrentRow();
    } else {
        reload(0);
    }
    Q_EMIT stateChanged();
    if (events.afterDelete)
        events.afterDelete(*this);
    fireScroll();
}

void Dataset::checkBrowseMode()
{
    // Navigation and refresh post a pending edit first, so moving away writes the record, and a
    // failed write stops the move.
    if (m_state == State::Insert || m_state == State::Edit)
        post();
}

qint64 Dataset::insertRecord(const std::vector<QVariant>&)
{
    // The base class cannot change records; insert, edit and delete check canModify before they
    // reach these writers.
    throw DbError(DbError::Kind::ReadOnly, QStringLiteral("This dataset cannot be changed."));
}

void Dataset::updateRecord(qint64, const std::vector<QVariant>&, const std::vector<bool>&)
{
    throw DbError(DbError::Kind::ReadOnly, QStringLiteral("This dataset cannot be changed."));
}

void Dataset::deleteRecordById(qint64)
{
    throw DbError(DbError::Kind::ReadOnly, QStringLiteral("This dataset cannot be changed."));
}

} // namespace nalvor::db
