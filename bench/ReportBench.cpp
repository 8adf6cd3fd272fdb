// SPDX-License-Identifier: GPL-3.0-or-later
// A 500-page logbook-like job of dense tabbed rows (fifteen boxed stops, thirty rows a page):
// generation onto the report canvas, then PDF output page by page. Prints pages per second of
// each step and of the whole job, the recorded size per page and the peak memory; then the same
// pages drawn straight with QPainter, to PDF and to preview images, against the canvas's output.

#include "BenchSupport.h"
#include "PlainDrawing.h"
#include "report/ReportCanvas.h"
#include "report/ReportOutput.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryFile>

#include <cstdio>

namespace {

constexpr int kPages = 500;
constexpr int kRowsPerPage = 30;
constexpr int kColumns = 15;
constexpr int kRuns = 3;
constexpr int kImagePages = 50;
constexpr double kImageDpi = 100; // the preview at about its own zoom

void drawJob(nalvor::report::ReportCanvas& canvas)
{
    using namespace nalvor::report;
    canvas.setFont(QStringLiteral("Times New Roman"), 7);
    canvas.setLinesPerInch(6);
    for (int page = 1; page <= kPages; ++page) {
        if (page > 1)
            canvas.newPage();
        canvas.clearTabs();
        canvas.setTab(0.4, Justify::Left, 0.7, 0.02, BoxAll);
        for (int c = 1; c < kColumns; ++c)
            canvas.setTab(TabStop::kAfterPrevious, c % 3 ? Justify::Right : Justify::Left, 0.7, 0.02, BoxAll);
        for (int row = 0; row < kRowsPerPage; ++row) {
            const int n = (page - 1) * kRowsPerPage + row;
            canvas.printTab(QStringLiteral("2024-%1-%2").arg(n % 12 + 1).arg(n % 28 + 1));
            for (int c = 1; c < kColumns; ++c)
                canvas.printTab(c % 3
                                    ? QStringLiteral("%1:%2").arg(n % 9).arg(n % 60, 2, 10, QLatin1Char('0'))
                                    : QStringLiteral("G-AB%1").arg(n % 100));
            canvas.newLine();
        }
        canvas.line(0.4, canvas.yPos(), 0.4 + kColumns * 0.7, canvas.yPos());
        canvas.printFooter(QStringLiteral("Page %1").arg(page), Justify::Center);
    }
    canvas.finish();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QElapsedTimer timer;
    timer.start();
    using namespace nalvor::report;
    ReportCanvas canvas(PageSetup::a4(true));
    drawJob(canvas);
    const double generateMs = double(timer.nsecsElapsed()) / 1e6;

    const auto& doc = canvas.document();
    const double bytesPerPage = double(doc.snapshot().size()) / kPages;

    // A file name as the argument keeps the PDF for a look at the pages.
    QTemporaryFile temporary;
    QFile kept(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    QFile& pdf = argc > 1 ? kept : temporary;
    if (argc > 1 ? !kept.open(QIODevice::WriteOnly) : !temporary.open())
        return 1;
    timer.restart();
    const std::vector<int> all = selectPages(doc.pageCount(), PageSelection::All);
    writePdf(doc, all, pdf);
    pdf.flush();
    const double pdfMs = double(timer.nsecsElapsed()) / 1e6;
    const long peakKiB = nalvor::bench::peakResidentKiB();

    std::printf("report_pages: %d pages\n", doc.pageCount());
    std::printf("report_generate_rate: %.0f pages/s\n", kPages / (generateMs / 1000));
    std::printf("report_pdf_rate: %.0f pages/s\n", kPages / (pdfMs / 1000));
    std::printf("report_job_rate: %.0f pages/s\n", kPages / ((generateMs + pdfMs) / 1000));
    std::printf("report_recorded_size: %.0f bytes/page\n", bytesPerPage);
    std::printf("report_pdf_size: %lld KiB\n", static_cast<long long>(pdf.size() / 1024));
    std::printf("report_spilled_to_file: %d\n", doc.spilled() ? 1 : 0);
    std::printf("report_peak_memory: %ld KiB\n", peakKiB);

    // The same pages drawn straight with QPainter, to PDF and to preview images.
    nalvor::bench::compareWithPlainDrawing("report", doc, kPages, kImagePages, kRuns, kImageDpi);
    return 0;
}
