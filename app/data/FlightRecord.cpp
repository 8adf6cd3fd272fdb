// SPDX-License-Identifier: GPL-3.0-or-later
#include "FlightRecord.h"

#include "db/Dataset.h"

#include "Catalogue.h"

#include <initializer_list>
#include <limits>

namespace nalvor {

namespace {

constexpr int kMinutesPerDay = 24 * 60;
// The mark that markAmended puts at the front of the remarks.
constexpr QChar kAmendmentMark = u'*';

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Durations read from a damaged table can be anything a double holds; sums of them stop at the
// ends of the range instead of wrapping.
Minutes saturatingSum(std::initializer_list<Minutes> values)
{
    qint64 sum = 0;
    for (Minutes value : values) {
        // On overflow the sum sticks at the range end in the direction of the added value, and
        // later values add from there. For example, max plus 5 stays max, while max plus -5 gives
        // max - 5.
        if (__builtin_add_overflow(sum, value.count(), &sum))
            sum = value.count() > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return Minutes(sum);
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

int remarksWidth()
{
    // Read once from the catalogue's LOGBOOK1 REMARKS column and kept for the rest of the run.
    static const int width = [] {
        const db::TableDef& flights = tableDef(QStringLiteral("LOGBOOK1"));
        return flights.fields[static_cast<std::size_t>(flights.fieldIndex(QStringLiteral("REMARKS")))].width;
    }();
    return width;
}

} // namespace

std::optional<int> parseClockTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype colon = trimmed.indexOf(u':');
    // Accepts "H:MM" or "HH:MM" after trimming: the colon sits at index 1 or 2 with exactly two
    // characters after it, and every other character must be an ASCII digit. "7:05" gives 425,
    // while "24:00", "7:60", "07:5" and "123:45" give nothing.
    if (colon < 1 || colon > 2 || trimmed.size() != colon + 3)
        return std::nullopt;
    int hours = 0;
    int minutes = 0;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        if (i == colon)
            continue;
        if (!isAsciiDigit(trimmed[i]))
            return std::nullopt;
        int& part = i < colon ? hours : minutes;
        part = part * 10 + (trimmed[i].unicode() - u'0');
    }
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

Minutes flightDuration(int departure, int arrival)
{
    // An arrival earlier than departure falls on the next day: 23:00 (1380) to 01:00 (60) gives
    // 1440 - 1380 + 60 = 120. Equal times give 0, not a full day.
    return Minutes(arrival < departure ? kMinutesPerDay - departure + arrival : arrival - departure);
}

Minutes durationAsShown(Minutes duration, DurationForm form)
{
    if (form == DurationForm::HoursMinutes)
        return duration;
    // A tenth of an hour is 6 minutes; a remainder of half a tenth or more rounds away from zero, as
    // formatDuration shows it.
    const qint64 minutes = duration.count();
    // In C++, % keeps the sign of minutes, so negatives round symmetrically: 50 gives 48, 51 gives
    // 54, and -51 (rest -3) gives -54.
    const qint64 rest = minutes % 6;
    if (rest >= 3)
        return Minutes(minutes - rest + 6);
    if (rest <= -3)
        return Minutes(minutes - rest - 6);
    return Minutes(minutes - rest);
}

QString durationLabel(Minutes duration, DurationForm form, QChar decimalSeparator)
{
    return QStringLiteral("Duration: ") + formatDuration(duration, form, decimalSeparator);
}

Minutes& CapacityMinutes::at(int index)
{
    // Slots 0..3 are day capacities and 4..7 night ones; index must lie in 0..7.
    Minutes* const slots[] = {&dp1, &dp2, &dp3, &dp4, &np1, &np2, &np3, &np4};
    return *slots[index];
}

CapacityMinutes capacitiesOf(const db::Dataset& record)
{
    CapacityMinutes capacities;
    // CapacityFields must list its fields in the same order as the slots of at().
    for (int i = 0; i < CapacityFields.size(); ++i)
        capacities.at(i) = Minutes::fromStored(record.value(CapacityFields[i]).toDouble());
    return capacities;
}

Minutes CapacityMinutes::ddur() const
{
    return saturatingSum({dp1, dp2, dp3, dp4});
}

Minutes CapacityMinutes::ndur() const
{
    return saturatingSum({np1, np2, np3, np4});
}

Minutes CapacityMinutes::total() const
{
    return saturatingSum({ddur(), ndur()});
}

std::optional<QString> checkDurationEntry(Minutes value)
{
    if (value.count() > kMaxDurationMinutes)
        return kEntryLimitMessage;
    return std::nullopt;
}

std::optional<QString> checkCapacityTotals(const CapacityMinutes& capacities)
{
    const Minutes limit(kMaxDurationMinutes);
    // The day and night sums are each held to the limit separately; their total may exceed it.
    if (capacities.ddur() > limit || capacities.ndur() > limit)
        return kTotalLimitMessage;
    return std::nullopt;
}

Minutes remainingToCopy(Minutes computed, const CapacityMinutes& entered)
{
    const Minutes total = entered.total();
    // Nothing is left once the entered total reaches the computed duration. A subtraction that
    // overflows (a very negative entered total) gives the largest value.
    if (total >= computed)
        return Minutes();
    qint64 remaining = 0;
    if (__builtin_sub_overflow(computed.count(), total.count(), &remaining))
        remaining = std::numeric_limits<qint64>::max();
    return Minutes(remaining);
}

std::optional<double> flightCost(Minutes flown, double hourlyCost)
{
    // The negated comparison also refuses NaN as well as zero or negative rates. For example, 90
    // minutes at 120 an hour costs 180.
    if (!(hourlyCost > 0))
        return std::nullopt;
    return static_cast<double>(flown.count()) * hourlyCost / 60.0;
}

CalculatedFlightFields calculateFlightFields(const QString& category, bool singleCrew,
                                             const CapacityMinutes& capacities)
{
    const CapacityMinutes& c = capacities;
    CalculatedFlightFields f;
    f.total = c.total();

    // The category's second character decides the engine kind: G or S is single-engine and M
    // multi. A category shorter than two characters reads as a space, which is neither.
    const QChar kind = category.size() >= 2 ? category[1] : QChar(u' ');
    const bool singleEngine = kind == u'G' || kind == u'S';
    // Single-crew flights set the se/me flags. Multi-crew ones put the whole total into multi and
    // leave both flags at the struct's defaults.
    if (singleCrew) {
        f.se = singleEngine;
        f.me = kind == u'M';
    } else {
        f.multi = f.total;
    }

    const Minutes asP1 = saturatingSum({c.dp1, c.np1});
    const Minutes asP1s = saturatingSum({c.dp2, c.np2});
    f.pic = saturatingSum({asP1, asP1s});
    f.p2 = saturatingSum({c.dp3, c.np3});
    f.put = saturatingSum({c.dp4, c.np4});
    // PF names the first kind with time, in the order P1, P1S, then PUT (shown as "Dual"). With
    // none of them it is P2, even when no time was entered.
    if (asP1 > Minutes())
        f.pf = QStringLiteral("P1");
    else if (asP1s > Minutes())
        f.pf = QStringLiteral("P1S");
    else if (f.put > Minutes())
        f.pf = QStringLiteral("Dual");
    else
        f.pf = QStringLiteral("P2");

    // Without a category, the day/night split by engine kind is skipped and those eight fields
    // keep their defaults.
    if (category.isEmpty())
        return f;
    const Minutes dayCommand = saturatingSum({c.dp1, c.dp2});
    const Minutes dayOther = saturatingSum({c.dp3, c.dp4});
    const Minutes nightCommand = saturatingSum({c.np1, c.np2});
    const Minutes nightOther = saturatingSum({c.np3, c.np4});
    // Any other non-empty category, including a one-character one, fills the multi-engine columns.
    if (singleEngine) {
        f.dsp1 = dayCommand;
        f.dsp2 = dayOther;
        f.nsp1 = nightCommand;
        f.nsp2 = nightOther;
    } else {
        f.dmp1 = dayCommand;
        f.dmp2 = dayOther;
        f.nmp1 = nightCommand;
        f.nmp2 = nightOther;
    }
    return f;
}

namespace {

// The first eight are read in CapacityMinutes order; CAT and S_CREW follow at indexes 8 and 9.
constexpr const char* kCalcInputs[] = {"DP1", "DP2", "DP3", "DP4", "NP1",
                                       "NP2", "NP3", "NP4", "CAT", "S_CREW"};

struct MinutesOutput
{
    const char* field;
    Minutes CalculatedFlightFields::*value;
};
using F = CalculatedFlightFields;
// Member pointers let calculate copy each result to its field in a loop. Their dataset indexes
// follow the ten inputs in m_indexes.
constexpr MinutesOutput kMinutesOutputs[] = {
    {"TOTAL", &F::total}, {"MULTI", &F::multi}, {"PIC", &F::pic},   {"P2", &F::p2},     {"PUT", &F::put},
    {"INSTR", &F::instr}, {"DSP1", &F::dsp1},   {"DSP2", &F::dsp2}, {"NSP1", &F::nsp1}, {"NSP2", &F::nsp2},
    {"DMP1", &F::dmp1},   {"DMP2", &F::dmp2},   {"NMP1", &F::nmp1}, {"NMP2", &F::nmp2}};
// After the inputs and the minutes: SE, ME, PF.
constexpr size_t kOtherOutputs = std::size(kCalcInputs) + std::size(kMinutesOutputs);

} // namespace

void FlightCalcFields::declare(db::Dataset& flights)
{
    using db::FieldType;
    // Declares 17 calculated fields: two Boolean, 14 Float, and PF as text of width 4, enough for
    // "Dual" or "P1S". The order need not match kMinutesOutputs, since calculate looks each field
    // up by name.
    for (const char* name : {"SE", "ME"})
        flights.addCalculatedField({QString::fromLatin1(name), FieldType::Boolean, 0});
    for (const char* name : {"MULTI", "TOTAL", "PIC", "P2", "PUT", "INSTR", "DSP1", "DSP2", "DMP1", "DMP2",
                             "NSP1", "NSP2", "NMP1", "NMP2"})
        flights.addCalculatedField({QString::fromLatin1(name), FieldType::Float, 0});
    flights.addCalculatedField({QStringLiteral("PF"), FieldType::Text, 4});
}

void FlightCalcFields::calculate(db::Dataset& ds)
{
    // The index cache holds the inputs, then the minutes outputs, then SE, ME and PF. It is
    // rebuilt whenever the field count differs from the one it was built for.
    if (m_fieldCount != ds.fieldCount()) {
        m_indexes.clear();
        for (const char* name : kCalcInputs)
            m_indexes.push_back(ds.fieldIndex(QString::fromLatin1(name)));
        for (const MinutesOutput& output : kMinutesOutputs)
            m_indexes.push_back(ds.fieldIndex(QString::fromLatin1(output.field)));
        for (const char* name : {"SE", "ME", "PF"})
            m_indexes.push_back(ds.fieldIndex(QString::fromLatin1(name)));
        m_fieldCount = ds.fieldCount();
    }
    const auto& in = m_indexes;
    auto minutesAt = [&ds](int index) { return Minutes::fromStored(ds.floatValue(index)); };
    const CapacityMinutes capacities{minutesAt(in[0]), minutesAt(in[1]), minutesAt(in[2]), minutesAt(in[3]),
                                     minutesAt(in[4]), minutesAt(in[5]), minutesAt(in[6]), minutesAt(in[7])};
    const CalculatedFlightFields calc =
        calculateFlightFields(ds.textValue(in[8]), ds.booleanValue(in[9]), capacities);
    for (size_t k = 0; k < std::size(kMinutesOutputs); ++k)
        ds.setCalculatedFloat(in[std::size(kCalcInputs) + k],
                              double((calc.*kMinutesOutputs[k].value).count()));
    // kOtherOutputs is 10 + 14 = 24, the first index after the minutes outputs.
    ds.setCalculatedBoolean(in[kOtherOutputs], calc.se);
    ds.setCalculatedBoolean(in[kOtherOutputs + 1], calc.me);
    ds.setCalculatedText(in[kOtherOutputs + 2], calc.pf);
}

bool isLocalFlight(const QString& arrival)
{
    // A prefix match, so "LOCAL FLIGHT" counts here, while copiedRoute compares exactly.
    return arrival.startsWith(QStringLiteral("LCL")) || arrival.startsWith(QStringLiteral("LOCAL"));
}

Route copiedRoute(const Route& previous)
{
    // A route ending exactly at LCL or LOCAL is copied as it is; any other has its two places
    // given in reverse.
    if (previous.to == QStringLiteral("LCL") || previous.to == QStringLiteral("LOCAL"))
        return previous;
    return {previous.to, previous.from};
}

bool isCumulativeRecord(const FlightEntry& entry)
{
    // An empty registration marks a record of cumulative hours rather than a single flight.
    return entry.regist.isEmpty();
}

std::optional<QString> checkRequiredFlightFields(const FlightEntry& entry)
{
    if (entry.date.isNull())
        return kEnterDateMessage;
    // Checked in this order, so only the first missing field is reported; whitespace alone counts
    // as missing.
    const std::pair<const QString&, const QString&> required[] = {
        {entry.regist, kEnterRegistrationMessage}, {entry.type, kEnterTypeMessage},
        {entry.capt, kEnterCaptainMessage},        {entry.from, kEnterDepartureMessage},
        {entry.to, kEnterArrivalMessage},
    };
    for (const auto& [value, message] : required) {
        if (isBlank(value))
            return message;
    }
    return std::nullopt;
}

bool noHoursEntered(const CapacityMinutes& capacities)
{
    return capacities.ddur() == Minutes() && capacities.ndur() == Minutes();
}

bool durationMismatch(Minutes computed, const CapacityMinutes& capacities)
{
    // A computed duration of zero or less never counts as a mismatch.
    return computed > Minutes() && computed != capacities.total();
}

std::optional<QString> checkPilotInCommand(const FlightEntry& entry)
{
    const bool noP1Time = saturatingSum({entry.capacities.dp1, entry.capacities.np1}) == Minutes();
    // Refused only when the captain reads "self", in any case and with surrounding spaces, and no
    // day or night P1 time is entered.
    if (noP1Time && entry.capt.trimmed().toUpper() == QStringLiteral("SELF"))
        return kSelfCaptainMessage;
    return std::nullopt;
}

std::optional<QString> checkCumulativeRecord(const FlightEntry& entry)
{
    // Checked in this order, so only the first missing item is reported.
    if (entry.date.isNull())
        return kEnterPeriodEndMessage;
    if (isBlank(entry.cat))
        return kEnterCategoryMessage;
    if (noHoursEntered(entry.capacities))
        return kEnterCumulativeHoursMessage;
    return std::nullopt;
}

std::optional<QString> markAmended(const QString& remarks)
{
    // A '*' anywhere in the remarks counts as already marked.
    if (remarks.contains(kAmendmentMark))
        return remarks;
    // The prefixed text must still fit the column: with a width of 40, remarks of 40 characters
    // give nothing.
    if (remarks.size() + 1 > remarksWidth())
        return std::nullopt;
    return kAmendmentMark + remarks;
}

bool approachEntryFits(const QString& remarks, const ApproachCounts& counts)
{
    // Measures the remarks as addApproachEntry would leave them against the column width.
    return addApproachEntry(remarks, counts).size() <= remarksWidth();
}

bool isAmendmentField(const QString& fieldName)
{
    return AmendmentFields.contains(fieldName, Qt::CaseInsensitive);
}

QString categoryCode(const QString& categoryItem)
{
    // A shorter item is returned whole.
    return categoryItem.left(3);
}

} // namespace nalvor
