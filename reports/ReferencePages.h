// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reference-data pages: the pilot's addresses and licences, the aircraft list with its hours
// and costs, the aircraft performance table and an ICAO range of the airports. Each reads what the
// job's request carries: the texts the pilot window showed, the window's list table, the database.

#include "ReportRequest.h"
#include "report/ReportCanvas.h"

#include <functional>

void PrintPilotData(nalvor::report::ReportCanvas& Report, nalvor::reports::ReportRequest& request);
void PrintAircraftRecords(nalvor::report::ReportCanvas& Report, nalvor::reports::ReportRequest& request);
void PrintAircraftPerformance(nalvor::report::ReportCanvas& Report, nalvor::reports::ReportRequest& request);
void PrintAirportCodes(nalvor::report::ReportCanvas& Report, nalvor::reports::ReportRequest& request);

namespace nalvor::db {
class Dataset;
}

namespace nalvor::reports {

// Prints the records of table from the first, page after page: the page header, the headings, the
// records while more than two lines remain in the page body, the closing rule from ruleLeft across
// ruleWidth. An empty table prints no page.
void printRecordPages(report::ReportCanvas& Report, ReportRequest& request, db::Dataset& table,
                      const std::function<void()>& printHeadings,
                      const std::function<void(db::Dataset&)>& printRecord, double ruleLeft,
                      double ruleWidth);

// The left edge and the scale of the widths of the performance table on a page: as far left as
// the printer lets it start, moved left or narrowed so that its 10.6 inches stay inside what the
// printer can print.
struct PerformanceTablePlace
{
    double left;
    double scale;
};
PerformanceTablePlace performanceTablePlace(double pageWidth, double leftWaste, double rightWaste);

} // namespace nalvor::reports

// Registers the page printers of this unit with the print job.
void RegisterReferencePagePrinters();
