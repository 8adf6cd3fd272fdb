// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The airport table a new data folder starts with. It is built from the OpenFlights airports list
// by tools/make_airports.py into data/airports.tsv, which the program carries as a resource: one
// airport a line, NAME, ICAO, IATA, LAT and LONG separated by tabs after a header line.

#include "AircraftRecords.h"

#include <QByteArray>

#include <vector>

struct sqlite3;

namespace nalvor {

// The airports of a list in that form. A line without its five fields is an error (DbError).
std::vector<AirportEntry> parseAirportList(const QByteArray& text);

// The airports the program ships with.
std::vector<AirportEntry> shippedAirports();

// Adds the airports to the airport table LOGBOOK8 of the connection, inside the caller's
// transaction; the number added.
int addAirports(sqlite3* conn, const std::vector<AirportEntry>& airports);

} // namespace nalvor
