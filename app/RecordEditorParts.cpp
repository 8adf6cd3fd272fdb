// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordEditorParts.h"

#include "FlightRecord.h"
#include "FormErrors.h"
#include "Formats.h"
#include "Loglib.h"
#include "ui/EditMask.h"
#include "ui/FieldBinder.h"
#include "ui/Messages.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace nalvor::recordParts {

// The choice follows the TimeInHHMM setting each time it is called.
DurationForm durationForm()
{
    return TimeInHHMM ? DurationForm::HoursMinutes : DurationForm::DecimalHours;
}

// A duration never written (a null field) reads as zero, as the totals read it.
QString durationText(const QVariant& value, bool blankZero)
{
    // A null value reads as 0.0 here, so it becomes zero minutes.
    const Minutes minutes = Minutes::fromStored(value.toDouble());
    // With blankZero, zero shows as an empty cell instead of a formatted zero.
    if (minutes.count() == 0 && blankZero)
        return {};
    return formatDuration(minutes, durationForm(), Formats().decimalSeparator);
}

// Empty text also counts as holding no digit.
bool holdsNoDigit(const QString& text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

QLineEdit* smallEdit(QWidget* parent, const QString& name, int width)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(width);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// Blank text stores 0. For example, " 12 " gives 12, while "-3" or "1.5" throws EMessage.
QVariant countValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok || value < 0)
        throw EMessage(QStringLiteral("Please enter a whole number."));
    return value;
}

// The mask comes from the edit's "durationMask" property. It is dropped when the text is wider
// than the mask, so a longer value can still be shown. Otherwise the text is right-justified to
// the mask width. The input mask is set only when it differs from the current one.
void fitDurationMask(QLineEdit& edit, QString& text)
{
    const QString mask = edit.property("durationMask").toString();
    const int width = ui::editMaskWidth(mask);
    const QString qtMask = mask.isEmpty() || text.size() > width ? QString() : ui::qtInputMask(mask);
    if (edit.inputMask() != qtMask)
        edit.setInputMask(qtMask);
    if (!qtMask.isEmpty())
        text = text.rightJustified(width);
}

// A masked edit counts as empty when it holds no digit, since the mask's placeholders remain in
// its text; an unmasked edit is empty when it is blank. Empty gives nullopt. A null control is
// treated as unmasked and gives an error with an empty name.
std::optional<Minutes> readDurationEntry(const QLineEdit* control, const QString& text)
{
    const bool masked = control && !control->inputMask().isEmpty();
    if (masked ? holdsNoDigit(text) : text.trimmed().isEmpty())
        return std::nullopt;
    const QString controlName = control ? control->objectName() : QString();
    if (masked && !control->hasAcceptableInput())
        throw EEditMaskError(controlName);
    const auto minutes = parseDuration(text, durationForm(), Formats().decimalSeparator);
    if (!minutes)
        throw EEditMaskError(controlName);
    // checkDurationEntry returns a message only for a duration it rejects.
    if (const auto message = checkDurationEntry(*minutes))
        throw EMessage(*message);
    return minutes;
}

QGroupBox* approachesGroup(QWidget* parent, ui::FieldBinder& binder, int digits)
{
    auto* group = new QGroupBox(QStringLiteral("Approaches"), parent);
    group->setObjectName(QStringLiteral("AppBox"));
    auto* grid = new QGridLayout(group);
    // The loop makes six columns named DBEdit21 to DBEdit26. For example, with digits 2 each edit
    // is 15 + 30 = 45 pixels wide.
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(new QLabel(ApproachRemarkNames[i], group), 0, i, Qt::AlignCenter);
        QLineEdit* edit = smallEdit(group, QStringLiteral("DBEdit%1").arg(21 + i), 15 + 15 * digits);
        edit->setMaxLength(digits);
        grid->addWidget(edit, 1, i);
        binder.bind(edit, ApproachNames[i], {.parse = countValue});
    }
    // The group starts hidden.
    group->hide();
    return group;
}

ApproachCounts approachCountsOf(const db::Dataset& record)
{
    ApproachCounts counts{};
    for (size_t i = 0; i < counts.size(); ++i)
        counts[i] = record.value(ApproachNames[int(i)]).toInt();
    return counts;
}

// When every count is zero, I_A is cleared and the written remarks are removed, whether or not
// `changed` is set. Otherwise I_A is set. Only when `changed` is set is the old entry taken out
// and the new one added, and this happens only if it fits; if it does not, the warning leaves the
// remarks untouched.
void writeApproachCounts(db::Dataset& record, const ApproachCounts& written, const ApproachCounts& counts,
                         bool changed)
{
    int sum = 0;
    for (int c : counts)
        sum += c;
    const db::Field remarks = record.fieldByName(QStringLiteral("REMARKS"));
    if (sum == 0) {
        record.setValue(QStringLiteral("I_A"), false);
        RemoveApproachRemarks(remarks, written);
        return;
    }
    record.setValue(QStringLiteral("I_A"), true);
    if (!changed)
        return;
    const QString without = removeApproachEntry(remarks.asString(), written);
    if (!approachEntryFits(without, counts)) {
        ui::showWarning(QStringLiteral("Please note that there is not enough space in the Remarks "
                                       "field for the full Instrument Approach entry."));
        return;
    }
    remarks.setValue(without);
    AddApproachRemarks(remarks, counts);
}

// The widget losing focus goes back to the default palette. The widget gaining focus gets the
// EditColor base only if it is a line edit or combo box inside the form.
void colourFocus(QWidget* form, QWidget* from, QWidget* to)
{
    if (from && form->isAncestorOf(from))
        from->setPalette(QPalette());
    if (to && form->isAncestorOf(to) && (qobject_cast<QLineEdit*>(to) || qobject_cast<QComboBox*>(to))) {
        QPalette palette = to->palette();
        palette.setColor(QPalette::Base, windowsColor(EditColor));
        to->setPalette(palette);
    }
}

// Returns true only for a ShortcutOverride event whose key combination equals the shortcut of some
// non-null action in commands.
bool isRecordShortcut(const QEvent* event, const QList<QAction*>& commands)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const QKeySequence pressed(static_cast<const QKeyEvent*>(event)->keyCombination());
    return std::any_of(commands.begin(), commands.end(),
                       [&pressed](const QAction* a) { return a && a->shortcut() == pressed; });
}

} // namespace nalvor::recordParts
