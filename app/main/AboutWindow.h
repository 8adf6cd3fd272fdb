// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The about box, which is also the splash screen at start-up.

#include <QDialog>

class QLabel;
class QPushButton;
class QFrame;

// The about form; at start-up it doubles as the splash screen.
class TFormAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TFormAbout(QWidget* parent = nullptr);

    // Shows the form as the start-up splash: without its OK panel and Folder button, painted at once.
    void showAsSplash();

    QLabel* Image1 = nullptr;       // the program icon
    QLabel* Label6 = nullptr;       // the data folder
    QPushButton* Button1 = nullptr; // "Folder"
    QFrame* RzPanel1 = nullptr;     // the panel of the OK button
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void Button1Click();
};

extern TFormAbout* FormAbout;
