// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The logic of the aircraft, performance and airport records that their editors share: the
// category codes, the checks before an aircraft or airport is posted, the hours flown in an
// aircraft, the type and category changes that reach the flight and simulator records, the
// maximum fuel weight, and the ICAO range of the airport print.
//
// Simulators and other training devices are aircraft rows with category "SIM". Their hours come
// from the simulator sessions, they may share a registration or have none, and they are left out of
// what other aircraft of a type have in common: the defaults a new aircraft takes from its type,
// the one category per type, and the category change of a type. A device's type change moves its
// sessions, never flight records.

#include "Duration.h"
#include "Totals.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <optional>
#include <vector>

namespace nalvor {

namespace db {
class Database;
}

inline const QString kSimulatorCategory = QStringLiteral("SIM");
bool isSimulatorCategory(const QString& category);

struct AircraftCategory
{
    QString code;    // stored in CAT
    QString item;    // the text of the category list, blanks as they are
    QString meaning; // the class the letters carry
};

// The seventeen categories in the order of the category list. The first letter is F fixed wing,
// R rotary wing, W seaplane; the second S single engine, M multi engine, G glider; the third P
// piston, T turbine, G glider or motor glider, F flex wing, W fixed-wing microlight. "SIM" stands
// outside that scheme.
const std::vector<AircraftCategory>& aircraftCategories();
bool isAircraftCategory(const QString& code);

// The fields of an aircraft row that the checks before posting read.
struct AircraftEntry
{
    QString regist;
    QString type;
    QString cat;
};

inline const QString kValidRegistrationMessage = QStringLiteral("Please enter a valid A/C Registration.");
inline const QString kRegistrationExistsMessage = QStringLiteral("This Registration already exists!");
inline const QString kInsertTypeMessage = QStringLiteral("Please insert A/C Type.");
inline const QString kEnterAircraftCategoryMessage = QStringLiteral("Please enter A/C Category.");

// Posting an aircraft: a registration of at least 3 characters, not already in LOGBOOK2 when the
// row is new (a simulator row needs neither), then a type and a category. The message of the first
// failure.
std::optional<QString> checkAircraftRecord(db::Database& db, const AircraftEntry& entry, bool inserting);

// The category of the first aircraft of this type (exact match, simulators left out) when it
// differs from the given one: a new aircraft then asks categoryDifferentQuestion and
// categoryChangeAllQuestion before its category is applied to the whole type.
std::optional<QString> conflictingTypeCategory(db::Database& db, const QString& type,
                                               const QString& category);
QString categoryDifferentQuestion(const QString& category, const QString& otherCategory);
QString categoryChangeAllQuestion(const QString& type, const QString& category);

// What a new aircraft takes from the first aircraft of its type (exact match, simulators left
// out): the category, and the hourly cost when it is above 0.
struct TypeDefaults
{
    QString category;
    std::optional<double> hourlyCost;
};
std::optional<TypeDefaults> typeDefaults(db::Database& db, const QString& type);

// The minutes flown in an aircraft: day plus night time of the flights of its registration, or for
// a simulator the minutes of the sessions of its device type. Empty durations count as 0.
Minutes aircraftMinutes(db::Database& db, const AircraftEntry& aircraft);

// The category of a type applied to every aircraft and every flight record of that type, simulator
// rows left out, in one transaction. A "SIM" category is never spread over a type: nothing changes.
struct CategoryChange
{
    int aircraft = 0;
    int flights = 0;
};
CategoryChange changeTypeCategory(db::Database& db, const QString& type, const QString& category);

// An aircraft's new type applied to its flight records (those with its registration and the old
// type) and to its performance row, in one transaction; the number of flight records changed.
int changeAircraftType(db::Database& db, const QString& regist, const QString& oldType,
                       const QString& newType);
// A device's new type applied to the simulator sessions of the old type; the number changed.
int changeSimulatorType(db::Database& db, const QString& oldType, const QString& newType);

// The performance row of a new aircraft: a copy of the first performance row of its type (the
// registration it was copied from is returned), or else a row with the given units and no figures.
// Runs inside the caller's transaction when there is one, so the aircraft and its row are stored
// together.
std::optional<QString> addPerformanceRow(db::Database& db, const QString& regist, const QString& type,
                                         const QString& caps, const QString& speeds);
// Deletes the performance row of a registration (exact match); the number of rows deleted.
int deletePerformanceRow(db::Database& db, const QString& regist);
QString performanceCopiedNotice(const QString& type, const QString& copiedFrom);

QString typeChangedNotice(int flights, const QString& regist, const QString& oldType, const QString& newType);
QString categoryChangedNotice(const QString& type, const QString& category);

// Fuel densities, weight per volume, for the capacity units of a performance row. They are 32-bit
// values; the weight is the product in double precision of that value (100 x 7.2 gives
// 719.9999809..., not 720).
inline const QStringList FuelUnits = {QStringLiteral("(LBS/USG)"), QStringLiteral("(LBS/GAL)"),
                                      QStringLiteral("(LBS/LTR)"), QStringLiteral("(KGS/USG)"),
                                      QStringLiteral("(KGS/GAL)"), QStringLiteral("(KGS/LTR)")};
inline constexpr std::array<float, 6> AvgasDensity = {6.0f, 7.2f, 1.58f, 2.72f, 3.27f, 0.72f};
inline constexpr std::array<float, 6> AvturDensity = {6.7f, 8.05f, 1.77f, 3.04f, 3.65f, 0.80f};

enum class FuelType
{
    Avgas,
    Avtur
};

// The maximum fuel weight; nothing for capacity units outside FuelUnits.
std::optional<double> maxFuelWeight(double maxFuel, const QString& caps, FuelType fuelType);

struct FuelInputs
{
    std::optional<double> maxFuel; // MAX_FUEL; nothing when empty
    QString caps;                  // CAPS
    FuelType fuelType = FuelType::Avgas;
};

// The maximum fuel weight a performance row takes at its post: recomputed only when the maximum
// fuel, the units or the fuel type changed in this edit and the maximum fuel is entered; nothing
// (the weight stays as it is, typed or not) otherwise.
std::optional<double> recomputedMaxFuelWeight(const FuelInputs& before, const FuelInputs& after);

// The fields of an airport row that the checks before posting read.
struct AirportEntry
{
    QString name;
    QString icao;
    QString iata;
    QString lat;
    QString lon;
};

inline const QString kEnterAirportNameMessage = QStringLiteral("Please enter the airport name.");
inline const QString kEnterAirportIcaoMessage = QStringLiteral("Please enter the airport's ICAO code.");
inline const QString kEnterAirportLatitudeMessage = QStringLiteral("Please enter the airport's latitude.");

// The edition whose airports must have a latitude, by its application title in any case.
inline const QString kProApplicationTitle = QStringLiteral("NALVOR PRO");

// Posting an airport: a name, an ICAO code and, in the edition titled kProApplicationTitle, a
// latitude. The message of the first failure.
std::optional<QString> checkAirportRecord(const AirportEntry& entry, const QString& applicationTitle);

// What the airport grid lets the pilot type, in upper case: ICAO four letters; LAT "N" or "S" and six
// digits, degrees (2), minutes and seconds (N512814); LONG "W" or "E" and seven digits, degrees (3),
// minutes and seconds (W0002743). Other fields take any text.
enum class AirportMask
{
    None,
    Icao,
    Latitude,
    Longitude
};
AirportMask airportMaskOf(const QString& field);
// Whether typing may still lead to a text that fits (the start of one, or nothing).
bool airportMaskAllowsTyping(AirportMask mask, const QString& text);
// The message for a finished text that does not fit its mask; an empty text fits.
std::optional<QString> checkAirportMask(AirportMask mask, const QString& text);

// The airports of the print: those whose ICAO code begins with the range, taken as it is typed (in
// upper case) so that '%', '_' and '*' match only themselves; every airport for an empty range.
SqlCondition icaoRangeCondition(const QString& range);

} // namespace nalvor
