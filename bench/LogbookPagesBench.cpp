// SPDX-License-Identifier: GPL-3.0-or-later
// The logbook pages of 10,000 generated flights (or as many as the argument says) printed to PDF
// in the JAR layout: the pages drawn from the flight records' table, then written as one PDF file.
// Then the baseline: the same pages drawn straight with QPainter to PDF and to preview images. A
// second argument names a PDF file to keep the pages in.

#include "BenchSupport.h"
#include "Catalogue.h"
#include "LogbookPages.h"
#include "PlainDrawing.h"
#include "ReportIds.h"
#include "TableFiles.h"
#include "db/Table.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "printing/ReportStart.h"
#include "printing/SelectionDialog.h"
#include "report/ReportOutput.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>

namespace {

constexpr int kFlights = 10000;
constexpr int kRuns = 3;
constexpr int kPlainPdfPages = 1000; // the baseline holds its pages as shapes in memory
constexpr int kImagePages = 50;
constexpr double kImageDpi = 100;

void fillFlights(nalvor::db::Database& db, int flights)
{
    nalvor::db::Transaction tx(db);
    auto st = db.prepare(QStringLiteral(
        "INSERT INTO LOGBOOK1 (DATE, TYPE, REGIST, CAPT, \"FROM\", \"TO\", DEP, ARR, CAT, DP1, DP3, NP1, "
        "INST, DDUR, NDUR, DLDG, NLDG, S_CREW, REMARKS) VALUES (?1, 'PA28', ?2, 'SELF', 'EGKK', 'EGLL', "
        "?3, '12:00', ?4, ?5, ?6, ?7, ?8, ?9, ?10, 1, ?11, ?12, ?13)"));
    const QDate start(1995, 1, 1);
    const QStringList categories = {QStringLiteral("FSP"), QStringLiteral("FMP"), QStringLiteral("RSP"),
                                    QStringLiteral("SIM")};
    for (int i = 0; i < flights; ++i) {
        const int day = 30 + (i * 37) % 90, copilot = i % 3 ? 0 : 25, night = i % 4 ? 0 : 20;
        const QVariant values[] = {start.addDays(i / 3),
                                   QStringLiteral("G-A%1").arg(i % 100, 3, 10, QLatin1Char('0')),
                                   QStringLiteral("%1:00").arg(6 + i % 5, 2, 10, QLatin1Char('0')),
                                   categories[i % categories.size()],
                                   day,
                                   copilot,
                                   night,
                                   i % 5 ? 0 : 20,
                                   day + copilot,
                                   night,
                                   night ? 1 : 0,
                                   i % 2,
                                   i % 7
                                       ? QStringLiteral("Navigation exercise %1").arg(i)
                                       : QStringLiteral("Crosswind circuits then navigation over the hills")};
        for (int k = 0; k < int(std::size(values)); ++k)
            st.bind(k + 1, values[k]);
        st.step();
        st.reset();
    }
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    nalvor::createMissingTableFiles(folder.path(), nalvor::installedTables());
    TFormDM dataModule(folder.path());
    FormDM = &dataModule;
    FormDM->nxDatabase1.open(folder.path(), nalvor::programTables());
    DataPath = folder.path();
    InitUserSettings();
    const int flights = argc > 1 ? QByteArray(argv[1]).toInt() : kFlights;
    fillFlights(FormDM->nxDatabase1, flights);
    TimeInHHMM = true;
    TFormFlRec editor;
    editor.nxTable1->refresh();
    StartDate = QDate(1995, 1, 1);
    EndDate = QDate(2030, 1, 1);
    PrintRecsNo = 20;
    ReportId = riFlightRecordsJAR;

    using namespace nalvor::report;
    int pages = 0;
    qint64 bytes = 0;
    std::unique_ptr<ReportCanvas> last;
    const double ms = nalvor::bench::medianMs(kRuns, [&] {
        last.reset();
        auto canvas = std::make_unique<ReportCanvas>(PageSetup::a4(true));
        PrintLogbookPages(*canvas);
        canvas->finish();
        pages = canvas->document().pageCount();
        const std::vector<int> all = selectPages(pages, PageSelection::All);
        bytes = nalvor::bench::pdfSize([&](QIODevice& out) { writePdf(canvas->document(), all, out); });
        last = std::move(canvas);
    });
    std::printf("logbook_pages_flights: %d flights\n", flights);
    std::printf("logbook_pages_pages: %d pages\n", pages);
    std::printf("logbook_pages_pdf_size: %lld KiB\n", static_cast<long long>(bytes / 1024));
    std::printf("logbook_pages_to_pdf: %.1f ms\n", ms);
    std::printf("logbook_pages_rate: %.1f pages/s\n", pages / (ms / 1000.0));
    std::printf("logbook_pages_spilled_to_file: %d\n", last->document().spilled() ? 1 : 0);
    std::printf("logbook_pages_peak_memory: %ld KiB\n", nalvor::bench::peakResidentKiB());
    std::printf("logbook_pages_recorded_size: %lld bytes/page\n",
                static_cast<long long>(last->document().snapshot().size() / std::max(pages, 1)));
    if (argc > 2) // the pages kept as a PDF file, to look at
        writeFileSafely(QString::fromLocal8Bit(argv[2]), [&](QIODevice& out) {
            writePdf(last->document(), selectPages(pages, PageSelection::All), out);
        });

    // The same pages drawn straight with QPainter: the replay of the recorded pages against the
    // plain drawing, and the whole job (reading the flights, laying out, replay) against it too.
    const nalvor::bench::OutputFigures plain = nalvor::bench::compareWithPlainDrawing(
        "logbook_pages", last->document(), kPlainPdfPages, kImagePages, kRuns, kImageDpi);
    std::printf("logbook_pages_job_time_ratio: %.2f (whole job time / plain drawing time)\n",
                plain.pagesPerSecond / (pages / (ms / 1000.0)));
    last.reset();
    editor.close();
    FormDM = nullptr;
    return 0;
}
