// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The date pickers of every window: the years their pop-up offers and how a typed date is read.

#include "db/Dataset.h"

#include <QDate>
#include <QString>

class QWidget;

namespace nalvor::ui {
class DateEdit;
}

struct YearPopup
{
    int firstYear = 0;
    int columns = 1;
};
// The year list of the date pickers: from the year of FirstDate with one column per ten years (plus
// one); on the pilot form, where expiry dates lie ahead, from this year.
YearPopup yearPopupFor(const QDate& firstDate, const QDate& today, bool pilotForm);
// Which year list a form's pickers offer: the pilot-data form passes PilotExpiries.
enum class DatePickerYears
{
    FromFirstDate,
    PilotExpiries
};
void SetupDatePickers(QWidget* form, DatePickerYears years = DatePickerYears::FromFirstDate);

// Reads a date typed into a date field or picker leniently; an unreadable text shows
// "<text> is an invalid date." and throws, leaving the field or picker as it was and the focus in
// the picker. Every date picker of the program reads what the pilot types through it.
void SetDateText(nalvor::db::Field field, const QString& text);
void SetDateText(nalvor::ui::DateEdit* picker, const QString& text);
