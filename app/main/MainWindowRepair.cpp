// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's maintenance commands: the index rebuild and the repair of the flight records.
#include "MainWindow.h"

#include "Catalogue.h"
#include "IndexRebuild.h"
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

// What the pilot is told of the tables that were made again from their readable records; whether
// records were lost is said, never left out.
void showSalvaged(const std::vector<nalvor::SalvagedTable>& salvaged)
{
    QStringList lines;
    bool complete = true;
    for (const nalvor::SalvagedTable& s : salvaged) {
        QString line = QStringLiteral("%1 was re-built from its readable records: %2 records saved.")
                           .arg(shownTableName(s.table))
                           .arg(s.records.saved);
        if (!s.records.complete)
            line += QStringLiteral(" Some records could not be read.");
        complete = complete && s.records.complete;
        lines << line;
    }
    const QString text = lines.join(u'\n');
    if (complete)
        nalvor::ui::showInformation(text);
    else
        nalvor::ui::showWarning(text);
}

} // namespace

void TFormMain::IndexBuildClick()
{
    const QString prefix = QStringLiteral("Re-building Database Index: ");
    std::vector<nalvor::SalvagedTable> salvaged;
    QString failure;
    {
        // The work table stays closed while its indexes change and goes back to its default after.
        nalvor::TableLoan work = borrowTable2();
        work->close();
        nalvor::ui::ProgressWindow progress(QStringLiteral("Nalvor Pro"), prefix + QStringLiteral("Logbook1"),
                                            0);
        try {
            salvaged =
                nalvor::rebuildIndexes(*work->database(), nalvor::rebuiltTables(), [&](const QString& table) {
                    progress.setText(prefix + shownTableName(table));
                });
        } catch (const nalvor::IndexRebuildError& e) {
            failure = withDetail(e.filteredIndexFailed()
                                     ? shownTableName(e.table()) + QStringLiteral(" Table re-build failed.")
                                     : QStringLiteral("Database re-build failed."),
                                 e.text());
        } catch (const std::exception& e) {
            failure = withDetail(QStringLiteral("Database re-build failed."), QString::fromUtf8(e.what()));
        }
    }
    if (!failure.isEmpty())
        nalvor::ui::showError(failure);
    else if (!salvaged.empty())
        showSalvaged(salvaged);
    else
        nalvor::ui::showInformation(QStringLiteral("Nalvor's Tables Re-built."));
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
