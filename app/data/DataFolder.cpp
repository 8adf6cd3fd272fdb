// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataFolder.h"

#include "db/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace nalvor {

// With "/opt/Nalvor" the data stays in <localAppData>/Nalvor, while "/opt/Logbook2" gives
// <localAppData>/Nalvor/Logbook2. cleanPath drops a trailing '/' except on the root, so a
// separator is added only where one is missing.
QString dataFolderFor(const QString& programFolder, const QString& localAppData, const QString& title)
{
    QString folder = QDir::cleanPath(localAppData);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += title;
    const QString programFolderName = QFileInfo(QDir::cleanPath(programFolder)).fileName().left(50);
    if (!programFolderName.toUpper().contains(QLatin1String("NAL")))
        folder += QLatin1Char('/') + programFolderName;
    return folder;
}

QString localApplicationDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        throw std::runtime_error(
            "The local application-data folder cannot be determined; the program will close.");
    return folder;
}

bool holdsLogbook(const QString& folder)
{
    // An empty path from findTableFile means no such file was found.
    return !db::Database::findTableFile(folder, QStringLiteral("Logbook1")).isEmpty();
}

} // namespace nalvor
