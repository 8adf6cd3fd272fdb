// SPDX-License-Identifier: GPL-3.0-or-later
#include "Logdatst.h"

#include "HelpContexts.h"
#include "Loglib.h"
#include "Logsel.h"
#include "core/Clock.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

// The one date dialog of the run, or null. The destructor clears it only when the instance being
// deleted is the one it points to.
TFormDatSel* FormDatSel = nullptr;
quint8 DatSelCaller = 0;

TFormDatSel::TFormDatSel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDatSel"));
    setWindowTitle(QStringLiteral("Select Report Dates:"));
    setStyleSheet(QStringLiteral("QDialog, QGroupBox { font: bold 9pt 'Arial'; }"));
    auto* layout = new QVBoxLayout(this);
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

    // OKBtn is connected only after this call has created the three buttons. OK goes through
    // OKBtnClick, which checks the range before it accepts.
    AddReportDialogButtons(this, OKBtn, CancelBtn, HelpBtn);
    connect(OKBtn, &QPushButton::clicked, this, &TFormDatSel::OKBtnClick);
    // The position is saved under the same key in the destructor.
    RestoreFormPosition(this, QStringLiteral("FormDatSel"));
}

TFormDatSel::~TFormDatSel()
{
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
    // FormShow runs on each opening, so the To date, focus and help page are fresh each time. The
    // From date is left as the opener set it.
    FormShow();
    return nalvor::ui::execModal(*this);
}

void TFormDatSel::FormShow()
{
    SetupDatePickers(this);
    OKBtn->setFocus();
    setWindowTitle(QStringLiteral("Select Report Dates:"));
    // The report's letter is set by the opener; F1 then asks for the page the Help button shows.
    setProperty("helpContext", nalvor::help::contextForReportKind(ReportKind));
    TDate->setDate(nalvor::today());
    SetEditColors(this);
}

void TFormDatSel::OKBtnClick()
{
    // Text still being typed into an edit counts only once it is committed. Without this, date()
    // could return the previous value.
    FDate->commitTypedText();
    TDate->commitTypedText();
    const QDate from = FDate->date();
    const QDate to = TDate->date();
    // Equal dates are accepted. For example, From 10 March and To 9 March shows the warning, keeps
    // the dialog open and leaves StartDate and EndDate unchanged.
    if (to < from) {
        nalvor::ui::showWarning(QStringLiteral("\"TO\" date cannot be earlier than \"FROM\" date."), this);
        return;
    }
    StartDate = from;
    EndDate = to;
    accept();
}
