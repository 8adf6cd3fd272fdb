// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs of the kill helper, which ends killed at a chosen point of a commit or a settings save, and
// what such a run leaves in a folder.

#include <QString>
#include <QStringList>

namespace nalvor::test {

// Runs the helper program with the arguments; it must end killed. Returns what it printed.
QString runKilled(const QString& helper, const QStringList& arguments);

// The hidden files and the journals of a folder: what a run that was killed may leave there.
QStringList leftoversOfRuns(const QString& folder);

} // namespace nalvor::test
