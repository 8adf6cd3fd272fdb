// SPDX-License-Identifier: GPL-3.0-or-later
#include "AircraftRecords.h"

#include "db/Collation.h"
#include "db/Database.h"
#include "db/Schema.h"

#include <QRegularExpression>

namespace nalvor {

namespace {

// Each name is resolved through tableInfo into a schema-qualified name. The flight rows have DDUR
// and NDUR, the aircraft rows CAT and COST_HR, the sessions DUR, and the performance rows CAPS and
// SPEEDS.
const QString kFlights = QStringLiteral("LOGBOOK1");
const QString kAircraft = QStringLiteral("LOGBOOK2");
const QString kPerformance = QStringLiteral("LOGBOOK3");
const QString kSessions = QStringLiteral("LOGBOOK4");

// A row without a category is not a simulator.
const QString kNotSimulator = QStringLiteral("coalesce(\"CAT\", '') <> 'SIM'");

// Counted after trimming, so " AB " has length 2 and fails.
constexpr qsizetype kMinRegistrationLength = 3;

// Schema and table name are each quoted and then joined with a dot.
QString tableName(db::Database& db, const QString& table)
{
    const db::TableInfo& info = db.tableInfo(table);
    return db::quoteName(info.schema) + QLatin1Char('.') + db::quoteName(info.def.name);
}

// Text of only whitespace counts as blank.
bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The first aircraft of a type in the order of entry, simulators left out.
QString firstOfTypeSql(db::Database& db, const QString& columns)
{
    // The columns text is pasted into the statement as it stands, so callers pass SQL expressions.
    // Ordering by the record id and taking one row gives the earliest entry.
    return QStringLiteral("SELECT %1 FROM %2 WHERE \"TYPE\" = :type AND %3 ORDER BY %4 LIMIT 1")
        .arg(columns, tableName(db, kAircraft), kNotSimulator, QLatin1String(db::kRecordIdColumn));
}

} // namespace

bool isSimulatorCategory(const QString& category)
{
    // The comparison is exact and case-sensitive.
    return category == kSimulatorCategory;
}

const std::vector<AircraftCategory>& aircraftCategories()
{
    // The list is built once, on the first call, and the same vector is returned after that. Each
    // row gives the code, the list label and the description.
    static const std::vector<AircraftCategory> categories = [] {
        const char* const rows[][3] = {
            {"FSP", "FSP - FW S/E Piston", "fixed wing, single engine, piston"},
            {"FMP", "FMP - FW M/E Piston", "fixed wing, multi engine, piston"},
            {"FST", "FST - FW S/E Turbine", "fixed wing, single engine, turbine"},
            {"FMT", "FMT - FW M/E Turbine", "fixed wing, multi engine, turbine"},
            {"FSG", "FSG -  Glider Motor ", "motor glider"},
            {"FGG", "FGG -  Glider", "glider"},
            {"FSF", "FSF -  Microlight Flexwing ", "microlight, flex wing"},
            {"FSW", "FSW - Microlight Fixed wing ", "microlight, fixed wing"},
            {"RSP", "RSP - RW S/E Piston", "rotary wing, single engine, piston"},
            {"RMP", "RMP - RW M/E Piston", "rotary wing, multi engine, piston"},
            {"RST", "RST - RW S/E Turbine", "rotary wing, single engine, turbine"},
            {"RMT", "RMT - RW M/E Turbine", "rotary wing, multi engine, turbine"},
            {"SIM", "SIM  - Simulator", "simulator or training device"},
            {"WSP", "WSP - Seaplane S/E Piston", "seaplane, single engine, piston"},
            {"WMP", "WMP - Seaplane M/E Piston", "seaplane, multi engine, piston"},
            {"WST", "WST - Seaplane S/E Turbine", "seaplane, single engine, turbine"},
            {"WMT", "WMT - Seaplane M/E Turbine", "seaplane, multi engine, turbine"},
        };
        std::vector<AircraftCategory> list;
        for (const auto& row : rows)
            list.push_back(
                {QString::fromLatin1(row[0]), QString::fromLatin1(row[1]), QString::fromLatin1(row[2])});
        return list;
    }();
    return categories;
}

bool isAircraftCategory(const QString& code)
{
    // A linear, case-sensitive search of the codes.
    for (const AircraftCategory& category : aircraftCategories()) {
        if (category.code == code)
            return true;
    }
    return false;
}

// Checks run in order and the first failure's message is returned. Simulators skip both
// registration checks, and the duplicate check runs only when inserting. The duplicate query
// compares the registration untrimmed.
std::optional<QString> checkAircraftRecord(db::Database& db, const AircraftEntry& entry, bool inserting)
{
    const bool simulator = isSimulatorCategory(entry.cat);
    if (!simulator && entry.regist.trimmed().size() < kMinRegistrationLength)
        return kValidRegistrationMessage;
    if (inserting && !simulator) {
        const QVariant found = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE \"REGIST\" = :regist LIMIT 1")
                                             .arg(tableName(db, kAircraft)),
                                         {{QStringLiteral("regist"), entry.regist}});
        // Any non-null result means another aircraft already has the registration.
        if (found.isValid() && !found.isNull())
            return kRegistrationExistsMessage;
    }
    if (isBlank(entry.type))
        return kInsertTypeMessage;
    if (isBlank(entry.cat))
        return kEnterAircraftCategoryMessage;
    return std::nullopt;
}

// Compares with the earliest non-simulator aircraft of the type. It returns nullopt if there is
// none or if it has the same category; an aircraft without a category compares as "", so its "" is
// returned.
std::optional<QString> conflictingTypeCategory(db::Database& db, const QString& type, const QString& category)
{
    db::Statement st = db.prepare(firstOfTypeSql(db, QStringLiteral("coalesce(\"CAT\", '')")));
    st.bindAll({{QStringLiteral("type"), type}});
    if (!st.step())
        return std::nullopt;
    const QString other = st.text(0);
    if (other == category)
        return std::nullopt;
    return other;
}

QString categoryDifferentQuestion(const QString& category, const QString& otherCategory)
{
    return QStringLiteral("The category selected - ") + category + QStringLiteral(" - is ") +
           QStringLiteral("different from that of other a/c of the same type - ") + otherCategory +
           QStringLiteral(". Is it correct?");
}

QString categoryChangeAllQuestion(const QString& type, const QString& category)
{
    return QStringLiteral("All ") + type + QStringLiteral(" flight and a/c data records will be ") +
           QStringLiteral("changed to Category ") + category + QStringLiteral(". Do you wish to continue?");
}

// Gives the earliest non-simulator aircraft's category (an empty text when it has none) and its
// hourly cost, which is kept only when set and greater than 0; a type with no such aircraft gives
// nullopt.
std::optional<TypeDefaults> typeDefaults(db::Database& db, const QString& type)
{
    db::Statement st = db.prepare(firstOfTypeSql(db, QStringLiteral("coalesce(\"CAT\", ''), \"COST_HR\"")));
    st.bindAll({{QStringLiteral("type"), type}});
    if (!st.step())
        return std::nullopt;
    TypeDefaults defaults{st.text(0), std::nullopt};
    if (!st.isNull(1) && st.real(1) > 0)
        defaults.hourlyCost = st.real(1);
    return defaults;
}

Minutes aircraftMinutes(db::Database& db, const AircraftEntry& aircraft)
{
    // A simulator's time is the sum of the session durations for its type rather than for its
    // registration.
    if (isSimulatorCategory(aircraft.cat)) {
        return Minutes(
            db.scalar(QStringLiteral("SELECT coalesce(sum(\"DUR\"), 0) FROM %1 WHERE \"TYPE\" = :type")
                          .arg(tableName(db, kSessions)),
                      {{QStringLiteral("type"), aircraft.type}})
                .toLongLong());
    }
    // A sum over rows where one side is empty must not turn the whole total empty.
    const QVariant sum = db.scalar(
        QStringLiteral("SELECT coalesce(sum(coalesce(\"DDUR\", 0) + coalesce(\"NDUR\", 0)), 0) FROM %1 "
                       "WHERE \"REGIST\" = :regist")
            .arg(tableName(db, kFlights)),
        {{QStringLiteral("regist"), aircraft.regist}});
    return Minutes::fromStored(sum.toDouble());
}

CategoryChange changeTypeCategory(db::Database& db, const QString& type, const QString& category)
{
    CategoryChange changed;
    // A simulator category changes nothing, and the returned counts are left as CategoryChange
    // starts them.
    if (isSimulatorCategory(category))
        return changed;
    const QVariantMap params{{QStringLiteral("type"), type}, {QStringLiteral("cat"), category}};
    const QString update =
        QStringLiteral("UPDATE %1 SET \"CAT\" = :cat WHERE \"TYPE\" = :type AND ") + kNotSimulator;
    // Both tables are updated in one transaction; rows already in the simulator category keep
    // their category.
    db::Transaction tx(db);
    changed.aircraft = db.execute(update.arg(tableName(db, kAircraft)), params);
    changed.flights = db.execute(update.arg(tableName(db, kFlights)), params);
    tx.commit();
    return changed;
}

// Flights change only where both the registration and the old type match. Performance rows change
// by registration alone, compared with the no-case collation. Only the flight count is returned.
int changeAircraftType(db::Database& db, const QString& regist, const QString& oldType,
                       const QString& newType)
{
    db::Transaction tx(db);
    const int flights = db.execute(
        QStringLiteral(
            "UPDATE %1 SET \"TYPE\" = :new_type WHERE \"REGIST\" = :regist AND \"TYPE\" = :old_type")
            .arg(tableName(db, kFlights)),
        {{QStringLiteral("regist"), regist},
         {QStringLiteral("old_type"), oldType},
         {QStringLiteral("new_type"), newType}});
    db.execute(QStringLiteral("UPDATE %1 SET \"TYPE\" = :new_type WHERE \"REGIST\" = :regist COLLATE %2")
                   .arg(tableName(db, kPerformance), QLatin1String(db::kNoCaseCollation)),
               {{QStringLiteral("regist"), regist}, {QStringLiteral("new_type"), newType}});
    tx.commit();
    return flights;
}

// Every session of the old type is renamed, and the count of changed sessions is returned.
int changeSimulatorType(db::Database& db, const QString& oldType, const QString& newType)
{
    db::Transaction tx(db);
    const int sessions =
        db.execute(QStringLiteral("UPDATE %1 SET \"TYPE\" = :new_type WHERE \"TYPE\" = :old_type")
                       .arg(tableName(db, kSessions)),
                   {{QStringLiteral("old_type"), oldType}, {QStringLiteral("new_type"), newType}});
    tx.commit();
    return sessions;
}

// Looks for the earliest performance row of the same type. Without one, a new row is inserted with
// the given caps and speeds and nullopt is returned. With one, its fields are copied under the new
// registration, caps and speeds are not used, and the registration it was copied from is returned.
std::optional<QString> addPerformanceRow(db::Database& db, const QString& regist, const QString& type,
                                         const QString& caps, const QString& speeds)
{
    const QString table = tableName(db, kPerformance);
    db::Transaction tx(db);
    std::optional<QString> copiedFrom;
    {
        db::Statement st = db.prepare(
            QStringLiteral("SELECT \"REGIST\", %1 FROM %2 WHERE \"TYPE\" = :type ORDER BY %1 LIMIT 1")
                .arg(QLatin1String(db::kRecordIdColumn), table));
        st.bindAll({{QStringLiteral("type"), type}});
        if (st.step())
            copiedFrom = st.text(0);
    }
    if (!copiedFrom) {
        db.execute(QStringLiteral("INSERT INTO %1 (\"REGIST\", \"TYPE\", \"CAPS\", \"SPEEDS\") "
                                  "VALUES (:regist, :type, :caps, :speeds)")
                       .arg(table),
                   {{QStringLiteral("regist"), regist},
                    {QStringLiteral("type"), type},
                    {QStringLiteral("caps"), caps},
                    {QStringLiteral("speeds"), speeds}});
        tx.commit();
        return std::nullopt;
    }
    // Every field but the registration comes from the copied row, whatever fields the file holds.
    QStringList others;
    for (const db::FieldDef& field : db.tableInfo(kPerformance).def.fields) {
        // The registration field is matched whatever its case, so it is left out of the copied
        // fields.
        if (field.name.compare(QLatin1String("REGIST"), Qt::CaseInsensitive) != 0)
            others << db::quoteName(field.name);
    }
    const QString columns = others.join(QStringLiteral(", "));
    // The same type filter, order and limit as the lookup above pick the same source row.
    db.execute(QStringLiteral("INSERT INTO %1 (\"REGIST\", %2) SELECT :regist, %2 FROM %1 "
                              "WHERE \"TYPE\" = :type ORDER BY %3 LIMIT 1")
                   .arg(table, columns, QLatin1String(db::kRecordIdColumn)),
               {{QStringLiteral("regist"), regist}, {QStringLiteral("type"), type}});
    tx.commit();
    return copiedFrom;
}

int deletePerformanceRow(db::Database& db, const QString& regist)
{
    // Returns the number of rows deleted, which may be 0.
    return db.execute(
        QStringLiteral("DELETE FROM %1 WHERE \"REGIST\" = :regist").arg(tableName(db, kPerformance)),
        {{QStringLiteral("regist"), regist}});
}

QString performanceCopiedNotice(const QString& type, const QString& copiedFrom)
{
    return type + QStringLiteral(" performance data copied from ") + copiedFrom +
           QStringLiteral("'s record.");
}

QString typeChangedNotice(int flights, const QString& regist, const QString& oldType, const QString& newType)
{
    return QString::number(flights) + QLatin1Char(' ') + regist +
           QStringLiteral(" flight records have been ") + QStringLiteral("changed from A/C Type: ") +
           oldType + QStringLiteral(" to Type: ") + newType + QLatin1Char('.');
}

QString categoryChangedNotice(const QString& type, const QString& category)
{
    return QStringLiteral("All ") + type + QStringLiteral(" Flight and A/C records have been ") +
           QStringLiteral("changed to Category ") + category + QLatin1Char('.');
}

std::optional<double> maxFuelWeight(double maxFuel, const QString& caps, FuelType fuelType)
{
    // The position of caps in FuelUnits picks the density. A unit not in the list gives nullopt,
    // and any fuel type other than Avgas uses the Avtur densities.
    const qsizetype i = FuelUnits.indexOf(caps);
    if (i < 0)
        return std::nullopt;
    const auto& densities = fuelType == FuelType::Avgas ? AvgasDensity : AvturDensity;
    // With a max fuel of 100 and a density d, the weight is 100·d.
    return maxFuel * static_cast<double>(densities[static_cast<std::size_t>(i)]);
}

std::optional<double> recomputedMaxFuelWeight(const FuelInputs& before, const FuelInputs& after)
{
    const bool changed =
        before.maxFuel != after.maxFuel || before.caps != after.caps || before.fuelType != after.fuelType;
    // A weight is computed only when the max fuel, the unit or the fuel type changed and a max
    // fuel is given; otherwise the result is nullopt.
    if (!changed || !after.maxFuel)
        return std::nullopt;
    return maxFuelWeight(*after.maxFuel, after.caps, after.fuelType);
}

std::optional<QString> checkAirportRecord(const AirportEntry& entry, const QString& applicationTitle)
{
    if (isBlank(entry.name))
        return kEnterAirportNameMessage;
    if (isBlank(entry.icao))
        return kEnterAirportIcaoMessage;
    // The latitude is required only when the application title equals kProApplicationTitle,
    // compared without case.
    if (isBlank(entry.lat) && applicationTitle.compare(kProApplicationTitle, Qt::CaseInsensitive) == 0)
        return kEnterAirportLatitudeMessage;
    return std::nullopt;
}

namespace {

struct MaskPatterns
{
    // whole must match a finished value, while start must match any text on the way to it,
    // including the empty text.
    QRegularExpression whole;
    QRegularExpression start;
    QString message;
};

const MaskPatterns* patternsOf(AirportMask mask)
{
    // All patterns are case-sensitive, so "egll" fails. The start patterns allow the empty text,
    // so a field can be cleared.
    static const MaskPatterns icao{QRegularExpression(QStringLiteral("^[A-Z]{4}$")),
                                   QRegularExpression(QStringLiteral("^[A-Z]{0,4}$")),
                                   QStringLiteral("Please enter the ICAO code as four letters.")};
    static const MaskPatterns latitude{
        QRegularExpression(QStringLiteral("^[NS][0-9]{6}$")),
        QRegularExpression(QStringLiteral("^([NS][0-9]{0,6})?$")),
        QStringLiteral("Please enter the latitude as N or S and six digits: degrees, minutes and seconds "
                       "(N512814).")};
    static const MaskPatterns longitude{
        QRegularExpression(QStringLiteral("^[WE][0-9]{7}$")),
        QRegularExpression(QStringLiteral("^([WE][0-9]{0,7})?$")),
        QStringLiteral("Please enter the longitude as W or E and seven digits: degrees, minutes and "
                       "seconds (W0002743).")};
    switch (mask) {
    case AirportMask::Icao:
        return &icao;
    case AirportMask::Latitude:
        return &latitude;
    case AirportMask::Longitude:
        return &longitude;
    case AirportMask::None:
        break;
    }
    // No mask gives nullptr, which the callers treat as accepting any text.
    return nullptr;
}

} // namespace

AirportMask airportMaskOf(const QString& field)
{
    // The field name is uppercased, so "lat", "Lat" and "LAT" all give the latitude mask.
    const QString name = field.toUpper();
    if (name == QLatin1String("ICAO"))
        return AirportMask::Icao;
    if (name == QLatin1String("LAT"))
        return AirportMask::Latitude;
    if (name == QLatin1String("LONG"))
        return AirportMask::Longitude;
    return AirportMask::None;
}

bool airportMaskAllowsTyping(AirportMask mask, const QString& text)
{
    const MaskPatterns* p = patternsOf(mask);
    // "N51" passes the latitude start pattern while "X" does not.
    return !p || p->start.match(text).hasMatch();
}

std::optional<QString> checkAirportMask(AirportMask mask, const QString& text)
{
    const MaskPatterns* p = patternsOf(mask);
    // Empty text passes here; whether a value is required is checked elsewhere. "N5128" fails the
    // whole pattern and gets the latitude message.
    if (!p || text.isEmpty() || p->whole.match(text).hasMatch())
        return std::nullopt;
    return p->message;
}

SqlCondition icaoRangeCondition(const QString& range)
{
    const QString prefix = range.toUpper();
    // An empty range gives the condition "1", which selects every row. Otherwise "EG" gives
    // substr("ICAO", 1, 2) = 'EG', which matches EGLL.
    if (prefix.isEmpty())
        return {QStringLiteral("1"), {}};
    // A plain comparison of the leading characters: no character of the range has a meaning of its
    // own, as it would in LIKE or GLOB.
    return {QStringLiteral("substr(\"ICAO\", 1, length(:icao_range)) = :icao_range"),
            {{QStringLiteral("icao_range"), prefix}}};
}

} // namespace nalvor
