// SPDX-License-Identifier: GPL-3.0-or-later
#include "aircraft/AircraftEditor.h"
#include "RunFixture.h"
#include "aircraft/PerformanceEditor.h"
#include "aircraft/UnitsDialog.h"
#include "flights/FlightEditor.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "support/QtPrinters.h"

#include "AircraftRecords.h"
#include "core/Clock.h"
#include "db/DatasetModel.h"
#include "db/Statement.h"
#include "ui/FieldBinder.h"
#include "ui/Messages.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using nalvor::db::Dataset;
using nalvor::ui::MsgKind;
using nalvor::ui::MsgResult;
using nalvor::ui::ScriptedDialogs;

namespace {

// Three PA28s (one of them a simulator device of that type), a C152, their flights and sessions,
// and the performance row of G-AAAA.
class AircraftEditorTest : public nalvor::test::RunFixture
{
protected:
    // Each test starts from the same small logbook: four rows in LOGBOOK2, six flights in
    // LOGBOOK1, two PA28 sessions in LOGBOOK4 and a single LOGBOOK3 row. The expected counts,
    // hours and messages of every test below are worked out from these rows.
    void SetUp() override
    {
        // The base set-up runs before anything here touches the settings or FormDM's database.
        RunFixture::SetUp();
        InitUserSettings();
        // Hours show as h:mm unless a test turns this off. ConfirmSaved makes a post ask "Record
        // amended…" first, which the type and category tests answer.
        TimeInHHMM = true;
        ConfirmSaved = true;
        auto& db = FormDM->nxDatabase1;
        // Only G-AAAA has a cost per hour (120) and aerodromes, so it is the row whose values a
        // new PA28 can take. SIM1 is a PA28 by type but SIM by category, so it shows which changes
        // stop at simulators.
        db.execute(
            QStringLiteral("INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT, \"FROM\", \"TO\", COST_HR, PT) VALUES "
                           "('G-AAAA', 'PA28', 'FSP', 'EGKB', 'EGKA', 120, 0), "
                           "('G-BBBB', 'PA28', 'FSP', '', '', 0, 0), "
                           "('G-CCCC', 'C152', 'FSP', '', '', 0, 0), "
                           "('SIM1', 'PA28', 'SIM', '', '', 0, 0)"));
        // G-AAAA's fourth flight is of type PA28R, and the tests check that a PA28 type or
        // category change leaves it alone. Its NULL night time checks that an empty duration adds
        // nothing to the hours.
        db.execute(QStringLiteral("INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE, CAT, DDUR, NDUR) VALUES "
                                  "('2024-01-01', 'G-AAAA', 'PA28', 'FSP', 60, 0), "
                                  "('2024-01-02', 'G-AAAA', 'PA28', 'FSP', 65, NULL), "
                                  "('2024-01-03', 'G-AAAA', 'PA28', 'FSP', 30, 30), "
                                  "('2024-01-04', 'G-AAAA', 'PA28R', 'FSP', 60, 0), "
                                  "('2024-01-05', 'G-BBBB', 'PA28', 'FSP', 60, 0), "
                                  "('2024-01-06', 'G-CCCC', 'C152', 'FSP', 60, 0)"));
        // Sessions carry a type and category but no registration, so SIM1's hours and a device's
        // type change reach them through the type PA28.
        db.execute(QStringLiteral("INSERT INTO LOGBOOK4 (DATE, TYPE, CAT, DUR) VALUES "
                                  "('2024-02-01', 'PA28', 'SIM', 30), ('2024-02-02', 'PA28', 'SIM', 45)"));
        // G-AAAA's is the only performance row, so the count of LOGBOOK3 rows starts at 1, and a
        // new PA28 copies its units and MTOW.
        db.execute(QStringLiteral("INSERT INTO LOGBOOK3 (REGIST, TYPE, CAPS, SPEEDS, MTOW, MAX_FUEL) VALUES "
                                  "('G-AAAA', 'PA28', '(LBS/USG)', '(KTS)', 2440, 48)"));
    }

    // The windows are destroyed before the base tear-down, while the run they were built in is
    // still in place. The aircraft window goes first.
    void TearDown() override
    {
        form.reset();
        flightEditor.reset();
        mainWindow.reset();
        RunFixture::TearDown();
    }

    // The main window of a run that follows an orderly one: no rebuild and no update question.
    void openMainWindow()
    {
        UserSettings().setNalClose(true);
        // A check date 30 days ahead is not yet due, so building the main window asks nothing.
        UserSettings().setCheckUpdate(nalvor::today().addDays(30));
        mainWindow = std::make_unique<TFormMain>();
    }

    // Each call builds a fresh aircraft window, replacing any earlier one, and returns its dataset
    // so tests can drive it without the grid.
    nalvor::db::Table& openForm()
    {
        form = std::make_unique<TFormAct>();
        return *form->nxTable1;
    }

    // Each result row becomes its column texts joined by '/', e.g. "G-AAAA/PA32". Tests compare
    // whole lists, so the slash inside units such as "(LBS/USG)" does no harm.
    QStringList rows(const QString& sql)
    {
        QStringList result;
        nalvor::db::Statement st = FormDM->nxDatabase1.prepare(sql);
        while (st.step()) {
            QStringList values;
            for (int i = 0; i < st.columnCount(); ++i)
                values << st.text(i);
            result << values.join(QLatin1Char('/'));
        }
        return result;
    }

    // Index into the aircraft grid's model. The window must already be open.
    QModelIndex cell(int row, int column) const { return form->wwDBGrid1->model()->index(row, column); }
    QString cellText(int row, int column) const
    {
        return form->wwDBGrid1->model()->data(cell(row, column)).toString();
    }
    // Searches the first (Regn) column from the top. It gives -1 when the registration is not
    // listed, and that becomes an invalid index in cell().
    int rowOf(const QString& regist) const
    {
        for (int r = 0; r < form->wwDBGrid1->model()->rowCount(); ++r) {
            if (cellText(r, 0) == regist)
                return r;
        }
        return -1;
    }

    // Opens the cell's editor as a pilot moving onto it does.
    QWidget* editCell(int row, int column)
    {
        // Focus only lands in a shown, active window, and the editor is found below by following
        // the focus.
        if (!form->isVisible()) {
            form->show();
            QApplication::setActiveWindow(form.get());
        }
        QTableView* grid = form->wwDBGrid1;
        grid->setFocus();
        grid->setCurrentIndex(cell(row, column));
        // Lets the grid open the editor that a change of current cell starts.
        QApplication::processEvents();
        // Walks up from the focused widget to the viewport's direct child, which is the cell
        // editor itself even when the focus sits in a combo box's line edit. It gives null when
        // the focus is outside the grid.
        auto openEditor = [grid] {
            QWidget* editor = QApplication::focusWidget();
            while (editor && editor->parentWidget() != grid->viewport())
                editor = editor->parentWidget();
            return editor;
        };
        // Some cells open no editor on a move alone, so edit() is called explicitly and the search
        // is run again. The result is null if still no editor opened.
        if (!openEditor()) {
            grid->edit(cell(row, column));
            QApplication::processEvents();
        }
        return openEditor();
    }

    // Types into a cell, replacing its text, and leaves it with Return.
    void typeIntoCell(int row, int column, const QString& text)
    {
        // The asserts return from this void helper at once when there is no editor or no text
        // field, so no keys are sent anywhere else.
        QWidget* editor = editCell(row, column);
        ASSERT_NE(editor, nullptr);
        auto* combo = qobject_cast<QComboBox*>(editor);
        // A combo box takes its text through its line edit, which is used only for selecting the
        // old text. The keys themselves go to the editor widget.
        QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    // Picks an item of the category list as the pilot does.
    static void choose(QComboBox* combo, const QString& item)
    {
        // setCurrentIndex alone does not emit activated(), which Qt sends only on a user pick, so
        // it is emitted by hand to start what a real choice starts. An item that is not found
        // gives -1 and clears the selection.
        const int index = combo->findText(item);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        QApplication::processEvents();
    }

    void click(const char* button)
    {
        // The button is looked up by its object name among the aircraft window's children.
        QTest::mouseClick(form->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    // The windows a test opened, all released in TearDown.
    std::unique_ptr<TFormAct> form;
    std::unique_ptr<TFormFlRec> flightEditor;
    std::unique_ptr<TFormMain> mainWindow;
};

QString accessibleName(QWidget* control)
{
    // Gives an empty string for a null control or one with no accessible interface.
    QAccessibleInterface* face = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
    return face ? face->text(QAccessible::Name) : QString();
}

bool inGrid(const QAbstractItemView* grid, const QWidget* w)
{
    // True for the grid itself or any widget inside it, such as a cell editor or its line edit.
    // False for null.
    return w && (w == grid || grid->isAncestorOf(w));
}

// The cell editor open in grid, if any.
QWidget* cellEditor(const QAbstractItemView* grid)
{
    // An open editor is a visible direct child of the viewport, and the first such child is taken.
    for (QWidget* w : grid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            return w;
    return nullptr;
}

// Presses a key where the pilot's keyboard goes: into the open list of a combo box when one is open.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // While a combo box's list is open it is the active popup, and the list view inside it holds
    // the focus, so keys are sent there rather than to the window's focus widget.
    QWidget* target = QApplication::activePopupWidget();
    if (target && target->focusWidget())
        target = target->focusWidget();
    if (!target)
        target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    QApplication::processEvents(); // the category list opens as its editor shows
}

// Moves through the cells of row of the aircraft grid with Tab and Shift+Tab, the category's list
// opening on the way, and leaves the grid from that list with Ctrl+Tab and Ctrl+Shift+Tab: each cell
// editor says its column, and no open list keeps the keyboard.
void expectGridLetsTheKeyboardThrough(TFormAct& act, int row)
{
    // The window is shown and made active so that focus moves and popups behave as they do for a
    // pilot.
    act.show();
    QApplication::setActiveWindow(&act);
    QTableView* grid = act.wwDBGrid1;
    grid->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Where Ctrl+Tab and Ctrl+Shift+Tab go from the grid.
    pressKey(Qt::Key_Tab, Qt::ControlModifier);
    QWidget* after = QApplication::focusWidget();
    ASSERT_FALSE(inGrid(grid, after));
    grid->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QWidget* before = QApplication::focusWidget();
    ASSERT_FALSE(inGrid(grid, before));

    const auto column = [grid] { return grid->currentIndex().column(); };
    const auto listOpen = [] { return QApplication::activePopupWidget() != nullptr; };
    grid->setFocus(Qt::TabFocusReason);
    // The walk starts at the Regn cell of the given row, and its editor is opened if the move
    // alone did not open one.
    grid->setCurrentIndex(grid->model()->index(row, 0));
    if (!cellEditor(grid))
        grid->edit(grid->currentIndex());
    QApplication::processEvents();
    // These captions match the first six header titles, and each cell editor must carry its
    // column's caption as its accessible name.
    const char* const captions[] = {"Regn", "Type", "CAT", "Departure", "Arrival", "Cost/Hr"};
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(captions[c]);
        EXPECT_EQ(column(), c);
        QWidget* editor = cellEditor(grid);
        ASSERT_NE(editor, nullptr);
        const QWidget* focus = QApplication::focusWidget();
        // With the category list open, the focus may be inside the popup rather than the editor,
        // so that case is accepted too.
        EXPECT_TRUE(focus == editor || editor->isAncestorOf(focus) || listOpen())
            << "the editor has not the focus";
        EXPECT_EQ(accessibleName(editor), QString::fromLatin1(captions[c]));
        // A combo box with a line edit must name both, since a screen reader may land on either.
        if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit()) {
            EXPECT_EQ(accessibleName(combo->lineEdit()), QString::fromLatin1(captions[c]));
        }
        // Only the category column (2) opens its list when reached. Every other column has it
        // closed.
        EXPECT_EQ(listOpen(), c == 2);
        // Tab is pressed five times in all, walking columns 0 to 5. The last column is left as it
        // is.
        if (c < 5)
            pressKey(Qt::Key_Tab);
    }
    // Shift+Tab walks back from column 5 to 1, and the list opens again on passing column 2. The
    // walk ends on the Type cell with no list open.
    for (int c = 4; c >= 1; --c) {
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(column(), c);
        EXPECT_EQ(listOpen(), c == 2);
    }
    EXPECT_FALSE(listOpen());
    // From Type, Tab opens the category list again. Ctrl+Tab must then close it and leave the grid
    // for the same widget as before.
    pressKey(Qt::Key_Tab);
    ASSERT_TRUE(listOpen());
    pressKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(listOpen());
    EXPECT_EQ(QApplication::focusWidget(), after) << "Ctrl+Tab from the open category list";

    grid->setFocus(Qt::TabFocusReason);
    // The same check is made backwards: from the Type cell, Tab reopens the list and
    // Ctrl+Shift+Tab must reach before.
    grid->setCurrentIndex(grid->model()->index(row, 1));
    QApplication::processEvents();
    pressKey(Qt::Key_Tab);
    ASSERT_TRUE(listOpen());
    pressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(listOpen());
    EXPECT_EQ(QApplication::focusWidget(), before) << "Ctrl+Shift+Tab from the open category list";
}

} // namespace

TEST_F(AircraftEditorTest, TheGridsCellsAreNamedAndNoListKeepsTheKeyboard)
{
    openForm();
    // Any message during the walk would not match the script. Staying in Browse shows that moving
    // through editors without typing changes no row.
    ScriptedDialogs dialogs; // nothing is asked: the cells keep their values
    expectGridLetsTheKeyboardThrough(*form, rowOf(QStringLiteral("G-AAAA")));
    EXPECT_EQ(form->nxTable1->state(), Dataset::State::Browse);
}

// The window that opens for a new aircraft (as the handheld import opens it) lets the keyboard
// through its grid alike.
TEST_F(AircraftEditorTest, TheNewAircraftWindowsGridLetsTheKeyboardThrough)
{
    // The callback runs while the modal window is shown. A pendingCount of 0 after the call shows
    // the window really opened.
    ScriptedDialogs dialogs;
    dialogs.expectForm(QStringLiteral("FormAct"), [](QDialog& dialog) {
        auto& act = static_cast<TFormAct&>(dialog);
        EXPECT_EQ(act.windowTitle(), QStringLiteral("New Aircraft"));
        ASSERT_EQ(act.nxTable1->state(), Dataset::State::Insert);
        // The new row is the current one, so its cells are the ones walked.
        expectGridLetsTheKeyboardThrough(act, act.wwDBGrid1->currentIndex().row());
        EXPECT_EQ(act.nxTable1->state(), Dataset::State::Insert); // nothing was stored on the way
    });
    nalvor::ExecAircraftEditor(true);
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

TEST_F(AircraftEditorTest, GridShowsTheAircraftWithTheirHours)
{
    openForm();
    auto* model = form->wwDBGrid1->model();
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    // Six data columns plus a seventh, Hours, worked out from the logbook.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Regn"), QStringLiteral("Type"), QStringLiteral("CAT"),
                                   QStringLiteral("Departure"), QStringLiteral("Arrival"),
                                   QStringLiteral("Cost/Hr"), QStringLiteral("Hours")}));
    EXPECT_EQ(form->windowTitle(), DataTitle + QStringLiteral(" A/C Records"));
    // G-AAAA's flights give 60 + 65 + (30 + 30) + 60 = 245 minutes = 4:05. The PA28R flight counts
    // because hours follow the registration, and the NULL night adds 0.
    EXPECT_EQ(cellText(rowOf(QStringLiteral("G-AAAA")), 6),
              QStringLiteral("4:05"));                                             // the empty night counts 0
    // SIM1's hours come from the two PA28 sessions: 30 + 45 = 75 minutes = 1:15.
    EXPECT_EQ(cellText(rowOf(QStringLiteral("SIM1")), 6), QStringLiteral("1:15")); // its sessions
    EXPECT_EQ(cellText(rowOf(QStringLiteral("G-CCCC")), 6), QStringLiteral("1:00"));
    FormDM->nxDatabase1.execute(QStringLiteral("DELETE FROM LOGBOOK1 WHERE REGIST = 'G-CCCC'"));
    // The hours are read again only after the refresh, which drops G-CCCC to 0:00.
    form->nxTable1->refresh();
    EXPECT_EQ(cellText(rowOf(QStringLiteral("G-CCCC")), 6), QStringLiteral("0:00"));
    TimeInHHMM = false;
    // No refresh is made here, so the time format is applied when the cell is displayed, not when
    // the row is read.
    EXPECT_EQ(cellText(rowOf(QStringLiteral("G-CCCC")), 6), QStringLiteral("0.0"));
    // Hours are worked out, so that column cannot be edited.
    EXPECT_FALSE(model->flags(cell(0, 6)) & Qt::ItemIsEditable);
}

TEST_F(AircraftEditorTest, TypeListsFollowTheTablesCaseInsensitiveOrder)
{
    // The lower-case c172 and the extra type check the order below, and the three PA28 rows check
    // that each type appears once.
    FormDM->nxDatabase1.execute(
        QStringLiteral("INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT) VALUES ('G-DDDD', 'c172', 'FSP'), "
                       "('G-EEEE', 'B737', 'FSP')"));
    openForm();
    auto items = [](const QComboBox* combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    // Case-insensitive order puts c172 between C152 and PA28, where a byte order would put it
    // after PA28.
    const QStringList types{QStringLiteral("B737"), QStringLiteral("C152"), QStringLiteral("c172"),
                            QStringLiteral("PA28")};
    // The find list starts with an empty item, while the Type cell's list holds the types alone.
    EXPECT_EQ(items(form->wwDBLookupCombo1), QStringList{QString()} + types); // the find
    auto* typeCell = qobject_cast<QComboBox*>(editCell(rowOf(QStringLiteral("G-AAAA")), 1));
    ASSERT_NE(typeCell, nullptr);
    EXPECT_EQ(items(typeCell), types);
}

TEST_F(AircraftEditorTest, TheCategoryListShowsTheItemsAndStoresTheCode)
{
    auto& aircraft = openForm();
    const int row = rowOf(QStringLiteral("G-CCCC"));
    auto* combo = qobject_cast<QComboBox*>(editCell(row, 2));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->objectName(), QStringLiteral("wwDBCombobox1"));
    // All 17 items come in the order of aircraftCategories(). The cell shows the item text for the
    // stored code FSP.
    ASSERT_EQ(combo->count(), 17);
    const auto& categories = nalvor::aircraftCategories();
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_EQ(combo->itemText(i), categories[size_t(i)].item);
    EXPECT_EQ(combo->itemText(12), QStringLiteral("SIM  - Simulator"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("FSP - FW S/E Piston"));

    // Choosing another category of a stored aircraft asks first; No puts the whole row back.
    {
        ScriptedDialogs dialogs;
        dialogs
            .expectMessage(MsgKind::Confirmation, QStringLiteral("This a/c's category has been changed."),
                           MsgResult::No)
            .expectMessage(QStringLiteral("Amendments cancelled."));
        // For a stored aircraft, answering No puts back the whole row, so the dataset returns to
        // Browse and LOGBOOK2 still holds FSP.
        choose(combo, QStringLiteral("FMP - FW M/E Piston"));
    }
    EXPECT_EQ(aircraft.state(), Dataset::State::Browse);
    EXPECT_EQ(rows(QStringLiteral("SELECT CAT FROM LOGBOOK2 WHERE REGIST = 'G-CCCC'")),
              QStringList{QStringLiteral("FSP")});

    // The editor is opened again because the earlier choice ended the edit.
    combo = qobject_cast<QComboBox*>(editCell(row, 2));
    ASSERT_NE(combo, nullptr);
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Confirmation, QStringLiteral("This a/c's category has been changed."),
                              MsgResult::Yes);
        // After Yes the row holds just the code, FSG, not the item text, and CategoryChanged stays
        // set until the post or cancel.
        choose(combo, QStringLiteral("FSG -  Glider Motor "));
    }
    EXPECT_EQ(aircraft.fieldByName(QStringLiteral("CAT")).asString(), QStringLiteral("FSG"));
    EXPECT_TRUE(CategoryChanged);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
    // Cancel clears the flag and writes nothing, so the C152 flight keeps FSP.
    click("NavCancel");
    EXPECT_FALSE(CategoryChanged);
    EXPECT_EQ(rows(QStringLiteral("SELECT CAT FROM LOGBOOK1 WHERE TYPE = 'C152'")),
              QStringList{QStringLiteral("FSP")});
}

TEST_F(AircraftEditorTest, ATypeChangeReachesOnlyTheFlightsOfThatAircraftAndOldType)
{
    // The flight editor is opened first, so the check at the end shows that a window already open
    // sees the written types.
    flightEditor = std::make_unique<TFormFlRec>();
    auto& aircraft = openForm();
    const int row = rowOf(QStringLiteral("G-AAAA"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(
            MsgKind::Warning,
            QStringLiteral("The A/C Type: PA28 for A/C Registration G-AAAA will be changed to: PA32 "
                           "in all Flight records. Do you want to continue?"),
            MsgResult::Yes);
        // The question already shows PA32 in upper case, so typed types are raised to upper case.
        typeIntoCell(row, 1, QStringLiteral("pa32"));
    }
    EXPECT_TRUE(TypeChanged);
    EXPECT_EQ(aircraft.state(), Dataset::State::Edit);
    {
        ScriptedDialogs dialogs;
        dialogs
            .expectMessage(QStringLiteral("Record amended. Are you sure you want to save these changes?"),
                           MsgResult::Yes)
            .expectMessage(QStringLiteral(
                "3 G-AAAA flight records have been changed from A/C Type: PA28 to Type: PA32."))
            .expectMessage(QStringLiteral("G-AAAA's record up-dated."));
        // Posting asks (ConfirmSaved) and then reports the flights it changed. There are 3 because
        // the PA28R flight and G-BBBB's PA28 flight do not match both registration and old type.
        click("NavPost");
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT REGIST, TYPE FROM LOGBOOK1 ORDER BY DATE")),
              (QStringList{QStringLiteral("G-AAAA/PA32"), QStringLiteral("G-AAAA/PA32"),
                           QStringLiteral("G-AAAA/PA32"), QStringLiteral("G-AAAA/PA28R"),
                           QStringLiteral("G-BBBB/PA28"), QStringLiteral("G-CCCC/C152")}));
    // G-AAAA's performance row follows the new type, while the sessions keep PA28 since they
    // belong to no registration.
    EXPECT_EQ(rows(QStringLiteral("SELECT TYPE FROM LOGBOOK3 WHERE REGIST = 'G-AAAA'")),
              QStringList{QStringLiteral("PA32")});
    EXPECT_EQ(rows(QStringLiteral("SELECT TYPE FROM LOGBOOK4")),
              (QStringList{QStringLiteral("PA28"), QStringLiteral("PA28")}));
    // The post consumes TypeChanged and leaves DataChanged set.
    EXPECT_FALSE(TypeChanged);
    EXPECT_TRUE(DataChanged);
    // The flight editor shows what was written.
    auto& flights = *flightEditor->nxTable1;
    flights.first();
    EXPECT_EQ(flights.fieldByName(QStringLiteral("TYPE")).asString(), QStringLiteral("PA32"));
}

TEST_F(AircraftEditorTest, ADeviceTypeChangeMovesItsSessionsNotFlights)
{
    auto& aircraft = openForm();
    // Here the dataset is driven directly, without the grid. The expected texts name only part of
    // each message.
    ASSERT_TRUE(aircraft.locate({QStringLiteral("REGIST")}, {QStringLiteral("SIM1")}));
    aircraft.edit();
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(MsgKind::Warning, QStringLiteral("will be changed to: FNPT2"), MsgResult::Yes);
        aircraft.setValue(QStringLiteral("TYPE"), QStringLiteral("FNPT2"));
    }
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Record amended."), MsgResult::Yes)
        .expectMessage(QStringLiteral("2 PA28 simulator records have been changed to Type: FNPT2."))
        .expectMessage(QStringLiteral("FNPT2 Simulator record up-dated."));
    aircraft.post();
    // Both PA28 sessions become FNPT2. The four PA28 flights (G-AAAA's three and G-BBBB's one) are
    // untouched.
    EXPECT_EQ(rows(QStringLiteral("SELECT TYPE FROM LOGBOOK4")),
              (QStringList{QStringLiteral("FNPT2"), QStringLiteral("FNPT2")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM LOGBOOK1 WHERE TYPE = 'PA28'")),
              QStringList{QStringLiteral("4")});
}

TEST_F(AircraftEditorTest, ACategoryChangeReachesTheWholeTypeButNoSimulator)
{
    auto& aircraft = openForm();
    ASSERT_TRUE(aircraft.locate({QStringLiteral("REGIST")}, {QStringLiteral("G-BBBB")}));
    aircraft.edit();
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("This a/c's category has been changed."), MsgResult::Yes);
        aircraft.setValue(QStringLiteral("CAT"), QStringLiteral("FMP"));
    }
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Record amended."), MsgResult::Yes)
        .expectMessage(QStringLiteral("All PA28 Flight and A/C records have been changed to Category FMP."))
        .expectMessage(QStringLiteral("G-BBBB's record up-dated."));
    aircraft.post();
    // RECID follows the order of insertion. Every PA28 aircraft takes FMP except SIM1, which keeps
    // SIM.
    EXPECT_EQ(rows(QStringLiteral("SELECT REGIST, CAT FROM LOGBOOK2 ORDER BY RECID")),
              (QStringList{QStringLiteral("G-AAAA/FMP"), QStringLiteral("G-BBBB/FMP"),
                           QStringLiteral("G-CCCC/FSP"), QStringLiteral("SIM1/SIM")}));
    // All four PA28 flights take FMP, whatever their registration. The PA28R and C152 flights keep
    // FSP.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT TYPE, CAT FROM LOGBOOK1 ORDER BY DATE")),
        (QStringList{QStringLiteral("PA28/FMP"), QStringLiteral("PA28/FMP"), QStringLiteral("PA28/FMP"),
                     QStringLiteral("PA28R/FSP"), QStringLiteral("PA28/FMP"), QStringLiteral("C152/FSP")}));
    EXPECT_EQ(aircraft.fieldByName(QStringLiteral("CAT")).asString(), QStringLiteral("FMP"));
}

TEST_F(AircraftEditorTest, ANewAircraftGetsItsPerformanceRowAndLosesItWithItsDeletion)
{
    // New performance rows with no type to copy from take their units from the settings, and this
    // sets the cargo-and-fuel unit.
    UserSettings().setCaps(QStringLiteral("(KGS/LTR)"));
    auto& aircraft = openForm();
    // The prefix fills the registration of a new row, as the cell check below shows.
    RegnPrefix = QStringLiteral("G-");

    // A known type: its category and hourly cost, and a copy of its performance data.
    click("NavInsert");
    ASSERT_EQ(aircraft.state(), Dataset::State::Insert);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("New Aircraft"));
    // The new row is appended at the bottom of the grid.
    const int newRow = form->wwDBGrid1->model()->rowCount() - 1;
    EXPECT_EQ(cellText(newRow, 0), QStringLiteral("G-"));
    // Lower-case "g-dddd" is stored upper-cased, as the messages and SavedRegist show.
    typeIntoCell(newRow, 0, QStringLiteral("g-dddd"));
    typeIntoCell(newRow, 1, QStringLiteral("PA28"));
    // A known type fills the category and hourly cost: FSP and 120, both as on G-AAAA.
    EXPECT_EQ(aircraft.fieldByName(QStringLiteral("CAT")).asString(), QStringLiteral("FSP"));
    EXPECT_EQ(aircraft.fieldByName(QStringLiteral("COST_HR")).asFloat(), 120.0);
    {
        ScriptedDialogs dialogs;
        // The copy takes G-AAAA's units, (LBS/USG) and (KTS), and its MTOW, not the (KGS/LTR) of
        // the settings.
        dialogs.expectMessage(QStringLiteral("PA28 performance data copied from G-AAAA's record."))
            .expectMessage(QStringLiteral("G-DDDD added to Table."));
        click("NavPost");
    }
    EXPECT_EQ(form->SavedRegist, QStringLiteral("G-DDDD"));
    EXPECT_EQ(form->windowTitle(), ActCaption);

    // An unknown type: units from the settings, "?" for those never set.
    aircraft.insert();
    aircraft.setValue(QStringLiteral("REGIST"), QStringLiteral("G-EEEE"));
    aircraft.setValue(QStringLiteral("TYPE"), QStringLiteral("C172"));
    aircraft.setValue(QStringLiteral("CAT"), QStringLiteral("FSP"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("G-EEEE added to Table."));
        aircraft.post();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT REGIST, TYPE, CAPS, SPEEDS, MTOW FROM LOGBOOK3 ORDER BY RECID")),
              (QStringList{QStringLiteral("G-AAAA/PA28/(LBS/USG)/(KTS)/2440.0"),
                           QStringLiteral("G-DDDD/PA28/(LBS/USG)/(KTS)/2440.0"),
                           QStringLiteral("G-EEEE/C172/(KGS/LTR)/?/")}));

    // Deleting asks; No keeps everything, Yes takes the performance row too and leaves the flights.
    ASSERT_TRUE(aircraft.locate({QStringLiteral("REGIST")}, {QStringLiteral("G-AAAA")}));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Delete G-AAAA?"), MsgResult::No)
            .expectMessage(QStringLiteral("Delete Cancelled."));
        click("NavDelete");
    }
    // 4 seeded aircraft plus G-DDDD and G-EEEE make 6, and No deleted none of them.
    EXPECT_EQ(aircraft.recordCount(), 6);
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("Delete G-AAAA?"), MsgResult::Yes)
            .expectMessage(QStringLiteral("G-AAAA deleted."));
        click("NavDelete");
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT REGIST FROM LOGBOOK3 ORDER BY RECID")),
              (QStringList{QStringLiteral("G-DDDD"), QStringLiteral("G-EEEE")}));
    // G-AAAA's four flights, the PA28R one included, outlive its deletion.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM LOGBOOK1 WHERE REGIST = 'G-AAAA'")),
              QStringList{QStringLiteral("4")});
}

TEST_F(AircraftEditorTest, AFailedPerformanceRowLeavesNoAircraftBehind)
{
    auto& aircraft = openForm();
    // A performance row that cannot be stored (its unit does not fit the field) fails the whole post.
    UserSettings().setCaps(QStringLiteral("(A UNIT FAR TOO LONG)"));
    aircraft.insert();
    aircraft.setValue(QStringLiteral("REGIST"), QStringLiteral("G-FFFF"));
    aircraft.setValue(QStringLiteral("TYPE"), QStringLiteral("C172"));
    aircraft.setValue(QStringLiteral("CAT"), QStringLiteral("FSP"));
    // The post fails as a whole. The aircraft row goes too, and the dataset stays in Insert so the
    // pilot can still change or cancel it.
    EXPECT_ANY_THROW(aircraft.post());
    EXPECT_EQ(aircraft.state(), Dataset::State::Insert);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM LOGBOOK2 WHERE REGIST = 'G-FFFF'")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM LOGBOOK3 WHERE REGIST = 'G-FFFF'")),
              QStringList{QStringLiteral("0")});
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Delete G-FFFF?"), MsgResult::Yes)
        .expectMessage(QStringLiteral("New record deleted."));
    // Cancelling an unsaved new row asks whether to delete it, naming its registration.
    aircraft.cancel();
}

TEST_F(AircraftEditorTest, ARefusedAircraftIsNotStored)
{
    struct Case
    {
        const char* regist;
        const char* type;
        const char* cat;
        QString message;
    };
    // Each case breaks one rule: a registration that is only the prefix, a taken registration, an
    // empty type, and an empty category for an unknown type.
    const Case cases[] = {
        {"G-", "C152", "FSP", nalvor::kValidRegistrationMessage},
        {"G-AAAA", "C152", "FSP", nalvor::kRegistrationExistsMessage},
        {"G-XYZ", "", "FSP", nalvor::kInsertTypeMessage},
        {"G-XYZ", "C999", "", nalvor::kEnterAircraftCategoryMessage},
    };
    auto& aircraft = openForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        aircraft.insert();
        aircraft.setValue(QStringLiteral("REGIST"), QString::fromLatin1(c.regist));
        aircraft.setValue(QStringLiteral("TYPE"), QString::fromLatin1(c.type));
        aircraft.setValue(QStringLiteral("CAT"), QString::fromLatin1(c.cat));
        {
            ScriptedDialogs dialogs;
            dialogs.expectMessage(c.message);
            click("NavPost");
        }
        // After each refusal the row stays in Insert, and the counts still show the 4 seeded
        // aircraft and the single performance row.
        EXPECT_EQ(aircraft.state(), Dataset::State::Insert);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM LOGBOOK2")), QStringList{QStringLiteral("4")});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM LOGBOOK3")), QStringList{QStringLiteral("1")});
        ScriptedDialogs dialogs;
        // Only the start of the question is given, since it names whatever registration the case
        // used.
        dialogs.expectMessage(QStringLiteral("Delete "), MsgResult::Yes)
            .expectMessage(QStringLiteral("New record deleted."));
        click("NavCancel");
    }
    // Simulator devices need no registration and may share one; they get no performance row.
    for (const char* regist : {"", "", "SIM1"}) {
        aircraft.insert();
        aircraft.setValue(QStringLiteral("REGIST"), QString::fromLatin1(regist));
        aircraft.setValue(QStringLiteral("TYPE"), QStringLiteral("FNPT"));
        aircraft.setValue(QStringLiteral("CAT"), QStringLiteral("SIM"));
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("FNPT Simulator added to Table."));
        aircraft.post();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM LOGBOOK2 WHERE TYPE = 'FNPT'")),
              QStringList{QStringLiteral("3")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM LOGBOOK3")), QStringList{QStringLiteral("1")});
}

TEST_F(AircraftEditorTest, ANewAircraftOfATypeWithAnotherCategoryAsksTwiceThenChangesTheType)
{
    auto& aircraft = openForm();
    aircraft.insert();
    aircraft.setValue(QStringLiteral("REGIST"), QStringLiteral("G-GGGG"));
    // The category is set before the type, and the question at post still compares FMP with PA28's
    // FSP, so setting the type did not overwrite the chosen category.
    aircraft.setValue(QStringLiteral("CAT"), QStringLiteral("FMP"));
    aircraft.setValue(QStringLiteral("TYPE"), QStringLiteral("PA28"));
    {
        ScriptedDialogs dialogs;
        dialogs
            .expectMessage(nalvor::categoryDifferentQuestion(QStringLiteral("FMP"), QStringLiteral("FSP")),
                           MsgResult::Yes)
            .expectMessage(nalvor::categoryChangeAllQuestion(QStringLiteral("PA28"), QStringLiteral("FMP")),
                           MsgResult::No);
        // Declining to change the whole type ends the post with SilentAbort, which shows no
        // further message and stores nothing.
        EXPECT_THROW(aircraft.post(), nalvor::ui::SilentAbort);
    }
    EXPECT_EQ(aircraft.state(), Dataset::State::Insert);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM LOGBOOK2 WHERE CAT = 'FMP'")),
              QStringList{QStringLiteral("0")});
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("is different from that of other a/c"), MsgResult::Yes)
        .expectMessage(QStringLiteral("Do you wish to continue?"), MsgResult::Yes)
        .expectMessage(QStringLiteral("All PA28 Flight and A/C records have been changed to Category FMP."))
        .expectMessage(QStringLiteral("PA28 performance data copied from G-AAAA's record."))
        .expectMessage(QStringLiteral("G-GGGG added to Table."));
    aircraft.post();
    // Answering Yes twice moves every PA28 aircraft outside SIM to FMP, the new one included. SIM1
    // keeps SIM.
    EXPECT_EQ(rows(QStringLiteral("SELECT REGIST FROM LOGBOOK2 WHERE CAT = 'FMP' ORDER BY RECID")),
              (QStringList{QStringLiteral("G-AAAA"), QStringLiteral("G-BBBB"), QStringLiteral("G-GGGG")}));
    // The four PA28 flights take FMP. The PA28R and C152 flights do not.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM LOGBOOK1 WHERE CAT = 'FMP'")),
              QStringList{QStringLiteral("4")});
}

TEST_F(AircraftEditorTest, AnUnknownRegistrationTypedInTheFlightEditorComesBackAsTheNewAircraft)
{
    openMainWindow();
    flightEditor = std::make_unique<TFormFlRec>();
    FlRecRecordMode = 0;
    auto& flights = *flightEditor->nxTable1;
    flights.insert();
    ScriptedDialogs dialogs;
    dialogs
        .expectMessage(
            MsgKind::Confirmation,
            QStringLiteral(
                "A/C G-NEW1 is not in your Aircraft Records Table. Would you like to enter it now?"),
            MsgResult::Yes)
        .expectForm(QStringLiteral("FormAct"),
                    [this](QDialog& dialog) {
                        // The aircraft window opens in Insert with the typed registration filled
                        // in, so only the type is needed before the post.
                        auto& aircraft = *static_cast<TFormAct&>(dialog).nxTable1;
                        ASSERT_EQ(aircraft.state(), Dataset::State::Insert);
                        EXPECT_EQ(aircraft.fieldByName(QStringLiteral("REGIST")).asString(),
                                  QStringLiteral("G-NEW1"));
                        aircraft.setValue(QStringLiteral("TYPE"), QStringLiteral("C152"));
                        aircraft.post();
                    })
        .expectMessage(QStringLiteral("C152 performance data copied from"))
        .expectMessage(QStringLiteral("G-NEW1 added to Table."));
    // The new C152 takes a copy of the performance data of the type.
    FormDM->nxDatabase1.execute(
        QStringLiteral("INSERT INTO LOGBOOK3 (REGIST, TYPE) VALUES ('G-CCCC', 'C152')"));
    flightEditor->wwDBLookupCombo1->setFocus();
    flights.setValue(QStringLiteral("REGIST"), QStringLiteral("G-NEW1"));
    // Back in the flight editor, the registration is kept, the added flag is set, and nothing is
    // left pending.
    EXPECT_TRUE(flightEditor->AircraftAdded);
    EXPECT_TRUE(flightEditor->PendingRegistration.isEmpty());
    EXPECT_EQ(flights.fieldByName(QStringLiteral("REGIST")).asString(), QStringLiteral("G-NEW1"));
    EXPECT_EQ(flights.fieldByName(QStringLiteral("TYPE")).asString(), QStringLiteral("C152"));
    // The flight takes the new aircraft's type, and FSP, the category the known type C152 carried
    // over.
    EXPECT_EQ(flights.fieldByName(QStringLiteral("CAT")).asString(), QStringLiteral("FSP"));
    EXPECT_EQ(rows(QStringLiteral("SELECT REGIST, TYPE, CAT FROM LOGBOOK2 WHERE REGIST = 'G-NEW1'")),
              QStringList{QStringLiteral("G-NEW1/C152/FSP")});
}

TEST_F(AircraftEditorTest, TheMainWindowOpensTheAircraftEditor)
{
    openMainWindow();
    ScriptedDialogs dialogs;
    dialogs.expectForm(QStringLiteral("FormAct"), [](QDialog& dialog) {
        auto& aircraft = static_cast<TFormAct&>(dialog);
        EXPECT_EQ(aircraft.nxTable1->state(), Dataset::State::Browse);
        // The window reads all four seeded aircraft in Browse.
        EXPECT_EQ(aircraft.nxTable1->recordCount(), 4);
    });
    QTest::mouseClick(mainWindow->ButtonAD, Qt::LeftButton);
    // FormAct is null again once the modal window has closed.
    EXPECT_EQ(FormAct, nullptr);
}

TEST_F(AircraftEditorTest, TheMainWindowsRecordCommandsWorkOnTheAircraft)
{
    openMainWindow();
    auto& aircraft = openForm();
    form->show();
    QApplication::setActiveWindow(form.get());
    // The main window's dataset commands act on the active window, here the aircraft window, whose
    // last row is SIM1.
    mainWindow->DataSetLast1->trigger();
    EXPECT_EQ(aircraft.fieldByName(QStringLiteral("REGIST")).asString(), QStringLiteral("SIM1"));
    mainWindow->DataSetInsert1->trigger();
    EXPECT_EQ(aircraft.state(), Dataset::State::Insert);
    ScriptedDialogs dialogs;
    // The new row is named by the registration it was given, here "G-".
    dialogs.expectMessage(QStringLiteral("Delete G-?"), MsgResult::Yes)
        .expectMessage(QStringLiteral("New record deleted."));
    mainWindow->DataSetCancel1->trigger();
    EXPECT_EQ(aircraft.state(), Dataset::State::Browse);
}

// ---- performance data and units -------------------------------------------------------------------

namespace {

class PerformanceEditorTest : public AircraftEditorTest
{
protected:
    // Opens the performance window on the given registration, replacing any earlier one.
    TFormPerf& openPerformance(const QString& regist)
    {
        perf = std::make_unique<TFormPerf>(regist);
        return *perf;
    }
    void TearDown() override
    {
        // The performance window is released before the aircraft fixture's windows and the base
        // tear-down.
        perf.reset();
        AircraftEditorTest::TearDown();
    }
    std::unique_ptr<TFormPerf> perf;
};

} // namespace

TEST_F(PerformanceEditorTest, MaximumFuelWeightFollowsFuelUnitsAndTypeOnlyWhenTheyChanged)
{
    // Both changes go to the single seeded row: metric units and a stored fuel weight to watch.
    FormDM->nxDatabase1.execute(QStringLiteral("UPDATE LOGBOOK3 SET CAPS = '(KGS/LTR)', MAX_FUELWT = 123"));
    TFormPerf& editor = openPerformance(QStringLiteral("G-AAAA"));
    auto& row = *editor.nxTable2;
    EXPECT_EQ(row.fieldByName(QStringLiteral("REGIST")).asString(), QStringLiteral("G-AAAA"));
    // The unit label shows the row's own units.
    EXPECT_EQ(editor.DBText1->text(), QStringLiteral("(KGS/LTR)"));

    // Only a speed changes: the stored weight stays.
    row.edit();
    row.setValue(QStringLiteral("VAT"), 65);
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("G-AAAA's performance data saved."));
        // The save gives the message scripted here.
        editor.RecCommandClick(6);
    }
    // Only a speed changed, so the stored fuel weight of 123 is kept instead of being worked out
    // again.
    EXPECT_EQ(row.fieldByName(QStringLiteral("MAX_FUELWT")).asFloat(), 123.0);

    // 50 litres of AVTUR weigh 40 kg, at the density as a 32-bit value.
    editor.show();
    editor.DBEdit4->setFocus();
    editor.Binder->commitPending();
    editor.DBEdit4->selectAll();
    // The typed text reaches the row only on the commit that follows.
    QTest::keyClicks(editor.DBEdit4, QStringLiteral("50"));
    editor.Avtur->setChecked(true);
    editor.Binder->commitPending();
    // The commit put the typed amount and the checked fuel into the row, which is now being
    // edited.
    EXPECT_EQ(row.state(), Dataset::State::Edit);
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("G-AAAA's performance data saved."));
        editor.RecCommandClick(6);
    }
    // 0.80f is 0.800000011920929 as a double, so 50 × it is about 40.0000006. The exact check
    // shows the density is used as a float, and the near check keeps it within 1e-5 of 40 kg.
    EXPECT_EQ(row.fieldByName(QStringLiteral("MAX_FUELWT")).asFloat(), 50.0 * double(0.80f));
    EXPECT_NEAR(row.fieldByName(QStringLiteral("MAX_FUELWT")).asFloat(), 40.0, 1e-5);
    editor.hide();
}

TEST_F(PerformanceEditorTest, TheMainWindowsCommandsMoveTheAircraftAndSaveTheirData)
{
    openMainWindow();
    TFormPerf& editor = openPerformance(QStringLiteral("G-CCCC"));
    editor.show();
    QApplication::setActiveWindow(&editor);
    mainWindow->DataSetFirst1->trigger();
    // The First command moves the aircraft list from G-CCCC to G-AAAA, the first row.
    EXPECT_EQ(editor.nxTable1->fieldByName(QStringLiteral("REGIST")).asString(), QStringLiteral("G-AAAA"));
    editor.nxTable2->edit();
    editor.nxTable2->setValue(QStringLiteral("VR"), 60);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("G-AAAA's performance data saved."));
    mainWindow->DataSetPost1->trigger();
    // The Post command saved the edited row, and VR reads back as 60.0.
    EXPECT_EQ(rows(QStringLiteral("SELECT VR FROM LOGBOOK3")), QStringList{QStringLiteral("60.0")});
}

TEST_F(PerformanceEditorTest, PerformanceRowsAreNeitherAddedNorDeletedHere)
{
    TFormPerf& editor = openPerformance(QStringLiteral("G-BBBB"));
    // G-BBBB has no performance row, so the row dataset opens empty.
    EXPECT_TRUE(editor.nxTable2->isEmpty());
    // Inserting is refused with SilentAbort, and the dataset stays in Browse.
    EXPECT_THROW(editor.nxTable2->insert(), nalvor::ui::SilentAbort);
    EXPECT_EQ(editor.nxTable2->state(), Dataset::State::Browse);
    editor.RecCommandClick(0);
    // The command moves the aircraft list to G-AAAA, which has a row, so the deletion below is
    // tried on a real row.
    EXPECT_EQ(editor.nxTable1->fieldByName(QStringLiteral("REGIST")).asString(), QStringLiteral("G-AAAA"));
    editor.RecCommandClick(0);
    EXPECT_THROW(editor.nxTable2->deleteRecord(), nalvor::ui::SilentAbort);
    // The refused deletion left the single performance row in place.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM LOGBOOK3")), QStringList{QStringLiteral("1")});
}

TEST_F(PerformanceEditorTest, AUnitTheSettingsRefuseIsShownWhereItWasTyped)
{
    TFormUnits units;
    ScriptedDialogs dialogs;
    dialogs.expectMessage(MsgKind::Error, QStringLiteral("cannot be stored in the settings file"));
    // The text is checked as soon as it is set, so the error comes without the dialog being
    // accepted.
    units.Caps->setCurrentText(QStringLiteral("KG\u0001L")); // a control character cannot be stored
    // A pendingCount of 0 shows the scripted error really appeared.
    EXPECT_EQ(dialogs.pendingCount(), 0);
}

TEST_F(PerformanceEditorTest, TheUnitsDialogKeepsAChosenDefaultAndNeverBlanksTheRowsUnits)
{
    UserSettings().setSpeeds(QStringLiteral("(MPH)"));
    TFormPerf& editor = openPerformance(QStringLiteral("G-AAAA"));
    // Chosen and then cancelled: the default is stored anyway, the row keeps its units.
    {
        ScriptedDialogs dialogs;
        dialogs.expectForm(
            QStringLiteral("FormUnits"),
            [](QDialog& dialog) {
                auto& units = static_cast<TFormUnits&>(dialog);
                // The never-set "?" shows as an empty list. The stored "(MPH)" shows without its
                // brackets.
                EXPECT_EQ(units.Caps->currentText(), QString()); // "?" shows empty
                EXPECT_EQ(units.Speeds->currentText(), QStringLiteral("MPH"));
                units.Caps->setCurrentText(QStringLiteral("KGS/GAL"));
            },
            QDialog::Rejected);
        editor.unClick();
    }
    // Even after Rejected, the chosen unit is stored in brackets in both the settings and
    // CapsUnit, and the row stays in Browse.
    EXPECT_EQ(UserSettings().caps(), QStringLiteral("(KGS/GAL)"));
    EXPECT_EQ(CapsUnit, QStringLiteral("(KGS/GAL)"));
    EXPECT_EQ(editor.nxTable2->state(), Dataset::State::Browse);

    // OK without a change applies the units shown; nothing is blanked.
    CapsUnit.clear();
    SpeedsUnit.clear();
    {
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormUnits"));
        editor.unClick();
    }
    // OK writes the shown units into the row, putting it into Edit, and neither unit is blanked.
    EXPECT_EQ(editor.nxTable2->state(), Dataset::State::Edit);
    EXPECT_EQ(editor.nxTable2->fieldByName(QStringLiteral("CAPS")).asString(), QStringLiteral("(KGS/GAL)"));
    EXPECT_EQ(editor.nxTable2->fieldByName(QStringLiteral("SPEEDS")).asString(), QStringLiteral("(MPH)"));
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
    editor.RecCommandClick(7);

    // A list left empty keeps that unit of the row.
    UserSettings().setSpeeds(QStringLiteral("?"));
    // The same dialogs object is used again, and each expectation is queued after the ones already
    // met.
    dialogs.expectForm(QStringLiteral("FormUnits"));
    editor.unClick();
    // Speeds set to "?" show as an empty list, and the row keeps its own (KTS) instead of being
    // blanked.
    EXPECT_EQ(editor.nxTable2->fieldByName(QStringLiteral("SPEEDS")).asString(), QStringLiteral("(KTS)"));
    dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
    editor.RecCommandClick(7);
}
