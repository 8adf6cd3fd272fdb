// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The routes and destinations lists of the routes window, and the sheets of blank stamps (biennial
// flight review, dual check, logbook certification) that an examiner fills in and signs by hand.

#include "ReportRequest.h"
#include "report/ReportCanvas.h"

#include <QStringList>

void PrintRoutes(nalvor::report::ReportCanvas& Report, nalvor::reports::ReportRequest& request);
void PrintReviewStamps(nalvor::report::ReportCanvas& Report, nalvor::reports::ReportRequest& request);
void PrintCertificationStamps(nalvor::report::ReportCanvas& Report, nalvor::reports::ReportRequest& request);

namespace nalvor::reports {

// The lines of a stamp of a stamp sheet's report id, from its title to its last empty line.
QStringList stampLines(TReportId id);

} // namespace nalvor::reports

// Registers the page printers of this unit with the print job.
void RegisterRoutePagePrinters();
