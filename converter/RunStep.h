// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Conversion.h"

#include <QStringList>

namespace nalvor::conv {

// The installer's INI file in the install folder, and its section.
inline const QString kInstallIniName = QStringLiteral("Install.Ini");
inline const QString kInstallSection = QStringLiteral("Installation");

// What a run ends with: the step ran and succeeded (or did nothing), the step failed (and its
// result key, when it has one, says so), or the command line or the INI file stopped the run
// before the step began.
enum ExitCode
{
    kStepDone = 0,
    kStepFailed = 1,
    kNotRun = 2
};

// One run of the converter: arguments are step number, install folder and, for every step but 19
// and 21, data folder. Messages go to say; results go to Install.Ini.
int runStep(const QStringList& arguments, const Say& say);

} // namespace nalvor::conv
