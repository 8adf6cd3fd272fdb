// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChartReportWindow.h"

#include "chart/Chart.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace nalvor {

namespace {

// Adds a tool button to the end of the bar; its text doubles as its tooltip, and the caller keeps
// the returned pointer to wire and read it.
QToolButton* chartButton(QToolBar* bar, const char* name, const QString& text, bool checkable)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(text);
    button->setCheckable(checkable);
    bar->addWidget(button);
    return button;
}

} // namespace

ChartReportWindow::ChartReportWindow(QWidget* parent, const QString& name, int helpContext,
                                     MarkPlacement mark)
    : AnalysisWindow(parent, name, helpContext), m_mark(std::move(mark))
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    body()->addWidget(PageControl1, 1);

    MFTable = new QAction(QStringLiteral("Table"), this);
    MFTable->setObjectName(QStringLiteral("MFTable"));
    MFChart = new QAction(QStringLiteral("Chart"), this);
    MFChart->setObjectName(QStringLiteral("MFChart"));
    // The window opens on its first tab, the table, where only "Chart" is offered, as
    // PageControl1Change would set it.
    MFTable->setEnabled(false);
    // The new items go into the menu bar's first menu ahead of Print1, with a separator between
    // them and Print1.
    QMenu* file = MainMenu1->actions().front()->menu();
    file->insertActions(Print1, {MFTable, MFChart});
    file->insertSeparator(Print1);
    // Tab indices 0 and 1 assume the table tab is added before addChartTab adds the chart tab.
    connect(MFTable, &QAction::triggered, this, [this] { MFTableChartClick(0); });
    connect(MFChart, &QAction::triggered, this, [this] { MFTableChartClick(1); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
}

void ChartReportWindow::addChartTab(int seriesCount)
{
    auto* page = new QWidget(PageControl1);
    auto* column = new QVBoxLayout(page);
    ChartToolBar = new QToolBar(page);
    ChartToolBar->setObjectName(QStringLiteral("ChartToolBar"));
    RzToolButton1 = chartButton(ChartToolBar, "RzToolButton1", QStringLiteral("Bar"), false);
    RzToolButton2 = chartButton(ChartToolBar, "RzToolButton2", QStringLiteral("Area"), false);
    RzToolButton3 = chartButton(ChartToolBar, "RzToolButton3", QStringLiteral("Line"), false);
    RzToolButton4 = chartButton(ChartToolBar, "RzToolButton4", QStringLiteral("Pie"), false);
    ChartToolBar->addSeparator();
    RzToolButton5 = chartButton(ChartToolBar, "RzToolButton5", QStringLiteral("3D"), true);
    RzToolButton6 = chartButton(ChartToolBar, "RzToolButton6", QStringLiteral("Horizontal grid"), true);
    RzToolButton7 = chartButton(ChartToolBar, "RzToolButton7", QStringLiteral("Labels"), true);
    // The 3D toggle starts checked to match setView3D(true) on the new chart.
    RzToolButton5->setChecked(true);
    const std::pair<QToolButton*, int> kinds[] = {
        {RzToolButton1, 1}, {RzToolButton2, 2}, {RzToolButton3, 3}, {RzToolButton4, 4}};
    // Buttons 1 to 4 pass chart types 1 to 4 to RzToolButton1Click; kind is copied by an
    // init-capture because C++17 cannot capture a structured binding by name.
    for (const auto& [button, kind] : kinds)
        connect(button, &QToolButton::clicked, this, [this, kind = kind] { RzToolButton1Click(kind); });
    connect(RzToolButton5, &QToolButton::clicked, this, &ChartReportWindow::RzToolButton5Click);
    connect(RzToolButton6, &QToolButton::clicked, this, &ChartReportWindow::RzToolButton6Click);
    connect(RzToolButton7, &QToolButton::clicked, this, &ChartReportWindow::RzToolButton7Click);

    Chart = new chart::Chart(page);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setMinimumSize(560, 320);
    Chart->setSeriesCount(seriesCount);
    Chart->setView3D(true);
    // A click on a point shows the value mark and the release takes it away, so the mark stays
    // only while the button is held; turning a chart page also clears it.
    connect(Chart, &chart::Chart::pointClicked, this, &ChartReportWindow::ChartClickSeries);
    connect(Chart, &chart::Chart::mouseReleased, this, &ChartReportWindow::ChartMouseUp);
    ChartPageNavigator1 = new chart::ChartPageNavigator(page);
    ChartPageNavigator1->setObjectName(QStringLiteral("ChartPageNavigator1"));
    ChartPageNavigator1->setChart(Chart);
    connect(ChartPageNavigator1, &chart::ChartPageNavigator::buttonClicked, this,
            &ChartReportWindow::ChartPageNavigator1ButtonClicked);

    column->addWidget(ChartToolBar);
    column->addWidget(Chart, 1);
    auto* navigatorRow = new QHBoxLayout;
    navigatorRow->addStretch(1);
    navigatorRow->addWidget(ChartPageNavigator1);
    navigatorRow->addStretch(1);
    column->addLayout(navigatorRow);
    // Added after the table tab, this page is tab 1, the index MFChart selects.
    PageControl1->addTab(page, QStringLiteral("&Chart"));
}

void ChartReportWindow::PageControl1Change()
{
    // Index 0 is the table tab: there "Chart" is enabled and "Table" disabled, and the reverse
    // holds on the chart tab.
    const bool table = PageControl1->currentIndex() == 0;
    MFChart->setEnabled(table);
    MFTable->setEnabled(!table);
}

void ChartReportWindow::MFTableChartClick(int tab)
{
    // Choosing the tab that shows already changes nothing, so the handler runs here in any case.
    const QSignalBlocker quiet(PageControl1);
    PageControl1->setCurrentIndex(tab);
    PageControl1Change();
}

void ChartReportWindow::RzToolButton5Click()
{
    // A checkable button has already toggled when clicked is emitted, so its checked state is the
    // new setting.
    Chart->setView3D(RzToolButton5->isChecked());
}

void ChartReportWindow::RzToolButton6Click()
{
    Chart->setGridVisible(RzToolButton6->isChecked());
}

void ChartReportWindow::RzToolButton7Click()
{
    Chart->setMarksVisible(RzToolButton7->isChecked());
}

void ChartReportWindow::ChartClickSeries(int series, int point, QPoint position, Qt::MouseButton button)
{
    // Only the left button shows a mark; ChartMouseUp likewise clears it only on a left release.
    if (button != Qt::LeftButton)
        return;
    const chart::Point& clicked = Chart->points(series).at(size_t(point));
    // Example: label " Jan ", value 12.6 and series "ILS" with an empty suffix give "Jan" on the
    // first line and "13 ILS" on the second; std::llround rounds halves away from zero.
    QString text = clicked.label.trimmed() + QLatin1Char('\n') +
                   QString::number(std::llround(clicked.value)) + QLatin1Char(' ') +
                   Chart->seriesTitle(series) + m_mark.suffix;
    // The mark is as wide as its widest line in the chart's font, plus 10 pixels of padding.
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = std::max(width, Chart->fontMetrics().horizontalAdvance(line));
    // The lift follows the chart's 3D state at the moment of the click.
    const int above = Chart->view3D() ? m_mark.above3D : m_mark.aboveFlat;
    Chart->setClickedMark(
        chart::ClickedMark{position - QPoint(0, above), QSize(width + 10, m_mark.height), std::move(text)});
}

void ChartReportWindow::ChartMouseUp(QPoint, Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        clearClickedMark();
}

void ChartReportWindow::ChartPageNavigator1ButtonClicked()
{
    clearClickedMark();
}

void ChartReportWindow::clearClickedMark()
{
    Chart->setClickedMark(std::nullopt);
}

} // namespace nalvor
