// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Print options the page printers read; the selection dialog and the editors' print commands set
// them before a print job.
extern bool PrintDatePage;     // print the date and page details in the page header
extern bool PrintDateRange;    // print the date range in the title
extern bool PrintAirportNames; // print airport names instead of their codes
extern int FirstPageNo;        // number of the first printed page
