// SPDX-License-Identifier: GPL-3.0-or-later
#include "Conversion.h"

#include "DbfTable.h"

#include "db/Dataset.h"
#include "db/DbError.h"

#include <QDir>

#include <memory>

namespace nalvor::conv {

namespace {

// Builds an insert for every field of the table's definition, in order, qualified by the schema
// the table lives in: for fields A and B of T in s it gives INSERT INTO s.T (A,B) VALUES (?1,?2),
// with the names quoted by quoteName. Each mark takes its number from the count before it is
// appended.
QString insertSql(db::Database& database, const QString& table)
{
    const db::TableInfo& info = database.tableInfo(table);
    QStringList columns, marks;
    for (const db::FieldDef& field : info.def.fields) {
        columns << db::quoteName(field.name);
        marks << QStringLiteral("?%1").arg(marks.size() + 1);
    }
    return QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
        .arg(db::quoteName(info.schema), db::quoteName(info.def.name), columns.join(u','), marks.join(u','));
}

// The schema-qualified, quoted name, so that a table of an attached database is reached.
QString qualified(db::Database& database, const QString& table)
{
    const db::TableInfo& info = database.tableInfo(table);
    return db::quoteName(info.schema) + u'.' + db::quoteName(info.def.name);
}

// Callers catch Error around this call, so a file that cannot be opened is reported against its
// table.
std::unique_ptr<DbfTable> openOldTable(const QString& folder, const QString& fileName)
{
    return std::make_unique<DbfTable>(oldTablePath(folder, fileName));
}

// --- The flight records, by field position ------------------------------------------------------

// The old flight table's layout that the copy by position relies on: the kind of each old field it
// reads ('N' takes either kind of number).
constexpr char kOldFlightLayout[] = "DCCCCCCCCC" // 0-9: date, texts, capacity code, category
                                    "????????"   // 10-17: not read
                                    "NNNNN"      // 18-22: instrument, day, night, cost
                                    "LNNNNNN"    // 23-29: approach flag and counts
                                    "CNN";       // 30-32: remarks, night take-offs and landings
constexpr char kOldAmendmentDate = 'D';          // 33, in the amendment register only

// One old flight table and its new table. notOpened is said when opening or checking fails.
// amendments adds the date field at old position 33 and at position 40 of the new row.
struct FlightPass
{
    QString oldFile;
    QString table;
    QString notOpened;
    bool amendments;
};

const FlightPass kFlightPasses[] = {
    {QStringLiteral("Logbook1.dbf"), QStringLiteral("LOGBOOK1"), QStringLiteral("Logbook1 Tables not opened"),
     false},
    {QStringLiteral("Logbook7.dbf"), QStringLiteral("LOGBOOK7"), QStringLiteral("Logbook7 Tables not opened"),
     true},
};

// The Logbook1 pass needs 33 fields and the Logbook7 pass 34. Fewer fields throw; more are
// allowed. A stored 'F' field counts as 'N', and '?' positions accept any kind.
void checkFlightLayout(const DbfTable& old, bool amendments)
{
    QByteArray layout(kOldFlightLayout);
    if (amendments)
        layout += kOldAmendmentDate;
    const auto& fields = old.fields();
    if (fields.size() < size_t(layout.size()))
        throw ConvError(QStringLiteral("%1 has %2 fields; a flight table of the previous version has %3.")
                            .arg(old.fileName())
                            .arg(fields.size())
                            .arg(layout.size()));
    for (int i = 0; i < layout.size(); ++i) {
        const char wanted = layout[i];
        const char held = fields[size_t(i)].type == 'F' ? 'N' : fields[size_t(i)].type;
        if (wanted != '?' && held != wanted)
            throw ConvError(QStringLiteral("Field %1 (%2) of %3 is of the kind '%4', not '%5'.")
                                .arg(i)
                                .arg(fields[size_t(i)].name, old.fileName(), QChar::fromLatin1(held),
                                     QChar::fromLatin1(wanted)));
    }
}

// The column a flight's minutes go to by its capacity code: P1 and P2 are compared with case, P1S
// without; anything else is dual.
int dayCapacityColumn(const QString& code)
{
    // The code is compared as given, so "p1" falls through to dual column 13 while "p1s" goes to
    // column 11.
    if (code == QLatin1String("P1"))
        return 10;
    if (code.compare(QLatin1String("P1S"), Qt::CaseInsensitive) == 0)
        return 11;
    if (code == QLatin1String("P2"))
        return 12;
    return 13;
}

// Builds a new flight row by position from the current old record: 40 values, or 41 with the
// amendment date. Minutes are rounded to whole numbers with qRound64.
std::vector<QVariant> flightRow(const DbfTable& old, bool amendments)
{
    const auto text = [&](int i) { return old.value(i).toString(); };
    const auto whole = [&](int i) { return qRound64(old.value(i).toDouble()); };
    std::vector<QVariant> row(amendments ? 41 : 40);
    for (int i : {0, 1, 2})
        row[size_t(i)] = old.value(i);
    for (int i : {3, 5, 6, 7, 8, 9})
        row[size_t(i)] = text(i);
    // Position 4 stays null: the old field 4 is the capacity code, read below.
    const qint64 day = whole(20);
    const qint64 night = whole(21);
    for (int i = 10; i <= 17; ++i)
        row[size_t(i)] = 0;
    // Only the first three characters of the capacity code count: "P1SX" goes to column 11.
    const int dayColumn = dayCapacityColumn(text(4).left(3));
    row[size_t(dayColumn)] = day;
    // Night minutes go four columns further on: a P2 flight with 90 day and 30 night minutes gets
    // 90 in column 12 and 30 in column 16, with zero in the other six.
    row[size_t(dayColumn + 4)] = night;
    // Each of the two old fields is rounded before they are added: 10.4 and 10.4 give 20, not 21.
    row[18] = whole(18) + whole(19);
    row[19] = day;
    row[20] = night;
    row[21] = 0;
    row[22] = QStringLiteral("");
    // The cost is kept as a fraction, not rounded.
    row[23] = old.value(22).toDouble();
    // Old fields 23 to 29 land one place further on, at 24 to 30, because position 23 takes the
    // cost.
    for (int i = 23; i <= 29; ++i)
        row[size_t(i + 1)] = old.value(i);
    row[31] = text(30);
    row[32] = whole(31);
    row[33] = whole(32);
    for (int i : {34, 35, 36, 38, 39})
        row[size_t(i)] = 0;
    row[37] = true;
    if (amendments)
        row[40] = old.value(33);
    return row;
}

// --- Tables by field name -----------------------------------------------------------------------

// Where each old field goes in the new table: its position there, or -1 for a field the new table
// lacks. Names match without regard to case; the old ILS count is the new ILS1.
std::vector<int> fieldsByName(const DbfTable& old, const db::TableDef& target, const Say& say)
{
    std::vector<int> places;
    for (const DbfField& field : old.fields()) {
        // Because case is ignored, "ils" is mapped to ILS1 as well.
        const bool isIls = field.name.compare(QLatin1String("ILS"), Qt::CaseInsensitive) == 0;
        const int place = target.fieldIndex(isIls ? QStringLiteral("ILS1") : field.name);
        if (place < 0)
            say(QStringLiteral("%1: field %2 has no place in %3 and is not converted.")
                    .arg(old.fileName(), field.name, target.name));
        // Each field takes a slot even when it has no place, so places stays aligned with the old
        // field positions.
        places.push_back(place);
    }
    return places;
}

// Copies the live records of an old table; returns how many could not be copied.
int copyByName(db::Database& database, DbfTable& old, const QString& table, const Say& say)
{
    RowWriter writer(database, table);
    const std::vector<int> places = fieldsByName(old, writer.definition(), say);
    int failed = 0;
    // A failing record is counted and reported with its 1-based number, and the copy goes on with
    // the next one. Records that read refuses are skipped without being counted.
    for (int record = 0; record < old.recordCount(); ++record) {
        try {
            if (!old.read(record))
                continue;
            // Target fields with no old field stay null values and go through Dataset::coerce like
            // the rest.
            std::vector<QVariant> row(writer.definition().fields.size());
            for (size_t i = 0; i < places.size(); ++i)
                if (places[i] >= 0)
                    row[size_t(places[i])] = old.value(int(i));
            writer.write(row);
        } catch (const Error& e) {
            ++failed;
            say(QStringLiteral("%1: record %2 is not converted: %3")
                    .arg(old.fileName())
                    .arg(record + 1)
                    .arg(e.text()));
        }
    }
    return failed;
}

} // namespace

// When findFile finds nothing, the plain path in the folder is returned, so opening it reports the
// file under its expected name.
QString oldTablePath(const QString& folder, const QString& fileName)
{
    const QString found = db::Database::findFile(folder, fileName);
    return found.isEmpty() ? QDir(folder).filePath(fileName) : found;
}

// Prepares the insert once; each write only resets, binds and executes it.
RowWriter::RowWriter(db::Database& database, const QString& table)
    : m_def(database.tableInfo(table).def), m_insert(database.prepare(insertSql(database, table)))
{
}

void RowWriter::write(const std::vector<QVariant>& values)
{
    // A wrong value count throws before anything is bound.
    if (values.size() != m_def.fields.size())
        throw db::DbError(db::DbError::Kind::General, QStringLiteral("A row of %1 needs %2 values, not %3.")
                                                          .arg(m_def.name)
                                                          .arg(m_def.fields.size())
                                                          .arg(values.size()));
    // Resets first so the statement used for the previous row can run again.
    m_insert.reset();
    for (size_t i = 0; i < values.size(); ++i)
        m_insert.bind(int(i) + 1, db::Dataset::coerce(m_def.fields[i], values[i]));
    m_insert.execute();
}

qint64 recordCount(db::Database& database, const QString& table)
{
    return database.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(qualified(database, table)))
        .toLongLong();
}

void emptyTable(db::Database& database, const QString& table)
{
    database.execute(QStringLiteral("DELETE FROM %1").arg(qualified(database, table)));
}

void convertFlightRecords(db::Database& database, const QString& oldFolder, const Say& say)
{
    // Everything is read and checked before the first insert.
    std::vector<std::unique_ptr<DbfTable>> olds;
    for (const FlightPass& pass : kFlightPasses) {
        try {
            olds.push_back(openOldTable(oldFolder, pass.oldFile));
            checkFlightLayout(*olds.back(), pass.amendments);
            // A target that already holds rows, say 12, stops the conversion before any insert.
            if (const qint64 held = recordCount(database, pass.table); held > 0)
                throw ConvError(QStringLiteral("%1 already holds %2 records; flight records are converted "
                                               "only into an empty table, so that they are never doubled.")
                                    .arg(pass.table)
                                    .arg(held));
        } catch (const Error&) {
            // Says which table failed, then passes the error on unchanged.
            say(pass.notOpened);
            throw;
        }
    }
    // The transaction starts only after every pass has been opened and checked.
    db::Transaction transaction(database);
    for (size_t p = 0; p < std::size(kFlightPasses); ++p) {
        DbfTable& old = *olds[p];
        RowWriter writer(database, kFlightPasses[p].table);
        for (int record = 0; record < old.recordCount(); ++record) {
            if (!old.read(record))
                continue;
            try {
                // Any write error ends the whole conversion with the old file's name and the
                // 1-based record number, and the commit below is not reached.
                writer.write(flightRow(old, kFlightPasses[p].amendments));
            } catch (const Error& e) {
                throw ConvError(QStringLiteral("%1: record %2 is not converted: %3")
                                    .arg(old.fileName())
                                    .arg(record + 1)
                                    .arg(e.text()));
            }
        }
    }
    transaction.commit();
}

std::vector<LabelledTable> tablesCopiedByName(bool withFlights)
{
    std::vector<LabelledTable> tables = {
        {QStringLiteral("LOGBOOK"), QStringLiteral("Pilot")},
        {QStringLiteral("LOGBOOK1"), QStringLiteral("Flight")},
        {QStringLiteral("LOGBOOK2"), QStringLiteral("Aircraft")},
        {QStringLiteral("LOGBOOK3"), QStringLiteral("Performance")},
        {QStringLiteral("LOGBOOK4"), QStringLiteral("Simulator")},
        {QStringLiteral("LOGBOOK7"), QStringLiteral("Flight")},
    };
    // Without flights, only the pilot, aircraft, performance and simulator tables remain.
    if (!withFlights)
        std::erase_if(tables, [](const LabelledTable& t) {
            return t.table == QLatin1String("LOGBOOK1") || t.table == QLatin1String("LOGBOOK7");
        });
    return tables;
}

CopyOutcome convertTablesByName(db::Database& database, const QString& oldFolder,
                                const std::vector<LabelledTable>& tables, const Say& say)
{
    std::vector<std::unique_ptr<DbfTable>> olds;
    for (const LabelledTable& t : tables) {
        try {
            // All old tables are opened before the transaction. A failure returns that table's
            // label before anything is emptied.
            olds.push_back(openOldTable(oldFolder, t.table + QStringLiteral(".dbf")));
        } catch (const Error& e) {
            say(e.text());
            return {true, t.label};
        }
    }
    CopyOutcome outcome;
    db::Transaction transaction(database);
    for (size_t i = 0; i < tables.size(); ++i) {
        try {
            emptyTable(database, tables[i].table);
        } catch (const Error& e) {
            say(e.text());
            // Returns from inside the transaction, so the commit is not reached.
            return {true, tables[i].label};
        }
        // Only the first table with failed records is named: failures in Aircraft and then in
        // Simulator give Aircraft. The copy goes on, and the commit still happens.
        if (copyByName(database, *olds[i], tables[i].table, say) > 0 && !outcome.failed)
            outcome = {true, tables[i].label};
    }
    transaction.commit();
    return outcome;
}

} // namespace nalvor::conv
