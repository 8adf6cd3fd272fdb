// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportSystem.h"

#include "ui/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QStandardPaths>

namespace nalvor::reports {

// A static std::function, so the source of printer names can be replaced without a rebuild of the
// callers.
std::function<QStringList()> ReportSystem::printerNames = [] {
    return QPrinterInfo::availablePrinterNames();
};

// Each call builds a new high-resolution QPrinter. pageSetup and printDocument each make and
// configure their own.
std::function<std::unique_ptr<QPrinter>()> ReportSystem::makePrinter = [] {
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
};

// Reads a configured printer back into options. fromPage and toPage are left at 0 unless the
// printer's range is an explicit page range.
void takePrinterChoices(OutputOptions& options, const QPrinter& printer)
{
    options.printerName = printer.printerName();
    options.copies = printer.copyCount();
    options.collate = printer.collateCopies();
    options.duplex = printer.duplex() != QPrinter::DuplexNone;
    const bool range = printer.printRange() == QPrinter::PageRange;
    options.fromPage = range ? printer.fromPage() : 0;
    options.toPage = range ? printer.toPage() : 0;
}

namespace {

// The section of every job: margins in inches and five lines to the inch.
void setUpCanvas(report::ReportCanvas& canvas)
{
    // The margins are set before the cursor moves to marginLeft/marginTop, so that the first line
    // starts inside them.
    canvas.setMargins(0.3, 0.75, 0.3, 0.75);
    canvas.setLinesPerInch(5);
    canvas.gotoXY(canvas.marginLeft(), canvas.marginTop());
}

// Thrown from the job's page hooks when the pilot pressed Cancel in the status window.
struct JobCancelled
{
};

// A job whose page printer drew nothing leaves one empty page.
bool nothingDrawn(const report::ReportDocument& doc)
{
    // A document that has one page with no drawing operations counts as empty.
    return doc.pageCount() == 1 && doc.page(0).ops.empty();
}

// True when path is the folder itself or lies below it. An empty folder contains nothing.
bool isInside(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // Compare resolved paths, so a link or a "..", or a file that does not exist yet, cannot hide the
    // data folder.
    const auto resolved = [](const QString& p) {
        // Only the directory is made canonical, because canonicalFilePath is empty for a file that
        // does not exist yet. If the directory is missing too, the absolute path is kept.
        QFileInfo info(p);
        QString dir = info.absolutePath();
        const QString canonical = QFileInfo(dir).canonicalFilePath();
        if (!canonical.isEmpty())
            dir = canonical;
        return QDir::cleanPath(dir + u'/' + info.fileName());
    };
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // The folder is resolved the same way, so that both sides are compared in the same form.
    const QString base = QDir::cleanPath(canonicalFolder.isEmpty() ? folder : canonicalFolder);
    const QString target = resolved(path);
    // Requiring a '/' after base keeps a sibling such as "/data2" from matching "/data".
    return target == base || target.startsWith(base + u'/');
}

} // namespace

// The text is kept for the closing status message. It is shown only while execute has a status
// window attached.
void ReportSystem::setStatusText(const QString& text)
{
    m_status = text;
    if (m_statusDisplay)
        m_statusDisplay(text);
}

report::PageSetup ReportSystem::pageSetup() const
{
    // Preview, file output, or a machine without printers lays the pages out on A4 in the job's
    // orientation. Printer output takes its page size from the configured printer, so the layout
    // fits its paper.
    if (options.destination != Destination::Printer || !printerInstalled())
        return report::PageSetup::a4(landscape);
    const std::unique_ptr<QPrinter> printer = makePrinter();
    configurePrinter(*printer);
    return report::pageSetupOf(*printer);
}

void ReportSystem::configurePrinter(QPrinter& printer) const
{
    if (!options.printerName.isEmpty())
        printer.setPrinterName(options.printerName);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(title);
    // A copy count below 1 prints one copy. An empty printer name keeps the printer's default.
    printer.setCopyCount(std::max(1, options.copies));
    printer.setCollateCopies(options.collate);
    printer.setDuplex(options.duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
}

void ReportSystem::printDocument(const report::ReportDocument& doc, const std::vector<int>& pages) const
{
    // This throws before any printer is made.
    if (!printerInstalled())
        throw report::ReportError(QStringLiteral("No printers installed!"));
    const std::unique_ptr<QPrinter> printer = makePrinter();
    configurePrinter(*printer);
    report::printPages(doc, pages, *printer);
}

// The order of steps is: onSetup may veto the job, then onBeforePrint, drawing, the cancel check,
// page selection, output, the status finish, and last the preview. The result is true only when
// the output was written.
bool ReportSystem::execute()
{
    m_aborted = false;
    m_lastPageOutput = false;
    if (onSetup && !onSetup(*this))
        return false;
    if (onBeforePrint)
        onBeforePrint(*this);

    ui::ProgressWindow status(titleStatus, QString(), 0, parent, ui::ProgressWindow::Buttons::Cancel);
    // The display refers to the local status window. The scope guard clears it on every exit,
    // including throws, so setStatusText never reaches a destroyed window.
    m_statusDisplay = [&status](const QString& text) { status.setText(text); };
    const auto noDisplay = qScopeGuard([this] { m_statusDisplay = nullptr; });
    // The outcome stays on the status window until the pilot presses OK.
    const auto end = [this, &status] {
        if (onAfterPrint)
            onAfterPrint(*this);
        status.finish(m_status);
    };

    // The canvas takes its size from pageSetup, so options and landscape must be set before
    // execute is called.
    report::ReportCanvas canvas(pageSetup());
    setUpCanvas(canvas);
    canvas.setStatusHandler([this](const QString& text) { setStatusText(text); });
    // Cancel takes effect as the next page starts, while pages are generated or written out.
    const auto pageStarted = [this, &status](const QString& text) {
        setStatusText(text);
        if (status.cancelled())
            throw JobCancelled();
    };
    // The page hook may throw JobCancelled from inside the canvas. The try block below catches it.
    canvas.setPageHandler(
        [&pageStarted](int page) { pageStarted(QStringLiteral("Generating Page %1").arg(page)); });
    setStatusText(QStringLiteral("Generating Page 1"));
    bool cancelled = false;
    try {
        if (onPrint)
            onPrint(canvas);
        canvas.finish();
        // A Cancel pressed after the last page started still cancels the job.
        cancelled = status.cancelled();
    } catch (const JobCancelled&) {
        cancelled = true;
    } catch (...) {
        // A job that fails while its pages are drawn ends as one whose output failed: nothing of it
        // was output, and the after-print step says so.
        m_lastPageOutput = false;
        if (onAfterPrint)
            onAfterPrint(*this);
        throw;
    }
    if (cancelled) {
        // Nothing is output of a cancelled job, not even the pages generated so far.
        m_aborted = true;
        end();
        return false;
    }

    const std::shared_ptr<report::ReportDocument> doc = canvas.sharedDocument();
    if (doc->title().isEmpty())
        doc->setTitle(title);
    // An empty report returns false after a notice, without calling onAfterPrint or finishing the
    // status window.
    if (nothingDrawn(*doc)) {
        status.close();
        ui::showInformation(QStringLiteral("There is nothing to print: the report has no records."), parent);
        return false;
    }
    // The odd/even selection is applied first, then the from/to range. An aborted job gets no
    // pages.
    const std::vector<int> pages =
        m_aborted ? std::vector<int>{}
                  : report::pagesInRange(report::selectPages(doc->pageCount(), selection), options.fromPage,
                                         options.toPage);
    // True only when the last page of the document is among the output pages. For 5 pages, {0,2,4}
    // gives true and {1,2,3} gives false.
    m_lastPageOutput = !pages.empty() && pages.back() == doc->pageCount() - 1;
    const bool preview = options.destination == Destination::Preview;
    bool written = true;
    try {
        // Preview output is deferred until the status window is finished.
        if (!pages.empty() && !preview)
            written = output(doc, pages, [&pageStarted](int page) {
                pageStarted(QStringLiteral("Printing Page %1").arg(page));
            });
    } catch (const JobCancelled&) {
        written = false;
    } catch (...) {
        m_lastPageOutput = false;
        if (onAfterPrint)
            onAfterPrint(*this);
        throw;
    }
    if (!written) {
        // No file was written (cancelled, the pilot kept the one there, or the path was refused).
        m_lastPageOutput = false;
        m_aborted = true;
    }
    // Pages were drawn but the selection left none. onAfterPrint runs, then the error is thrown
    // without the status finish.
    if (pages.empty() && !m_aborted) {
        if (onAfterPrint)
            onAfterPrint(*this);
        throw report::ReportError(QStringLiteral("The report has no pages to output."));
    }
    end();
    // The preview opens once the status window is done with.
    if (preview && !pages.empty())
        output(doc, pages, {});
    return written;
}

// Returns false only when no file path was obtained. Printer failures and refused formats throw
// instead.
bool ReportSystem::output(const std::shared_ptr<report::ReportDocument>& doc, const std::vector<int>& pages,
                          const std::function<void(int)>& pageStarted)
{
    switch (options.destination) {
    case Destination::Preview:
        if (onPreview)
            onPreview(*this, doc, pages);
        return true;
    case Destination::Printer:
        printDocument(*doc, pages);
        return true;
    case Destination::File:
        break;
    }
    // Native printer output is refused before the pilot is asked for a path.
    if (options.format == FileFormat::NativePrinter)
        throw report::ReportError(nativePrinterOutputMessage());
    const QString path = outputFilePath(options.fileName, dataPath, parent);
    if (path.isEmpty())
        return false;
    report::writeFileSafely(path, [&](QIODevice& file) {
        switch (options.format) {
        case FileFormat::Pdf:
            report::writePdf(*doc, pages, file, pageStarted);
            break;
        case FileFormat::Html:
            file.write(report::htmlOf(*doc, pages, title));
            break;
        case FileFormat::Snapshot:
        case FileFormat::NativePrinter:
            file.write(report::snapshotOf(*doc, pages));
            break;
        }
    });
    return true;
}

// The name is trimmed and "~/" is expanded to the home folder. A relative name goes under
// Documents, which is created if missing, and the path is then cleaned: "log.pdf" becomes
// "<Documents>/log.pdf". An empty result means the path was refused.
QString outputFilePath(const QString& fileName, const QString& dataPath, QWidget* parent, bool askOverwrite)
{
    const QString name = fileName.trimmed();
    if (name.isEmpty())
        return {};
    QString path = name;
    // Only a leading "~/" is expanded; a form such as "~name" stays as typed.
    if (path.startsWith(QStringLiteral("~/")))
        path = QDir::homePath() + path.mid(1);
    if (QDir::isRelativePath(path)) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QDir().mkpath(documents);
        path = QDir(documents).filePath(path);
    }
    path = QDir::cleanPath(path);
    // The check runs after cleanPath, so ".." segments cannot step into the data folder unnoticed.
    if (isInside(path, dataPath)) {
        ui::showWarning(
            QStringLiteral("Reports cannot be saved in the data folder (%1). Please choose another folder.")
                .arg(dataPath),
            parent);
        return {};
    }
    // The file's folder must already exist. Unlike Documents, it is not created here.
    if (!QFileInfo::exists(QFileInfo(path).absolutePath())) {
        ui::showWarning(QStringLiteral("The folder of %1 does not exist.").arg(path), parent);
        return {};
    }
    // The replace question is asked only when askOverwrite is set. Answering No refuses the path.
    if (askOverwrite && QFileInfo::exists(path) &&
        !ui::askYesNo(QStringLiteral("The file %1 already exists.\nDo you want to replace it?").arg(path),
                      parent))
        return {};
    return path;
}

QString nativePrinterOutputMessage()
{
    return QStringLiteral(
        "Native printer output (PRN) cannot be made on Linux. Choose PDF for a file, or print to the "
        "printer: CUPS takes PDF and PostScript.");
}

} // namespace nalvor::reports
