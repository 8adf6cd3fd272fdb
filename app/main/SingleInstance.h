// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The refusal of a second running copy of the program.

#include <QLockFile>
#include <QString>

#include <memory>

namespace nalvor {

// Refuses a second running instance: a lock file named after the program in the user's runtime
// folder, held until the process ends. The lock never goes stale by age while its owner runs; a
// lock left by a process that died is taken over.
class SingleInstance
{
public:
    explicit SingleInstance(const QString& programName = QStringLiteral("nalvor"));

    // False when another instance holds the lock; waitMs gives that instance time to end (a
    // restarted program waits for the one that started it).
    bool tryAcquire(int waitMs = 0);
    // Lets the lock go, for a program that hands over to another in its place.
    void release() { m_lock.reset(); }
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace nalvor
