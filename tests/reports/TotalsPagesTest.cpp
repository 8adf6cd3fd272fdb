// SPDX-License-Identifier: GPL-3.0-or-later
// The totals, period-table, types and chart pages from the values a window shows; the figures of
// each page are kept in reference dumps under tests/data/reports, checked by hand.
#include "AnalysisPages.h"
#include "LogbookPages.h"
#include "chart/Chart.h"
#include "core/Clock.h"
#include "report/ReportDump.h"
#include "support/ReferenceFile.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace nalvor::reports {
namespace {

using report::DrawOp;
using test::expectMatchesReference;

// Period p (from 0) holds p + 1 hours and as many minutes as the slot's number: slot 3 of the second
// period is 2:03; its costs (slot 13) read 133.
std::vector<PeriodRow> periods(int count, bool monthly)
{
    std::vector<PeriodRow> rows;
    for (int p = 0; p < count; ++p) {
        PeriodRow row;
        row.label =
            monthly ? QStringLiteral("%1/%2").arg(p % 12 + 1).arg(10 + p / 12) : QString::number(2001 + p);
        for (int s = 0; s < kPeriodSlotCount; ++s)
            row.slots[std::size_t(s)] = s == period::kCosts ? 100 * (p + 1) + 33 : 60 * (p + 1) + s;
        rows.push_back(row);
    }
    return rows;
}

// A window's chart tab and chart, with the slices asked of it.
struct ChartWindow
{
    explicit ChartWindow(int series)
    {
        tabs.addTab(new QWidget, QStringLiteral("Table"));
        tabs.addTab(chart, QStringLiteral("Chart"));
        chart->setSeriesCount(series);
        chart->setMaxPointsPerPage(10);
        tabs.resize(600, 400);
    }
    ChartPageSource source(int columns, bool hours, const std::function<void(int, int)>& fill)
    {
        ChartPageSource s;
        s.Chart = chart;
        s.PageControl1 = &tabs;
        s.columnCount = columns;
        s.hours = hours;
        s.CalcChart = [this, fill](int& Count, int& Start) {
            slices << QStringLiteral("CalcChart(%1, %2)").arg(Count).arg(Start);
            fill(Count, Start);
        };
        return s;
    }
    QTabWidget tabs;
    chart::Chart* chart = new chart::Chart;
    QStringList slices;
};

void fillHours(chart::Chart& chart, const std::vector<PeriodRow>& rows, int count, int start)
{
    chart.clearSeries(0);
    for (int i = start; i < start + count && i < int(rows.size()); ++i)
        chart.addPoint(0, rows[std::size_t(i)].label,
                       double(rows[std::size_t(i)].slots[period::kTotal]) / 60);
}

// The job's pages, the pictures on them and the slices the chart was asked for.
QString dumpOf(const report::ReportDocument& doc, const QStringList& slices = {})
{
    QString out = report::textDump(doc);
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const DrawOp& op : doc.page(p).ops)
            if (op.kind == DrawOp::Kind::Image)
                out += QStringLiteral("\npage %1 picture %2, %3 - %4, %5")
                           .arg(p + 1)
                           .arg(op.x1, 0, 'f', 2)
                           .arg(op.y1, 0, 'f', 2)
                           .arg(op.x2, 0, 'f', 2)
                           .arg(op.y2, 0, 'f', 2);
    for (const QString& slice : slices)
        out += u'\n' + slice;
    return out + u'\n';
}

// The pictures of a job, none blank: each has drawn pixels besides its white ground.
void expectPicturesDrawn(const report::ReportDocument& doc)
{
    for (const QImage& image : doc.images()) {
        int drawn = 0;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                drawn += image.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(drawn, 0);
    }
}

// A chart report: the chart is the whole job.
std::function<void(report::ReportCanvas&, ReportRequest&)> chartJob(ChartPageSource& source)
{
    return [&source](report::ReportCanvas& canvas, ReportRequest& request) {
        bool first = true;
        PrintChartPage(canvas, request, source, true, first);
    };
}

class TotalsPagesTest : public ::testing::Test
{
protected:
    std::shared_ptr<report::ReportDocument>
    print(TReportId id, const std::function<void(report::ReportCanvas&, ReportRequest&)>& printer)
    {
        ReportRequest request;
        request.id = id;
        request.startDate = QDate(2001, 1, 1);
        request.endDate = QDate(2011, 12, 31);
        request.caption = QStringLiteral("Report - Window");
        request.pilotName = QStringLiteral("A. Pilot");
        report::ReportCanvas canvas(report::PageSetup::a4(false));
        printer(canvas, request);
        canvas.finish();
        return canvas.sharedDocument();
    }

    const ScopedClock clock{QDate(2026, 3, 1)};
};

TEST(PeriodCellTextTest, CostsAreWholeNumbersAndHoursFollowTheDurationForm)
{
    PeriodRow period;
    period.slots[0] = 95;
    period.slots[period::kCosts] = 1234;
    period.slots[period::kTotal] = 61230;
    struct Case
    {
        int row;
        bool hhmm;
        const char* text;
    } cases[] = {{1, true, "1:35"},     {1, false, "1.6"},     {14, true, " 1234"}, {14, false, " 1234"},
                 {15, true, "1020:30"}, {15, false, "1020.5"}, {2, true, "0:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(PeriodCellText(period, c.row, c.hhmm), QString::fromLatin1(c.text));
    }
}

// Every edit shows its own number as hours, so each cell's place is seen at a glance: the P1 row
// reads 1, 5, 9, ... 33 and the Total row 50 to 58.
TEST_F(TotalsPagesTest, TotalsPagePutsEveryEditInItsCell)
{
    TotalsPageData data;
    for (int n = 1; n <= 58; ++n)
        if (n != 39 && n != 45)
            data.edits.insert(n, QStringLiteral("%1:00").arg(n));
    const char* captions[] = {
        "X-Country P1", "X-Country P1/s", nullptr, "Other Categories", "Simulator", "S/E", "M/E", "Turbine",
        nullptr,        "Dual",           "PIC",   "X-Country PIC",    "Total"};
    for (int n = 37; n <= 49; ++n)
        if (captions[n - 37])
            data.labels.insert(n, QString::fromLatin1(captions[n - 37]));
    const auto doc =
        print(riTotals, [&](auto& canvas, auto& request) { PrintMiscTotals(canvas, request, data); });
    ASSERT_EQ(doc->pageCount(), 1);
    expectMatchesReference(QStringLiteral("reports/totals-page.txt"), dumpOf(*doc));
    for (const DrawOp& op : doc->page(0).ops)
        if (op.text == QStringLiteral("Co-pilot")) {
            EXPECT_FALSE(op.clipped); // wider than its cell, printed whole
        }
}

TEST_F(TotalsPagesTest, PeriodTablesPrintTheirBlocksAndPages)
{
    struct Case
    {
        TReportId id;
        int periods;
        bool monthly;
        const char* reference;
        int pages;
    } cases[] = {
        // Two blocks of 10 and 1 years on one page; the total line at 2.0 + 3.6 x 2 in.
        {riHoursTable, 11, false, "hours-table-11-years", 1},
        {riHoursTable, 1, false, "hours-table-1-year", 1},
        // Blocks of 13, 13 and 1 months: two on page 1, one on page 2.
        {riHoursTable, 27, true, "hours-table-27-months", 2},
        // Four blocks of six months a page, aircraft and simulator counts side by side.
        {riInstrumentApproaches, 25, true, "approaches-25-months", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        PeriodTableData data;
        data.periods = periods(c.periods, c.monthly);
        const int rows = c.id == riInstrumentApproaches ? 7 : 15;
        for (int r = 1; r < rows; ++r)
            data.rowLabels << QStringLiteral("Row %1").arg(r);
        data.rowLabels << QStringLiteral("Total Flying Hrs"); // wider than its column
        data.reportKind = c.monthly && c.id != riInstrumentApproaches ? u'M' : u'A';
        data.totalFlightTime = QStringLiteral("1234:56");
        const auto doc =
            print(c.id, [&](auto& canvas, auto& request) { PrintPeriodTable(canvas, request, data); });
        EXPECT_EQ(doc->pageCount(), c.pages);
        for (int p = 0; p < doc->pageCount(); ++p)
            for (const DrawOp& op : doc->page(p).ops)
                if (op.text == data.rowLabels.back()) {
                    EXPECT_FALSE(op.clipped);
                }
        expectMatchesReference(QStringLiteral("reports/%1.txt").arg(QLatin1String(c.reference)),
                               dumpOf(*doc));
    }
}

// A period of a professional pilot counts hundreds of approaches: every count prints whole inside its
// half of the column, right-aligned with the two-digit counts while it has room to start clear of
// the cell's left side.
TEST_F(TotalsPagesTest, ApproachCountsOfAnyLengthPrintWholeInTheirCells)
{
    struct Case
    {
        qint64 count;
        bool alignedWithTwoDigits;
    };
    const Case cases[] = {{7, true}, {60, true}, {127, true}, {999, true}, {1033, false}, {2533, false}};
    PeriodTableData data;
    PeriodRow period;
    period.label = QStringLiteral("1/25");
    for (int r = 1; r <= 6; ++r) {
        period.slots[std::size_t(r - 1)] = cases[r - 1].count; // aircraft
        period.slots[std::size_t(r + 6)] = cases[r - 1].count; // simulator
        data.rowLabels << QStringLiteral("Row %1").arg(r);
    }
    data.periods = {period};
    const auto doc = print(riInstrumentApproaches,
                           [&](auto& canvas, auto& request) { PrintPeriodTable(canvas, request, data); });
    report::ReportCanvas measure;
    measure.setFont(QStringLiteral("Times New Roman"), 10);
    constexpr double kCellWidth = 0.375;
    constexpr double kFirstCell = 0.87 + 0.98; // the table's left, then the row labels
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const QString text = QString::number(c.count);
        const double width = measure.textWidth(text);
        std::vector<DrawOp> drawn;
        for (const DrawOp& op : doc->page(0).ops)
            if (op.text == text)
                drawn.push_back(op);
        ASSERT_EQ(drawn.size(), 2u);
        std::sort(drawn.begin(), drawn.end(), [](const DrawOp& a, const DrawOp& b) { return a.x1 < b.x1; });
        for (int half = 0; half < 2; ++half) {
            const DrawOp& op = drawn[std::size_t(half)];
            const double left = kFirstCell + half * kCellWidth;
            EXPECT_FALSE(op.clipped && op.overflows);
            EXPECT_GE(op.x1, left + 0.02 - 1e-3);
            EXPECT_LE(op.x1 + width, left + kCellWidth + 1e-3);
            if (c.alignedWithTwoDigits) {
                EXPECT_NEAR(op.x1 + width, left + kCellWidth - 0.12, 1e-3);
            }
        }
    }
}

// One block and the chart of the same periods on each page.
TEST_F(TotalsPagesTest, HoursTableAndChartPrintEachBlockOverItsSlice)
{
    PeriodTableData data;
    data.periods = periods(11, false);
    for (int r = 1; r <= 15; ++r)
        data.rowLabels << QStringLiteral("Row %1").arg(r);
    data.totalFlightTime = QStringLiteral("1234:56");
    ChartWindow window(1);
    data.chart = window.source(
        11, true, [&](int count, int start) { fillHours(*window.chart, data.periods, count, start); });
    const auto doc = print(riHoursTableChart,
                           [&](auto& canvas, auto& request) { PrintPeriodTable(canvas, request, data); });
    ASSERT_EQ(doc->pageCount(), 2);
    expectMatchesReference(QStringLiteral("reports/hours-table-chart-11-years.txt"),
                           dumpOf(*doc, window.slices));
    expectPicturesDrawn(*doc);
    EXPECT_EQ(window.chart->maxPointsPerPage(), 1);
}

// 25 years: slices of 10, 10 and 5, the upper and lower slots of page 1, then page 2.
TEST_F(TotalsPagesTest, HoursChartPrintsTwoSlicesAPage)
{
    const std::vector<PeriodRow> rows = periods(25, false);
    ChartWindow window(1);
    ChartPageSource source =
        window.source(25, true, [&](int count, int start) { fillHours(*window.chart, rows, count, start); });
    const auto doc = print(riHoursChart, chartJob(source));
    ASSERT_EQ(doc->pageCount(), 2);
    expectMatchesReference(QStringLiteral("reports/hours-chart-25-years.txt"), dumpOf(*doc, window.slices));
    expectPicturesDrawn(*doc);
    EXPECT_EQ(window.chart->maxPointsPerPage(), 5);
}

// A pie is one picture across the printable width; with more types than a slice it is printed as
// the window shows it.
TEST_F(TotalsPagesTest, TypesPieIsOnePictureAcrossThePage)
{
    ChartWindow window(4);
    window.chart->setKind(chart::SeriesKind::Pie);
    for (int i = 0; i < 12; ++i)
        window.chart->addPoint(0, QStringLiteral("T%1").arg(i), i + 1);
    ChartPageSource source = window.source(12, false, [](int, int) {});
    const auto doc = print(riTypesChart, chartJob(source));
    ASSERT_EQ(doc->pageCount(), 1);
    const auto images = doc->images();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(window.slices.isEmpty());
    for (const DrawOp& op : doc->page(0).ops)
        if (op.kind == DrawOp::Kind::Image) {
            EXPECT_FLOAT_EQ(op.x1, 0);
            EXPECT_NEAR(op.x2, 8.27 - 0.4, 0.001);
        }
    expectPicturesDrawn(*doc);
    EXPECT_EQ(window.chart->maxPointsPerPage(), 10);
}

std::vector<TypeHoursRow> typeRows(int count)
{
    std::vector<TypeHoursRow> rows;
    for (int i = 0; i < count; ++i) {
        TypeHoursRow row;
        row.type = QStringLiteral("T%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        for (int c = 0; c < typehours::kColumnCount; ++c)
            row.minutes[std::size_t(c)] = 60 * (i + 1) + c;
        rows.push_back(row);
    }
    return rows;
}

TEST_F(TotalsPagesTest, TypesTablePrintsFortyRowsAPageThenTheTotals)
{
    TypesTableData data;
    data.rows = typeRows(41);
    for (int c = 0; c < typehours::kColumnCount; ++c)
        data.footers[std::size_t(c)] = QStringLiteral("F%1").arg(c + 1);
    const auto doc =
        print(riTypesTable, [&](auto& canvas, auto& request) { PrintTypeTotals(canvas, request, data); });
    ASSERT_EQ(doc->pageCount(), 2);
    expectMatchesReference(QStringLiteral("reports/types-table-41-types.txt"), dumpOf(*doc));
}

// A query without rows prints the headings and the totals row, no body row of a type that does not
// exist.
TEST_F(TotalsPagesTest, TypesTableWithoutTypesPrintsOnlyTheTotals)
{
    TypesTableData data;
    data.footers.fill(QStringLiteral("0:00"));
    const auto doc =
        print(riTypesTable, [&](auto& canvas, auto& request) { PrintTypeTotals(canvas, request, data); });
    ASSERT_EQ(doc->pageCount(), 1);
    int zeros = 0;
    for (const DrawOp& op : doc->page(0).ops)
        zeros += op.kind == DrawOp::Kind::Text && op.text == QStringLiteral("0:00");
    EXPECT_EQ(zeros, typehours::kColumnCount);
    expectMatchesReference(QStringLiteral("reports/types-table-empty.txt"), dumpOf(*doc));
}

// Ten types and the chart of the same ten on each page.
TEST_F(TotalsPagesTest, TypesTableAndChartPrintEachPageOverItsTypes)
{
    TypesTableData data;
    data.rows = typeRows(12);
    for (int c = 0; c < typehours::kColumnCount; ++c)
        data.footers[std::size_t(c)] = QStringLiteral("F%1").arg(c + 1);
    ChartWindow window(4);
    data.chart = window.source(12, false, [&](int count, int start) {
        for (int s = 0; s < 4; ++s) {
            window.chart->clearSeries(s);
            for (int i = start; i < start + count; ++i)
                window.chart->addPoint(s, data.rows[std::size_t(i)].type, double(i + s));
        }
    });
    const auto doc = print(riTypesTableChart,
                           [&](auto& canvas, auto& request) { PrintTypeTotals(canvas, request, data); });
    ASSERT_EQ(doc->pageCount(), 2);
    expectMatchesReference(QStringLiteral("reports/types-table-chart-12-types.txt"),
                           dumpOf(*doc, window.slices));
    expectPicturesDrawn(*doc);
}

// Whatever tab the window showed when a job began, it shows again when the job ends, also when the
// job fails.
TEST_F(TotalsPagesTest, EveryHoursAndTypesJobGivesTheWindowItsTabBack)
{
    const std::vector<PeriodRow> rows = periods(3, false);
    struct Case
    {
        TReportId id;
        int tab;
        bool fails;
    } cases[] = {{riHoursChart, 0, false},      {riHoursTable, 1, false},      {riHoursTable, 0, false},
                 {riHoursChart, 1, false},      {riHoursTableChart, 0, false}, {riHoursTableChart, 1, false},
                 {riTypesChart, 0, false},      {riTypesTable, 1, false},      {riTypesTableChart, 0, false},
                 {riTypesTableChart, 1, false}, {riHoursChart, 0, true},       {riTypesTableChart, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.id) << " tab " << c.tab << (c.fails ? " failing" : ""));
        ChartWindow window(1);
        window.tabs.setCurrentIndex(c.tab);
        const bool hours = c.id < riTypesTable;
        ChartPageSource source = window.source(3, hours, [&](int count, int start) {
            if (c.fails)
                throw std::runtime_error("no chart");
            fillHours(*window.chart, rows, count, start);
        });
        const auto job = [&](report::ReportCanvas& canvas, ReportRequest& request) {
            if (c.id == riHoursChart || c.id == riTypesChart) {
                chartJob(source)(canvas, request);
            } else if (hours) {
                PeriodTableData data;
                data.periods = rows;
                data.rowLabels << QStringLiteral("Row 1");
                data.chart = source;
                PrintPeriodTable(canvas, request, data);
            } else {
                TypesTableData data;
                data.rows = typeRows(3);
                data.chart = source;
                PrintTypeTotals(canvas, request, data);
            }
        };
        if (c.fails)
            EXPECT_THROW(print(c.id, job), std::runtime_error);
        else
            print(c.id, job);
        EXPECT_EQ(window.tabs.currentIndex(), c.tab);
    }
}

} // namespace
} // namespace nalvor::reports
