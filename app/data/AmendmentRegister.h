// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The register of amended records (LOGBOOK7). Amending a flight leaves two rows there, the flight
// as it was and the flight as saved, both dated with the day of the amendment. They are written in
// the transaction that writes the flight, so the register never shows an amendment the logbook
// does not hold, and never misses one it does.

#include <QDate>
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

} // namespace nalvor
