// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnalysisPages.h"

#include "Duration.h"
#include "Formats.h"
#include "LogbookPages.h"
#include "chart/Chart.h"

#include <QScopeGuard>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <optional>

// Prints the analysis windows' pages on a ReportCanvas: the total-hours page, the period tables of
// the hours and approaches windows, the hours-by-type table and the chart slices under or apart
// from them. Every table is built row by row: cell() makes tab stops, setRow() installs them,
// texts fill them in order, and PrintTableRule closes the table. The globals here carry one job's
// chart slicing from one PrintChartPage call to the next, so the first call of a job must pass
// First true to reset them. TableLeft is set by each printer and read by DrawFormChart as the
// chart's left edge, and keepTab guards hand the window back its shown tab.
quint8 ColsPerBlock = 10;
bool ChartTabWasActive = false;
qint32 ChartFirstCol = 0;
qint32 ChartColCount = 0;
qint32 ChartColPixels = 0;
qint32 PrintableWidthPixels = 0;

using nalvor::report::BoxAll;
using nalvor::report::BoxBottom;
using nalvor::report::BoxLeft;
using nalvor::report::BoxNone;
using nalvor::report::BoxRight;
using nalvor::report::BoxTop;
using nalvor::report::Justify;
using nalvor::report::ReportCanvas;
using nalvor::report::TabStop;

namespace nalvor::reports {

namespace {

// Makes a stop start where the previous stop ends, so a row's widths alone lay out its cells.
constexpr double kAfter = TabStop::kAfterPrevious;
const QString kTimes = QStringLiteral("Times New Roman");

// A cell whose `hair` sides are 0.01 in wide and whose `thin` sides are one device pixel.
TabStop cell(double left, double width, Justify justify, double margin, std::uint8_t hair,
             std::uint8_t thin = BoxNone)
{
    // box gets both the hairline and the thin sides so every listed side is drawn, and thin marks
    // which of them are thin. For example, cell(x, w, j, m, BoxTop, BoxLeft) draws a hairline top
    // and a thin left side.
    TabStop stop;
    stop.left = left;
    stop.width = width;
    stop.justify = justify;
    stop.margin = margin;
    stop.box = hair | thin;
    stop.thin = thin;
    return stop;
}

void setRow(ReportCanvas& Report, const std::vector<TabStop>& stops)
{
    // Clearing first keeps the previous row's stops from staying in the row.
    Report.clearTabs();
    for (const TabStop& stop : stops)
        Report.setTab(stop);
}

void printRow(ReportCanvas& Report, const QStringList& texts)
{
    // Each text goes into the next stop in order, so the list must follow the stops' order.
    for (const QString& text : texts)
        Report.printTab(text);
    Report.newLine();
}

QString formatMinutes(qint64 minutes, bool timeInHhMm)
{
    // Either hours and minutes or decimal hours, with the decimal separator of the current format
    // settings.
    return formatDuration(Minutes(minutes),
                          timeInHhMm ? DurationForm::HoursMinutes : DurationForm::DecimalHours,
                          Formats().decimalSeparator);
}

// The page header at the canvas's first line height, so every page's header sits alike; then the
// body's line height follows its font.
void startPage(ReportCanvas& Report, ReportRequest& request)
{
    // Five lines per inch gives the header a 0.2 in line height before the header prints.
    Report.setLinesPerInch(5);
    PrintPageHeader(Report, request);
    Report.setLineHeightFromFont();
}

// Inches to device pixels, to the nearest whole number and a half to the even neighbour.
int pixels(double inches, int dpi)
{
    // For example, 1.4 in at 600 dpi gives 840 pixels.
    return int(std::lrint(inches * dpi));
}

// An approach count in the next stop, right-aligned at the stop's margin like the two-digit counts
// the margin is made for, and never clipped by it: a longer count reaches into the margin, and one
// that would cross the cell's left side starts just inside it instead.
void printCount(ReportCanvas& Report, qint64 count)
{
    // When the row has no further stop, the count is not printed.
    if (!Report.tab())
        return;
    const QString text = QString::number(count);
    const TabStop& stop = Report.tabs()[std::size_t(Report.tabIndex())];
    const double left = Report.tabLeft(Report.tabIndex());
    constexpr double kInset = 0.02; // clear of the cell's side
    // Example: a half-width approaches stop is 0.375 in with a 0.12 in margin, so the right edge
    // is left + 0.255; a count 0.3 in wide needs left + 0.32, which is larger, so the text ends
    // there instead.
    Report.printRight(text,
                      std::max(left + stop.width - stop.margin, left + kInset + Report.textWidth(text)));
}

// Gives the window back the tab it showed when the job began, however the job ends.
auto keepTab(const ChartPageSource& source)
{
    QTabWidget* tabs = source.PageControl1;
    // With no tab widget the index is -1, and the guard then changes nothing.
    const int shown = tabs ? tabs->currentIndex() : -1;
    return qScopeGuard([tabs, shown] {
        if (tabs && shown >= 0)
            tabs->setCurrentIndex(shown);
    });
}

} // namespace

QString PeriodCellText(const PeriodRow& Period, int Row, bool timeInHhMm)
{
    // Row counts from 1, so Row 1 reads slot 0.
    const qint64 value = Period.slots[std::size_t(Row - 1)];
    if (Row - 1 == period::kCosts)
        return QString::number(value).rightJustified(5);
    return formatMinutes(value, timeInHhMm);
}

void PrintMiscTotals(ReportCanvas& Report, ReportRequest& request, const TotalsPageData& data)
{
    startPage(Report, request);
    // The body starts at 1.5 in whatever body top the header chose.
    Report.setYPos(1.5);
    Report.setBodyTop(1.5);

    // The hours table: two heading rows, then a row per capacity.
    Report.setFont(kTimes, 12);
    Report.setBold(true);
    // The top heading row: the PF column at 0.7 in, 0.5 wide, open at its foot, then Day, Night
    // and Total, each 2.1 in, which is three of the 0.7 in columns below.
    setRow(Report,
           {cell(0.7, 0.5, Justify::Center, 0, BoxLeft | BoxRight | BoxTop),
            cell(kAfter, 2.1, Justify::Center, 0, BoxAll), cell(kAfter, 2.1, Justify::Center, 0, BoxAll),
            cell(kAfter, 2.1, Justify::Center, 0, BoxAll)});
    printRow(Report,
             {QStringLiteral("PF"), QStringLiteral("Day"), QStringLiteral("Night"), QStringLiteral("Total")});

    const QStringList engineClassNames{QStringLiteral("S/E"), QStringLiteral("M/E"), QStringLiteral("Total")};
    // The second heading row continues the PF cell down to its foot and adds nine 0.7 in columns.
    std::vector<TabStop> stops{cell(0.7, 0.5, Justify::Right, 0.02, BoxLeft | BoxRight | BoxBottom)};
    for (int i = 0; i < 9; ++i)
        stops.push_back(cell(kAfter, 0.7, Justify::Right, 0.02, BoxAll));
    setRow(Report, stops);
    Report.printTab(QString());
    // The stops right-align figures, so the override centres the engine-class names; it is cleared
    // before the body rows.
    Report.setJustifyOverride(Justify::Center);
    for (int i = 0; i < 9; ++i)
        Report.printTab(engineClassNames[i % 3]);
    Report.setJustifyOverride(std::nullopt);
    Report.newLine();

    const QStringList capacityNames{QStringLiteral("P1"), QStringLiteral("P1/s"), QStringLiteral("Co-pilot"),
                                    QStringLiteral("Dual"), QStringLiteral("Total")};
    Report.setFont(kTimes, 10);
    for (int k = 1; k <= 5; ++k) {
        // Only the fifth row, the totals, gets a hairline above it.
        const std::uint8_t top = k == 5 ? BoxTop : BoxNone;
        stops = {cell(0.7, 0.5, Justify::Right, 0.02, BoxLeft | BoxRight | top)};
        for (int c = 0; c < 9; ++c) {
            // The Day, Night and grand totals close their groups with a hairline.
            const bool closesGroup = c % 3 == 2;
            // Inside a group the cell sides are thin; the third cell of each group gets a hairline
            // right side instead of a thin one.
            stops.push_back(cell(kAfter, 0.7, Justify::Right, 0.02, top | (closesGroup ? BoxRight : BoxNone),
                                 BoxLeft | (closesGroup ? BoxNone : BoxRight)));
        }
        setRow(Report, stops);
        // "Co-pilot" is a little wider than its cell: it runs on to the left rather than being cut.
        Report.setBold(true);
        Report.tab();
        // The caption ends at 1.18 in: the PF cell's right edge at 1.2 in less its 0.02 in margin.
        Report.printRight(capacityNames[k - 1], 0.7 + 0.5 - 0.02);
        Report.setBold(false);
        for (int c = 0; c < 9; ++c)
            Report.printTab(data.edits.value(k == 5 ? 50 + c : k + 4 * c));
        Report.newLine();
    }
    // The rule spans 0.7 in to 7.5 in: the 0.5 in PF column plus nine 0.7 in columns.
    PrintTableRule(Report, -1, 0.7, 6.8);
    Report.newLine();

    // The miscellaneous totals: three label and value pairs a row.
    Report.setFont(kTimes, 12);
    Report.setBold(true);
    // "Miscellaneous Totals" spans the first two label and value pairs (2 × 2.1 in), and "IFR"
    // spans the third.
    setRow(Report,
           {cell(1.2, 4.2, Justify::Center, 0, BoxAll), cell(kAfter, 2.1, Justify::Center, 0, BoxAll)});
    printRow(Report, {QStringLiteral("Miscellaneous Totals"), QStringLiteral("IFR")});
    Report.setFont(kTimes, 10);
    // Each number names both the label and the edit of one pair, read three to a row; 0 marks a
    // pair left empty.
    constexpr int miscTotalsCells[] = {37, 42, 46, 38, 43, 47, 40, 44, 48, 41, 0, 49};
    for (int row = 0; row < 4; ++row) {
        stops.clear();
        for (int pair = 0; pair < 3; ++pair) {
            const bool empty = miscTotalsCells[row * 3 + pair] == 0;
            stops.push_back(
                cell(pair == 0 ? 1.2 : kAfter, 1.5, Justify::Right, 0, empty ? BoxNone : BoxLeft));
            // The last pair's value closes the row with a hairline right side; the other values
            // have a thin right side.
            stops.push_back(pair == 2 ? cell(kAfter, 0.6, Justify::Right, 0.03, BoxRight)
                                      : cell(kAfter, 0.6, Justify::Right, 0.03, BoxNone, BoxRight));
        }
        setRow(Report, stops);
        for (int pair = 0; pair < 3; ++pair) {
            const int n = miscTotalsCells[row * 3 + pair];
            Report.setBold(true);
            // An empty pair still prints two empty texts so the following stops stay in step.
            Report.printTab(n ? data.labels.value(n) : QString());
            Report.setBold(false);
            Report.printTab(n ? data.edits.value(n) : QString());
        }
        Report.newLine();
    }
    // Closes the 6.3 in of the three 1.5 + 0.6 in pairs from 1.2 in.
    PrintTableRule(Report, -1, 1.2, 6.3);
}

void PrintPeriodTable(ReportCanvas& Report, ReportRequest& request, PeriodTableData& data)
{
    const bool approaches = request.id == riInstrumentApproaches;
    const bool withChart = request.id == riHoursTableChart;
    // The guard restores the tab the window showed on any exit, also after the chart pages have
    // switched it.
    const auto tabBack = keepTab(data.chart);
    double columnWidth = 0.75;
    int blocksPerPage = 4;
    // Approaches: six periods of 0.75 in, four blocks a page. Hours: ten annual periods of 0.6 in
    // or thirteen monthly of 0.5 in, starting at 0.42 in or just past the unprintable left edge.
    if (approaches) {
        ColsPerBlock = 6;
        TableLeft = 0.87f;
    } else {
        // Any kind other than 'M' is laid out as annual.
        const bool annual = data.reportKind != u'M';
        ColsPerBlock = annual ? 10 : 13;
        columnWidth = annual ? 0.6 : 0.5;
        TableLeft = Report.leftWaste() > 0.42 ? float(Report.leftWaste() + 0.01) : 0.42f;
        // With the chart, each block has its page to itself.
        blocksPerPage = withChart ? 1 : 2;
    }
    const double left = TableLeft;
    const int columns = int(data.periods.size());
    int first = 0;
    int blocksOnPage = 0;
    bool chartFirst = true;
    // The loop runs at least once, so an empty period list still prints a page header, the row
    // captions and a zero-width rule.
    do {
        // A full page gets a new page; the page header prints only above the first block of a
        // page.
        if (blocksOnPage == blocksPerPage) {
            Report.newPage();
            blocksOnPage = 0;
        }
        if (blocksOnPage == 0)
            startPage(Report, request);
        // The last block may be short: 25 monthly periods print as 13, then 12.
        const int count = std::min<int>(ColsPerBlock, columns - first);

        // Heading rows: the periods' labels; outer sides a hairline, inner ones thin.
        std::vector<TabStop> stops;
        for (int c = 0; c < count; ++c) {
            const std::uint8_t hair =
                BoxTop | BoxBottom | (c == 0 ? BoxLeft : 0) | (c == count - 1 ? BoxRight : 0);
            // Period columns start at left + 0.98, the right edge of the caption column, which is
            // 0.8 wide at left + 0.18.
            stops.push_back(cell(c == 0 ? left + 0.98 : kAfter, columnWidth, Justify::Center,
                                 c == 0 ? 0.02 : 0, hair,
                                 (c == 0 ? 0 : BoxLeft) | (c == count - 1 ? 0 : BoxRight)));
        }
        setRow(Report, stops);
        Report.setFont(kTimes, 12);
        Report.setBold(true);
        for (int c = 0; c < count; ++c)
            Report.printTab(data.periods[std::size_t(first + c)].label);
        Report.newLine();
        // Each approaches period gets a second heading naming its actual and simulator counts.
        if (approaches) {
            Report.setFont(kTimes, 10);
            Report.setBold(true);
            for (int c = 0; c < count; ++c)
                Report.printTab(QStringLiteral("ACT  SIM"));
            Report.newLine();
        }

        // Body rows: the label, then the cells of the block's periods.
        stops = {cell(left + 0.18, 0.8, Justify::Right, 0.03, BoxLeft)};
        for (int c = 0; c < count; ++c) {
            const std::uint8_t lastRight = c == count - 1 ? BoxRight : BoxNone;
            if (approaches) {
                // Each approaches period splits into two half-width stops whose 0.12 in margin is
                // sized for two-digit counts, which printCount right-aligns.
                stops.push_back(cell(kAfter, columnWidth / 2, Justify::Right, 0.12, BoxNone,
                                     BoxLeft | BoxTop | BoxBottom));
                stops.push_back(cell(kAfter, columnWidth / 2, Justify::Right, 0.12, lastRight,
                                     BoxTop | BoxBottom | (lastRight ? BoxNone : BoxRight)));
            } else {
                stops.push_back(cell(kAfter, columnWidth, Justify::Right, 0.02, lastRight,
                                     lastRight ? BoxLeft | BoxTop | BoxBottom : BoxAll));
            }
        }
        setRow(Report, stops);
        Report.setFont(kTimes, 10);
        for (int r = 1; r <= data.rowLabels.size(); ++r) {
            // A caption wider than its column runs on into the margin rather than being cut.
            Report.setBold(true);
            Report.tab();
            // The caption ends at left + 0.95, the caption stop's right edge less its 0.03 in
            // margin.
            Report.printRight(data.rowLabels[r - 1], left + 0.98 - 0.03);
            Report.setBold(false);
            for (int c = 0; c < count; ++c) {
                const PeriodRow& period = data.periods[std::size_t(first + c)];
                if (approaches) {
                    printCount(Report, period.slots[std::size_t(r - 1)]);
                    // A row's simulator count sits seven slots after its actual count.
                    printCount(Report, period.slots[std::size_t(r + 6)]);
                } else {
                    Report.printTab(PeriodCellText(period, r, request.timeInHhMm));
                }
            }
            Report.newLine();
        }
        // The rule closes only the period columns, not the caption column.
        PrintTableRule(Report, -1, left + 0.98, count * columnWidth);
        Report.newLine();
        Report.newLine();
        ++blocksOnPage;
        // PrintChartPage with Alone false draws one slice and moves ChartFirstCol to the next
        // block's periods.
        if (withChart) {
            // The chart of the block's periods fills the rest of the page.
            PrintChartPage(Report, request, data.chart, false, chartFirst);
            chartFirst = false;
            // Marks the page full so the next block starts on a new page.
            blocksOnPage = blocksPerPage;
        }
        first += count;
    } while (first < columns);

    if (approaches)
        return;
    Report.clearTabs();
    Report.setFont(kTimes, 10);
    Report.setBold(true);
    // The total goes below the last page's blocks: 5.6 in after one block, 9.2 in after two, or at
    // 5.3 in under a chart.
    Report.setYPos(withChart ? 5.3 : 2.0 + 3.6 * blocksOnPage);
    Report.setTab(cell(left + 0.98, 2.2, Justify::Left, 0, BoxAll));
    Report.printTab(QStringLiteral(" Total Flying Hours: ") + data.totalFlightTime);
    Report.newLine();
}

// Ten rows a page with the chart matches the ten types per chart slice that PrintChartPage sets
// for a source that is not the hours window, so each page's chart shows the types above it.
void PrintTypeTotals(ReportCanvas& Report, ReportRequest& request, TypesTableData& data)
{
    const bool withChart = request.id == riTypesTableChart;
    const auto tabBack = keepTab(data.chart);
    const std::size_t rowsPerPage = withChart ? 10 : 40;
    std::size_t next = 0;
    bool chartFirst = true;
    // The stops of the type and its ten durations: the hairline sides and the thin ones of each.
    const auto typeStops = [&Report](double margin, Justify justify, const std::uint8_t(&hair)[11],
                                     const std::uint8_t(&thin)[11]) {
        // A 0.9 in type column, nine 0.6 in columns and a last of 0.8 in, 7.1 in in all, the width
        // of the page-closing rule.
        std::vector<TabStop> stops{cell(TableLeft, 0.9, justify, margin, hair[0], thin[0])};
        for (int c = 1; c <= 10; ++c)
            stops.push_back(cell(kAfter, c == 10 ? 0.8 : 0.6, Justify::Center, margin, hair[c], thin[c]));
        setRow(Report, stops);
    };
    constexpr std::uint8_t L = BoxLeft, R = BoxRight, T = BoxTop, B = BoxBottom, N = BoxNone;
    do {
        if (next > 0)
            Report.newPage();
        // Set again on every page because PrintChartPage moves TableLeft to the left waste for the
        // table-and-chart report.
        TableLeft = Report.leftWaste() > 0.6 ? float(Report.leftWaste() + 0.01) : 0.6f;
        startPage(Report, request);

        // Heading: "Type", "IFR" and "Total" each one cell over two lines; "Day" and "Night" each
        // over its four capacities.
        Report.setFont(kTimes, 12);
        Report.setBold(true);
        // The override centres every heading text, the type caption included, whatever the stops'
        // justification.
        Report.setJustifyOverride(Justify::Center);
        // The thin sides separate only Type, the four Day cells, the four Night cells, IFR and
        // Total, so Day and Night each read as one cell.
        typeStops(0.02, Justify::Left, {L | T, T, T, T, T, T, T, T, T, T, R | T},
                  {R, L, N, N, R, L, N, N, R, L | R, L});
        Report.printTab(QStringLiteral("Type"));
        // Eight tabs pass the capacity cells, and Day and Night are centred over their groups: 0.9
        // + 4 × 0.6 / 2 = 2.1 and 3.3 + 1.2 = 4.5 in from TableLeft.
        for (int c = 0; c < 8; ++c)
            Report.tab();
        Report.printCenter(QStringLiteral("Day"), double(TableLeft) + 2.1);
        Report.printCenter(QStringLiteral("Night"), double(TableLeft) + 4.5);
        Report.printTab(QStringLiteral("IFR"));
        Report.printTab(QStringLiteral("Total"));
        Report.newLine();
        // The capacity cells get thin tops under Day and Night; IFR and Total get none, so their
        // cells span both heading lines.
        typeStops(0.02, Justify::Left, {L | B, B, B, B, B, B, B, B, B, B, R | B},
                  {R, L | R | T, L | R | T, L | R | T, L | R | T, L | R | T, L | R | T, L | R | T, L | R | T,
                   L | R, L});
        printRow(Report,
                 {QString(), QStringLiteral("P1"), QStringLiteral("P1/s"), QStringLiteral("Co-pilot"),
                  QStringLiteral("Dual"), QStringLiteral("P1"), QStringLiteral("P1/s"),
                  QStringLiteral("Co-pilot"), QStringLiteral("Dual"), QString(), QStringLiteral("Hours")});
        Report.setJustifyOverride(std::nullopt);

        // A row per type; a query without rows prints none.
        Report.setFont(kTimes, 10);
        Report.setBold(false);
        typeStops(
            0.02, Justify::Left, {L, N, N, N, N, N, N, N, N, N, R},
            {R | T | B, BoxAll, BoxAll, BoxAll, BoxAll, BoxAll, BoxAll, BoxAll, BoxAll, BoxAll, L | T | B});
        // Stops at the page's share of rows or at the last row; with no rows the page shows the
        // heading and the totals row.
        for (std::size_t printed = 0; printed < rowsPerPage && next < data.rows.size(); ++printed, ++next) {
            const TypeHoursRow& row = data.rows[next];
            Report.printTab(row.type);
            for (const qint64 minutes : row.minutes)
                Report.printTab(formatMinutes(minutes, request.timeInHhMm));
            Report.newLine();
        }

        // A page with more rows to come ends with a rule; the last page ends with the column
        // totals.
        if (next < data.rows.size()) {
            PrintTableRule(Report, -1, TableLeft, 7.1);
        } else {
            Report.setBold(true);
            Report.setPen(Qt::black, 0, Qt::SolidLine);
            typeStops(0, Justify::Center,
                      {L | T | B, T | B, T | B, T | B, T | B, T | B, T | B, T | B, T | B, T | B, R | T | B},
                      {R, L | R, L | R, L | R, L | R, L | R, L | R, L | R, L | R, L | R, L});
            // The type column is left empty so each footer falls under its own column.
            Report.printTab(QString());
            for (const QString& footer : data.footers)
                Report.printTab(footer);
            Report.newLine();
        }
        if (withChart) {
            PrintChartPage(Report, request, data.chart, false, chartFirst);
            chartFirst = false;
        }
    } while (next < data.rows.size());
}

void PrintChartPage(ReportCanvas& Report, ReportRequest& request, ChartPageSource& source, bool Alone,
                    bool& First)
{
    // A chart report is a whole job: the window gets its tab back at the end, however it ends.
    std::optional<decltype(keepTab(source))> tabBack;
    if (Alone)
        tabBack.emplace(keepTab(source));
    chart::Chart& chart = *source.Chart;
    const int xdpi = Report.xdpi();
    const int ydpi = Report.ydpi();
    const int pageHeightPixels = pixels(Report.pageHeight(), ydpi);
    // The first call of a job resets the slicing state and switches the window to tab 1,
    // remembering whether a tab other than 0 showed.
    if (First) {
        ChartFirstCol = 0;
        PrintableWidthPixels = pixels(Report.pageWidth() - Report.leftWaste() - Report.rightWaste(), xdpi);
        ChartTabWasActive = source.PageControl1 && source.PageControl1->currentIndex() != 0;
        ChartColCount = source.columnCount;
        if (source.PageControl1)
            source.PageControl1->setCurrentIndex(1);
        // The hours chart's columns are as wide as the table's periods. Types share the printable
        // width less 2 in, ten at a time: 8 in at 600 dpi gives (4800 − 1200) / 10 = 360 pixels.
        if (source.hours) {
            const bool annual = source.reportKind != u'M';
            ColsPerBlock = annual ? 10 : 13;
            ChartColPixels = pixels(annual ? 0.6 : 0.5, xdpi);
        } else {
            ColsPerBlock = 10;
            ChartColPixels = int(std::lrint((PrintableWidthPixels - pixels(2.0, xdpi)) / 10.0));
        }
    }
    const bool pie = chart.kind() == chart::SeriesKind::Pie;
    // A chart report's first call prints every slice: 25 periods at 13 a slice give 24 / 13 + 1 =
    // 2. Every other call, and every pie chart, prints one; a chart without columns also gives
    // one.
    int slices = Alone && First && !pie ? (ChartColCount - 1) / ColsPerBlock + 1 : 1;

    int top = 0;
    int bottom = 0;
    // The upper slot runs from 1.4 in to half the page, the lower from 6.0 in to 1.33 in above the
    // page's foot.
    const auto upperSlot = [&] {
        top = pixels(1.4, ydpi);
        bottom = pageHeightPixels / 2;
    };
    const auto lowerSlot = [&] {
        top = pixels(6.0, ydpi);
        bottom = pageHeightPixels - pixels(1.33, ydpi);
    };
    if (Alone) {
        startPage(Report, request);
        upperSlot();
        TableLeft = float(Report.leftWaste());
    } else {
        lowerSlot();
        // The hours chart keeps the period table's TableLeft; the types chart moves to the left
        // waste.
        if (request.id == riTypesTableChart)
            TableLeft = float(Report.leftWaste());
    }

    while (slices-- > 0) {
        // The last slice may be short, and last is true once this slice reaches the final column.
        int count = std::min<int>(ColsPerBlock, ChartColCount - ChartFirstCol);
        const bool last = ChartFirstCol + ColsPerBlock >= ChartColCount;
        const int wholeWidth = source.hours ? PrintableWidthPixels : pixels(Report.pageWidth() - 0.4, xdpi);
        int right = 0;
        // A pie fills the whole width; only under a table is it filled for the current slice here.
        if (pie) {
            if (!Alone)
                source.CalcChart(count, ChartFirstCol);
            right = wholeWidth;
        } else {
            source.CalcChart(count, ChartFirstCol);
            // Other charts are as wide as their columns plus a fixed 1.55 in (hours) or 2.0 in
            // (types): 13 monthly periods at 300 dpi give 465 + 13 × 150 = 2415 pixels.
            right = pixels(source.hours ? 1.55 : 2.0, xdpi) + ChartColPixels * count;
        }
        if (last) {
            // The 3D depth is scaled by the printable width over the slice's width; for example
            // 2400 over 1200 doubles a 15 percent depth to 30. The chart keeps the new depth
            // afterwards.
            if (chart.view3D())
                chart.setChart3DPercent(
                    int(std::lrint(double(PrintableWidthPixels) / right * chart.chart3DPercent())));
            // The last slice is filled again with the same count and start, after any depth
            // change.
            source.CalcChart(count, ChartFirstCol);
        }
        // Each picture shows its whole slice, not the window's page of it.
        if (last || !pie)
            chart.setMaxPointsPerPage(count);
        // No slice reaches past the printable width.
        right = std::min(right, PrintableWidthPixels);
        DrawFormChart(Report, source, top, right, bottom);
        // Moves by a full block even after a short last slice.
        ChartFirstCol += ColsPerBlock;

        if (!Alone) {
            // Under a table, a slice that is not the last returns at once and leaves the window's
            // tab as it is; the last one goes on to restore tab 0.
            if (!last)
                return;
            break;
        }
        if (slices == 0)
            break;
        // Slices alternate upper then lower, and each upper slot after the first begins a new
        // page, so a page holds two charts.
        if (top == pixels(1.4, ydpi)) {
            lowerSlot();
        } else {
            Report.newPage();
            startPage(Report, request);
            upperSlot();
        }
    }
    // A window that showed tab 0 when chart printing began is switched back to it.
    if (!ChartTabWasActive && source.PageControl1)
        source.PageControl1->setCurrentIndex(0);
}

void DrawFormChart(ReportCanvas& Report, ChartPageSource& source, int Top, int Right, int Bottom)
{
    constexpr double kScreenPixelsPerInch = 96;
    // Finer than the screen, but not the printer's full resolution: a page of them stays small.
    constexpr double kPicturePixelsPerInch = 300;
    chart::Chart& chart = *source.Chart;
    const double xdpi = Report.xdpi();
    const double ydpi = Report.ydpi();
    const double left = double(TableLeft) + (source.hours ? 0.42 : 0);
    // The image size is in screen pixels: at 600 dpi, with Right at 4800 and a 0.5 in left edge,
    // (4800 − 300) / 6.25 = 720 pixels wide.
    const QSize size(int(std::lrint((Right - left * xdpi) / (xdpi / kScreenPixelsPerInch))),
                     int(std::lrint((Bottom - Top) / (ydpi / kScreenPixelsPerInch))));
    // A slot without width or height draws nothing.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const QColor legend = chart.legendColour();
    // The legend is drawn white for the picture, and the guard gives it back its colour on any
    // exit.
    chart.setLegendColour(Qt::white);
    const auto legendBack = qScopeGuard([&chart, legend] { chart.setLegendColour(legend); });
    const QImage picture =
        chart.toImage(size, Qt::white, std::min(xdpi, kPicturePixelsPerInch) / kScreenPixelsPerInch);
    // The picture is stretched into the slot in inches, from the chart's left edge to Right and
    // from Top to Bottom.
    Report.stretchDraw(QRectF(QPointF(left, Top / ydpi), QPointF(Right / xdpi, Bottom / ydpi)), picture);
}

} // namespace nalvor::reports
