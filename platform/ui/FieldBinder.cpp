// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FieldBinder.h"

#include "ui/DateEdit.h"
#include "ui/Guard.h"

#include "db/DatasetModel.h"
#include "db/DbError.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QValidator>

#include <algorithm>
#include <optional>
#include <utility>

namespace nalvor::ui {

using db::Dataset;
using db::FieldType;

namespace {

// Letters typed or pasted into the edit are upper-cased in place, and the validator never refuses
// input, so its only effect is the change of case.
class UpperCaseValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// An item stands for its data in Qt::UserRole, which is what itemData reads by default. When that
// data is invalid, the item stands for its text. For example, an item "Yes" with data 1 stands for
// 1, and an item "Paris" with no data stands for "Paris".
QVariant itemValue(const QComboBox* combo, int index)
{
    const QVariant data = combo->itemData(index);
    return data.isValid() ? data : QVariant(combo->itemText(index));
}

// Whether a field holding `value` holds what a control means by `candidate`.
bool holds(const db::FieldDef& def, const QVariant& value, const QVariant& candidate)
{
    // The candidate goes through Dataset::coerce with the field's definition before it is
    // compared, so the control's value and the stored value are compared in the field's terms. A
    // DbError counts as no match.
    try {
        return Dataset::coerce(def, candidate) == value;
    } catch (const db::DbError&) {
        return false; // the field cannot take it at all
    }
}

} // namespace

// One binding per bound control, owned through unique_ptr by m_bindings, so a Binding& handed out
// stays valid while the vector grows and until the control is unbound.
struct FieldBinder::Binding
{
    Kind kind = Kind::LineEdit;
    const QObject* key = nullptr; // the control; still usable as a key while it is destroyed
    // Goes null once the widget is destroyed, so each method that touches the widget checks it
    // first, while lookups go by key.
    QPointer<QWidget> control;
    QString field;
    Format format;
    QVariant checkedValue;
    QVariant uncheckedValue;
    bool readOnly = false;
    QString shownText;                            // line edit, combo box: the text as last shown
    QDate shownDate;                              // date edit: the date as last shown
    std::optional<QString> typedBeforeListChange; // combo box: pending text while its list changes
    // Every connection made for this control, including its destroyed signal and its combo list's
    // signals; unbind disconnects them all before the binding is freed.
    std::vector<QMetaObject::Connection> connections;

    // Casts without checking, so the caller chooses W from kind; it yields null after the control
    // is destroyed.
    template <class W> W* as() const { return static_cast<W*>(control.data()); }
};

// Without a dataset nothing is connected; controls can still be bound, but commit only shows them
// again.
FieldBinder::FieldBinder(db::Dataset* dataset, QObject* parent) : QObject(parent), m_dataset(dataset)
{
    if (!dataset)
        return;
    // The field definitions are read again before showing, because fieldDef yields nothing while
    // the dataset is closed, so a maximum length can only be set once rows are read.
    connect(dataset, &Dataset::rowsReset, this, [this] {
        for (size_t i = 0; i < m_bindings.size(); ++i)
            applyFieldProperties(*m_bindings[i]);
        // Reading rows again shows every control afresh and drops pending text.
        showAll(false);
    });
    // Moving to another record also drops pending text.
    connect(dataset, &Dataset::currentRowChanged, this, [this] { showAll(false); });
    connect(dataset, &Dataset::stateChanged, this, &FieldBinder::onStateChanged);
    // A value change keeps pending text, so setting one field does not wipe what the pilot is
    // typing in another field of the same record.
    connect(dataset, &Dataset::currentValuesChanged, this, [this] { showAll(true); });
    // Once the dataset is gone every control is let go; m_dataset, a QPointer, reads null from
    // then on.
    connect(dataset, &QObject::destroyed, this, &FieldBinder::unbindAll);
}

// Bindings are disconnected before they are freed, so no lambda capturing this can run on a
// destroyed binder.
FieldBinder::~FieldBinder()
{
    unbindAll();
}

// ---- binding -----------------------------------------------------------------------------------

FieldBinder::Binding& FieldBinder::add(QWidget* control, const QString& field, Kind kind)
{
    // Unbinding first keeps at most one binding per control, which find and unbind rely on, since
    // each stops at the first match.
    unbind(control);
    auto binding = std::make_unique<Binding>();
    binding->kind = kind;
    binding->key = control;
    binding->control = control;
    binding->field = field;
    // The lambda captures the raw pointer, which is only compared with keys in unbind, never
    // dereferenced.
    binding->connections.push_back(
        connect(control, &QObject::destroyed, this, [this, control] { unbind(control); }));
    m_bindings.push_back(std::move(binding));
    return *m_bindings.back();
}

void FieldBinder::bind(QLineEdit* edit, const QString& field, Format format)
{
    Binding& b = add(edit, field, Kind::LineEdit);
    // The format is stored before applyFieldProperties, which looks at its display and parse
    // functions.
    b.format = std::move(format);
    if (b.format.upperCase)
        edit->setValidator(new UpperCaseValidator(edit));
    // Typed text is written only when editing finishes; commitText then checks it differs from
    // what was shown.
    b.connections.push_back(connect(edit, &QLineEdit::editingFinished, this,
                                    [this, edit] { fromSignal(edit, [&] { commitText(edit); }); }));
    // The filter catches leaving an edit whose input mask is not filled, where Qt emits no
    // editingFinished.
    edit->installEventFilter(this);
    applyFieldProperties(b);
    // A new binding is editable, so only a read-only one needs the control changed.
    if (isReadOnly(b))
        applyReadOnly(b);
    show(b);
}

void FieldBinder::bind(QComboBox* combo, const QString& field, bool upperCase)
{
    Binding& b = add(combo, field, Kind::ComboBox);
    // Only an editable combo has a line edit, so upperCase does nothing on a plain list.
    if (QLineEdit* line = combo->lineEdit(); line && upperCase)
        line->setValidator(new UpperCaseValidator(line));
    applyFieldProperties(b);
    // Qt emits activated only for the pilot's choice, not for setCurrentIndex, so showing never
    // writes back here. Because skipWhenUnchanged is true, picking the item that already stands
    // for the value starts no edit.
    b.connections.push_back(connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        fromSignal(combo, [&] {
            commit(
                combo, [combo, index](Binding&) { return itemValue(combo, index); }, true);
        });
    }));
    if (QLineEdit* line = combo->lineEdit()) {
        // With another insert policy Return would append the typed text to the list, which would
        // also fire the list signals watched below.
        combo->setInsertPolicy(QComboBox::NoInsert);
        b.connections.push_back(connect(line, &QLineEdit::editingFinished, this,
                                        [this, combo] { fromSignal(combo, [&] { commitText(combo); }); }));
    }
    watchList(b);
    if (isReadOnly(b))
        applyReadOnly(b);
    show(b);
}

// QComboBox answers its model first (it connected when it was made): adding the first item to an
// empty list makes that item current, clearing the list clears the typed text, removing the current
// item makes a neighbour current. Each change is followed here by showing the field again, or the
// pilot's pending text. The model emits from inside Qt (QComboBox::addItems and the like), and
// showing reads the dataset, which may throw: both go through the guard as the controls' slots do.
void FieldBinder::watchList(Binding& b)
{
    // The lambdas look the binding up again instead of capturing b, since the control may have
    // been unbound or bound anew by the time the model emits.
    auto* combo = b.as<QComboBox>();
    const QAbstractItemModel* list = combo->model();
    const auto before = [this, combo] {
        fromSignal(combo, [&] {
            if (Binding* bb = find(combo))
                bb->typedBeforeListChange =
                    isPending(*bb) ? std::optional<QString>(combo->currentText()) : std::nullopt;
        });
    };
    const auto after = [this, combo](int first, int last) {
        fromSignal(combo, [&] {
            if (Binding* bb = find(combo))
                listChanged(*bb, first, last);
        });
    };
    // After a removal, reset or layout change every row is searched. For example, five items
    // search rows 0 to 4; an emptied list gives after(0, -1), which searches nothing and shows no
    // item.
    const auto afterAll = [after, combo] { after(0, combo->count() - 1); };
    using Model = QAbstractItemModel;
    b.connections.push_back(connect(list, &Model::rowsAboutToBeInserted, this, before));
    // An insertion passes its own range, since only the new rows can newly stand for the value.
    b.connections.push_back(
        connect(list, &Model::rowsInserted, this,
                [after](const QModelIndex&, int first, int last) { after(first, last); }));
    b.connections.push_back(connect(list, &Model::rowsAboutToBeRemoved, this, before));
    b.connections.push_back(connect(list, &Model::rowsRemoved, this, afterAll));
    b.connections.push_back(connect(list, &Model::modelAboutToBeReset, this, before));
    b.connections.push_back(connect(list, &Model::modelReset, this, afterAll));
    b.connections.push_back(connect(list, &Model::layoutAboutToBeChanged, this, before));
    b.connections.push_back(connect(list, &Model::layoutChanged, this, afterAll));
}

void FieldBinder::bind(QCheckBox* box, const QString& field, QVariant checkedValue, QVariant uncheckedValue)
{
    Binding& b = add(box, field, Kind::CheckBox);
    b.checkedValue = std::move(checkedValue);
    b.uncheckedValue = std::move(uncheckedValue);
    // clicked comes only from the pilot, not from setChecked in show. The checked state picks
    // which of the two stored values is written.
    b.connections.push_back(connect(box, &QCheckBox::clicked, this, [this, box](bool checked) {
        fromSignal(box, [&] {
            commit(
                box, [checked](Binding& bb) { return checked ? bb.checkedValue : bb.uncheckedValue; }, true);
        });
    }));
    // A check box has no read-only mode here; a click on a read-only one is undone by commit
    // showing the field again.
    show(b);
}

void FieldBinder::bind(DateEdit* edit, const QString& field)
{
    Binding& b = add(edit, field, Kind::DateEdit);
    // A null field then shows blank, and an emptied edit yields an invalid date, which commitDate
    // writes as null.
    edit->setNoDateAllowed(true);
    // An empty pattern leaves the edit's own display format alone.
    if (!m_dateFormat.isEmpty())
        edit->setDisplayFormat(m_dateFormat);
    // The edit changes its date only when the pilot finished typing or picked from the calendar.
    b.connections.push_back(connect(edit, &DateEdit::dateChanged, this,
                                    [this, edit] { fromSignal(edit, [&] { commitDate(edit); }); }));
    if (isReadOnly(b))
        applyReadOnly(b);
    show(b);
}

// A linear search by key, which still matches while the control is being destroyed and its
// QPointer is already null.
FieldBinder::Binding* FieldBinder::find(const QObject* control) const
{
    for (const auto& b : m_bindings) {
        if (b->key == control)
            return b.get();
    }
    return nullptr;
}

void FieldBinder::unbind(const QObject* control)
{
    for (auto it = m_bindings.begin(); it != m_bindings.end(); ++it) {
        if ((*it)->key != control)
            continue;
        for (const auto& c : (*it)->connections)
            disconnect(c);
        // Erasing frees the Binding, so any Binding& to it is dangling afterwards.
        m_bindings.erase(it);
        return;
    }
}

void FieldBinder::unbindAll()
{
    // Unbinds from the back until nothing is left, each call removing exactly the binding it
    // names.
    while (!m_bindings.empty())
        unbind(m_bindings.back()->key);
}

void FieldBinder::setDateFormat(const QString& qtPattern)
{
    m_dateFormat = qtPattern;
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        Binding& b = *m_bindings[i];
        // An empty pattern leaves each date edit with the format it last had rather than resetting
        // it.
        if (b.kind == Kind::DateEdit && b.control && !m_dateFormat.isEmpty())
            b.as<DateEdit>()->setDisplayFormat(m_dateFormat);
    }
    // Every control is shown again in the new pattern, pending text included, since parseText
    // would now read that text with the new pattern.
    showAll(false);
}

void FieldBinder::setReadOnly(const QString& field, bool readOnly)
{
    // Field names are kept upper case, so setReadOnly("name") also covers a binding to "NAME".
    if (readOnly)
        m_readOnlyFields.insert(field.toUpper());
    else
        m_readOnlyFields.remove(field.toUpper());
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        if (m_bindings[i]->field.compare(field, Qt::CaseInsensitive) == 0)
            applyReadOnly(*m_bindings[i]);
    }
}

void FieldBinder::setReadOnly(QWidget* control, bool readOnly)
{
    if (Binding* b = find(control)) {
        // A per-control flag; isReadOnly ORs it with the field's entry.
        b->readOnly = readOnly;
        applyReadOnly(*b);
    }
}

// ---- showing -----------------------------------------------------------------------------------

const db::FieldDef* FieldBinder::fieldDef(const Binding& b) const
{
    // Null while there is no dataset, while it is closed, or when the dataset has no such field
    // (fieldIndex below zero).
    if (!m_dataset || !m_dataset->isOpen())
        return nullptr;
    const int index = m_dataset->fieldIndex(b.field);
    return index < 0 ? nullptr : &m_dataset->fieldDef(index);
}

QVariant FieldBinder::currentValue(const Binding& b) const
{
    // A null QVariant while the dataset is closed, so controls show blank then.
    if (!m_dataset || !m_dataset->isOpen())
        return {};
    return m_dataset->value(b.field); // a misspelt field name throws here, when the dataset opens
}

bool FieldBinder::isReadOnly(const Binding& b) const
{
    return b.readOnly || m_readOnlyFields.contains(b.field.toUpper());
}

bool FieldBinder::isPending(const Binding& b) const
{
    // A control that is gone holds nothing pending.
    if (!b.control)
        return false;
    switch (b.kind) {
    case Kind::LineEdit:
        return b.as<QLineEdit>()->text() != b.shownText;
    case Kind::ComboBox:
        // A non-editable combo cannot hold typed text.
        return b.as<QComboBox>()->isEditable() && b.as<QComboBox>()->currentText() != b.shownText;
    case Kind::DateEdit:
        // Typed text not yet turned into a date also counts as pending.
        return b.as<DateEdit>()->hasTypedText() || b.as<DateEdit>()->date() != b.shownDate;
    case Kind::CheckBox:
        // A check box is written at once, so it never holds anything pending.
        break;
    }
    return false;
}

QString FieldBinder::displayText(const Binding& b, const QVariant& value) const
{
    QString text;
    // A display function gets every value, null included.
    if (b.format.display) {
        text = b.format.display(value);
    } else if (!value.isNull()) {
        const db::FieldDef* def = fieldDef(b);
        const FieldType type = def ? def->type : FieldType::Unknown;
        // Date fields use the binder's pattern when one is set, such as dd.MM.yyyy; other types
        // use the model's default text.
        if (type == FieldType::Date && !m_dateFormat.isEmpty())
            text = value.toDate().toString(m_dateFormat);
        else
            text = db::DatasetModel::defaultText(value, type);
    }
    // Upper-casing comes last, so it also applies to what a display function returned.
    return b.format.upperCase ? text.toUpper() : text;
}

QVariant FieldBinder::parseText(const Binding& b, const QString& text) const
{
    // The text is upper-cased before a parse function or the date pattern sees it.
    const QString typed = b.format.upperCase ? text.toUpper() : text;
    if (b.format.parse)
        return b.format.parse(typed);
    const db::FieldDef* def = fieldDef(b);
    if (def && def->type == FieldType::Date && !m_dateFormat.isEmpty()) {
        const QDate date = QDate::fromString(typed.trimmed(), m_dateFormat);
        // Text the pattern cannot read falls through as text, for the dataset to convert or
        // refuse.
        if (date.isValid())
            return date;
    }
    return typed; // the dataset converts it or refuses it
}

void FieldBinder::applyFieldProperties(Binding& b)
{
    if (!b.control)
        return;
    QLineEdit* line = nullptr;
    // A line edit with a display or parse function of its own is left unlimited.
    if (b.kind == Kind::LineEdit && !b.format.display && !b.format.parse)
        line = b.as<QLineEdit>();
    else if (b.kind == Kind::ComboBox)
        line = b.as<QComboBox>()->lineEdit();
    // A combo without a line edit, or a dataset not yet open, sets no limit.
    const db::FieldDef* def = line ? fieldDef(b) : nullptr;
    // Only Text fields with a positive width limit typing; a width of 10 gives a maximum length of
    // 10.
    if (def && def->type == FieldType::Text && def->width > 0)
        line->setMaxLength(def->width);
}

void FieldBinder::applyReadOnly(Binding& b)
{
    if (!b.control)
        return;
    const bool readOnly = isReadOnly(b);
    switch (b.kind) {
    case Kind::LineEdit:
        b.as<QLineEdit>()->setReadOnly(readOnly);
        break;
    case Kind::DateEdit:
        b.as<DateEdit>()->setReadOnly(readOnly);
        break;
    // A non-editable combo, like a check box, gets no setting; commit sends it back to the field's
    // value instead.
    case Kind::ComboBox:
        if (QLineEdit* line = b.as<QComboBox>()->lineEdit())
            line->setReadOnly(readOnly);
        break;
    case Kind::CheckBox:
        break;
    }
}

void FieldBinder::show(Binding& b)
{
    if (!b.control)
        return;
    // While m_showing is set, signals raised by setText, setCurrentIndex or setDate reach commit,
    // commitText and commitDate, which return at once. The rollback restores the previous value,
    // so a nested show keeps it set.
    const QScopedValueRollback<bool> showing(m_showing, true);
    const QVariant value = currentValue(b);
    const db::FieldDef* def = fieldDef(b);
    switch (b.kind) {
    case Kind::LineEdit: {
        auto* edit = b.as<QLineEdit>();
        const QString text = displayText(b, value);
        // Text already shown is left alone, so setText does not move the caret or clear the undo
        // history.
        if (edit->text() != text)
            edit->setText(text);
        b.shownText = edit->text(); // what a validator or the maximum length made of it
        break;
    }
    case Kind::ComboBox:
        showCombo(b, value, 0, b.as<QComboBox>()->count() - 1);
        break;
    case Kind::CheckBox:
        // Checked only when the field exists, the value is not null and it equals the coerced
        // checkedValue; uncheckedValue, null and any other value all show unchecked.
        b.as<QCheckBox>()->setChecked(def && !value.isNull() && holds(*def, value, b.checkedValue));
        break;
    case Kind::DateEdit: {
        auto* edit = b.as<DateEdit>();
        // A null value gives an invalid date, which shows blank because no date is allowed.
        edit->setDate(value.toDate());
        // What the edit actually took is recorded, for isPending to compare against.
        b.shownDate = edit->date();
        break;
    }
    }
}

void FieldBinder::showCombo(Binding& b, const QVariant& value, int first, int last)
{
    auto* combo = b.as<QComboBox>();
    const db::FieldDef* def = fieldDef(b);
    const auto standsForValue = [&](int i) { return def && holds(*def, value, itemValue(combo, i)); };
    // The current item is kept when it already stands for the value, so among items for the same
    // value the selected one stays.
    int index = combo->currentIndex();
    if (index < 0 || !standsForValue(index)) {
        index = -1;
        // The search is clamped to the rows that exist. For example, with value 3, items holding
        // 1, 2 and 3, and item 0 current, the search finds index 2.
        for (int i = std::max(first, 0); i <= last && i < combo->count(); ++i) {
            if (standsForValue(i)) {
                index = i;
                break;
            }
        }
    }
    if (combo->currentIndex() != index)
        combo->setCurrentIndex(index);
    if (combo->isEditable()) {
        // With no matching item an editable combo shows the value as text, formatted as a line
        // edit would format it.
        const QString text = index >= 0 ? combo->itemText(index) : displayText(b, value);
        if (combo->currentText() != text)
            combo->setEditText(text);
    }
    // Recorded after setting, so isPending compares the typed text against exactly this.
    b.shownText = combo->currentText();
}

void FieldBinder::listChanged(Binding& b, int first, int last)
{
    if (!b.control)
        return;
    const QScopedValueRollback<bool> showing(m_showing, true);
    auto* combo = b.as<QComboBox>();
    // std::exchange clears the held text, so a later change that had no matching "before" signal
    // does not restore stale text.
    if (const std::optional<QString> typed = std::exchange(b.typedBeforeListChange, std::nullopt)) {
        if (combo->currentText() != *typed)
            combo->setEditText(*typed);
        return;
    }
    // Rows that were there already were looked through when the field was last shown.
    showCombo(b, currentValue(b), first, last);
}

void FieldBinder::showAll(bool keepPending)
{
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        Binding& b = *m_bindings[i];
        // With keepPending, controls whose text differs from what was last shown are skipped.
        if (!(keepPending && isPending(b)))
            show(b);
    }
}

void FieldBinder::onStateChanged()
{
    // Going into edit keeps what the pilot is typing elsewhere in the record; a new record, a post
    // or a cancel shows the dataset's values everywhere.
    const bool editing = m_dataset && m_dataset->state() == Dataset::State::Edit;
    // m_startingEdit is set only while commit calls edit(), so the switch into edit caused by the
    // binder's own write keeps other controls' pending text.
    showAll(m_startingEdit || editing);
}

// ---- writing -----------------------------------------------------------------------------------

void FieldBinder::commit(const QObject* control, const std::function<QVariant(Binding&)>& valueOf,
                         bool skipWhenUnchanged)
{
    Binding* b = find(control);
    // A control changed by show (m_showing) never writes.
    if (!b || !b->control || m_showing)
        return;
    if (!m_dataset || isReadOnly(*b)) {
        // Without a dataset, or when read-only, the control is put back to the field's value and
        // nothing is written.
        show(*b);
        return;
    }
    // The control shows the field's value afterwards, the refused one's too.
    const auto showAgain = qScopeGuard([this, control] {
        if (Binding* again = find(control))
            show(*again);
    });
    const QVariant value = valueOf(*b);
    // The field name is copied before edit() and setValue run and emit dataset signals, so the
    // write does not read through the binding afterwards.
    const QString field = b->field;
    const db::FieldDef* def = fieldDef(*b);
    // Skipped only when asked and the field's current value already equals the new one. Without a
    // field definition it is never skipped.
    if (!(skipWhenUnchanged && def && holds(*def, currentValue(*b), value))) {
        const auto state = m_dataset->state();
        // In any state but Insert or Edit, the dataset is put into edit before the value is set.
        if (state != Dataset::State::Insert && state != Dataset::State::Edit) {
            const QScopedValueRollback<bool> starting(m_startingEdit, true);
            m_dataset->edit();
        }
        m_dataset->setValue(field, value);
    }
}

void FieldBinder::commitText(const QObject* control)
{
    const Binding* b = find(control);
    // Only pending text is written; leaving an untouched edit writes nothing.
    if (!b || m_showing || !isPending(*b))
        return;
    commit(
        control,
        [this](Binding& bb) {
            if (bb.kind == Kind::LineEdit)
                return parseText(bb, bb.as<QLineEdit>()->text());
            const auto* combo = bb.as<QComboBox>();
            const QString text = combo->currentText();
            const int index = combo->findText(text, Qt::MatchExactly);
            // Text equal to an item's text stores that item's value; for example, typing "Paris"
            // where the item "Paris" holds 7 stores 7.
            return index >= 0 ? itemValue(combo, index) : parseText(bb, text);
        },
        false);
}

void FieldBinder::commitDate(const QObject* control)
{
    const Binding* b = find(control);
    if (!b || m_showing || !isPending(*b))
        return;
    auto* edit = b->as<DateEdit>();
    if (edit->hasTypedText()) {
        // A date read from the text comes back through dateChanged; its refusal is thrown here.
        std::exception_ptr refused;
        {
            // commitTypedText makes the edit emit dateChanged, which calls commitDate again
            // through fromSignal. m_heldError points at the local variable, so that call's
            // exception is stored rather than reported, and is thrown from here to this call's own
            // caller.
            const QScopedValueRollback<std::exception_ptr*> holding(m_heldError, &refused);
            edit->commitTypedText();
        }
        if (refused)
            std::rethrow_exception(refused);
        return;
    }
    commit(
        control,
        [](Binding& bb) {
            const QDate date = bb.as<DateEdit>()->date();
            // An emptied edit yields an invalid date, which is written as a null value.
            return date.isValid() ? QVariant(date) : QVariant();
        },
        true);
}

void FieldBinder::fromSignal(QObject* control, const std::function<void()>& write)
{
    // With no error being held, the write runs through runGuarded and its exception goes to the
    // program's reporter.
    if (!m_heldError) {
        runGuarded(control, write);
        return;
    }
    try {
        write();
    } catch (...) {
        // Only the first exception is kept; later ones from the same commit are dropped.
        if (!*m_heldError)
            *m_heldError = std::current_exception();
    }
}

void FieldBinder::commitPending()
{
    // An exception from one control stops the loop, so controls after it keep their pending text.
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        const Binding& b = *m_bindings[i];
        if (!isPending(b))
            continue;
        // Date edits go through commitDate so typed text becomes a date first.
        if (b.kind == Kind::DateEdit)
            commitDate(b.key);
        else
            commitText(b.key);
    }
}

void FieldBinder::discardPending()
{
    // Showing every control with keepPending false overwrites the pending text with the field's
    // value.
    showAll(false);
}

void FieldBinder::redisplay()
{
    // Pending text is kept, since only controls without it are shown again.
    showAll(true);
}

bool FieldBinder::eventFilter(QObject* watched, QEvent* event)
{
    // Qt finishes no editing when the pilot leaves an edit whose mask is half filled in; what was
    // typed goes to the field all the same, so that its parse function refuses it where it stands.
    if (event->type() == QEvent::FocusOut) {
        auto* line = qobject_cast<QLineEdit*>(watched);
        // The find check stops an edit that is no longer bound from writing, though the filter
        // stays installed.
        if (line && !line->inputMask().isEmpty() && !line->hasAcceptableInput() && find(line))
            fromSignal(line, [&] { commitText(line); });
    }
    // Returning false lets the focus-out event still reach the line edit.
    return false;
}

} // namespace nalvor::ui
