// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

// The find and print selection dialog; created at start-up and kept for the run.
class TFormSel : public QDialog
{
    Q_OBJECT

public:
    explicit TFormSel(QWidget* parent = nullptr);
};

extern TFormSel* FormSel;
