// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The flight hours calculator window. It does not block the other windows; while it is the active
// window in the hours-and-minutes format the program's decimal separator is ':', whenever it is not
// the separator saved when it was opened is back in force.

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class TEsCalculator;

class TFormCalc : public QWidget
{
    Q_OBJECT

public:
    explicit TFormCalc(QWidget* owner = nullptr);
    ~TFormCalc() override;

    TEsCalculator* EsCalculator1 = nullptr;
    QLabel* Label1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copy1 = nullptr;  // "Copy To Clipboard"
    QAction* Paste1 = nullptr; // "Paste From Clipboard"
    QAction* DecimalFormat1 = nullptr;
    QAction* HoursMinutesFormat1 = nullptr;

    void Copy1Click(QAction* sender);
    void DecimalFormat1Click(QAction* sender);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    void FormClose();

    bool m_placed = false; // put at the centre of its owner as it is first shown
};

// The open calculator window; null when none is open.
extern TFormCalc* FormCalc;
