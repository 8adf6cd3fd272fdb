// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator sessions editor's record workflow: a new session and its copy of the previous one,
// the checks before a session is saved, the notices after, deleting and cancelling, the total time
// and the hand-over to the print selection.
#include "SimulatorEditor.h"
#include "forms/FormErrors.h"

#include "Formats.h"
#include "forms/RecordEditorParts.h"
#include "forms/SaveQuestions.h"
#include "forms/SharedState.h"
#include "printing/SelectionDialog.h"
#include "ui/DateEdit.h"
#include "ui/FieldBinder.h"
#include "ui/Messages.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using nalvor::db::Dataset;

namespace {

// The counts a new session starts from; the duration stays empty until the pilot gives one.
const QStringList kZeroedCounts = {QStringLiteral("DTO"),  QStringLiteral("DLDG"), QStringLiteral("NTO"),
                                   QStringLiteral("NLDG"), QStringLiteral("ILS1"), QStringLiteral("VOR"),
                                   QStringLiteral("NDB"),  QStringLiteral("SRA"),  QStringLiteral("PAR"),
                                   QStringLiteral("GPS"),  QStringLiteral("ILS2"), QStringLiteral("ILS3")};

void info(const QString& text)
{
    nalvor::ui::showInformation(text);
}

} // namespace

void TFormSim::ShowTotalTime()
{
    Edit1->setText(FormatMinutes(SimulatorTotals(u'S')));
}

void TFormSim::DataSource1StateChange()
{
    // Save and Cancel stay enabled while browsing: text typed into an edit reaches the session only
    // when the edit is left, and Save with the caret still in the edit must save it.
    const bool inserting = nxTable1->state() == Dataset::State::Insert;
    ActionCopy->setEnabled(inserting);
    CopyBtn->setEnabled(inserting);
    switch (nxTable1->state()) {
    case Dataset::State::Insert:
        setWindowTitle(QStringLiteral("New Record"));
        break;
    case Dataset::State::Browse:
        setWindowTitle(SimCaption);
        break;
    case Dataset::State::Edit:
    case Dataset::State::Inactive:
        break;
    }
}

void TFormSim::nxTable1BeforeInsert(Dataset& ds)
{
    if (m_page != 0)
        throw nalvor::ui::SilentAbort(); // the table page only shows sessions
    if (!ds.isEmpty()) {
        PreviousSession.DATE = ds.value(QStringLiteral("DATE")).toDate();
        PreviousSession.TYPE = ds.value(QStringLiteral("TYPE")).toString();
        PreviousSession.CODE = ds.value(QStringLiteral("CODE")).toString();
        PreviousSession.TEST = ds.value(QStringLiteral("TEST")).toString();
    }
}

void TFormSim::nxTable1NewRecord(Dataset& ds)
{
    m_settingDefaults = true;
    for (const QString& field : kZeroedCounts)
        ds.setValue(field, 0);
    ds.setValue(QStringLiteral("CAT"), QStringLiteral("SIM"));
    ds.setValue(QStringLiteral("INS"), false);
    ds.setValue(QStringLiteral("I_A"), true);
    m_settingDefaults = false;
}

void TFormSim::nxTable1FieldChange(Dataset&, const QString& field)
{
    if (m_settingDefaults)
        return;
    const QString name = field.toUpper();
    if (name == QLatin1String("DATE"))
        m_dateChanged = true;
    else if (nalvor::ApproachNames.contains(name))
        m_approachesChanged = true;
}

void TFormSim::nxTable1BeforePost(Dataset& ds)
{
    if (SimRecordMode == 2)
        ConfirmAmendment(ds);
    if (AppBox->isVisible())
        AppBoxExit();
    if (!ds.value(QStringLiteral("DATE")).toDate().isValid())
        throw EMessage(QStringLiteral("Please enter the Session date."));
    if (ds.value(QStringLiteral("TYPE")).toString().isEmpty())
        throw EMessage(QStringLiteral("Please enter the Simulator type."));
    if (ds.value(QStringLiteral("DUR")).toInt() == 0)
        throw EMessage(QStringLiteral("Please enter the Session duration"));
}

void TFormSim::nxTable1AfterPost(Dataset&)
{
    if (SimRecordMode == 1 && ConfirmSaved) {
        info(QStringLiteral("Record added to Logbook."));
        setWindowTitle(SimCaption);
    } else if (SimRecordMode == 2) {
        info(QStringLiteral("Record details amended."));
    }
    ShowTotalTime();
    SimRecordMode = 0;
    updateCountLabel();
    DataChanged = true;
}

// A deletion is no saved record (DataChanged stays), but the count and the total drop at once.
void TFormSim::nxTable1AfterDelete(Dataset& ds)
{
    RecordEditor::nxTable1AfterDelete(ds);
    ShowTotalTime();
    updateCountLabel();
}

void TFormSim::nxTable1BeforeCancel(Dataset&)
{
    confirmNewRecordCancel();
}

void TFormSim::nxTable1AfterCancel(Dataset& ds)
{
    RecordEditor::nxTable1AfterCancel(ds);
    setWindowTitle(SimCaption);
}

void TFormSim::CopyBtnClick()
{
    if (nxTable1->state() != Dataset::State::Insert)
        return;
    nxTable1->setValue(QStringLiteral("DATE"), PreviousSession.DATE);
    nxTable1->setValue(QStringLiteral("TYPE"), PreviousSession.TYPE);
    nxTable1->setValue(QStringLiteral("CODE"), PreviousSession.CODE);
    nxTable1->setValue(QStringLiteral("TEST"), PreviousSession.TEST);
    wwDate->setFocus();
}

void TFormSim::prClick()
{
    if (nxTable1->state() == Dataset::State::Insert || nxTable1->state() == Dataset::State::Edit)
        nxTable1->post();
    // The selection starts from the first dated session.
    nxTable1->first();
    while (!nxTable1->isEmpty() && !nxTable1->value(QStringLiteral("DATE")).toDate().isValid() &&
           nxTable1->currentRow() < nxTable1->recordCount() - 1)
        nxTable1->next();
    if (nxTable1->isEmpty())
        return;
    TFormSel::Caller(scPrintSimulatorRecords);
    if (FormSel) {
        FormSel->ShowModal();
        FormSel->hide();
    }
    ShowTotalTime();
}

void TFormSim::FormClose()
{
    if (m_dateChanged) {
        m_dateChanged = false;
        runRecordCommand([] { UpdateFirstDate(); });
    }
}
