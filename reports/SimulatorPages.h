// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The simulator session pages (one boxed line a session, with page totals and the totals carried
// from earlier sessions), the simulator check pages, and the check-dates job: the last flight and
// last check per type, then the check flights and the simulator checks in the same job.

#include "ReportRequest.h"
#include "report/ReportCanvas.h"

// The session pages of id 23 (the request's sessions and the totals carried into them) or of id 39
// (the request's simulator checks).
void PrintSimulatorRecords(nalvor::report::ReportCanvas& Report, nalvor::reports::ReportRequest& request);

// The check dates of the request's check-dates list (id 38), then, in the same job, the check
// flights (id 15) and the simulator checks (id 39); the request ends on id 39.
void PrintCheckDates(nalvor::report::ReportCanvas& Report, nalvor::reports::ReportRequest& request);

// Registers the page printers of this unit with the print job.
void RegisterSimulatorPagePrinters();
