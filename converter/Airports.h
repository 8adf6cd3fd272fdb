// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The airport table of a converted logbook (NLogbook8): the pilot's old airports, with the shipped
// airports from LGAV on that the old table lacks, the old ICAO codes that have since changed
// corrected, and the shipped IATA codes.

#include "AircraftRecords.h"
#include "Conversion.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace nalvor::conv {

// The merged rows, or nothing when the shipped airports lack LGAV. No two rows hold one ICAO code
// (compared without regard to case); rows without a code are kept as they are.
struct MergedAirports
{
    std::vector<AirportEntry> rows;
    QStringList messages; // codes that could not be corrected, and rows left out
};
std::optional<MergedAirports> mergeAirports(const std::vector<AirportEntry>& old,
                                            const std::vector<AirportEntry>& shipped);

// The live records of the old airport table Logbook8.dbf, fields matched by name.
std::vector<AirportEntry> readOldAirports(const QString& oldFolder, const Say& say);

// The shipped airports: the airport table file Logbook8 of the install folder when there is one,
// otherwise the airports this program carries.
std::vector<AirportEntry> readShippedAirports(const QString& installFolder);

// Empties the attached NLogbook8 and writes the rows into it, in one transaction.
void writeConvertedAirports(db::Database& database, const std::vector<AirportEntry>& rows);

} // namespace nalvor::conv
