// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared state of the logbook application, read and written directly by its forms.

#include <QString>

// The data folder, without a trailing separator. Set once by the data module at start-up.
extern QString DataPath;
