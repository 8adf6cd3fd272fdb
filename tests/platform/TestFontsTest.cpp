// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestFonts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

// Whatever else the machine has installed, the tests draw only with the fonts they carry, and the
// families the reports and windows ask for are the faces the reference files were made with.
TEST(TestFontsTest, TheTestsSeeOnlyTheFontsTheyCarry)
{
    const QString folder = QFileInfo(nalvor::test::testFontFolder()).canonicalFilePath() + u'/';
    const FcFontSet* fonts = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
    ASSERT_NE(fonts, nullptr);
    ASSERT_GT(fonts->nfont, 0);
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        ASSERT_EQ(FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file), FcResultMatch);
        const QString path =
            QFileInfo(QString::fromUtf8(reinterpret_cast<const char*>(file))).canonicalFilePath();
        EXPECT_TRUE(path.startsWith(folder)) << path.toStdString();
    }

    const struct
    {
        QFont asked;
        const char* family;
    } cases[] = {
        {QFont(QStringLiteral("Arial")), "Liberation Sans"},
        {QFont(QStringLiteral("Times New Roman")), "Liberation Serif"},
        {QApplication::font(), "DejaVu Sans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.family().toStdString());
        EXPECT_EQ(QFontInfo(c.asked).family(), QString::fromLatin1(c.family));
    }
}
