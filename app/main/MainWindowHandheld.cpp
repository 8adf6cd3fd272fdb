// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's first showing: the offer of the records the handheld companion left.
#include "MainWindow.h"

#include "Catalogue.h"
#include "HandheldImport.h"
#include "forms/SharedState.h"
#include "ui/Messages.h"

#include <QAction>
#include <QDir>

bool TFormMain::CheckForPalmRecs()
{
    HandheldPath = DataPath;
    const QString file = nalvor::db::Database::findTableFile(HandheldPath, nalvor::kHandheldSyncTable);
    if (HandheldPath.isEmpty() || file.isEmpty()) {
        nalvor::ui::showWarning(
            QStringLiteral(
                "Your %1 synchronisation file PLogbook1.nx1 cannot be found in your Nalvor Pro data and "
                "configuration folder %2. Please download (Save) the current %1 installation file and "
                "re-install the %1 application.")
                .arg(HandheldName, QDir::toNativeSeparators(DataPath)));
        return false;
    }
    // The companion's file comes from outside: it is read only through the import's checks. A file
    // that fails them counts as pending, so that the review says why it is refused.
    const nalvor::handheld::SyncFile sync = nalvor::handheld::readSyncFile(file);
    return !sync.problem.isEmpty() || !sync.rows.empty();
}

void TFormMain::FormShow(QObject* sender)
{
    if (!HandheldEnabled)
        return;
    const bool fromMenu = sender == MPalmRecs;
    const bool found = CheckForPalmRecs();
    if (fromMenu && !found) {
        nalvor::ui::showInformation(
            QStringLiteral("There are no records in your PC's %1 Flight Records Database.")
                .arg(HandheldName));
        return;
    }
    if (found && !fromMenu &&
        !nalvor::ui::askYesNo(
            QStringLiteral("There are records in your PC's %1 Flight Records Database. Would you "
                           "like to view them now?")
                .arg(HandheldName)))
        return;
    if (found)
        Commands.handheldReview();
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // After the window is on the screen, so the question has the window behind it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            try {
                FormShow(this);
            } catch (const std::exception& e) {
                ExceptionHandler(this, e);
            }
        },
        Qt::QueuedConnection);
}
