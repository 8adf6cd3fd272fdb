// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DiskSync.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace nalvor {

// syncPath opens the path, asks fsync to flush it and reports only fsync's result; the descriptor
// is closed either way.
bool syncPath(const QString& path, bool folder)
{
    const QByteArray native = QFile::encodeName(path);
    // O_DIRECTORY makes the open fail unless the path is a folder, and fsync needs only a
    // read-only descriptor.
    const int fd = ::open(native.constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool addSecondName(const QString& file, const QString& name)
{
    // The old name is removed first because link(2) refuses to create a name that already exists.
    QFile::remove(name);
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) == 0 &&
        syncPath(QFileInfo(name).absolutePath(), true))
        return true;
    // errno is saved because the cleanup remove can overwrite it, so the caller still sees why the
    // link or flush failed.
    const int error = errno;
    QFile::remove(name);
    errno = error;
    return false;
}

} // namespace nalvor
