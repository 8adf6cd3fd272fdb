// SPDX-License-Identifier: GPL-3.0-or-later
// The duration edits of the flight record editor: the day and night minutes of each capacity, their
// totals and the IFR minutes, shown and parsed in the duration form of the settings through an edit
// mask, and the caret placed for overtyping the hours.
#include "FlightEditor.h"
#include "forms/FormErrors.h"

#include "FlightRecord.h"
#include "Formats.h"
#include "forms/RecordEditorParts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "ui/EditMask.h"
#include "ui/FieldBinder.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

using nalvor::Minutes;
using nalvor::db::Dataset;

using namespace nalvor::recordParts;

QLineEdit* TFormFlRec::durationEdit(const QString& field, int page) const
{
    return findChild<QLineEdit*>(field.toUpper() + (page == 2 ? QStringLiteral("Cum") : QString()));
}

nalvor::ui::FieldFormat TFormFlRec::durationFormat(const QString& field, QLineEdit* edit) const
{
    return durationFieldFormat(*nxTable1, field, edit, FlRecGridPage);
}

void TFormFlRec::addCapacityEdits(QGridLayout* grid, QWidget* box, const QString& suffix, int width)
{
    nalvor::recordParts::addCapacityEdits(grid, box, *Binder, *nxTable1, suffix, width, FlRecGridPage);
}

void TFormFlRec::addDurationTotals(QGridLayout* grid, QWidget* box, const QString& suffix, int width, int row)
{
    nalvor::recordParts::addDurationTotals(grid, box, *Binder, *nxTable1, suffix, width, row, FlRecGridPage);
}

QList<QLineEdit*> TFormFlRec::durationEntryEdits(int page) const
{
    QList<QLineEdit*> edits;
    for (const QString& field : nalvor::CapacityFields)
        edits << durationEdit(field, page);
    edits << findChild<QLineEdit*>(page == 2 ? QStringLiteral("INSTCum") : QStringLiteral("Ain"));
    edits.removeAll(nullptr);
    return edits;
}

void TFormFlRec::SetTimeFormat(int mode)
{
    const QString mask = durationEntryMask(mode == 0 ? 2 : 4);
    for (QLineEdit* edit : durationEntryEdits(mode == 0 ? 0 : 2))
        edit->setProperty("durationMask", mask);
    if (Binder)
        Binder->redisplay();
}

// The caret waits before the first hour digit, so that typing overwrites the hours; while a record is
// inserted or edited a zero shows all its digits, with the caret after the first.
void TFormFlRec::placeDurationCaret(QLineEdit* edit)
{
    if (edit->inputMask().isEmpty() || edit->isReadOnly())
        return;
    if (nxTable1->state() != Dataset::State::Insert && nxTable1->state() != Dataset::State::Edit) {
        // Browsing: the text stays as it is (a change would start an amendment), the caret goes
        // before the first hour digit all the same, so that typing overwrites the hours.
        const QString shown = edit->displayText();
        const auto digit = std::find_if(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); });
        edit->setCursorPosition(digit == shown.end() ? 0 : int(digit - shown.begin()));
        return;
    }
    const int page = edit->objectName().endsWith(QStringLiteral("Cum")) ? 2 : 0;
    const QString field = edit->objectName() == QLatin1String("Ain")
                              ? QStringLiteral("INST")
                              : edit->objectName().remove(QStringLiteral("Cum"));
    const qint64 v = Minutes::fromStored(nxTable1->value(field).toDouble()).count();
    const QChar separator = TimeInHHMM ? QLatin1Char(':') : nalvor::Formats().decimalSeparator;
    if (v == 0) {
        const QString zeros = page == 2 ? QStringLiteral("0000") : QStringLiteral("00");
        edit->setText(zeros + separator + (TimeInHHMM ? QStringLiteral("00") : QStringLiteral("0")));
        edit->setCursorPosition(1);
        return;
    }
    edit->setCursorPosition(v < 600 ? page + 1 : v < 6000 ? page : v < 60000 ? 1 : 0);
}
