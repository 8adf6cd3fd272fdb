// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tests' own fonts, kept under tests/fonts with a fontconfig file that offers them alone: the
// widths a report measures and the places a window lays its labels out never depend on the fonts
// installed on the machine.

#include <QString>

namespace nalvor::test {

// The folder holding the tests' fonts.
QString testFontFolder();
// Points fontconfig at the tests' fonts, for this process and every program it starts; call it
// before the application object is created, which reads the fonts once.
void useTestFonts();

} // namespace nalvor::test
