// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The logic of one flight record that the flight editor, the handheld review and the simulator
// editor share: times and the duration they give, the day and night totals and their limits, the
// fields calculated for the grid, the copy of a previous flight, the checks before a record is
// posted, and the amendment mark.
//
// A flight's capacities are its eight duration fields: day and night time as pilot-in-command
// (DP1/NP1), pilot-in-command under supervision (DP2/NP2), co-pilot (DP3/NP3) and under training
// (DP4/NP4). Their sums are the day total DDUR and the night total NDUR.

#include "ApproachRemarks.h"
#include "Duration.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace nalvor {

namespace db {
class Dataset;
}

// A time of day typed as "HH:MM" or "H:MM" (blanks around ignored), as minutes since midnight;
// nothing unless the hours are 0-23 and the minutes two digits 0-59.
std::optional<int> parseClockTime(const QString& text);

// The time between departure and arrival (minutes since midnight). An arrival earlier than the
// departure is on the next day; equal times are no flight time.
Minutes flightDuration(int departure, int arrival);

// The duration as the pilot reads it in the given form: in decimal hours, the tenth of an hour
// shown (1:55 shows as "1.9" and counts as 1:54); in hours and minutes, the duration itself.
Minutes durationAsShown(Minutes duration, DurationForm form);
// "Duration: 1:55" or "Duration: 1.9".
QString durationLabel(Minutes duration, DurationForm form, QChar decimalSeparator);

struct CapacityMinutes
{
    Minutes dp1, dp2, dp3, dp4;
    Minutes np1, np2, np3, np4;

    Minutes ddur() const;  // the day total
    Minutes ndur() const;  // the night total
    Minutes total() const; // DDUR + NDUR

    // The capacity of CapacityFields[index].
    Minutes& at(int index);
};

// The capacity fields of a flight record, in the order of CapacityMinutes.
inline const QStringList CapacityFields = {
    QStringLiteral("DP1"), QStringLiteral("DP2"), QStringLiteral("DP3"), QStringLiteral("DP4"),
    QStringLiteral("NP1"), QStringLiteral("NP2"), QStringLiteral("NP3"), QStringLiteral("NP4")};
// The capacities of the current record of a dataset holding those fields.
CapacityMinutes capacitiesOf(const db::Dataset& record);

inline const QString kEntryLimitMessage = QStringLiteral("Maximum entry allowable is 1600 hours!");
inline const QString kTotalLimitMessage =
    QStringLiteral("Maximum allowable Total Day or Night hours is 1600!");

// kEntryLimitMessage when one typed duration is above kMaxDurationMinutes.
std::optional<QString> checkDurationEntry(Minutes value);
// kTotalLimitMessage when the day or the night total is above kMaxDurationMinutes, even though each
// field is within the limit.
std::optional<QString> checkCapacityTotals(const CapacityMinutes& capacities);

// What "Copy Hours" may still put into a capacity: the computed duration less the hours entered so
// far, never below 0. A field the pilot corrects counts once, with its new value.
Minutes remainingToCopy(Minutes computed, const CapacityMinutes& entered);

// The cost of flying the given time at an hourly cost; nothing (the cost stays as it is) when the
// hourly cost is not above 0.
std::optional<double> flightCost(Minutes flown, double hourlyCost);

// The calculated fields of a flight record, each named after its field.
struct CalculatedFlightFields
{
    Minutes total;      // TOTAL: DDUR + NDUR
    bool se = false;    // SE: single-pilot flight in a single-engine (or glider) category
    bool me = false;    // ME: single-pilot flight in a multi-engine category
    Minutes multi;      // MULTI: the total of a multi-pilot flight
    Minutes pic;        // PIC: as pilot-in-command, supervised or not
    Minutes p2;         // P2: as co-pilot
    Minutes put;        // PUT: under training
    Minutes instr;      // INSTR: not derived from the capacities
    QString pf;         // PF: "P1", "P1S", "Dual" or "P2"
    Minutes dsp1, dsp2; // single-engine day time: pilot-in-command (P1, P1/s), other (co-pilot, dual)
    Minutes nsp1, nsp2; // single-engine night time, split as above
    Minutes dmp1, dmp2; // multi-engine day time, split as above
    Minutes nmp1, nmp2; // multi-engine night time, split as above
};

// From the category code (CAT; its second letter 'S' or 'G' is single-engine, anything else
// multi-engine; no split at all without a category), the single-crew flag (S_CREW) and the
// capacities.
CalculatedFlightFields calculateFlightFields(const QString& category, bool singleCrew,
                                             const CapacityMinutes& capacities);

// The flight table's calculated fields on a dataset: declare() adds them before it opens, and
// calculate() fills them for the record being calculated from its onCalcFields handler. It runs for
// every row read, so it finds the fields by position once and reads and writes them typed.
class FlightCalcFields
{
public:
    static void declare(db::Dataset& flights);
    void calculate(db::Dataset& flights);

private:
    std::vector<int> m_indexes; // the inputs, then the outputs
    int m_fieldCount = -1;      // of the dataset the indexes were found in
};

// An arrival place that marks a local flight: it starts with "LCL" or "LOCAL" (upper case).
bool isLocalFlight(const QString& arrival);

struct Route
{
    QString from;
    QString to;
};

// The route a copy of the previous flight starts with: the same route after a local flight whose
// arrival is exactly "LCL" or "LOCAL", otherwise the return leg.
Route copiedRoute(const Route& previous);

// The fields of a record that the checks before posting read.
struct FlightEntry
{
    QDate date; // DATE; null when not entered
    QString regist;
    QString type;
    QString capt;
    QString from;
    QString to;
    QString cat;
    CapacityMinutes capacities;
};

inline const QString kEnterDateMessage = QStringLiteral("Please enter the flight date.");
inline const QString kEnterRegistrationMessage = QStringLiteral("Please enter the A/C Registration.");
inline const QString kEnterTypeMessage = QStringLiteral("Please enter the A/C Type.");
inline const QString kEnterCaptainMessage = QStringLiteral("Please enter the Pilot-in-Command's name.");
inline const QString kEnterDepartureMessage = QStringLiteral("Please enter the Departure airport.");
inline const QString kEnterArrivalMessage = QStringLiteral("Please enter the Arrival airport.");
inline const QString kNoHoursQuestion =
    QStringLiteral("No flight hours have been entered. Do you wish to save this record?");
inline const QString kDurationMismatchQuestion =
    QStringLiteral("The total flight duration does not equal the duration calculated from the "
                   "Departure/Arrival times. Do you wish to continue?");
inline const QString kSelfCaptainMessage =
    QStringLiteral("Pilot in Command cannot be SELF for P1/s, Co-pilot or Dual flights!");
inline const QString kEnterPeriodEndMessage = QStringLiteral("Please enter the end-of-month/year date.");
inline const QString kEnterCategoryMessage = QStringLiteral("Please enter the A/C Category.");
inline const QString kEnterCumulativeHoursMessage = QStringLiteral("Please enter the cumulative hours.");

// A record of hours brought forward (at the end of a month or year) rather than a flight: it has no
// registration.
bool isCumulativeRecord(const FlightEntry& entry);

// Posting a flight: first the required fields (the message for the first one empty or blank, in the
// order date, registration, type, pilot-in-command, departure, arrival); then the questions
// (kNoHoursQuestion when noHoursEntered, kDurationMismatchQuestion when durationMismatch); then the
// pilot-in-command check.
std::optional<QString> checkRequiredFlightFields(const FlightEntry& entry);
bool noHoursEntered(const CapacityMinutes& capacities);
bool durationMismatch(Minutes computed, const CapacityMinutes& capacities);
// kSelfCaptainMessage when the pilot-in-command is "SELF" (any case) and no P1 time is entered.
std::optional<QString> checkPilotInCommand(const FlightEntry& entry);

// Posting a cumulative record: date, category, then some hours.
std::optional<QString> checkCumulativeRecord(const FlightEntry& entry);

// The remarks with the amendment mark "*" in front, or unchanged when they hold one already; nothing
// when the marked remarks would not fit in the REMARKS field, so the pilot shortens them first.
std::optional<QString> markAmended(const QString& remarks);
// Whether the remarks with the approach entry for counts added still fit in the REMARKS field.
bool approachEntryFits(const QString& remarks, const ApproachCounts& counts);

// Whether a change of this field (case-insensitive) makes a posted record amended: the fields of
// the flight itself and its times, not the remarks, costs, counts or category.
bool isAmendmentField(const QString& fieldName);
inline const QStringList AmendmentFields = {
    QStringLiteral("DATE"),   QStringLiteral("FROM"), QStringLiteral("DEP"),  QStringLiteral("TO"),
    QStringLiteral("ARR"),    QStringLiteral("TYPE"), QStringLiteral("CAPT"), QStringLiteral("INST"),
    QStringLiteral("REGIST"), QStringLiteral("DP1"),  QStringLiteral("DP2"),  QStringLiteral("DP3"),
    QStringLiteral("DP4"),    QStringLiteral("NP1"),  QStringLiteral("NP2"),  QStringLiteral("NP3"),
    QStringLiteral("NP4"),    QStringLiteral("DDUR"), QStringLiteral("NDUR")};

// The categories offered for a cumulative record, in order; the code stored in CAT is an item's
// first three characters (categoryCode).
inline const QStringList CumulativeCategoryItems = {
    QStringLiteral("FSP - FW S/E Piston"),        QStringLiteral("FMP - FW M/E Piston"),
    QStringLiteral("FST - FW S/E Turbine"),       QStringLiteral("FMT - FW M/E Turbine"),
    QStringLiteral("FSG -  Glider Motor"),        QStringLiteral("FGG -  Glider"),
    QStringLiteral("FSF -  Microlight Flexwing"), QStringLiteral("FSW - Microlight Fixed wing"),
    QStringLiteral("RSP - RW S/E Piston"),        QStringLiteral("RMP - RW M/E Piston"),
    QStringLiteral("RST - RW S/E Turbine"),       QStringLiteral("RMT - RW M/E Turbine"),
    QStringLiteral("WSP - SP S/E Piston"),        QStringLiteral("WMP - SP M/E Piston"),
    QStringLiteral("WST - SP S/E Turbine"),       QStringLiteral("WMT - SP M/E Turbine")};
QString categoryCode(const QString& categoryItem);

} // namespace nalvor
