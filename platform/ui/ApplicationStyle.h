// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace nalvor::ui {

// The platform's style as it is, except that the icons of the tool bars' and the menu bar's
// overflow buttons are read only when one is first drawn. Reading them at once, as the menu bar
// does when it is made, loads every image-format plugin just to look at one built-in picture, and
// the overflow button is rarely seen.
class ApplicationStyle : public QProxyStyle
{
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace nalvor::ui
