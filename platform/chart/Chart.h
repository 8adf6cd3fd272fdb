// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The chart of the analysis windows and of the chart pages, over Qt Charts.
//
// The windows fill series of points (a label and a value each) and switch at run time between
// bars, areas, lines and a pie; Qt Charts has a class per kind, so the chart keeps the points
// itself and rebuilds the Qt series from them whenever the kind, the bar arrangement, the page or
// the points change. Qt Charts draws the bars, areas and lines with their axes and value labels;
// what it lacks is drawn over them here: the elliptical pie with its "other" slice, the legend
// limited to a number of rows, the title above both, and the value mark of a clicked point. The 3D view is
// kept as state (callers read and set it, printing scales its depth) but the chart is drawn flat.

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QBarCategoryAxis;
class QChart;
class QChartView;
class QValueAxis;
class QImage;
class QPainter;
class QToolButton;
class QLabel;

namespace nalvor::chart {

enum class SeriesKind
{
    Bar = 1,
    Area = 2,
    Line = 3,
    Pie = 4
};

// How the bars of several series share a category.
enum class BarStyle
{
    None = 0,      // drawn side by side: a flat chart has no depth to set the bars behind each other
    Side = 1,      // side by side
    Stacked = 2,   // on top of each other
    Stacked100 = 3 // on top of each other, as shares of the category's sum
};

struct Point
{
    QString label; // a line break staggers neighbouring labels onto two lines
    double value = 0;
};

// The points of a page: `count` points from index `first`.
struct PageWindow
{
    int first = 0;
    int count = 0;
    bool operator==(const PageWindow&) const = default;
};

// Pages of `points` points with at most `perPage` on a page (0: all on one); never fewer than one
// page, so an empty chart still has a page to show.
int pageCountFor(int points, int perPage);
// The window of a page; a page past the last is the last.
PageWindow pageWindowFor(int points, int perPage, int page);

// The value axis shows 0 to this. requested is what the window asks for; the axis grows to the
// tallest bar shown (each series' value, or the sum of the series in a stacked category, so parts
// rounded up are never clipped), runs 0-100 for shares, and never ends at or below 0.
double valueAxisMaximum(double requested, const std::vector<std::vector<double>>& shownSeries,
                        SeriesKind kind, BarStyle style);

// The legend's items flowed into rows of `width` pixels, at most maxRows rows (0: no limit); each
// row lists the indexes of its items. An item wider than the width has a row of its own.
std::vector<std::vector<int>> legendRowsFor(const std::vector<int>& itemWidths, int width, int maxRows);

// The value mark of a clicked point: its text, centred in a box of the given size at `centre`.
struct ClickedMark
{
    QPoint centre;
    QSize box;
    QString text;
};

enum class LegendPlace
{
    Top,
    Right
};

class Chart : public QWidget
{
    Q_OBJECT

public:
    explicit Chart(QWidget* parent = nullptr);
    ~Chart() override;

    // ---- series and points
    void setSeriesCount(int count);
    int seriesCount() const { return int(m_series.size()); }
    void setSeriesTitle(int series, const QString& title);
    QString seriesTitle(int series) const;
    void setSeriesColour(int series, const QColor& colour);
    // An inactive series keeps its points but is not drawn.
    void setSeriesActive(int series, bool active);
    bool seriesActive(int series) const;
    void clearSeries(int series);
    void addPoint(int series, const QString& label, double value);
    const std::vector<Point>& points(int series) const;
    // The values of a series on the page shown.
    std::vector<double> shownValues(int series) const;
    QStringList shownLabels() const;

    // ---- what is drawn
    void setKind(SeriesKind kind);
    SeriesKind kind() const { return m_kind; }
    void setBarStyle(BarStyle style);
    BarStyle barStyle() const { return m_barStyle; }
    void setMarksVisible(bool visible);
    bool marksVisible() const { return m_marksVisible; }
    void setGridVisible(bool visible);
    bool gridVisible() const { return m_gridVisible; }
    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void setTitleVisible(bool visible);
    bool titleVisible() const { return m_titleVisible; }
    void setCategoryAxisTitle(const QString& title);
    // The value axis maximum the window asks for; valueAxisMax() is what the axis shows.
    void setValueMaximum(double maximum);
    double valueAxisMax() const;

    // ---- 3D state
    void setView3D(bool on) { m_view3D = on; }
    bool view3D() const { return m_view3D; }
    void setChart3DPercent(int percent) { m_chart3DPercent = percent; }
    int chart3DPercent() const { return m_chart3DPercent; }

    // ---- paging
    void setMaxPointsPerPage(int perPage); // 0: every point on one page
    int maxPointsPerPage() const { return m_perPage; }
    int pageCount() const;
    int page() const; // from 0; the last page when the points shrank below the page shown
    void setPage(int page);
    PageWindow pageWindow() const;

    // ---- legend
    void setLegendVisible(bool visible);
    bool legendVisible() const { return m_legendVisible; }
    void setLegendPlace(LegendPlace place);
    void setLegendMaxRows(int rows); // 0: no limit
    void setLegendColour(const QColor& colour);
    QColor legendColour() const { return m_legendColour; }
    // The rows of the legend as the chart's present width lays them out.
    int legendRows() const;
    // The legend's texts in the order drawn: series titles, or for a pie its slices' labels.
    QStringList legendTexts() const;

    // ---- pie
    // The ellipse's radii in pixels at the design size; the drawn pie keeps their proportion.
    void setPieRadii(int horizontal, int vertical);
    // Values below `below` gather into one slice with this text; 0 for no such slice.
    void setPieOther(double below, const QString& text);
    // The series a pie shows: the first active one.
    int pieSeries() const;
    // The pie's slices on the page shown: labels and values, the "other" slice last.
    std::vector<Point> pieSlices() const;

    // ---- clicked point
    void setClickedMark(const std::optional<ClickedMark>& mark);
    const std::optional<ClickedMark>& clickedMark() const { return m_clickedMark; }
    struct Hit
    {
        int series = -1;
        int point = -1; // index into points(series)
    };
    // The point under a position of the widget.
    std::optional<Hit> hitAt(const QPoint& position) const;

    // ---- output
    // Draws the chart into target as it would show at the target's size.
    void renderInto(QPainter& painter, const QRect& target);
    // The chart laid out at size (pixels of the screen), drawn pixelRatio times finer.
    QImage toImage(const QSize& size, const QColor& background = Qt::white, qreal pixelRatio = 1);

    // Rebuilds what is drawn at once (changes are otherwise gathered until the event loop runs).
    void rebuildNow();

    // The Qt chart under the wrapper, for what it draws itself.
    QChart* qtChart() const;

Q_SIGNALS:
    void pointClicked(int series, int point, QPoint position, Qt::MouseButton button);
    void mouseReleased(QPoint position, Qt::MouseButton button);
    void pageChanged(int page);
    // The points, the points per page or the page changed: a navigator reads the pages again.
    void pagingChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class View;
    friend class View;

    struct SeriesData
    {
        QString title;
        QColor colour;
        bool active = true;
        std::vector<Point> points;
    };

    void scheduleRebuild();
    void rebuild();
    void buildCartesian();
    int pointCount() const;
    std::vector<int> activeSeries() const;
    QRectF pieRect() const;
    struct LegendItem
    {
        QColor colour;
        QString text;
    };
    std::vector<LegendItem> legendItems() const;
    int titleExtent() const;  // pixels the title takes above the plot
    int legendExtent() const; // pixels the legend takes from the plot (height on top, width right)
    void drawOverlay(QPainter& painter);
    void drawPie(QPainter& painter);
    void drawLegend(QPainter& painter);
    void drawClickedMark(QPainter& painter);
    QColor paletteColour(int index) const;

    View* m_view = nullptr;
    QChart* m_chart = nullptr;
    QBarCategoryAxis* m_categories = nullptr;
    QValueAxis* m_values = nullptr;
    std::vector<SeriesData> m_series;
    SeriesKind m_kind = SeriesKind::Bar;
    BarStyle m_barStyle = BarStyle::Stacked;
    bool m_marksVisible = false;
    bool m_gridVisible = false;
    QString m_title;
    bool m_titleVisible = false;
    QString m_categoryTitle;
    double m_requestedMax = 0;
    bool m_view3D = false;
    int m_chart3DPercent = 15;
    int m_perPage = 0;
    int m_page = 0;
    bool m_legendVisible = false;
    LegendPlace m_legendPlace = LegendPlace::Right;
    int m_legendMaxRows = 0;
    QColor m_legendColour = QColor(0xc0, 0xc0, 0xc0);
    int m_pieHorizontal = 220;
    int m_pieVertical = 95;
    double m_otherBelow = 0;
    QString m_otherText;
    std::optional<ClickedMark> m_clickedMark;
    bool m_rebuildPending = false;
};

// First, prior, next and last page of a chart, with "Page n of m" between them.
class ChartPageNavigator : public QWidget
{
    Q_OBJECT

public:
    explicit ChartPageNavigator(QWidget* parent = nullptr);

    void setChart(Chart* chart);
    // Reads the chart's page and page count again.
    void refresh();
    QString pageText() const;

    QToolButton *First = nullptr, *Prior = nullptr, *Next = nullptr, *Last = nullptr;

Q_SIGNALS:
    void buttonClicked();

private:
    void go(int page);

    Chart* m_chart = nullptr;
    QLabel* m_text = nullptr;
};

} // namespace nalvor::chart
