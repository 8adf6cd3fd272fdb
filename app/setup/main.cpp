// SPDX-License-Identifier: GPL-3.0-or-later
// nalvor-setup: prepares a data folder for Nalvor. It creates the folder and each table file that
// is missing (with its indexes, the one empty pilot record, and the shipped airports in a new airport
// table), and leaves every file already there untouched. Without an argument it uses the data folder the
// program beside it will use.

#include "DataFolder.h"
#include "TableFiles.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 2 || (args.size() == 2 && args[1].startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "usage: nalvor-setup [data-folder]\n");
        return 2;
    }
    try {
        const QString folder = args.size() == 2
                                   ? QDir(args[1]).absolutePath()
                                   : nalvor::dataFolderFor(QCoreApplication::applicationDirPath(),
                                                           nalvor::localApplicationDataFolder());
        const QStringList created = nalvor::setUpDataFolder(folder);
        if (created.isEmpty())
            std::printf("Data folder %s is ready.\n", qPrintable(QDir::toNativeSeparators(folder)));
        else
            std::printf("Data folder %s: created %s.\n", qPrintable(QDir::toNativeSeparators(folder)),
                        qPrintable(created.join(QStringLiteral(", "))));
        return 0;
    } catch (const nalvor::db::DbError& e) {
        std::fprintf(stderr, "nalvor-setup: %s\n", qPrintable(e.text()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nalvor-setup: %s\n", e.what());
    }
    return 1;
}
