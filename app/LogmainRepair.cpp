// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's maintenance commands: the index rebuild and the repair of the flight records.
#include "Logmain.h"

#include "Catalogue.h"
#include "IndexRebuild.h"
#include "ui/Messages.h"

#include <QApplication>

namespace {

// The flight records are named as the pilot knows them; the other tables by their table names.
QString shownTableName(const QString& table)
{
    return table.compare(TableNames[1], Qt::CaseInsensitive) == 0 ? QStringLiteral("Logbook1") : table;
}

} // namespace

void TFormMain::IndexBuildClick()
{
    const QString prefix = QStringLiteral("Re-building Database Index: ");
    nalvor::IndexRebuildResult result;
    {
        // The work table stays closed while its indexes change and goes back to its default after.
        nalvor::TableLoan work = borrowTable2();
        work->close();
        nalvor::ui::ProgressWindow progress(QStringLiteral("Nalvor Pro"), prefix + QStringLiteral("Logbook1"),
                                            0);
        try {
            result = nalvor::rebuildIndexes(
                *work->database(), nalvor::indexedLogbookTables(),
                [&](const QString& table) { progress.setText(prefix + shownTableName(table)); });
        } catch (const std::exception& e) {
            result.ok = false;
            result.error = QString::fromUtf8(e.what());
        }
    }
    if (result.ok) {
        nalvor::ui::showInformation(QStringLiteral("Nalvor's Tables Re-built."));
        return;
    }
    const QString text = result.filteredIndexFailed
                             ? shownTableName(result.table) + QStringLiteral(" Table re-build failed.")
                             : QStringLiteral("Database re-build failed.");
    nalvor::ui::showError(result.error.isEmpty() ? text : text + QStringLiteral("\n\n") + result.error);
}

void TFormMain::RepairDatabase1Click(QObject*)
{
    int corrected = 0;
    {
        nalvor::TableLoan work = borrowTable2();
        work->close();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            corrected = nalvor::repairNullNumbers(*work->database());
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    }
    nalvor::ui::showInformation(corrected > 0 ? QString::number(corrected) +
                                                    QStringLiteral(" error(s) found and corrected")
                                              : QStringLiteral("No errors found"));
}
