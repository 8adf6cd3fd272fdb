// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small data folder of two tables for the database layer's own tests: "FLIGHTS" (dates,
// registrations, names, minutes, counts, a flag; plain and filtered indexes) and "PLANES"
// (registration and type), so joins, master/detail links and two-file transactions can be shown.

#include "support/TempDataFolder.h"

#include "db/Database.h"
#include "db/Schema.h"

namespace nalvor::test {

db::TableDef flightsDef();
db::TableDef planesDef();

class DbFixture
{
public:
    explicit DbFixture(db::Access access = db::Access::Exclusive);
    TempDataFolder folder;
    db::Database database;

    // Adds a flight through SQL; nulls where the value is invalid.
    void addFlight(const QVariant& date, const QVariant& regist, const QVariant& name = {},
                   const QVariant& mins = {}, const QVariant& nto = {});
    void addPlane(const QString& regist, const QString& type);
    int count(const QString& table);
};

} // namespace nalvor::test
