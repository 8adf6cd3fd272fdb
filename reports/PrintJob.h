// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The printing glue: a form asks for a report by id, the job runs through the output dialog, the
// report id's page printer, and the preview, printer or file; every failure ends in one message.

#include "ReportIds.h"
#include "ReportSystem.h"

#include <functional>

class QWidget;

// Whether the last page of the current job was left out (the job was cancelled, or the page lies
// outside the page selection).
extern bool PrintAborted;

namespace nalvor::reports {

// A page printer draws every page of a job on the canvas.
using PagePrinter = std::function<void(report::ReportCanvas&)>;

// The dispatch table: page printers register under their name ("PrintLogbookPages"), and every id
// whose row names that printer dispatches to it.
void registerPagePrinter(const QString& name, PagePrinter printer);
void unregisterPagePrinter(const QString& name);

// The job's date format: four leading "yyyy" become "yy", anything else is cut to eight characters.
QString shortenedDateFormat(const QString& format);

// The choices of the selection dialog that a job reads. The odd/even page choice belongs to the
// flight and signature record prints the dialog starts; any other report prints all pages.
struct PrintChoices
{
    report::PageSelection pages = report::PageSelection::All;
    int printFontSize = 8;
};
PrintChoices printChoicesFor(TReportId id);

// The events of a job, as the main window's report system calls them.
void ReportSystem1BeforePrint(ReportSystem& system, const PrintChoices& choices);
void ReportSystem1Print(report::ReportCanvas& canvas);
void ReportSystem1AfterPrint(ReportSystem& system);
bool ReportSystem1OverrideSetup(ReportSystem& system);
void ReportSystem1OverridePreview(ReportSystem& system, std::shared_ptr<report::ReportDocument> doc,
                                  std::vector<int> pages);

// Prints or previews one report; every failure is reported to the pilot here.
void PrintReport(TReportId id, const QString& dataPath, QWidget* parent = nullptr);

} // namespace nalvor::reports
