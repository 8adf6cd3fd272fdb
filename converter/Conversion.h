// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The conversion of the previous version's tables into the table files of the data folder: the
// flight records and the amendment register copied by field position, the other tables by field
// name. Each conversion reads and checks every old table it needs before it writes anything, and
// writes in one transaction, so a step that fails leaves the data folder as it was.

#include "db/Database.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace nalvor::conv {

// Where the converter's messages go; the program sends them to standard error.
using Say = std::function<void(const QString& message)>;

// The old tables' subfolder of the data folder.
inline const QString kOldTablesFolder = QStringLiteral("oldfiles");

// The path of an old table file in folder, its name matched without regard to case.
QString oldTablePath(const QString& folder, const QString& fileName);

// Inserts whole rows into an attached table; every value is first fitted to its field (a text
// too long or a number out of range is refused with DbError, never stored cut).
class RowWriter
{
public:
    RowWriter(db::Database& database, const QString& table);
    const db::TableDef& definition() const { return m_def; }
    // values holds one value per field of the table, in field order.
    void write(const std::vector<QVariant>& values);

private:
    db::TableDef m_def;
    db::Statement m_insert;
};

qint64 recordCount(db::Database& database, const QString& table);
void emptyTable(db::Database& database, const QString& table);

// The flight records (Logbook1.dbf into LOGBOOK1) and the amendment register (Logbook7.dbf into
// LOGBOOK7), by field position. Both old tables must have the layout the copy relies on, and both
// targets must be empty, so a repeated run never doubles the flights. Throws Error when the step
// fails; nothing is written then.
void convertFlightRecords(db::Database& database, const QString& oldFolder, const Say& say);

// A logbook table with the label the installer shows for it.
struct LabelledTable
{
    QString table;
    QString label;
};

// The tables a step copies by field name: the pilot, aircraft, performance and simulator tables,
// and for the full conversion also the flight records and the amendment register.
std::vector<LabelledTable> tablesCopiedByName(bool withFlights);

// Empties each table and copies into it every record of its old table that has no deleted mark,
// field by field name. A record that cannot be copied is left out and the copy goes on.
struct CopyOutcome
{
    bool failed = false;
    QString label; // of the table where the copy stopped or first left a record out
};
CopyOutcome convertTablesByName(db::Database& database, const QString& oldFolder,
                                const std::vector<LabelledTable>& tables, const Say& say);

} // namespace nalvor::conv
