// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

// The date-range selection of the report launchers; created at start-up and kept for the run.
class TFormDatSel : public QDialog
{
    Q_OBJECT

public:
    explicit TFormDatSel(QWidget* parent = nullptr);
};

extern TFormDatSel* FormDatSel;
