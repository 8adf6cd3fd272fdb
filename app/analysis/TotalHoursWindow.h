// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The total hours: the logbook's totals by capacity, condition and class for a selection of flights.

#include "AnalysisWindow.h"

#include <array>

class QLabel;
class QLineEdit;

// The total-hours window: the accumulators of the last CalcTotals call, each in the display edit
// numbered one above its cell (there is no edit for the unused cells 38 and 44). Its opener sets the
// caption, the record count and the selection texts; the totals page prints what it shows.
class TFormTot : public nalvor::AnalysisWindow
{
    Q_OBJECT

public:
    explicit TFormTot(QWidget* parent = nullptr);

    static constexpr int kFirstEdit = 1;
    static constexpr int kLastEdit = 58;
    // The edit numbered n (Edit1 .. Edit58), nullptr for 39 and 45 which do not exist.
    QLineEdit* edit(int n) const;

    void prClick() override;

    QLabel* Label60 = nullptr;  // record count
    QLabel* Label100 = nullptr; // selection

private:
    void FormCreate();

    std::array<QLineEdit*, kLastEdit + 1> m_edits{};
};

extern TFormTot* FormTot;
