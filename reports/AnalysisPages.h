// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pages of the analysis windows: the total-hours page, the period tables of the hours and
// instrument-approaches windows, the hours-by-type table and the chart pages of the hours and types
// windows. They never compute a total: they print what a window shows, handed to them as values,
// and draw the window's chart slice by slice through the window's own CalcChart.

#include "ReportRequest.h"
#include "Totals.h"
#include "TypeHours.h"
#include "report/ReportCanvas.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QTabWidget;

namespace nalvor::chart {
class Chart;
}

// Chart printing of the current and the last job.
extern quint8 ColsPerBlock;         // periods per table block or chart slice, types per chart slice
extern bool ChartTabWasActive;      // the window showed its chart tab when its chart printing began
extern qint32 ChartFirstCol;        // the first period or type of the next chart slice
extern qint32 ChartColCount;        // periods or aircraft types of the chart
extern qint32 ChartColPixels;       // device pixels of one period or type on the chart
extern qint32 PrintableWidthPixels; // printable page width in device pixels

namespace nalvor::reports {

// What the total-hours window shows: the texts of its edits and the captions of its labels, by
// their numbers.
struct TotalsPageData
{
    QHash<int, QString> edits;
    QHash<int, QString> labels;
};

// A window with a table tab and a chart tab, as the chart pages use it.
struct ChartPageSource
{
    chart::Chart* Chart = nullptr;
    QTabWidget* PageControl1 = nullptr;
    // Fills the chart with Count periods or types from Start.
    std::function<void(int& Count, int& Start)> CalcChart;
    int columnCount = 0;     // periods or aircraft types the window holds
    bool hours = true;       // the hours window; else the types window
    QChar reportKind = u'A'; // of the hours window: 'A' annual, 'M' monthly
};

// What the hours or approaches window shows: one column per period, one body row per label.
struct PeriodTableData
{
    std::vector<PeriodRow> periods;
    QStringList rowLabels;   // the captions of Label1, Label2, ...
    QChar reportKind = u'A'; // of the hours window: 'A' annual, 'M' monthly
    QString totalFlightTime; // the hours window's total flight time
    ChartPageSource chart;   // of the hours window
};

// What the hours-by-type window shows: its types and the footers of its ten duration columns.
struct TypesTableData
{
    std::vector<TypeHoursRow> rows;
    std::array<QString, typehours::kColumnCount> footers;
    ChartPageSource chart;
};

// One cell of the period table: Row from 1 is slot Row - 1 of the period; the costs a whole number
// in five places, any other row its minutes in the request's duration form.
QString PeriodCellText(const PeriodRow& Period, int Row, bool timeInHhMm);

// The total-hours page: the hours by capacity, engine class and day or night, then the
// miscellaneous totals.
void PrintMiscTotals(report::ReportCanvas& Report, ReportRequest& request, const TotalsPageData& data);
// The period table in blocks of periods, one below the other; for the table-and-chart report each
// block with its chart below it.
void PrintPeriodTable(report::ReportCanvas& Report, ReportRequest& request, PeriodTableData& data);
// The hours-by-type table, a page of rows at a time, closed by the column totals; for the
// table-and-chart report each page with the chart of its types below it.
void PrintTypeTotals(report::ReportCanvas& Report, ReportRequest& request, TypesTableData& data);
// The window's chart in slices: Alone for a chart report (two charts a page), else the chart under
// a table. First is true on the first call of a job.
void PrintChartPage(report::ReportCanvas& Report, ReportRequest& request, ChartPageSource& source, bool Alone,
                    bool& First);
// Draws the chart into the page from the left edge of the table to Right, from Top to Bottom
// (device pixels of the canvas).
void DrawFormChart(report::ReportCanvas& Report, ChartPageSource& source, int Top, int Right, int Bottom);

} // namespace nalvor::reports
