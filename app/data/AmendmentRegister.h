// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The register of amended records (LOGBOOK7). Amending a flight leaves two rows there, the flight
// as it was and the flight as saved, both dated with the day of the amendment. They are written in
// the transaction that writes the flight, so the register never shows an amendment the logbook
// does not hold, and never misses one it does.

#include "Duration.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace nalvor {

namespace db {
class Database;
class Dataset;
} // namespace db

// Inserts one register row: the stored values of a flight in the field order of LOGBOOK1, followed
// by the amendment date. Throws DbError when the number of values is not that of the flight fields,
// when the date is not valid, or when a value does not fit its field.
void insertRegisterRow(db::Database& db, const std::vector<QVariant>& flightValues,
                       const QDate& amendmentDate);

// Writes the amendment of a flight being edited as one unit: the register row of its values before
// the edit, the flight's own write, the register row of the values being saved. The flight editor
// installs it as the aroundWrite handler of its dataset for a post that counts as an amendment:
//     flights.events.aroundWrite = [&db](db::Dataset& ds, const std::function<void()>& write) {
//         writeAmendment(db, ds, nalvor::today(), write);
//     };
// When any of the three writes fails, none is stored and the exception goes on to the post.
void writeAmendment(db::Database& db, db::Dataset& flight, const QDate& today,
                    const std::function<void()>& write);

// What the register shows for a row besides its stored fields. A single-pilot row is ticked SE when
// the second letter of its category is "S" and ME otherwise (a glider counts as ME); a multi-pilot
// row has its total as multi-pilot time. The instructor time is the total when a student is named.
struct RegisterRowTotals
{
    bool se = false;
    bool me = false;
    Minutes multi;
    Minutes total; // DDUR + NDUR
    Minutes pic;   // DP1 + DP2 + NP1 + NP2
    Minutes p2;    // DP3 + NP3
    Minutes put;   // DP4 + NP4
    Minutes instr;
};
// The totals of the current record of a dataset holding the flight fields (empty ones count as 0).
RegisterRowTotals registerRowTotals(const db::Dataset& row);

// A duration of the register: blank for 0, "H:MM" or decimal hours right-aligned in five characters.
QString registerMinutesText(Minutes minutes, DurationForm form, QChar decimalSeparator);

// The number of amendments, two rows each (a row without its pair is none), right-aligned in four
// characters.
QString amendmentCountText(int registerRows);

} // namespace nalvor
