// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnalysisPagesStart.h"

#include "AnalysisPages.h"
#include "PrintJob.h"
#include "analysis/ApproachesWindow.h"
#include "analysis/HoursReportWindow.h"
#include "analysis/TotalHoursWindow.h"
#include "analysis/TypeHoursWindow.h"
#include "forms/SharedState.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>

namespace {

using nalvor::report::ReportCanvas;
using nalvor::reports::ChartPageSource;
using nalvor::reports::ReportRequest;

// The window a page prints must be open while its job runs.
template <class Form> Form& openWindow(Form* form, const char* what)
{
    // The window pointers are null while their window is closed. Throwing ReportError here ends
    // the print job with a message instead of dereferencing null, so each printer below can hold a
    // plain reference to the form for the rest of its body.
    if (!form)
        throw nalvor::report::ReportError(
            QStringLiteral("The %1 window is not open.").arg(QLatin1String(what)));
    return *form;
}

// The hours window's chart takes its column count from the grid it shows, marks its values as
// hours, and carries the global ReportKind so the chart matches the report letter the window was
// opened for.
ChartPageSource chartOf(TFormHrsRep& form)
{
    ChartPageSource source;
    source.Chart = form.Chart;
    source.PageControl1 = form.PageControl1;
    // The lambda captures the form by reference, so the source must not outlive the window. Every
    // printer here uses it within the same call.
    source.CalcChart = [&form](int& Count, int& Start) { form.CalcChart(Count, Start); };
    source.columnCount = form.DrawGrid1->columnCount();
    source.hours = true;
    source.reportKind = ReportKind;
    return source;
}

// The types window counts its columns in TypeCount instead of a grid, and its values are not
// hours. reportKind is left at the source's default.
ChartPageSource chartOf(TFormTypes& form)
{
    ChartPageSource source;
    source.Chart = form.Chart;
    source.PageControl1 = form.PageControl1;
    source.CalcChart = [&form](int& Count, int& Start) { form.CalcChart(Count, Start); };
    source.columnCount = form.TypeCount;
    source.hours = false;
    return source;
}

void printTotals(ReportCanvas& Report, ReportRequest& request)
{
    TFormTot& form = openWindow(FormTot, "total hours");
    request.caption = form.windowTitle();
    nalvor::reports::TotalsPageData data;
    // Each number from kFirstEdit to kLastEdit is looked up both as an edit and as a widget named
    // "Label<n>". A number with no such widget is simply absent from its map, so gaps in the
    // numbering are allowed.
    for (int n = TFormTot::kFirstEdit; n <= TFormTot::kLastEdit; ++n) {
        if (const QLineEdit* edit = form.edit(n))
            data.edits.insert(n, edit->text());
        if (const auto* label = form.findChild<QLabel*>(QStringLiteral("Label%1").arg(n)))
            data.labels.insert(n, label->text());
    }
    nalvor::reports::PrintMiscTotals(Report, request, data);
}

void printPeriodTable(ReportCanvas& Report, ReportRequest& request)
{
    nalvor::reports::PeriodTableData data;
    // The periods start from the shared PeriodArray and are resized to the grid's column count, so
    // the page prints exactly one period per column the window shows.
    data.periods = PeriodArray;
    // Instrument approaches send only periods and row labels. Any other id prints the hours
    // report, with its kind, total flight time and chart.
    if (request.id == riInstrumentApproaches) {
        TFormInsApp& form = openWindow(FormInsApp, "instrument approaches");
        request.caption = form.windowTitle();
        data.periods.resize(std::size_t(form.DrawGrid1->columnCount()));
        for (const QLabel* label : form.Label)
            data.rowLabels << label->text();
    } else {
        TFormHrsRep& form = openWindow(FormHrsRep, "hours report");
        request.caption = form.windowTitle();
        data.periods.resize(std::size_t(form.DrawGrid1->columnCount()));
        for (const QLabel* label : form.Label)
            data.rowLabels << label->text();
        data.reportKind = ReportKind;
        data.totalFlightTime = form.Edit1->text();
        data.chart = chartOf(form);
    }
    nalvor::reports::PrintPeriodTable(Report, request, data);
}

void printTypes(ReportCanvas& Report, ReportRequest& request)
{
    TFormTypes& form = openWindow(FormTypes, "hours by type");
    request.caption = form.windowTitle();
    nalvor::reports::TypesTableData data;
    data.rows = form.nxQuery1.rows;
    for (int c = 0; c < nalvor::typehours::kColumnCount; ++c)
        data.footers[std::size_t(c)] = form.footerText(c + 1);
    data.chart = chartOf(form);
    // The table cannot be changed while its pages are drawn.
    form.wwDBGrid1->setEnabled(false);
    // The guard re-enables the grid whenever the function leaves, including when PrintTypeTotals
    // throws.
    const auto enable = qScopeGuard([&form] { form.wwDBGrid1->setEnabled(true); });
    nalvor::reports::PrintTypeTotals(Report, request, data);
}

void printChart(ReportCanvas& Report, ReportRequest& request)
{
    ChartPageSource source;
    // Only riTypesChart takes the types window. Every other chart id prints the hours report's
    // chart.
    if (request.id == riTypesChart) {
        TFormTypes& form = openWindow(FormTypes, "hours by type");
        request.caption = form.windowTitle();
        source = chartOf(form);
    } else {
        TFormHrsRep& form = openWindow(FormHrsRep, "hours report");
        request.caption = form.windowTitle();
        source = chartOf(form);
    }
    bool first = true;
    nalvor::reports::PrintChartPage(Report, request, source, true, first);
}

} // namespace

void RegisterTotalsPagePrinters()
{
    using nalvor::reports::registerPagePrinter;
    // Pages are looked up by these names, so a changed string breaks the link between a page and
    // its printer.
    registerPagePrinter(QStringLiteral("PrintMiscTotals"), printTotals);
    registerPagePrinter(QStringLiteral("PrintPeriodTable"), printPeriodTable);
    registerPagePrinter(QStringLiteral("PrintTypeTotals"), printTypes);
    registerPagePrinter(QStringLiteral("PrintChartPage"), printChart);
}
