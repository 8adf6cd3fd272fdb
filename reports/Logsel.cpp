// SPDX-License-Identifier: GPL-3.0-or-later
#include "Logsel.h"

#include "ui/Messages.h"

TFormSel* FormSel = nullptr;
// Total hours until the first Caller sets another mode.
TSelCaller SelCaller = scTotalHours;
int PrintFontSize = 8;
quint8 PrintRecsNo = 20;
double PrinterLeftWaste = 0.0;
bool MarginEdited = false;
bool RecsPerPageEdited = false;
nalvor::FlightFilter SelectionFilter;

TFormSel::TFormSel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSel"));
    setWindowTitle(QStringLiteral("Selection"));
}

void TFormSel::Caller(TSelCaller mode)
{
    SelCaller = mode;
}

// Shows no dialog yet: it tells the pilot the selection is unavailable and returns Rejected, so
// every opener takes its cancel path.
int TFormSel::ShowModal()
{
    // The three find modes say "Finding records"; every print and totals mode says "This
    // selection".
    const bool find = SelCaller == scFindFlightRecords || SelCaller == scFindCheckFlights ||
                      SelCaller == scFindHandheldRecords;
    nalvor::ui::showInformation(
        (find ? QStringLiteral("Finding records") : QStringLiteral("This selection")) +
        QStringLiteral(" is not available in this version of Nalvor yet."));
    return QDialog::Rejected;
}
