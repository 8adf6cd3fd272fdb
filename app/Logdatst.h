// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;

namespace nalvor::ui {
class DateEdit;
}

// 5 when the check-flights window asks for find dates, 8 for print dates; set by TFormDatSel::Caller.
extern quint8 DatSelCaller;

// The date-range selection of the report launchers; created at start-up and kept for the run. The
// opener sets the From date, shows it with ShowModal and, after OK, finds the range in StartDate and
// EndDate.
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

    QGroupBox* DateGroup = nullptr;
    nalvor::ui::DateEdit *FDate = nullptr, *TDate = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr;
};

extern TFormDatSel* FormDatSel;
