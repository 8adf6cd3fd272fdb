// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's maintenance commands: the index rebuild and the repair of the flight records.
#include "Logmain.h"

#include "data/Catalogue.h"
#include "data/IndexRebuild.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QScopeGuard>

namespace {

// The flight records are named as the pilot knows them; the other tables by their table names.
QString shownTableName(const QString& table)
{
    return table.compare(TableNames[1], Qt::CaseInsensitive) == 0 ? QStringLiteral("Logbook1") : table;
}

QString withDetail(const QString& text, const QString& detail)
{
    return detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail;
}

} // namespace

void TFormMain::IndexBuildClick()
{
    const QString prefix = QStringLiteral("Re-building Database Index: ");
    QString failure;
    {
        // The work table stays closed while its indexes change and goes back to its default after.
        nalvor::TableLoan work = borrowTable2();
        work->close();
        nalvor::ui::ProgressWindow progress(QStringLiteral("Nalvor Pro"), prefix + QStringLiteral("Logbook1"),
                                            0);
        try {
            nalvor::rebuildIndexes(
                *work->database(), nalvor::indexedLogbookTables(),
                [&](const QString& table) { progress.setText(prefix + shownTableName(table)); });
        } catch (const nalvor::IndexRebuildError& e) {
            failure = withDetail(e.filteredIndexFailed()
                                     ? shownTableName(e.table()) + QStringLiteral(" Table re-build failed.")
                                     : QStringLiteral("Database re-build failed."),
                                 e.text());
        } catch (const std::exception& e) {
            failure = withDetail(QStringLiteral("Database re-build failed."), QString::fromUtf8(e.what()));
        }
    }
    if (failure.isEmpty())
        nalvor::ui::showInformation(QStringLiteral("Nalvor's Tables Re-built."));
    else
        nalvor::ui::showError(failure);
}

void TFormMain::RepairDatabase1Click(QObject*)
{
    int corrected = 0;
    {
        nalvor::TableLoan work = borrowTable2();
        work->close();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        corrected = nalvor::repairNullNumbers(*work->database());
    }
    nalvor::ui::showInformation(corrected > 0 ? QString::number(corrected) +
                                                    QStringLiteral(" error(s) found and corrected")
                                              : QStringLiteral("No errors found"));
}
