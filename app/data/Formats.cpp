// SPDX-License-Identifier: GPL-3.0-or-later
#include "Formats.h"

#include "core/Clock.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace nalvor {

namespace {

// A date pattern in the logbook's notation, cut into its pieces. Runs of a pattern letter longer than
// the notation knows are read as the longest form of that letter; "ddd" and "dddd" (the weekday's
// name) are kept because a locale's pattern may hold them.
enum class Field
{
    Literal,
    Day,   // width 1, 2: the number; 3, 4: the weekday's short or long name
    Month, // width 1, 2: the number; 3, 4: the short or long name
    Year   // width 2 or 4 digits
};

struct Token
{
    Field field = Field::Literal;
    int width = 0;
    QChar literal;
};

std::vector<Token> tokenize(const QString& pattern)
{
    std::vector<Token> tokens;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c != u'd' && c != u'm' && c != u'y') {
            tokens.push_back({Field::Literal, 0, c});
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        i += run;
        const int width = static_cast<int>(qMin<qsizetype>(run, 4));
        if (c == u'd')
            tokens.push_back({Field::Day, width, {}});
        else if (c == u'm')
            tokens.push_back({Field::Month, width, {}});
        else
            tokens.push_back({Field::Year, run <= 2 ? 2 : 4, {}});
    }
    return tokens;
}

// The pattern without its year and the separator that joins the year to the rest: "dd/mm/yyyy"
// becomes "dd/mm", "yyyy-mm-dd" becomes "mm-dd". Empty when the pattern has no year.
std::vector<Token> withoutYear(const std::vector<Token>& tokens)
{
    std::size_t year = 0;
    while (year < tokens.size() && tokens[year].field != Field::Year)
        ++year;
    if (year == tokens.size())
        return {};
    std::size_t afterLiterals = year + 1;
    while (afterLiterals < tokens.size() && tokens[afterLiterals].field == Field::Literal)
        ++afterLiterals;
    std::size_t first = year;
    std::size_t last = year + 1;
    if (year > 0 && afterLiterals == tokens.size()) {
        while (first > 0 && tokens[first - 1].field == Field::Literal)
            --first;
    } else {
        last = afterLiterals;
    }
    std::vector<Token> rest(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(first));
    rest.insert(rest.end(), tokens.begin() + static_cast<std::ptrdiff_t>(last), tokens.end());
    return rest;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The year that two digits name: the one within 50 years of today (from 50 years back to 49 ahead).
int windowedYear(int twoDigits, const QDate& today)
{
    const int first = today.year() - 50;
    return first + ((twoDigits - first) % 100 + 100) % 100;
}

struct DateFields
{
    int day = 0;
    int month = 0;
    int year = 0;
    int yearDigits = 0;
};

// Reads a text against a tokenized pattern. Numbers of one or two digits make the reading ambiguous
// when nothing separates them ("ddmmyyyy"), so each reading is followed to its end and the next one
// is tried when it gives no valid date.
class DateReader
{
public:
    DateReader(QStringView text, const std::vector<Token>& tokens, bool anyYearDigits, const QDate& today)
        : m_text(text), m_tokens(tokens), m_anyYearDigits(anyYearDigits), m_today(today)
    {
    }

    QDate read() const { return readFrom(0, 0, DateFields()); }

private:
    QDate readFrom(qsizetype at, std::size_t index, DateFields fields) const
    {
        if (index == m_tokens.size())
            return at == m_text.size() ? resolve(fields) : QDate();
        const Token& token = m_tokens[index];
        if (token.field == Field::Literal) {
            if (at < m_text.size() && m_text[at] == token.literal)
                return readFrom(at + 1, index + 1, fields);
            return {};
        }
        if (token.field != Field::Year && token.width >= 3)
            return readName(at, index, fields);

        int widest = 2;
        int narrowest = 1;
        if (token.field == Field::Year) {
            widest = m_anyYearDigits ? 4 : token.width;
            narrowest = m_anyYearDigits ? 2 : token.width;
        }
        for (int digits = widest; digits >= narrowest; --digits) {
            if (token.field == Field::Year && digits == 3)
                continue;
            int value = 0;
            if (!readNumber(at, digits, value))
                continue;
            DateFields next = fields;
            if (token.field == Field::Day) {
                next.day = value;
            } else if (token.field == Field::Month) {
                next.month = value;
            } else {
                next.year = value;
                next.yearDigits = digits;
            }
            const QDate date = readFrom(at + digits, index + 1, next);
            if (date.isValid())
                return date;
        }
        return {};
    }

    QDate readName(qsizetype at, std::size_t index, const DateFields& fields) const
    {
        const QStringView rest = m_text.mid(at);
        const bool isMonth = m_tokens[index].field == Field::Month;
        const int count = isMonth ? 12 : 7;
        for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
            for (int number = 1; number <= count; ++number) {
                const QString name =
                    isMonth ? m_locale.monthName(number, type) : m_locale.dayName(number, type);
                if (name.isEmpty() || !rest.startsWith(name, Qt::CaseInsensitive))
                    continue;
                DateFields next = fields;
                if (isMonth)
                    next.month = number;
                const QDate date = readFrom(at + name.size(), index + 1, next);
                if (date.isValid())
                    return date;
            }
        }
        return {};
    }

    bool readNumber(qsizetype at, int digits, int& value) const
    {
        if (at + digits > m_text.size())
            return false;
        value = 0;
        for (int i = 0; i < digits; ++i) {
            const QChar c = m_text[at + i];
            if (!isAsciiDigit(c))
                return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        return true;
    }

    QDate resolve(const DateFields& fields) const
    {
        int year = fields.year;
        if (fields.yearDigits == 0)
            year = m_today.year();
        else if (fields.yearDigits == 2)
            year = windowedYear(year, m_today);
        return QDate(year, fields.month, fields.day);
    }

    QStringView m_text;
    const std::vector<Token>& m_tokens;
    bool m_anyYearDigits;
    QDate m_today;
    QLocale m_locale;
};

// "1234567" -> "1,234,567"; no grouping for a null separator.
QString grouped(const QString& digits, QChar separator)
{
    if (separator.isNull())
        return digits;
    QString text;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += separator;
        text += digits[i];
    }
    return text;
}

// The digits of magnitude * 10^decimals rounded half away from zero. The amount is first taken to 15
// significant digits, as a decimal text, so that an amount typed as 2.675 rounds as written and not
// as the binary fraction just below it that the double holds.
QString roundedDigits(double magnitude, int decimals)
{
    const QString scientific = QString::number(magnitude, 'e', 14); // "d.dddddddddddddde+XX"
    const qsizetype e = scientific.indexOf(u'e');
    const QString digits = scientific.left(1) + scientific.mid(2, e - 2);
    const qsizetype kept = scientific.mid(e + 1).toInt() + 1 + decimals;
    if (kept < 0)
        return QStringLiteral("0");
    QString result = digits.left(kept);
    if (result.size() < kept)
        result += QString(kept - result.size(), u'0');
    if (kept < digits.size() && digits[kept] >= u'5') {
        qsizetype i = result.size() - 1;
        while (i >= 0 && result[i] == u'9')
            result[i--] = u'0';
        if (i >= 0)
            result[i] = QChar(result[i].unicode() + 1);
        else
            result.prepend(u'1');
    }
    return result.isEmpty() ? QStringLiteral("0") : result;
}

// A locale's pattern in Qt's notation, said in the logbook's as far as it can be: quoted text becomes
// plain characters, letters with no meaning for a date are left out.
QString logbookPatternFromQt(const QString& qtPattern)
{
    QString pattern;
    for (qsizetype i = 0; i < qtPattern.size();) {
        const QChar c = qtPattern[i];
        if (c == u'\'') {
            if (i + 1 < qtPattern.size() && qtPattern[i + 1] == u'\'') {
                pattern += c;
                i += 2;
                continue;
            }
            for (++i; i < qtPattern.size(); ++i) {
                if (qtPattern[i] != u'\'') {
                    pattern += qtPattern[i];
                } else if (i + 1 < qtPattern.size() && qtPattern[i + 1] == u'\'') {
                    pattern += qtPattern[i++];
                } else {
                    ++i;
                    break;
                }
            }
            continue;
        }
        if (!c.isLetter()) {
            pattern += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < qtPattern.size() && qtPattern[i + run] == c)
            ++run;
        i += run;
        const qsizetype width = qMin<qsizetype>(run, 4);
        if (c == u'd')
            pattern += QString(width, u'd');
        else if (c == u'M')
            pattern += QString(width, u'm');
        else if (c == u'y')
            pattern += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
    }
    return pattern;
}

} // namespace

QString FormatSettings::formatDate(const QDate& date) const
{
    if (!date.isValid())
        return {};
    return QLocale().toString(date, qtDateFormat());
}

QDate FormatSettings::parseDate(const QString& text) const
{
    const QString trimmed = text.trimmed();
    const std::vector<Token> tokens = tokenize(shortDateFormat);
    return DateReader(trimmed, tokens, false, nalvor::today()).read();
}

QString FormatSettings::formatCurrency(double amount) const
{
    const int decimals = qMax(currency.decimals, 0);
    const QString digits = roundedDigits(qIsFinite(amount) ? qAbs(amount) : 0.0, decimals);
    const qsizetype wholeDigits = qMax<qsizetype>(digits.size() - decimals, 1);
    const QString padded = QString(wholeDigits + decimals - digits.size(), u'0') + digits;

    qsizetype leadingZeros = 0;
    while (leadingZeros < wholeDigits - 1 && padded[leadingZeros] == u'0')
        ++leadingZeros;
    QString number =
        grouped(padded.mid(leadingZeros, wholeDigits - leadingZeros), currency.thousandsSeparator);
    if (decimals > 0)
        number += decimalSeparator + padded.mid(wholeDigits);

    QString text;
    switch (currency.placement) {
    case 1:
        text = number + currency.symbol;
        break;
    case 2:
        text = currency.symbol + u' ' + number;
        break;
    case 3:
        text = number + u' ' + currency.symbol;
        break;
    default:
        text = currency.symbol + number;
        break;
    }
    const bool isZero = std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == u'0'; });
    return amount < 0 && !isZero ? QLatin1Char('-') + text : text;
}

QString FormatSettings::toQtDatePattern(const QString& logbookPattern)
{
    // Any letter that is not part of a date field is quoted, because Qt reads letters such as
    // h, m, s, a and t as time fields. A quote character is doubled, inside quotes or out.
    QString qtPattern;
    bool quoting = false;
    for (const Token& token : tokenize(logbookPattern)) {
        if (token.field != Field::Literal) {
            if (quoting)
                qtPattern += u'\'';
            quoting = false;
            const QChar letter = token.field == Field::Day ? u'd' : token.field == Field::Month ? u'M' : u'y';
            qtPattern += QString(token.width, letter);
        } else if (token.literal == u'\'') {
            qtPattern += QStringLiteral("''");
        } else if (token.literal.isLetter()) {
            if (!quoting)
                qtPattern += u'\'';
            quoting = true;
            qtPattern += token.literal;
        } else {
            if (quoting)
                qtPattern += u'\'';
            quoting = false;
            qtPattern += token.literal;
        }
    }
    if (quoting)
        qtPattern += u'\'';
    return qtPattern;
}

FormatSettings& Formats()
{
    static FormatSettings formats;
    return formats;
}

std::pair<QString, QChar> shortDateFormatForCountry(int country, const QString& localePattern,
                                                    QChar localeSeparator)
{
    switch (country) {
    case 1:
        return {QStringLiteral("mm/dd/yyyy"), u'/'};
    case 33:
    case 44:
    case 61:
    case 64:
        return {QStringLiteral("dd/mm/yyyy"), u'/'};
    case 47:
    case 49:
        return {QStringLiteral("dd.mm.yyyy"), u'.'};
    case 31:
    case 34:
    case 39:
    case 45:
    case 46:
        return {QStringLiteral("dd-mm-yyyy"), u'-'};
    default:
        break;
    }

    const QString upper = localePattern.toUpper();
    const QChar first = upper.isEmpty() ? QChar(u'D') : upper[0];
    const QString dd = QStringLiteral("dd");
    const QString mm = QStringLiteral("mm");
    const QString yyyy = QStringLiteral("yyyy");
    const QChar s = localeSeparator.isNull() ? QChar(u'/') : localeSeparator;
    if (first == u'D' && upper.contains(QLatin1String("MMM")))
        return {mm + s + dd + s + yyyy, s};
    if (first == u'D')
        return {dd + s + mm + s + yyyy, s};
    if (first == u'M')
        return {mm + s + dd + s + yyyy, s};
    if (first == u'Y')
        return {yyyy + s + mm + s + dd, s};
    return {logbookPatternFromQt(localePattern), s};
}

std::optional<CurrencyFormat> currencyForCosts(int costs)
{
    switch (costs) {
    case 1:
        return CurrencyFormat{QStringLiteral("\u00A3"), 0, u',', 2};
    case 2:
        return CurrencyFormat{QStringLiteral("$"), 0, u',', 2};
    case 3:
        return CurrencyFormat{QStringLiteral("\u20AC"), 3, u'.', 2};
    case 4:
        return CurrencyFormat{QStringLiteral("\u20AC"), 3, u' ', 2};
    default:
        return std::nullopt;
    }
}

CurrencyFormat systemCurrency()
{
    const QLocale system = QLocale::system();
    CurrencyFormat currency;
    currency.symbol = system.currencySymbol(QLocale::CurrencySymbol);
    const QString group = system.groupSeparator();
    currency.thousandsSeparator = group.isEmpty() ? QChar() : group[0];
    currency.decimals = 2;

    // The symbol comes after the amount when the locale writes it after the first digit.
    const QString probe = system.toCurrencyString(1.0);
    const qsizetype symbolAt = currency.symbol.isEmpty() ? -1 : probe.indexOf(currency.symbol);
    qsizetype digitAt = 0;
    while (digitAt < probe.size() && !probe[digitAt].isDigit())
        ++digitAt;
    currency.placement = symbolAt > digitAt ? 3 : 0;
    return currency;
}

QDate parseDateLenient(const QString& text, const FormatSettings& formats, const QDate& today)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const std::vector<Token> tokens = tokenize(formats.shortDateFormat);
    const std::vector<Token> yearless = withoutYear(tokens);

    // Any of the usual separators stands for the date separator; the pattern's own separator is tried
    // as well in case it differs from the date separator of the settings.
    QStringList candidates{trimmed};
    QList<QChar> separators{formats.dateSeparator};
    for (const Token& token : tokens) {
        if (token.field == Field::Literal && !token.literal.isLetterOrNumber()) {
            if (token.literal != formats.dateSeparator)
                separators.append(token.literal);
            break;
        }
    }
    for (QChar separator : separators) {
        if (separator.isNull())
            continue;
        QString replaced = trimmed;
        for (QChar usual : {u',', u'-', u'.', u'/', u':'})
            replaced.replace(usual, separator);
        if (!candidates.contains(replaced))
            candidates.append(replaced);
    }

    for (const QString& candidate : candidates) {
        QDate date = DateReader(candidate, tokens, true, today).read();
        if (!date.isValid() && !yearless.empty())
            date = DateReader(candidate, yearless, true, today).read();
        if (date.isValid())
            return date;
    }
    return {};
}

} // namespace nalvor
