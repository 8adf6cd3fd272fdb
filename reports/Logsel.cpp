// SPDX-License-Identifier: GPL-3.0-or-later
#include "Logsel.h"

TFormSel* FormSel = nullptr;

TFormSel::TFormSel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSel"));
    setWindowTitle(QStringLiteral("Selection"));
}
