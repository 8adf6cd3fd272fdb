// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A file layer over SQLite's own that calls a hook at each point where a write reaches the disk:
// each sync of a file and each removal of one (just before it). While it is installed, every SQLite
// connection opened afterwards goes through it; the power-cut tests copy the folder there, the kill
// helper ends its process there.

#include <functional>

namespace nalvor::test {

enum class Syncs
{
    Skipped, // the hook stands for the disk: nothing needs to reach the real one
    Done     // each sync goes on to the disk after the hook
};

// Installs the layer as the default one; a second install replaces the hook.
void installSyncPointVfs(std::function<void()> atSyncPoint, Syncs syncs);
// Puts SQLite's own layer back as the default one.
void uninstallSyncPointVfs();

} // namespace nalvor::test
