// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/KilledRun.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace nalvor::test {

QString runKilled(const QString& helper, const QStringList& arguments)
{
    QProcess process;
    process.start(helper, arguments);
    // Waits at most 60000 ms; a timeout is a non-fatal failure, and the output read so far is
    // still returned.
    EXPECT_TRUE(process.waitForFinished(60000));
    // Anything the helper wrote to standard error is shown when it did not end killed.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << process.readAllStandardError().toStdString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QStringList leftoversOfRuns(const QString& folder)
{
    QStringList names;
    for (const QString& name :
         QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        // Keeps names that start with a dot or contain "-journal" or "-mj", in name order, since
        // the listing is sorted by name.
        if (name.startsWith(u'.') || name.contains(QLatin1String("-journal")) ||
            name.contains(QLatin1String("-mj")))
            names << name;
    }
    return names;
}

} // namespace nalvor::test
