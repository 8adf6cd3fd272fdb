// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One value replaced by another in every flight record at once: a place (departure and arrival), an
// aircraft type, a pilot-in-command name or a co-pilot/student name. Values match exactly, as they
// are stored. A type change also renames the type of the aircraft and their performance rows;
// simulators and other training devices keep theirs, as their sessions do, since a device's type
// is changed with the device in the aircraft editor.
//
// The change is one transaction: every table takes it or none does. A new value longer than its
// column is refused before anything is written.

#include <QString>

#include <optional>

namespace nalvor {

namespace db {
class Database;
}

// The choices of the change, in the order the pilot is offered them.
enum class FlightDataField
{
    Place,
    AircraftType,
    PilotInCommand,
    CoPilot
};

// How many characters the column of a choice holds.
int flightDataWidth(FlightDataField field);

// The message that refuses a new value longer than its column; nothing when it fits.
std::optional<QString> flightDataTooLong(FlightDataField field, const QString& newValue);

// Replaces oldValue by newValue and returns the number of rows changed in all tables (a flight that
// departed from and arrived at the place counts twice). Throws DbError, with nothing changed, when
// the new value is too long or a write fails.
int changeFlightRecordData(db::Database& db, FlightDataField field, const QString& oldValue,
                           const QString& newValue);

} // namespace nalvor
