// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileOwner.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace nalvor::test {

// Lets googletest print a FileOwner in failure messages; the mode is written in octal and the
// stream is set back to decimal afterwards.
void PrintTo(const FileOwner& owner, std::ostream* out)
{
    *out << "user " << owner.user << ", group " << owner.group << ", mode 0" << std::oct << owner.mode
         << std::dec;
}

FileOwner ownerOf(const QString& path)
{
    struct stat info = {};
    // stat follows symbolic links; on failure a non-fatal test failure is recorded and an all-zero
    // owner is returned.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        ADD_FAILURE() << "cannot stat " << path.toStdString();
        return {};
    }
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits.
    return {info.st_uid, info.st_gid, unsigned(info.st_mode & 07777)};
}

void giveToAnotherUser(const QString& path, gid_t group, unsigned mode)
{
    const QByteArray name = QFile::encodeName(path);
    // ASSERT_EQ returns from this function on failure, so chmod is not tried on a file that was
    // not given away.
    ASSERT_EQ(::chown(name.constData(), kAnotherUser, group), 0) << "tests that give files away run as root";
    ASSERT_EQ(::chmod(name.constData(), mode), 0);
}

} // namespace nalvor::test
