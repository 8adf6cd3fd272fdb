// SPDX-License-Identifier: GPL-3.0-or-later
#include "Logflrec.h"

TFormFlRec* FormFlRec = nullptr;

TFormFlRec::TFormFlRec(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormFlRec"));
    setWindowTitle(QStringLiteral("Flight Records"));
}
