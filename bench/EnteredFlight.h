// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Table.h"

#include <QDate>

namespace nalvor::bench {

// One flight as a pilot enters it: posted through the dataset, as the editor saves it, and the same
// row written by a plain INSERT (its date bound as parameter 1), the two sides of a save benchmark.
inline constexpr const char* kEnteredFlightInsert =
    "INSERT INTO LOGBOOK1.LOGBOOK1 (DATE, TYPE, REGIST, CAPT, DEP, ARR, DDUR) "
    "VALUES (?1, 'C152', 'G-BLATE', 'SELF', '09:00', '10:00', 60)";

inline void postEnteredFlight(db::Table& flights, const QDate& day)
{
    flights.insert();
    flights.setValue(QStringLiteral("DATE"), day);
    flights.setValue(QStringLiteral("TYPE"), QStringLiteral("C152"));
    flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-BLATE"));
    flights.setValue(QStringLiteral("CAPT"), QStringLiteral("SELF"));
    flights.setValue(QStringLiteral("DEP"), QStringLiteral("09:00"));
    flights.setValue(QStringLiteral("ARR"), QStringLiteral("10:00"));
    flights.setValue(QStringLiteral("DDUR"), 60);
    flights.post();
}

} // namespace nalvor::bench
