// SPDX-License-Identifier: GPL-3.0-or-later
#include "DateSelectionDialog.h"

#include "SelectionDialog.h"
#include "analysis/CheckFlightsWindow.h"
#include "analysis/HoursReportWindow.h"
#include "analysis/TypeHoursWindow.h"
#include "core/Clock.h"
#include "forms/DatePickers.h"
#include "forms/EditControls.h"
#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "forms/WindowPlacement.h"
#include "main/MainWindow.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Cleared by the destructor, so it is null whenever no dialog exists.
TFormDatSel* FormDatSel = nullptr;
// Kept until the next Caller call, so the value carries over from one show to the next.
quint8 DatSelCaller = 0;
bool DatSelPrintMode = false;

TFormDatSel::TFormDatSel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDatSel"));
    setWindowTitle(QStringLiteral("Select Report Dates:"));
    setStyleSheet(QStringLiteral("QDialog, QGroupBox { font: bold 9pt 'Arial'; }"));
    auto* layout = new QVBoxLayout(this);
    // A fixed-size constraint lets the dialog shrink and grow to whichever group FormShow leaves
    // visible.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    DateGroup = new QGroupBox(this);
    DateGroup->setObjectName(QStringLiteral("DateGroup"));
    auto* dates = new QFormLayout(DateGroup);
    FDate = new nalvor::ui::DateEdit(DateGroup);
    FDate->setObjectName(QStringLiteral("FDate"));
    TDate = new nalvor::ui::DateEdit(DateGroup);
    TDate->setObjectName(QStringLiteral("TDate"));
    dates->addRow(QStringLiteral("From"), FDate);
    dates->addRow(QStringLiteral("To"), TDate);
    layout->addWidget(DateGroup);
    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* choices = new QVBoxLayout(RadioGroup1);
    int item = 0;
    // The button index is the value printChoice returns, and OKBtnClick adds it to riHoursTable or
    // riTypesTable. The order of these three texts must therefore follow the order of those report
    // ids.
    for (const char* text : {"Table only", "Chart only", "Table and Chart"}) {
        RadioItems[item] = new QRadioButton(QString::fromLatin1(text), RadioGroup1);
        RadioItems[item]->setObjectName(QStringLiteral("RadioItem%1").arg(item));
        choices->addWidget(RadioItems[item]);
        ++item;
    }
    RadioGroup1->hide();
    layout->addWidget(RadioGroup1);

    AddReportDialogButtons(this, OKBtn, CancelBtn, HelpBtn);
    connect(OKBtn, &QPushButton::clicked, this, &TFormDatSel::OKBtnClick);
    RestoreFormPosition(this, QStringLiteral("FormDatSel"));
}

TFormDatSel::~TFormDatSel()
{
    // The global is cleared only when it points to this dialog, so destroying another instance
    // leaves it alone.
    SaveFormPosition(this, QStringLiteral("FormDatSel"));
    if (FormDatSel == this)
        FormDatSel = nullptr;
}

void TFormDatSel::Caller(quint8 caller)
{
    DatSelCaller = caller;
}

int TFormDatSel::ShowModal()
{
    // FormShow must run before the dialog opens, so the mode, title and visible group are settled
    // for this show.
    FormShow();
    return nalvor::ui::execModal(*this);
}

void TFormDatSel::FormShow()
{
    SetupDatePickers(this);
    // Print mode is recomputed at every show from whether the hours or the types window is open at
    // that moment.
    DatSelPrintMode = FormHrsRep || FormTypes;
    OKBtn->setFocus();
    // The report's letter is set by the opener; F1 then asks for the page the Help button shows.
    setProperty("helpContext", nalvor::help::contextForReportKind(ReportKind));
    RadioGroup1->setVisible(DatSelPrintMode);
    DateGroup->setVisible(!DatSelPrintMode);
    if (DatSelPrintMode) {
        setWindowTitle(QStringLiteral("Select Report Print Options:"));
        RadioItems[0]->setChecked(true);
    } else {
        // With no check-flights window the title asks for dates. With one open, caller 5 asks to
        // find flights and any other caller asks for print dates.
        setWindowTitle(!FormCheck          ? QStringLiteral("Select Report Dates:")
                       : DatSelCaller == 5 ? QStringLiteral("Find Flight Records:")
                                           : QStringLiteral("Select Report Print Dates:"));
        // The To date is reset to today at each show; the From date is left as the opener set it.
        TDate->setDate(nalvor::today());
    }
    SetEditColors(this);
}

int TFormDatSel::printChoice() const
{
    // The first checked button wins. If none is checked the table-only choice, 0, is returned.
    for (int i = 0; i < 3; ++i)
        if (RadioItems[i]->isChecked())
            return i;
    return 0;
}

void TFormDatSel::OKBtnClick()
{
    // In print mode no dates are read. The hours window takes precedence when both are open. For
    // example, with only the types window open, "Chart only" prints riTypesTable + 1.
    if (DatSelPrintMode) {
        hide();
        const TReportId base = FormHrsRep ? riHoursTable : riTypesTable;
        if (FormMain)
            FormMain->Print(TReportId(base + printChoice()));
        accept();
        return;
    }
    // Text typed but not yet committed would otherwise be ignored by date().
    FDate->commitTypedText();
    TDate->commitTypedText();
    const QDate from = FDate->date();
    const QDate to = TDate->date();
    // Equal dates pass. An earlier To date keeps the dialog open and leaves StartDate and EndDate
    // unchanged.
    if (to < from) {
        nalvor::ui::showWarning(QStringLiteral("\"TO\" date cannot be earlier than \"FROM\" date."), this);
        return;
    }
    StartDate = from;
    EndDate = to;
    accept();
}
