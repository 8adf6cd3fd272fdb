// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintJob.h"

#include "Logprev.h"
#include "Logprset.h"
#include "Logsel.h"
#include "data/Formats.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHash>

bool PrintAborted = false;

namespace nalvor::reports {

using namespace Qt::StringLiterals;

namespace {

QHash<QString, PagePrinter>& pagePrinters()
{
    static QHash<QString, PagePrinter> printers;
    return printers;
}

PagePrinter pagePrinterOf(TReportId id)
{
    const ReportIdInfo* info = reportIdInfo(id);
    return info ? pagePrinters().value(QString::fromUtf16(info->pagePrinter)) : PagePrinter();
}

// The job's short date format, put back however the page printer ends.
class ShortDateScope
{
public:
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

QString shortenedDateFormat(const QString& format)
{
    if (format.startsWith(u"yyyy"_s))
        return format.mid(2, 8);
    return format.left(8);
}

PrintChoices printChoicesFor(TReportId id)
{
    PrintChoices choices;
    if (!FormSel)
        return choices;
    if (const auto* size = FormSel->findChild<QComboBox*>(u"wwDBComboBox2"_s)) {
        bool ok = false;
        const int value = size->currentText().toInt(&ok);
        if (ok && value > 0)
            choices.printFontSize = value;
    }
    // The page choice was made for the flight and signature record prints only.
    if (id < riFlightRecordsJAR || id > riSignatureRecordsIntl)
        return choices;
    if (const auto* pages = FormSel->findChild<QComboBox*>(u"PrintPages"_s)) {
        switch (pages->currentIndex()) {
        case 1:
            choices.pages = report::PageSelection::Odd;
            break;
        case 2:
            choices.pages = report::PageSelection::Even;
            break;
        default:
            break;
        }
    }
    return choices;
}

void ReportSystem1BeforePrint(ReportSystem& system, const PrintChoices& choices)
{
    const ReportIdInfo* info = reportIdInfo(ReportId);
    system.landscape = info && info->landscape;
    system.previewZoom = info && info->zoomByFontSize && choices.printFontSize < 8 ? 110 : 100;
    system.selection = choices.pages;
}

void ReportSystem1Print(report::ReportCanvas& canvas)
{
    const ReportIdInfo* info = reportIdInfo(ReportId);
    const ShortDateScope dates(info && info->shortDate);
    if (const PagePrinter printer = pagePrinterOf(ReportId))
        printer(canvas);
}

void ReportSystem1AfterPrint(ReportSystem& system)
{
    system.setStatusText(system.aborted() ? u"Printing Cancelled!"_s : u"Printing Completed!"_s);
    if (!system.lastPageOutput())
        PrintAborted = true;
}

bool ReportSystem1OverrideSetup(ReportSystem& system)
{
    TFormPrintSetup form(system, system.parent);
    form.setWindowTitle(system.titleSetup);
    return ui::execModal(form) == QDialog::Accepted;
}

void ReportSystem1OverridePreview(ReportSystem& system, std::shared_ptr<report::ReportDocument> doc,
                                  std::vector<int> pages)
{
    TFormPrintPreview form(system.parent);
    form.setWindowTitle(system.titlePreview);
    form.setReportSystem(&system);
    form.ShowPreviewStream(std::move(doc), std::move(pages), system.previewZoom);
    ui::execModal(form);
}

void PrintReport(TReportId id, const QString& dataPath, QWidget* parent)
{
    PrintAborted = false;
    ReportId = id;
    if (!pagePrinterOf(id)) {
        const ReportIdInfo* info = reportIdInfo(id);
        const QString name = info ? QString::fromUtf16(info->constant) : QString::number(id);
        ui::showInformation(
            u"Printing the report %1 is not available in this version of Nalvor yet."_s.arg(name), parent);
        return;
    }
    const PrintChoices choices = printChoicesFor(id);

    ReportSystem system;
    system.dataPath = dataPath;
    system.parent = parent;
    system.options.destination =
        ReportSystem::printerInstalled() ? Destination::Printer : Destination::Preview;
    system.onSetup = ReportSystem1OverrideSetup;
    system.onBeforePrint = [&choices](ReportSystem& s) { ReportSystem1BeforePrint(s, choices); };
    system.onPrint = ReportSystem1Print;
    system.onAfterPrint = ReportSystem1AfterPrint;
    system.onPreview = ReportSystem1OverridePreview;

    try {
        system.execute();
    } catch (const ui::UnexpectedDialog&) {
        throw; // a test's script went wrong: let the test see it
    } catch (const ui::SilentAbort&) {
    } catch (const std::exception& e) {
        if (PrintAborted && choices.pages == report::PageSelection::Even) {
            ui::showWarning(u"No even numbered pages are available. Printing failed."_s, parent);
        } else {
            const auto* error = dynamic_cast<const report::ReportError*>(&e);
            ui::showWarning(error ? u"Printing error.\n\n"_s + error->text() : u"Printing error."_s, parent);
        }
    }
    if (!dataPath.isEmpty())
        QDir::setCurrent(dataPath);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace nalvor::reports
