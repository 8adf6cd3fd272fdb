// SPDX-License-Identifier: GPL-3.0-or-later
// Every window the main window opens, as a screen reader and a keyboard meet it.
#include "OutputSetupDialog.h"
#include "ReportSystem.h"
#include "RunFixture.h"
#include "flights/FlightEditor.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/DateSelectionDialog.h"
#include "printing/SelectionDialog.h"
#include "tools/Calculator.h"

#include "ui/AccessibleForms.h"
#include "ui/DateEdit.h"
#include "ui/EsCalc.h"
#include "ui/Messages.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using nalvor::ui::MsgKind;
using nalvor::ui::ScriptedDialogs;

namespace {

QString describe(const QWidget* w)
{
    QString text = QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
    if (auto* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w)))
        text += QStringLiteral(" \"") + face->text(QAccessible::Name) + u'"';
    return text;
}

std::string describe(const QWidgetList& list)
{
    QStringList texts;
    for (const QWidget* w : list)
        texts << describe(w);
    return texts.join(QStringLiteral("\n  ")).toStdString();
}

QString accessibleName(QWidget* w)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QString();
}

// The controls the pilot can put the focus in as the window stands: by Tab, or by a click only.
QWidgetList focusStops(QWidget& window, Qt::FocusPolicy by = Qt::ClickFocus)
{
    QWidgetList stops;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (!w->isWindow() && w->isVisible() && w->isEnabled() && (w->focusPolicy() & by) && !w->focusProxy())
            stops << w;
    return stops;
}

QWidgetList tabStops(QWidget& window)
{
    return focusStops(window, Qt::TabFocus);
}

bool keptOrderHolds(const QWidget* a, const QWidget* b)
{
    for (const QWidget* p = a->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (nalvor::ui::keepsTabOrder(p) && p->isAncestorOf(b))
            return true;
    return false;
}

// Whether Tab going from a to b goes back against reading order: in the innermost part holding both,
// b's part stands wholly above a's in a shared column, or wholly left of it in a shared row.
bool stepsBack(const QWidget* a, const QWidget* b)
{
    if (a->isAncestorOf(b) || keptOrderHolds(a, b))
        return false;
    const QWidget* common = a->parentWidget();
    while (!common->isAncestorOf(b))
        common = common->parentWidget();
    const QWidget* pa = a;
    while (pa->parentWidget() != common)
        pa = pa->parentWidget();
    const QWidget* pb = b;
    while (pb->parentWidget() != common)
        pb = pb->parentWidget();
    const QRect ra = pa->geometry(), rb = pb->geometry();
    const bool shareColumn = rb.left() <= ra.right() && ra.left() <= rb.right();
    const bool shareRow = rb.top() <= ra.bottom() && ra.top() <= rb.bottom();
    return (rb.bottom() < ra.top() && shareColumn) || (rb.right() < ra.left() && shareRow);
}

QAbstractItemView* gridOf(QWidget* w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (auto* grid = qobject_cast<QAbstractItemView*>(w))
            return grid;
    return nullptr;
}

// A grid that edits in its cells keeps Tab for them; a read-only one lets it go.
QAbstractItemView* gridEditingInCells(QWidget* w)
{
    QAbstractItemView* grid = gridOf(w);
    return grid && grid->editTriggers() != QAbstractItemView::NoEditTriggers ? grid : nullptr;
}

// The role and state a screen reader must hear for control.
void expectRoleAndState(QWidget* control)
{
    SCOPED_TRACE(describe(control).toStdString());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(face, nullptr);
    const QAccessible::State state = face->state();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        EXPECT_EQ(face->role(), QAccessible::EditableText);
        EXPECT_EQ(bool(state.readOnly), edit->isReadOnly());
        EXPECT_EQ(bool(state.editable), !edit->isReadOnly());
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        const bool radio =
            qobject_cast<QRadioButton*>(button) || (button->isCheckable() && button->autoExclusive());
        const bool check = !radio && (qobject_cast<QCheckBox*>(button) || button->isCheckable());
        EXPECT_EQ(face->role(), radio   ? QAccessible::RadioButton
                                : check ? QAccessible::CheckBox
                                        : QAccessible::Button);
        EXPECT_EQ(bool(state.checkable), button->isCheckable());
        EXPECT_EQ(bool(state.checked), button->isChecked());
    } else if (qobject_cast<QComboBox*>(control)) {
        EXPECT_EQ(face->role(), QAccessible::ComboBox);
    }
}

// What the screen reader finds on the bus under face: each control shown there that says it takes the
// focus has a name (a grid's cells are named by their grid).
void expectFocusableOnTheBusNamed(QAccessibleInterface* face)
{
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        if (!child || !child->object() || !child->object()->isWidgetType())
            continue;
        const QAccessible::State state = child->state();
        if (state.invisible || static_cast<QWidget*>(child->object())->isWindow())
            continue;
        if (state.focusable) {
            EXPECT_FALSE(child->text(QAccessible::Name).isEmpty())
                << describe(static_cast<QWidget*>(child->object())).toStdString()
                << " takes the focus on the bus without a name";
        }
        expectFocusableOnTheBusNamed(child);
    }
}

// Each control the pilot can reach, by Tab or by a click, has a name of its own, its role and its
// read-only state.
void expectNamed(QWidget& window)
{
    const QWidgetList stops = focusStops(window);
    QHash<QString, QWidgetList> byName;
    for (QWidget* w : stops) {
        const QString name = accessibleName(w);
        EXPECT_FALSE(name.isEmpty()) << describe(w).toStdString() << " has no name";
        byName[name.toLower()] << w;
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) {
            EXPECT_EQ(accessibleName(combo->lineEdit()), name) << describe(w).toStdString();
        }
        expectRoleAndState(w);
    }
    for (const QWidgetList& same : byName)
        EXPECT_EQ(same.size(), 1) << "one name for\n  " << describe(same);
    expectFocusableOnTheBusNamed(QAccessible::queryAccessibleInterface(&window));
}

// Presses Tab (Shift+Tab) in a grid that edits in its cells: the current cell moves and the focus
// stays in the grid. Ctrl+Tab (Ctrl+Shift+Tab) then goes on to the next (previous) control.
void stepThroughGrid(QAbstractItemView* grid, bool forward)
{
    const Qt::Key tab = forward ? Qt::Key_Tab : Qt::Key_Backtab;
    const Qt::KeyboardModifiers shift = forward ? Qt::NoModifier : Qt::ShiftModifier;
    const QAbstractItemModel* model = grid->model();
    if (model && model->rowCount() * model->columnCount() > 1) {
        const QModelIndex before = grid->currentIndex();
        QTest::keyClick(QApplication::focusWidget(), tab, shift);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == grid || grid->isAncestorOf(focus)))
            << describe(grid).toStdString() << ": Tab leaves the grid";
        EXPECT_NE(grid->currentIndex(), before) << describe(grid).toStdString() << ": Tab stays in its cell";
    }
    QTest::keyClick(QApplication::focusWidget(), tab, shift | Qt::ControlModifier);
}

// Walks the window with Tab (Shift+Tab): every control it reaches, once each, in order, back to the
// one it started from. In a grid that edits in its cells the walk checks Tab there and leaves with Ctrl.
QWidgetList walk(bool forward, qsizetype bound)
{
    QWidget* first = QApplication::focusWidget();
    QWidgetList reached{first};
    for (qsizetype press = 0; press < bound; ++press) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) {
            ADD_FAILURE() << "the focus is lost after\n  " << describe(reached);
            break;
        }
        if (QAbstractItemView* grid = gridEditingInCells(focus))
            stepThroughGrid(grid, forward);
        else if (forward)
            QTest::keyClick(focus, Qt::Key_Tab);
        else
            QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget* next = QApplication::focusWidget();
        if (!next || next == first)
            break;
        if (gridOf(next) && gridOf(next) == gridOf(reached.back())) {
            ADD_FAILURE() << describe(next).toStdString() << ": Tab does not leave its grid";
            break;
        }
        if (reached.contains(next)) {
            ADD_FAILURE() << describe(next).toStdString() << " reached twice:\n  " << describe(reached);
            break;
        }
        reached << next;
    }
    EXPECT_EQ(QApplication::focusWidget(), first) << "Tab does not come back:\n  " << describe(reached);
    return reached;
}

// Tab (Ctrl+Tab out of a grid that edits in its cells) reaches each control once, in reading order,
// and comes back to the control it started from; Shift+Tab runs the same circle the other way.
void expectTabInReadingOrder(QWidget& window)
{
    const QWidgetList stops = tabStops(window);
    ASSERT_FALSE(stops.isEmpty());
    QWidget* first = QApplication::focusWidget();
    if (!first || first->window() != &window) {
        stops.front()->setFocus(Qt::TabFocusReason);
        first = QApplication::focusWidget();
    }
    ASSERT_NE(first, nullptr);
    const QWidgetList reached = walk(true, 3 * stops.size() + 3);
    // Tab enters a group of radio buttons at one of them; the arrow keys move within it.
    const auto reachedOrItsGroup = [&reached](QWidget* w) {
        if (!qobject_cast<QRadioButton*>(w))
            return reached.contains(w);
        return std::any_of(reached.begin(), reached.end(), [w](const QWidget* r) {
            return qobject_cast<const QRadioButton*>(r) && r->parentWidget() == w->parentWidget();
        });
    };
    for (QWidget* w : stops)
        EXPECT_TRUE(reachedOrItsGroup(w)) << describe(w).toStdString() << " is never reached";
    // Round the circle, Tab goes back once: from the last control to the first.
    QStringList backs;
    for (qsizetype i = 0; i < reached.size(); ++i) {
        QWidget* to = reached[(i + 1) % reached.size()];
        if (stepsBack(reached[i], to))
            backs << describe(reached[i]) + QStringLiteral(" -> ") + describe(to);
    }
    EXPECT_LE(backs.size(), 1) << "Tab goes back:\n  " << backs.join(QStringLiteral("\n  ")).toStdString();

    QWidgetList backwards = walk(false, 3 * stops.size() + 3);
    std::reverse(backwards.begin() + 1, backwards.end());
    EXPECT_EQ(backwards, reached) << "Shift+Tab runs\n  " << describe(backwards) << "\nTab runs\n  "
                                  << describe(reached);
}

// One key opens one thing: no two mnemonics of what the window shows share a letter, menu titles
// included.
void expectOneThingPerKey(QWidget& window)
{
    QHash<QKeySequence, QStringList> owners;
    auto claim = [&owners](const QString& text, const QString& what) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty())
            owners[key] << what + QStringLiteral(" \"") + text + u'"';
    };
    for (QMenuBar* bar : window.findChildren<QMenuBar*>())
        if (bar->isVisible())
            for (QAction* a : bar->actions())
                if (a->isVisible())
                    claim(a->text(), QStringLiteral("menu"));
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (b->isVisible())
            claim(b->text(), QStringLiteral("button"));
    for (QLabel* l : window.findChildren<QLabel*>())
        if (l->isVisible() && l->buddy())
            claim(l->text(), QStringLiteral("label"));
    for (QTabBar* t : window.findChildren<QTabBar*>())
        if (t->isVisible())
            for (int i = 0; i < t->count(); ++i)
                claim(t->tabText(i), QStringLiteral("tab"));
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it->size(), 1) << it.key().toString().toStdString() << " opens "
                                 << it->join(QStringLiteral(", ")).toStdString();
}

// Every button an assistive tool sees is one it can press or toggle.
void expectButtonsPressable(QWidget& window)
{
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->isEnabled())
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(face, nullptr);
        ASSERT_NE(face->actionInterface(), nullptr) << describe(b).toStdString();
        const QStringList actions = face->actionInterface()->actionNames();
        EXPECT_TRUE(actions.contains(QAccessibleActionInterface::pressAction()) ||
                    actions.contains(QAccessibleActionInterface::toggleAction()) ||
                    actions.contains(QAccessibleActionInterface::showMenuAction()))
            << describe(b).toStdString();
    }
}

// The window as the pilot meets it, each page of its tabs in turn.
void expectAccessible(QWidget& window)
{
    SCOPED_TRACE(window.objectName().toStdString());
    window.show();
    QApplication::setActiveWindow(&window);
    QList<QTabWidget*> tabs;
    for (QTabWidget* t : window.findChildren<QTabWidget*>())
        if (t->isVisible())
            tabs << t;
    const int pages = tabs.isEmpty() ? 1 : tabs.front()->count();
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        if (!tabs.isEmpty())
            tabs.front()->setCurrentIndex(page);
        QApplication::processEvents();
        expectNamed(window);
        expectTabInReadingOrder(window);
        expectOneThingPerKey(window);
        expectButtonsPressable(window);
    }
    if (!tabs.isEmpty())
        tabs.front()->setCurrentIndex(0);
}

// A long-lived form of the run, its global set while it lives.
template <class Form> class RunForm
{
public:
    explicit RunForm(Form*& global) : m_form(std::make_unique<Form>()), m_global(global)
    {
        global = m_form.get();
    }
    ~RunForm() { m_global = nullptr; }
    RunForm(const RunForm&) = delete;
    RunForm& operator=(const RunForm&) = delete;
    Form* operator->() const { return m_form.get(); }

private:
    std::unique_ptr<Form> m_form;
    Form*& m_global;
};

// The main window of a run with the long-lived forms that the program makes at start.
class WindowAccessTest : public nalvor::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        FormMain = window.get();
        dates.emplace(FormDatSel);
        sel.emplace(FormSel);
        flights.emplace(FormFlRec);
    }
    void TearDown() override
    {
        flights.reset();
        sel.reset();
        dates.reset();
        MainWindowFixture::TearDown();
    }

    // Clicks button and checks the form it opens; the form then closes with result.
    void expectOpens(QAbstractButton* button, const QString& form, int result = QDialog::Rejected)
    {
        SCOPED_TRACE(button->objectName().toStdString());
        ScriptedDialogs dialogs;
        dialogs.expectForm(
            form, [](QDialog& d) { expectAccessible(d); }, result);
        button->click();
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }

    std::optional<RunForm<TFormDatSel>> dates;
    std::optional<RunForm<TFormSel>> sel;
    std::optional<RunForm<TFormFlRec>> flights;
};

TEST_F(WindowAccessTest, EveryWindowNamesEachControlAndTabsInReadingOrder)
{
    // Rows in the grids that edit in their cells, so that the walk presses Tab from cell to cell.
    FormDM->nxDatabase1.execute(QStringLiteral("INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT) VALUES ('G-ABCD', "
                                               "'PA28', 'FSP'), ('G-ZZZZ', 'C152', 'FSP')"));
    FormDM->nxDatabase1.execute(
        QStringLiteral("INSERT INTO LOGBOOK8 (NAME, ICAO, IATA) VALUES "
                       "('BIGGIN HILL', 'EGKB', 'BQH'), ('SHOREHAM', 'EGKA', 'ESH')"));
    expectAccessible(*window);
    window->hide();
    const std::pair<QAbstractButton*, const char*> editors[] = {
        {window->ButtonPD, "FormPilot"},  {window->ButtonFR, "FormFlRec"},    {window->ButtonSIM, "FormSim"},
        {window->ButtonAD, "FormAct"},    {window->ButtonAP, "FormAirports"}, {window->ButtonTH, "FormSel"},
        {window->ButtonAH, "FormDatSel"}, {window->ButtonCF, "FormCheck"},
    };
    for (const auto& [button, form] : editors)
        expectOpens(button, QString::fromLatin1(form));

    // The flight editor's find and print selections.
    (*flights)->openTables();
    ScriptedDialogs dialogs;
    dialogs.expectForm(
        QStringLiteral("FormSel"), [](QDialog& d) { expectAccessible(d); }, QDialog::Rejected);
    (*flights)->lc->click();
    dialogs.expectForm(
        QStringLiteral("FormSel"), [](QDialog& d) { expectAccessible(d); }, QDialog::Rejected);
    (*flights)->findChild<QPushButton*>(QStringLiteral("pr"))->click();
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

TEST_F(WindowAccessTest, AltHOpensTheHelpMenuAndEachButtonKeyItsButton)
{
    window->show();
    QApplication::setActiveWindow(window.get());
    auto* help = window->findChild<QMenu*>(QStringLiteral("HelpMenu"));
    QTest::keyClick(window.get(), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(help->isVisible());
    help->close();

    ScriptedDialogs dialogs;
    dialogs.expectForm(QStringLiteral("FormFlRec"), {}, QDialog::Rejected);
    QTest::keyClick(window.get(), QKeySequence::mnemonic(window->ButtonFR->text())[0].key(), Qt::AltModifier);
    // A button's key clicks it as the button's press shows on the screen.
    for (int wait = 0; wait < 100 && dialogs.pendingCount() > 0; ++wait)
        QTest::qWait(20);
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

// An assistive tool's press or toggle does what a click does, whatever the kind of button, once the
// tool's call has returned.
TEST_F(WindowAccessTest, AccessiblePressOfEachKindOfButtonClicksIt)
{
    QDialog form;
    auto* checkable = new QPushButton(QStringLiteral("Find Records"), &form);
    checkable->setCheckable(true);
    QAbstractButton* buttons[] = {new QPushButton(QStringLiteral("OK"), &form), checkable,
                                  new QCheckBox(QStringLiteral("Partial"), &form),
                                  new QRadioButton(QStringLiteral("One"), &form), new QToolButton(&form)};
    for (QAbstractButton* b : buttons) {
        SCOPED_TRACE(b->metaObject()->className());
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(b)->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_FALSE(actions->actionNames().isEmpty());
        actions->doAction(actions->actionNames().front());
        EXPECT_EQ(clicked.size(), 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(clicked.size(), 1);
    }

    // The flight editor's find button opens the find as a click does.
    (*flights)->openTables();
    ScriptedDialogs dialogs;
    dialogs.expectForm(QStringLiteral("FormSel"), {}, QDialog::Rejected);
    QAccessibleActionInterface* find =
        QAccessible::queryAccessibleInterface((*flights)->lc)->actionInterface();
    find->doAction(find->actionNames().front());
    EXPECT_EQ(dialogs.pendingCount(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

// A press that opens a modal box answers the screen reader at once: the box opens from the event loop
// afterwards, never inside the press.
TEST_F(WindowAccessTest, AccessiblePressReturnsBeforeTheModalBoxItOpensCloses)
{
    QDialog form;
    auto* exit = new QPushButton(QStringLiteral("Exit"), &form);
    QStringList happened;
    QObject::connect(exit, &QPushButton::clicked, &form, [&happened, &form] {
        QDialog box(&form);
        QTimer::singleShot(0, &box, [&happened, &box] {
            happened << QStringLiteral("box shown");
            box.reject();
        });
        box.exec();
        happened << QStringLiteral("box closed");
    });
    form.show();
    QAccessibleActionInterface* press = QAccessible::queryAccessibleInterface(exit)->actionInterface();
    ASSERT_NE(press, nullptr);
    press->doAction(QAccessibleActionInterface::pressAction());
    happened << QStringLiteral("press returned");
    for (int turn = 0; turn < 10 && happened.size() < 3; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(happened, QStringList({QStringLiteral("press returned"), QStringLiteral("box shown"),
                                     QStringLiteral("box closed")}));
}

// A checkable button is heard as a check box with its checked state and toggled, whenever it became
// checkable; a radio button stays a radio button.
TEST_F(WindowAccessTest, CheckableButtonsAreHeardWithTheirRoleAndState)
{
    QDialog form;
    auto* plain = new QPushButton(QStringLiteral("Print"), &form);
    auto* later = new QPushButton(QStringLiteral("3D"), &form);
    auto* radio = new QRadioButton(QStringLiteral("Bars"), &form);
    auto* check = new QCheckBox(QStringLiteral("Labels"), &form);
    auto* exclusive = new QToolButton(&form);
    exclusive->setText(QStringLiteral("Pie"));
    exclusive->setCheckable(true);
    exclusive->setAutoExclusive(true);
    QAccessibleInterface* laterFace = QAccessible::queryAccessibleInterface(later);
    EXPECT_EQ(laterFace->role(), QAccessible::Button);
    later->setCheckable(true); // after the screen reader first met it
    later->setChecked(true);
    struct Case
    {
        QAbstractButton* button;
        QAccessible::Role role;
        QString action;
    };
    const Case cases[] = {
        {plain, QAccessible::Button, QAccessibleActionInterface::pressAction()},
        {later, QAccessible::CheckBox, QAccessibleActionInterface::toggleAction()},
        {radio, QAccessible::RadioButton, QAccessibleActionInterface::toggleAction()},
        {check, QAccessible::CheckBox, QAccessibleActionInterface::toggleAction()},
        {exclusive, QAccessible::RadioButton, QAccessibleActionInterface::toggleAction()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->text().toStdString());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(c.button);
        EXPECT_EQ(face->role(), c.role);
        EXPECT_EQ(bool(face->state().checkable), c.button->isCheckable());
        EXPECT_EQ(face->actionInterface()->actionNames(), QStringList{c.action});
    }
    EXPECT_TRUE(laterFace->state().checked);
    laterFace->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCoreApplication::processEvents();
    EXPECT_FALSE(later->isChecked());
    EXPECT_FALSE(laterFace->state().checked);
}

// Each naming rule gives the name the pilot reads beside the control.
TEST_F(WindowAccessTest, EachNamingRuleGivesTheCaptionBesideTheControl)
{
    QDialog form;
    form.setWindowTitle(QStringLiteral("Rules"));
    auto* layout = new QVBoxLayout(&form);
    const auto edit = [&form](const char* name) {
        auto* e = new QLineEdit(&form);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    // Its buddy, wherever it stands.
    auto* buddy = new QLabel(QStringLiteral("&Registration:"), &form);
    QLineEdit* buddied = edit("buddied");
    buddy->setBuddy(buddied);
    layout->addWidget(buddied);
    layout->addWidget(buddy);
    // The label of its form row.
    auto* rows = new QFormLayout;
    rows->addRow(QStringLiteral("Pilot in Command:"), edit("formRow"));
    layout->addLayout(rows);
    // The label before it in a row of controls.
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("From"), &form));
    line->addWidget(edit("rowFrom"));
    line->addWidget(new QLabel(QStringLiteral("To"), &form));
    line->addWidget(edit("rowTo"));
    layout->addLayout(line);
    // In a grid: the label to its left, else the column's title above it, first column or not.
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Dep. Time"), &form), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Arr. Time"), &form), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Duration"), &form), 0, 2);
    grid->addWidget(edit("gridFirst"), 1, 0);
    grid->addWidget(edit("gridSecond"), 1, 1);
    grid->addWidget(edit("gridThird"), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Cost"), &form), 2, 1);
    grid->addWidget(edit("gridLeft"), 2, 2);
    grid->addWidget(new QCheckBox(QStringLiteral("Night"), &form), 3, 1);
    grid->addWidget(edit("gridUnder"), 3, 2); // a control to its left, the column's title far above
    layout->addLayout(grid);
    // The group it fills alone, and names told apart by their groups.
    auto* alone = new QGroupBox(QStringLiteral("Remarks"), &form);
    (new QVBoxLayout(alone))->addWidget(edit("alone"));
    layout->addWidget(alone);
    for (const char* title : {"Day", "Night"}) {
        auto* group = new QGroupBox(QString::fromLatin1(title), &form);
        auto* inside = new QFormLayout(group);
        auto* e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(title));
        e->setFocusPolicy(Qt::ClickFocus); // named though Tab never stops at it
        inside->addRow(QStringLiteral("Landings"), e);
        inside->addRow(QStringLiteral("Notes"), new QLineEdit(group));
        layout->addWidget(group);
    }
    // Its tip, with no label at all.
    QLineEdit* tipped = edit("tipped");
    tipped->setToolTip(QStringLiteral("Search"));
    layout->addWidget(tipped);

    nalvor::ui::nameControlsByLabels(&form);
    const std::pair<const char*, const char*> expected[] = {
        {"buddied", "Registration"}, {"formRow", "Pilot in Command"},
        {"rowFrom", "From"},         {"rowTo", "To"},
        {"gridFirst", "Dep. Time"},  {"gridSecond", "Arr. Time"},
        {"gridThird", "Duration"},   {"gridLeft", "Cost"},
        {"gridUnder", "Duration"},   {"alone", "Remarks"},
        {"Day", "Day Landings"},     {"Night", "Night Landings"},
        {"tipped", "Search"},
    };
    for (const auto& [name, caption] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(accessibleName(form.findChild<QWidget*>(QString::fromLatin1(name))),
                  QString::fromLatin1(caption));
    }
}

// A few controls of the windows themselves, named by each rule.
TEST_F(WindowAccessTest, WindowsNameTheirControlsByWhatThePilotReadsBesideThem)
{
    const auto pinned = [](QWidget& w, std::initializer_list<std::pair<const char*, const char*>> names) {
        SCOPED_TRACE(w.objectName().toStdString());
        w.show();
        QApplication::processEvents();
        for (const auto& [name, caption] : names) {
            SCOPED_TRACE(name);
            auto* control = w.findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(accessibleName(control), QString::fromLatin1(caption));
        }
    };
    {
        ScriptedDialogs dialogs;
        dialogs.expectForm(
            QStringLiteral("FormChgFRData"),
            [&pinned](QDialog& d) {
                pinned(d,
                       {{"wwDBLookupCombo1", "Departure/Arrival"}, {"wwDBEdit1", "New Departure/Arrival"}});
                d.findChild<QRadioButton*>(QStringLiteral("RzRadioGroup1Item1"))->click();
                pinned(d, {{"wwDBLookupCombo1", "A/C Type"}, {"wwDBEdit1", "New A/C Type"}});
            },
            QDialog::Rejected);
        window->Commands.editor(nalvor::Editor::ChangeFlightRecordData);
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
    {
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormSel"),
                           [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); });
        dialogs.expectForm(
            QStringLiteral("FormTot"),
            [&pinned](QDialog& d) {
                pinned(d, {{"Edit1", "P1 Day S/E"},
                           {"Edit6", "P1/s Day M/E"},
                           {"Edit24", "Dual Night Total"},
                           {"Edit56", "Total Total S/E"},
                           {"Edit37", "X-Country P1"},
                           {"Edit44", "Turbine"},
                           {"Edit48", "X-Country PIC"}});
            },
            QDialog::Rejected);
        window->ButtonTH->click();
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
    window->Calculator1->trigger();
    ASSERT_NE(FormCalc, nullptr);
    FormCalc->show();
    EXPECT_EQ(accessibleName(FormCalc->EsCalculator1), FormCalc->Label1->text()); // its buddy
    FormCalc->close();
}

// The tools and report windows, each as its command opens it.
TEST_F(WindowAccessTest, EveryToolAndReportWindowNamesEachControlAndTabsInReadingOrder)
{
    const auto check = [](QDialog& d) { expectAccessible(d); };
    const std::pair<QAction*, const char*> tools[] = {
        {window->Options1, "FormPrefs"},
        {window->About, "FormAbout"},
        {window->findChild<QAction*>(QStringLiteral("AuditTable1")), "FormAudit"}};
    for (const auto& [action, form] : tools) {
        SCOPED_TRACE(form);
        ScriptedDialogs dialogs;
        dialogs.expectForm(QString::fromLatin1(form), check, QDialog::Rejected);
        action->trigger();
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }

    {
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormChgFRData"), check, QDialog::Rejected);
        window->Commands.editor(nalvor::Editor::ChangeFlightRecordData);
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
    {
        const auto savedPrinters = nalvor::reports::ReportSystem::printerNames;
        nalvor::reports::ReportSystem::printerNames = [] { return QStringList(); };
        nalvor::reports::ReportSystem system;
        TFormPrintSetup setup(system);
        nalvor::reports::ReportSystem::printerNames = savedPrinters;
        expectAccessible(setup);
    }

    window->Calculator1->trigger();
    ASSERT_NE(FormCalc, nullptr);
    expectAccessible(*FormCalc);
    FormCalc->close();

    const auto accept = [](QDialog& d) {
        expectAccessible(d);
        if (auto* range = dynamic_cast<TFormDatSel*>(&d)) {
            range->FDate->setDate(QDate(2020, 1, 1));
            range->TDate->setDate(QDate(2020, 12, 31));
        }
        d.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    };
    const std::tuple<QAbstractButton*, const char*, const char*> reports[] = {
        {window->ButtonTH, "FormSel", "FormTot"},       {window->ButtonAH, "FormDatSel", "FormHrsRep"},
        {window->ButtonIA, "FormDatSel", "FormInsApp"}, {window->ButtonAT, "FormDatSel", "FormTypes"},
        {window->ButtonRT, "FormDatSel", "FormRoutes"}, {window->ButtonMH, "FormDatSel", "FormHrsRep"},
        {window->ButtonDS, "FormDatSel", "FormRoutes"},
    };
    for (const auto& [button, selection, report] : reports) {
        SCOPED_TRACE(report);
        ScriptedDialogs dialogs;
        dialogs.expectForm(QString::fromLatin1(selection), accept);
        dialogs.expectForm(QString::fromLatin1(report), check, QDialog::Rejected);
        button->click();
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
}

// The windows that open from another one or through the pilot's answers: each row scripts the way
// there, walks the window at its end and closes it.
TEST_F(WindowAccessTest, EveryWindowOpenedOnTheWayNamesEachControlAndTabsInReadingOrder)
{
    FormDM->nxDatabase1.execute(QStringLiteral("INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT) VALUES ('G-ABCD', "
                                               "'PA28', 'FSP'), ('G-ZZZZ', 'C152', 'FSP')"));
    HandheldEnabled = true;
    HandheldKind = 1;
    HandheldName = QStringLiteral("Palm");
    const QString syncFile = QDir(DataPath).filePath(QStringLiteral("PLogbook1.nx1"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(NALVOR_HANDHELD_FIXTURE), syncFile));
    QFile::setPermissions(syncFile, QFile::ReadOwner | QFile::WriteOwner);
    const auto savedPrinters = nalvor::reports::ReportSystem::printerNames;
    nalvor::reports::ReportSystem::printerNames = [] { return QStringList(); };
    const auto restore = qScopeGuard([&savedPrinters] {
        nalvor::reports::ReportSystem::printerNames = savedPrinters;
        HandheldEnabled = false;
    });

    const auto check = [](QDialog& d) { expectAccessible(d); };
    const auto clickIn = [](QDialog& d, const char* button) {
        d.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    };
    struct Way
    {
        const char* window;
        std::function<void(ScriptedDialogs&)> script;
        std::function<void()> open;
    };
    const Way ways[] = {
        {"FolderInput",
         [&](ScriptedDialogs& d) {
             d.expectForm(QStringLiteral("FolderInput"), check, QDialog::Rejected)
                 .expectMessage(QStringLiteral("Backup Cancelled."));
         },
         [this] { window->Button2->click(); }},
        {"FormPerf, FormUnits",
         [&](ScriptedDialogs& d) {
             d.expectForm(QStringLiteral("FormAct"), [&](QDialog& act) {
                  clickIn(act, "pf1");
              }).expectForm(QStringLiteral("FormPerf"), [&](QDialog& perf) {
                 expectAccessible(perf);
                 clickIn(perf, "un");
             });
             d.expectForm(QStringLiteral("FormUnits"), check, QDialog::Rejected);
         },
         [this] { window->ButtonAD->click(); }},
        {"FormRecy",
         [&](ScriptedDialogs& d) {
             d.expectForm(QStringLiteral("FormPilot"), [](QDialog& pilot) {
                 auto* recency = pilot.findChild<QPushButton*>(QStringLiteral("Button1"));
                 pilot
                     .findChild<QComboBox*>(QStringLiteral("DBEdit%1").arg(recency->property("tag").toInt()))
                     ->setCurrentText(QStringLiteral("PA28"));
                 recency->click();
                 pilot.findChild<QRadioButton*>(QStringLiteral("RadioItem0"))->click();
             });
             d.expectForm(QStringLiteral("FormRecy"), check, QDialog::Rejected);
         },
         [this] { window->ButtonPD->click(); }},
        {"FormPrintPreview",
         [&](ScriptedDialogs& d) {
             d.expectForm(QStringLiteral("FormPrintSetup"), [](QDialog& dialog) {
                 auto& output = static_cast<TFormPrintSetup&>(dialog);
                 output.PreviewRB->setChecked(true);
                 output.bbtnOKClick();
             });
             d.expectProgressOk(QStringLiteral("Printing Completed!"));
             d.expectForm(QStringLiteral("FormPrintPreview"), check, QDialog::Rejected);
         },
         [this] { window->findChild<QAction*>(QStringLiteral("PrintDualCheckPage2"))->trigger(); }},
        {"WebUpdateWizard1",
         [&](ScriptedDialogs& d) {
             d.expectForm(QStringLiteral("WebUpdateWizard1"), check, QDialog::Rejected);
         },
         [this] { window->CheckforUpdates1->trigger(); }},
        {"PFormFlRec",
         [&](ScriptedDialogs& d) {
             d.expectMessage(MsgKind::Warning, QStringLiteral("has an invalid entry: L:30"))
                 .expectMessage(MsgKind::Warning, QStringLiteral("has no basic flight time entered."))
                 .expectForm(QStringLiteral("PFormFlRec"), check, QDialog::Rejected);
         },
         [this] { window->MPalmRecs->trigger(); }},
        {"FormSel (signature records)",
         [&](ScriptedDialogs& d) { d.expectForm(QStringLiteral("FormSel"), check, QDialog::Rejected); },
         [this] { window->findChild<QAction*>(QStringLiteral("SignatureFlightRecords1"))->trigger(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.window);
        ScriptedDialogs dialogs;
        way.script(dialogs);
        way.open();
        EXPECT_EQ(dialogs.pendingCount(), 0);
    }
}

} // namespace
