// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The printing glue: a window fills a report request, the job runs through the output dialog, the
// report id's page printer, and the preview, printer or file; every failure ends in one message.

#include "ReportIds.h"
#include "ReportRequest.h"
#include "ReportSystem.h"
#include "db/Dataset.h"

#include <functional>
#include <vector>

class QWidget;

// Whether the last page of the current job was left out (the job was cancelled, or the page lies
// outside the page selection).
extern bool PrintAborted;

namespace nalvor::reports {

// A page printer draws every page of a job on the canvas, from the job's request.
using PagePrinter = std::function<void(report::ReportCanvas&, ReportRequest&)>;

// The dispatch table: page printers register under their name ("PrintLogbookPages"), and every id
// whose row names that printer dispatches to it.
void registerPagePrinter(const QString& name, PagePrinter printer);
void unregisterPagePrinter(const QString& name);

// The job's date format: four leading "yyyy" become "yy", anything else is cut to eight characters.
QString shortenedDateFormat(const QString& format);

// Disables the controls of every dataset of a request while the guards live: the windows showing
// them follow a page printer's walk once, to where it leaves each dataset, not at every record.
std::vector<db::ControlsDisabled> disableControls(const ReportRequest& request);

// The events of a job, as the main window's report system calls them.
void ReportSystem1BeforePrint(ReportSystem& system, const ReportRequest& request);
void ReportSystem1Print(report::ReportCanvas& canvas, ReportRequest& request);
void ReportSystem1AfterPrint(ReportSystem& system);
bool ReportSystem1OverrideSetup(ReportSystem& system);

// Shows a job's recorded pages in the preview window, which belongs to the windows that start jobs.
using PreviewWindow =
    std::function<void(ReportSystem&, std::shared_ptr<report::ReportDocument>, std::vector<int>)>;

// Prints or previews the report of a request; every failure is reported to the pilot here. The
// request ends as the job left it.
void PrintReport(ReportRequest& request, const QString& dataPath, QWidget* parent, PreviewWindow preview);

} // namespace nalvor::reports
