// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The logbook application's shared state: the settings read at start-up, the choices every window
// follows, the report range, and the totals the windows and pages share; with the small routines
// over them (durations and dates, the approach counts in remarks).

#include "ApproachRemarks.h"
#include "Settings.h"
#include "Totals.h"
#include "db/Dataset.h"
#include "ini/IniFile.h"

#include <QDate>
#include <QString>
#include <QTime>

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

// ---- settings -----------------------------------------------------------------------------------

// Loads the settings file object, the duration form and the pilot's name (once per run) and returns
// the pilot's name. A pilot table that cannot be read throws after the settings are loaded.
QString InitUserSettings();
// The settings of section "settings" of IniFile.
nalvor::Settings UserSettings();

// ---- durations and dates --------------------------------------------------------------------------

QString FormatMinutes(qint64 minutes);
// The value to bind for a date in SQL (the time of day is dropped).
QVariant SQLDateLiteral(const QDateTime& value);
// A decimal setting of section "settings" (left margins): "1,5" and "1.5" both read 1.5; missing or
// unreadable reads 0.
double ReadFloatSetting(const QString& key);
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
