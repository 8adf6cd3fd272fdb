// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DiskSync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace nalvor {

bool syncPath(const QString& path, bool folder)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace nalvor
