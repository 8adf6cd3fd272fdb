// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace nalvor {

namespace {

QString lockFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

} // namespace

SingleInstance::SingleInstance(const QString& programName)
    : m_path(QDir(lockFolder()).filePath(programName + QStringLiteral(".lock")))
{
}

bool SingleInstance::tryAcquire(int waitMs)
{
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(m_path);
    // Staleness by age would let a second instance in once the first has run for a while; only a
    // lock whose process is gone counts as stale.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(waitMs);
}

} // namespace nalvor
