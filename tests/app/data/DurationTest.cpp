// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/QtPrinters.h"

#include "Duration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using nalvor::DurationForm;
using nalvor::formatDuration;
using nalvor::kMaxDurationMinutes;
using nalvor::Minutes;
using nalvor::parseDuration;

namespace {

// Both separators are passed to formatDuration and parseDuration as the decimal mark for
// DecimalHours. HoursMinutes always uses a colon.
constexpr QChar kPoint = u'.';
constexpr QChar kComma = u',';

} // namespace

// Hours have no padding and minutes always have two digits. A negative count puts one minus sign
// before the whole text, so -65 gives "-1:05".
TEST(Duration, FormatsHoursAndMinutes)
{
    struct Case
    {
        qint64 minutes;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0:00"},
        {1, "0:01"},
        {59, "0:59"},
        {60, "1:00"},
        {61, "1:01"},
        {90, "1:30"},
        {600, "10:00"},
        {96000, "1600:00"},
        {96001, "1600:01"},
        {-65, "-1:05"},
        {-1, "-0:01"},
        {5999999, "99999:59"},
        // Six hour digits: the first five are shown.
        {6000000, "10000:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(formatDuration(Minutes(c.minutes), DurationForm::HoursMinutes, kPoint),
                  QString::fromLatin1(c.expected));
    }
}

// The value is minutes / 60 shown to one decimal, with halves rounded away from zero. For example,
// 3 minutes is 0.05 h and gives "0.1", 135 minutes is 2.25 h and gives "2.3", and -135 gives
// "-2.3". At -1, -0.0167 h rounds to zero and the output has no minus sign.
TEST(Duration, FormatsDecimalHoursRoundedHalfAwayFromZero)
{
    struct Case
    {
        qint64 minutes;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0.0"},        {1, "0.0"},        {2, "0.0"},    {3, "0.1"},     {6, "0.1"},
        {9, "0.2"},        {15, "0.3"},       {21, "0.4"},   {59, "1.0"},    {60, "1.0"},
        {61, "1.0"},       {65, "1.1"},       {90, "1.5"},   {135, "2.3"},   {96000, "1600.0"},
        {96001, "1600.0"}, {96003, "1600.1"}, {-15, "-0.3"}, {-135, "-2.3"}, {-1, "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(formatDuration(Minutes(c.minutes), DurationForm::DecimalHours, kPoint),
                  QString::fromLatin1(c.expected));
    }
    // Only the separator changes; the rounding is the same as with a point.
    EXPECT_EQ(formatDuration(Minutes(90), DurationForm::DecimalHours, kComma), QStringLiteral("1,5"));
}

// The largest count, 9223372036854775807 minutes, is 153722867280912930 h 7 min. Its hours are cut
// to five digits, giving "15372:07". The smallest count is one minute further from zero and cannot
// be negated in qint64, yet it still formats with its sign.
TEST(Duration, ExtremeCountsFormatWithoutOverflow)
{
    const Minutes largest(std::numeric_limits<qint64>::max());
    const Minutes smallest(std::numeric_limits<qint64>::min());
    EXPECT_EQ(formatDuration(largest, DurationForm::HoursMinutes, kPoint), QStringLiteral("15372:07"));
    EXPECT_EQ(formatDuration(smallest, DurationForm::HoursMinutes, kPoint), QStringLiteral("-15372:08"));
    EXPECT_TRUE(formatDuration(smallest, DurationForm::DecimalHours, kPoint).startsWith(u'-'));
}

// The minutes part may hold one or two digits of any value, and it is added to the hours, so
// "1:75" gives 135. Either side of the colon may be empty, and surrounding blanks are ignored.
TEST(Duration, ParsesHoursAndMinutes)
{
    struct Case
    {
        const char* text;
        qint64 expected;
    };
    const Case cases[] = {
        {"0:00", 0},
        {"0:01", 1},
        {"0:59", 59},
        {"1:00", 60},
        {"1:01", 61},
        {"1:30", 90},
        {"1600:00", 96000},
        // Above the limit, which the caller applies.
        {"1600:01", 96001},
        {"1:5", 65},
        {"1:75", 135},
        {"1:", 60},
        {":30", 30},
        {"2", 120},
        {"0002:05", 125},
        {"  1:05  ", 65},
        {"\t1:05", 65},
        // The hours may carry a fraction; a half minute goes to the even neighbour.
        {"1.5:00", 90},
        {"1.5", 90},
        {"0.025", 2},
        {"0.075", 4},
        {"0.0250001", 2},
        {"0.0083", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Minutes> parsed =
            parseDuration(QString::fromLatin1(c.text), DurationForm::HoursMinutes, kPoint);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->count(), c.expected);
    }
}

// In decimal form the text is hours with an optional fraction, turned into minutes as hours * 60
// and rounded half to even.
TEST(Duration, ParsesDecimalHoursExactly)
{
    struct Case
    {
        const char* text;
        QChar separator;
        qint64 expected;
    };
    const Case cases[] = {
        {"0", kPoint, 0},
        {"0.0", kPoint, 0},
        {"1", kPoint, 60},
        {"1.5", kPoint, 90},
        {"1,5", kComma, 90},
        {"0.1", kPoint, 6},
        {"0.01", kPoint, 1},   // 0.6 minutes
        {"0.0083", kPoint, 0}, // 0.498 minutes
        {".5", kPoint, 30},
        {"2.", kPoint, 120},
        {"1600", kPoint, 96000},
        {"1600.02", kPoint, 96001}, // 96001.2 minutes
        {"0.025", kPoint, 2},       // 1.5 minutes: to the even neighbour
        {"0.075", kPoint, 4},       // 4.5 minutes
        {"0.125", kPoint, 8},       // 7.5 minutes
        // A fraction long enough to be lost in a double still decides the rounding.
        {"0.00833333333333333333333333", kPoint, 0},
        {"0.00833333333333333333333334", kPoint, 1},
        {"0.00833333333333333333333333333333333333333333333333333333333333333334", kPoint, 1},
        {" 1.5 ", kPoint, 90},
        {"153722867280912930", kPoint, 9223372036854775800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Minutes> parsed =
            parseDuration(QString::fromLatin1(c.text), DurationForm::DecimalHours, c.separator);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->count(), c.expected);
    }
}

// Signs, exponents, a second separator or colon, blanks inside the text, and three or more minute
// characters all reject the text. So does any value whose minutes would pass the qint64 maximum.
TEST(Duration, RejectsTextThatIsNoDuration)
{
    struct Case
    {
        const char* text;
        DurationForm form;
        QChar separator;
    };
    const DurationForm hm = DurationForm::HoursMinutes;
    const DurationForm dec = DurationForm::DecimalHours;
    const Case cases[] = {
        {"", hm, kPoint},
        {"   ", hm, kPoint},
        {"", dec, kPoint},
        {"abc", hm, kPoint},
        {"1:ab", hm, kPoint},
        {"1h30", hm, kPoint},
        {"1:2:3", hm, kPoint},
        {"1::", hm, kPoint},
        {"1:005", hm, kPoint}, // more than two characters after the colon
        {"1: 5", hm, kPoint},
        {"1 :05", hm, kPoint},
        {"-1:05", hm, kPoint},
        {"+1:05", hm, kPoint},
        {"1:-5", hm, kPoint},
        {"1.2.3:00", hm, kPoint},
        {"153722867280912931:00", hm, kPoint}, // one hour more than 64 bits of minutes hold
        {"99999999999999999999", hm, kPoint},
        {"1,5", dec, kPoint}, // not the given separator
        {"1.5", dec, kComma},
        {"1:30", dec, kPoint},
        {"-1.5", dec, kPoint},
        {"+1.5", dec, kPoint},
        {"1.5.", dec, kPoint},
        {".", dec, kPoint},
        {"1e2", dec, kPoint},
        {"\u0661", dec, kPoint}, // a digit of another script
        {"153722867280912931", dec, kPoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // fromUtf8 is used because the Arabic-Indic digit must reach parseDuration as a single
        // non-ASCII character.
        EXPECT_FALSE(parseDuration(QString::fromUtf8(c.text), c.form, c.separator).has_value());
    }
}

TEST(Duration, HoursAndMinutesRoundTripOverTheWholeRange)
{
    // Every count from zero to kMaxDurationMinutes must come back exactly after format and parse
    // in hours and minutes.
    for (qint64 m = 0; m <= kMaxDurationMinutes; ++m) {
        const QString text = formatDuration(Minutes(m), DurationForm::HoursMinutes, kPoint);
        const std::optional<Minutes> back = parseDuration(text, DurationForm::HoursMinutes, kPoint);
        ASSERT_TRUE(back.has_value()) << text.toStdString();
        ASSERT_EQ(back->count(), m) << text.toStdString();
    }
}

// A tenth of an hour is 6 minutes, so rounding to one decimal can move a count by at most 3
// minutes. For example, 9 minutes gives "0.2", which parses back as 12.
TEST(Duration, DecimalHoursRoundTripWithinTheirPrecision)
{
    for (const QChar separator : {kPoint, kComma}) {
        for (qint64 m = 0; m <= kMaxDurationMinutes; ++m) {
            const QString text = formatDuration(Minutes(m), DurationForm::DecimalHours, separator);
            const std::optional<Minutes> back = parseDuration(text, DurationForm::DecimalHours, separator);
            ASSERT_TRUE(back.has_value()) << text.toStdString();
            ASSERT_LE(std::abs(back->count() - m), 3) << text.toStdString();
        }
    }
}

// From these cases, fromStored rounds halves away from zero, maps NaN and both infinities to 0,
// and clamps values beyond qint64 to its limits.
TEST(Duration, StoredFieldValuesRoundToTheNearestMinute)
{
    struct Case
    {
        double stored;
        qint64 expected;
    };
    const Case cases[] = {
        {0.0, 0},
        {65.0, 65},
        {64.5, 65},
        {64.49, 64},
        {-64.5, -65},
        {96000.0, 96000},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
        {1e300, std::numeric_limits<qint64>::max()},
        {-1e300, std::numeric_limits<qint64>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Minutes::fromStored(c.stored).count(), c.expected);
    }
}

// Minutes supports += and -=, subtraction and ordering, and counts may go below zero.
TEST(Duration, MinutesAddAndCompare)
{
    Minutes total(50);
    total += Minutes(20);
    EXPECT_EQ(total, Minutes(70));
    total -= Minutes(80);
    EXPECT_EQ(total.count(), -10);
    EXPECT_LT(Minutes(59), Minutes(60));
    EXPECT_EQ((Minutes(90) - Minutes(30)).count(), 60);
}
