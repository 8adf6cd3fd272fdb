// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pieces of the record editors' pages: duration and count boxes, approach counts in the remarks.

#include "ApproachRemarks.h"
#include "Duration.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QGridLayout;
class QEvent;
class QGroupBox;
class QLineEdit;
class QWidget;

// Pieces of the record editors' pages that more than one editor uses: the duration and count
// boxes, the approach counts written into the remarks, and the colour of the control typed into.
namespace nalvor::ui {
class FieldBinder;
struct FieldFormat;
} // namespace nalvor::ui

namespace nalvor::recordParts {

// The duration form of the settings: hours and minutes, or decimal hours.
DurationForm durationForm();
// A duration as an edit or a table shows it; a zero shows blank when blankZero.
QString durationText(const QVariant& value, bool blankZero);
// The edit mask of a duration edit ("durationMask") with up to hourDigits hour digits, in the
// duration form of the settings.
QString durationEntryMask(int hourDigits);
// An emptied masked edit still holds the mask's separators: it is empty when no digit is left.
bool holdsNoDigit(const QString& text);
// A short right-aligned edit of a fixed width.
QLineEdit* smallEdit(QWidget* parent, const QString& name, int width);

// A count typed into a take-off, landing or approach box: empty text is 0; anything but a whole
// number of at least 0 is refused.
QVariant countValue(const QString& text);

// A duration edit takes the edit mask held in its "durationMask" property. The text about to be
// shown goes right-aligned into that mask; a value wider than the mask shows whole in an edit
// without mask rather than cut to the mask's digits.
void fitDurationMask(QLineEdit& edit, QString& text);
// The duration typed into a duration edit (control may be null: an edit without mask); nothing
// when it holds no digit. Text that does not fit the mask or is no duration throws EEditMaskError
// naming the control; a duration above the limit of one entry throws its EMessage.
std::optional<Minutes> readDurationEntry(const QLineEdit* control, const QString& text);

// Leaving the approaches group of the record being entered: with no approach counted the flag
// I_A goes off and the remarks lose the entry written for `written`; otherwise I_A goes on and,
// when the counts changed, the entry is written afresh. An entry that would not fit is not written
// at all (the remarks keep what they held) and the pilot is warned.
void writeApproachCounts(db::Dataset& record, const ApproachCounts& written, const ApproachCounts& counts,
                         bool changed);
// The approaches group "Approaches" (hidden): a box of `digits` digits for each approach count,
// DBEdit21 to DBEdit26, bound through binder.
QGroupBox* approachesGroup(QWidget* parent, ui::FieldBinder& binder, int digits);
// The six counts of the record's approach fields.
ApproachCounts approachCountsOf(const db::Dataset& record);

// The control of form being typed into stands out in the edit colour; the one left returns to
// the form's colour.
void colourFocus(QWidget* form, QWidget* from, QWidget* to);

// Whether a key event is the shortcut of one of a record editor's commands, which the editor
// takes before an edit control would (Ctrl+C, Ctrl+X and Ctrl+Z are the edit's otherwise).
bool isRecordShortcut(const QEvent* event, const QList<QAction*>& commands);

// How a flight table shows the I/A flag of a record that has none.
enum class NullApproachFlag
{
    Blank,
    No
};
// The columns of a table page of flight records, in the logbook's order and with the flight
// editor's titles. Durations and counts show a zero blank while blankZeros holds (read as each cell
// is drawn).
std::vector<db::DatasetModel::Column> flightTableColumns(const bool& blankZeros, NullApproachFlag nullFlag);

// An editable drop-down of a lookup list: the typed text is the value, nothing is added to the list.
QComboBox* lookupCombo(QWidget* parent, const QString& name);
// The list of combo made afresh of the first field of source's rows (none while it is closed). A
// bound combo goes on showing its record's value (ui/FieldBinder.h).
void fillLookupList(QComboBox* combo, const db::Dataset& source);
// Departure and arrival times in edit, which holds the mask "!00:00": empty, or a time of day
// written "HH:MM"; anything else throws the time message.
ui::FieldFormat clockTimeFormat(QLineEdit* edit);
// A cost in the currency format; typed text must be a number.
ui::FieldFormat costFormat();
// A duration field of record shown and typed through edit (null for a total that is only shown),
// blank at zero while blankZero holds. A capacity that would take the day or night total above the
// limit is refused.
ui::FieldFormat durationFieldFormat(const db::Dataset& record, const QString& field, QLineEdit* edit,
                                    const bool& blankZero);
// The day and night minutes of the four capacities, under the titles "Day" and "Night" in rows 0 to
// 4 of grid; each edit is named after its field followed by suffix.
void addCapacityEdits(QGridLayout* grid, QWidget* box, ui::FieldBinder& binder, const db::Dataset& record,
                      const QString& suffix, int width, const bool& blankZero);
// The day and night totals, shown only, titled "Total" in row of grid.
void addDurationTotals(QGridLayout* grid, QWidget* box, ui::FieldBinder& binder, const db::Dataset& record,
                       const QString& suffix, int width, int row, const bool& blankZero);

// The group "Misc Data": day and night take-offs and landings, two digits each, blank at zero
// while blankZero holds.
QGroupBox* miscDataGroup(QWidget* page, ui::FieldBinder& binder, const bool& blankZero);

// The controls of a flight's details, as the record forms lay them out: two captioned controls a
// row (date and operation, departure place and time, arrival place and time, registration and
// type, pilot in command and cost), then the remarks over a whole row.
struct FlightDetailControls
{
    QWidget *date, *operation, *from, *departure, *to, *arrival, *registration, *type, *captain, *cost,
        *remarks;
};
void layOutFlightDetails(QGridLayout* grid, const FlightDetailControls& controls);

} // namespace nalvor::recordParts
