// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The instrument approaches report: the approaches flown each month, as a table and a chart.

#include "AnalysisWindow.h"

#include <QString>

#include <array>

class QLabel;
class QTableWidget;

namespace nalvor {
// A cell of the approaches grid: the aircraft count, then the simulator count lined up as a second
// column (seven blanks before a one-digit count, five before a longer one).
QString approachCellText(qint64 aircraft, qint64 simulator);
} // namespace nalvor

// The instrument-approaches window: per calendar month of the selected range, the ILS, VOR, NDB,
// SRA, PAR and GPS approaches and their total, flown in aircraft and in the simulator. It shows the
// period table it computes as it is created; the approaches page prints that table while it is open.
class TFormInsApp : public nalvor::AnalysisWindow
{
    Q_OBJECT

public:
    explicit TFormInsApp(QWidget* parent = nullptr);
    ~TFormInsApp() override;

    static constexpr int kHeadingHeight = 40;
    static constexpr int kColumnWidth = 60;

    // What the cell of row and column shows: the period label in the heading row, else the aircraft
    // and simulator counts of the row's approach kind (TOTAL their sums).
    QString CellText(int row, int column) const;

    void prClick() override;

    QTableWidget* DrawGrid1 = nullptr;
    std::array<QLabel*, 7> Label{}; // Label1 .. Label7: ILS, VOR, NDB, SRA, PAR, GPS, TOTAL

private:
    void FormCreate();
};

extern TFormInsApp* FormInsApp;
