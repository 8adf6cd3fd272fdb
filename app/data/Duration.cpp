// SPDX-License-Identifier: GPL-3.0-or-later
#include "Duration.h"

#include <cmath>
#include <limits>
#include <vector>

namespace nalvor {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// a * factor + addend, or nothing when it does not fit.
std::optional<qint64> mulAdd(qint64 a, qint64 factor, qint64 addend)
{
    qint64 product = 0;
    qint64 sum = 0;
    if (__builtin_mul_overflow(a, factor, &product) || __builtin_add_overflow(product, addend, &sum))
        return std::nullopt;
    return sum;
}

struct ExactMinutes
{
    qint64 whole = 0;
    int halfComparison = -1; // the fraction of a minute left over against one half: -1, 0 or 1
};

// Hours written as a decimal number, turned into minutes exactly. The fraction digits are
// multiplied by 60 in place, digit by digit, so no precision is lost however many digits were typed:
// what carries out of them is the whole minutes the fraction adds, what stays is the fraction of a
// minute left for rounding.
std::optional<ExactMinutes> hoursToMinutes(QStringView text, QChar decimalSeparator)
{
    const qsizetype separatorAt = text.indexOf(decimalSeparator);
    const QStringView integerDigits = separatorAt < 0 ? text : text.left(separatorAt);
    const QStringView fractionDigits = separatorAt < 0 ? QStringView() : text.mid(separatorAt + 1);
    if (integerDigits.isEmpty() && fractionDigits.isEmpty())
        return std::nullopt;

    qint64 hours = 0;
    for (QChar c : integerDigits) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        const std::optional<qint64> next = mulAdd(hours, 10, c.unicode() - u'0');
        if (!next)
            return std::nullopt;
        hours = *next;
    }

    std::vector<int> fraction;
    fraction.reserve(static_cast<std::size_t>(fractionDigits.size()));
    for (QChar c : fractionDigits) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        fraction.push_back(c.unicode() - u'0');
    }
    int carry = 0;
    for (auto digit = fraction.rbegin(); digit != fraction.rend(); ++digit) {
        const int product = *digit * 60 + carry;
        *digit = product % 10;
        carry = product / 10;
    }

    ExactMinutes result;
    const std::optional<qint64> whole = mulAdd(hours, 60, carry);
    if (!whole)
        return std::nullopt;
    result.whole = *whole;
    if (!fraction.empty()) {
        bool restIsZero = true;
        for (std::size_t i = 1; i < fraction.size(); ++i)
            restIsZero = restIsZero && fraction[i] == 0;
        if (fraction[0] != 5)
            result.halfComparison = fraction[0] > 5 ? 1 : -1;
        else
            result.halfComparison = restIsZero ? 0 : 1;
    }
    return result;
}

std::optional<qint64> wholeMinutesText(QStringView text)
{
    qint64 minutes = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        minutes = minutes * 10 + (c.unicode() - u'0');
    }
    return minutes;
}

} // namespace

Minutes Minutes::fromStored(double fieldValue)
{
    if (!std::isfinite(fieldValue))
        return Minutes();
    const double rounded = std::round(fieldValue);
    // 2^63 is exact as a double; anything at or beyond either end is held at that end.
    constexpr double kLimit = 9223372036854775808.0;
    if (rounded >= kLimit)
        return Minutes(std::numeric_limits<qint64>::max());
    if (rounded < -kLimit)
        return Minutes(std::numeric_limits<qint64>::min());
    return Minutes(static_cast<qint64>(rounded));
}

QString formatDuration(Minutes minutes, DurationForm form, QChar decimalSeparator)
{
    const bool negative = minutes.count() < 0;
    // The magnitude as unsigned, so that the smallest qint64 has one too.
    const quint64 magnitude =
        negative ? quint64(0) - static_cast<quint64>(minutes.count()) : static_cast<quint64>(minutes.count());

    QString text;
    if (form == DurationForm::HoursMinutes) {
        text = QString::number(magnitude / 60).left(5) + u':' +
               QStringLiteral("%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    } else {
        // Tenths of an hour are minutes / 6; a remainder of 3 or more is at least half a tenth.
        const quint64 tenths = magnitude / 6 + (magnitude % 6 >= 3 ? 1 : 0);
        text = QString::number(tenths / 10) + decimalSeparator + QString::number(tenths % 10);
        if (tenths == 0)
            return text; // a minute or two below zero shows as "0.0", not "-0.0"
    }
    return negative ? QLatin1Char('-') + text : text;
}

std::optional<Minutes> parseDuration(const QString& text, DurationForm form, QChar decimalSeparator)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    QStringView hoursText = trimmed;
    qint64 extraMinutes = 0;
    if (form == DurationForm::HoursMinutes) {
        const qsizetype colon = trimmed.indexOf(u':');
        if (colon >= 0) {
            const QStringView minutesText = QStringView(trimmed).mid(colon + 1);
            if (minutesText.size() > 2)
                return std::nullopt;
            const std::optional<qint64> typedMinutes = wholeMinutesText(minutesText);
            if (!typedMinutes)
                return std::nullopt;
            extraMinutes = *typedMinutes;
            hoursText = QStringView(trimmed).left(colon);
        }
    }

    ExactMinutes exact;
    if (!hoursText.isEmpty()) {
        const std::optional<ExactMinutes> fromHours = hoursToMinutes(hoursText, decimalSeparator);
        if (!fromHours)
            return std::nullopt;
        exact = *fromHours;
    }

    qint64 total = 0;
    if (__builtin_add_overflow(exact.whole, extraMinutes, &total))
        return std::nullopt;
    const bool roundUp = exact.halfComparison > 0 || (exact.halfComparison == 0 && total % 2 != 0);
    if (roundUp && __builtin_add_overflow(total, qint64(1), &total))
        return std::nullopt;
    return Minutes(total);
}

} // namespace nalvor
