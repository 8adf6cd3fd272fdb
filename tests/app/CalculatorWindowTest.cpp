// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogCalc.h"
#include "Loglib.h"
#include "Logmain.h"
#include "RunFixture.h"

#include "Formats.h"
#include "ui/EsCalc.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using nalvor::Formats;

namespace {

// The main window with the calculator opened from its command, as the pilot opens it.
class CalculatorWindowTest : public nalvor::test::MainWindowFixture
{
protected:
    // Deletes any calculator a test left open before the base fixture's own teardown runs. When a
    // test has already closed the calculator and FormCalc is null, the delete does nothing.
    void TearDown() override
    {
        delete FormCalc;
        MainWindowFixture::TearDown();
    }

    // Triggers the main window's calculator command, which must leave the new window in FormCalc.
    // Calling it again while the calculator is open hands back the same window. Making the window
    // active matters because the decimal separator is switched on activation.
    TFormCalc& open()
    {
        window->Calculator1->trigger();
        EXPECT_NE(FormCalc, nullptr);
        QApplication::setActiveWindow(FormCalc);
        return *FormCalc;
    }

    // Another window of the program becomes the active one.
    void leave() { QApplication::setActiveWindow(window.get()); }

    // Sends the keys to the calculator widget of whatever window FormCalc points at, so open()
    // must have run first.
    static void type(const QString& keys) { QTest::keyClicks(FormCalc->EsCalculator1, keys); }
};

} // namespace

// Each pass opens a calculator in one flight-hours format, then does a sum in it. The pass then
// checks that the global separator follows the window: set while it is active, '.' when another
// window is active, and '.' again once it is destroyed.
TEST_F(CalculatorWindowTest, OpensInThePilotsFormatAndHoldsTheSeparatorOnlyWhileActive)
{
    struct Case
    {
        bool timeInHHMM;
        const char* label;
        const char* keys;
        const char* display;
        QChar activeSeparator;
    };
    // Worked: in HH:MM, 1:30 + 0:45 is 90 + 45 = 135 minutes, shown as 2:15. In decimal, 1.5 +
    // 2.25 gives 3.75, and decimal results are displayed with a trailing space.
    const Case cases[] = {
        {true, "Hours:Minutes Flight Hours Format", "1:30+0:45=", "2:15", u':'},
        {false, "Decimal Flight Hours Format", "1.5+2.25=", "3.75 ", u'.'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Set before open(), since the window takes its format when it is created. Each pass
        // builds a fresh window because the previous pass deleted it.
        TimeInHHMM = c.timeInHHMM;
        // Starts from '.' so that a ':' seen after open() can only have come from the calculator.
        Formats().decimalSeparator = u'.';
        TFormCalc& calc = open();
        EXPECT_EQ(calc.windowTitle(), QStringLiteral("Nalvor Calculator"));
        EXPECT_EQ(calc.Label1->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(calc.HoursMinutesFormat1->isChecked(), c.timeInHHMM);
        EXPECT_EQ(calc.DecimalFormat1->isChecked(), !c.timeInHHMM);
        EXPECT_EQ(Formats().decimalSeparator, c.activeSeparator);
        type(QString::fromLatin1(c.keys));
        EXPECT_EQ(calc.EsCalculator1->text(), QString::fromLatin1(c.display));

        leave();
        EXPECT_EQ(Formats().decimalSeparator, u'.');
        QApplication::setActiveWindow(&calc);
        EXPECT_EQ(Formats().decimalSeparator, c.activeSeparator);
        calc.close();
        // close() only schedules deletion. Sending the posted DeferredDelete events destroys the
        // window now, and its destruction must clear FormCalc and put the separator back to '.'.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FormCalc, nullptr);
        EXPECT_EQ(Formats().decimalSeparator, u'.');
    }
}

// Switching format takes effect immediately, without waiting for the window to be reactivated. The
// switch clears the display, relabels the window, sets the global separator and recaptions the
// decimal button.
TEST_F(CalculatorWindowTest, TheFormatSwitchClearsAndChangesTheSeparatorAtOnce)
{
    TimeInHHMM = true;
    TFormCalc& calc = open();
    type(QStringLiteral("1:30"));
    // The switch happens with 1:30 half entered, and that entry is discarded, leaving "0 ".
    calc.DecimalFormat1->trigger();
    EXPECT_TRUE(calc.DecimalFormat1->isChecked());
    EXPECT_FALSE(calc.HoursMinutesFormat1->isChecked());
    EXPECT_EQ(calc.Label1->text(), QStringLiteral("Decimal Flight Hours Format"));
    EXPECT_EQ(Formats().decimalSeparator, u'.');
    EXPECT_EQ(calc.EsCalculator1->text(), QStringLiteral("0 "));
    EXPECT_EQ(calc.EsCalculator1->buttonCaption(ccDecimal), QStringLiteral("."));
    type(QStringLiteral("1.5*2="));
    // 1.5 * 2 = 3, so after the switch '.' is read as a decimal point.
    EXPECT_EQ(calc.EsCalculator1->text(), QStringLiteral("3 "));

    calc.HoursMinutesFormat1->trigger();
    EXPECT_EQ(calc.Label1->text(), QStringLiteral("Hours:Minutes Flight Hours Format"));
    EXPECT_EQ(Formats().decimalSeparator, u':');
    EXPECT_EQ(calc.EsCalculator1->text(), QStringLiteral("0:00"));
    EXPECT_EQ(calc.EsCalculator1->buttonCaption(ccDecimal), QStringLiteral(":"));
}

// The command that brings the open calculator back sets ':' for the pilot's hours and minutes; the
// window must work in the format it has ticked.
TEST_F(CalculatorWindowTest, BroughtBackItWorksInTheFormatItHasTicked)
{
    TimeInHHMM = true;
    TFormCalc& calc = open();
    calc.DecimalFormat1->trigger();
    leave();
    // Runs the command again while the calculator is already open.
    open();
    EXPECT_EQ(FormCalc, &calc);
    EXPECT_EQ(Formats().decimalSeparator, u'.');
    type(QStringLiteral("1.5+1="));
    // 1.5 + 1 = 2.5, so the '.' was taken as a decimal point rather than the ':' the command sets.
    EXPECT_EQ(calc.EsCalculator1->text(), QStringLiteral("2.5 "));
    leave();
    EXPECT_EQ(Formats().decimalSeparator, u'.');
}

TEST_F(CalculatorWindowTest, ThePopupMenuCopiesAndPastes)
{
    TimeInHHMM = true;
    TFormCalc& calc = open();
    // 2:00 - 0:45 is 120 - 45 = 75 minutes, so Copy puts 1:15 on the clipboard.
    type(QStringLiteral("2:00-0:45="));
    calc.Copy1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1:15"));
    QApplication::clipboard()->setText(QStringLiteral("0:30"));
    calc.Paste1->trigger();
    type(QStringLiteral("+1:00="));
    // The pasted 0:30 plus 1:00 gives 1:30, showing that Paste made the clipboard value the
    // current entry.
    EXPECT_EQ(calc.EsCalculator1->text(), QStringLiteral("1:30"));
    EXPECT_EQ(calc.Copy1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(calc.Paste1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
}
