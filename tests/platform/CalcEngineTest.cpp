// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CalcEngine.h"

#include <QStringList>

#include <gtest/gtest.h>

using nalvor::ui::CalcEngine;

namespace {

// Presses a key sequence: tokens separated by blanks, each a named button (C, CE, Back, +/-, 1/x,
// Sqrt, MS, MR, MC, M+, M-) or characters typed one by one. True when any press beeped.
bool press(CalcEngine& engine, const QString& keys)
{
    // Named buttons are looked up before falling back to typing, so a token such as "MS" or "C" is
    // one press rather than characters typed one by one.
    static const std::pair<const char*, TEsCalculatorButton> kNamed[] = {
        {"C", ccClear},     {"CE", ccClearEntry}, {"Back", ccBack},   {"+/-", ccChangeSign},
        {"1/x", ccInvert},  {"Sqrt", ccSqrt},     {"MS", ccMemStore}, {"MR", ccMemRecall},
        {"MC", ccMemClear}, {"M+", ccMemAdd},     {"M-", ccMemSub},
    };
    bool beeped = false;
    // Splitting with SkipEmptyParts means extra blanks press nothing, and an empty sequence
    // presses no key at all: the first case then checks the display of a fresh engine.
    for (const QString& token : keys.split(u' ', Qt::SkipEmptyParts)) {
        const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                        [&](const auto& n) { return token == QLatin1String(n.first); });
        if (named != std::end(kNamed)) {
            // The press comes before the ||, so every key is still pressed after an earlier beep;
            // written the other way round, short-circuiting would skip all the presses that
            // follow.
            beeped = engine.PressCalcButton(named->second).beep || beeped;
            continue;
        }
        // Each character needs a key. A character without one fails the test but does not stop the
        // rest of the sequence.
        for (const QChar c : token) {
            const auto button = engine.buttonForKey(c);
            EXPECT_TRUE(button.has_value()) << "no key " << QString(c).toStdString();
            if (button)
                beeped = engine.PressCalcButton(*button).beep || beeped;
        }
    }
    return beeped;
}

} // namespace

// Each case starts a fresh engine and compares the display text exactly, including the trailing
// blank that entries and decimal results show.
TEST(CalcEngineTest, KeySequencesShowTheirResult)
{
    struct Case
    {
        char separator;
        const char* keys;
        const char* display;
        bool beeps = false;
    };
    // A typed time is read as hours and a fraction of minute digits. So 1:5 is 1 h 50 min, and 1:5
    // + 0:0 gives 1:50. Likewise 1:75 gives 135 minutes, shown as 2:15, and 1:059 rounds to 66
    // minutes, shown as 1:06. In decimal mode, 5 +/- 3 is -53, and adding 60 gives 7.
    const Case cases[] = {
        // Hours and minutes: each typed time converted once, results and the memory already minutes.
        {':', "", "0 "},
        {':', "C", "0:00"},
        {':', "1:30", "1:30 "},
        {':', "1:30 + 0:45 =", "2:15"},
        {':', "10:00 - 0:01 =", "9:59"},
        {':', "1:5 + 0:0 =", "1:50"},
        {':', "1:059 =", "1:06"},
        {':', "1:75 =", "2:15"},
        {':', "0:30 - 2:00 =", "-1:30"},
        {':', "1600:00 =", "1600:00"},
        {':', "2:00 MS C MR + 1:00 =", "3:00"},
        {':', "1:30 + 1:30 = + 1:00 =", "4:00"},
        {':', "1:30 MS + 0:30 =", "2:00"},
        {':', "1:30 M+ M+ C MR", "3:00"},
        {':', "1:30 MS M- MR", "0:00"},
        // The number after * and / is a factor, not a time.
        {':', "1:30 * 2 =", "3:00"},
        {':', "3:00 / 4 =", "0:45"},
        {':', "1:30 * 1:5 =", "2:15"},
        {':', "2:00 * 50 %", "1:00"},
        // A digit after +/- keeps the sign, in the display too.
        {':', "1:30 +/-", "-1:30 "},
        {':', "1:30 +/- + 2:00 =", "0:30"},
        {'.', "5 +/- 3", "-53 "},
        {'.', "5 +/- 3 + 60 =", "7 "},
        {'.', "10 - +/- 5 =", "15 "},
        {'.', "5 +/- 3 Back", "-5 "},
        {'.', "2 +/- .5", "-2.5 "},
        // Decimal format.
        {'.', "1.5 + 2.25 =", "3.75 "},
        {'.', "00", "0 "},
        {'.', "0.05", "0.05 "},
        {',', "1,5 + 1 =", "2,5 "},
        {',', "1.5 * 2 =", "3 "},
        {'.', "123 Back", "12 "},
        {'.', "5 Back", "0 "},
        {'.', "5 + 3 CE 4 =", "9 "},
        {'.', "2 + 3 = 4", "4 "},
        {'.', "2 + 3 = * 4 =", "20 "},
        {'.', "200 + 10 %", "220 "},
        {'.', "200 - 10 % =", "180 "},
        {'.', "50 %", "0.5 "},
        {'.', "9 Sqrt", "3 "},
        {'.', "4 1/x", "0.25 "},
        {'.', "5 MS 3 M+ MR", "8 "},
        {'.', "5 MS 3 M- MR", "2 "},
        {'.', "5 MS MC MR", "0 "},
        {'.', "5 MS . 5", "0.5 "},
        {'.', "1 / 3 =", "0.333333333333333 "},
        {'.', "1000000 * 1000000000 =", "1e+15 "},
        // Errors: an evaluation error shows the asterisks and the next digit starts afresh; an error of
        // a function locks every button but C.
        {'.', "1 / 0 =", "****** ", true},
        {'.', "1 / 0 = 5", "5 ", true},
        {'.', "0 1/x", "****** ", true},
        {'.', "0 1/x 5 + MR", "****** ", true},
        {'.', "0 1/x 5 C 7", "7 ", true},
        {'.', "4 +/- Sqrt", "****** ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.separator) + " " + c.keys);
        CalcEngine engine;
        // The separator is set before any key is pressed, since it decides whether typed text is
        // read as a time or as a decimal.
        engine.setSeparator(QLatin1Char(c.separator));
        EXPECT_EQ(press(engine, QString::fromLatin1(c.keys)), c.beeps);
        EXPECT_EQ(engine.display(), QString::fromLatin1(c.display));
    }
}

// The fraction is read as minute digits: 1.3 gives 60 + 30 = 90, and 1.75 gives 60 + 75 = 135.
// With 1.059, the 5.9 minutes round up, giving 66. The sign covers the whole value, so -1.3 gives
// -90.
TEST(CalcEngineTest, TypedHoursAndMinutesBecomeMinutes)
{
    struct Case
    {
        long double typed;
        long double minutes;
    };
    const Case cases[] = {{1.3L, 90},   {1.05L, 65}, {1.75L, 135}, {0.5L, 50},
                          {1.059L, 66}, {0, 0},      {-1.3L, -90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.typed));
        EXPECT_EQ(CalcEngine::HMToMinutes(c.typed), c.minutes);
    }
}

// The keys in before are pressed first, then the text is pasted. Text with no usable characters
// resets the display to 0:00, while an empty paste leaves it as it was. In decimal mode the colon,
// the currency sign and the group comma are dropped. The case 7 + followed by 12+3= expects 15, so
// the pending 7 + does not enter that sum.
TEST(CalcEngineTest, ClipboardTextGoesInAsKeysAndTheDisplayComesOut)
{
    struct Case
    {
        char separator;
        const char* before;
        const char* pasted;
        const char* display;
    };
    const Case cases[] = {
        {':', "", "1:30", "1:30 "},           {':', "5", "abc", "0:00"},    {':', "5", "", "5 "},
        {':', "", " 1:30 + 0:15 = ", "1:45"}, {'.', "7 +", "12+3=", "15 "}, {'.', "", "1:30", "130 "},
        {'.', "", "$1,234.5", "1234.5 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " | " + c.pasted);
        CalcEngine engine;
        engine.setSeparator(QLatin1Char(c.separator));
        // The beep result is ignored here, because only the display after pasting is checked.
        press(engine, QString::fromLatin1(c.before));
        engine.PasteCalcValue(QString::fromLatin1(c.pasted));
        EXPECT_EQ(engine.display(), QString::fromLatin1(c.display));
    }
}

// memoryToggled is set only when the memory turns from zero to non-zero or back. Storing 5 turns
// it on. M+ adds the displayed 5 again, giving 10, with no toggle. MC sets it back to zero, which
// toggles it again.
TEST(CalcEngineTest, TheMemoryReportsWhenItTurnsFromZeroAndBack)
{
    CalcEngine engine;
    // Typed '5' must map to a button, even though the presses below use cc5 directly.
    EXPECT_TRUE(engine.buttonForKey(u'5').has_value());
    engine.PressCalcButton(cc5);
    EXPECT_TRUE(engine.PressCalcButton(ccMemStore).memoryToggled);
    EXPECT_FALSE(engine.PressCalcButton(ccMemAdd).memoryToggled);
    EXPECT_EQ(engine.memory(), 10);
    EXPECT_TRUE(engine.PressCalcButton(ccMemClear).memoryToggled);
}
