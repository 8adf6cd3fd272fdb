// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program-wide formats of one run: the short date format and its separator, the decimal
// separator and the currency. The main window sets them at start-up from the settings; every date,
// number and amount the program shows or reads goes through them.
//
// Date patterns are written in the logbook's own notation ("dd/mm/yyyy", where "mm" is the month):
// d, dd (day), m, mm (month number), mmm, mmmm (month name), yy, yyyy (year); any other character
// stands for itself. toQtDatePattern translates such a pattern for Qt's date functions and widgets.

#include <QChar>
#include <QDate>
#include <QString>

#include <optional>
#include <utility>

namespace nalvor {

struct CurrencyFormat
{
    QString symbol;
    int placement = 0;               // 0: symbol before the amount, no blank; 3: amount, blank, symbol
    QChar thousandsSeparator = u','; // a null QChar: no grouping
    int decimals = 2;
};

class FormatSettings
{
public:
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QChar dateSeparator = u'/';
    QChar decimalSeparator = u'.';
    QChar timeSeparator = u':';
    CurrencyFormat currency{QStringLiteral("\u00A3"), 0, u',', 2};

    QString formatDate(const QDate& date) const; // empty for an invalid date
    // Reads a date written exactly in the short date format (one or two digits for day and month are
    // accepted); an invalid QDate when the text does not match.
    QDate parseDate(const QString& text) const;
    QString qtDateFormat() const { return toQtDatePattern(shortDateFormat); }

    // An amount in the currency of the run, e.g. "£1,234.50" or "1.234,50 €".
    QString formatCurrency(double amount) const;

    static QString toQtDatePattern(const QString& logbookPattern);
};

// The one object of the run.
FormatSettings& Formats();

// The short date format and date separator for a "Country" setting: 1 "mm/dd/yyyy"; 33, 44, 61, 64
// "dd/mm/yyyy"; 47, 49 "dd.mm.yyyy"; 31, 34, 39, 45, 46 "dd-mm-yyyy"; any other (0 = the system's)
// the locale's pattern rebuilt by its first letter: "D" -> dd s mm s yyyy (mm s dd s yyyy when it
// names the month, "MMM"), "M" -> mm s dd s yyyy, "Y" -> yyyy s mm s dd; any other first letter keeps
// the locale's pattern. localePattern is in Qt's notation (as QLocale gives it).
std::pair<QString, QChar> shortDateFormatForCountry(int country, const QString& localePattern,
                                                    QChar localeSeparator);

// The currency row of a "Costs" setting: 1 pounds, 2 dollars, 3 euros (Germany), 4 euros (France);
// nothing for 0 or any other value (the system's currency stays).
std::optional<CurrencyFormat> currencyForCosts(int costs);
// The system locale's currency.
CurrencyFormat systemCurrency();

// A date typed by the pilot: first read in the short date format; when that fails, every ",", "-",
// ".", "/" and ":" is taken as the date separator and the text is read again. A year of two digits
// falls within 50 years of today; a text without a year takes today's year. An invalid QDate when
// the text is no date.
QDate parseDateLenient(const QString& text, const FormatSettings& formats, const QDate& today);

} // namespace nalvor
