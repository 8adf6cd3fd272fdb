// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestFonts.h"

#include <QDir>
#include <QtGlobal>

namespace nalvor::test {

QString testFontFolder()
{
    return QStringLiteral(NALVOR_TEST_FONTS);
}

void useTestFonts()
{
    qputenv("FONTCONFIG_FILE", QDir(testFontFolder()).filePath(QStringLiteral("fonts.conf")).toUtf8());
}

} // namespace nalvor::test
