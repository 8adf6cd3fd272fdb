// SPDX-License-Identifier: GPL-3.0-or-later
#include "Loglib.h"

QString DataPath;
