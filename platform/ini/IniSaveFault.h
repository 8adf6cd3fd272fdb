// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings file's test hook, apart from IniFile.h so that code reading settings does not see it.

#include <functional>
#include <optional>

namespace nalvor {

// For tests: makes every save of a settings file fail at the step, with the error number the system
// gives there (ENOSPC for a full disk, EROFS for a read-only folder); nullopt ends it.
enum class IniSaveStep
{
    Create,
    Write,
    Sync,
    Rename
};
struct IniSaveFault
{
    IniSaveStep step;
    int error;
};
void setIniSaveFault(std::optional<IniSaveFault> fault);
// For tests: called before each step of every save of a settings file (a test ends the process
// there, as a kill would); an empty hook ends it.
void setIniSaveStepHook(std::function<void(IniSaveStep)> hook);

} // namespace nalvor
