// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The lookup lists of a flight's departure, arrival and pilot-in-command combos. The flight record
// editor and the handheld review both list them from these definitions, so the review offers
// what the editor offers.

#include <QString>
#include <QStringList>

class QComboBox;
class QObject;

namespace nalvor::db {
class Dataset;
class Query;
} // namespace nalvor::db

// The airport lookup for a lookup setting: 0 the places used in the flight records, 1 airport names,
// 2 ICAO codes, 3 IATA codes. Key field, its width, shown field, its width (in characters).
QStringList airportLookupFieldsFor(int frLookup);

namespace nalvor {

// The combo of a flight field ("FROM", "TO" or "CAPT") lists the airports under the lookup setting:
// the places do when the setting is above 0, the pilot in command never does.
bool listsAirports(const QString& field, int frLookup);
// A query of the values of a flight field used in the flights dated on or after the lookup date,
// without empty ones, in the lists' order (which ignores case). Read it with readUsedValues.
db::Query* newUsedValuesQuery(QObject* parent, const char* name, const QString& field);
// Opens the query for the lookup date in force (with none set yet, every flight).
void readUsedValues(db::Query& query);
// The list of combo made afresh of the first field of source's rows (none while it is closed); the
// text shown stays.
void fillLookupKeepingText(QComboBox* combo, const db::Dataset& source);
// An airport drop-down in two columns titled with their field names: the field the flight stores
// (fields[0], fields[1] characters wide), which is the combo's own text, then the field that tells
// the pilot which airport it is (fields[2], fields[3] characters wide). The text shown stays.
void fillAirportLookup(QComboBox* combo, const db::Dataset& airports, const QStringList& fields);

} // namespace nalvor
