// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nalvor {

inline const QString kApplicationTitle = QStringLiteral("Nalvor");
// The file whose presence marks a data folder.
inline const QString kDataFolderMarker = QStringLiteral("Logbook1.nx1");

// The data folder of a program installed in programFolder: the application title under the local
// application-data folder and, when the program folder's name (its first 50 characters, upper-cased)
// does not contain "NAL", a folder of that name inside it, so each other installation keeps its own
// data. Paths use '/'.
QString dataFolderFor(const QString& programFolder, const QString& localAppData,
                      const QString& title = kApplicationTitle);

// The user's local application-data folder ($XDG_DATA_HOME, default ~/.local/share); throws
// std::runtime_error when it cannot be determined.
QString localApplicationDataFolder();

// Whether a folder holds the flight-records table file (matched without regard to case).
bool holdsLogbook(const QString& folder);

} // namespace nalvor
