// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The export of the flight records to an Excel workbook (.xlsx).

#include "db/Dataset.h"

#include <QString>

namespace nalvor {

// Writes every record of the dataset (from the first, in its order) to a workbook at path: a title
// row, a row of captions (the field names, in field order), a blank row, then one row per record.
// Dates are date cells shown day/month/four-digit year; texts as text; numbers (durations as the
// stored minutes, counts, costs) as numbers; Booleans "True"/"False"; a null field is an empty cell.
// The workbook is written under a temporary name and renamed over path only when complete, so a
// failure leaves any earlier file at path as it was. Returns the number of records written; throws
// std::runtime_error with a clear message when the file cannot be written. An empty dataset writes
// nothing and returns 0.
int exportToWorkbook(db::Dataset& records, const QString& path, const QString& title);

} // namespace nalvor
