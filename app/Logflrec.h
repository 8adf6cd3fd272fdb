// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

// The flight record editor; created at start-up and kept for the whole run.
class TFormFlRec : public QDialog
{
    Q_OBJECT

public:
    explicit TFormFlRec(QWidget* parent = nullptr);
};

extern TFormFlRec* FormFlRec;
