// SPDX-License-Identifier: GPL-3.0-or-later
// Find and print in the flight record editor.
#include "FlightEditor.h"

#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/SelectionDialog.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

using nalvor::db::Dataset;

void TFormFlRec::lcClick()
{
    if (!FlRecFindActive) {
        TFormSel::Caller(scFindFlightRecords);
        setFindActive(true);
        // The selection dialog sets the range, filter, caption and count of a find it confirms.
        if (!FormSel || FormSel->ShowModal() != QDialog::Accepted)
            setFindActive(false);
        return;
    }
    nxTable1->cancelRange();
    nxTable1->setFilter({});
    nxTable1->setFiltered(false);
    SelectionCriteria.clear();
    setFindActive(false);
    updateCountLabel();
    setWindowTitle(m_page == 2 ? CumRecCaption : FlRecCaption);
}

void TFormFlRec::setFindActive(bool active)
{
    FlRecFindActive = active;
    MFind->setEnabled(!active);
    MAllRecords->setEnabled(active);
    lc->setChecked(active);
    lc->setText(active ? QStringLiteral("All Records") : QStringLiteral("Find Records"));
    lc->setToolTip(active ? QStringLiteral("All Records") : QStringLiteral("Find records"));
}

void TFormFlRec::prClick()
{
    if (nxTable1->state() == Dataset::State::Insert || nxTable1->state() == Dataset::State::Edit)
        nxTable1->post();
    if (windowTitle().contains(QStringLiteral("Selected"))) {
        if (FormMain)
            FormMain->Print(riFlightRecordsJAR); // the records found, as logbook pages
    } else {
        if (FormMain)
            FormMain->ButtonTHClick(scPrintFlightRecords);
    }
    // The caption goes back to every record, and so do the count, the find button and the records.
    if (FlRecFindActive)
        lcClick();
    else
        setWindowTitle(m_page == 2 ? CumRecCaption : FlRecCaption);
    raise();
}

void TFormFlRec::updateCountLabel()
{
    if (Label30)
        Label30->setText(QStringLiteral("%1 Records").arg(nxTable1->recordCount()));
}
