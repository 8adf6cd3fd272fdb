// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/Chart.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPercentBarSeries>
#include <QStackedBarSeries>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nalvor::chart {

namespace {

// The legend's measures in pixels: the side of each colour square, the gap after it, the space
// after each item's text and the padding inside the legend box. kChartMargin is the free edge
// around the chart and its title.
constexpr int kLegendMarker = 10;
constexpr int kLegendGap = 4;
constexpr int kLegendItemSpacing = 14;
constexpr int kLegendPadding = 6;
constexpr int kChartMargin = 8;
constexpr double kPieFill = 0.8; // share of the free area the pie may take; the rest is for its marks
constexpr double kDegreesPerTurn = 360.0;

// Legend text is one line: a break used to stagger an axis label becomes a space.
QString withoutBreaks(const QString& label)
{
    return label.trimmed().replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// A step of 1, 2 or 5 times a power of ten that gives about five ticks up to maximum.
double tickInterval(double maximum)
{
    // The rough step aims at five intervals and is at least 1, then rounds up to 1, 2 or 5 times
    // its power of ten. A maximum of 730 gives a rough step of 146, a power of 100 and the step
    // 200.
    const double rough = std::max(maximum / 5, 1.0);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double step : {1.0, 2.0, 5.0})
        if (rough <= step * power)
            return step * power;
    // A rough step above five times its power, such as 600, rounds up to 1000.
    return 10 * power;
}

QString valueText(double value)
{
    // Values in the legend and in the pie marks are shown rounded to whole numbers.
    return QString::number(value, 'f', 0);
}

} // namespace

int pageCountFor(int points, int perPage)
{
    // No paging, or nothing to page, is still one page. Otherwise it is a rounded-up division: 25
    // points at 10 per page give 24 / 10 + 1 = 3 pages.
    if (perPage <= 0 || points <= 0)
        return 1;
    return (points - 1) / perPage + 1;
}

PageWindow pageWindowFor(int points, int perPage, int page)
{
    if (points <= 0)
        return {};
    // With no paging the window holds every point.
    if (perPage <= 0)
        return {0, points};
    const int last = pageCountFor(points, perPage) - 1;
    // A page past the end is clamped to the last. With 25 points at 10 per page, page 2 and page 7
    // both give first 20 and count 5, the short last page.
    const int first = std::clamp(page, 0, last) * perPage;
    return {first, std::min(perPage, points - first)};
}

double valueAxisMaximum(double requested, const std::vector<std::vector<double>>& shownSeries,
                        SeriesKind kind, BarStyle style)
{
    // A percentage stack always runs to 100.
    if (kind == SeriesKind::Bar && style == BarStyle::Stacked100)
        return 100;
    double tallest = 0;
    // Stacked bars need the sum of each point's positive values; other kinds need only the tallest
    // single value, and sum stays 0 for them. Series {3, 5} and {4, 1} give 7 stacked and 5 side
    // by side.
    const bool stacked = kind == SeriesKind::Bar && style == BarStyle::Stacked;
    size_t points = 0;
    for (const auto& values : shownSeries)
        points = std::max(points, values.size());
    for (size_t i = 0; i < points; ++i) {
        double sum = 0;
        for (const auto& values : shownSeries) {
            // A series shorter than the others counts as 0 at the missing points.
            const double value = i < values.size() ? values[i] : 0;
            if (stacked)
                sum += std::max(value, 0.0);
            else
                tallest = std::max(tallest, value);
        }
        tallest = std::max(tallest, sum);
    }
    // requested can raise the axis above the data but never cut the data off.
    const double maximum = std::max(requested, tallest);
    // An empty range still gets an axis to draw: one unit.
    return maximum > 0 ? maximum : 1;
}

// Fills rows greedily in item order. A new row opens when an item would overflow the current one,
// but never while that row is empty, so an item wider than width still gets a row of its own and
// width 0 gives one item per row. Widths 50, 60 and 40 in width 100 give rows {0} and {1, 2}.
std::vector<std::vector<int>> legendRowsFor(const std::vector<int>& itemWidths, int width, int maxRows)
{
    std::vector<std::vector<int>> rows;
    int used = 0;
    for (int i = 0; i < int(itemWidths.size()); ++i) {
        const int w = itemWidths[size_t(i)];
        if (rows.empty() || (used + w > width && !rows.back().empty())) {
            // With maxRows above 0, items that would need a further row are dropped; 0 means no
            // limit.
            if (maxRows > 0 && int(rows.size()) == maxRows)
                break;
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(i);
        used += w;
    }
    return rows;
}

// ---- the view: Qt Charts draws, the wrapper draws over it and hears the mouse ----------------------

class Chart::View : public QChartView
{
public:
    // The view is parented to the owner, which it calls back for the overlay and for hit tests.
    View(QChart* chart, Chart* owner) : QChartView(chart, owner), m_owner(owner)
    {
        setRenderHint(QPainter::Antialiasing);
        setFrameShape(QFrame::NoFrame);
        // The view is the chart's one control: its drawing surface takes no focus of its own, which
        // a screen reader would meet as a second, nameless control.
        viewport()->setFocusPolicy(Qt::NoFocus);
    }

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override
    {
        // Qt Charts paints its scene first, so the wrapper's title, pie, legend and clicked mark
        // land on top.
        QChartView::drawForeground(painter, rect);
        m_owner->drawOverlay(*painter);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // hitAt and the signals get scene coordinates; the event still reaches Qt Charts
        // afterwards.
        const QPoint at = mapToScene(event->position().toPoint()).toPoint();
        // pointClicked fires only over a point; a click elsewhere sends nothing.
        if (const auto hit = m_owner->hitAt(at))
            Q_EMIT m_owner->pointClicked(hit->series, hit->point, at, event->button());
        QChartView::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Every release is reported with its button, whether or not it is over a point.
        Q_EMIT m_owner->mouseReleased(mapToScene(event->position().toPoint()).toPoint(), event->button());
        QChartView::mouseReleaseEvent(event);
    }

private:
    Chart* m_owner;
};

// ---- the chart ------------------------------------------------------------------------------------

Chart::Chart(QWidget* parent) : QWidget(parent), m_chart(new QChart)
{
    m_chart->legend()->hide(); // the wrapper draws its own, limited to its rows
    m_chart->setBackgroundRoundness(0);
    // The axes stay for the chart's life: Qt Charts removes a dropped axis's drawing only later,
    // which an image taken at once would still show.
    m_categories = new QBarCategoryAxis(m_chart);
    m_categories->setGridLineVisible(false);
    m_values = new QValueAxis(m_chart);
    // Value labels show whole numbers.
    m_values->setLabelFormat(QStringLiteral("%.0f"));
    // Ticks at round steps from 0; the maximum stays where the bars need it.
    m_values->setTickType(QValueAxis::TicksDynamic);
    m_values->setTickAnchor(0);
    m_chart->addAxis(m_categories, Qt::AlignBottom);
    m_chart->addAxis(m_values, Qt::AlignLeft);
    // QChartView takes ownership of the chart.
    m_view = new View(m_chart, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setCursor(Qt::CrossCursor);
    // Builds at once, so the first paint already has its margins and axes in place.
    rebuild();
}

Chart::~Chart() = default;

QChart* Chart::qtChart() const
{
    return m_chart;
}

void Chart::setSeriesCount(int count)
{
    // A negative count empties the list. Resizing keeps the data of the series that remain.
    m_series.resize(size_t(std::max(count, 0)));
    scheduleRebuild();
    // The number of points, and so of pages, may change with the series.
    Q_EMIT pagingChanged();
}

void Chart::setSeriesTitle(int series, const QString& title)
{
    // Each per-series accessor uses at(), which throws for an index outside the series count.
    m_series.at(size_t(series)).title = title;
    scheduleRebuild();
}

QString Chart::seriesTitle(int series) const
{
    return m_series.at(size_t(series)).title;
}

void Chart::setSeriesColour(int series, const QColor& colour)
{
    m_series.at(size_t(series)).colour = colour;
    scheduleRebuild();
}

void Chart::setSeriesActive(int series, bool active)
{
    m_series.at(size_t(series)).active = active;
    scheduleRebuild();
}

bool Chart::seriesActive(int series) const
{
    return m_series.at(size_t(series)).active;
}

void Chart::clearSeries(int series)
{
    m_series.at(size_t(series)).points.clear();
    scheduleRebuild();
    Q_EMIT pagingChanged();
}

void Chart::addPoint(int series, const QString& label, double value)
{
    // Points are added in order; the index a point gets here is the index that hits and slices
    // report.
    m_series.at(size_t(series)).points.push_back({label, value});
    scheduleRebuild();
    Q_EMIT pagingChanged();
}

const std::vector<Point>& Chart::points(int series) const
{
    return m_series.at(size_t(series)).points;
}

int Chart::pointCount() const
{
    size_t count = 0;
    // The longest series sets the number of categories and pages.
    for (const SeriesData& s : m_series)
        count = std::max(count, s.points.size());
    return int(count);
}

std::vector<int> Chart::activeSeries() const
{
    std::vector<int> active;
    for (int i = 0; i < seriesCount(); ++i)
        if (m_series[size_t(i)].active)
            active.push_back(i);
    return active;
}

std::vector<double> Chart::shownValues(int series) const
{
    const PageWindow window = pageWindow();
    const auto& pts = points(series);
    std::vector<double> values;
    // Missing points read as 0, so every shown series has exactly window.count values; hitAt
    // indexes them by category.
    for (int i = window.first; i < window.first + window.count; ++i)
        values.push_back(size_t(i) < pts.size() ? pts[size_t(i)].value : 0);
    return values;
}

QStringList Chart::shownLabels() const
{
    QStringList labels;
    const PageWindow window = pageWindow();
    for (int i = window.first; i < window.first + window.count; ++i) {
        QString label;
        // Each category's label comes from the first series that has a point at that index.
        for (const SeriesData& s : m_series)
            if (size_t(i) < s.points.size()) {
                label = s.points[size_t(i)].label;
                break;
            }
        labels << label;
    }
    return labels;
}

void Chart::setKind(SeriesKind kind)
{
    m_kind = kind;
    scheduleRebuild();
}

void Chart::setBarStyle(BarStyle style)
{
    m_barStyle = style;
    scheduleRebuild();
}

// Marks are the value labels of bars, of line points and of pie slices.
void Chart::setMarksVisible(bool visible)
{
    m_marksVisible = visible;
    scheduleRebuild();
}

void Chart::setGridVisible(bool visible)
{
    m_gridVisible = visible;
    scheduleRebuild();
}

void Chart::setTitle(const QString& title)
{
    m_title = title;
    scheduleRebuild();
}

void Chart::setTitleVisible(bool visible)
{
    m_titleVisible = visible;
    scheduleRebuild();
}

void Chart::setCategoryAxisTitle(const QString& title)
{
    m_categoryTitle = title;
    scheduleRebuild();
}

void Chart::setValueMaximum(double maximum)
{
    // This is only a lower bound: the axis still grows to fit the data, see valueAxisMaximum.
    m_requestedMax = maximum;
    scheduleRebuild();
}

double Chart::valueAxisMax() const
{
    std::vector<std::vector<double>> shown;
    // Only active series count, and only on the current page.
    for (int s : activeSeries())
        shown.push_back(shownValues(s));
    return valueAxisMaximum(m_requestedMax, shown, m_kind, m_barStyle);
}

void Chart::setMaxPointsPerPage(int perPage)
{
    // Zero turns paging off. The page is pulled back when there are now fewer pages: page 4 with
    // 48 points lands on page 0 at 50 per page.
    m_perPage = std::max(perPage, 0);
    m_page = std::min(m_page, pageCount() - 1);
    scheduleRebuild();
    Q_EMIT pagingChanged();
}

int Chart::pageCount() const
{
    return pageCountFor(pointCount(), m_perPage);
}

int Chart::page() const
{
    // m_page can outlast a shrinking point count, since clearing or adding points does not move
    // it, so the reported page is clamped on every read.
    return std::min(m_page, pageCount() - 1);
}

void Chart::setPage(int page)
{
    const int clamped = std::clamp(page, 0, pageCount() - 1);
    // An unchanged page neither rebuilds nor signals.
    if (clamped == m_page)
        return;
    m_page = clamped;
    scheduleRebuild();
    Q_EMIT pageChanged(m_page);
    Q_EMIT pagingChanged();
}

PageWindow Chart::pageWindow() const
{
    return pageWindowFor(pointCount(), m_perPage, m_page);
}

void Chart::setLegendVisible(bool visible)
{
    m_legendVisible = visible;
    scheduleRebuild();
}

void Chart::setLegendPlace(LegendPlace place)
{
    m_legendPlace = place;
    scheduleRebuild();
}

void Chart::setLegendMaxRows(int rows)
{
    m_legendMaxRows = std::max(rows, 0);
    scheduleRebuild();
}

void Chart::setLegendColour(const QColor& colour)
{
    m_legendColour = colour;
    // The legend is drawn in the overlay, so a repaint is enough and no rebuild is needed.
    m_view->viewport()->update();
}

void Chart::setPieRadii(int horizontal, int vertical)
{
    // The radii set only the ellipse's shape, which pieRect scales; a minimum of 1 keeps that
    // scaling from dividing by zero.
    m_pieHorizontal = std::max(horizontal, 1);
    m_pieVertical = std::max(vertical, 1);
    scheduleRebuild();
}

void Chart::setPieOther(double below, const QString& text)
{
    // A below of 0 or less gathers nothing into the other slice.
    m_otherBelow = below;
    m_otherText = text;
    scheduleRebuild();
}

int Chart::pieSeries() const
{
    const auto active = activeSeries();
    // A pie shows only the first active series; -1 means there is none.
    return active.empty() ? -1 : active.front();
}

namespace {
struct Slice
{
    Point point;
    int index = -1; // the point's index in its series; -1 for the "other" slice
};
} // namespace

// Walks the page window only. Points below otherBelow are summed into one slice added last, which
// appears whenever at least one point was gathered. A threshold of 5 with values 2, 10 and 3 gives
// the slices 10 and other 5.
static std::vector<Slice> slicesOf(const std::vector<Point>& points, const PageWindow& window,
                                   double otherBelow, const QString& otherText)
{
    std::vector<Slice> slices;
    double other = 0;
    bool gathered = false;
    for (int i = window.first; i < window.first + window.count && size_t(i) < points.size(); ++i) {
        const Point& p = points[size_t(i)];
        if (otherBelow > 0 && p.value < otherBelow) {
            other += p.value;
            gathered = true;
        } else {
            slices.push_back({p, i});
        }
    }
    if (gathered)
        slices.push_back({{otherText, other}, -1});
    return slices;
}

std::vector<Point> Chart::pieSlices() const
{
    std::vector<Point> result;
    const int s = pieSeries();
    if (s < 0)
        return result;
    for (const Slice& slice : slicesOf(points(s), pageWindow(), m_otherBelow, m_otherText))
        result.push_back(slice.point);
    return result;
}

void Chart::setClickedMark(const std::optional<ClickedMark>& mark)
{
    m_clickedMark = mark;
    m_view->viewport()->update();
}

QColor Chart::paletteColour(int index) const
{
    // Nineteen colours, then round again from the first.
    static const QColor kPalette[] = {
        QColor(0xff, 0x00, 0x00), QColor(0x00, 0x80, 0x00), QColor(0xff, 0xff, 0x00),
        QColor(0x00, 0x00, 0xff), QColor(0xff, 0xff, 0xff), QColor(0x80, 0x80, 0x80),
        QColor(0xff, 0x00, 0xff), QColor(0x00, 0x80, 0x80), QColor(0x00, 0x00, 0x80),
        QColor(0x80, 0x00, 0x00), QColor(0x00, 0xff, 0x00), QColor(0x80, 0x80, 0x00),
        QColor(0x80, 0x00, 0x80), QColor(0xc0, 0xc0, 0xc0), QColor(0x00, 0xff, 0xff),
        QColor(0x00, 0x00, 0x00), QColor(0x80, 0xff, 0x80), QColor(0x80, 0x80, 0xff),
        QColor(0xff, 0x80, 0x00)};
    constexpr int kCount = int(std::size(kPalette));
    // The double modulo keeps negative indexes in range: -1 gives 18, the last colour, and index
    // 19 comes back to the first.
    return kPalette[((index % kCount) + kCount) % kCount];
}

std::vector<Chart::LegendItem> Chart::legendItems() const
{
    std::vector<LegendItem> items;
    // A pie's legend lists its slices in order, coloured by position as drawPie colours them, each
    // text the rounded value before the label.
    if (m_kind == SeriesKind::Pie) {
        const auto slices = pieSlices();
        for (size_t i = 0; i < slices.size(); ++i)
            items.push_back({paletteColour(int(i)),
                             valueText(slices[i].value) + QLatin1Char(' ') + withoutBreaks(slices[i].label)});
        return items;
    }
    // Other kinds list the active series with their own colours and titles.
    for (int s : activeSeries())
        items.push_back({m_series[size_t(s)].colour, m_series[size_t(s)].title});
    return items;
}

QStringList Chart::legendTexts() const
{
    QStringList texts;
    for (const LegendItem& item : legendItems())
        texts << item.text;
    return texts;
}

namespace {
struct LegendGeometry
{
    std::vector<std::vector<int>> rows;
    int rowHeight = 0;
    int width = 0;  // of the widest row
    int height = 0; // of all rows
};
} // namespace

static LegendGeometry legendGeometry(const std::vector<QString>& texts, const QFontMetrics& metrics,
                                     int availableWidth, bool oneColumn, int maxRows)
{
    LegendGeometry g;
    // A row is as high as the text or the marker, whichever is taller, plus 2.
    g.rowHeight = std::max(metrics.height(), kLegendMarker) + 2;
    std::vector<int> widths;
    // An item's width is the same sum drawLegend advances by, so the measured rows match the drawn
    // ones.
    for (const QString& text : texts)
        widths.push_back(kLegendMarker + kLegendGap + metrics.horizontalAdvance(text) + kLegendItemSpacing);
    // A legend on the right is one column: width 0 puts each item on its own row.
    g.rows = legendRowsFor(widths, oneColumn ? 0 : availableWidth - 2 * kLegendPadding, maxRows);
    for (const auto& row : g.rows) {
        int w = 0;
        for (int i : row)
            w += widths[size_t(i)];
        g.width = std::max(g.width, w);
    }
    // width and height include the padding on both sides.
    g.width += 2 * kLegendPadding;
    g.height = int(g.rows.size()) * g.rowHeight + 2 * kLegendPadding;
    return g;
}

int Chart::legendRows() const
{
    if (!m_legendVisible)
        return 0;
    std::vector<QString> texts;
    for (const LegendItem& item : legendItems())
        texts.push_back(item.text);
    // Measures with the chart's font, which drawOverlay also sets before drawLegend, so the count
    // matches the drawing.
    const auto g = legendGeometry(texts, QFontMetrics(m_chart->font()), int(m_chart->size().width()),
                                  m_legendPlace == LegendPlace::Right, m_legendMaxRows);
    return int(g.rows.size());
}

int Chart::legendExtent() const
{
    if (!m_legendVisible)
        return 0;
    std::vector<QString> texts;
    for (const LegendItem& item : legendItems())
        texts.push_back(item.text);
    if (texts.empty())
        return 0;
    const auto g = legendGeometry(texts, QFontMetrics(m_chart->font()), int(m_chart->size().width()),
                                  m_legendPlace == LegendPlace::Right, m_legendMaxRows);
    // The room that rebuild and pieRect set aside: the box's width beside the plot, or its height
    // above it, plus a margin. It is 0 when the legend is hidden or empty.
    return (m_legendPlace == LegendPlace::Right ? g.width : g.height) + kChartMargin;
}

void Chart::scheduleRebuild()
{
    // Many setter calls in one turn of the event loop lead to a single rebuild.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // Bound to this as context, so the call is dropped with the chart. rebuild clears the flag, so
    // after a rebuildNow the queued call has nothing to do.
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildPending)
            rebuild();
    });
}

void Chart::rebuildNow()
{
    rebuild();
}

void Chart::rebuild()
{
    m_rebuildPending = false;
    // Series are made again from scratch each time; the axes stay.
    m_chart->removeAllSeries();
    const int legend = legendExtent();
    // The overlay paints the title and legend, so the margins keep the plot area clear of them. A
    // legend that is not on top is on the right.
    QMargins margins(kChartMargin, kChartMargin + titleExtent(), kChartMargin, kChartMargin);
    if (m_legendPlace == LegendPlace::Top)
        margins.setTop(margins.top() + legend);
    else
        margins.setRight(margins.right() + legend);
    m_chart->setMargins(margins);
    const bool cartesian = m_kind != SeriesKind::Pie;
    // A pie uses neither axes nor Qt series: drawPie paints it in the overlay.
    m_categories->setVisible(cartesian);
    m_values->setVisible(cartesian);
    if (cartesian)
        buildCartesian();
    // The overlay depends on the same settings, so the view is repainted too.
    m_view->viewport()->update();
}

int Chart::titleExtent() const
{
    if (!m_titleVisible || m_title.isEmpty())
        return 0;
    // Room for the title line plus a margin under it; nothing when the title is hidden or empty.
    return QFontMetrics(m_chart->titleFont()).height() + kChartMargin;
}

void Chart::buildCartesian()
{
    QStringList categories;
    for (const QString& label : shownLabels()) {
        // Axis labels are rich text; a leading break staggers a label onto the second line (rich
        // text drops a break that opens it, so the first line gets a blank).
        QString shown = label.toHtmlEscaped();
        shown.replace(QLatin1Char('\n'), QStringLiteral("&nbsp;<br>"));
        categories << shown;
    }
    m_categories->setCategories(categories);
    m_categories->setTitleText(m_categoryTitle);
    const double maximum = valueAxisMax();
    // The tick step follows the axis maximum, see tickInterval.
    m_values->setTickInterval(tickInterval(maximum));
    m_values->setRange(0, maximum);
    m_values->setGridLineVisible(m_gridVisible);

    const auto attach = [&](QAbstractSeries* series) {
        m_chart->addSeries(series);
        series->attachAxis(m_categories);
        series->attachAxis(m_values);
    };
    const auto barSet = [&](int s) {
        const SeriesData& seriesData = m_series[size_t(s)];
        auto* set = new QBarSet(seriesData.title);
        for (double v : shownValues(s))
            set->append(v);
        set->setColor(seriesData.colour);
        set->setBorderColor(seriesData.colour.darker(150));
        set->setLabelColor(Qt::black);
        return set;
    };
    const auto barMarks = [&](QAbstractBarSeries* series, bool inside) {
        series->setLabelsVisible(m_marksVisible);
        series->setLabelsFormat(QStringLiteral("@value"));
        series->setLabelsPosition(inside ? QAbstractBarSeries::LabelsCenter
                                         : QAbstractBarSeries::LabelsOutsideEnd);
        series->setLabelsPrecision(6);
    };
    const std::vector<int> active = activeSeries();
    switch (m_kind) {
    case SeriesKind::Bar: {
        QAbstractBarSeries* series = nullptr;
        if (m_barStyle == BarStyle::None || m_barStyle == BarStyle::Side)
            series = new QBarSeries;
        else if (m_barStyle == BarStyle::Stacked)
            series = new QStackedBarSeries;
        else
            series = new QPercentBarSeries;
        for (int s : active)
            series->append(barSet(s));
        // Stacked segments carry their values inside; side-by-side bars carry them above their
        // ends.
        barMarks(series, m_barStyle == BarStyle::Stacked || m_barStyle == BarStyle::Stacked100);
        attach(series);
        break;
    }
    case SeriesKind::Area:
    case SeriesKind::Line:
        for (int s : active) {
            const SeriesData& seriesData = m_series[size_t(s)];
            auto* line = new QLineSeries;
            line->setName(seriesData.title);
            const auto shown = shownValues(s);
            // x is the point's position within the page, 0 to count - 1, the same index a bar
            // category has; hitAt reads it back by rounding.
            for (size_t i = 0; i < shown.size(); ++i)
                line->append(double(i), shown[i]);
            line->setPointLabelsFormat(QStringLiteral("@yPoint"));
            line->setPointLabelsVisible(m_marksVisible);
            line->setPointLabelsClipping(true);
            if (m_kind == SeriesKind::Line) {
                QPen pen(seriesData.colour);
                pen.setWidth(2);
                line->setPen(pen);
                line->setPointsVisible(true);
                attach(line);
            } else {
                // The area series is built over the same line, which is given only as its upper
                // boundary.
                auto* area = new QAreaSeries(line);
                line->setParent(area); // an area series does not own its boundary line
                area->setName(seriesData.title);
                area->setColor(seriesData.colour);
                area->setBorderColor(seriesData.colour.darker(150));
                area->setPointLabelsFormat(QStringLiteral("@yPoint"));
                area->setPointLabelsVisible(m_marksVisible);
                attach(area);
            }
        }
        break;
    case SeriesKind::Pie:
        break;
    }
}

void Chart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scheduleRebuild(); // the legend's rows follow the width
}

QRectF Chart::pieRect() const
{
    // The free area starts as the whole chart less the margins and the title, then loses the
    // legend's side.
    QRectF free(QPointF(0, 0), m_chart->size());
    free.adjust(kChartMargin, kChartMargin + titleExtent(), -kChartMargin, -kChartMargin);
    const int legend = legendExtent();
    if (m_legendPlace == LegendPlace::Top)
        free.setTop(free.top() + legend);
    else
        free.setRight(free.right() - legend);
    if (free.width() <= 0 || free.height() <= 0)
        return {};
    // The largest scale at which the ellipse, in the radii's proportions, fills at most kPieFill
    // of both sides. A free area of 400 by 300 with radii 2 and 1 gives min(80, 120) = 80 and a
    // centred ellipse of 320 by 160.
    const double scale = std::min(free.width() * kPieFill / (2.0 * m_pieHorizontal),
                                  free.height() * kPieFill / (2.0 * m_pieVertical));
    const QSizeF size(2.0 * m_pieHorizontal * scale, 2.0 * m_pieVertical * scale);
    return QRectF(free.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

std::optional<Chart::Hit> Chart::hitAt(const QPoint& position) const
{
    if (m_kind == SeriesKind::Pie) {
        const int s = pieSeries();
        const QRectF ellipse = pieRect();
        if (s < 0 || ellipse.isEmpty())
            return std::nullopt;
        // The click is scaled into the unit circle, so the test works for any ellipse; a click
        // outside the ellipse hits nothing.
        const double dx = (position.x() - ellipse.center().x()) / (ellipse.width() / 2);
        const double dy = (position.y() - ellipse.center().y()) / (ellipse.height() / 2);
        if (dx * dx + dy * dy > 1)
            return std::nullopt;
        // y is negated because screen y grows downward, so the angle runs counterclockwise from
        // three o'clock, as QPainter::drawPie's angles do.
        double angle = std::atan2(-dy, dx) * 180 / std::numbers::pi;
        if (angle < 0)
            angle += kDegreesPerTurn;
        const auto slices = slicesOf(points(s), pageWindow(), m_otherBelow, m_otherText);
        double sum = 0;
        for (const Slice& slice : slices)
            sum += std::max(slice.point.value, 0.0);
        double start = 0;
        for (const Slice& slice : slices) {
            // Slices are walked with drawPie's spans, and negative values take no angle. A click
            // in the gathered slice hits no point.
            const double span = sum > 0 ? std::max(slice.point.value, 0.0) / sum * kDegreesPerTurn : 0;
            if (angle >= start && angle < start + span)
                return slice.index < 0 ? std::nullopt : std::optional<Hit>(Hit{s, slice.index});
            start += span;
        }
        return std::nullopt;
    }
    const auto qtSeries = m_chart->series();
    const std::vector<int> active = activeSeries();
    const PageWindow window = pageWindow();
    if (qtSeries.isEmpty() || active.empty() || window.count == 0)
        return std::nullopt;
    // The position in chart values along the first Qt series; its x rounded is the category index.
    const QPointF value = m_chart->mapToValue(position, qtSeries.front());
    const int index = int(std::lround(value.x()));
    // Below zero on the value axis is under the bars and hits nothing.
    if (index < 0 || index >= window.count || std::abs(value.x() - index) > 0.5 || value.y() < 0)
        return std::nullopt;
    const auto valueOf = [&](int s) { return shownValues(s)[size_t(index)]; };
    const int point = window.first + index;
    if (m_kind == SeriesKind::Bar &&
        (m_barStyle == BarStyle::Stacked || m_barStyle == BarStyle::Stacked100)) {
        double sum = 0;
        for (int s : active)
            sum += std::max(valueOf(s), 0.0);
        // For a percentage stack each value is rescaled so that the column sums to 100: values 30
        // and 10 give a factor of 2.5 and the segments 0 to 75 and 75 to 100.
        const double scale = m_barStyle == BarStyle::Stacked100 ? (sum > 0 ? 100 / sum : 0) : 1;
        double base = 0;
        // Segments are tested from the bottom upward, in the order the series are stacked.
        for (int s : active) {
            const double top = base + std::max(valueOf(s), 0.0) * scale;
            if (value.y() >= base && value.y() < top)
                return Hit{s, point};
            base = top;
        }
        return std::nullopt;
    }
    if (m_kind == SeriesKind::Bar) {                         // side by side, as None is drawn too
        const double barWidth = 0.5 / double(active.size()); // Qt's bars fill half the category
        // offset is measured from the left edge of the group of bars, at index - 0.25. With two
        // series each bar is 0.25 wide, and a click 0.1 right of the index gives an offset of 0.35
        // and so the second series.
        const double offset = value.x() - index + 0.25;
        const int k = int(std::floor(offset / barWidth));
        // A click right of the group, or above the chosen bar's value, hits nothing.
        if (offset < 0 || k < 0 || k >= int(active.size()) || value.y() > valueOf(active[size_t(k)]))
            return std::nullopt;
        return Hit{active[size_t(k)], point};
    }
    // Lines and areas: the series whose point is nearest in height.
    int best = active.front();
    // The first series wins a tie.
    for (int s : active)
        if (std::abs(valueOf(s) - value.y()) < std::abs(valueOf(best) - value.y()))
            best = s;
    return Hit{best, point};
}

void Chart::drawOverlay(QPainter& painter)
{
    // save and restore keep the overlay's font, pen and brush from reaching the rest of the view's
    // painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m_chart->font());
    // Drawn in this order: title, pie, legend, then the clicked mark over all of them.
    if (titleExtent() > 0) {
        painter.save();
        painter.setFont(m_chart->titleFont());
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, kChartMargin, m_chart->size().width(), titleExtent() - kChartMargin),
                         Qt::AlignCenter, m_title);
        painter.restore();
    }
    if (m_kind == SeriesKind::Pie)
        drawPie(painter);
    drawLegend(painter);
    drawClickedMark(painter);
    painter.restore();
}

void Chart::drawPie(QPainter& painter)
{
    const int s = pieSeries();
    const QRectF ellipse = pieRect();
    if (s < 0 || ellipse.isEmpty())
        return;
    const auto slices = slicesOf(points(s), pageWindow(), m_otherBelow, m_otherText);
    double sum = 0;
    for (const Slice& slice : slices)
        sum += std::max(slice.point.value, 0.0);
    painter.setPen(QPen(Qt::black, 1));
    // With nothing positive to share out, only the outline is drawn.
    if (sum <= 0) {
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ellipse);
        return;
    }
    constexpr int kSixteenths = 16; // QPainter measures arcs in sixteenths of a degree
    double start = 0;
    for (size_t i = 0; i < slices.size(); ++i) {
        // Each slice takes its share of 360 degrees; start and span are each rounded to sixteenths
        // on their own.
        const double span = std::max(slices[i].point.value, 0.0) / sum * kDegreesPerTurn;
        // Slices are coloured by their position, as the legend is.
        painter.setBrush(paletteColour(int(i)));
        painter.drawPie(ellipse, int(std::lround(start * kSixteenths)), int(std::lround(span * kSixteenths)));
        if (m_marksVisible && span > 0) {
            const double middle = (start + span / 2) * std::numbers::pi / 180;
            // The mark sits on the ray through the slice's middle, 12 pixels beyond the ellipse
            // sideways and 10 up or down, in a pale box sized to its text.
            const QPointF edge(ellipse.center().x() + std::cos(middle) * (ellipse.width() / 2 + 12),
                               ellipse.center().y() - std::sin(middle) * (ellipse.height() / 2 + 10));
            const QString text = valueText(slices[i].point.value);
            const QFontMetrics metrics(painter.font());
            const QRectF box(edge.x() - metrics.horizontalAdvance(text) / 2.0 - 3,
                             edge.y() - metrics.height() / 2.0, metrics.horizontalAdvance(text) + 6,
                             metrics.height());
            painter.setBrush(QColor(0xff, 0xff, 0xe1));
            painter.drawRect(box);
            painter.drawText(box, Qt::AlignCenter, text);
        }
        start += span;
    }
}

void Chart::drawLegend(QPainter& painter)
{
    if (!m_legendVisible)
        return;
    const auto items = legendItems();
    if (items.empty())
        return;
    std::vector<QString> texts;
    for (const LegendItem& item : items)
        texts.push_back(item.text);
    const QSizeF area = m_chart->size();
    // The same measure legendExtent takes, so the box fits the room the margins left.
    const auto g = legendGeometry(texts, painter.fontMetrics(), int(area.width()),
                                  m_legendPlace == LegendPlace::Right, m_legendMaxRows);
    QRectF box;
    if (m_legendPlace == LegendPlace::Top) {
        // A top legend sits centred under the title; a right one stands against the right margin,
        // centred in height.
        const double top = kChartMargin + titleExtent();
        box = QRectF((area.width() - g.width) / 2, top, g.width, g.height);
    } else {
        box =
            QRectF(area.width() - kChartMargin - g.width, (area.height() - g.height) / 2, g.width, g.height);
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(m_legendColour);
    painter.drawRect(box);
    const QFontMetrics metrics = painter.fontMetrics();
    for (size_t r = 0; r < g.rows.size(); ++r) {
        double x = box.left() + kLegendPadding;
        const double y = box.top() + kLegendPadding + double(r) * g.rowHeight;
        for (int i : g.rows[r]) {
            const QRectF marker(x, y + (g.rowHeight - kLegendMarker) / 2.0, kLegendMarker, kLegendMarker);
            painter.setBrush(items[size_t(i)].colour);
            painter.drawRect(marker);
            const QString& text = texts[size_t(i)];
            painter.drawText(
                QRectF(marker.right() + kLegendGap, y, metrics.horizontalAdvance(text) + 1, g.rowHeight),
                Qt::AlignLeft | Qt::AlignVCenter, text);
            // Advances by the width legendGeometry counted for the item.
            x += kLegendMarker + kLegendGap + metrics.horizontalAdvance(text) + kLegendItemSpacing;
        }
    }
}

void Chart::drawClickedMark(QPainter& painter)
{
    if (!m_clickedMark)
        return;
    const ClickedMark& mark = *m_clickedMark;
    // The box is centred on the mark's point, with the size the mark carries.
    const QRectF box(mark.centre.x() - mark.box.width() / 2.0, mark.centre.y() - mark.box.height() / 2.0,
                     mark.box.width(), mark.box.height());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0xff, 0xff, 0xe1));
    painter.drawRect(box);
    painter.drawText(box, Qt::AlignCenter, mark.text);
}

void Chart::renderInto(QPainter& painter, const QRect& target)
{
    // Lay the chart out at the target's size, draw it there, then give it back to the window.
    const QSizeF kept = m_chart->size();
    // rebuild and the layout's activate run at once, not queued, so axes and series are laid out
    // at the target's size before the scene is drawn.
    m_chart->resize(target.size());
    rebuild();
    if (QGraphicsLayout* layout = m_chart->layout())
        layout->activate();
    const QRectF source(QPointF(0, 0), QSizeF(target.size()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    m_chart->scene()->render(&painter, target, source, Qt::IgnoreAspectRatio);
    // The overlay works in chart coordinates from 0,0, so it is moved to the target and clipped to
    // its size.
    painter.translate(target.topLeft());
    painter.setClipRect(source);
    drawOverlay(painter);
    painter.restore();
    // The window's size and layout are restored the same way.
    m_chart->resize(kept);
    rebuild();
    if (QGraphicsLayout* layout = m_chart->layout())
        layout->activate();
}

QImage Chart::toImage(const QSize& size, const QColor& background, qreal pixelRatio)
{
    // The image is sized in device pixels and painted in logical ones: 400 by 300 at a ratio of 2
    // gives an 800 by 600 image.
    QImage image(QSize(qRound(size.width() * pixelRatio), qRound(size.height() * pixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(background);
    QPainter painter(&image);
    const QBrush keptBrush = m_chart->backgroundBrush();
    // The background is swapped only for this drawing and put back after it.
    m_chart->setBackgroundBrush(background);
    renderInto(painter, QRect(QPoint(0, 0), size));
    m_chart->setBackgroundBrush(keptBrush);
    return image;
}

// ---- page navigator -------------------------------------------------------------------------------

ChartPageNavigator::ChartPageNavigator(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const auto button = [&](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        row->addWidget(b);
        return b;
    };
    First = button("First", QStringLiteral("|<"), QStringLiteral("First page"));
    Prior = button("Prior", QStringLiteral("<"), QStringLiteral("Prior page"));
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setMinimumWidth(90);
    row->addWidget(m_text);
    Next = button("Next", QStringLiteral(">"), QStringLiteral("Next page"));
    Last = button("Last", QStringLiteral(">|"), QStringLiteral("Last page"));
    connect(First, &QToolButton::clicked, this, [this] { go(0); });
    // Prior and Next rely on setPage clamping, so Prior on the first page stays there; without a
    // chart the buttons go nowhere.
    connect(Prior, &QToolButton::clicked, this, [this] { go(m_chart ? m_chart->page() - 1 : 0); });
    connect(Next, &QToolButton::clicked, this, [this] { go(m_chart ? m_chart->page() + 1 : 0); });
    connect(Last, &QToolButton::clicked, this, [this] { go(m_chart ? m_chart->pageCount() - 1 : 0); });
    refresh();
}

void ChartPageNavigator::setChart(Chart* chart)
{
    // Drops every connection from the old chart to this navigator, so that chart's paging no
    // longer changes the text.
    if (m_chart)
        disconnect(m_chart, nullptr, this, nullptr);
    m_chart = chart;
    if (m_chart)
        connect(m_chart, &Chart::pagingChanged, this, &ChartPageNavigator::refresh);
    refresh();
}

void ChartPageNavigator::go(int page)
{
    if (!m_chart)
        return;
    m_chart->setPage(page);
    // Refreshes here as well, since setPage sends no signal when the page does not change.
    refresh();
    Q_EMIT buttonClicked();
}

QString ChartPageNavigator::pageText() const
{
    return m_text->text();
}

void ChartPageNavigator::refresh()
{
    // Without a chart the text reads page 1 of 1 and all four buttons are disabled.
    const int page = m_chart ? m_chart->page() : 0;
    const int count = m_chart ? m_chart->pageCount() : 1;
    m_text->setText(QStringLiteral("Page %1 of %2").arg(page + 1).arg(count));
    First->setEnabled(page > 0);
    Prior->setEnabled(page > 0);
    Next->setEnabled(page < count - 1);
    Last->setEnabled(page < count - 1);
}

} // namespace nalvor::chart
