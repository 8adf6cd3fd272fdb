// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataModule.h"

#include "Catalogue.h"
#include "DataFolder.h"
#include "IndexRebuild.h"
#include "SharedState.h"
#include "db/DbError.h"
#include "ui/Messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

TFormDM* FormDM = nullptr;

namespace nalvor {

HelpRouter::HelpRouter(QString helpFolder) : m_folder(std::move(helpFolder)) {}

QString HelpRouter::pageForContext(int context) const
{
    // The path is built whether or not the page exists; context 12 gives "12.html" inside the help
    // folder.
    return QDir(m_folder).filePath(QString::number(context) + QStringLiteral(".html"));
}

QString HelpRouter::indexPage() const
{
    return QDir(m_folder).filePath(QStringLiteral("index.html"));
}

void HelpRouter::showContext(int context) const
{
    open(pageForContext(context), QStringLiteral("Help topic %1 is not available.").arg(context));
}

void HelpRouter::showIndex() const
{
    open(indexPage(), QStringLiteral("The help index is not available."));
}

// The page is checked on disk first, so a missing page tells the pilot which folder should hold
// the help, rather than leaving it to the browser.
void HelpRouter::open(const QString& page, const QString& missingText) const
{
    if (!QFileInfo::exists(page)) {
        ui::showWarning(missingText + QStringLiteral("\n\nThe help pages belong in the folder:\n") +
                        QDir::toNativeSeparators(m_folder));
        return;
    }
    // A page that exists but cannot be handed to a browser gets its own warning, naming the page
    // rather than the folder.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        ui::showWarning(QStringLiteral("No browser could be started to show the help page:\n") +
                        QDir::toNativeSeparators(page));
}

} // namespace nalvor

// The help folder is "help" inside the program folder; it is built from the parameter, not from
// m_programFolder.
TFormDM::TFormDM(const QString& programFolder)
    : HelpRouter1(QDir(programFolder).filePath(QStringLiteral("help"))), m_programFolder(programFolder)
{
}

TFormDM::~TFormDM()
{
    nxDatabase1.close();
}

bool TFormDM::DataModuleCreate()
{
    using namespace nalvor;
    QString localAppData;
    try {
        // The folder lookup may throw; its message is shown, and the method returns before
        // DataPath is set.
        localAppData = localApplicationDataFolder();
    } catch (const std::exception& e) {
        ui::showWarning(QString::fromUtf8(e.what()));
        return false;
    }
    DataPath = dataFolderFor(m_programFolder, localAppData);

    // The folder is checked before any connection is tried, so a wrong folder ends the run without
    // opening anything.
    if (!holdsLogbook(DataPath)) {
        ui::showWarning(
            QStringLiteral("Your data files cannot be found in folder:\n\n%1\n\n%2 will now close down.")
                .arg(QDir::toNativeSeparators(DataPath), kApplicationTitle));
        return false;
    }
    try {
        // Every table file must hold its schema before the program holds and writes it; indexes that
        // differ the rebuild mends, first thing at start-up (tablesWithOtherIndexes).
        nxDatabase1.open(DataPath, programTables(), db::Access::Exclusive,
                         [](const QString& table) -> db::Database::ExpectedTable {
                             // Tables outside the catalogue get an empty expectation; catalogued
                             // ones give their definition and whether the rebuild covers them.
                             if (!isCataloguedTable(table))
                                 return {};
                             return {&tableDef(table), isRebuiltTable(table)};
                         });
    } catch (const db::DbError& e) {
        ui::showError(
            QStringLiteral("The logbook database cannot be opened.\n\n%1\n\n%2 will now close down.")
                .arg(e.text(), kApplicationTitle));
        return false;
    }
    return true;
}

QStringList TFormDM::tablesWithOtherIndexes()
{
    // Gives an empty list while the database is closed, for example after DataModuleCreate
    // returned false.
    return nxDatabase1.isOpen() ? nalvor::tablesWithOtherIndexes(nxDatabase1) : QStringList();
}
