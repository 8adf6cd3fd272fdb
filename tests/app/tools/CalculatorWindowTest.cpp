// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunFixture.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "simulator/SimulatorEditor.h"
#include "tools/Calculator.h"

#include "Formats.h"
#include "ui/EsCalc.h"
#include "ui/FieldBinder.h"
#include "ui/Messages.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using nalvor::Formats;
using nalvor::ui::MsgKind;

namespace {

// The main window with the calculator opened from its command, as the pilot opens it.
class CalculatorWindowTest : public nalvor::test::MainWindowFixture
{
protected:
    // Deletes any calculator a test left open before the fixture's own teardown. Tests that closed
    // it have already seen FormCalc become null, and deleting a null pointer does nothing.
    void TearDown() override
    {
        delete FormCalc;
        MainWindowFixture::TearDown();
    }

    // Opens the calculator through the main window's Calculator1 action and makes it the active
    // window, so activation and key handling follow the pilot's path. A second call while the
    // window is open returns the same window (see BroughtBackItWorksInTheFormatItHasTicked).
    TFormCalc& open()
    {
        window->Calculator1->trigger();
        EXPECT_NE(FormCalc, nullptr);
        QApplication::setActiveWindow(FormCalc);
        return *FormCalc;
    }

    // Another window of the program becomes the active one.
    void leave() { QApplication::setActiveWindow(window.get()); }

    // Sends the keys straight to the EsCalculator1 widget. Unlike press, this skips window-system
    // delivery, so modality cannot block them.
    static void type(const QString& keys) { QTest::keyClicks(FormCalc->EsCalculator1, keys); }

    // Keys pressed on the calculator's window as the window system delivers them: a window that a
    // modal window blocks never sees them.
    static void press(const QString& keys)
    {
        // Each character is sent as its Latin-1 key code; every key string these tests pass is
        // plain ASCII.
        for (const QChar key : keys)
            QTest::keyClick(FormCalc->windowHandle(), key.toLatin1());
    }
};

// Every text the editor's line edits show.
QStringList shownTexts(const QWidget& editor)
{
    // Each entry is "objectName=text", in findChildren order. Two snapshots of the same editor
    // compare equal only if every field's text is unchanged.
    QStringList texts;
    for (const QLineEdit* edit : editor.findChildren<QLineEdit*>())
        texts << edit->objectName() + u'=' + edit->text();
    return texts;
}

} // namespace

TEST_F(CalculatorWindowTest, OpensInThePilotsFormatAndKeepsItsSeparatorToItself)
{
    // One case per format: the program's decimal separator and the format flag go in; the window's
    // label, ticked menu item, decimal-key caption and result display come out.
    struct Case
    {
        bool timeInHHMM;
        QChar decimalSeparator; // the program's
        const char* label;
        const char* keys;
        const char* display;
        QChar separator;
    };
    // Worked sums: 1:30+0:45 gives 2:15 in hours and minutes, and 1.5+2.25 gives 3.75. Decimal
    // results are shown with a trailing space, which the hours-and-minutes display does not have.
    const Case cases[] = {
        {true, u'.', "Hours:Minutes Flight Hours Format", "1:30+0:45=", "2:15", u':'},
        {false, u'.', "Decimal Flight Hours Format", "1.5+2.25=", "3.75 ", u'.'},
        {false, u',', "Decimal Flight Hours Format", "1,5+2,25=", "3,75 ", u','},
    };
    // Restores the program's separator after every case, including the ',' case, so later tests
    // start from the value this test found.
    const auto restoreSeparator =
        qScopeGuard([saved = Formats().decimalSeparator] { Formats().decimalSeparator = saved; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Both globals are set before open(), because the calculator picks its format and
        // separator when it opens.
        TimeInHHMM = c.timeInHHMM;
        Formats().decimalSeparator = c.decimalSeparator;
        TFormCalc& calc = open();
        EXPECT_EQ(calc.windowTitle(), QStringLiteral("Nalvor Calculator"));
        EXPECT_EQ(calc.Label1->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(calc.HoursMinutesFormat1->isChecked(), c.timeInHHMM);
        EXPECT_EQ(calc.DecimalFormat1->isChecked(), !c.timeInHHMM);
        EXPECT_EQ(calc.EsCalculator1->buttonCaption(ccDecimal), QString(c.separator));
        type(QString::fromLatin1(c.keys));
        EXPECT_EQ(calc.EsCalculator1->text(), QString::fromLatin1(c.display));

        // Moving the activation away and back checks that switching windows does not hand the
        // calculator's ':' separator to the program's Formats.
        leave();
        QApplication::setActiveWindow(&calc);
        EXPECT_EQ(Formats().decimalSeparator, c.decimalSeparator);
        calc.close();
        // The closed calculator is deleted through a deferred delete. Flushing those events makes
        // it go, and FormCalc become null, before the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FormCalc, nullptr);
        EXPECT_EQ(Formats().decimalSeparator, c.decimalSeparator);
    }
}

// Switching format clears the display: "0 " in decimal and "0:00" in hours and minutes. The
// decimal key's caption changes at once, while the program's own separator stays '.'.
TEST_F(CalculatorWindowTest, TheFormatSwitchClearsAndChangesTheSeparatorAtOnce)
{
    TimeInHHMM = true;
    TFormCalc& calc = open();
    type(QStringLiteral("1:30"));
    calc.DecimalFormat1->trigger();
    EXPECT_TRUE(calc.DecimalFormat1->isChecked());
    EXPECT_FALSE(calc.HoursMinutesFormat1->isChecked());
    EXPECT_EQ(calc.Label1->text(), QStringLiteral("Decimal Flight Hours Format"));
    EXPECT_EQ(Formats().decimalSeparator, u'.');
    EXPECT_EQ(calc.EsCalculator1->text(), QStringLiteral("0 "));
    EXPECT_EQ(calc.EsCalculator1->buttonCaption(ccDecimal), QStringLiteral("."));
    // 1.5*2 gives 3, which checks that '.' now enters a decimal point rather than a minutes
    // separator.
    type(QStringLiteral("1.5*2="));
    EXPECT_EQ(calc.EsCalculator1->text(), QStringLiteral("3 "));

    calc.HoursMinutesFormat1->trigger();
    EXPECT_EQ(calc.Label1->text(), QStringLiteral("Hours:Minutes Flight Hours Format"));
    EXPECT_EQ(Formats().decimalSeparator, u'.');
    EXPECT_EQ(calc.EsCalculator1->text(), QStringLiteral("0:00"));
    EXPECT_EQ(calc.EsCalculator1->buttonCaption(ccDecimal), QStringLiteral(":"));
}

// Brought back by its command, the window works in the format it has ticked.
TEST_F(CalculatorWindowTest, BroughtBackItWorksInTheFormatItHasTicked)
{
    TimeInHHMM = true;
    TFormCalc& calc = open();
    calc.DecimalFormat1->trigger();
    leave();
    open();
    // The command brings back the existing window instead of making a new one. Decimal stays
    // ticked, so 1.5+1 gives 2.5 below.
    EXPECT_EQ(FormCalc, &calc);
    EXPECT_EQ(Formats().decimalSeparator, u'.');
    type(QStringLiteral("1.5+1="));
    EXPECT_EQ(calc.EsCalculator1->text(), QStringLiteral("2.5 "));
    leave();
    EXPECT_EQ(Formats().decimalSeparator, u'.');
}

TEST_F(CalculatorWindowTest, ThePopupMenuCopiesAndPastes)
{
    TimeInHHMM = true;
    TFormCalc& calc = open();
    // 2:00-0:45 leaves 1:15, which Copy puts on the clipboard. Pasting 0:30 and adding 1:00 then
    // gives 1:30.
    type(QStringLiteral("2:00-0:45="));
    calc.Copy1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1:15"));
    QApplication::clipboard()->setText(QStringLiteral("0:30"));
    calc.Paste1->trigger();
    type(QStringLiteral("+1:00="));
    EXPECT_EQ(calc.EsCalculator1->text(), QStringLiteral("1:30"));
    EXPECT_EQ(calc.Copy1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(calc.Paste1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
}

// A screen reader finds each of the 28 keys as a button named by its caption, and presses it through
// its action as a click does: MC and MR only while the memory holds a value.
TEST_F(CalculatorWindowTest, EveryKeyIsAButtonAScreenReaderFindsAndPresses)
{
    TimeInHHMM = true;
    TFormCalc& calc = open();
    // Walks the calculator's accessible children. Index and parent must agree both ways, and only
    // Button-role children are collected by their names.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(calc.EsCalculator1);
    ASSERT_NE(face, nullptr);
    QHash<QString, QAccessibleInterface*> keys;
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(face->indexOfChild(child), i);
        EXPECT_EQ(child->parent(), face);
        if (child->role() != QAccessible::Button)
            continue;
        EXPECT_FALSE(child->state().invisible) << child->text(QAccessible::Name).toStdString();
        // The button's on-screen rectangle must have its centre inside the calculator widget, so a
        // screen reader points at the real key.
        EXPECT_TRUE(
            calc.EsCalculator1->rect().contains(calc.EsCalculator1->mapFromGlobal(child->rect().center())));
        keys.insert(child->text(QAccessible::Name), child);
    }
    const QStringList captions =
        QString::fromLatin1("MC MR MS M+ M- Back CE C 7 8 9 / Sqrt 4 5 6 * % 1 2 3 - 1/x "
                            "0 +/- : + =")
            .split(u' ');
    // Checks the caption list itself. Since the hash keys on names, 28 entries in keys also shows
    // that no two buttons share a name.
    EXPECT_EQ(captions.size(), 28);
    EXPECT_EQ(keys.size(), 28);
    for (const QString& caption : captions)
        EXPECT_TRUE(keys.contains(caption)) << caption.toStdString() << " is not on the bus";

    // This local press shadows the fixture's press. It drives each key only through its single
    // accessible press action and runs pending events after each one, as a click would.
    const auto press = [&keys](const QString& sequence) {
        for (const QString& caption : sequence.split(u' ')) {
            QAccessibleActionInterface* action = keys.value(caption)->actionInterface();
            ASSERT_NE(action, nullptr) << caption.toStdString();
            ASSERT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()})
                << caption.toStdString();
            action->doAction(QAccessibleActionInterface::pressAction());
            QCoreApplication::processEvents();
        }
    };
    // Before anything is stored, MR is reported disabled and offers no action at all.
    EXPECT_TRUE(keys.value(QStringLiteral("MR"))->state().disabled);
    EXPECT_TRUE(keys.value(QStringLiteral("MR"))->actionInterface()->actionNames().isEmpty());
    press(QStringLiteral("2 : 0 0 - 0 : 4 5 ="));
    EXPECT_EQ(calc.EsCalculator1->text(), QStringLiteral("1:15"));
    // MS stores 1:15 and C clears. Then 0:30 + MR = gives 1:45, after which MR is enabled.
    press(QStringLiteral("MS C 0 : 3 0 + MR ="));
    EXPECT_EQ(calc.EsCalculator1->text(), QStringLiteral("1:45"));
    EXPECT_FALSE(keys.value(QStringLiteral("MR"))->state().disabled);
}

// The calculator beside the flight editor, opened from the main window or from the editor itself:
// open, active, inactive and closed, the editor shows the same figures and reads a typed cost as
// the pilot typed it, in either duration form of the settings.
TEST_F(CalculatorWindowTest, TheFlightEditorReadsAndShowsItsFiguresAlikeWhateverTheCalculatorDoes)
{
    // One aircraft and one flight with a cost of 180.5. This is the record the editor shows in
    // every combination below.
    FormDM->nxDatabase1.execute(QStringLiteral(
        "INSERT INTO LOGBOOK2 (REGIST, TYPE, CAT, COST_HR) VALUES ('G-AAAA', 'PA28', 'FSP', 120)"));
    FormDM->nxDatabase1.execute(QStringLiteral(
        "INSERT INTO LOGBOOK1 (DATE, REGIST, TYPE, CAT, CAPT, DEP, ARR, DP1, DDUR, COST) VALUES "
        "('2024-05-01', 'G-AAAA', 'PA28', 'FSP', 'SELF', '09:00', '10:30', 90, 90, 180.5)"));
    // Four runs: each duration form of the settings, with the calculator opened from the main
    // window or from a modal editor.
    for (const bool hoursAndMinutes : {true, false}) {
        for (const bool fromEditor : {false, true}) {
            SCOPED_TRACE(hoursAndMinutes ? "hours and minutes" : "decimal hours");
            SCOPED_TRACE(fromEditor ? "opened from the flight editor" : "opened from the main window");
            TimeInHHMM = hoursAndMinutes;
            // A fresh editor on the stack for each run, destroyed at the end of that run.
            TFormFlRec editor(window.get());
            editor.openTables();
            auto& flights = *editor.nxTable1;
            flights.last();
            // With the editor application-modal, the calculator opened from the command must
            // become the editor's child (checked below) rather than the main window's.
            if (fromEditor)
                editor.setWindowModality(Qt::ApplicationModal); // as the main window opens it
            editor.show();
            QApplication::setActiveWindow(&editor);
            // The texts the editor shows before the calculator exists. Every later state is
            // compared against them.
            const QStringList shown = shownTexts(editor);
            ASSERT_TRUE(shown.contains(QStringLiteral("DBEdit10=") + Formats().formatCurrency(180.5)));

            window->Calculator1->trigger();
            ASSERT_NE(FormCalc, nullptr);
            EXPECT_EQ(FormCalc->parentWidget(), fromEditor ? static_cast<QWidget*>(&editor) : window.get());
            // The pilot in decimal hours switches the calculator to hours and minutes.
            if (!hoursAndMinutes)
                FormCalc->HoursMinutesFormat1->trigger();
            // Keys go through the calculator's window handle, so they arrive only if no modal
            // window blocks it.
            press(QStringLiteral("1:30+0:45="));
            EXPECT_EQ(FormCalc->EsCalculator1->text(), QStringLiteral("2:15"));

            // Rereads the record by moving first and last and compares all shown texts. It then
            // types 12.50 into the cost field and checks that it is stored as 12.5 and shown in
            // currency form, whatever separator the calculator uses. Last, it discards and cancels
            // the edit, expecting the cancellation message, so the next state starts from the
            // original 180.5.
            auto editorReadsAndShowsAlike = [&](const char* state) {
                SCOPED_TRACE(state);
                flights.first();
                flights.last();
                EXPECT_EQ(shownTexts(editor), shown);
                auto* cost = editor.findChild<QLineEdit*>(QStringLiteral("DBEdit10"));
                cost->setFocus();
                cost->selectAll();
                QTest::keyClicks(cost, QStringLiteral("12.50"));
                QTest::keyClick(cost, Qt::Key_Return);
                EXPECT_DOUBLE_EQ(flights.fieldByName(QStringLiteral("COST")).asFloat(), 12.5);
                EXPECT_EQ(cost->text(), Formats().formatCurrency(12.5));
                editor.Binder->discardPending();
                nalvor::ui::ScriptedDialogs dialogs;
                dialogs.expectMessage(QStringLiteral("Amendments cancelled."));
                flights.cancel();
            };
            editorReadsAndShowsAlike("open");
            QApplication::setActiveWindow(FormCalc);
            editorReadsAndShowsAlike("active");
            QApplication::setActiveWindow(&editor);
            editorReadsAndShowsAlike("inactive");
            // After the calculator is closed and deleted, the editor must still read and show
            // alike.
            FormCalc->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_EQ(FormCalc, nullptr);
            editorReadsAndShowsAlike("closed");
        }
    }
}

// A modal editor blocks every window but its own: the calculator opened from it is its child, takes
// keys and F1 as its own window, closes on a second Esc and closes with the editor.
TEST_F(CalculatorWindowTest, OpenedFromAModalEditorItTakesKeysAndClosesWithIt)
{
    TimeInHHMM = true;
    // The same checks for the simulator editor and the flight editor, both held as a QDialog.
    for (const bool simulator : {true, false}) {
        SCOPED_TRACE(simulator ? "simulator editor" : "flight editor");
        std::unique_ptr<QDialog> editor;
        if (simulator)
            editor = std::make_unique<TFormSim>(window.get());
        else
            editor = std::make_unique<TFormFlRec>(window.get());
        editor->setWindowModality(Qt::ApplicationModal);
        editor->show();
        QApplication::setActiveWindow(editor.get());

        window->Calculator1->trigger();
        ASSERT_NE(FormCalc, nullptr);
        // Opened while a modal editor is active, the calculator is parented to that editor, so the
        // modality does not block it.
        EXPECT_EQ(FormCalc->parentWidget(), editor.get());
        QApplication::setActiveWindow(FormCalc);
        press(QStringLiteral("1:30+0:45="));
        EXPECT_EQ(FormCalc->EsCalculator1->text(), QStringLiteral("2:15"));
        {
            // The scripted warning is limited to this block; a pending count of zero shows that F1
            // on the calculator's window raised it.
            nalvor::ui::ScriptedDialogs dialogs;
            dialogs.expectMessage(MsgKind::Warning, QStringLiteral("Help topic 136 is not available."));
            QTest::keyClick(FormCalc->windowHandle(), Qt::Key_F1);
            EXPECT_EQ(dialogs.pendingCount(), 0);
        }

        // Esc clears; on a cleared calculator it closes the window.
        QTest::keyClick(FormCalc->windowHandle(), Qt::Key_Escape);
        // The first Esc only clears the display to 0:00; the window is still open for the second
        // Esc.
        EXPECT_EQ(FormCalc->EsCalculator1->text(), QStringLiteral("0:00"));
        QTest::keyClick(FormCalc->windowHandle(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FormCalc, nullptr);

        // Opened again, it closes as the editor closes.
        window->Calculator1->trigger();
        ASSERT_NE(FormCalc, nullptr);
        // Closing the modal editor also deletes its child calculator, which the flushed deferred
        // deletes show as a null FormCalc.
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FormCalc, nullptr);
    }
}
