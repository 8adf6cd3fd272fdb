// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The page printers' shared routines (the page header, the table rule) and the logbook pages: flight
// records printed two lines a record in the JAR or the international layout, with the totals of the
// page, the totals brought forward and the running total at the foot of every page, and the blank
// ruled register of flight records requiring signature.

#include "Loglib.h"
#include "report/ReportCanvas.h"

#include <QString>

class QWidget;

// Print options the page printers read; the selection dialog and the editors' print commands set
// them before a print job.
extern bool PrintDatePage;     // print the date and page details in the page header
extern bool PrintDateRange;    // print the date range in the title
extern bool PrintAirportNames; // print airport names instead of their codes
extern int FirstPageNo;        // number of the first printed page

// The layout of the page being printed.
extern QWidget* PrintForm;   // the form whose data is printed; its caption is the title of some ids
extern QString PageTitle;    // the title of the current page
extern QString TitlePeriod;  // StartDate and EndDate in the short date format, joined by " - "
extern float TableLeft;      // left edge of the grid, inches from the page edge
extern float RightAllowance; // room kept free at the right edge, inches
extern float RemarksWidth;   // width of the remarks column, inches
// Minutes and counts of the records printed on the current page, slot for slot like BroughtForward.
extern TBroughtForward PageTotals;
inline constexpr float NameColumnExtra = 0.12f; // extra width of the "Name PIC" column

// The narrowest remarks column the logbook pages print: room for its heading and the footer's
// "Entries certified as true".
inline constexpr double kMinRemarksWidth = 1.3;

// Draws the page frame of the current ReportId: margins, title, selection criteria, page number and
// date; leaves the cursor at the first body line with no tab stops, "Times New Roman" 12 and a black
// 1-pixel pen. TitleForm may be null for ids whose title does not come from a form.
void PrintPageHeader(nalvor::report::ReportCanvas& Report, QWidget* TitleForm);
// A hairline (LineWidth -1) or a rule of LineWidth inches from X to X + Width along the top of the
// current line; the cursor moves one line down.
void PrintTableRule(nalvor::report::ReportCanvas& Report, double LineWidth, double X, double Width);
// The whole job of the flight-record pages (ids 1 and 2) and the signature register (ids 3 and 4).
void PrintLogbookPages(nalvor::report::ReportCanvas& Report);
// The three totals rows under the grid; adds PageTotals into BroughtForward for the slots
// FirstSlot - 10 to LastSlot - 10.
void PrintPageFooter(nalvor::report::ReportCanvas& Report, int FirstSlot, int LastSlot);

// Registers the page printers of this unit with the print job.
void RegisterLogbookPagePrinters();

namespace nalvor::reports {
// The left margin of the logbook pages: the print options' LeftMargin, or DefaultLeftMargin while no
// print selection has set one.
double logbookLeftMargin();
} // namespace nalvor::reports
