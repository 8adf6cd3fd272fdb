// SPDX-License-Identifier: GPL-3.0-or-later
// The date and currency formats of the whole run, from the settings.
#include "MainWindow.h"

#include "Formats.h"
#include "forms/SharedState.h"

#include <QLocale>

using nalvor::Formats;

QString TFormMain::GetShortDateFormat()
{
    const QLocale locale = QLocale::system();
    const QString localePattern = locale.dateFormat(QLocale::ShortFormat);
    QChar separator = u'/';
    // The first non-letter of the locale pattern is taken as the separator: "dd.MM.yyyy" gives
    // '.', and a pattern of letters only keeps '/'.
    for (const QChar c : localePattern) {
        if (!c.isLetter()) {
            separator = c;
            break;
        }
    }
    const auto [format, dateSeparator] =
        nalvor::shortDateFormatForCountry(UserSettings().country(), localePattern, separator);
    Formats().shortDateFormat = format;
    Formats().dateSeparator = dateSeparator;
    UserSettings().setDateFormat(format);
    return format;
}

void TFormMain::setCurrency(int index)
{
    // Indices 0 to 4 map to 1, 5 to 9 map to 2, and so on; without a currency for that number, the
    // system currency is used.
    const auto currency = nalvor::currencyForCosts(index / 5 + 1);
    Formats().currency = currency ? *currency : nalvor::systemCurrency();
}
