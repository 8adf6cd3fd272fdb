// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordEditorParts.h"

#include "EditControls.h"
#include "FlightRecord.h"
#include "FormErrors.h"
#include "Formats.h"
#include "SharedState.h"
#include "ui/AccessibleForms.h"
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
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <tuple>

namespace nalvor::recordParts {

DurationForm durationForm()
{
    return TimeInHHMM ? DurationForm::HoursMinutes : DurationForm::DecimalHours;
}

// A duration never written (a null field) reads as zero, as the totals read it.
QString durationText(const QVariant& value, bool blankZero)
{
    const Minutes minutes = Minutes::fromStored(value.toDouble());
    if (minutes.count() == 0 && blankZero)
        return {};
    return formatDuration(minutes, durationForm(), Formats().decimalSeparator);
}

QString durationEntryMask(int hourDigits)
{
    // The mask is built as "!", then hourDigits - 1 "#", then "9". With hourDigits 3, the HH:MM
    // form gives "!##9:00;1; " and decimal hours with a "." separator give "!##9.0;1; ".
    const QString hours = QStringLiteral("!") + QString(hourDigits - 1, u'#') + QStringLiteral("9");
    return TimeInHHMM ? hours + QStringLiteral(":00;1; ")
                      : hours + Formats().decimalSeparator + QStringLiteral("0;1; ");
}

bool holdsNoDigit(const QString& text)
{
    // Empty text holds no digit as well, so a blank unmasked string also counts as empty here.
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

QLineEdit* smallEdit(QWidget* parent, const QString& name, int width)
{
    // The parent owns the edit through Qt's object tree; the caller still has to place it in a
    // layout.
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(width);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

QVariant countValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    // toInt also fails for digits beyond int's range and for text such as "2.5" or "3a", so these
    // get the same message as a negative count.
    if (!ok || value < 0)
        throw EMessage(QStringLiteral("Please enter a whole number."));
    return value;
}

void fitDurationMask(QLineEdit& edit, QString& text)
{
    const QString mask = edit.property("durationMask").toString();
    const int width = ui::editMaskWidth(mask);
    // The mask is dropped when the edit has no "durationMask" or the text is wider than the mask.
    // For example, with a mask six wide, "1234:00" shows unmasked and whole.
    const QString qtMask = mask.isEmpty() || text.size() > width ? QString() : ui::qtInputMask(mask);
    // The mask is set only when it differs from the one already in place, so a display that keeps
    // the same form leaves the edit's mask alone.
    if (edit.inputMask() != qtMask)
        edit.setInputMask(qtMask);
    // Spaces are added on the left up to the mask width, so with width 6 the text "1:30" becomes "
    // 1:30" and its digits line up at the right of the mask.
    if (!qtMask.isEmpty())
        text = text.rightJustified(width);
}

std::optional<Minutes> readDurationEntry(const QLineEdit* control, const QString& text)
{
    const bool masked = control && !control->inputMask().isEmpty();
    if (masked ? holdsNoDigit(text) : text.trimmed().isEmpty())
        return std::nullopt;
    const QString controlName = control ? control->objectName() : QString();
    // masked is true only with a non-null control, so control is dereferenced here only when it
    // exists. The mask check comes before parsing, so a half-filled mask is refused as a mask
    // error.
    if (masked && !control->hasAcceptableInput())
        throw EEditMaskError(controlName);
    const auto minutes = parseDuration(text, durationForm(), Formats().decimalSeparator);
    if (!minutes)
        throw EEditMaskError(controlName);
    // The limit on a single entry is checked only after the text has parsed into minutes.
    if (const auto message = checkDurationEntry(*minutes))
        throw EMessage(*message);
    return minutes;
}

QGroupBox* approachesGroup(QWidget* parent, ui::FieldBinder& binder, int digits)
{
    auto* group = new QGroupBox(QStringLiteral("Approaches"), parent);
    group->setObjectName(QStringLiteral("AppBox"));
    auto* grid = new QGridLayout(group);
    // The loop always runs over six approaches and reads ApproachRemarkNames and ApproachNames at
    // indices 0 to 5. Captions go in row 0 and edits in row 1 of the same column.
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(new QLabel(ApproachRemarkNames[i], group), 0, i, Qt::AlignCenter);
        // The width grows with the digit count: 2 digits give 15 + 15 * 2 = 45 pixels.
        QLineEdit* edit = smallEdit(group, QStringLiteral("DBEdit%1").arg(21 + i), 15 + 15 * digits);
        edit->setMaxLength(digits);
        grid->addWidget(edit, 1, i);
        binder.bind(edit, ApproachNames[i], {.parse = countValue});
    }
    // The group starts hidden, so whoever builds it decides when it shows.
    group->hide();
    return group;
}

ApproachCounts approachCountsOf(const db::Dataset& record)
{
    // A null field reads as 0 through toInt, so a record with no approach values gives all zeros.
    ApproachCounts counts{};
    for (size_t i = 0; i < counts.size(); ++i)
        counts[i] = record.value(ApproachNames[int(i)]).toInt();
    return counts;
}

void writeApproachCounts(db::Dataset& record, const ApproachCounts& written, const ApproachCounts& counts,
                         bool changed)
{
    int sum = 0;
    for (int c : counts)
        sum += c;
    const db::Field remarks = record.fieldByName(QStringLiteral("REMARKS"));
    // With no approaches, the old entry is removed even when changed is false, so the remarks
    // never keep an entry for zero approaches.
    if (sum == 0) {
        record.setValue(QStringLiteral("I_A"), false);
        RemoveApproachRemarks(remarks, written);
        return;
    }
    record.setValue(QStringLiteral("I_A"), true);
    // With the counts unchanged, only I_A is set and the remarks are not touched.
    if (!changed)
        return;
    // The old entry is taken out first and the fit is tested on what is left. This way the new
    // entry replaces the old one rather than being added beside it.
    const QString without = removeApproachEntry(remarks.asString(), written);
    // On a misfit the function returns before remarks.setValue, so the remarks keep the old entry
    // while I_A is already on.
    if (!approachEntryFits(without, counts)) {
        ui::showWarning(QStringLiteral("Please note that there is not enough space in the Remarks "
                                       "field for the full Instrument Approach entry."));
        return;
    }
    // Both writes go through the same REMARKS field. AddApproachRemarks then reads back the text
    // without the old entry and appends the new one.
    remarks.setValue(without);
    AddApproachRemarks(remarks, counts);
}

void colourFocus(QWidget* form, QWidget* from, QWidget* to)
{
    // Only widgets inside form are recoloured. The control that was left gets an empty palette,
    // which sends it back to the inherited colours.
    if (from && form->isAncestorOf(from))
        from->setPalette(QPalette());
    // Only line edits and combo boxes take the edit colour. Other focusable widgets keep their
    // palette.
    if (to && form->isAncestorOf(to) && (qobject_cast<QLineEdit*>(to) || qobject_cast<QComboBox*>(to))) {
        QPalette palette = to->palette();
        palette.setColor(QPalette::Base, windowsColor(EditColor));
        to->setPalette(palette);
    }
}

bool isRecordShortcut(const QEvent* event, const QList<QAction*>& commands)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    // Only the single key combination in the event is compared, so it can match only a command
    // whose primary shortcut is one keystroke. Null actions in the list are skipped.
    const QKeySequence pressed(static_cast<const QKeyEvent*>(event)->keyCombination());
    return std::any_of(commands.begin(), commands.end(),
                       [&pressed](const QAction* a) { return a && a->shortcut() == pressed; });
}

QComboBox* lookupCombo(QWidget* parent, const QString& name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    // NoInsert stops Enter from adding the typed text to the drop-down list. The text stays as the
    // combo's current text.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(160);
    return combo;
}

void fillLookupList(QComboBox* combo, const db::Dataset& source)
{
    QStringList items;
    // isOpen is tested on every pass. A closed source gives an empty list, and the combo is still
    // cleared below.
    for (int r = 0; source.isOpen() && r < source.recordCount(); ++r)
        items << source.valueAt(r, 0).toString();
    combo->clear();
    combo->addItems(items);
}

// Departure and arrival times take four digits around the colon: "0930" and "09:30" both give
// 09:30. A time left half typed, or not a time of day, is refused.
ui::FieldFormat clockTimeFormat(QLineEdit* edit)
{
    ui::FieldFormat time;
    // The edit is held through a QPointer. Once the edit is destroyed, only parseClockTime judges
    // the text and the mask check is skipped.
    time.parse = [edit = QPointer<QLineEdit>(edit)](const QString& text) -> QVariant {
        // An emptied mask leaves only ":", so no digit means the time was cleared. It is stored as
        // an empty string rather than refused.
        if (holdsNoDigit(text))
            return QString();
        // When the edit exists and its mask is not fully filled, the text is refused without
        // parsing, which catches a half-typed time such as "09:3".
        const auto minutes = edit && !edit->hasAcceptableInput() ? std::nullopt : parseClockTime(text);
        if (!minutes)
            throw EMessage(QStringLiteral("Please enter a valid time in format 'HH:MM'."));
        // The minutes after midnight are written back zero-padded. For example, 570 gives 570 / 60
        // = 9 and 570 % 60 = 30, so the result is "09:30".
        return QStringLiteral("%1:%2")
            .arg(*minutes / 60, 2, 10, QLatin1Char('0'))
            .arg(*minutes % 60, 2, 10, QLatin1Char('0'));
    };
    return time;
}

ui::FieldFormat costFormat()
{
    ui::FieldFormat money;
    // A null cost shows blank rather than as a zero amount.
    money.display = [](const QVariant& v) {
        return v.isNull() ? QString() : Formats().formatCurrency(v.toDouble());
    };
    money.parse = [](const QString& text) -> QVariant {
        QString digits;
        // Only digits, the locale's decimal separator (turned into ".") and "-" are kept. Currency
        // signs and grouping are dropped, so with "," as the separator "1.234,50" becomes
        // "1234.50", which gives 1234.5.
        for (const QChar c : text) {
            if (c.isDigit() || c == Formats().decimalSeparator || c == u'-')
                digits += c == Formats().decimalSeparator ? u'.' : c;
        }
        // Text left with nothing kept, such as an empty box or one of only letters, gives 0.0 with
        // ok true. Kept text that does not parse, such as "1-2", throws.
        bool ok = digits.isEmpty();
        const double value = digits.isEmpty() ? 0.0 : digits.toDouble(&ok);
        if (!ok)
            throw EMessage(QStringLiteral("Please enter the cost as a number."));
        return value;
    };
    return money;
}

ui::FieldFormat durationFieldFormat(const db::Dataset& record, const QString& field, QLineEdit* edit,
                                    const bool& blankZero)
{
    ui::FieldFormat format;
    // The control is watched through a QPointer, so a destroyed edit just skips the mask fitting
    // in display and is passed on as null to readDurationEntry.
    const QPointer<QLineEdit> control(edit);
    // blankZero and record are captured by reference: both must outlive the format. A change to
    // blankZero shows at the next display.
    format.display = [&blankZero, control](const QVariant& v) {
        QString text = durationText(v, blankZero);
        if (control)
            fitDurationMask(*control, text);
        return text;
    };
    format.parse = [&record, field, control](const QString& text) -> QVariant {
        const auto minutes = readDurationEntry(control, text);
        // A cleared duration is stored as 0.0, not null.
        if (!minutes)
            return 0.0;
        // The day and night totals keep the same limit: a value that would break it is refused here,
        // before it reaches the record.
        if (field != QLatin1String("INST")) {
            // The record's capacities are copied and the slot for this field takes the typed value
            // before the totals are checked. The record itself changes only if the binder stores
            // the returned value. INST is left out of this check.
            CapacityMinutes c = capacitiesOf(record);
            c.at(int(CapacityFields.indexOf(field))) = *minutes;
            if (const auto message = checkCapacityTotals(c))
                throw EMessage(*message);
        }
        // The value is stored as a count of minutes in a double; for example, "1:30" in the HH:MM
        // form is stored as 90.0.
        return double(minutes->count());
    };
    return format;
}

// The day and night minutes of the four capacities, under the titles "Day" and "Night" in rows 0 to
// 4 of grid; each edit is named after its field followed by suffix.
void addCapacityEdits(QGridLayout* grid, QWidget* box, ui::FieldBinder& binder, const db::Dataset& record,
                      const QString& suffix, int width, const bool& blankZero)
{
    grid->addWidget(new QLabel(QStringLiteral("Day"), box), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Night"), box), 0, 2, Qt::AlignCenter);
    const char* const captions[] = {"P1", "P1/s", "Co-pilot", "Dual"};
    // Day fields sit at indices 0 to 3 of CapacityFields and night fields 4 places later. For
    // example, i = 2 and night = 1 take CapacityFields[6] into row 3, column 2, named "Co-pilot
    // Night".
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(captions[i]), box), i + 1, 0);
        for (int night = 0; night < 2; ++night) {
            const QString field = CapacityFields[i + 4 * night];
            QLineEdit* edit = smallEdit(box, field + suffix, width);
            edit->setAccessibleName(QString::fromLatin1(captions[i]) +
                                    (night ? QStringLiteral(" Night") : QStringLiteral(" Day")));
            grid->addWidget(edit, i + 1, 1 + night);
            binder.bind(edit, field, durationFieldFormat(record, field, edit, blankZero));
        }
    }
}

// The day and night totals, shown only, titled "Total" in row of grid.
void addDurationTotals(QGridLayout* grid, QWidget* box, ui::FieldBinder& binder, const db::Dataset& record,
                       const QString& suffix, int width, int row, const bool& blankZero)
{
    grid->addWidget(new QLabel(QStringLiteral("Total"), box), row, 0);
    // The first letter of each field name picks both the accessible name and the column: "D" gives
    // Total Day in column 1, and any other letter gives Total Night in column 2.
    for (const char* total : {"DDUR", "NDUR"}) {
        const QString field = QString::fromLatin1(total);
        QLineEdit* edit = smallEdit(box, field + suffix, width);
        edit->setAccessibleName(total[0] == 'D' ? QStringLiteral("Total Day")
                                                : QStringLiteral("Total Night"));
        grid->addWidget(edit, row, total[0] == 'D' ? 1 : 2);
        // The totals get no control, so their text is never fitted to a duration mask, and the
        // binder marks them read-only.
        binder.bind(edit, field, durationFieldFormat(record, field, nullptr, blankZero));
        binder.setReadOnly(edit);
    }
}

QGroupBox* miscDataGroup(QWidget* page, ui::FieldBinder& binder, const bool& blankZero)
{
    auto* misc = new QGroupBox(QStringLiteral("Misc Data"), page);
    auto* grid = new QGridLayout(misc);
    grid->addWidget(new QLabel(QStringLiteral("T/Os"), misc), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("LDGs"), misc), 0, 2, Qt::AlignCenter);
    const std::tuple<const char*, const char*, const char*> counts[] = {{"Day", "DTO", "DLDG"},
                                                                        {"Night", "NTO", "NLDG"}};
    // Day counts go in row 1 and night counts in row 2; row 0 holds the T/Os and LDGs titles.
    int countRow = 1;
    for (const auto& [caption, takeOffs, landings] : counts) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), misc), countRow, 0);
        int column = 1;
        // column is read for the accessible name before the addWidget call increments it, so
        // take-offs land in column 1 and landings in column 2.
        for (const char* field : {takeOffs, landings}) {
            QLineEdit* edit = smallEdit(misc, QString::fromLatin1(field), 40);
            edit->setAccessibleName(QString::fromLatin1(caption) +
                                    (column == 1 ? QStringLiteral(" T/Os") : QStringLiteral(" LDGs")));
            // Two characters cap a count at 99; countValue still refuses a negative or non-numeric
            // entry.
            edit->setMaxLength(2);
            grid->addWidget(edit, countRow, column++);
            ui::FieldFormat format;
            // A null count reads as 0 and so also shows blank while blankZero holds.
            format.display = [&blankZero](const QVariant& v) {
                return v.toInt() == 0 && blankZero ? QString() : QString::number(v.toInt());
            };
            format.parse = countValue;
            binder.bind(edit, QString::fromLatin1(field), format);
        }
        ++countRow;
    }
    // The empty row after the counts takes all spare height, so the counts stay at the top of the
    // group.
    grid->setRowStretch(countRow, 1);
    return misc;
}

void layOutFlightDetails(QGridLayout* grid, const FlightDetailControls& c)
{
    // Labels are parented to the widget that holds grid, so the layout should already be set on a
    // widget.
    QWidget* box = grid->parentWidget();
    const std::pair<const char*, QWidget*> rows[][2] = {
        {{"Date", c.date}, {"Operation", c.operation}},
        {{"From", c.from}, {"Dep. Time", c.departure}},
        {{"To", c.to}, {"Arr. Time", c.arrival}},
        {{"Registration", c.registration}, {"Type", c.type}},
        {{"Pilot in Command", c.captain}, {"Cost", c.cost}},
    };
    // Each control is announced by its own label, not by the group's title.
    auto addLabel = [box, grid](const QString& caption, QWidget* control, int row, int column) {
        auto* label = new QLabel(caption, box);
        label->setBuddy(control);
        control->setAccessibleName(caption);
        grid->addWidget(label, row, column);
    };
    // Each row puts a label and its control in columns 0 and 1, and the second pair in columns 2
    // and 3.
    int row = 0;
    for (const auto& pairs : rows) {
        for (int column = 0; column < 2; ++column) {
            addLabel(QString::fromLatin1(pairs[column].first), pairs[column].second, row, 2 * column);
            grid->addWidget(pairs[column].second, row, 2 * column + 1);
        }
        ++row;
    }
    // Remarks take the row after the five pairs (row 5), spanning columns 1 to 3.
    addLabel(QStringLiteral("Remarks"), c.remarks, row, 0);
    grid->addWidget(c.remarks, row, 1, 1, 3);

    // Tab follows the form: the left column top to bottom, then the right one, then the remarks.
    ui::keepTabOrder(box);
    // The chain runs Date, From, To, Registration, Pilot in Command, then Operation, Dep. Time,
    // Arr. Time, Type, Cost. previous ends on the Cost control, which Remarks follows.
    QWidget* previous = nullptr;
    for (const int column : {0, 1}) {
        for (const auto& pairs : rows) {
            if (previous)
                QWidget::setTabOrder(previous, pairs[column].second);
            previous = pairs[column].second;
        }
    }
    QWidget::setTabOrder(previous, c.remarks);
}

std::vector<db::DatasetModel::Column> flightTableColumns(const bool& blankZeros, NullApproachFlag nullFlag)
{
    // The formatters capture blankZeros by reference, so the bool must outlive the returned
    // columns.
    auto duration = [&blankZeros](const QVariant& v) { return durationText(v, blankZeros); };
    auto count = [&blankZeros](const QVariant& v) {
        return v.toInt() == 0 && blankZeros ? QString() : QString::number(v.toInt());
    };
    // A set flag shows a check mark (U+2713); a clear or null flag shows nothing.
    auto tick = [](const QVariant& v) { return v.toBool() ? QStringLiteral("\u2713") : QString(); };
    auto date = [](const QVariant& v) { return Formats().formatDate(v.toDate()); };
    // Under NullApproachFlag::No, a null flag falls through to toBool, which gives false and so
    // shows "N".
    auto yesNo = [nullFlag](const QVariant& v) {
        if (v.isNull() && nullFlag == NullApproachFlag::Blank)
            return QString();
        return v.toBool() ? QStringLiteral("Y") : QStringLiteral("N");
    };
    auto money = [](const QVariant& v) {
        return v.isNull() ? QString() : Formats().formatCurrency(v.toDouble());
    };
    using Column = db::DatasetModel::Column;
    // The columns follow the logbook's layout; the night column takes NDUR, while DDUR has no
    // column.
    return {
        Column{QStringLiteral("DATE"), QStringLiteral("Date"), date, true},
        Column{QStringLiteral("FROM"), QStringLiteral("Departure\nPlace"), {}, true},
        Column{QStringLiteral("DEP"), QStringLiteral("Departure\nTime"), {}, true},
        Column{QStringLiteral("TO"), QStringLiteral("Arrival\nPlace"), {}, true},
        Column{QStringLiteral("ARR"), QStringLiteral("Arrival\nTime"), {}, true},
        Column{QStringLiteral("TYPE"), QStringLiteral("Aircraft\nType"), {}, true},
        Column{QStringLiteral("REGIST"), QStringLiteral("Aircraft\nRegistration"), {}, true},
        Column{QStringLiteral("CAPT"), QStringLiteral("Pilot in Command"), {}, true},
        Column{QStringLiteral("SE"), QStringLiteral("Single-Pilot\nSE"), tick, true},
        Column{QStringLiteral("ME"), QStringLiteral("Single-Pilot\nME"), tick, true},
        Column{QStringLiteral("MULTI"), QStringLiteral("Multi-Pilot"), duration, true},
        Column{QStringLiteral("TOTAL"), QStringLiteral("Total"), duration, true},
        Column{QStringLiteral("DTO"), QStringLiteral("Day\nT/Os"), count, true},
        Column{QStringLiteral("DLDG"), QStringLiteral("Day\nLDGs"), count, true},
        Column{QStringLiteral("NTO"), QStringLiteral("Night\nT/Os"), count, true},
        Column{QStringLiteral("NLDG"), QStringLiteral("Night\nLDGs"), count, true},
        Column{QStringLiteral("NDUR"), QStringLiteral("Night"), duration, true},
        Column{QStringLiteral("INST"), QStringLiteral("IFR"), duration, true},
        Column{QStringLiteral("PIC"), QStringLiteral("PIC"), duration, true},
        Column{QStringLiteral("P2"), QStringLiteral("Co-pilot"), duration, true},
        Column{QStringLiteral("PUT"), QStringLiteral("Dual"), duration, true},
        Column{QStringLiteral("INSTR"), QStringLiteral("Instructor"), duration, true},
        Column{QStringLiteral("I_A"), QStringLiteral("I/A"), yesNo, true},
        Column{QStringLiteral("REMARKS"), QStringLiteral("Remarks"), {}, true},
        Column{QStringLiteral("COST"), QStringLiteral("Cost"), money, true},
    };
}

} // namespace nalvor::recordParts
