// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The report dates dialog: the period an hours, types or check-flights report covers.

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace nalvor::ui {
class DateEdit;
}

// 5 when the check-flights window asks for find dates, 8 for print dates; set by TFormDatSel::Caller.
extern quint8 DatSelCaller;
// The dialog asks for the print output of the open hours or types window instead of dates; settled
// at every show.
extern bool DatSelPrintMode;

// The date-range selection of the report launchers; created at start-up and kept for the run. The
// opener sets the From date, shows it with ShowModal and, after OK, finds the range in StartDate and
// EndDate. While the hours or the types window is open it asks instead what to print of it (the
// table, the chart or both) and prints that on OK.
class TFormDatSel : public QDialog
{
    Q_OBJECT

public:
    explicit TFormDatSel(QWidget* parent = nullptr);
    ~TFormDatSel() override;

    static void Caller(quint8 caller);
    // QDialog::Accepted when the pilot confirmed a range.
    int ShowModal();

    void FormShow();
    void OKBtnClick();

    // The print output in print mode: 0 table only, 1 chart only, 2 table and chart.
    int printChoice() const;

    QGroupBox* DateGroup = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* RadioItems[3] = {};
    nalvor::ui::DateEdit *FDate = nullptr, *TDate = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr;
};

extern TFormDatSel* FormDatSel;
