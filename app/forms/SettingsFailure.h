// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the pilot is told when the settings file cannot be saved.

#include <QString>

// Shows why the settings file could not be saved, the first time only for the open file: every
// window that closes after it would meet the same folder. Window positions are saved as windows
// are destroyed, so SaveFormPosition reports through this rather than throwing.
void SettingsNotSaved(const QString& text);
