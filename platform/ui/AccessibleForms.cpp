// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleForms.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <vector>

namespace nalvor::ui {

namespace {

const char* const kKeepsTabOrder = "keepsTabOrder";
const char* const kNamedByLabel = "namedByLabel";
const char* const kTabOrderStale = "tabOrderStale";

bool takesTab(const QWidget* w)
{
    return !w->isWindow() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// A control the pilot can put the focus in by any means: Tab, a click or the wheel.
bool takesFocus(const QWidget* w)
{
    return !w->isWindow() && w->focusPolicy() != Qt::NoFocus && !w->focusProxy();
}

// A caption as a screen reader should say it: no mnemonic marks, no line breaks, no closing colon.
QString spokenCaption(const QString& text)
{
    QString spoken;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            spoken += text[++i];
            continue;
        }
        spoken += text[i];
    }
    spoken = spoken.simplified();
    while (spoken.endsWith(u':'))
        spoken.chop(1);
    return spoken.trimmed();
}

// ---- names ---------------------------------------------------------------------------------------

// Where an item (a widget, or a layout nested in another) stands in the layout tree under root.
struct LayoutPlace
{
    QLayout* layout = nullptr;
    int index = -1;
};

LayoutPlace placeOf(QLayout* root, const QObject* item)
{
    for (int i = 0; i < root->count(); ++i) {
        QLayoutItem* at = root->itemAt(i);
        if (at->widget() == item || at->layout() == item)
            return {root, i};
        if (QLayout* inner = at->layout()) {
            if (const LayoutPlace place = placeOf(inner, item); place.layout)
                return place;
        }
    }
    return {};
}

QString labelText(QLayoutItem* item)
{
    const auto* label = item ? qobject_cast<const QLabel*>(item->widget()) : nullptr;
    return label ? spokenCaption(label->text()) : QString();
}

// The caption of the label beside the item at place: the label of its form row, the label before it
// in a row of controls or a toolbar, the label just to its left in a grid or, with another control
// there, the first label above it in its column (a column's title over a column of controls). An
// item that opens a nested row takes the caption of that row's place.
QString captionAt(QLayout* root, const LayoutPlace& place)
{
    if (auto* form = qobject_cast<QFormLayout*>(place.layout)) {
        int row = 0;
        QFormLayout::ItemRole role{};
        form->getItemPosition(place.index, &row, &role);
        return role == QFormLayout::FieldRole ? labelText(form->itemAt(row, QFormLayout::LabelRole))
                                              : QString();
    }
    if (auto* grid = qobject_cast<QGridLayout*>(place.layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(place.index, &row, &column, &rows, &columns);
        for (int c = column - 1; c >= 0; --c) {
            if (QLayoutItem* left = grid->itemAtPosition(row, c)) {
                if (const QString caption = labelText(left); !caption.isEmpty())
                    return caption;
                break; // another control stands to the left: the column's title names this one
            }
        }
        for (int r = row - 1; r >= 0; --r) {
            if (const QString caption = labelText(grid->itemAtPosition(r, column)); !caption.isEmpty())
                return caption;
        }
        return {};
    }
    // A row or column of controls, or a toolbar: the label just before.
    for (int i = place.index - 1; i >= 0; --i) {
        QLayoutItem* before = place.layout->itemAt(i);
        if (before->spacerItem())
            continue;
        return labelText(before);
    }
    const LayoutPlace outer = placeOf(root, place.layout);
    return outer.layout ? captionAt(root, outer) : QString();
}

QString labelCaption(QWidget* control)
{
    QWidget* parent = control->parentWidget();
    for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->buddy() == control)
            return spokenCaption(label->text());
    }
    if (!parent->layout())
        return {};
    const LayoutPlace place = placeOf(parent->layout(), control);
    return place.layout ? captionAt(parent->layout(), place) : QString();
}

// The caption that opens control's line: the first label of its grid row, or the caption of the
// row that holds its nested row of controls, as "From: Date" before a date and a time.
QString lineCaption(QWidget* control)
{
    QLayout* root = control->parentWidget()->layout();
    const LayoutPlace place = root ? placeOf(root, control) : LayoutPlace{};
    if (auto* grid = qobject_cast<QGridLayout*>(place.layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(place.index, &row, &column, &rows, &columns);
        for (int c = 0; c < column; ++c)
            if (const QString caption = labelText(grid->itemAtPosition(row, c)); !caption.isEmpty())
                return caption;
        return {};
    }
    if (!place.layout || place.layout == root)
        return {};
    const LayoutPlace outer = placeOf(root, place.layout);
    return outer.layout ? captionAt(root, outer) : QString();
}

bool fillsAlone(const QWidget* holder, const QWidget* control)
{
    for (const QWidget* w : holder->findChildren<QWidget*>())
        if (w != control && takesFocus(w) && !control->isAncestorOf(w))
            return false;
    return true;
}

// The title over a control that has no label: the group it fills alone, or for a grid or chart the
// window's title (the tab bar already says the page's).
QString holderTitle(QWidget* control)
{
    for (QWidget* part = control; part && !part->isWindow(); part = part->parentWidget()) {
        if (auto* group = qobject_cast<QGroupBox*>(part->parentWidget()); group && fillsAlone(group, control))
            return spokenCaption(group->title());
    }
    if (qobject_cast<QAbstractScrollArea*>(control))
        return spokenCaption(control->window()->windowTitle());
    return {};
}

QString groupTitle(const QWidget* control)
{
    for (const QWidget* p = control->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (const auto* group = qobject_cast<const QGroupBox*>(p))
            return spokenCaption(group->title());
    return {};
}

// The tab page a control stands on: controls on different pages are never shown together.
const QWidget* pageOf(const QWidget* control)
{
    const QWidget* page = nullptr;
    for (const QWidget* p = control; p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QStackedWidget*>(p->parentWidget()) && !page)
            page = p;
    return page;
}

struct Named
{
    QWidget* control;
    QString name;
    bool ours; // found by the rules here, so it may be told apart
};

bool shownTogether(const QWidget* a, const QWidget* b)
{
    const QWidget* pageA = pageOf(a);
    const QWidget* pageB = pageOf(b);
    return !pageA || !pageB || pageA == pageB;
}

// Controls shown together that share a name are told apart by their group's title or else by their
// line's caption: the first of the two that gives each of them a name of its own.
void tellApart(std::vector<Named>& named)
{
    const std::function<QString(QWidget*)> qualifiers[] = {groupTitle, lineCaption};
    for (Named& n : named) {
        std::vector<Named*> same;
        for (Named& other : named)
            if (!other.name.isEmpty() && other.name.compare(n.name, Qt::CaseInsensitive) == 0 &&
                (&other == &n || shownTogether(n.control, other.control)))
                same.push_back(&other);
        if (same.size() < 2)
            continue;
        for (const auto& qualifier : qualifiers) {
            QStringList told;
            for (const Named* m : same) {
                const QString prefix = m->ours ? qualifier(m->control) : QString();
                told << (prefix.isEmpty() ? m->name : prefix + u' ' + m->name);
            }
            if (told.removeDuplicates() != 0)
                continue;
            for (size_t i = 0; i < same.size(); ++i)
                same[i]->name = told[qsizetype(i)];
            break;
        }
    }
}

// ---- tab order -----------------------------------------------------------------------------------

struct Part
{
    QRect rect;
    QWidgetList stops; // the part's controls in reading order
};
using Parts = std::vector<Part>;

// Splits parts into runs with a gap between them, along the vertical or the horizontal axis.
std::vector<Parts> runsAlong(Parts parts, bool vertical)
{
    const auto start = [vertical](const Part& p) { return vertical ? p.rect.top() : p.rect.left(); };
    const auto end = [vertical](const Part& p) {
        return vertical ? p.rect.top() + p.rect.height() : p.rect.left() + p.rect.width();
    };
    std::stable_sort(parts.begin(), parts.end(),
                     [&start](const Part& a, const Part& b) { return start(a) < start(b); });
    std::vector<Parts> runs;
    int runEnd = 0;
    for (Part& p : parts) {
        if (runs.empty() || start(p) >= runEnd) {
            runs.emplace_back();
            runEnd = end(p);
        }
        runEnd = std::max(runEnd, end(p));
        runs.back().push_back(std::move(p));
    }
    return runs;
}

// Reading order: rows of parts top to bottom, parts of a row left to right; a part that spans several
// rows makes the parts beside it a column that is read whole before or after it.
Parts readingSort(Parts parts)
{
    if (parts.size() < 2)
        return parts;
    for (const bool vertical : {true, false}) {
        std::vector<Parts> runs = runsAlong(parts, vertical);
        if (runs.size() > 1) {
            Parts sorted;
            for (Parts& run : runs)
                for (Part& p : readingSort(std::move(run)))
                    sorted.push_back(std::move(p));
            return sorted;
        }
    }
    std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
        return std::pair(a.rect.top(), a.rect.left()) < std::pair(b.rect.top(), b.rect.left());
    });
    return parts;
}

// The tab stops inside container in the order its builder set.
QWidgetList chainOrderIn(QWidget* container)
{
    QWidgetList stops;
    QWidget* window = container->window();
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (container->isAncestorOf(w) && takesTab(w))
            stops << w;
    return stops;
}

QWidgetList readingOrderIn(QWidget* container)
{
    if (keepsTabOrder(container))
        return chainOrderIn(container);
    Parts parts;
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        QWidgetList stops = readingOrderIn(w);
        // A control that hands its focus to a part of it (a spin box to its text) stands just before it.
        if (takesTab(w) || ((w->focusPolicy() & Qt::TabFocus) && w->isAncestorOf(w->focusProxy())))
            stops.prepend(w);
        if (!stops.isEmpty())
            parts.push_back({w->geometry(), stops});
    }
    QWidgetList stops;
    for (const Part& p : readingSort(std::move(parts)))
        stops += p.stops;
    return stops;
}

// ---- grids ---------------------------------------------------------------------------------------

void letReadOnlyGridsGo(QWidget* window)
{
    for (QAbstractItemView* grid : window->findChildren<QAbstractItemView*>())
        if (grid->editTriggers() == QAbstractItemView::NoEditTriggers)
            grid->setTabKeyNavigation(false);
}

// The grid a cell editor edits in: the editor stands on the grid's viewport.
QAbstractItemView* gridOfEditor(const QWidget* editor)
{
    QWidget* viewport = editor->parentWidget();
    auto* grid = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    return grid && grid->viewport() == viewport ? grid : nullptr;
}

// A cell editor says the caption of the column it edits, as the grid's header shows it.
void nameCellEditor(QWidget* editor)
{
    QAbstractItemView* grid = gridOfEditor(editor);
    if (!grid || !grid->model() || !editor->accessibleName().isEmpty())
        return;
    QModelIndex cell = grid->indexAt(editor->geometry().center());
    if (!cell.isValid())
        cell = grid->currentIndex();
    const QString caption =
        spokenCaption(grid->model()->headerData(cell.column(), Qt::Horizontal, Qt::DisplayRole).toString());
    if (caption.isEmpty())
        return;
    editor->setAccessibleName(caption);
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(caption);
}

// A tab widget hands its focus to its tab bar, which the pilot meets and the screen reader names by
// its page; the tab widget itself is no control of its own.
void letTabBarsTakeTheFocus(QWidget* window)
{
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        tabs->setFocusPolicy(Qt::NoFocus);
}

QAbstractItemView* gridKeepingTab(QWidget* focus)
{
    for (QWidget* w = focus; w && !w->isWindow(); w = w->parentWidget())
        if (auto* grid = qobject_cast<QAbstractItemView*>(w))
            return grid->tabKeyNavigation() ? grid : nullptr;
    return nullptr;
}

// ---- keys ----------------------------------------------------------------------------------------

// The Alt key of a letter, as a caption that marks it would give it.
QKeySequence altKeyOf(QChar letter)
{
    return QKeySequence::mnemonic(QStringLiteral("&") + letter);
}

// A control that shows with its window, or with its tab page.
bool showsWithItsPage(const QWidget* w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
            return false;
    return true;
}

// Gives each Alt key one owner. Menu titles keep theirs; then tabs, buttons and labels in tab order
// keep theirs while free, else take the first free letter of their caption, else have none.
class KeyOwners
{
public:
    explicit KeyOwners(QWidget* window)
    {
        for (QMenuBar* bar : window->findChildren<QMenuBar*>())
            for (QAction* a : bar->actions())
                if (const QKeySequence key = QKeySequence::mnemonic(a->text());
                    !key.isEmpty() && a->isVisible())
                    m_taken << key;
    }

    QString settle(const QString& caption)
    {
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (key.isEmpty())
            return caption;
        if (!m_taken.contains(key)) {
            m_taken << key;
            return caption;
        }
        QString plain = caption;
        plain.replace(QStringLiteral("&&"), QStringLiteral("\x1")).remove(u'&');
        for (qsizetype i = 0; i < plain.size(); ++i) {
            const QKeySequence letter = altKeyOf(plain[i]);
            if (plain[i].isLetterOrNumber() && !m_taken.contains(letter)) {
                m_taken << letter;
                plain.insert(i, u'&');
                break;
            }
        }
        return plain.replace(QStringLiteral("\x1"), QStringLiteral("&&"));
    }

private:
    QSet<QKeySequence> m_taken;
};

void giveEachKeyOneOwner(QWidget* window)
{
    KeyOwners owners(window);
    for (QTabBar* tabs : window->findChildren<QTabBar*>())
        if (showsWithItsPage(tabs))
            for (int i = 0; i < tabs->count(); ++i)
                tabs->setTabText(i, owners.settle(tabs->tabText(i)));
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!showsWithItsPage(w))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (const QString settled = owners.settle(button->text()); settled != button->text())
                button->setText(settled);
        }
    }
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() && showsWithItsPage(label))
            if (const QString settled = owners.settle(label->text()); settled != label->text())
                label->setText(settled);
}

// ---- accessible interfaces -----------------------------------------------------------------------

// Qt's combo box on Linux gives its value as its name; ours says its name, as every other control.
class ComboAccess : public QAccessibleWidget
{
public:
    explicit ComboAccess(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return combo()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->isEditable())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child->object() == combo()->view())
            return 0;
        return combo()->isEditable() && child->object() == combo()->lineEdit() ? 1 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }
};

// A button that an assistive tool presses or toggles is clicked, so that it does what the mouse does
// (Qt's own only toggles a checkable button, without the click its handlers wait for). The click
// follows from the event loop, as a mouse click's does: the tool's call returns at once, even when the
// click opens a modal box. A checkable button says so by its role, whenever it became checkable.
class ButtonAccess : public QAccessibleWidget
{
public:
    explicit ButtonAccess(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::Role role() const override
    {
        if (qobject_cast<const QRadioButton*>(button()))
            return QAccessible::RadioButton;
        if (qobject_cast<const QCheckBox*>(button()))
            return QAccessible::CheckBox;
        if (button()->isCheckable())
            return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
        return QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            if (!button()->accessibleName().isEmpty())
                return button()->accessibleName();
            if (!button()->text().isEmpty())
                return spokenCaption(button()->text());
            return button()->toolTip();
        case QAccessible::Accelerator: {
            const QKeySequence key = QKeySequence::mnemonic(button()->text());
            return key.isEmpty() ? QAccessibleWidget::text(t) : key.toString(QKeySequence::NativeText);
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = button()->isCheckable();
        s.checked = button()->isChecked();
        s.pressed = button()->isDown();
        if (auto* push = qobject_cast<QPushButton*>(button()))
            s.defaultButton = push->isDefault();
        return s;
    }
    QStringList actionNames() const override
    {
        if (!button()->isEnabled())
            return {};
        if (button()->isCheckable())
            return {toggleAction()};
        if (hasMenu())
            return {showMenuAction()};
        return {pressAction()};
    }
    void doAction(const QString& action) override
    {
        if (!button()->isEnabled())
            return;
        if (action == showMenuAction() && hasMenu()) {
            if (auto* tool = qobject_cast<QToolButton*>(button()))
                QTimer::singleShot(0, tool, &QToolButton::showMenu);
            else if (auto* push = qobject_cast<QPushButton*>(button()))
                QTimer::singleShot(0, push, &QPushButton::showMenu);
        } else if (action == pressAction() || action == toggleAction()) {
            QTimer::singleShot(0, button(), &QAbstractButton::click);
        }
    }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        const QKeySequence key = QKeySequence::mnemonic(button()->text());
        return action == actionNames().value(0) && !key.isEmpty()
                   ? QStringList{key.toString(QKeySequence::NativeText)}
                   : QStringList{};
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(object()); }
    bool hasMenu() const
    {
        if (auto* tool = qobject_cast<QToolButton*>(button()))
            return tool->menu() || (tool->defaultAction() && tool->defaultAction()->menu());
        auto* push = qobject_cast<QPushButton*>(button());
        return push && push->menu();
    }
};

// A line edit as Qt's own shows it, but one the pilot cannot type into says it is read-only and not
// editable (Qt's says both). Read-only can change while the edit lives, so the state is read each time.
class LineAccess : public QAccessibleWidget,
                   public QAccessibleTextInterface,
                   public QAccessibleEditableTextInterface
{
public:
    explicit LineAccess(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface && !edit()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value || edit()->isReadOnly())
            return QAccessibleWidget::setText(t, text);
        edit()->setText(text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = edit()->isReadOnly();
        s.editable = !s.readOnly;
        s.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        s.selectableText = true;
        return s;
    }

    // ---- text
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && edit()->hasSelectedText()) {
            *startOffset = edit()->selectionStart();
            *endOffset = edit()->selectionEnd();
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        return startOffset > endOffset ? QString() : shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int offset) const override
    {
        // Where the character stands as drawn: the text's alignment in the edit's free space.
        const QFontMetrics metrics = edit()->fontMetrics();
        const QString text = shown();
        const QRect free = edit()->contentsRect().marginsRemoved(edit()->textMargins()).adjusted(2, 0, -2, 0);
        const int width = metrics.horizontalAdvance(text);
        int left = free.left();
        if (edit()->alignment() & Qt::AlignRight)
            left = free.right() - width;
        else if (edit()->alignment() & Qt::AlignHCenter)
            left = free.left() + (free.width() - width) / 2;
        const int x = left + metrics.horizontalAdvance(text.left(offset));
        const QRect local(x, free.top() + (free.height() - metrics.height()) / 2,
                          metrics.horizontalAdvance(text.mid(offset, 1)), metrics.height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int) override { edit()->setCursorPosition(startIndex); }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

    // ---- editable text
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (edit()->isReadOnly())
            return;
        edit()->setText(edit()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(object()); }
    QString shown() const
    {
        return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : edit()->displayText();
    }
};

QAccessibleInterface* accessibleControl(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox"))
        return new ComboAccess(static_cast<QComboBox*>(object));
    if (className == QLatin1String("QPushButton") || className == QLatin1String("QToolButton") ||
        className == QLatin1String("QCheckBox") || className == QLatin1String("QRadioButton"))
        return new ButtonAccess(static_cast<QAbstractButton*>(object));
    if (className == QLatin1String("QLineEdit"))
        return new LineAccess(static_cast<QLineEdit*>(object));
    return nullptr;
}

// ---- the rules at work ---------------------------------------------------------------------------

void orderWhenStale(QWidget* window)
{
    if (window->property(kTabOrderStale).toBool())
        orderTabsByReading(window);
}

// Moves the focus out of the grid, as Tab would from a control that does not keep it.
void leaveGrid(QAbstractItemView* grid, bool forward)
{
    QWidget* window = grid->window();
    orderWhenStale(window);
    grid->setFocus(Qt::TabFocusReason); // the cell being edited is written as it closes
    QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(window, &tab);
}

// The combo box whose list holds widget, when widget is in an open list.
QComboBox* comboOfList(QWidget* widget)
{
    QWidget* popup = widget->window();
    auto* combo = qobject_cast<QComboBox*>(popup->parentWidget());
    return combo && combo->view() && popup->isAncestorOf(combo->view()) ? combo : nullptr;
}

class FormsAccess : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show)
            shown(widget);
        else if (event->type() == QEvent::KeyPress)
            return keyPressed(widget, static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    static void shown(QWidget* widget)
    {
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Window || type == Qt::Dialog) {
            letTabBarsTakeTheFocus(widget);
            nameControlsByLabels(widget);
            letReadOnlyGridsGo(widget);
            orderTabsByReading(widget);
            giveEachKeyOneOwner(widget);
            return;
        }
        if (widget->isWindow())
            return; // a menu, list or tip that pops up
        nameCellEditor(widget);
        // A page or group shown later takes its place in the order once it is laid out.
        QWidget* window = widget->window();
        if (!window->isVisible() || window->property(kTabOrderStale).toBool())
            return;
        window->setProperty(kTabOrderStale, true);
        QTimer::singleShot(0, window, [window] { orderWhenStale(window); });
    }

    static bool keyPressed(QWidget* widget, const QKeyEvent* key)
    {
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            return false;
        if (key->modifiers() & Qt::AltModifier)
            return false;
        if (QComboBox* combo = comboOfList(widget)) {
            // Tab in an open list closes it, as Esc does, and goes on from the combo box as it would
            // with the list closed: a list never keeps the keyboard. The list's mark is not taken: it
            // stands on the first item of a combo box with no value, which the pilot never chose.
            combo->hidePopup();
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(combo, &again);
            return true;
        }
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        if (key->modifiers() & Qt::ControlModifier) {
            QAbstractItemView* grid = gridKeepingTab(widget);
            if (!grid)
                return false;
            leaveGrid(grid, forward);
            return true;
        }
        orderWhenStale(widget->window());
        return false;
    }
};

} // namespace

void keepTabOrder(QWidget* container)
{
    container->setProperty(kKeepsTabOrder, true);
}

bool keepsTabOrder(const QWidget* container)
{
    return container->property(kKeepsTabOrder).toBool();
}

void nameControlsByLabels(QWidget* window)
{
    std::vector<Named> named;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!takesFocus(control) || qobject_cast<QTabBar*>(control))
            continue;
        if (!control->accessibleName().isEmpty() && !control->property(kNamedByLabel).toBool()) {
            named.push_back({control, control->accessibleName(), false});
            continue;
        }
        QString name;
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            name = spokenCaption(button->text());
        if (name.isEmpty())
            name = labelCaption(control);
        if (name.isEmpty())
            name = holderTitle(control);
        if (name.isEmpty())
            name = control->toolTip();
        named.push_back({control, name, true});
    }
    tellApart(named);
    for (const Named& n : named) {
        if (n.ours) {
            // A button keeps saying its own caption unless it had to be told apart.
            auto* button = qobject_cast<QAbstractButton*>(n.control);
            const bool ownCaption = button && n.name == spokenCaption(button->text());
            n.control->setAccessibleName(ownCaption ? QString() : n.name);
            n.control->setProperty(kNamedByLabel, !ownCaption && !n.name.isEmpty());
        }
        if (auto* combo = qobject_cast<QComboBox*>(n.control); combo && combo->lineEdit())
            combo->lineEdit()->setAccessibleName(n.name);
    }
}

void orderTabsByReading(QWidget* window)
{
    window->setProperty(kTabOrderStale, false);
    const QWidgetList stops = readingOrderIn(window);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void installAccessibleForms()
{
    QAccessible::installFactory(accessibleControl);
    qApp->installEventFilter(new FormsAccess(qApp));
}

} // namespace nalvor::ui
