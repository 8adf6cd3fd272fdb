// SPDX-License-Identifier: GPL-3.0-or-later
#include "Logprlib.h"

// Defaults until a selection sets them: dates shown, codes, page one.
bool PrintDatePage = true;
bool PrintDateRange = true;
bool PrintAirportNames = false;
int FirstPageNo = 1;
