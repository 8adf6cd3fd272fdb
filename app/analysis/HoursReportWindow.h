// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The hours report: annual or monthly hours by capacity and class, as a table and a chart.

#include "ChartReportWindow.h"

#include <QString>

#include <array>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace nalvor {
// A cell of the hours grid: slot 13 (costs) a whole number in five places; any other slot its
// minutes as hours and minutes, or as decimal hours in seven places.
QString periodCellText(int slot, qint64 value, bool hoursAndMinutes, QChar decimalSeparator);
// The chart label of a period: the two-digit year of an annual report, else the label itself.
QString periodChartLabel(const QString& label, QChar kind);
} // namespace nalvor

// The periods the hours chart shows: how many, and the first.
extern qint32 HoursChartCount;
extern qint32 HoursChartStart;

// The annual or monthly hours report: one column per calendar year or month of StartDate..EndDate
// with the flight time, costs and total of the period, and a chart of the total hours per period.
// It computes the period table as it is created; the hours pages print it while it is open.
class TFormHrsRep : public nalvor::ChartReportWindow
{
    Q_OBJECT

public:
    explicit TFormHrsRep(QWidget* parent = nullptr);
    ~TFormHrsRep() override;

    static constexpr int kRows = 16; // the heading, then the fifteen slots
    static constexpr int kColumnWidth = 50;
    static constexpr int kRowHeight = 17;
    static constexpr int kPointsPerPage = 10;

    // What the cell of row and column shows: the period label in the heading row, else the slot.
    QString CellText(int row, int column) const;
    // Refills Series1 with Count periods from row Start of the period table.
    void CalcChart(int& Count, int& Start);
    void RzToolButton1Click(int tag) override;
    void prClick() override;

    QTableWidget* DrawGrid1 = nullptr;
    std::array<QLabel*, 15> Label{}; // Label1 .. Label15 (the third is named "label3")
    QLineEdit* Edit1 = nullptr;
    QLabel* Label20 = nullptr;

private:
    void FormCreate();
    void buildTable();
};

extern TFormHrsRep* FormHrsRep;
