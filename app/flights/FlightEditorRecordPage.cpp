// SPDX-License-Identifier: GPL-3.0-or-later
// The flight record editor's record page: one flight, its details, hours, take-offs and landings and
// the approaches group, which writes the approach counts into the remarks.
#include "FlightEditor.h"
#include "forms/FormErrors.h"

#include "FlightRecord.h"
#include "Formats.h"
#include "forms/RecordEditorParts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "ui/DateEdit.h"
#include "ui/EditMask.h"
#include "ui/FieldBinder.h"
#include "ui/Messages.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

using nalvor::db::Dataset;
using namespace nalvor::recordParts;

// The groups are built in tab order; the details are bound once the whole page stands.
QWidget* TFormFlRec::buildRecordPage()
{
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    outer->addWidget(buildFlightDetails(page));
    auto* lower = new QHBoxLayout;
    lower->addWidget(buildFlightHours(page));
    lower->addWidget(buildMiscData(page));
    lower->addWidget(buildApproaches(page));
    lower->addStretch();
    outer->addLayout(lower);
    outer->addStretch();
    // Binding waits until the whole page stands because bindFlightDetails binds and connects
    // DBEdit9, which buildFlightHours creates; bound any earlier, it would use a null pointer.
    bindFlightDetails();
    return page;
}

// Creates the detail controls unbound. bindFlightDetails finds the date, type, remarks and cost
// edits again by these object names, so a name changed here must be changed there too.
QGroupBox* TFormFlRec::buildFlightDetails(QWidget* page)
{
    auto* details = new QGroupBox(QStringLiteral("Flight Details"), page);
    auto* grid = new QGridLayout(details);
    auto* date = new nalvor::ui::DateEdit(details);
    date->setObjectName(QStringLiteral("wwDBDateTimePicker1"));
    date->setMinimumWidth(120);
    wwDBLookupCombo2 = lookupCombo(details, QStringLiteral("wwDBLookupCombo2"));
    wwDBLookupCombo3 = lookupCombo(details, QStringLiteral("wwDBLookupCombo3"));
    DBEdit5 = smallEdit(details, QStringLiteral("DBEdit5"), 60);
    DBEdit6 = smallEdit(details, QStringLiteral("DBEdit6"), 60);
    for (QLineEdit* time : {DBEdit5, DBEdit6})
        time->setPlaceholderText(QStringLiteral("HH:MM"));
    wwDBLookupCombo1 = lookupCombo(details, QStringLiteral("wwDBLookupCombo1"));
    auto* type = new QLineEdit(details);
    type->setObjectName(QStringLiteral("DBEdit7"));
    // The type is only shown, never typed; bindFlightDetails also marks it read-only in the
    // binder.
    type->setReadOnly(true);
    wwDBComboBox2 = new QComboBox(details);
    wwDBComboBox2->setObjectName(QStringLiteral("wwDBComboBox2"));
    wwDBComboBox2->addItem(QStringLiteral("Single-pilot"), true);
    wwDBComboBox2->addItem(QStringLiteral("Multi-pilot"), false);
    wwDBLookupCombo4 = lookupCombo(details, QStringLiteral("wwDBLookupCombo4"));
    auto* remarks = new QLineEdit(details);
    remarks->setObjectName(QStringLiteral("DBEdit8"));
    auto* cost = smallEdit(details, QStringLiteral("DBEdit10"), 90);

    layOutFlightDetails(grid, {date, wwDBComboBox2, wwDBLookupCombo2, DBEdit5, wwDBLookupCombo3, DBEdit6,
                               wwDBLookupCombo1, type, wwDBLookupCombo4, cost, remarks});
    return details;
}

void TFormFlRec::bindFlightDetails()
{
    Binder->bind(findChild<nalvor::ui::DateEdit*>(QStringLiteral("wwDBDateTimePicker1")),
                 QStringLiteral("DATE"));
    for (const auto& [combo, field] :
         {std::pair{wwDBLookupCombo2, "FROM"}, std::pair{wwDBLookupCombo3, "TO"},
          std::pair{wwDBLookupCombo1, "REGIST"}, std::pair{wwDBLookupCombo4, "CAPT"}})
        Binder->bind(combo, QString::fromLatin1(field), true);
    for (const auto& [edit, field] : {std::pair{DBEdit5, "DEP"}, std::pair{DBEdit6, "ARR"}}) {
        // Both time edits share one mask, and each gets a clock-time format made from its own
        // edit.
        edit->setInputMask(nalvor::ui::qtInputMask(u"!00:00;1;_"));
        Binder->bind(edit, QString::fromLatin1(field), clockTimeFormat(edit));
    }
    // Finishing either time recomputes the duration label; timeEdited reads DEP and ARR from the
    // table, so it uses both times as bound, not just the one edited.
    connect(DBEdit5, &QLineEdit::editingFinished, this, &TFormFlRec::timeEdited);
    connect(DBEdit6, &QLineEdit::editingFinished, this, &TFormFlRec::timeEdited);
    auto* type = findChild<QLineEdit*>(QStringLiteral("DBEdit7"));
    Binder->bind(type, QStringLiteral("TYPE"));
    Binder->setReadOnly(type);
    Binder->bind(wwDBComboBox2, QStringLiteral("S_CREW"));
    Binder->bind(findChild<QLineEdit*>(QStringLiteral("DBEdit8")), QStringLiteral("REMARKS"));
    Binder->bind(findChild<QLineEdit*>(QStringLiteral("DBEdit10")), QStringLiteral("COST"), costFormat());
    Binder->bind(DBEdit9, QStringLiteral("I_A"));
    // One character: Y or N.
    DBEdit9->setMaxLength(1);
    // Only typing opens the group, not a value the binder displays. A Y in either case shows it,
    // focusing the last count if the last duration edit focused was the IFR one, or the first
    // count otherwise.
    connect(DBEdit9, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
            ShowApproaches(m_lastDurationWasIfr);
    });
}

// The capacity edits come first, then the totals in row 5, the IFR edit named Ain in row 6
// (placeDurationCaret maps Ain to INST), the approach flag in row 7 and the duration label in row
// 8.
QGroupBox* TFormFlRec::buildFlightHours(QWidget* page)
{
    auto* hours = new QGroupBox(QStringLiteral("Flight Hours"), page);
    auto* grid = new QGridLayout(hours);
    addCapacityEdits(grid, hours, QString(), 70);
    addDurationTotals(grid, hours, QString(), 70, 5);
    grid->addWidget(new QLabel(QStringLiteral("IFR"), hours), 6, 0);
    QLineEdit* ifr = smallEdit(hours, QStringLiteral("Ain"), 70);
    grid->addWidget(ifr, 6, 1);
    Binder->bind(ifr, QStringLiteral("INST"), durationFormat(QStringLiteral("INST"), ifr));
    grid->addWidget(new QLabel(QStringLiteral("Instr. App. (Y/N)"), hours), 7, 0);
    DBEdit9 = smallEdit(hours, QStringLiteral("DBEdit9"), 40);
    grid->addWidget(DBEdit9, 7, 1);
    DurationLabel = new QLabel(hours);
    DurationLabel->setObjectName(QStringLiteral("DurationLabel"));
    grid->addWidget(DurationLabel, 8, 0, 1, 3);
    // The empty row 9 takes the spare height, so the rows above stay packed at the top.
    grid->setRowStretch(9, 1);
    return hours;
}

QGroupBox* TFormFlRec::buildMiscData(QWidget* page)
{
    return miscDataGroup(page, *Binder, FlRecGridPage);
}

QGroupBox* TFormFlRec::buildApproaches(QWidget* page)
{
    // Kept in AppBox so that focusMoved, ShowApproaches and ApproachesExit can show and hide it.
    AppBox = approachesGroup(page, *Binder, 1);
    return AppBox;
}

void TFormFlRec::timeEdited()
{
    // The edit reports its text as finished when the caret leaves it, which may be after a save
    // with the caret inside it: a record saved shows no duration, nor keeps one for the next post.
    if (nxTable1->state() != Dataset::State::Insert && nxTable1->state() != Dataset::State::Edit)
        return;
    // CalcHours also sets FlRecCalcDuration; the label is left empty when either time is missing.
    DurationLabel->setText(CalcHours(nxTable1->value(QStringLiteral("DEP")).toString(),
                                     nxTable1->value(QStringLiteral("ARR")).toString()));
}

// ---- the approach group ---------------------------------------------------------------------------

nalvor::ApproachCounts TFormFlRec::approachCounts() const
{
    return approachCountsOf(*nxTable1);
}

// Shows the group and focuses DBEdit26 when asked for the last count, or DBEdit21 otherwise; if
// that edit is not found, focus stays where it is.
void TFormFlRec::ShowApproaches(bool focusLastCount)
{
    AppBox->show();
    auto* target =
        findChild<QLineEdit*>(focusLastCount ? QStringLiteral("DBEdit26") : QStringLiteral("DBEdit21"));
    if (target)
        target->setFocus();
}

void TFormFlRec::focusMoved(QWidget* from, QWidget* to)
{
    // Does nothing before the group is built or while the editor is hidden.
    if (!AppBox || !isVisible())
        return;
    colourFocus(this, from, to);
    const bool wasInGroup = from && AppBox->isAncestorOf(from);
    const bool nowInGroup = to && AppBox->isAncestorOf(to);
    if (!wasInGroup && nowInGroup) {
        // Entering the group clears the changed flag and notes the counts as they stand, which
        // ApproachesExit compares against when the pilot leaves.
        FlRecApproachesChanged = false;
        m_writtenCounts = approachCounts();
    } else if (wasInGroup && !nowInGroup) {
        // Leaving the group writes the counts into the record, run as a record command.
        runRecordCommand([this] { ApproachesExit(); });
    }
    // Moving focus onto the flag of a record that has approaches shows the group again.
    if (to == DBEdit9 && nxTable1->value(QStringLiteral("I_A")).toBool())
        AppBox->show();
    // A new flight's calendar opens where the previous flight was flown.
    if (auto* picker = qobject_cast<nalvor::ui::DateEdit*>(to);
        picker && nxTable1->value(QStringLiteral("DATE")).isNull() && PreviousFlight.DATE.isValid())
        picker->calendarWidget()->setCurrentPage(PreviousFlight.DATE.year(), PreviousFlight.DATE.month());
    if (auto* edit = qobject_cast<QLineEdit*>(to)) {
        const QString name = edit->objectName().remove(QStringLiteral("Cum"));
        if (nalvor::CapacityFields.contains(name) || name == QLatin1String("Ain") ||
            name == QLatin1String("INST")) {
            // Remembered for a Y typed in DBEdit9: after the Ain edit the group opens at its last
            // count, and after a capacity edit at its first.
            m_lastDurationWasIfr = name == QLatin1String("Ain") || name == QLatin1String("INST");
            AppBox->hide();
            // After Qt's own focus handling, which selects the text on a tab and puts the caret
            // where a click landed.
            QTimer::singleShot(0, edit, [this, edit] { placeDurationCaret(edit); });
        }
    }
}

// Leaving the group: the counts go into the flag and the remarks entry, written whole or not at all.
void TFormFlRec::ApproachesExit()
{
    AppBox->hide();
    // Pending text is written into the table first, so the counts read next include a count still
    // being typed.
    Binder->commitPending();
    const bool editing =
        nxTable1->state() == Dataset::State::Insert || nxTable1->state() == Dataset::State::Edit;
    // Only a record being inserted or edited gets the counts; while browsing, the remarks stay as
    // they are.
    if (editing) {
        const nalvor::ApproachCounts counts = approachCounts();
        writeApproachCounts(*nxTable1, m_writtenCounts, counts, FlRecApproachesChanged);
        // The counts just written become the base that the next exit compares against.
        m_writtenCounts = counts;
    }
    // Cleared in either state, so a change is not carried over to the next visit to the group.
    FlRecApproachesChanged = false;
}
