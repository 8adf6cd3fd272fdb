// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A file's owner, group and mode as the system keeps them, and a file made another user's, for the
// tests of files the program may or may not replace. Root may write any file whatever its mode, so
// these tests judge by what the program leaves, never by what the system let them do.

#include <QString>

#include <ostream>

#include <sys/types.h>

namespace nalvor::test {

struct FileOwner
{
    uid_t user = 0;
    gid_t group = 0;
    unsigned mode = 0; // the permission bits
    bool operator==(const FileOwner&) const = default;
};
void PrintTo(const FileOwner& owner, std::ostream* out);

// Those of the file a path leads to (through a link).
FileOwner ownerOf(const QString& path);

// The user "nobody": not the one the tests run as.
inline constexpr uid_t kAnotherUser = 65534;

// Gives the file to kAnotherUser with the group and mode given, as a file another user left in the
// folder. Only root may give a file away, and the tests run as root.
void giveToAnotherUser(const QString& path, gid_t group, unsigned mode);

} // namespace nalvor::test
