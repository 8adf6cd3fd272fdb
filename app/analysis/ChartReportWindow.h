// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the analysis windows with a table tab and a chart tab share: the tabs and the chart's controls.

#include "AnalysisWindow.h"

#include <QPoint>
#include <QString>

class QAction;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace nalvor::chart {
class Chart;
class ChartPageNavigator;
} // namespace nalvor::chart

namespace nalvor {

// What the analysis windows with a table tab and a chart tab share: the page control with the
// "Table" and "Chart" items of the File menu, and the chart tab with its type buttons (Bar, Area,
// Line, Pie), its toggles (3D, horizontal grid, labels), the chart, its page navigator and the
// value mark shown while the pilot holds the mouse on a point. A window adds its table tab, then
// calls addChartTab(), and says what happens when a chart type is chosen.
class ChartReportWindow : public AnalysisWindow
{
    Q_OBJECT

public:
    // The chart type buttons: 1 bar, 2 area, 3 line, 4 pie.
    virtual void RzToolButton1Click(int tag) = 0;
    // The menu items and the tabs: on the table tab "Chart" is offered, on the chart tab "Table".
    virtual void PageControl1Change();
    void MFTableChartClick(int tab);
    void RzToolButton5Click(); // 3D
    void RzToolButton6Click(); // horizontal grid
    void RzToolButton7Click(); // labels
    void ChartClickSeries(int series, int point, QPoint position, Qt::MouseButton button);
    void ChartMouseUp(QPoint position, Qt::MouseButton button);
    void ChartPageNavigator1ButtonClicked();

    QTabWidget* PageControl1 = nullptr;
    QAction *MFTable = nullptr, *MFChart = nullptr;
    nalvor::chart::Chart* Chart = nullptr;
    nalvor::chart::ChartPageNavigator* ChartPageNavigator1 = nullptr;
    QToolBar* ChartToolBar = nullptr;
    QToolButton *RzToolButton1 = nullptr, *RzToolButton2 = nullptr, *RzToolButton3 = nullptr,
                *RzToolButton4 = nullptr;
    QToolButton *RzToolButton5 = nullptr, *RzToolButton6 = nullptr, *RzToolButton7 = nullptr;

protected:
    // Where the value mark of a clicked point goes: its centre this many pixels above the click
    // (in the 3D view and without), and its height.
    struct MarkPlacement
    {
        int above3D;
        int aboveFlat;
        int height;
        QString suffix; // after the value and the series title
    };
    ChartReportWindow(QWidget* parent, const QString& name, int helpContext, MarkPlacement mark);

    // Builds the chart tab with seriesCount series, as the second tab.
    void addChartTab(int seriesCount);
    // Forgets the clicked point and takes its mark away.
    void clearClickedMark();

private:
    MarkPlacement m_mark;
};

} // namespace nalvor
