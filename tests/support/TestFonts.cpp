// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestFonts.h"

#include <QtGlobal>

namespace nalvor::test {

QString testFontFolder()
{
    return QStringLiteral(NALVOR_TEST_FONTS);
}

void useTestFonts()
{
    // The build writes the file, naming the font folder in full.
    qputenv("FONTCONFIG_FILE", QByteArrayLiteral(NALVOR_TEST_FONTS_CONF));
}

} // namespace nalvor::test
