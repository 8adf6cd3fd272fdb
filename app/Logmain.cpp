// SPDX-License-Identifier: GPL-3.0-or-later
#include "Logmain.h"

#include "Loglib.h"

#include <QLabel>

TFormMain* FormMain = nullptr;

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Nalvor Main Menu"));
    auto* title = new QLabel(QStringLiteral("Nalvor"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Arial"), 18, QFont::Bold);
    title->setFont(font);
    setCentralWidget(title);
    resize(435, 339);
}

TFormMain::~TFormMain()
{
    // The settings file outlives every other form that saves its position.
    delete IniFile;
    IniFile = nullptr;
}
