// SPDX-License-Identifier: GPL-3.0-or-later
#include "Totals.h"

#include "ApproachRemarks.h"
#include "Duration.h"
#include "FlightRecord.h"
#include "db/Collation.h"
#include "db/Schema.h"
#include "db/Statement.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace nalvor {

namespace {

// The flight table that calcTotals, logbookBroughtForward and the period tables read, and the
// simulator session table whose DUR, DLDG and NLDG they sum.
const QString kFlights = QStringLiteral("LOGBOOK1");
const QString kSessions = QStringLiteral("LOGBOOK4");

QString column(const char* name)
{
    // Field names such as FROM and TO are SQL keywords, so every field is quoted before it goes
    // into a statement.
    return db::quoteName(QString::fromLatin1(name));
}

QString columnList(std::initializer_list<const char*> names)
{
    // Example: {"CAT", "TO"} becomes the two quoted names joined by ", ".
    QStringList quoted;
    for (const char* name : names)
        quoted << column(name);
    return quoted.join(QStringLiteral(", "));
}

// Table names of the statements are the catalogue's; the file's own schema and spelling are used.
QString tableName(db::Database& db, const QString& table)
{
    const db::TableInfo& info = db.tableInfo(table);
    return db::quoteName(info.schema) + QLatin1Char('.') + db::quoteName(info.def.name);
}

// Dates are stored as ISO text, so text order is date order. A record without a date has NULL (or,
// written by something else, an empty text) and is in no range.
const QString kInRange = QStringLiteral("\"DATE\" >= :nal_start AND \"DATE\" <= :nal_end");
// The empty text has to be excluded by hand, because '' sorts before every ISO date and would
// otherwise count as earlier. NULL already fails the comparison. This condition has no :nal_end,
// so only nal_start is bound with it.
const QString kBeforeStart = QStringLiteral("\"DATE\" <> '' AND \"DATE\" < :nal_start");

QString andCondition(const QString& where, const SqlCondition& more)
{
    // The extra condition is put in parentheses so that an OR inside it cannot bind to the base
    // range. An empty condition leaves the base unchanged.
    return more.where.isEmpty() ? where : where + QStringLiteral(" AND (") + more.where + QLatin1Char(')');
}

QString fold(const QString& sqlExpression)
{
    // Both sides of a comparison are wrapped in the same fold function, so instr() compares them
    // without regard to case.
    return QLatin1String(db::kFoldFunction) + QLatin1Char('(') + sqlExpression + QLatin1Char(')');
}

qint64 minutesAt(const db::Statement& st, int col)
{
    return Minutes::fromStored(st.real(col)).count();
}

// A cost rounded to whole currency units, a half to the even neighbour.
qint64 wholeCost(double cost)
{
    // NaN and infinity add nothing.
    if (!std::isfinite(cost))
        return 0;
    // The clamp keeps the value inside qint64's range (about 9.22e18) before conversion. nearbyint
    // in the default rounding mode sends 2.5 to 2 and 3.5 to 4.
    constexpr double kLimit = 9.2e18;
    return qint64(std::nearbyint(std::clamp(cost, -kLimit, kLimit)));
}

// The three letters of a category code: class, engines, power. A missing letter is a null QChar.
struct Category
{
    // True for a NULL or empty CAT; calcTotals skips such records entirely.
    bool empty = true;
    // A code shorter than three characters leaves the rest null. Example: "FS" gives F, S and a
    // null power letter.
    QChar letter[3];
};

Category categoryAt(const db::Statement& st, int col)
{
    Category category;
    const QByteArrayView bytes = st.utf8(col);
    if (bytes.isEmpty())
        return category;
    category.empty = false;
    // Pure ASCII is copied byte by byte without decoding. Otherwise the text is decoded and its
    // first three UTF-16 units are taken.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    if (ascii) {
        for (qsizetype i = 0; i < 3 && i < bytes.size(); ++i)
            category.letter[i] = QLatin1Char(bytes[i]);
    } else {
        const QString text = QString::fromUtf8(bytes);
        for (qsizetype i = 0; i < 3 && i < text.size(); ++i)
            category.letter[i] = text[i];
    }
    return category;
}

enum class Engines
{
    Single,
    Multi,
    Neither
};

// The engine letter: S single engine, G glider (counted with the single-engine aircraft), M multi
// engine. Other codes (SIM, none) are neither.
Engines enginesOf(const Category& category)
{
    const QChar e = category.letter[1];
    if (e == u'S' || e == u'G')
        return Engines::Single;
    if (e == u'M')
        return Engines::Multi;
    return Engines::Neither;
}

bool isTurbine(const Category& category)
{
    return category.letter[2] == u'T';
}

// Seaplanes, and gliders, motor gliders and microlights of any class.
bool isOtherCategory(const Category& category)
{
    const QChar power = category.letter[2];
    // The class letter W, or a power letter of F, G or W.
    return category.letter[0] == u'W' || power == u'F' || power == u'G' || power == u'W';
}

bool isLocalArrival(const db::Statement& st, int col)
{
    const QByteArrayView bytes = st.utf8(col);
    // Only a text starting with 'L' can be local; the rest need not be decoded.
    return !bytes.isEmpty() && bytes[0] == 'L' && isLocalFlight(QString::fromUtf8(bytes));
}

qint64 rangeSum(const TotalsCells& c, int first, int count)
{
    qint64 sum = 0;
    // Adds `count` consecutive cells from `first`. For example, rangeSum(c, kNightTotal, 4) adds
    // the four capacity night totals.
    for (int i = first; i < first + count; ++i)
        sum += c[size_t(i)];
    return sum;
}

// The `count` characters of a text from character `first` (1-based), as SQL's substr() counts them
// in UTF-8 bytes: a byte below 0xC0 is a character, a byte from 0xC0 starts one that takes the
// continuation bytes after it.
std::string_view utf8Substring(std::string_view text, int first, int count)
{
    // Advances past one character. A lead byte of 0xC0 or above takes the continuation bytes
    // (10xxxxxx) after it, and any other byte, including a stray continuation byte, counts as one
    // character.
    const auto skipCharacter = [&text](size_t at) {
        if (uchar(text[at++]) >= 0xC0) {
            while (at < text.size() && (uchar(text[at]) & 0xC0) == 0x80)
                ++at;
        }
        return at;
    };
    size_t begin = 0;
    // A `first` of 1 or less starts at byte 0. A text shorter than `first` characters gives an
    // empty view.
    for (int i = 1; i < first && begin < text.size(); ++i)
        begin = skipCharacter(begin);
    size_t end = begin;
    for (int i = 0; i < count && end < text.size(); ++i)
        end = skipCharacter(end);
    // Example: "2024-03-15" gives "2024" for (1, 4) and "03" for (6, 2). In "Zürich", (1, 2) spans
    // three bytes, "Zü".
    return text.substr(begin, end - begin);
}

// A text as SQL's CAST(... AS INTEGER) reads it: spaces skipped, an optional sign, then the digits
// up to the first other character; 0 when there are none. The texts read here are a few digits long.
int leadingInteger(std::string_view text)
{
    size_t at = 0;
    // Skips the space and the control characters tab to carriage return, the same set as isspace
    // in the C locale.
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    int value = 0;
    // Examples: " -12x" reads -12, "+7" reads 7, and "ab" reads 0.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = 10 * value + (text[at] - '0');
    return negative ? -value : value;
}

// The year and month of a record from its stored date text: the number its first four characters
// start with, and the number its sixth and seventh start with, as SQL would cast them.
struct YearAndMonth
{
    int year = 0;
    int month = 0;
};

YearAndMonth yearAndMonthAt(const db::Statement& st, int col)
{
    const QByteArrayView bytes = st.utf8(col);
    const std::string_view date(bytes.data(), size_t(bytes.size()));
    // Example: the non-padded "2024-3-15" has "3-" at characters 6 and 7, which reads as month 3.
    return {leadingInteger(utf8Substring(date, 1, 4)), leadingInteger(utf8Substring(date, 6, 2))};
}

} // namespace

// ---- selection criteria ----------------------------------------------------------------------------

SqlCondition flightFilterCondition(const FlightFilter& filter)
{
    // Collects one term per filter field that is set and binds each value as a named parameter. A
    // filter with nothing set gives an empty where, which andCondition then ignores.
    SqlCondition condition;
    QStringList terms;
    const QString caseless = QStringLiteral(" COLLATE ") + QLatin1String(db::kNoCaseCollation);
    // An exact caseless match. An empty value adds neither a term nor a parameter.
    const auto whole = [&](const char* field, const char* param, const QString& value) {
        if (value.isEmpty())
            return;
        terms << column(field) + QStringLiteral(" = :") + QLatin1String(param) + caseless;
        condition.params.insert(QLatin1String(param), value);
    };
    // With partialMatch, instr(...) = 1 means the folded field starts with the folded value, so
    // "D-E" matches "D-EABC" but not "XD-E". Without partialMatch it is an exact match.
    const auto start = [&](const char* field, const char* param, const QString& value) {
        if (value.isEmpty())
            return;
        if (!filter.partialMatch) {
            whole(field, param, value);
            return;
        }
        terms << QStringLiteral("instr(%1, %2) = 1")
                     .arg(fold(column(field)), fold(QLatin1Char(':') + QLatin1String(param)));
        condition.params.insert(QLatin1String(param), value);
    };

    whole("FROM", "sel_from", filter.from);
    whole("TO", "sel_to", filter.to);
    start("REGIST", "sel_regist", filter.regist);
    start("TYPE", "sel_type", filter.type);
    whole("CAPT", "sel_capt", filter.captain);
    // 0 means no restriction. Function 2, for example, keeps records with DP2 > 0 OR NP2 > 0.
    if (filter.function != 0) {
        if (filter.function < 1 || filter.function > 4)
            throw std::invalid_argument("A pilot function is 1 to 4.");
        terms << QStringLiteral("(\"DP%1\" > 0 OR \"NP%1\" > 0)").arg(filter.function);
    }
    if (!filter.remarks.isEmpty()) {
        // The remarks value may appear anywhere in REMARKS, compared caselessly through fold.
        terms << QStringLiteral("instr(%1, %2) > 0")
                     .arg(fold(column("REMARKS")), fold(QStringLiteral(":sel_remarks")));
        condition.params.insert(QStringLiteral("sel_remarks"), filter.remarks);
    }
    if (!filter.category.isEmpty()) {
        // This comparison has no caseless collation, so the category must match exactly.
        terms << QStringLiteral("\"CAT\" = :sel_cat");
        condition.params.insert(QStringLiteral("sel_cat"), filter.category);
    }
    switch (filter.group) {
    case CategoryGroup::Any:
        break;
    case CategoryGroup::NotSimulator:
        // coalesce keeps a record without a category. NULL <> 'SIM' is NULL and would drop it.
        terms << QStringLiteral("coalesce(\"CAT\", '') <> 'SIM'");
        break;
    case CategoryGroup::FixedWing:
        // A NULL category gives NULL from substr and fails both the fixed-wing and the rotary
        // test.
        terms << QStringLiteral("substr(\"CAT\", 1, 1) IN ('F', 'W')");
        break;
    case CategoryGroup::Rotary:
        terms << QStringLiteral("substr(\"CAT\", 1, 1) = 'R'");
        break;
    }
    condition.where = terms.join(QStringLiteral(" AND "));
    return condition;
}

// ---- flight totals ---------------------------------------------------------------------------------

TotalsMode totalsModeFromLetter(QChar letter)
{
    for (TotalsMode mode : {TotalsMode::NalvorLayout, TotalsMode::JarLayout, TotalsMode::Recency,
                            TotalsMode::WithSimulator, TotalsMode::FixedWing, TotalsMode::Rotary}) {
        // Each mode's enum value is its letter's character code, so the letter is compared with
        // char(mode).
        if (letter == QLatin1Char(char(mode)))
            return mode;
    }
    throw std::invalid_argument("There is no totals mode '" + QString(letter).toStdString() + "'.");
}

Totals calcTotals(db::Database& db, const TotalsRequest& request)
{
    if (request.capacity < 0 || request.capacity > 4)
        throw std::invalid_argument("A capacity is 0 (all) or 1 to 4.");
    const TotalsMode mode = request.mode;
    // The two layout modes total everything before the start date as brought-forward figures, so
    // no end date applies to them.
    const bool beforeStart = mode == TotalsMode::NalvorLayout || mode == TotalsMode::JarLayout;
    const bool jarCounts = mode == TotalsMode::JarLayout || mode == TotalsMode::Recency;

    const SqlCondition filter = flightFilterCondition(request.filter);
    QVariantMap params = filter.params;
    params.insert(QStringLiteral("nal_start"), request.startDate);
    if (!beforeStart)
        params.insert(QStringLiteral("nal_end"), request.endDate);
    // Indexes into the select list below: CAT 0, TO 1, DP1 to DP4 from 2, NP1 to NP4 from 6, INST
    // 10, DDUR 11, NDUR 12. The entries from kDldg to kSingleCrew (13 to 17) exist only when
    // jarCounts adds those columns.
    enum Col
    {
        kCat,
        kTo,
        kDp1,
        kNp1 = kDp1 + 4,
        kInst = kNp1 + 4,
        kDdur,
        kNdur,
        kDldg,
        kNldg,
        kDto,
        kNto,
        kSingleCrew
    };
    // The landings, take-offs and crew are read only in the modes that count them.
    QString columns = columnList(
        {"CAT", "TO", "DP1", "DP2", "DP3", "DP4", "NP1", "NP2", "NP3", "NP4", "INST", "DDUR", "NDUR"});
    if (jarCounts)
        columns += QStringLiteral(", ") + columnList({"DLDG", "NLDG", "DTO", "NTO", "S_CREW"});
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(columns, tableName(db, kFlights),
                                 andCondition(beforeStart ? kBeforeStart : kInRange, filter));
    db::Statement st = db.prepare(sql);
    st.bindAll(params);

    Totals result;
    TotalsCells& c = result.cells;
    using namespace totals;
    while (st.step()) {
        // Every matching row is counted, including rows with no category that add to no cell.
        ++result.records;
        const Category category = categoryAt(st, kCat);
        if (category.empty)
            continue;

        qint64 day[4], night[4];
        for (int k = 0; k < 4; ++k) {
            // For capacity 2, only DP2 and NP2 are read and every other capacity counts as 0.
            const bool read = request.capacity == 0 || request.capacity == k + 1;
            day[k] = read ? minutesAt(st, kDp1 + k) : 0;
            night[k] = read ? minutesAt(st, kNp1 + k) : 0;
        }
        // Example: with capacity 2, DP2 of 60 and NP2 of 30 give 90. With capacity 0 the record's
        // DDUR plus NDUR is used instead.
        const qint64 recordTotal = request.capacity == 0
                                       ? minutesAt(st, kDdur) + minutesAt(st, kNdur)
                                       : day[request.capacity - 1] + night[request.capacity - 1];
        const qint64 ifr = minutesAt(st, kInst);
        const qint64 pic = day[0] + day[1] + night[0] + night[1];
        // Instrument time counted as pilot in command is capped by the time in capacities 1 and 2.
        // Example: pic 120 and ifr 45 give 45, while ifr 0 gives 0.
        const qint64 ifrPic = pic > 0 && ifr > 0 ? std::min(pic, ifr) : 0;

        c[kIfrTotal] += ifr;
        // A record that is neither single nor multi engine adds no day or night cells, but its
        // IFR, turbine and other-category time still count.
        switch (enginesOf(category)) {
        case Engines::Single:
            for (int k = 0; k < 4; ++k) {
                c[size_t(kDaySingle + k)] += day[k];
                c[size_t(kNightSingle + k)] += night[k];
            }
            break;
        case Engines::Multi:
            for (int k = 0; k < 4; ++k) {
                c[size_t(kDayMulti + k)] += day[k];
                c[size_t(kNightMulti + k)] += night[k];
            }
            break;
        case Engines::Neither:
            break;
        }
        if (!isLocalArrival(st, kTo)) {
            c[kCrossCountryP1] += day[0] + night[0];
            c[kCrossCountryP1s] += day[1] + night[1];
            c[kIfrCrossCountryPic] += ifrPic;
        }
        // The whole record's instrument time counts as dual once any capacity-4 time is present.
        if (day[3] + night[3] > 0)
            c[kIfrDual] += ifr;
        c[kIfrPic] += ifrPic;
        if (isTurbine(category))
            c[kTurbine] += recordTotal;
        if (isOtherCategory(category))
            c[kOtherCategories] += recordTotal;
        if (jarCounts) {
            c[kDayLandings] += st.integer(kDldg);
            c[kNightLandings] += st.integer(kNldg);
            c[kDayTakeOffs] += st.integer(kDto);
            c[kNightTakeOffs] += st.integer(kNto);
            // S_CREW 0 marks a multi-pilot record.
            if (st.integer(kSingleCrew) == 0)
                c[kMultiPilot] += recordTotal;
        }
    }

    // Each capacity's day and night totals are the single-engine plus the multi-engine cells.
    for (int k = 0; k < 4; ++k) {
        c[size_t(kDayTotal + k)] = c[size_t(kDaySingle + k)] + c[size_t(kDayMulti + k)];
        c[size_t(kNightTotal + k)] = c[size_t(kNightSingle + k)] + c[size_t(kNightMulti + k)];
    }
    BroughtForwardCells& bf = result.broughtForward;
    if (jarCounts) {
        bf[0] = c[kMultiPilot];
        bf[2] = c[kDayLandings];
        bf[3] = c[kNightLandings];
        bf[4] = rangeSum(c, kNightTotal, 4);
        bf[5] = c[kIfrTotal];
        bf[6] = c[kDayTotal] + c[kDayTotal + 1] + c[kNightTotal] + c[kNightTotal + 1];
        bf[7] = c[kDayTotal + 2] + c[kNightTotal + 2];
        bf[8] = c[kDayTotal + 3] + c[kNightTotal + 3];
        // The total is computed last because it is the sum of bf[6] to bf[8]. The early return
        // skips the per-engine, grand and row totals, which these modes do not fill.
        bf[1] = bf[6] + bf[7] + bf[8];
        return result;
    }

    for (int k = 0; k < 4; ++k) {
        c[size_t(kSingleTotal + k)] = c[size_t(kDaySingle + k)] + c[size_t(kNightSingle + k)];
        c[size_t(kMultiTotal + k)] = c[size_t(kDayMulti + k)] + c[size_t(kNightMulti + k)];
        c[size_t(kGrandTotal + k)] = c[size_t(kSingleTotal + k)] + c[size_t(kMultiTotal + k)];
    }
    // Only WithSimulator adds session time. The filter's type is used as the device type, and the
    // other filter fields do not apply to sessions.
    if (mode == TotalsMode::WithSimulator)
        c[kSimulator] = simulatorMinutes(db, request.startDate, request.endDate, request.filter.type);
    c[kSingleEngine] = rangeSum(c, kSingleTotal, 4);
    c[kMultiEngine] = rangeSum(c, kMultiTotal, 4);
    // Row r is the four capacity cells from 4 * r, so nine rows cover the first 36 cells.
    for (int r = 0; r < 9; ++r)
        c[size_t(kRowTotals + r)] = rangeSum(c, 4 * r, 4);

    if (mode == TotalsMode::NalvorLayout) {
        // The nalvor layout brings forward the grand row total and pairs capacities 1+2 and 3+4 in
        // each day or night, single or multi group. bf[0] stays 0.
        bf[1] = c[kRowTotals + 8];
        bf[2] = c[kDaySingle] + c[kDaySingle + 1];
        bf[3] = c[kDaySingle + 2] + c[kDaySingle + 3];
        bf[4] = c[kDayMulti] + c[kDayMulti + 1];
        bf[5] = c[kDayMulti + 2] + c[kDayMulti + 3];
        bf[6] = c[kNightSingle] + c[kNightSingle + 1];
        bf[7] = c[kNightSingle + 2] + c[kNightSingle + 3];
        bf[8] = c[kNightMulti] + c[kNightMulti + 1];
        bf[9] = c[kNightMulti + 2] + c[kNightMulti + 3];
        bf[10] = c[kIfrTotal];
    }
    return result;
}

// ---- logbook pages ---------------------------------------------------------------------------------

LogbookRecordValues logbookRecordValues(const QString& category, bool singleCrew,
                                        const CapacityMinutes& capacities, qint64 dayLandings,
                                        qint64 nightLandings, qint64 night, qint64 ifr)
{
    LogbookRecordValues values;
    values.calculated = calculateFlightFields(category, singleCrew, capacities);
    values.dayLandings = dayLandings;
    values.nightLandings = nightLandings;
    values.night = night;
    values.ifr = ifr;
    return values;
}

BroughtForwardCells logbookRecordSlots(LogbookLayout layout, const LogbookRecordValues& values)
{
    const CalculatedFlightFields& f = values.calculated;
    BroughtForwardCells slots{};
    if (layout == LogbookLayout::Jar) {
        // JAR slot order: multi-pilot, total, day and night landings, night, IFR, then pic, p2,
        // put and instr. The last slot is always 0.
        slots = {f.multi.count(),
                 f.total.count(),
                 values.dayLandings,
                 values.nightLandings,
                 values.night,
                 values.ifr,
                 f.pic.count(),
                 f.p2.count(),
                 f.put.count(),
                 f.instr.count(),
                 0};
    } else {
        // Nalvor slot order leaves slot 0 at 0 and ends with IFR.
        slots = {0,
                 f.total.count(),
                 f.dsp1.count(),
                 f.dsp2.count(),
                 f.dmp1.count(),
                 f.dmp2.count(),
                 f.nsp1.count(),
                 f.nsp2.count(),
                 f.nmp1.count(),
                 f.nmp2.count(),
                 values.ifr};
    }
    return slots;
}

BroughtForwardCells logbookBroughtForward(db::Database& db, LogbookLayout layout, const FlightFilter& filter,
                                          const QDate& startDate)
{
    const SqlCondition condition = flightFilterCondition(filter);
    QVariantMap params = condition.params;
    params.insert(QStringLiteral("nal_start"), startDate);
    // The eight capacity columns start at 6, in the order DP1 to DP4 then NP1 to NP4, matching the
    // capacity indexes 0 to 7.
    enum Col
    {
        kCat,
        kSingleCrew,
        kDldg,
        kNldg,
        kNdur,
        kInst,
        kCapacities
    };
    db::Statement st =
        db.prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4")
                       .arg(columnList({"CAT", "S_CREW", "DLDG", "NLDG", "NDUR", "INST"}),
                            columnList({"DP1", "DP2", "DP3", "DP4", "NP1", "NP2", "NP3", "NP4"}),
                            tableName(db, kFlights), andCondition(kBeforeStart, condition)));
    st.bindAll(params);
    BroughtForwardCells total{};
    while (st.step()) {
        CapacityMinutes capacities;
        for (int k = 0; k < 8; ++k)
            capacities.at(k) = Minutes::fromStored(st.real(kCapacities + k));
        const QString category = QString::fromUtf8(st.utf8(kCat));
        // Each earlier record is mapped through logbookRecordSlots, so the brought-forward cells
        // equal the sum of the slots those records would fill on a page.
        const BroughtForwardCells slots = logbookRecordSlots(
            layout, logbookRecordValues(category, st.integer(kSingleCrew) != 0, capacities, st.integer(kDldg),
                                        st.integer(kNldg), minutesAt(st, kNdur), minutesAt(st, kInst)));
        for (size_t i = 0; i < total.size(); ++i)
            total[i] += slots[i];
    }
    return total;
}

// ---- simulator totals ------------------------------------------------------------------------------

qint64 simulatorMinutes(db::Database& db, const QDate& startDate, const QDate& endDate,
                        const QString& deviceType)
{
    QString where = kInRange;
    // An empty device type adds no condition, so every session in the range counts.
    QVariantMap params{{QStringLiteral("nal_start"), startDate}, {QStringLiteral("nal_end"), endDate}};
    if (!deviceType.isEmpty()) {
        where += QStringLiteral(" AND \"TYPE\" = :sim_type COLLATE ") + QLatin1String(db::kNoCaseCollation);
        params.insert(QStringLiteral("sim_type"), deviceType);
    }
    // coalesce turns the sum over no rows into 0 instead of NULL.
    return db
        .scalar(QStringLiteral("SELECT coalesce(sum(\"DUR\"), 0) FROM %1 WHERE %2")
                    .arg(tableName(db, kSessions), where),
                params)
        .toLongLong();
}

qint64 simulatorMinutes(db::Database& db)
{
    // Sums every session, whatever its date.
    return db.scalar(QStringLiteral("SELECT coalesce(sum(\"DUR\"), 0) FROM %1").arg(tableName(db, kSessions)))
        .toLongLong();
}

BroughtForwardCells simulatorBroughtForward(db::Database& db, const QDate& startDate)
{
    db::Statement st = db.prepare(
        QStringLiteral(
            "SELECT coalesce(sum(\"DUR\"), 0), coalesce(sum(\"DLDG\"), 0), coalesce(sum(\"NLDG\"), 0) "
            "FROM %1 WHERE %2")
            .arg(tableName(db, kSessions), kBeforeStart));
    st.bindAll({{QStringLiteral("nal_start"), startDate}});
    BroughtForwardCells bf{};
    // An aggregate query without GROUP BY returns one row even when nothing matches, so the
    // coalesce values give zeros. The duration goes to slot 1 and the landings to slots 2 and 3.
    if (st.step()) {
        bf[1] = st.integer(0);
        bf[2] = st.integer(1);
        bf[3] = st.integer(2);
    }
    return bf;
}

// ---- hours by period -------------------------------------------------------------------------------

PeriodKind periodKindFromLetter(QChar letter)
{
    for (PeriodKind kind : {PeriodKind::Years, PeriodKind::Months, PeriodKind::Approaches}) {
        if (letter == QLatin1Char(char(kind)))
            return kind;
    }
    throw std::invalid_argument("There is no period table '" + QString(letter).toStdString() + "'.");
}

PeriodTable calcHoursByPeriod(db::Database& db, PeriodKind kind, const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        throw std::invalid_argument("A period table needs a From and a To date.");
    if (to < from)
        throw std::invalid_argument("The To date of a period table is earlier than its From date.");

    const bool years = kind == PeriodKind::Years;
    const int yearSpan = to.year() - from.year();
    // Example: from 2023-11-10 to 2024-02-01 gives 12 * 1 + 2 - 11 + 1 = 4 month rows (11/23,
    // 12/23, 1/24, 2/24), or 2 year rows.
    const int rowCount = years ? yearSpan + 1 : 12 * yearSpan + to.month() - from.month() + 1;
    PeriodTable table;
    table.rows.resize(size_t(rowCount));
    for (int r = 0; r < rowCount; ++r) {
        if (years) {
            table.rows[size_t(r)].label = QString::number(from.year() + r);
        } else {
            // Example: from November with r = 2, monthIndex is 12, so the year goes up by one and
            // the label is "1/24".
            const int monthIndex = from.month() - 1 + r;
            const int year = from.year() + monthIndex / 12;
            table.rows[size_t(r)].label =
                QStringLiteral("%1/%2").arg(monthIndex % 12 + 1).arg(year % 100, 2, 10, QLatin1Char('0'));
        }
    }
    // The row of a record from its date (the first column), -1 for an unreadable date.
    const auto rowOf = [&](const db::Statement& st) {
        const auto [year, month] = yearAndMonthAt(st, 0);
        // The row comes from the stored text, not from a QDate. A month outside 1 to 12 drops the
        // record even from a year table.
        const int row = years ? year - from.year() : 12 * (year - from.year()) + month - from.month();
        return month >= 1 && month <= 12 && row >= 0 && row < rowCount ? row : -1;
    };
    const QVariantMap range{{QStringLiteral("nal_start"), from}, {QStringLiteral("nal_end"), to}};

    // One pass over the flights and one over the sessions. Each fills six counts from its own
    // first slot, and only records with I_A = 1 take part.
    if (kind == PeriodKind::Approaches) {
        for (const auto& [source, firstSlot] : {std::pair{kFlights, int(period::kFlightApproaches)},
                                                std::pair{kSessions, int(period::kSimulatorApproaches)}}) {
            QStringList counts;
            for (const QString& name : ApproachNames)
                counts << db::quoteName(name);
            // The counts come back in ApproachNames order after the date, and the first six are
            // added.
            db::Statement st =
                db.prepare(QStringLiteral("SELECT \"DATE\", %1 FROM %2 WHERE %3 AND \"I_A\" = 1")
                               .arg(counts.join(QStringLiteral(", ")), tableName(db, source), kInRange));
            st.bindAll(range);
            while (st.step()) {
                const int row = rowOf(st);
                if (row < 0)
                    continue;
                auto& slots = table.rows[size_t(row)].slots;
                for (int i = 0; i < 6; ++i)
                    slots[size_t(firstSlot + i)] += st.integer(1 + i);
            }
            // The seventh slot of each group holds the sum of that group's six counts.
            for (PeriodRow& row : table.rows) {
                qint64 sum = 0;
                for (int i = 0; i < 6; ++i)
                    sum += row.slots[size_t(firstSlot + i)];
                row.slots[size_t(firstSlot + 6)] = sum;
            }
        }
        return table;
    }

    enum Col
    {
        // CAT sits at 1, DP1 to DP4 at 2 to 5, NP1 to NP4 at 6 to 9, then INST 10, DDUR 11, NDUR
        // 12 and COST 13.
        kCat = 1, // after the date
        kDp1,
        kNp1 = kDp1 + 4,
        kInst = kNp1 + 4,
        kDdur,
        kNdur,
        kCost
    };
    db::Statement flights = db.prepare(QStringLiteral("SELECT \"DATE\", %1 FROM %2 WHERE %3")
                                           .arg(columnList({"CAT", "DP1", "DP2", "DP3", "DP4", "NP1", "NP2",
                                                            "NP3", "NP4", "INST", "DDUR", "NDUR", "COST"}),
                                                tableName(db, kFlights), kInRange));
    flights.bindAll(range);
    while (flights.step()) {
        const int row = rowOf(flights);
        if (row < 0)
            continue;
        auto& slots = table.rows[size_t(row)].slots;
        for (int k = 0; k < 4; ++k) {
            slots[size_t(period::kDay + k)] += minutesAt(flights, kDp1 + k);
            slots[size_t(period::kNight + k)] += minutesAt(flights, kNp1 + k);
        }
        const qint64 total = minutesAt(flights, kDdur) + minutesAt(flights, kNdur);
        const Category category = categoryAt(flights, kCat);
        // Unlike the totals cells, the period rows split every record between the two engine
        // rows, so that they add up to the total: only an "S" is single-engine; gliders, simulators
        // and records without a category count as multi-engine.
        slots[category.letter[1] == u'S' ? period::kSingleEngine : period::kMultiEngine] += total;
        if (isTurbine(category))
            slots[period::kTurbine] += total;
        slots[period::kIfr] += minutesAt(flights, kInst);
        // Each record's cost is rounded before it is added, so the row shows a sum of whole units.
        slots[period::kCosts] += wholeCost(flights.real(kCost));
        slots[period::kTotal] += total;
    }

    db::Statement sessions = db.prepare(
        QStringLiteral("SELECT \"DATE\", \"DUR\" FROM %1 WHERE %2").arg(tableName(db, kSessions), kInRange));
    sessions.bindAll(range);
    while (sessions.step()) {
        const int row = rowOf(sessions);
        // Session time goes only to the simulator slot and not to the row's total.
        if (row >= 0)
            table.rows[size_t(row)].slots[period::kSimulator] += sessions.integer(1);
    }

    // grandTotal adds every row's total, and largestTotal is the highest single row total, which
    // is 0 when no flight falls in the range.
    for (const PeriodRow& row : table.rows) {
        table.grandTotal += row.slots[period::kTotal];
        table.largestTotal = std::max(table.largestTotal, row.slots[period::kTotal]);
    }
    return table;
}

} // namespace nalvor
