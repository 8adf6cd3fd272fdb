// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pages of the analysis windows print what the open window shows: these printers hand the
// window's texts, period table, types and chart to the page printers of the totals pages.

// Registers the printers of the total-hours, period-table, types-table and chart pages.
void RegisterTotalsPagePrinters();
