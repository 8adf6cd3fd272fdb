// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Durations are whole minutes everywhere: in the tables, in totals and in memory. They are shown
// and typed either as hours and minutes ("1:05") or as decimal hours with one decimal ("1.1").

#include <QString>

#include <compare>
#include <optional>

namespace nalvor {

// One duration value, and the day or night total of one flight, may not exceed 1600 hours.
inline constexpr qint64 kMaxDurationMinutes = 96000;

enum class DurationForm
{
    HoursMinutes,
    DecimalHours
};

// A whole number of minutes.
class Minutes
{
public:
    constexpr Minutes() = default;
    constexpr explicit Minutes(qint64 count) : m_count(count) {}

    constexpr qint64 count() const { return m_count; }

    // The value of a Float duration field (whole minutes by design): rounded to the nearest minute;
    // a null or non-finite value is 0.
    static Minutes fromStored(double fieldValue);

    constexpr Minutes& operator+=(Minutes other)
    {
        m_count += other.m_count;
        return *this;
    }
    constexpr Minutes& operator-=(Minutes other)
    {
        m_count -= other.m_count;
        return *this;
    }
    friend constexpr Minutes operator+(Minutes a, Minutes b) { return Minutes(a.m_count + b.m_count); }
    friend constexpr Minutes operator-(Minutes a, Minutes b) { return Minutes(a.m_count - b.m_count); }
    friend constexpr auto operator<=>(Minutes, Minutes) = default;

private:
    qint64 m_count = 0;
};

// "H:MM" (hours without leading zeros, minutes as two digits; the hour text is at most five
// characters) or decimal hours with one decimal, rounded half away from zero in whole-number
// arithmetic (15 minutes "0.3", 9 minutes "0.2"), with the given decimal separator.
QString formatDuration(Minutes minutes, DurationForm form, QChar decimalSeparator);

// Reads a typed duration. Hours and minutes: the text before the first ':' is the hours, the (at
// most) two characters after it the minutes (1:5 is 65, 1:75 is 135). Decimal hours: a decimal
// number with the given separator, times 60. The result is rounded to the nearest minute (a half to
// the even neighbour). Blanks around the text are ignored. Returns nothing for text that is not a
// duration (negative durations included). The 1600-hour limit is the caller's to apply.
std::optional<Minutes> parseDuration(const QString& text, DurationForm form, QChar decimalSeparator);

} // namespace nalvor
