// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A plain-text account of recorded pages for reference files: each page's texts line by line
// (texts on one baseline together, left to right, with their positions in inches) and how many
// lines, fills and images it holds. Stable from run to run, and readable enough to check a page's
// figures by eye.

#include "report/ReportDocument.h"

#include <QString>

namespace nalvor::report {

QString textDump(const ReportDocument& doc);

} // namespace nalvor::report
