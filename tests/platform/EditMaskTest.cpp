// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/EditMask.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using nalvor::ui::editMaskWidth;
using nalvor::ui::qtInputMask;

TEST(EditMaskTest, MasksOfTheFormsBecomeQtMasks)
{
    struct Case
    {
        const char* mask;
        const char* qt;
        int width;
    };
    const Case cases[] = {
        {"!#9:00;1; ", "#0:99; ", 5},    // a flight's duration: required minutes, optional hours
        {"!###9,0;1; ", "###0,9; ", 6},  // cumulative decimal hours with a comma
        {">LL\\0A;0;_", ">AA\\0N;_", 4}, // capitals, an escaped literal digit
        {"cC;1;*", "xX;*", 2},           // any character, another blank
        {"9[a]", "0\\[n\\]; ", 4},       // Qt's own mask characters stay literals
        {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(qtInputMask(QString::fromLatin1(c.mask)), QString::fromLatin1(c.qt));
        EXPECT_EQ(editMaskWidth(QString::fromLatin1(c.mask)), c.width);
    }
}

TEST(EditMaskTest, ADurationMaskTakesDigitsIntoItsPlaces)
{
    QLineEdit edit;
    edit.setInputMask(qtInputMask(u"!#9:00;1; "));
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("x1:4"));
    EXPECT_EQ(edit.text(), QStringLiteral("1:4"));
    EXPECT_FALSE(edit.hasAcceptableInput()); // the minutes need both digits
    edit.setText(QStringLiteral("00:00"));
    edit.setCursorPosition(1);
    QTest::keyClicks(&edit, QStringLiteral("130"));
    EXPECT_EQ(edit.text(), QStringLiteral("01:30"));
    EXPECT_TRUE(edit.hasAcceptableInput());
}
