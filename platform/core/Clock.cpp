// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Clock.h"

#include <QTime>

namespace nalvor {

namespace {

// The fixed moment; invalid while the system clock is read. Set and read on the GUI thread only.
QDateTime& fixedMoment()
{
    static QDateTime moment;
    return moment;
}

} // namespace

QDate today()
{
    return now().date();
}

QDateTime now()
{
    const QDateTime& fixed = fixedMoment();
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

ScopedClock::ScopedClock(const QDate& date) : ScopedClock(QDateTime(date, QTime(12, 0))) {}

ScopedClock::ScopedClock(const QDateTime& moment) : m_previous(fixedMoment())
{
    fixedMoment() = moment;
}

ScopedClock::~ScopedClock()
{
    fixedMoment() = m_previous;
}

} // namespace nalvor
