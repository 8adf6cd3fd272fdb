// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The failures of a settings save that the program must come through, made by the save's test hook
// as the system makes them: a read-only folder, and a full disk at the write and at the sync. Each
// comes with the system's words for it, which the pilot's message carries.

#include "ini/IniSaveFault.h"

#include <cerrno>

namespace nalvor::test {

struct SettingsSaveFailure
{
    const char* what;
    IniSaveFault fault;
    const char* reason;
};

inline const SettingsSaveFailure kSettingsSaveFailures[] = {
    {"read-only folder", {IniSaveStep::Create, EROFS}, "Read-only file system"},
    {"full disk", {IniSaveStep::Write, ENOSPC}, "No space left on device"},
    {"full disk at the sync", {IniSaveStep::Sync, ENOSPC}, "No space left on device"},
};

} // namespace nalvor::test
