// SPDX-License-Identifier: GPL-3.0-or-later
// The flight record editor's cumulative-hours page: one record of the hours flown before the
// logbook began, by category.
#include "FlightEditor.h"

#include "FlightRecord.h"
#include "forms/RecordEditorParts.h"
#include "ui/DateEdit.h"
#include "ui/FieldBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using nalvor::recordParts::smallEdit;

// Builds page 2, the cumulative-hours record, as a details group above an hours group. Binder and
// nxTable1 must already exist, because the capacity, IFR and total edits are bound to the table's
// fields as soon as they are made.
QWidget* TFormFlRec::buildCumulativePage()
{
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    auto* details = new QGroupBox(QStringLiteral("Cumulative Hours"), page);
    auto* form = new QFormLayout(details);
    auto* date = new nalvor::ui::DateEdit(details);
    date->setObjectName(QStringLiteral("wwDBDateTimePicker2"));
    form->addRow(QStringLiteral("End of month/year"), date);
    wwDBCombobox1 = new QComboBox(details);
    wwDBCombobox1->setObjectName(QStringLiteral("wwDBCombobox1"));
    // Each category is listed in capitals and carries its code from categoryCode as the item's
    // data.
    for (const QString& item : nalvor::CumulativeCategoryItems)
        wwDBCombobox1->addItem(item.toUpper(), nalvor::categoryCode(item));
    wwDBCombobox1->setMaxVisibleItems(4);
    form->addRow(QStringLiteral("Category"), wwDBCombobox1);
    auto* type = new QLineEdit(details);
    type->setObjectName(QStringLiteral("TypeCum"));
    form->addRow(QStringLiteral("Type"), type);
    auto* operation = new QComboBox(details);
    operation->setObjectName(QStringLiteral("OperationCum"));
    // The item data is the value bound to S_CREW: true for single-pilot and false for multi-pilot,
    // the same as on the record page.
    operation->addItem(QStringLiteral("Single-Pilot"), true);
    operation->addItem(QStringLiteral("Multi-Pilot"), false);
    form->addRow(QStringLiteral("Operation"), operation);
    auto* remarks = new QLineEdit(details);
    remarks->setObjectName(QStringLiteral("RemarksCum"));
    form->addRow(QStringLiteral("Remarks"), remarks);
    auto* local = new QCheckBox(QStringLiteral("Local Flights"), details);
    local->setObjectName(QStringLiteral("LocalFlights"));
    form->addRow(QString(), local);
    outer->addWidget(details);

    auto* hours = new QGroupBox(QStringLiteral("Hours"), page);
    auto* grid = new QGridLayout(hours);
    // The suffix Cum ends each edit's object name. durationEdit with page 2 and placeDurationCaret
    // use that ending to tell these edits from the record page's, and the IFR edit and the totals
    // take rows 5 and 6 below them.
    addCapacityEdits(grid, hours, QStringLiteral("Cum"), 90);
    grid->addWidget(new QLabel(QStringLiteral("IFR"), hours), 5, 0);
    // Named INSTCum so that durationEntryEdits finds it for page 2, and placeDurationCaret,
    // stripping Cum, reads the INST field for it.
    QLineEdit* ifr = smallEdit(hours, QStringLiteral("INSTCum"), 90);
    grid->addWidget(ifr, 5, 1);
    Binder->bind(ifr, QStringLiteral("INST"), durationFormat(QStringLiteral("INST"), ifr));
    addDurationTotals(grid, hours, QStringLiteral("Cum"), 90, 6);
    grid->setColumnStretch(3, 1); // the width to spare goes right of the boxes, not between them
    outer->addWidget(hours);
    outer->addStretch();

    Binder->bind(date, QStringLiteral("DATE"));
    Binder->bind(wwDBCombobox1, QStringLiteral("CAT"));
    Binder->bind(type, QStringLiteral("TYPE"));
    Binder->bind(operation, QStringLiteral("S_CREW"));
    Binder->bind(remarks, QStringLiteral("REMARKS"));
    // The Local Flights box keeps its state in the TO field, given the texts LCL and a single
    // space.
    Binder->bind(local, QStringLiteral("TO"), QStringLiteral("LCL"), QStringLiteral(" "));
    return page;
}
