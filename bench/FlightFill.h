// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nalvor::bench {

// Adds count generated flights (four a day from 1990, a few aircraft and places) to the flight
// records of the data folder, whose table files exist.
void fillFlights(const QString& folder, int count);

} // namespace nalvor::bench
