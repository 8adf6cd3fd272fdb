// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The hours by aircraft type: each type's hours, as a table and a chart.

#include "ChartReportWindow.h"
#include "TypeHours.h"

#include <QString>

#include <array>

class QMenu;
class QTableWidget;

namespace nalvor {
// A type's minutes as its grid cell shows them: hours and minutes with the hours in five places,
// or decimal hours.
QString typeCellText(qint64 minutes, bool hoursAndMinutes, QChar decimalSeparator);
// A column total as the grid footer shows it: hours and minutes without leading blanks, or decimal
// hours in seven places.
QString typeFooterText(qint64 minutes, bool hoursAndMinutes, QChar decimalSeparator);
} // namespace nalvor

// The bar arrangement of the types chart: 0 none, 1 side by side, 2 stacked, 3 stacked 100 %.
extern quint8 TypesMultiBar;
// The capacity the pie shows: 0 P1, 1 P1/s, 2 co-pilot, 3 dual.
extern quint8 PieCapacity;
// The column sums of the types table, in minutes.
extern std::array<qint32, nalvor::typehours::kColumnCount> TypeColumnTotals;
// The value axis maximum of the types chart, in hours.
extern float TypesChartMax;

// The hours-by-type window: the flight time of StartDate..EndDate per aircraft type, as a table
// with day and night time per capacity, IFR and total, the column totals in the footer, and a chart
// of the capacities per type.
class TFormTypes : public nalvor::ChartReportWindow
{
    Q_OBJECT

public:
    explicit TFormTypes(QWidget* parent = nullptr);
    ~TFormTypes() override;

    static constexpr int kChartSeries = 4; // P1, P1/s, co-pilot, dual
    static constexpr int kPointsPerPage = 6;
    static constexpr int kPrintPointsPerPage = 10;

    // Refills the four series with Count types from row Start of the table.
    void CalcChart(int& Count, int& Start);
    // The chart is filled when its tab shows; without types it stays empty.
    void PageControl1Change() override;
    void RzToolButton1Click(int tag) override;
    void S2Click(int tag); // bar arrangement
    void P1Click(int tag); // pie capacity
    void PopupMenu1Popup();
    void PopupMenu2Popup();
    void prClick() override;

    // The text of a footer cell (columns 1 to 10, A to J).
    QString footerText(int column) const;

    // The per-type rows the window shows.
    nalvor::TypeHours nxQuery1;
    qint32 TypeCount = 0;

    QTableWidget* wwDBGrid1 = nullptr;
    QTableWidget* wwDBGrid1Footer = nullptr;
    QMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr;

private:
    void FormCreate();
    void buildTable();
    void buildChart();
    void fillGrid();
    void showPie();
};

extern TFormTypes* FormTypes;
