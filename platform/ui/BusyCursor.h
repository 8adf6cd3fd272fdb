// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

namespace nalvor::ui {

// Shows the wait cursor for as long as it lives, however the work behind it ends.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace nalvor::ui
