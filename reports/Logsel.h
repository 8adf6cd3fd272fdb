// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

// What the selection dialog is opened for; it decides the dialog's layout and what its OK does.
enum TSelCaller : quint8
{
    scTotalHours = 1,
    scPrintFlightRecords = 2,
    scPrintSignatureRecords = 3,
    scFindFlightRecords = 4,
    scFindCheckFlights = 5,
    scPrintSimulatorRecords = 6,
    scFindHandheldRecords = 7
};

extern TSelCaller SelCaller; // the current mode, set only by TFormSel::Caller

// The find and print selection dialog; created at start-up and kept for the run. Every opener sets
// its mode with Caller, then shows it with ShowModal.
class TFormSel : public QDialog
{
    Q_OBJECT

public:
    explicit TFormSel(QWidget* parent = nullptr);

    static void Caller(TSelCaller mode);
    // QDialog::Accepted when the pilot confirmed a selection.
    int ShowModal();
};

extern TFormSel* FormSel;
