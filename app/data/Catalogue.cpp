// SPDX-License-Identifier: GPL-3.0-or-later
#include "Catalogue.h"

#include "db/DbError.h"

#include <map>

namespace nalvor {

using db::FieldDef;
using db::FieldType;
using db::IndexDef;
using db::TableDef;

namespace {

// Each helper below builds one FieldDef from a Latin-1 name; only text fields carry a width, and
// every other type passes a width of 0.
FieldDef text(const char* name, int width)
{
    return {QString::fromLatin1(name), FieldType::Text, width};
}
FieldDef date(const char* name)
{
    return {QString::fromLatin1(name), FieldType::Date, 0};
}
FieldDef real(const char* name)
{
    return {QString::fromLatin1(name), FieldType::Float, 0};
}
FieldDef smallint(const char* name)
{
    return {QString::fromLatin1(name), FieldType::Smallint, 0};
}
FieldDef boolean(const char* name)
{
    return {QString::fromLatin1(name), FieldType::Boolean, 0};
}

// Appends count fields named prefix1 to prefixN in that order, all of one type and width; e.g.
// ("AC", 5, Text, 10) adds AC1 to AC5, each 10 wide, at the next five positions. A count of 0 adds
// nothing.
void addNumbered(std::vector<FieldDef>& fields, const char* prefix, int count, FieldType type, int width = 0)
{
    for (int i = 1; i <= count; ++i)
        fields.push_back({QString::fromLatin1(prefix) + QString::number(i), type, width});
}

// Builds a named index over the keys in the order given; filter is an SQL condition that limits
// which rows the index covers.
IndexDef index(const char* name, QStringList keys, const char* filter = "")
{
    return {QString::fromLatin1(name), std::move(keys), QString::fromLatin1(filter)};
}

// Filters are SQL: "no value" means empty text or NULL, tested with IS NULL / IS NOT NULL.
constexpr const char* kHasStudent = "\"STU\" <> '' AND \"STU\" IS NOT NULL";

// Builds the pilot table's 78 fields, positions 0-77, with no indexes. Positions 46-77 mirror 0-31
// with an F prefix, so a field at position p below 32 has its counterpart at p + 46; e.g. LICENCE
// is at 22 and FLICENCE at 68.
TableDef pilotTable()
{
    TableDef t{QStringLiteral("LOGBOOK"), {}, {}};
    auto& f = t.fields;
    // 0-21: the JAR expiry dates walked by position by the exit warnings.
    for (const char* n : {"LICEXP", "MEDEXP", "IREXP", "IMCEXP", "NIGHTEXP", "MULTIEXP", "INSTEXP"})
        f.push_back(date(n));
    // EXP1 to EXP15 fill positions 7-21, after the seven named dates at 0-6.
    addNumbered(f, "EXP", 15, FieldType::Date);
    f.push_back(text("LICENCE", 20));                 // 22
    f.push_back(text("MEDCLASS", 5));                 // 23
    addNumbered(f, "AC", 5, FieldType::Text, 10);     // 24-28
    addNumbered(f, "RATING", 3, FieldType::Text, 10); // 29-31
    f.push_back(text("PNAME", 25));                   // 32
    f.push_back(text("PADD1", 25));                   // 33-38: pilot's address
    f.push_back(text("PADD2", 25));
    f.push_back(text("PADD3", 25));
    f.push_back(text("PPCODE", 8));
    f.push_back(text("PTEL", 19));
    f.push_back(text("PFAX", 19));
    f.push_back(text("ENAME", 25)); // 39-45: employer
    f.push_back(text("EADD1", 25));
    f.push_back(text("EADD2", 25));
    f.push_back(text("EADD3", 25));
    f.push_back(text("EPCODE", 8));
    f.push_back(text("ETEL", 19));
    f.push_back(text("EFAX", 19));
    // 46-67: the non-JAR expiry dates, in the order of 0-21.
    for (const char* n : {"FLICEXP", "FMEDEXP", "FIREXP", "FIMCEXP", "FNIGHTEXP", "FMULTIEXP", "FINSTEXP"})
        f.push_back(date(n));
    // FEXP1 to FEXP15 fill 53-67, 46 places after EXP1 to EXP15.
    addNumbered(f, "FEXP", 15, FieldType::Date);
    f.push_back(text("FLICENCE", 20));                 // 68
    f.push_back(text("FMEDCLASS", 5));                 // 69
    addNumbered(f, "FAC", 5, FieldType::Text, 10);     // 70-74
    addNumbered(f, "FRATING", 3, FieldType::Text, 10); // 75-77
    return t;
}

// Flight record fields. The order of the text fields at 1-8 follows the columns of a paper
// logbook (type, registration, captain, co-pilot, from, to, departure, arrival), which is also the
// order of the previous version's tables that the converter copies by position.
std::vector<FieldDef> flightFields()
{
    // Forty fields, 0-39, which the flight, amendment and staging tables all start from. Inserting
    // or reordering a field here moves positions in all three tables.
    std::vector<FieldDef> f = {
        date("DATE"),                                                         // 0
        text("TYPE", 10),                                                     // 1
        text("REGIST", 7),                                                    // 2
        text("CAPT", 15),                                                     // 3
        text("COPILOT", 15),                                                  // 4
        text("FROM", 15),                                                     // 5
        text("TO", 15),                                                       // 6
        text("DEP", 5),                                                       // 7
        text("ARR", 5),                                                       // 8
        text("CAT", 3),                                                       // 9
        real("DP1"),           real("DP2"),     real("DP3"),     real("DP4"), // 10-13
        real("NP1"),           real("NP2"),     real("NP3"),     real("NP4"), // 14-17
        real("INST"),                                                         // 18
        real("DDUR"),                                                         // 19
        real("NDUR"),                                                         // 20
        smallint("RLF"),                                                      // 21
        text("STU", 3),                                                       // 22
        real("COST"),                                                         // 23
        boolean("I_A"),                                                       // 24
        smallint("ILS1"),      smallint("VOR"), smallint("NDB"),              // 25-27
        smallint("SRA"),       smallint("PAR"), smallint("GPS"),              // 28-30
        text("REMARKS", 50),                                                  // 31
        smallint("NTO"),                                                      // 32
        smallint("NLDG"),                                                     // 33
        smallint("ILS2"),                                                     // 34
        smallint("DTO"),                                                      // 35
        smallint("DLDG"),                                                     // 36
        boolean("S_CREW"),                                                    // 37
        smallint("ILS3"),                                                     // 38
        smallint("AUTOLANDS"),                                                // 39
    };
    return f;
}

TableDef flightTable()
{
    TableDef t{QStringLiteral("LOGBOOK1"), flightFields(), {}};
    // Date orders flights by date, then departure. The other two-key indexes put DATE second, so
    // rows with the same type or airfield come out in date order. Stu holds only flights with a
    // student. Cumrecs holds, by date, only rows whose registration is empty or NULL.
    t.indexes = {
        index("Date", {QStringLiteral("DATE"), QStringLiteral("DEP")}),
        index("Type", {QStringLiteral("TYPE"), QStringLiteral("DATE")}),
        index("From", {QStringLiteral("FROM"), QStringLiteral("DATE")}),
        index("To", {QStringLiteral("TO"), QStringLiteral("DATE")}),
        index("Stu", {QStringLiteral("STU")}, kHasStudent),
        index("Regist", {QStringLiteral("REGIST")}),
        index("Cumrecs", {QStringLiteral("DATE")}, "\"REGIST\" = '' OR \"REGIST\" IS NULL"),
        index("Capt", {QStringLiteral("CAPT")}),
        index("Copilot", {QStringLiteral("COPILOT")}),
    };
    return t;
}

TableDef aircraftTable()
{
    TableDef t{QStringLiteral("LOGBOOK2"),
               {text("REGIST", 7), text("TYPE", 10), text("CAT", 3), boolean("PT"), text("FROM", 15),
                text("TO", 15), real("COST_HR")},
               {}};
    t.indexes = {index("Regist", {QStringLiteral("REGIST")}), index("Type", {QStringLiteral("TYPE")})};
    return t;
}

TableDef performanceTable()
{
    TableDef t{QStringLiteral("LOGBOOK3"),
               {text("REGIST", 7), text("TYPE", 10), text("CAPS", 9), text("SPEEDS", 6)},
               {}};
    // Twenty Float fields are appended after the four text fields, taking positions 4-23.
    for (const char* n : {"EMPTY_WT",   "ZFW", "MTOW", "MLW", "MAX_FUELWT", "MAX_FUEL", "FUEL_FLWCL",
                          "FUEL_FLWCR", "VR",  "VX",   "VY",  "VNO",        "VNE",      "VA",
                          "VMC",        "VSI", "VSO",  "VFE", "VAPP",       "VAT"})
        t.fields.push_back(real(n));
    t.indexes = {index("Regist", {QStringLiteral("REGIST")}), index("Type", {QStringLiteral("TYPE")})};
    return t;
}

// The simulator table has its own 22-field layout. Its approach counters sit at 6-11 rather than
// at 25-30 as in flight records, so flightFields cannot be reused here.
TableDef simulatorTable()
{
    TableDef t{QStringLiteral("LOGBOOK4"),
               {
                   date("DATE"),                                          // 0
                   text("TYPE", 10),                                      // 1
                   text("CODE", 10),                                      // 2
                   text("TEST", 25),                                      // 3
                   smallint("DUR"),                                       // 4
                   boolean("I_A"),                                        // 5
                   smallint("ILS1"),    smallint("VOR"), smallint("NDB"), // 6-8
                   smallint("SRA"),     smallint("PAR"), smallint("GPS"), // 9-11
                   text("REMARKS", 50),                                   // 12
                   text("CAT", 3),                                        // 13
                   smallint("NTO"),                                       // 14
                   smallint("NLDG"),                                      // 15
                   smallint("DTO"),                                       // 16
                   smallint("DLDG"),                                      // 17
                   boolean("INS"),                                        // 18
                   smallint("ILS2"),                                      // 19
                   smallint("ILS3"),                                      // 20
                   text("STU", 3),                                        // 21
               },
               {}};
    // Stuall uses the same student filter as the flight table's Stu index.
    t.indexes = {
        index("Date", {QStringLiteral("DATE")}),
        index("Type", {QStringLiteral("TYPE")}),
        index("Stuall", {QStringLiteral("STU")}, kHasStudent),
    };
    return t;
}

TableDef amendmentTable()
{
    // Amendment rows are flight records with ADATE appended at 40, so positions 0-39 match
    // LOGBOOK1 field for field.
    TableDef t{QStringLiteral("LOGBOOK7"), flightFields(), {}};
    t.fields.push_back(date("ADATE")); // 40
    t.indexes = {index("Adate", {QStringLiteral("ADATE")})};
    return t;
}

// Both the logbook airport table and the converted airports table use this layout under different
// names. IATAALL indexes every row, and IATA only rows whose code is neither empty nor NULL.
TableDef airportTable(const QString& name)
{
    TableDef t{
        name, {text("NAME", 15), text("ICAO", 4), text("IATA", 3), text("LAT", 13), text("LONG", 14)}, {}};
    t.indexes = {
        index("Name", {QStringLiteral("NAME")}),
        index("ICAO", {QStringLiteral("ICAO")}),
        index("IATAALL", {QStringLiteral("IATA")}),
        index("IATA", {QStringLiteral("IATA")}, "\"IATA\" <> '' AND \"IATA\" IS NOT NULL"),
    };
    return t;
}

TableDef stagingTable()
{
    // The staging table holds flight records in the same 40-field layout, with only the
    // date-and-departure index.
    TableDef t{kHandheldStagingTable, flightFields(), {}};
    t.indexes = {index("Date", {QStringLiteral("DATE"), QStringLiteral("DEP")})};
    return t;
}

// The map is built on the first call as a function-local static, which the language initialises
// once even with concurrent callers, and it is shared afterwards. Keys are upper-cased names, e.g.
// "NLogbook8" is stored as "NLOGBOOK8", so lookups that upper-case the requested name ignore case.
const std::map<QString, TableDef>& catalogue()
{
    static const std::map<QString, TableDef> tables = [] {
        std::map<QString, TableDef> m;
        // Each definition is copied out of the initializer list into t and then moved into the
        // map. emplace keeps the first of two tables with the same upper-cased name, and the nine
        // names here are distinct.
        for (TableDef t : {pilotTable(), flightTable(), aircraftTable(), performanceTable(), simulatorTable(),
                           amendmentTable(), airportTable(QStringLiteral("LOGBOOK8")), stagingTable(),
                           airportTable(kConvertedAirportsTable)})
            m.emplace(t.name.toUpper(), std::move(t));
        return m;
    }();
    return tables;
}

} // namespace

// Returns the seven logbook tables in TableNames order followed by the staging table, eight names
// in all. The converted airports table is catalogued but not listed here.
QStringList programTables()
{
    return TableNames + QStringList{kHandheldStagingTable};
}

bool isCataloguedTable(const QString& name)
{
    // Returns true for any of the nine catalogued names in any case, e.g. "logbook1". It returns
    // false for the companion's sync table, which has no definition here.
    return catalogue().count(name.toUpper()) != 0;
}

const TableDef& tableDef(const QString& name)
{
    const auto& tables = catalogue();
    // The requested name is upper-cased to match the keys; the error message quotes it as it was
    // given.
    const auto it = tables.find(name.toUpper());
    if (it == tables.end())
        throw db::DbError(db::DbError::Kind::NoSuchTable, QStringLiteral("There is no table %1.").arg(name));
    return it->second;
}

} // namespace nalvor
