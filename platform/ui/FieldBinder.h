// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes ordinary edit controls show and edit the fields of a dataset's current record.
//
// A bound control shows its field whenever the dataset moves, reads its rows again, changes state
// or changes a value; showing never writes back. When the pilot changes a control the binder puts
// the dataset into edit (which inserts on an empty dataset) unless it is inserting or editing
// already, and sets the field. Check boxes, combo-box choices and dates picked from a calendar are
// written at once. Text typed into a line edit, an editable combo box or a date edit is written when
// editing finishes (Return, or leaving the control) and only when it differs from what the control
// showed; until then it is pending. Pending text survives changes of other fields of the same
// record and is dropped when the record moves, rows are read again, a new record is inserted or
// editing ends.
// A bound combo box's list may be filled, cleared or read again at any time, before or after a
// record is shown: the combo keeps showing its field's value, or the text pending in it, and a
// change of its list never writes or starts an edit.
// A form calls commitPending() before it posts, so a shortcut pressed while the caret is still in
// an edit saves what the pilot typed. When the dataset is destroyed the binder lets go of every
// control; the controls keep what they show.
//
// A value that does not fit (a parse function throws, or the dataset refuses it with a DbError)
// puts the control back to the field's value, and the exception goes on. The binder writes from the
// controls' signals (editingFinished, activated, clicked, a date edit's dateChanged), which Qt emits
// while it delivers a key, mouse or focus-out event: there the exception goes to the program's error
// reporter (ui/Guard.h), which shows it, and never into Qt's code. A write started by commitPending
// throws to its caller; a date set on a date edit from code is reported like the pilot's.

#include "db/Dataset.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace nalvor::ui {

class DateEdit;

// How a line edit shows and reads its field. Every member has an initializer, so a designated
// initializer naming only some of them ({.upperCase = true}) compiles without a warning.
struct FieldFormat
{
    // The text shown for a value (null for a null field). Empty: texts as they are, numbers plain,
    // dates in the binder's date format, Booleans "Y"/"N".
    std::function<QString(const QVariant&)> display = {};
    // The value for a typed text; may throw to refuse it. Empty: the text as it is, a date read in
    // the date format; the dataset checks the type.
    std::function<QVariant(const QString&)> parse = {};
    bool upperCase = false; // letters become capitals as they are typed
};

class FieldBinder : public QObject
{
    Q_OBJECT

public:
    using Format = FieldFormat;

    explicit FieldBinder(db::Dataset* dataset, QObject* parent = nullptr);
    ~FieldBinder() override;

    // Binding a control again replaces its earlier binding. A line edit of a Text field without a
    // format of its own takes the field's width as its maximum length; upperCase installs a
    // validator on the edit in place of any it had.
    void bind(QLineEdit* edit, const QString& field, Format format = {});
    // Each item stands for its item data, or for its text when it has none. An editable combo box
    // (made editable before it is bound) also takes typed text: an item's text stands for that
    // item, any other text is stored as typed. Typed text never adds items; with upperCase its
    // letters become capitals as they are typed, and a text field's width limits it.
    void bind(QComboBox* combo, const QString& field, bool upperCase = false);
    void bind(QCheckBox* box, const QString& field, QVariant checkedValue = true,
              QVariant uncheckedValue = false);
    // A bound date edit allows "no date": an emptied edit clears the field, a null field shows blank.
    void bind(DateEdit* edit, const QString& field);

    // A Qt date pattern for date edits and for dates shown in and read from line edits. Empty (the
    // default): date edits keep their own display format and line edits use yyyy-MM-dd.
    void setDateFormat(const QString& qtPattern);
    const QString& dateFormat() const { return m_dateFormat; }

    // A read-only field or bound control is shown but never written: line and date edits become
    // read-only, check boxes and combo boxes go back to the field's value when changed.
    void setReadOnly(const QString& field, bool readOnly = true);
    void setReadOnly(QWidget* control, bool readOnly = true);

    // Writes every control holding text the pilot changed but did not finish editing.
    void commitPending();
    // Shows the field's value in every control holding such text. A form's cancel calls it: when
    // nothing was written yet the dataset is browsing and its cancel changes nothing on screen.
    void discardPending();
    // Shows every control again, as its format now shows the value; pending text stays.
    void redisplay();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind
    {
        LineEdit,
        ComboBox,
        CheckBox,
        DateEdit
    };
    struct Binding;

    Binding& add(QWidget* control, const QString& field, Kind kind);
    Binding* find(const QObject* control) const;
    void unbind(const QObject* control);
    void unbindAll();

    const db::FieldDef* fieldDef(const Binding& b) const;
    QVariant currentValue(const Binding& b) const;
    bool isReadOnly(const Binding& b) const;
    bool isPending(const Binding& b) const;
    QString displayText(const Binding& b, const QVariant& value) const;
    QVariant parseText(const Binding& b, const QString& text) const;

    void applyFieldProperties(Binding& b);
    void applyReadOnly(Binding& b);
    void show(Binding& b);
    // A combo box shows the item standing for value: the current one, else the first of the rows
    // first to last; none when no item does (an editable one then shows the value as text).
    void showCombo(Binding& b, const QVariant& value, int first, int last);
    void watchList(Binding& b);
    // The rows first to last of a combo box's list were inserted, removed or read afresh.
    void listChanged(Binding& b, int first, int last);
    void showAll(bool keepPending);
    void onStateChanged();

    // Writes the value a control holds; `valueOf` reads it and may throw.
    void commit(const QObject* control, const std::function<QVariant(Binding&)>& valueOf,
                bool skipWhenUnchanged);
    void commitText(const QObject* control);
    void commitDate(const QObject* control);
    // Runs a write a control's signal or event started. Qt's code that called us must see no
    // exception: the error goes to the program's reporter, or is held for commitDate to throw when
    // it made the control emit.
    void fromSignal(QObject* control, const std::function<void()>& write);

    std::exception_ptr* m_heldError = nullptr;
    QPointer<db::Dataset> m_dataset;
    std::vector<std::unique_ptr<Binding>> m_bindings;
    QString m_dateFormat;
    QSet<QString> m_readOnlyFields; // upper case
    bool m_showing = false;
    bool m_startingEdit = false;
};

} // namespace nalvor::ui
