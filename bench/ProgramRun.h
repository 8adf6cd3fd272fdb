// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks that run the whole program in child processes share: a home folder of their
// own, logbooks of generated flights settled by a first start, and a window waited for on screen.

#include <QString>

class QWidget;

namespace nalvor::bench {

// Makes home the home, data and configuration folder of this process and of the children it starts,
// all on the offscreen platform.
void useOwnHome(const QString& home);

// A program folder under home whose logbook holds count generated flights, started once (the
// child runs this program with "--settle <folder>", which runSettle answers) so that later starts ask
// nothing. Empty when that first start failed.
QString settledLogbook(const QString& home, int count, int timeoutMs);

// The child's first start: answers the questions a first start asks. Returns the exit code.
int runSettle(int argc, char** argv, const QString& programFolder);

// Waits (ten seconds at most) until the window is on screen.
void waitExposed(QWidget& window);

} // namespace nalvor::bench
