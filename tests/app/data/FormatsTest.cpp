// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/QtPrinters.h"

#include "Formats.h"
#include "core/Clock.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <ostream>

// Found by argument-dependent lookup, so that a failed comparison names the dates.
using nalvor::currencyForCosts;
using nalvor::CurrencyFormat;
using nalvor::Formats;
using nalvor::FormatSettings;
using nalvor::parseDateLenient;
using nalvor::shortDateFormatForCountry;

namespace {

// Only the short date pattern and the separator are set; every other field keeps the defaults of a
// plain FormatSettings.
FormatSettings dateSettings(const char* pattern, QChar separator)
{
    FormatSettings settings;
    settings.shortDateFormat = QString::fromLatin1(pattern);
    settings.dateSeparator = separator;
    return settings;
}

// A fixed day for the lenient parser, so that year windows and missing years do not depend on the
// real clock: from 2026, "76" is exactly 50 years back and "75" is 49 years ahead.
const QDate kToday(2026, 4, 18);

} // namespace

TEST(Formats, OneObjectForTheRun)
{
    // Formats() hands back the same object on every call, and before anything changes it the run
    // starts with the day-first slash pattern and a point for decimals.
    EXPECT_EQ(&Formats(), &Formats());
    EXPECT_EQ(Formats().shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(Formats().decimalSeparator, QChar(u'.'));
}

// The logbook notation writes the month as lower-case "m", so the translation upper-cases month
// letters. Letters Qt would read as hours, seconds or am/pm are quoted, and a single apostrophe
// becomes Qt's doubled quote.
TEST(Formats, LogbookPatternsTranslateToQt)
{
    struct Case
    {
        const char* logbook;
        const char* qt;
        const char* shown; // 5 March 2009 through QLocale::c() with the translated pattern
    };
    const Case cases[] = {
        {"dd/mm/yyyy", "dd/MM/yyyy", "05/03/2009"},
        {"d/m/yy", "d/M/yy", "5/3/09"},
        {"mm/dd/yyyy", "MM/dd/yyyy", "03/05/2009"},
        {"dd.mm.yyyy", "dd.MM.yyyy", "05.03.2009"},
        {"yyyy-mm-dd", "yyyy-MM-dd", "2009-03-05"},
        {"dd-mmm-yyyy", "dd-MMM-yyyy", "05-Mar-2009"},
        {"d mmmm yyyy", "d MMMM yyyy", "5 March 2009"},
        // Letters that Qt reads as time or am/pm fields stay plain text.
        {"dd h mm", "dd 'h' MM", "05 h 03"},
        {"yyyy at mm", "yyyy 'at' MM", "2009 at 03"},
        {"dd'mm", "dd''MM", "05'03"},
        {"mm/dd's", "MM/dd'''s'", "03/05's"},
    };
    // The day and month differ and each has one digit, so every row shows both the order of the
    // fields and whether they are zero-padded.
    const QDate date(2009, 3, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logbook);
        // The translated pattern is compared as text and is also run through the C locale. The
        // second check catches a pattern that looks right but that Qt would read differently.
        const QString qt = FormatSettings::toQtDatePattern(QString::fromLatin1(c.logbook));
        EXPECT_EQ(qt, QString::fromLatin1(c.qt));
        EXPECT_EQ(QLocale::c().toString(date, qt), QString::fromLatin1(c.shown));
    }
}

// Each pattern must format the date and then read its own output back to the same date, including
// the ones with month names and the one without separators.
TEST(Formats, DatesFormatAndParseInTheShortDateFormat)
{
    struct Case
    {
        const char* pattern;
        const char* shown;
    };
    const Case cases[] = {
        {"dd/mm/yyyy", "05/03/2009"}, {"mm/dd/yyyy", "03/05/2009"},   {"dd.mm.yyyy", "05.03.2009"},
        {"dd-mm-yyyy", "05-03-2009"}, {"yyyy-mm-dd", "2009-03-05"},   {"d/m/yyyy", "5/3/2009"},
        {"ddmmyyyy", "05032009"},     {"dd mmm yyyy", "05 Mar 2009"}, {"d mmmm yyyy", "5 March 2009"},
    };
    const QDate date(2009, 3, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // The separator passed here is a slash even for the dotted and dashed patterns. The round
        // trip relies on the pattern's own separators.
        const FormatSettings settings = dateSettings(c.pattern, u'/');
        EXPECT_EQ(settings.formatDate(date), QString::fromLatin1(c.shown));
        EXPECT_EQ(settings.parseDate(QString::fromLatin1(c.shown)), date);
    }
    // An invalid date is formatted as an empty string, not as placeholder text.
    EXPECT_EQ(FormatSettings().formatDate(QDate()), QString());
}

// Strict parsing still takes single digits for "dd" and "mm" and trims surrounding spaces. It
// rejects another separator, a year whose digit count differs from the pattern, a missing field, a
// day that does not exist in that month, and a month abbreviation other than the English one.
TEST(Formats, StrictParsingFollowsThePattern)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        QDate expected; // invalid: rejected
    };
    const Case cases[] = {
        {"dd/mm/yyyy", "5/3/2009", QDate(2009, 3, 5)},
        {"dd/mm/yyyy", " 05/03/2009 ", QDate(2009, 3, 5)},
        {"dd/mm/yyyy", "31/12/1999", QDate(1999, 12, 31)},
        {"dd/mm/yyyy", "29/02/2024", QDate(2024, 2, 29)},
        {"dd/mm/yyyy", "29/02/2023", QDate()},
        {"dd/mm/yyyy", "31/04/2009", QDate()},
        {"dd/mm/yyyy", "5-3-2009", QDate()},
        {"dd/mm/yyyy", "5/3/09", QDate()},
        {"dd/mm/yyyy", "5/3/20090", QDate()},
        {"dd/mm/yyyy", "5/3", QDate()},
        {"dd/mm/yyyy", "005/3/2009", QDate()},
        {"dd/mm/yyyy", "", QDate()},
        {"d/m/yy", "5/3/2009", QDate()},
        {"ddmmyyyy", "5032009", QDate(2009, 3, 5)},
        {"dd mmm yyyy", "5 mar 2009", QDate(2009, 3, 5)},
        {"dd mmm yyyy", "5 Mrz 2009", QDate()},
        {"mm/dd/yyyy", "13/05/2009", QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " <- " + c.text);
        // A row whose expected date is invalid passes only if parsing fails, because an invalid
        // QDate equals another invalid QDate.
        EXPECT_EQ(dateSettings(c.pattern, u'/').parseDate(QString::fromLatin1(c.text)), c.expected);
    }

    // Two digits name the year within 50 years of today: from 50 years back to 49 ahead.
    const nalvor::ScopedClock fixed(QDate(2026, 3, 1));
    const int thisYear = nalvor::today().year();
    for (int year : {thisYear - 50, thisYear - 1, thisYear, thisYear + 49}) {
        // Only the last two digits are typed, zero-padded: 2075 becomes "75" and 1976 becomes
        // "76".
        const QString text = QStringLiteral("1/1/%1").arg(year % 100, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(dateSettings("d/m/yy", u'/').parseDate(text), QDate(year, 1, 1)) << text.toStdString();
    }
}

// The lenient parser takes the field order from the pattern, but it accepts slash, dash, point,
// comma or colon between the fields, even mixed within one text. The separator in the settings
// does not limit what it reads.
TEST(Formats, TypedDatesAcceptAnyUsualSeparator)
{
    struct Case
    {
        const char* pattern;
        QChar separator;
        const char* text;
    };
    const Case cases[] = {
        {"dd/mm/yyyy", u'/', "5/3/2009"},
        {"dd/mm/yyyy", u'/', "5-3-2009"},
        {"dd/mm/yyyy", u'/', "5.3.2009"},
        {"dd/mm/yyyy", u'/', "05,03,2009"},
        {"dd/mm/yyyy", u'/', "5:3:2009"},
        {"dd/mm/yyyy", u'/', "05/03/2009"},
        {"dd/mm/yyyy", u'/', " 5/3/2009 "},
        {"dd/mm/yyyy", u'/', "5.3-2009"},
        {"mm/dd/yyyy", u'/', "3/5/2009"},
        {"mm/dd/yyyy", u'/', "03-05-2009"},
        {"dd.mm.yyyy", u'.', "5.3.2009"},
        {"dd.mm.yyyy", u'.', "5/3/2009"},
        {"dd.mm.yyyy", u'.', "05,03,2009"},
        {"dd-mm-yyyy", u'-', "5-3-2009"},
        {"dd-mm-yyyy", u'-', "5/3/2009"},
        {"dd-mm-yyyy", u'-', "5.3.2009"},
        {"yyyy-mm-dd", u'-', "2009-3-5"},
        {"yyyy-mm-dd", u'-', "2009/03/05"},
        {"yyyy-mm-dd", u'-', "2009.3.5"},
        {"dd mmm yyyy", u' ', "5 Mar 2009"},
        // A settings pair whose separator differs from the pattern's still reads the pattern's.
        {"dd.mm.yyyy", u'/', "5/3/2009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " <- " + c.text);
        EXPECT_EQ(parseDateLenient(QString::fromLatin1(c.text), dateSettings(c.pattern, c.separator), kToday),
                  QDate(2009, 3, 5));
    }
}

// Two-digit years fall in the window from 50 years before to 49 years after the given today. A
// four-digit year is taken as written. A missing year becomes today's year, so 29 February is
// valid only when that year is a leap year.
TEST(Formats, TypedDatesWithShortOrMissingYears)
{
    struct Case
    {
        const char* pattern;
        QChar separator;
        const char* text;
        QDate today;
        QDate expected;
    };
    const Case cases[] = {
        {"dd/mm/yyyy", u'/', "5/3/09", kToday, QDate(2009, 3, 5)},
        {"dd/mm/yyyy", u'/', "5/3/97", kToday, QDate(1997, 3, 5)},
        {"dd/mm/yyyy", u'/', "5/3/76", kToday, QDate(1976, 3, 5)}, // 50 years back
        {"dd/mm/yyyy", u'/', "5/3/75", kToday, QDate(2075, 3, 5)}, // 49 years ahead
        {"dd/mm/yyyy", u'/', "5/3/00", kToday, QDate(2000, 3, 5)},
        {"dd/mm/yyyy", u'/', "5/3/97", QDate(2050, 1, 1), QDate(2097, 3, 5)},
        {"dd/mm/yyyy", u'/', "5/3/1897", kToday, QDate(1897, 3, 5)},
        {"d/m/yy", u'/', "5/3/09", kToday, QDate(2009, 3, 5)},
        {"d/m/yy", u'/', "5-3-2009", kToday, QDate(2009, 3, 5)},
        {"mm/dd/yyyy", u'/', "3/5/09", kToday, QDate(2009, 3, 5)},
        {"yyyy-mm-dd", u'-', "09-3-5", kToday, QDate(2009, 3, 5)},
        {"dd/mm/yyyy", u'/', "5/3", kToday, QDate(2026, 3, 5)},
        {"dd/mm/yyyy", u'/', "5.3", kToday, QDate(2026, 3, 5)},
        {"dd/mm/yyyy", u'/', "29/2", QDate(2024, 6, 1), QDate(2024, 2, 29)},
        {"dd/mm/yyyy", u'/', "29/2", kToday, QDate()},
        {"mm/dd/yyyy", u'/', "3/5", kToday, QDate(2026, 3, 5)},
        {"dd.mm.yyyy", u'.', "5.3", kToday, QDate(2026, 3, 5)},
        {"dd-mm-yyyy", u'-', "5-3", kToday, QDate(2026, 3, 5)},
        {"yyyy-mm-dd", u'-', "3-5", kToday, QDate(2026, 3, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " <- " + c.text);
        // Here today is passed per case, which shows that the window moves with it: "97" is 1997
        // from 2026 but 2097 from 2050.
        EXPECT_EQ(
            parseDateLenient(QString::fromLatin1(c.text), dateSettings(c.pattern, c.separator), c.today),
            c.expected);
    }
}

// Every pattern must reject every text here: blanks, letters, too many or too few fields, doubled
// separators, year digits the window cannot place, a sign, stray characters at either end, and
// days or months out of range.
TEST(Formats, TypedTextThatIsNoDate)
{
    const char* const patterns[] = {"dd/mm/yyyy", "mm/dd/yyyy", "dd.mm.yyyy", "dd-mm-yyyy", "yyyy-mm-dd"};
    const char* const texts[] = {
        "",      "   ",     "abc",       "31/02/2009",  "5/3/2009/1", "5//3/2009", "5/3/",
        "5/3/9", "5/3/209", "5/3/20099", "5 3 2009",    "5/3/-2009",  "x5/3/2009", "5/3/2009x",
        "5",     "/",       "32/13",     "32/13/20009", "1/1/1/2009",
    };
    for (const char* pattern : patterns) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(pattern) + " <- " + text);
            EXPECT_FALSE(
                parseDateLenient(QString::fromLatin1(text), dateSettings(pattern, u'/'), kToday).isValid());
        }
    }
    // This one is only a bad date in month-first order, so it is checked apart from the table
    // above.
    EXPECT_FALSE(
        parseDateLenient(QStringLiteral("2/31/2009"), dateSettings("mm/dd/yyyy", u'/'), kToday).isValid());
}

// The country numbers listed first get a fixed format whatever the locale pattern says. For any
// other country, the locale's pattern decides. A numeric day-first pattern gives "dd" first with
// the locale's separator. Month-first gives "mm/dd". Year-first gives "yyyy/mm/dd". In these rows,
// a day-first pattern with a month name comes out month first.
TEST(Formats, ShortDateFormatForACountry)
{
    struct Case
    {
        int country;
        const char* localePattern;
        QChar localeSeparator;
        const char* format;
        QChar separator;
    };
    const Case cases[] = {
        {1, "d/M/yyyy", u'/', "mm/dd/yyyy", u'/'},
        {33, "M/d/yy", u'/', "dd/mm/yyyy", u'/'},
        {44, "M/d/yy", u'/', "dd/mm/yyyy", u'/'},
        {61, "M/d/yy", u'/', "dd/mm/yyyy", u'/'},
        {64, "M/d/yy", u'/', "dd/mm/yyyy", u'/'},
        {47, "M/d/yy", u'/', "dd.mm.yyyy", u'.'},
        {49, "M/d/yy", u'/', "dd.mm.yyyy", u'.'},
        {31, "M/d/yy", u'/', "dd-mm-yyyy", u'-'},
        {34, "M/d/yy", u'/', "dd-mm-yyyy", u'-'},
        {39, "M/d/yy", u'/', "dd-mm-yyyy", u'-'},
        {45, "M/d/yy", u'/', "dd-mm-yyyy", u'-'},
        {46, "M/d/yy", u'/', "dd-mm-yyyy", u'-'},
        // Any other country: the locale's pattern, rebuilt by its first letter.
        {0, "d/M/yyyy", u'/', "dd/mm/yyyy", u'/'},
        {0, "dd.MM.yy", u'.', "dd.mm.yyyy", u'.'},
        {0, "dd-MMM-yy", u'-', "mm-dd-yyyy", u'-'},
        {0, "d MMMM yyyy", u' ', "mm dd yyyy", u' '},
        {0, "M/d/yy", u'/', "mm/dd/yyyy", u'/'},
        {0, "MM-dd-yyyy", u'-', "mm-dd-yyyy", u'-'},
        {0, "yyyy-MM-dd", u'-', "yyyy-mm-dd", u'-'},
        {0, "y/M/d", u'/', "yyyy/mm/dd", u'/'},
        {7, "yyyy-MM-dd", u'-', "yyyy-mm-dd", u'-'},
        {48, "d.MM.yyyy", u'.', "dd.mm.yyyy", u'.'},
        // Any other first character keeps the locale's pattern, said in the logbook's notation.
        {0, "'Le' d/M/yyyy", u'/', "Le d/m/yyyy", u'/'},
        {0, "''dd/MM/yy", u'/', "'dd/mm/yy", u'/'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.country) + " " + c.localePattern);
        // The result is a pair of the logbook format and its separator, split here by a structured
        // binding.
        const auto [format, separator] =
            shortDateFormatForCountry(c.country, QString::fromLatin1(c.localePattern), c.localeSeparator);
        EXPECT_EQ(format, QString::fromLatin1(c.format));
        EXPECT_EQ(separator, c.separator);
    }
}

// Costs settings 1 to 4 each have a fixed currency row with two decimals. Placement 0 puts the
// symbol before the amount and 3 after it. Any other setting, including 0 and negatives, has no
// row.
TEST(Formats, CurrencyRowsOfTheCostsSetting)
{
    struct Case
    {
        int costs;
        QString symbol;
        int placement;
        QChar thousands;
    };
    const Case cases[] = {
        {1, QStringLiteral("\u00A3"), 0, u','},
        {2, QStringLiteral("$"), 0, u','},
        {3, QStringLiteral("\u20AC"), 3, u'.'},
        {4, QStringLiteral("\u20AC"), 3, u' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.costs);
        const std::optional<CurrencyFormat> currency = currencyForCosts(c.costs);
        ASSERT_TRUE(currency.has_value());
        EXPECT_EQ(currency->symbol, c.symbol);
        EXPECT_EQ(currency->placement, c.placement);
        EXPECT_EQ(currency->thousandsSeparator, c.thousands);
        EXPECT_EQ(currency->decimals, 2);
    }
    // Settings outside 1 to 4 must give an empty optional, not a default currency.
    for (int costs : {0, 5, -1, 99})
        EXPECT_FALSE(currencyForCosts(costs).has_value()) << costs;
}

TEST(Formats, AmountsInTheCurrencyOfTheRun)
{
    struct Case
    {
        int costs;
        QChar decimalSeparator;
        double amount;
        QString expected;
    };
    const Case cases[] = {
        {1, u'.', 1234.5, QStringLiteral("\u00A31,234.50")},
        {1, u'.', 0.0, QStringLiteral("\u00A30.00")},
        {1, u'.', 0.5, QStringLiteral("\u00A30.50")},
        {1, u'.', 999.995, QStringLiteral("\u00A31,000.00")},
        {1, u'.', 2.675, QStringLiteral("\u00A32.68")}, // rounded as written, not as the double holds it
        {1, u'.', 1.005, QStringLiteral("\u00A31.01")},
        {1, u'.', 0.125, QStringLiteral("\u00A30.13")},
        {1, u'.', 0.004, QStringLiteral("\u00A30.00")},
        {1, u'.', -0.004, QStringLiteral("\u00A30.00")},
        {1, u'.', -12.0, QStringLiteral("-\u00A312.00")},
        {1, u'.', -0.125, QStringLiteral("-\u00A30.13")},
        {1, u'.', 1234567.891, QStringLiteral("\u00A31,234,567.89")},
        {2, u'.', 100.0, QStringLiteral("$100.00")},
        {2, u'.', 1000.0, QStringLiteral("$1,000.00")},
        {3, u',', 1234.5, QStringLiteral("1.234,50 \u20AC")},
        {3, u',', -12.0, QStringLiteral("-12,00 \u20AC")},
        {3, u',', 0.07, QStringLiteral("0,07 \u20AC")},
        {4, u',', 1234567.5, QStringLiteral("1 234 567,50 \u20AC")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        FormatSettings settings;
        // Dereferencing is sound here, since every costs value in the table is one that has a row.
        settings.currency = *currencyForCosts(c.costs);
        // The decimal separator comes from the settings, not from the currency row, so each case
        // sets it to match the currency.
        settings.decimalSeparator = c.decimalSeparator;
        EXPECT_EQ(settings.formatCurrency(c.amount), c.expected);
    }

    FormatSettings ungrouped;
    // A null thousands separator turns grouping off. With no decimals, 1234.5 rounds half up to
    // 1235 and no separator is written.
    ungrouped.currency = CurrencyFormat{QStringLiteral("$"), 0, QChar(), 2};
    EXPECT_EQ(ungrouped.formatCurrency(1234567.5), QStringLiteral("$1234567.50"));
    ungrouped.currency.decimals = 0;
    EXPECT_EQ(ungrouped.formatCurrency(1234.5), QStringLiteral("$1235"));
}

// The host's locale decides the expected values, so only the symbol, the two decimals and the two
// allowed placements are checked.
TEST(Formats, SystemCurrencyFollowsTheSystemLocale)
{
    const QLocale system = QLocale::system();
    const CurrencyFormat currency = nalvor::systemCurrency();
    EXPECT_EQ(currency.symbol, system.currencySymbol(QLocale::CurrencySymbol));
    EXPECT_EQ(currency.decimals, 2);
    EXPECT_TRUE(currency.placement == 0 || currency.placement == 3);
}
