// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Totals.h"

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

// Print options of the logbook pages that the dialog sets.
extern int PrintFontSize;       // body font size of the printed pages: 6, 7 or 8
extern quint8 PrintRecsNo;      // flight records per logbook page
extern double PrinterLeftWaste; // the printer's non-printable left margin, inches
extern bool MarginEdited;       // the pilot typed in the left-margin edit
extern bool RecsPerPageEdited;  // the pilot typed in the records-per-page edit

// The criteria of the last find or print selection of flight records, with the category group of
// the print: what the logbook pages filter by, and what their brought-forward totals count.
extern nalvor::FlightFilter SelectionFilter;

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

    QChar PrintFormat = QLatin1Char('J'); // 'J' the JAR layout, 'C' the international one
    QChar Category = QLatin1Char('T');    // 'T' total, 'F' fixed-wing, 'R' rotary
    float LeftMargin = 0.0f;              // left margin of the logbook and simulator pages, inches
};

extern TFormSel* FormSel;
