// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Edit masks in the notation the program's forms are written in, turned into Qt input masks.
//
// A mask is "picture;keep-literals;blank". In the picture: 0 a digit that must be typed, 9 a digit
// that may be, # a digit or sign that may be; L/l a letter that must/may be typed, A/a a letter or
// digit, C/c any character; > and < turn what follows into capitals or small letters; ! shows the
// optional places as leading blanks (Qt has no such alignment, so it is dropped: the caller pads the
// shown text instead); \ makes the next character a literal. Anything else is a literal.
// Qt's own letters differ (its 9 is a required digit, its 0 an optional one), hence this table.

#include <QString>
#include <QStringView>

namespace nalvor::ui {

// The Qt input mask for a mask of the forms' notation; an empty mask gives an empty Qt mask.
QString qtInputMask(QStringView editMask);

// The number of characters the picture of a mask shows.
int editMaskWidth(QStringView editMask);

} // namespace nalvor::ui
