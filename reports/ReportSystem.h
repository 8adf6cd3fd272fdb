// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One print job from the output dialog to the output: the set-up event chooses the destination,
// the before-print event the orientation, preview zoom and page selection, the print event draws
// every page on the report canvas, the after-print event closes the job's status; then the
// recorded pages go to the preview, the printer or a file.

#include "report/ReportCanvas.h"
#include "report/ReportOutput.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace nalvor::reports {

enum class Destination
{
    Printer,
    Preview,
    File
};

// The formats of file output, in the order the output dialog lists them.
enum class FileFormat
{
    Pdf,
    Html,
    Snapshot,
    NativePrinter
};

struct OutputOptions
{
    Destination destination = Destination::Printer;
    FileFormat format = FileFormat::Pdf;
    QString fileName; // as the pilot typed it, extension added
    QString printerName;
    int copies = 1;
    bool collate = false;
    bool duplex = false;
    // The page range chosen in the printer dialog, page numbers of the job; 0 for all pages.
    int fromPage = 0;
    int toPage = 0;
};

// Takes the printer, copies, collate, duplex and page range the pilot chose in a printer dialog.
void takePrinterChoices(OutputOptions& options, const QPrinter& printer);

class ReportSystem
{
public:
    QString title = QStringLiteral("Nalvor Print");
    QString titleSetup = QStringLiteral("Nalvor Print Setup");
    QString titleStatus = QStringLiteral("Nalvor Print Status");
    QString titlePreview = QStringLiteral("Nalvor Print Preview");
    QString dataPath; // file output never goes into the data folder
    QWidget* parent = nullptr;

    OutputOptions options;
    bool landscape = false;
    int previewZoom = 100;
    report::PageSelection selection = report::PageSelection::All;

    std::function<bool(ReportSystem&)> onSetup; // false cancels the job
    std::function<void(ReportSystem&)> onBeforePrint;
    std::function<void(report::ReportCanvas&)> onPrint;
    std::function<void(ReportSystem&)> onAfterPrint;
    std::function<void(ReportSystem&, std::shared_ptr<report::ReportDocument>, std::vector<int>)> onPreview;

    // Runs the job; false when the pilot cancelled in the output dialog, the status window or the
    // file question, or when the page printer drew nothing (the pilot is told so). Failures of
    // generation or output throw. A job that ends otherwise shows its outcome on the status window
    // until the pilot presses OK; a preview opens after that.
    bool execute();
    void abort() { m_aborted = true; }
    bool aborted() const { return m_aborted; }
    bool lastPageOutput() const { return m_lastPageOutput; }
    const QString& statusText() const { return m_status; }
    void setStatusText(const QString& text);

    // The paper of a job: the printer's for printer output, A4 otherwise.
    report::PageSetup pageSetup() const;
    // Prints recorded pages on the printer of the options (the preview's print command too).
    void printDocument(const report::ReportDocument& doc, const std::vector<int>& pages) const;

    // The installed printers; tests put their own list in place.
    static std::function<QStringList()> printerNames;
    // A printer for a job, before the job's options are applied; tests put a stand-in in place.
    static std::function<std::unique_ptr<QPrinter>()> makePrinter;
    static bool printerInstalled() { return !printerNames().isEmpty(); }

private:
    // Shows the pages in the preview or writes them to the printer or the file; pageStarted hears of
    // each page of a PDF file as it starts and may throw to stop, leaving no file behind.
    bool output(const std::shared_ptr<report::ReportDocument>& doc, const std::vector<int>& pages,
                const std::function<void(int)>& pageStarted);
    void configurePrinter(QPrinter& printer) const;

    bool m_aborted = false;
    bool m_lastPageOutput = false;
    QString m_status;
    std::function<void(const QString&)> m_statusDisplay;
};

// The file a report is written to: a relative name is taken relative to the pilot's documents
// folder; a name inside the data folder is refused with a message; an existing file is replaced only
// when the pilot agrees (askOverwrite; a file dialog that asked already passes false). Empty when
// the report is not to be written.
QString outputFilePath(const QString& fileName, const QString& dataPath, QWidget* parent = nullptr,
                       bool askOverwrite = true);

// What native printer output says on this system.
QString nativePrinterOutputMessage();

} // namespace nalvor::reports
