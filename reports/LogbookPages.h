// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The page printers' shared routines (the page header, the table rule) and the logbook pages: flight
// records printed two lines a record in the JAR or the international layout, with the totals of the
// page, the totals brought forward and the running total at the foot of every page, and the blank
// ruled register of flight records requiring signature.

#include "ReportRequest.h"
#include "Totals.h"
#include "report/ReportCanvas.h"

#include <QString>

// The layout of the page being printed.
extern QString PageTitle;    // the title of the current page
extern QString TitlePeriod;  // the request's dates in the short date format, joined by " - "
extern float TableLeft;      // left edge of the grid, inches from the page edge
extern float RightAllowance; // room kept free at the right edge, inches
extern float RemarksWidth;   // width of the remarks column, inches
// Minutes and counts of the records printed on the current page, slot for slot like the totals
// brought forward.
extern nalvor::BroughtForwardCells PageTotals;
inline constexpr float NameColumnExtra = 0.12f; // extra width of the "Name PIC" column

// The narrowest remarks column the logbook pages print: room for its heading and the footer's
// "Entries certified as true".
inline constexpr double kMinRemarksWidth = 1.3;

// The left edge of a grid at left, or just inside the printable part of the job's paper when the
// printer the job goes to cannot print that near the edge (a margin is chosen before the printer).
float printableLeft(const nalvor::report::ReportCanvas& Report, double left);

// Draws the page frame of the request's report id: margins, title, selection criteria, page number
// and date; leaves the cursor at the first body line with no tab stops, "Times New Roman" 12 and a
// black 1-pixel pen.
void PrintPageHeader(nalvor::report::ReportCanvas& Report, nalvor::reports::ReportRequest& request);
// A hairline (LineWidth -1) or a rule of LineWidth inches from X to X + Width along the top of the
// current line; the cursor moves one line down.
void PrintTableRule(nalvor::report::ReportCanvas& Report, double LineWidth, double X, double Width);
// The whole job of the flight-record pages (ids 1 and 2) and the signature register (ids 3 and 4).
void PrintLogbookPages(nalvor::report::ReportCanvas& Report, nalvor::reports::ReportRequest& request);
// The three totals rows under the grid; adds PageTotals into broughtForward for the slots
// FirstSlot - 10 to LastSlot - 10.
void PrintPageFooter(nalvor::report::ReportCanvas& Report, nalvor::reports::ReportRequest& request,
                     nalvor::BroughtForwardCells& broughtForward, int FirstSlot, int LastSlot);

// Registers the page printers of this unit with the print job.
void RegisterLogbookPagePrinters();
