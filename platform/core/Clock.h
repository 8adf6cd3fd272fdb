// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one place the program reads the calendar. Everything that means "today" (default dates,
// the two-digit year window, backup folder names, amendment dates, expiry warnings, printed dates)
// asks here, so a test can fix the date and see the same day the program sees.

#include <QDate>
#include <QDateTime>

namespace nalvor {

// The local date and the local date and time, or the moment a ScopedClock has fixed.
QDate today();
QDateTime now();

// For tests: fixes the clock while it lives and gives back the clock it found when it goes, so
// guards nest. A date alone fixes noon of that day.
class ScopedClock
{
public:
    explicit ScopedClock(const QDate& date);
    explicit ScopedClock(const QDateTime& moment);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    QDateTime m_previous; // invalid when the system clock was in use
};

} // namespace nalvor
