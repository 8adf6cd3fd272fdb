// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The units dialog: the units the performance data of an aircraft is given in.

#include <QDialog>

class QComboBox;

// The units last chosen in the units dialog during this run, each in parentheses ("(KTS)"); empty
// until the first choice.
extern QString CapsUnit;
extern QString SpeedsUnit;

// Chooses the capacity and speed units of a performance row. A unit chosen becomes the default of
// new aircraft at once, even when the dialog is then cancelled.
class TFormUnits : public QDialog
{
    Q_OBJECT

public:
    explicit TFormUnits(QWidget* parent = nullptr);
    ~TFormUnits() override;

    // The units the lists show, in parentheses; empty when a list shows none.
    QString shownCaps() const;
    QString shownSpeeds() const;

    QComboBox* Caps = nullptr;
    QComboBox* Speeds = nullptr;

private:
    void FormCreate();
    void CapsChange(QComboBox* changed);
};

extern TFormUnits* FormUnits;
