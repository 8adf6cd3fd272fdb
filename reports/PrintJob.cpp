// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintJob.h"

#include "Formats.h"
#include "OutputSetupDialog.h"
#include "db/Table.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QHash>

// Cleared by PrintReport at the start of each job and set by ReportSystem1AfterPrint; PrintReport
// reads it to tell an even-pages failure from other errors.
bool PrintAborted = false;

namespace nalvor::reports {

namespace {

// A function-local static, so the table exists before any registration made from another file's
// start-up code, whatever their initialization order.
QHash<QString, PagePrinter>& pagePrinters()
{
    static QHash<QString, PagePrinter> printers;
    return printers;
}

// Empty when the id has no row or its printer name is not registered; callers test the result as a
// bool.
PagePrinter pagePrinterOf(TReportId id)
{
    const ReportIdInfo* info = reportIdInfo(id);
    return info ? pagePrinters().value(QString::fromUtf16(info->pagePrinter)) : PagePrinter();
}

// The job's short date format, put back however the page printer ends.
class ShortDateScope
{
public:
    // Saves the format before shortening it, so the destructor restores exactly what was there,
    // even when a page printer throws.
    explicit ShortDateScope(bool shorten) : m_saved(Formats().shortDateFormat)
    {
        if (shorten)
            Formats().shortDateFormat = shortenedDateFormat(m_saved);
    }
    ~ShortDateScope() { Formats().shortDateFormat = m_saved; }
    ShortDateScope(const ShortDateScope&) = delete;
    ShortDateScope& operator=(const ShortDateScope&) = delete;

private:
    QString m_saved;
};

} // namespace

void registerPagePrinter(const QString& name, PagePrinter printer)
{
    pagePrinters().insert(name, std::move(printer));
}

void unregisterPagePrinter(const QString& name)
{
    pagePrinters().remove(name);
}

// "yyyy-MM-dd" becomes "yy-MM-dd", eight characters from the third; "dd/MM/yyyy" becomes
// "dd/MM/yy", its first eight.
QString shortenedDateFormat(const QString& format)
{
    if (format.startsWith(QStringLiteral("yyyy")))
        return format.mid(2, 8);
    return format.left(8);
}

std::vector<db::ControlsDisabled> disableControls(const ReportRequest& request)
{
    std::vector<db::ControlsDisabled> guards;
    // One guard per dataset of the request, returned by value so the guards live as long as the
    // caller's vector.
    for (db::Dataset* dataset :
         {static_cast<db::Dataset*>(request.records), static_cast<db::Dataset*>(request.airports),
          request.listRecords, request.sessions, request.checkDates, request.checkFlights,
          request.simulatorChecks})
        guards.emplace_back(dataset);
    return guards;
}

void ReportSystem1BeforePrint(ReportSystem& system, const ReportRequest& request)
{
    const ReportIdInfo* info = reportIdInfo(request.id);
    system.landscape = info && info->landscape;
    // The zoom is 110 only for ids that zoom by font size when the font is below size 8: size 7
    // gives 110, size 8 gives 100. An unknown id prints portrait at 100.
    system.previewZoom = info && info->zoomByFontSize && request.printFontSize < 8 ? 110 : 100;
    system.selection = request.pages;
}

void ReportSystem1Print(report::ReportCanvas& canvas, ReportRequest& request)
{
    const ReportIdInfo* info = reportIdInfo(request.id);
    const auto quiet = disableControls(request); // told once the job's date format is put back
    const ShortDateScope dates(info && info->shortDate);
    // An id without a registered printer draws nothing.
    if (const PagePrinter printer = pagePrinterOf(request.id))
        printer(canvas, request);
}

void ReportSystem1AfterPrint(ReportSystem& system)
{
    system.setStatusText(system.aborted() ? QStringLiteral("Printing Cancelled!")
                                          : QStringLiteral("Printing Completed!"));
    // A last page that was never output marks the job aborted.
    if (!system.lastPageOutput())
        PrintAborted = true;
}

bool ReportSystem1OverrideSetup(ReportSystem& system)
{
    // A fresh dialog each time, parented to the job's window; only its OK returns true.
    TFormPrintSetup form(system, system.parent);
    form.setWindowTitle(system.titleSetup);
    return ui::execModal(form) == QDialog::Accepted;
}

void PrintReport(ReportRequest& request, const QString& dataPath, QWidget* parent, PreviewWindow preview)
{
    PrintAborted = false;
    const TReportId id = request.id;
    // Every report's page printer is registered with the main window; without it nothing can draw.
    if (!pagePrinterOf(id)) {
        const ReportIdInfo* info = reportIdInfo(id);
        ui::showError(
            info ? QStringLiteral("The report %1 cannot be printed: its page printer %2 is not "
                                  "registered.")
                       .arg(QString::fromUtf16(info->constant), QString::fromUtf16(info->pagePrinter))
                 : QStringLiteral("The report %1 cannot be printed: there is no such report.").arg(id),
            parent);
        return;
    }
    // The destination starts at the printer when one is installed, else at the preview; the setup
    // dialog can change it.
    ReportSystem system;
    system.dataPath = dataPath;
    system.parent = parent;
    system.options.destination =
        ReportSystem::printerInstalled() ? Destination::Printer : Destination::Preview;
    system.onSetup = ReportSystem1OverrideSetup;
    system.onBeforePrint = [&request](ReportSystem& s) { ReportSystem1BeforePrint(s, request); };
    system.onPrint = [&request](report::ReportCanvas& canvas) { ReportSystem1Print(canvas, request); };
    system.onAfterPrint = ReportSystem1AfterPrint;
    system.onPreview = std::move(preview);

    try {
        system.execute();
    } catch (const ui::UnexpectedDialog&) {
        throw; // a test's script went wrong: let the test see it
    } catch (const ui::SilentAbort&) {
    } catch (const std::exception& e) {
        // When no page was output and only even pages were asked for, the failure is put down to a
        // job without even pages, such as a one-page report.
        if (PrintAborted && request.pages == report::PageSelection::Even) {
            ui::showWarning(QStringLiteral("No even numbered pages are available. Printing failed."), parent);
        } else {
            const auto* error = dynamic_cast<const report::ReportError*>(&e);
            ui::showWarning(error ? QStringLiteral("Printing error.\n\n") + error->text()
                                  : QStringLiteral("Printing error."),
                            parent);
        }
    }
    // Puts the working directory back to the data path, whatever the job changed, when a path was
    // given.
    if (!dataPath.isEmpty())
        QDir::setCurrent(dataPath);
    // Override cursors stack, so each is restored until none is left, even one left by a job that
    // ended in an exception.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace nalvor::reports
