// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The flight hours calculator window. It does not block the other windows. Its hours-and-minutes
// format is its own: the ':' it works with is never the program's decimal separator, so no other
// window reads or shows a number differently while it is open.
//
// The window belongs to the window it was opened from: a modal editor lets it take input only as its
// own child, and it closes when that window closes.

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

    // The separator the calculator works with: ':' in the hours-and-minutes format, otherwise the
    // program's decimal separator.
    QChar separator() const;
    // Makes opener (null: none) the window the calculator belongs to and closes with.
    void setOpener(QWidget* opener);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FormCreate();
    void FormShow();

    bool m_placed = false; // put at the centre of its owner as it is first shown
};

// The open calculator window; null when none is open.
extern TFormCalc* FormCalc;

// Opens the calculator, or brings the open one back, for the window the pilot works in: the modal
// window on top when there is one, otherwise owner.
void ShowCalculator(QWidget* owner);
