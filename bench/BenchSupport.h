// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

namespace nalvor::bench {

// The median wall time of `runs` runs of work, in milliseconds.
double medianMs(int runs, const std::function<void()>& work);

// The median of values (the upper one of an even count).
double median(std::vector<double> values);

// The process's resident memory, in KiB (0 where it cannot be read).
long residentKiB();

// The highest resident memory of the process so far, in KiB (0 where it cannot be read).
long peakResidentKiB();

// Starts the highest resident memory afresh from the current size, so that peakResidentKiB() tells
// the peak of what runs next (Linux; elsewhere it stays the peak of the whole run).
void resetPeakResident();

} // namespace nalvor::bench
