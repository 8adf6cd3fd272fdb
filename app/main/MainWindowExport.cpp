// SPDX-License-Identifier: GPL-3.0-or-later
// The export of the flight records to a workbook.
#include "MainWindow.h"

#include "ExcelExport.h"
#include "forms/SharedState.h"
#include "ui/BusyCursor.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>

using nalvor::TableLoan;

// Writes the flight table to Logbook1.xlsx in a folder the pilot picks, and confirms only when
// exportToWorkbook reports rows written.
void TFormMain::ExportFlightRecords1Click()
{
    const QString folder =
        nalvor::ui::chooseFolder(QStringLiteral("Select Export Folder:"), QDir::homePath(), this);
    // A cancelled folder dialog gives an empty string, and nothing is exported.
    if (folder.isEmpty())
        return;
    const QString path = QDir(folder).filePath(QStringLiteral("Logbook1.xlsx"));
    int written = 0;
    {
        // Scoped so that the table loan, the busy cursor and the disabled window all end before
        // the closing message is shown.
        TableLoan table = borrowTable2();
        table->open();
        if (table->isEmpty()) {
            nalvor::ui::showInformation(QStringLiteral("There are no flight records to export."));
            return;
        }
        const nalvor::ui::BusyCursor busy;
        setEnabled(false);
        // The guard re-enables the window even when the export throws.
        const auto enable = qScopeGuard([this] { setEnabled(true); });
        written = nalvor::exportToWorkbook(*table, path, DataTitle + QStringLiteral(" Flight Records"));
    }
    // When zero rows are written, no message is shown at all.
    if (written > 0)
        nalvor::ui::showInformation(
            QStringLiteral("Your flight records have been exported to Excel file: %1. Please "
                           "note that flight hours are in Minutes format.")
                .arg(QDir::toNativeSeparators(path)));
}
