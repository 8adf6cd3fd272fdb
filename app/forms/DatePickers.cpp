// SPDX-License-Identifier: GPL-3.0-or-later
#include "DatePickers.h"
#include "SharedState.h"

#include "Formats.h"
#include "core/Clock.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QApplication>

#include <cmath>

YearPopup yearPopupFor(const QDate& firstDate, const QDate& today, bool pilotForm)
{
    if (pilotForm || !firstDate.isValid())
        return {today.year(), 1};
    const quint8 span = quint8(today.year() - firstDate.year());
    // The nearest whole number of decades, a half going to the even neighbour.
    return {firstDate.year(), int(std::nearbyint(span / 10.0)) + 1};
}

void SetupDatePickers(QWidget* form, DatePickerYears years)
{
    const YearPopup popup = yearPopupFor(FirstDate, nalvor::today(), years == DatePickerYears::PilotExpiries);
    const auto pickers = form->findChildren<nalvor::ui::DateEdit*>();
    for (nalvor::ui::DateEdit* picker : pickers) {
        picker->setDisplayFormat(nalvor::Formats().qtDateFormat());
        picker->setProperty("yearPopupFirstYear", popup.firstYear);
        picker->setProperty("yearPopupColumns", popup.columns);
    }
}

namespace {

// The typed date, or the "invalid date" message and a silent abort: the field or picker keeps its
// value and the message has been shown.
QDate readTypedDate(const QString& text)
{
    const QDate date = nalvor::parseDateLenient(text, nalvor::Formats(), nalvor::today());
    if (date.isValid())
        return date;
    QString shown = text;
    for (const QChar c : {u',', u'-', u'.', u'/', u':'})
        shown.replace(c, nalvor::Formats().dateSeparator);
    QApplication::beep();
    nalvor::ui::showError(shown + QStringLiteral(" is an invalid date."));
    throw nalvor::ui::SilentAbort();
}

} // namespace

void SetDateText(nalvor::db::Field field, const QString& text)
{
    field.setValue(readTypedDate(text));
}

void SetDateText(nalvor::ui::DateEdit* picker, const QString& text)
{
    try {
        picker->setDate(readTypedDate(text));
    } catch (const nalvor::ui::SilentAbort&) {
        picker->setFocus();
        throw;
    }
}
