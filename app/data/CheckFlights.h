// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Check flights and simulator checks: a flight whose remarks, or a session whose test text, holds
// CHECK, CX or TEST in any case. The queries list them, narrow them to a date range and give per
// aircraft or device type the last flight and the last check; every value is bound.

#include "Duration.h"
#include "FlightRecord.h"

#include <QString>

namespace nalvor {

// The check flights, in date and departure order; with a range, those of sdate..edate only, and
// `criteria` (a condition on LOGBOOK1 with its own bound parameters) narrows them further.
QString checkFlightsSql(bool dateRange, const QString& criteria = {});
// The simulator checks, in date order; with a range, those of sdate..edate.
QString simulatorChecksSql(bool dateRange);
// One row per type flown and per device type with a simulator check (no empty type): `type`,
// `LFLIGHT` (the last flight; empty for a device type) and `LCHECK` (the last check flight or
// simulator check of the type; empty when there is none).
QString checkDatesSql();

// Whether a remark or a test text names a check.
bool namesCheck(const QString& text);

// What the check-flights list works out for a flight.
struct CheckFlightFields
{
    Minutes total; // DDUR + NDUR
    bool se = false;
    bool me = false;
    Minutes multi; // the total of a multi-pilot flight
    Minutes pic, p2, put;
    Minutes instr; // the total of a flight with a student
};

// A single-pilot flight ticks SE when the category's second letter is S and ME for any other
// second letter; a category of fewer than two letters ticks neither.
CheckFlightFields checkFlightFields(const QString& category, bool singleCrew,
                                    const CapacityMinutes& capacities, bool hasStudent);

} // namespace nalvor
