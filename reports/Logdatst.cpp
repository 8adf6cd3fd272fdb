// SPDX-License-Identifier: GPL-3.0-or-later
#include "Logdatst.h"

// Stays null until the dialog is created; users reach it through this pointer.
TFormDatSel* FormDatSel = nullptr;

TFormDatSel::TFormDatSel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDatSel"));
    setWindowTitle(QStringLiteral("Select Dates"));
}
