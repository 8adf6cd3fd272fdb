// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DbFixture.h"

#include "db/TableFile.h"

namespace nalvor::test {

using db::FieldType;

// Six fields, where the two text fields carry 7 and 15 and the rest carry 0, and five indexes:
// Regist keys on REGIST and then DATE, while Cumrecs and Named carry a filter as SQL text, so
// Cumrecs covers only rows with an empty or null REGIST and Named only rows with a non-empty NAME.
db::TableDef flightsDef()
{
    return db::TableDef{QStringLiteral("FLIGHTS"),
                        {{QStringLiteral("DATE"), FieldType::Date, 0},
                         {QStringLiteral("REGIST"), FieldType::Text, 7},
                         {QStringLiteral("NAME"), FieldType::Text, 15},
                         {QStringLiteral("MINS"), FieldType::Float, 0},
                         {QStringLiteral("NTO"), FieldType::Smallint, 0},
                         {QStringLiteral("FLAG"), FieldType::Boolean, 0}},
                        {{QStringLiteral("Date"), {QStringLiteral("DATE")}, {}},
                         {QStringLiteral("Regist"), {QStringLiteral("REGIST"), QStringLiteral("DATE")}, {}},
                         {QStringLiteral("Name"), {QStringLiteral("NAME")}, {}},
                         {QStringLiteral("Cumrecs"),
                          {QStringLiteral("DATE")},
                          QStringLiteral("\"REGIST\" = '' OR \"REGIST\" IS NULL")},
                         {QStringLiteral("Named"),
                          {QStringLiteral("NAME")},
                          QStringLiteral("\"NAME\" <> '' AND \"NAME\" IS NOT NULL")}}};
}

// Two text fields and one index on REGIST, the field FLIGHTS also has, so the two tables can be
// joined or linked on it.
db::TableDef planesDef()
{
    return db::TableDef{
        QStringLiteral("PLANES"),
        {{QStringLiteral("REGIST"), FieldType::Text, 7}, {QStringLiteral("TYPE"), FieldType::Text, 10}},
        {{QStringLiteral("Regist"), {QStringLiteral("REGIST")}, {}}}};
}

// Both table files are written into the temporary folder before open is called, so the database is
// opened on a folder that already holds both tables, named as the files without their ".nx1"
// ending.
DbFixture::DbFixture(db::Access access)
{
    db::createTableFile(folder.file(QStringLiteral("FLIGHTS.nx1")), flightsDef());
    db::createTableFile(folder.file(QStringLiteral("PLANES.nx1")), planesDef());
    database.open(folder.path(), {QStringLiteral("FLIGHTS"), QStringLiteral("PLANES")}, access);
}

void DbFixture::addFlight(const QVariant& date, const QVariant& regist, const QVariant& name,
                          const QVariant& mins, const QVariant& nto)
{
    // Every value is bound by name as given, so an argument left at its default stays an invalid
    // QVariant (for example NAME, MINS and NTO in addFlight(d, r)); FLAG is never set here.
    database.execute(
        QStringLiteral("INSERT INTO FLIGHTS (DATE, REGIST, NAME, MINS, NTO) VALUES (:d, :r, :n, :m, :t)"),
        {{QStringLiteral("d"), date},
         {QStringLiteral("r"), regist},
         {QStringLiteral("n"), name},
         {QStringLiteral("m"), mins},
         {QStringLiteral("t"), nto}});
}

void DbFixture::addPlane(const QString& regist, const QString& type)
{
    // Both values are always bound, so an empty QString is passed on rather than left out.
    database.execute(QStringLiteral("INSERT INTO PLANES (REGIST, TYPE) VALUES (:r, :t)"),
                     {{QStringLiteral("r"), regist}, {QStringLiteral("t"), type}});
}

int DbFixture::count(const QString& table)
{
    // The table name goes through db::quoteName instead of being pasted in bare; toInt gives 0 if
    // the result does not convert.
    return database.scalar(QStringLiteral("SELECT count(*) FROM ") + db::quoteName(table)).toInt();
}

} // namespace nalvor::test
