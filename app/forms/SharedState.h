// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The logbook application's shared state and the small routines every form uses: settings at
// start-up, window positions, resizing, the save and amendment questions, edit colours, date
// pickers, durations and dates, the first-record date and the approach counts in remarks.

#include "ApproachRemarks.h"
#include "Settings.h"
#include "Totals.h"
#include "db/Dataset.h"
#include "ini/IniFile.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QTime>

class QBoxLayout;
class QLineEdit;
class QAction;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;

namespace nalvor::ui {
class DateEdit;
}

// ---- shared state -------------------------------------------------------------------------------

extern nalvor::IniFile* IniFile; // Nalvor.Ini in the data folder, from start-up to the main window's end
extern QString DataPath;         // the data folder, without a trailing separator
extern QString PilotName;
extern QString DataTitle;   // "Nalvor Data for <pilot>:"
extern QString ReportTitle; // "Nalvor Report for <pilot>:"
extern bool TimeInHHMM;     // durations as "H:MM" (true) or decimal hours
extern bool ConfirmSaved;
extern bool ColorBanding;
extern qint32 EditColor; // Windows colour numbers, see windowsColor()
extern qint32 NoEditColor;
extern quint8 FRLookup;
extern QDate LookupDate;
extern QDate FirstDate; // the earliest flight or simulator record
extern QDate StartDate; // the current report or selection
extern QDate EndDate;
extern QTime StartTime; // departure-time window of a print selection
extern QTime EndTime;
extern QString SelectionCriteria;
extern QChar ReportKind;
extern bool DataChanged; // a record was saved during this run
extern bool InConfirm;   // ConfirmSaveRecord is asking
extern bool LargeFonts;
extern bool ThemesEnabled;
extern quint8 HandheldKind; // 0 none, 1 Palm, 2 Pocket PC, 3 iPhone
extern bool HandheldEnabled;
extern QString HandheldName;
extern QString HandheldPath;

// ---- settings, positions, forms -----------------------------------------------------------------

// Loads the settings file object, the duration form and the pilot's name (once per run) and returns
// the pilot's name. A pilot table that cannot be read throws after the settings are loaded.
QString InitUserSettings();
// The settings of section "settings" of IniFile.
nalvor::Settings UserSettings();

struct TWindowPos
{
    qint32 Top = 0;
    qint32 Left = 0;
    qint32 State = 0; // 0 normal, 1 minimized, 2 maximized
};
QString FormatPosition(const TWindowPos& pos);
// Reads "2" or "<state> <top> <left>"; false (and pos untouched) for any other text.
bool ParsePosition(const QString& text, TWindowPos& pos);
quint8 WindowStateMask(quint8 state);
Qt::WindowStates ToWindowState(int state);
void SaveFormPosition(QWidget* form, const QString& key);
// What a record editor does as it is destroyed: its controls and tables outlive that part of the
// object, so the dataset's events, the controls' signals and the application's focus changes no
// longer reach its handlers; then its position is kept under key.
void ReleaseRecordForm(QWidget* form, nalvor::db::Dataset& dataset, const QString& key);
// A missing, "Default" or unreadable position leaves the form where it is; a position off the screen
// brings the whole form back onto the screen, its size kept when it fits there and shrunk otherwise.
// A form not shown yet is fitted again as it is first shown, at the size its layout then gives it.
void RestoreFormPosition(QWidget* form, const QString& key);

// Scales the child widgets of a form that places them itself (no layout) after a resize from the
// previous size; only while the form is the active window. Toolbars, tool buttons and navigators
// keep their size.
void ScaleForm(QWidget* form, int prevHeight, int prevWidth);

// Asked when an editor closes with a record being inserted (mode 1) or edited (mode 2): Yes (or no
// answer) posts, No cancels.
void ConfirmSaveRecord(quint8 mode, nalvor::db::Dataset& dataset);
// Asked before an amended record is posted (unless ConfirmSaveRecord asked already): No cancels the
// edit and abandons the post silently.
void ConfirmAmendment(nalvor::db::Dataset& dataset);
// Asked before the current record is deleted: No says "Delete Cancelled." and abandons the delete
// silently.
void ConfirmDeleteCurrentRecord();

// A button of a record editor's toolbar: named for the code that finds it, with its hint, and never
// the dialog's default button.
QPushButton* AddToolButton(QWidget* form, QBoxLayout* toolbar, const char* name, const QString& caption,
                           const QString& hint);

// A button of a window's toolbar that runs action, named for the code that finds it.
QToolButton* AddActionButton(QToolBar* bar, QAction* action, const char* name);

// Letters typed into an edit become capitals as they are typed.
void typeInUpperCase(QLineEdit* edit);

// A colour stored as a Windows colour number: $00BBGGRR, or a system colour ($80000000 + index).
QColor windowsColor(qint32 value);
// Edit controls whose "tag" property is 0 get EditColor, the others NoEditColor.
void SetEditColors(QWidget* form);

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

// ---- durations and dates --------------------------------------------------------------------------

QString FormatMinutes(qint64 minutes);
// Reads a date typed into a date field or picker leniently; an unreadable text shows
// "<text> is an invalid date." and throws, leaving the field or picker as it was and the focus in
// the picker. Every date picker of the program reads what the pilot types through it.
void SetDateText(nalvor::db::Field field, const QString& text);
void SetDateText(nalvor::ui::DateEdit* picker, const QString& text);
// The value to bind for a date in SQL (the time of day is dropped).
QVariant SQLDateLiteral(const QDateTime& value);
// A decimal setting of section "settings" (left margins): "1,5" and "1.5" both read 1.5; missing or
// unreadable reads 0.
double ReadFloatSetting(const QString& key);
// Finds the date of the earliest flight (or earlier simulator session), stores it in FirstDate and
// the settings, and shows it in the selection form's From dates.
void UpdateFirstDate();
// Opens or closes the tables of the flight-record editor and the selection form. A table that fails
// is reported; returns false when any failed.
bool OpenFlightTables(bool open);

// The approach entry in a record's remarks (the field REMARKS of the record being edited): remove the
// entry written for the counts it was written with, add the entry for the current counts.
void RemoveApproachRemarks(nalvor::db::Field remarks, const nalvor::ApproachCounts& written);
void AddApproachRemarks(nalvor::db::Field remarks, const nalvor::ApproachCounts& counts);

// ---- totals -------------------------------------------------------------------------------------

// The accumulators of the last CalcTotals call, and the totals carried onto the first printed page
// (or shown by the recency check); layouts and cells as nalvor::TotalsCells describes them.
using TTotalsArray = nalvor::TotalsCells;
using TBroughtForward = nalvor::BroughtForwardCells;
using TPeriodRec = nalvor::PeriodRow;
using TPeriodArray = std::vector<TPeriodRec>;

extern TTotalsArray TotalsArray;
extern TBroughtForward BroughtForward;
extern TPeriodArray PeriodArray; // rows of the last CalcHoursByPeriod call, in date order
extern qint32 PeriodCount;       // the index of the last row of PeriodArray; -1 when it has none
extern qint64 PeriodGrandTotal;  // hours reports: the total minutes of all rows
extern float PeriodMaxValue;     // hours reports: the largest total minutes of a row
extern QString PeriodText;       // "<From> - <To>" in the short date format

// Each call clears the arrays it fills before it reads anything, so a failure (an exception to the
// caller) leaves them cleared rather than half filled.

// Totals of the flight records into TotalsArray (and BroughtForward in modes C, J and K) for a mode
// letter of nalvor::TotalsMode: C and J cover every dated record before StartDate, the others
// StartDate to EndDate. capacity 0 counts every capacity, 1 to 4 one. Returns the number of records
// of the range that pass the filter. In mode T the simulator time of the range is of the filter's
// aircraft type when one is given.
qint32 CalcTotals(QChar mode, const nalvor::FlightFilter& filter, quint8 capacity);
// Simulator minutes. Mode P: the sessions before StartDate into BroughtForward (minutes, day and
// night landings in cells 1 to 3), returning 0. Mode T: the minutes from StartDate to EndDate, of
// deviceType only when it is not empty. Any other letter: the minutes of every session.
qint64 SimulatorTotals(QChar mode, const QString& deviceType = QString());
// One PeriodArray row per calendar year (mode A) or month (M: hours, I: instrument approaches) from
// `from` to `to`, with PeriodCount, PeriodGrandTotal, PeriodMaxValue and PeriodText.
void CalcHoursByPeriod(QChar mode, const QDate& from, const QDate& to);
