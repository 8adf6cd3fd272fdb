// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/Chart.h"

#include <QAbstractBarSeries>
#include <QAreaSeries>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QImage>
#include <QLineSeries>
#include <QPercentBarSeries>
#include <QSignalSpy>
#include <QStackedBarSeries>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>

#include <gtest/gtest.h>

using namespace nalvor::chart;

// PageWindow is {first point, count}. For example, 25 points at 10 a page give 3 pages, and page 2
// starts at point 20 and holds 5 points. A page past the end clamps to the last page. A limit of 0
// puts every point on one page, and no points still count as one page with an empty window.
TEST(ChartPaging, PagesAndWindows)
{
    struct Case
    {
        int points, perPage, page, pages;
        PageWindow window;
    };
    const Case cases[] = {
        {0, 10, 0, 1, {0, 0}},    // an empty chart still has its one page
        {7, 0, 0, 1, {0, 7}},     // no limit: everything on one page
        {10, 10, 0, 1, {0, 10}},  // exactly one page
        {25, 10, 1, 3, {10, 10}}, //
        {25, 10, 2, 3, {20, 5}},  // the last page holds the rest
        {25, 10, 9, 3, {20, 5}},  // past the last page: the last
        {9, 6, 1, 2, {6, 3}},     //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.points << " points, " << c.perPage << " a page, page " << c.page);
        EXPECT_EQ(pageCountFor(c.points, c.perPage), c.pages);
        EXPECT_EQ(pageWindowFor(c.points, c.perPage, c.page), c.window);
    }
}

// The result is at least the requested maximum and at least the tallest drawn value. Stacked bars
// sum their parts: four parts of 1 make 4, above the 2.2 requested. Side-by-side bars and lines
// take their largest single value, so 0.5 requested over two 1s gives 1, not 2. Stacked100 always
// gives 100. When nothing positive is drawn, the result is 1.
TEST(ChartValueAxis, MaximumCoversWhatIsDrawn)
{
    struct Case
    {
        const char* what;
        double requested;
        std::vector<std::vector<double>> shown;
        SeriesKind kind;
        BarStyle style;
        double maximum;
    };
    const Case cases[] = {
        {"the window's maximum leaves room", 2.2, {{2, 1}}, SeriesKind::Bar, BarStyle::Stacked, 2.2},
        // four parts of 30 minutes round to 1 hour each: 4 hours stacked over a 2-hour total
        {"rounded stacked parts", 2.2, {{1}, {1}, {1}, {1}}, SeriesKind::Bar, BarStyle::Stacked, 4},
        {"side by side: the tallest bar", 2.2, {{1}, {3}, {1}}, SeriesKind::Bar, BarStyle::Side, 3},
        {"lines do not stack", 0.5, {{1}, {1}}, SeriesKind::Line, BarStyle::Stacked, 1},
        {"shares run to 100", 7, {{1}, {3}}, SeriesKind::Bar, BarStyle::Stacked100, 100},
        {"empty range", 0, {}, SeriesKind::Bar, BarStyle::Stacked, 1},
        {"empty series", 0, {{}, {}}, SeriesKind::Area, BarStyle::None, 1},
        {"all zero", 0, {{0, 0}}, SeriesKind::Bar, BarStyle::None, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(valueAxisMaximum(c.requested, c.shown, c.kind, c.style), c.maximum);
    }
}

// Items fill rows from the left while they fit. With width 100, two items of 40 make 80, so the
// third starts row two. With maxRows 2 the rows stop after item 3. An item wider than the row, or
// a width of 0, takes a row of its own, and maxRows 0 sets no limit.
TEST(ChartLegend, RowsFlowAndStopAtTheLimit)
{
    struct Case
    {
        std::vector<int> widths;
        int width, maxRows;
        std::vector<std::vector<int>> rows;
    };
    const Case cases[] = {
        {{40, 40, 40}, 100, 0, {{0, 1}, {2}}},
        {{40, 40, 40, 40, 40}, 100, 2, {{0, 1}, {2, 3}}}, // the fifth item is not listed
        {{150, 40}, 100, 0, {{0}, {1}}},                  // too wide for the row: a row of its own
        {{40, 40}, 0, 0, {{0}, {1}}},                     // no width: one item a row
        {{}, 100, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widths.size() << " items in " << c.width);
        EXPECT_EQ(legendRowsFor(c.widths, c.width, c.maxRows), c.rows);
    }
}

namespace {

// Three series of 25 points: 1, 2, 3 ... for the first, twice and three times that for the others.
void fill(Chart& chart)
{
    // Point i of series s has value (i+1)*(s+1), so point 21 of the second series is 42. Labels
    // run from P1 to P25.
    chart.setSeriesCount(3);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int s = 0; s < 3; ++s) {
        chart.setSeriesTitle(s, QStringLiteral("S%1").arg(s + 1));
        chart.setSeriesColour(s, colours[s]);
        for (int i = 0; i < 25; ++i)
            chart.addPoint(s, QStringLiteral("P%1").arg(i + 1), double((i + 1) * (s + 1)));
    }
}

// Counts every pixel that is not pure white, as a rough measure of how much the render drew.
int nonWhitePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                ++count;
    return count;
}

} // namespace

// The bar styles each build one Qt bar series of the matching class. Area and line build one Qt
// series per data series, 3 here, and the pie adds none to qtChart.
TEST(ChartWidget, KindSwitchBuildsTheMatchingSeries)
{
    struct Case
    {
        SeriesKind kind;
        BarStyle style;
        bool (*isExpected)(QAbstractSeries*);
        int qtSeries;
    };
    const Case cases[] = {
        {SeriesKind::Bar, BarStyle::None,
         [](QAbstractSeries* s) { return qobject_cast<QBarSeries*>(s) != nullptr; }, 1},
        {SeriesKind::Bar, BarStyle::Side,
         [](QAbstractSeries* s) { return qobject_cast<QBarSeries*>(s) != nullptr; }, 1},
        {SeriesKind::Bar, BarStyle::Stacked,
         [](QAbstractSeries* s) { return qobject_cast<QStackedBarSeries*>(s) != nullptr; }, 1},
        {SeriesKind::Bar, BarStyle::Stacked100,
         [](QAbstractSeries* s) { return qobject_cast<QPercentBarSeries*>(s) != nullptr; }, 1},
        {SeriesKind::Area, BarStyle::Stacked,
         [](QAbstractSeries* s) { return qobject_cast<QAreaSeries*>(s) != nullptr; }, 3},
        {SeriesKind::Line, BarStyle::Stacked,
         [](QAbstractSeries* s) { return qobject_cast<QLineSeries*>(s) != nullptr; }, 3},
        {SeriesKind::Pie, BarStyle::Stacked, nullptr, 0}, // the pie is drawn by the wrapper
    };
    Chart chart;
    fill(chart);
    // One chart serves all the cases, so each case rebuilds over the kind and style left by the
    // case before.
    chart.setMaxPointsPerPage(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind) * 10 + int(c.style));
        chart.setKind(c.kind);
        chart.setBarStyle(c.style);
        // The Qt series are read right after rebuildNow, so they reflect the kind and style just
        // set.
        chart.rebuildNow();
        const auto series = chart.qtChart()->series();
        // ASSERT stops the case when the count is wrong, before the type of each series is
        // checked.
        ASSERT_EQ(series.size(), c.qtSeries);
        for (QAbstractSeries* s : series)
            EXPECT_TRUE(c.isExpected(s));
    }
}

TEST(ChartWidget, PagesShowTheirWindowOfPoints)
{
    Chart chart;
    fill(chart);
    chart.setMaxPointsPerPage(10);
    ChartPageNavigator navigator;
    navigator.setChart(&chart);
    EXPECT_EQ(chart.pageCount(), 3);
    EXPECT_EQ(navigator.pageText(), QStringLiteral("Page 1 of 3"));
    // page() counts from zero, while the navigator's text counts from one: Last gives page 2,
    // shown as "Page 3 of 3". At the last page, Next is disabled.
    navigator.Last->click();
    EXPECT_EQ(chart.page(), 2);
    EXPECT_EQ(navigator.pageText(), QStringLiteral("Page 3 of 3"));
    EXPECT_FALSE(navigator.Next->isEnabled());
    EXPECT_EQ(chart.shownLabels(),
              (QStringList{QStringLiteral("P21"), QStringLiteral("P22"), QStringLiteral("P23"),
                           QStringLiteral("P24"), QStringLiteral("P25")}));
    // The second series doubles its point numbers, so points 21 to 25 show as 42 to 50.
    EXPECT_EQ(chart.shownValues(1), (std::vector<double>{42, 44, 46, 48, 50}));
    navigator.Prior->click();
    // Prior goes back to page 1, which starts at point 11, and the first series' value there is
    // 11.
    EXPECT_EQ(chart.shownValues(0).front(), 11);
    // The stacked bars of the page decide the axis: 3 x (1 + 2 + 3) at point 20.
    chart.setValueMaximum(5);
    EXPECT_DOUBLE_EQ(chart.valueAxisMax(), 120);
    chart.rebuildNow();
    // After the rebuild, the drawn vertical axis carries the same maximum that valueAxisMax
    // reported.
    auto* axis = qobject_cast<QValueAxis*>(chart.qtChart()->axes(Qt::Vertical).front());
    EXPECT_DOUBLE_EQ(axis->max(), 120);
    // Fewer points than the page shown: back to the last page there is.
    for (int s = 0; s < 3; ++s)
        chart.clearSeries(s);
    chart.addPoint(0, QStringLiteral("Only"), 4);
    // Setting the current page again, page 1, with only one point left, clamps to page 0, whose
    // window holds that one point.
    chart.setPage(chart.page());
    EXPECT_EQ(chart.pageWindow(), (PageWindow{0, 1}));
}

TEST(ChartWidget, TogglesReachTheDrawnChart)
{
    Chart chart;
    fill(chart);
    chart.setKind(SeriesKind::Bar);
    chart.setBarStyle(BarStyle::Side);
    chart.setMarksVisible(true);
    chart.setGridVisible(true);
    chart.setView3D(true);
    // The 3D percent is read back unchanged below, after the kind and toggles have been switched.
    chart.setChart3DPercent(40);
    chart.rebuildNow();
    auto* bars = qobject_cast<QAbstractBarSeries*>(chart.qtChart()->series().front());
    ASSERT_TRUE(bars);
    EXPECT_TRUE(bars->isLabelsVisible());
    EXPECT_TRUE(chart.qtChart()->axes(Qt::Vertical).front()->isGridLineVisible());
    EXPECT_TRUE(chart.view3D());
    EXPECT_EQ(chart.chart3DPercent(), 40);

    chart.setKind(SeriesKind::Line);
    chart.setMarksVisible(false);
    chart.setGridVisible(false);
    chart.rebuildNow();
    auto* line = qobject_cast<QLineSeries*>(chart.qtChart()->series().front());
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->pointLabelsVisible());
    // Turning marks off hides the line's point labels, but the points themselves stay visible.
    EXPECT_TRUE(line->pointsVisible());
    EXPECT_FALSE(chart.qtChart()->axes(Qt::Vertical).front()->isGridLineVisible());
    // Kind and toggles change only what is drawn, never the 3D state the printing reads.
    EXPECT_EQ(chart.chart3DPercent(), 40);
}

TEST(ChartWidget, PieGathersSmallValuesAndLimitsItsLegend)
{
    Chart chart;
    chart.setSeriesCount(1);
    chart.setKind(SeriesKind::Pie);
    // Values below 5 are gathered into one slice with this label. Here A (3) and C (4) are
    // gathered into 7, while B (12) keeps its own slice, listed first.
    chart.setPieOther(5, QStringLiteral("Other < 5"));
    for (auto [label, value] : {std::pair{"A", 3.0}, {"B", 12.0}, {"C", 4.0}})
        chart.addPoint(0, QString::fromLatin1(label), value);
    const auto slices = chart.pieSlices();
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(slices[0].label, QStringLiteral("B"));
    EXPECT_EQ(slices[1].label, QStringLiteral("Other < 5"));
    EXPECT_DOUBLE_EQ(slices[1].value, 7);

    // Thirty-six slices with a legend of at most four rows.
    chart.clearSeries(0);
    // All the values below run from 1 to 36, so a threshold of 0 gathers none of them, and all 36
    // slices stay.
    chart.setPieOther(0, {});
    for (int i = 0; i < 36; ++i)
        chart.addPoint(0, QStringLiteral("%1/09").arg(i % 12 + 1), i + 1);
    chart.setLegendVisible(true);
    chart.setLegendPlace(LegendPlace::Top);
    chart.setLegendMaxRows(4);
    // The legend flows its rows in the width the chart is given, so the chart needs a size before
    // the rebuild.
    chart.resize(400, 300);
    chart.rebuildNow();
    // Rows must appear, but never more than the limit of 4.
    EXPECT_LE(chart.legendRows(), 4);
    EXPECT_GT(chart.legendRows(), 0);
}

TEST(ChartWidget, RendersIntoAnImageOfTheGivenSize)
{
    struct Case
    {
        SeriesKind kind;
        QSize size;
    };
    const Case cases[] = {
        {SeriesKind::Bar, {640, 400}},
        {SeriesKind::Area, {300, 200}},
        {SeriesKind::Line, {800, 300}},
        {SeriesKind::Pie, {500, 500}},
    };
    Chart chart;
    fill(chart);
    chart.setMaxPointsPerPage(10);
    chart.setLegendVisible(true);
    chart.setMarksVisible(true);
    chart.resize(200, 150);
    // The widget is shown at 200 x 150, smaller than any of the requested images, so a render that
    // simply copied the window would fail the size check.
    chart.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        chart.setKind(c.kind);
        // The window's chart size is recorded before rendering, so the check below can show that
        // toImage leaves it unchanged.
        const QSizeF shown = chart.qtChart()->size();
        const QImage image = chart.toImage(c.size);
        EXPECT_EQ(image.size(), c.size);
        // More than a fiftieth of the pixels must be drawn, e.g. more than 5120 of 640 x 400.
        EXPECT_GT(nonWhitePixels(image), c.size.width() * c.size.height() / 50);
        // The window's chart keeps its own size.
        EXPECT_EQ(chart.qtChart()->size(), shown);
    }
}

namespace {

// The filled chart shown at 600 x 400, ten points a page, with its bars laid out.
void showBars(Chart& chart, BarStyle style)
{
    fill(chart);
    chart.setMaxPointsPerPage(10);
    chart.setKind(SeriesKind::Bar);
    chart.setBarStyle(style);
    chart.resize(600, 400);
    chart.show();
    // Rebuild and layout activation run before the caller maps values to pixels, so the plot area
    // has its final geometry.
    chart.rebuildNow();
    chart.qtChart()->layout()->activate();
}

} // namespace

TEST(ChartWidget, ClickFindsTheBarUnderThePointer)
{
    Chart chart;
    showBars(chart, BarStyle::Stacked);
    struct Case
    {
        BarStyle style;
        double x, y;
        std::optional<Chart::Hit> hit;
    };
    // Point 4 of the first page has 4, 8 and 12: stacked, or three bars side by side in the middle
    // half of the category.
    const Case cases[] = {
        {BarStyle::Stacked, 3, 2, Chart::Hit{0, 3}},
        {BarStyle::Stacked, 3, 6, Chart::Hit{1, 3}},
        {BarStyle::Stacked, 3, 20, Chart::Hit{2, 3}},
        {BarStyle::Stacked, 3, 25, std::nullopt}, // above the bar
        {BarStyle::Side, 2.84, 3, Chart::Hit{0, 3}},
        {BarStyle::Side, 3, 6, Chart::Hit{1, 3}},
        {BarStyle::Side, 3.16, 11, Chart::Hit{2, 3}},
        {BarStyle::Side, 2.84, 5, std::nullopt}, // above the first bar
        {BarStyle::Side, 3.4, 1, std::nullopt},  // between the categories' bars
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.style) << " at " << c.x << ", " << c.y);
        chart.setBarStyle(c.style);
        // Each style change needs a rebuild and a fresh layout, or mapToPosition would still use
        // the previous bars' geometry.
        chart.rebuildNow();
        chart.qtChart()->layout()->activate();
        QAbstractSeries* bars = chart.qtChart()->series().front();
        // The chart value is mapped to a pixel position through the bar series' axes, giving the
        // point a user would click.
        const QPoint at = chart.qtChart()->mapToPosition(QPointF(c.x, c.y), bars).toPoint();
        const auto hit = chart.hitAt(at);
        // Whether there is a hit must match first, so a missing hit never reads through an empty
        // optional.
        ASSERT_EQ(hit.has_value(), c.hit.has_value());
        if (hit) {
            EXPECT_EQ(hit->series, c.hit->series);
            EXPECT_EQ(hit->point, c.hit->point);
        }
    }
}

// The pilot presses on a bar and lets go: the chart names the point pressed, then the release.
TEST(ChartWidget, PressOnABarReportsItsPointAndTheRelease)
{
    Chart chart;
    showBars(chart, BarStyle::Stacked);
    QSignalSpy clicked(&chart, &Chart::pointClicked);
    QSignalSpy released(&chart, &Chart::mouseReleased);
    // Mouse events go to the viewport of the chart's QChartView child, which is where a real click
    // arrives.
    auto* view = chart.findChild<QChartView*>();
    ASSERT_TRUE(view);
    const QPoint at =
        chart.qtChart()->mapToPosition(QPointF(3, 6), chart.qtChart()->series().front()).toPoint();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 1); // the second series
    EXPECT_EQ(clicked[0][1].toInt(), 3);
    EXPECT_EQ(clicked[0][2].toPoint(), at);
    EXPECT_EQ(clicked[0][3].value<Qt::MouseButton>(), Qt::LeftButton);
    ASSERT_EQ(released.count(), 1);
    // The release signal carries the button as its second argument.
    EXPECT_EQ(released[0][1].value<Qt::MouseButton>(), Qt::LeftButton);
}
