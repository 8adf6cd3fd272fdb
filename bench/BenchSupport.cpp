// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <utility>

namespace nalvor::bench {

// Shared measuring helpers for the benchmarks: timing a piece of work over several runs and taking
// the median, and reading the process's current and peak resident memory from /proc on Linux, with
// a way to reset the peak before a step.
double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(std::move(times));
}

// Sorts a copy and returns the middle value, for an even count the upper of the two middle ones;
// it needs at least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

namespace {

long statusKiB(const char* field)
{
    // On a system without /proc the file does not open and every figure reads 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name(field);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

} // namespace

long residentKiB()
{
    return statusKiB("VmRSS:");
}

long peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

void resetPeakResident()
{
    // Writing 5 to clear_refs sets the peak (VmHWM) back to the current resident size; without
    // access nothing changes.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace nalvor::bench
