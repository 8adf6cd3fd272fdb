// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/EsCalc.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The control on screen with the separator a test chooses.
class EsCalcTest : public ::testing::Test
{
protected:
    // Each test gets a fresh calculator shown at a fixed size, so button rectangles are laid out
    // before any click. The separator is read through a callback, so a test can change it between
    // cases without rebuilding the control.
    void SetUp() override
    {
        calc = std::make_unique<TEsCalculator>();
        // The lambda reads the fixture's `separator` each time it is called, not a copy. `calc` is
        // declared after `separator`, so it is destroyed first and the lambda never outlives the
        // field it reads.
        calc->setSeparatorSource([this] { return separator; });
        calc->resize(244, 163);
        calc->show();
        calc->setFocus();
    }

    // Clicks the centre of the button's rectangle. An empty rectangle means the button is not laid
    // out, for example a memory button with the memory column hidden. The ASSERT then ends only
    // this helper, as gtest fatal assertions do, and the test goes on.
    void click(TEsCalculatorButton button)
    {
        const QRect rect = calc->buttonRect(button);
        ASSERT_FALSE(rect.isEmpty()) << button;
        QTest::mouseClick(calc.get(), Qt::LeftButton, {}, rect.center());
    }

    // Changed by the tests before they press keys or buttons; '.' gives the decimal display and
    // ':' gives hours and minutes.
    QChar separator = u'.';
    std::unique_ptr<TEsCalculator> calc;
};

} // namespace

// With ':' the decimal button enters minutes: 1:30 + 0:45 is 90 + 45 = 135 minutes, shown "2:15",
// and 1:30 × 2 gives "3:00". A memory store in the middle leaves the running sum alone. Decimal
// results end in a space; after a sign change, digits still append (5, ±, 3 gives "-53 "). After
// the inverse of zero, a typed 5 still leaves "****** ", but after 1 ÷ 0 = a typed 5 shows "5 ".
TEST_F(EsCalcTest, ClickedButtonsCalculateInEitherFormat)
{
    struct Case
    {
        char separator;
        std::vector<TEsCalculatorButton> clicks;
        const char* display;
    };
    const Case cases[] = {
        {':', {ccClear, cc1, ccDecimal, cc3, cc0, ccAdd, cc0, ccDecimal, cc4, cc5, ccEqual}, "2:15"},
        {':',
         {ccClear, cc1, ccDecimal, cc3, cc0, ccMemStore, ccAdd, cc0, ccDecimal, cc3, cc0, ccEqual},
         "2:00"},
        {':', {ccClear, cc1, ccDecimal, cc3, cc0, ccMul, cc2, ccEqual}, "3:00"},
        {'.', {ccClear, cc1, ccDecimal, cc5, ccAdd, cc2, ccDecimal, cc2, cc5, ccEqual}, "3.75 "},
        {'.', {ccClear, cc9, ccSqrt}, "3 "},
        {'.', {ccClear, cc5, ccChangeSign, cc3}, "-53 "},
        {'.', {ccClear, cc0, ccInvert, cc5}, "****** "},
        {'.', {ccClear, cc1, ccDiv, cc0, ccEqual, cc5}, "5 "},
    };
    // Each case opens with ccClear because the same calculator carries over from the previous
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        // Set before the clicks so the decimal button, and how the display is written, follow this
        // case's format.
        separator = QLatin1Char(c.separator);
        for (const TEsCalculatorButton button : c.clicks)
            click(button);
        EXPECT_EQ(calc->text(), QString::fromLatin1(c.display));
        // The panel shown on screen must hold the same text the control reports.
        EXPECT_EQ(calc->displayPanel()->text(), calc->text());
    }
}

// Keys stand in for buttons. '.' enters the separator even in ':' format, '@' takes the square
// root (16 gives 4), and 'r' the inverse (4 gives 0.25). 200+10% gives 220, Backspace drops the
// last digit, Delete after "12+3" gives 0, and F9 changes the sign. Ctrl+M stores, Ctrl+R recalls,
// and Escape leaves the memory alone. Ctrl+P with 7 stored and shown makes the recall 14. Ctrl+S
// or Ctrl+L with 7 stored and shown makes it 0.
TEST_F(EsCalcTest, KeysPressTheirButtons)
{
    struct Case
    {
        char separator;
        const char* typed;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys; // after the typed text
        const char* display;
    };
    const Case cases[] = {
        {':', "1:30+0:45", {{Qt::Key_Return, Qt::NoModifier}}, "2:15"},
        {':', "1.30+0.45=", {}, "2:15"},
        {'.', "12", {{Qt::Key_Backspace, Qt::NoModifier}}, "1 "},
        {'.', "12+3", {{Qt::Key_Delete, Qt::NoModifier}}, "0 "},
        {'.', "12", {{Qt::Key_F9, Qt::NoModifier}}, "-12 "},
        {'.', "12", {{Qt::Key_Escape, Qt::NoModifier}}, "0 "},
        {'.', "16@", {}, "4 "},
        {'.', "4r", {}, "0.25 "},
        {'.', "200+10%", {}, "220 "},
        {'.',
         "7",
         {{Qt::Key_M, Qt::ControlModifier},
          {Qt::Key_Escape, Qt::NoModifier},
          {Qt::Key_R, Qt::ControlModifier}},
         "7 "},
        {'.',
         "7",
         {{Qt::Key_M, Qt::ControlModifier},
          {Qt::Key_P, Qt::ControlModifier},
          {Qt::Key_R, Qt::ControlModifier}},
         "14 "},
        {'.',
         "7",
         {{Qt::Key_M, Qt::ControlModifier},
          {Qt::Key_S, Qt::ControlModifier},
          {Qt::Key_R, Qt::ControlModifier}},
         "0 "},
        {'.',
         "7",
         {{Qt::Key_M, Qt::ControlModifier},
          {Qt::Key_L, Qt::ControlModifier},
          {Qt::Key_R, Qt::ControlModifier}},
         "0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        separator = QLatin1Char(c.separator);
        // Escape clears the display before each case; a case that stores to memory does so before
        // recalling, so memory left over from earlier cases does not show.
        QTest::keyClick(calc.get(), Qt::Key_Escape);
        QTest::keyClicks(calc.get(), QString::fromLatin1(c.typed));
        for (const auto& [key, modifiers] : c.keys)
            QTest::keyClick(calc.get(), key, modifiers);
        EXPECT_EQ(calc->text(), QString::fromLatin1(c.display));
    }
}

// 1:30 + 1:30 gives "3:00", and Ctrl+C copies it without the trailing space. Pasted "1:30" is
// taken as keys and shows with a trailing space. Text that is not a number ends at "0:00".
TEST_F(EsCalcTest, TheClipboardTakesTheDisplayAndGivesKeys)
{
    separator = u':';
    QTest::keyClicks(calc.get(), QStringLiteral("1:30+1:30="));
    QTest::keyClick(calc.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("3:00"));

    QApplication::clipboard()->setText(QStringLiteral("1:30"));
    QTest::keyClick(calc.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(calc->text(), QStringLiteral("1:30 "));
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    calc->PasteCalcValue();
    EXPECT_EQ(calc->text(), QStringLiteral("0:00"));
}

TEST_F(EsCalcTest, MemoryButtonsAreGreyAndDeadWhileTheMemoryIsEmpty)
{
    // With the memory empty at start, recall is drawn in the disabled memory colour while store
    // keeps the normal one.
    const TEsCalcColors colors = calc->colors();
    EXPECT_EQ(calc->captionColor(ccMemRecall), colors.DisabledMemoryButtons);
    EXPECT_EQ(calc->captionColor(ccMemStore), colors.MemoryButtons);
    // A press on a disabled memory button registers no pressed button.
    QTest::mousePress(calc.get(), Qt::LeftButton, {}, calc->buttonRect(ccMemRecall).center());
    EXPECT_EQ(calc->pressedButton(), ccNone);
    QTest::mouseRelease(calc.get(), Qt::LeftButton, {}, calc->buttonRect(ccMemRecall).center());

    // Storing 5 fills the memory, which brings the other memory buttons back to their normal
    // colour.
    click(cc5);
    click(ccMemStore);
    EXPECT_EQ(calc->captionColor(ccMemClear), colors.MemoryButtons);
    QTest::mousePress(calc.get(), Qt::LeftButton, {}, calc->buttonRect(ccMemRecall).center());
    EXPECT_EQ(calc->pressedButton(), ccMemRecall);
    // Released away from the button, the press is dropped.
    QTest::mouseRelease(calc.get(), Qt::LeftButton, {}, calc->buttonRect(cc9).center());
    EXPECT_EQ(calc->pressedButton(), ccNone);
    EXPECT_EQ(calc->text(), QStringLiteral("5 "));
}

// After the separator changes, layoutButtons refreshes the decimal caption to ":". Hiding the
// memory column takes the memory buttons out and moves the digit grid left. The loop walks the
// enum values ccBack through ccEqual: without the memory column each must still have a rectangle
// inside the control and clear of the display panel. Setting colours directly, even those of a
// named scheme, makes the scheme csCustom.
TEST_F(EsCalcTest, LayoutFollowsTheMemoryColumnAndTheSeparator)
{
    separator = u':';
    calc->layoutButtons();
    EXPECT_EQ(calc->buttonCaption(ccDecimal), QStringLiteral(":"));
    EXPECT_FALSE(calc->buttonRect(ccMemClear).isEmpty());
    const QRect withMemory = calc->buttonRect(cc7);
    calc->setShowMemoryButtons(false);
    EXPECT_TRUE(calc->buttonRect(ccMemClear).isEmpty());
    EXPECT_LT(calc->buttonRect(cc7).left(), withMemory.left());
    for (int b = ccBack; b <= ccEqual; ++b) {
        SCOPED_TRACE(b);
        const QRect rect = calc->buttonRect(static_cast<TEsCalculatorButton>(b));
        EXPECT_FALSE(rect.isEmpty());
        EXPECT_TRUE(calc->rect().contains(rect));
        EXPECT_FALSE(rect.intersects(calc->displayPanel()->geometry()));
    }
    calc->setColorScheme(csDark);
    EXPECT_EQ(calc->colorScheme(), csDark);
    calc->setColors(TEsCalcColors::forScheme(csOcean));
    EXPECT_EQ(calc->colorScheme(), csCustom);
}
