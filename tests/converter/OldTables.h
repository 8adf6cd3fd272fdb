// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small tables of the previous version, written with shapelib's own DBF writer: each value is the
// raw text of its field, as an xBase file holds it.

#include <QByteArray>
#include <QString>

#include <vector>

namespace nalvor::test {

struct OldField
{
    const char* name;
    char type; // C, D, L, N, or M for a memo field
    int width;
    int decimals = 0;
};

struct OldRecord
{
    std::vector<QByteArray> values; // raw texts, one per field; missing ones stay blank
    bool deleted = false;
};

void writeOldTable(const QString& path, const std::vector<OldField>& fields,
                   const std::vector<OldRecord>& records);

// The flight table of the previous version (Logbook1.dbf), and with amendments the amendment
// register (Logbook7.dbf), which adds the date of the amendment.
std::vector<OldField> oldFlightFields(bool amendments = false);

// One old flight: date (yyyymmdd), capacity code, day and night minutes; the other fields hold
// fixed values (see the definition).
OldRecord oldFlight(const QByteArray& date, const QByteArray& capacity, int day, int night,
                    bool amendments = false);

} // namespace nalvor::test
