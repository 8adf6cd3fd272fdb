// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Flights kept on a handheld companion reach the logbook in three steps. The companion's
// synchronisation writes its rows into the file PLogbook1.nx1 of the data folder; that file comes
// from outside and is read only after it passed readSyncFile's checks (one table of the expected
// layout, nothing that could run code, every value of the expected kind and size). The conversion
// turns each row into a record of the staging table TLOGBOOK1, where the pilot reviews and corrects
// them; the append then moves every staged record into LOGBOOK1 and empties both work tables, in
// one transaction.

#include "ApproachRemarks.h"
#include "Duration.h"
#include "FlightRecord.h"
#include "db/Schema.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace nalvor {

namespace db {
class Database;
}

namespace handheld {

// The layout of the companion's table: the fields the import reads by name and those it reads by
// position (Catalogue.h), with the companion's own fields between them.
const db::TableDef& syncTableDef();

// One row of the companion's table, values in physical field order (a null value is invalid).
using SyncRow = std::vector<QVariant>;

struct SyncFile
{
    QString problem; // why the file is refused; empty when it was read
    std::vector<SyncRow> rows;
};

// Reads the companion's file at path on a read-only connection of its own, with the file's schema
// untrusted: it may not be a symbolic link, it must hold exactly the table of syncTableDef (no other
// table, index, trigger or view), pass SQLite's integrity check, and every value must be of its
// field's kind: every row a real date, texts within their widths, duration texts without a sign,
// counts and cost not negative and within range. Nothing is written to the file.
SyncFile readSyncFile(const QString& path);

// A duration text of the companion: "H:MM" (the hours before the first ':', the at most two
// characters after it as minutes) or decimal hours. A part that is not a number (empty text
// included) makes the text invalid; minutes then holds what was read before the bad part.
struct DurationText
{
    Minutes minutes;
    bool valid = true;
};
DurationText ParseDurationText(const QString& text);

// The remarks with the approach entry of counts added, kept to the width of REMARKS.
QString Pinst(const QString& remarks, const ApproachCounts& counts);

// A companion row made into a staged flight record, before the registration is resolved.
struct StagedFlight
{
    QDate date;
    QString regist, type, cat;
    QString capt, from, to, dep, arr;
    CapacityMinutes capacities;
    Minutes inst;
    double cost = 0;
    QString remarks;
    ApproachCounts approaches{};
    int dto = 0, dldg = 0, nto = 0, nldg = 0;
    bool singleCrew = false;
    bool missing = false;           // no pilot-in-command, departure or arrival place
    std::optional<QString> invalid; // the last duration text that is not a duration
};

// The fields of a row read by name and position; the registration is taken upper-cased and
// trimmed, the aircraft fields are left empty, a duration without a value is no time. Throws Error when a
// time is not a time of day or a day or night total is above the limit.
StagedFlight stagedFlightFromRow(const SyncRow& row);

// The warnings a staged flight gives, in the order they are shown.
QStringList conversionWarnings(const StagedFlight& flight, const QString& dateText);

// What the conversion asks and tells the pilot; the review form answers through the message layer.
struct ConversionHooks
{
    enum class NewRegistration
    {
        Add,     // a new aircraft: open the aircraft editor, then look again
        Correct, // a typing error: ask for the correct registration
        Cancel   // end the conversion
    };
    std::function<NewRegistration(const QString& question)> askNewRegistration;
    // Asks for the correct registration, starting with regist; false when the pilot closed the box.
    std::function<bool(QString& regist)> correctRegistration;
    std::function<void(const QString& regist)> addAircraft;
    std::function<bool(const QString& question)> confirm;
    std::function<void(const QString& text)> warn;
    std::function<void(const QString& text)> inform;
    std::function<QString(const QDate&)> dateText; // how warnings show a date
};

// The staged records of an earlier import that was not appended.
int stagedCount(db::Database& db);

// Converts every row of the companion's file into a staged record. Each registration that is not an
// aircraft record is asked about before that row's transaction begins, so an aircraft the pilot adds
// meanwhile is never rolled back. True when every row was staged; false when the pilot cancelled
// (the staged records of this conversion are deleted) or declined to replace staged records of an
// earlier import (they stay as they are). An error ends the conversion after the rows staged before
// it.
bool AddPalmFields(db::Database& db, const SyncFile& file, const QString& deviceName,
                   const ConversionHooks& hooks);

// True when the staged records are those of a conversion that staged every row of file, with the
// rows as file holds them now: appending them may empty the companion's table.
bool stagedFrom(db::Database& db, const SyncFile& file);

// Appends every staged record to LOGBOOK1 and empties TLOGBOOK1 and, when emptySync, the
// companion's table (attached to db for the purpose and checked again under its lock), in one
// transaction: all of it happens or nothing does. Returns the number of records added.
// beforeCommit (for tests) runs inside the transaction, after the writes.
int appendStagedRecords(db::Database& db, bool emptySync, const std::function<void()>& beforeCommit = {});

} // namespace handheld
} // namespace nalvor
