// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Starting a report from the windows: the selection dialog and the report launchers leave their
// choices in the globals below (and in the selection's dates, times and filter); a job's request is
// filled from them and from the windows whose data it prints, and what the job changed is put back.

#include "PrintJob.h"

class QWidget;

// Print options of the pages that the selection dialog and the editors' print commands set.
extern bool PrintDatePage;     // print the date and page details in the page header
extern bool PrintDateRange;    // print the date range in the title
extern bool PrintAirportNames; // print airport names instead of their codes
extern int FirstPageNo;        // number of the first printed page

namespace nalvor::reports {

// The left margin of the logbook pages: the print options' LeftMargin, or DefaultLeftMargin while no
// print selection has set one.
double logbookLeftMargin();

// The request of a job of id as the globals and the open windows describe it.
ReportRequest requestFromSelection(TReportId id);
// Puts back into the globals what a job changed in its request: its report id, the departure
// window's start, the first page number and the body font size.
void keepJobChanges(const ReportRequest& request);

// The job's preview: the recorded pages in the print preview window.
void ReportSystem1OverridePreview(ReportSystem& system, std::shared_ptr<report::ReportDocument> doc,
                                  std::vector<int> pages);

// Prints or previews report id with the current selection; every failure is reported here.
void PrintReport(TReportId id, const QString& dataPath, QWidget* parent = nullptr);

} // namespace nalvor::reports

// The logbook pages of ReportId with the current selection, as a job draws them. The totals
// brought forward are cleared afterwards, however the pages end.
void PrintLogbookPages(nalvor::report::ReportCanvas& Report);
