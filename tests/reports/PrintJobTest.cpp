// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintJob.h"
#include "Formats.h"
#include "OutputSetupDialog.h"
#include "TestPagePrinter.h"
#include "printing/PrintPreview.h"
#include "printing/ReportStart.h"
#include "printing/SelectionDialog.h"
#include "report/ReportDump.h"
#include "support/FakePrinter.h"
#include "support/QtPrinters.h"
#include "support/ReferenceFile.h"
#include "support/TempDataFolder.h"
#include "ui/Messages.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace nalvor::reports {
namespace {

using report::PageSelection;
using ui::MsgResult;
using ui::ScriptedDialogs;

enum FormatIndex
{
    Pdf = 0,
    Html = 1,
    Snapshot = 2,
    Prn = 3
};

// A print job set up as the program runs it, on a machine without printers: the selection dialog
// with its page choice, the test page printer registered for the logbook and aircraft pages.
class PrintJobTest : public ::testing::Test
{
protected:
    // SetUp swaps out the static ReportSystem hooks for the list of printer names and the printer
    // factory, so it saves them first and TearDown puts them back; otherwise one test's fake
    // printers would leak into the next. An empty name list makes the run see no installed printer
    // until a test calls installQueue.
    void SetUp() override
    {
        m_savedPrinters = ReportSystem::printerNames;
        m_savedMakePrinter = ReportSystem::makePrinter;
        ReportSystem::printerNames = [] { return QStringList(); };
        FormSel = new TFormSel;
        // The page choice is made a child of FormSel, so Qt deletes it with FormSel. Its three
        // items give the indexes the tests use: 0 for all pages, 1 for odd and 2 for even.
        pageChoice = new QComboBox(FormSel);
        pageChoice->setObjectName(QStringLiteral("PrintPages"));
        pageChoice->addItems(
            {QStringLiteral("All pages"), QStringLiteral("Odd pages"), QStringLiteral("Even pages")});
        // Each of the three registered page printers goes through draw, so every job that reaches
        // one records its date format and can be made to fail through failWith.
        registerPagePrinter(QStringLiteral("PrintLogbookPages"),
                            [this](report::ReportCanvas& c, ReportRequest&) { draw(c); });
        registerPagePrinter(QStringLiteral("PrintAircraftRecords"),
                            [this](report::ReportCanvas& c, ReportRequest&) { draw(c); });
        registerPagePrinter(QStringLiteral("PrintRoutes"),
                            [this](report::ReportCanvas& c, ReportRequest&) { draw(c); });
    }
    // TearDown undoes SetUp in reverse. It removes the three page printers, deletes FormSel
    // together with its child page choice, clears the pointer so nothing reaches the deleted form,
    // then restores the two saved hooks.
    void TearDown() override
    {
        for (const QString& name : {QStringLiteral("PrintLogbookPages"),
                                    QStringLiteral("PrintAircraftRecords"), QStringLiteral("PrintRoutes")})
            unregisterPagePrinter(name);
        delete FormSel;
        FormSel = nullptr;
        ReportSystem::printerNames = m_savedPrinters;
        ReportSystem::makePrinter = m_savedMakePrinter;
    }

    // A queue in place of the installed printers; printed holds what the last job sent it.
    void installQueue(const QMarginsF& minimumMargins)
    {
        // The factory builds a new FakePrinter on an A4 page with the given minimum margins each
        // time a job asks for a printer. The job owns the returned printer, but printed shares
        // ownership of its log, so tests can still read it after the printer is gone. Each call
        // replaces printed, so it reflects only the latest printer made.
        ReportSystem::printerNames = [] { return QStringList{QStringLiteral("Queue")}; };
        ReportSystem::makePrinter = [this, minimumMargins] {
            auto printer = std::make_unique<test::FakePrinter>(QPageSize(QPageSize::A4), minimumMargins);
            printed = printer->log();
            return printer;
        };
    }

    // The date format is recorded before the failure check, so a job whose page printer throws
    // still adds an entry to datesSeen. That is what LogbookPagesPrintTheShortenedDateFormat
    // relies on to see the format in force during a failed job.
    void draw(report::ReportCanvas& canvas)
    {
        datesSeen << Formats().shortDateFormat;
        // A non-null failWith makes every page printer throw before it draws, which stands in for
        // a page printer that fails partway through a job.
        if (failWith)
            throw std::runtime_error(failWith);
        test::printTestPages(canvas, pages);
    }

    // The output dialog as the pilot fills it for a file.
    static std::function<void(QDialog&)> fileChoice(const QString& name, int format)
    {
        // The callback casts to TFormPrintSetup because ScriptedDialogs only hands it the dialog
        // named FormPrintSetup. setChecked emits no clicked signal, so FileRBClick is called
        // directly; without it the file name and format controls stay disabled, as
        // OutputDialogWithoutPrinters shows. bbtnOKClick then applies the choice.
        return [name, format](QDialog& dialog) {
            auto& form = static_cast<TFormPrintSetup&>(dialog);
            form.FileRB->setChecked(true);
            form.FileRBClick();
            form.cboxFormat->setCurrentIndex(format);
            form.editFileName->setText(name);
            form.bbtnOKClick();
        };
    }

    // Two dialogs are scripted in order: the output dialog filled by fileChoice, then the status
    // window, which has to end with "Printing Completed!". The data folder is always the temporary
    // one, so saving there can be caught.
    void printToFile(TReportId id, const QString& name, int format)
    {
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormPrintSetup"), fileChoice(name, format));
        dialogs.expectProgressOk(QStringLiteral("Printing Completed!"));
        PrintReport(id, data.path());
    }

    int snapshotPages(const QString& path) { return report::loadSnapshotFile(path)->pageCount(); }

    // The aircraft job saved as a snapshot at path, opened in the preview.
    bool previewJob(TFormPrintPreview& preview, const QString& path)
    {
        // Saving the aircraft job as a snapshot gives every preview test a three-page document
        // (pages stays at 3) without going through the preview dialog.
        printToFile(riAircraftRecords, path, Snapshot);
        return preview.LoadSnapshotFile(path);
    }

    // data is passed to PrintReport as the data folder that reports must never be written into.
    // out is where the tests put their output files.
    test::TempDataFolder data;
    test::TempDataFolder out;
    QComboBox* pageChoice = nullptr;
    // pages is the number of test pages draw prints. Tests lower it to 1 or 0 before starting a
    // job to reach the one-page and empty cases.
    int pages = 3;
    const char* failWith = nullptr;
    // One entry is added per call to draw, in call order, holding the short date format in force
    // at that moment.
    QStringList datesSeen;

    // printed stays null until a job actually makes a printer through installQueue's factory, so
    // tests assert it before reading the log.
    std::shared_ptr<const test::FakePrinter::Log> printed;

private:
    std::function<QStringList()> m_savedPrinters;
    std::function<std::unique_ptr<QPrinter>()> m_savedMakePrinter;
};

// pdftotext with -layout keeps the horizontal placement of the text, so columns can be compared by
// character position. The "-" argument sends the text to standard output. pdftotext ends each page
// with a form feed, so counting them counts pages.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A pdftotext that does not finish within 30 seconds fails the expectation, and the text read
    // so far, possibly empty, is returned.
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(PrintJobTest, PdfShowsTheRowsInOrderWithTheStopsLinedUp)
{
    const QString path = out.file(QStringLiteral("logbook.pdf"));
    printToFile(riAircraftRecords, path, Pdf);
    const QString text = pdfText(path);
    ASSERT_FALSE(text.isEmpty());
    // The title "Test Report" appears once on each page, so three matches confirm all three pages
    // reached the PDF.
    EXPECT_EQ(text.count(QStringLiteral("Test Report")), 3);
    EXPECT_EQ(text.count(u'\f'), 3); // three pages

    qsizetype previous = -1;
    int dateColumn = -1, registrationColumn = -1;
    // The loop walks the rows in order. Row n has the date 2024-03-n and the registration G-ABn
    // with n padded to two digits, for example "2024-03-07" and "G-AB07" for n = 7. Each date has
    // to appear after the previous one, and in the same column as the first row's date, and
    // likewise for the registration.
    for (int n = 1; n <= 3 * test::kTestRowsPerPage; ++n) {
        SCOPED_TRACE(n);
        const QString date = QStringLiteral("2024-03-%1").arg(n, 2, 10, QLatin1Char('0'));
        const qsizetype at = text.indexOf(date);
        ASSERT_GT(at, previous) << "rows out of order";
        previous = at;
        // On the first line of text, lastIndexOf finds no newline and returns -1, so lineStart
        // becomes 0. When the last line has no trailing newline, mid is given a negative length
        // and returns the rest of the text.
        const qsizetype lineStart = text.lastIndexOf(u'\n', at) + 1;
        const QString line = text.mid(lineStart, text.indexOf(u'\n', at) - lineStart);
        const int d = int(line.indexOf(date));
        const int r = int(line.indexOf(QStringLiteral("G-AB%1").arg(n, 2, 10, QLatin1Char('0'))));
        ASSERT_GE(r, 0) << line.toStdString();
        // The first row fixes the reference columns, and every later row, across all three pages,
        // has to match them.
        if (dateColumn < 0) {
            dateColumn = d;
            registrationColumn = r;
        }
        EXPECT_EQ(d, dateColumn) << line.toStdString();
        EXPECT_EQ(r, registrationColumn) << line.toStdString();
    }
    // The PDF shows the remark's markup as literal text rather than applying it as bold.
    EXPECT_TRUE(text.contains(QStringLiteral("Crosswind <b>landing</b>")));
    EXPECT_TRUE(text.contains(QStringLiteral("several lines of the cell"))); // the wrapped remark's last line
}

TEST_F(PrintJobTest, HtmlEscapesTheRemark)
{
    const QString path = out.file(QStringLiteral("logbook.html"));
    printToFile(riAircraftRecords, path, Html);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // The remark's angle brackets are escaped, and no raw <b> tag appears anywhere in the file, so
    // the escaped form is the only one. Each page becomes one svg element with the class page.
    EXPECT_TRUE(html.contains(QStringLiteral("Crosswind &lt;b&gt;landing&lt;/b&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_EQ(html.count(QStringLiteral("<svg class=\"page\"")), 3);
}

TEST_F(PrintJobTest, SnapshotReopensInThePreviewWithTheSamePages)
{
    const QString path = out.file(QStringLiteral("logbook.ndr"));
    printToFile(riAircraftRecords, path, Snapshot);

    // A reference document is drawn straight from the test page printer with its defaults. Each
    // reopened page is rendered with the same argument, 40, and compared with it image by image.
    report::ReportCanvas canvas;
    test::printTestPages(canvas);
    canvas.finish();

    TFormPrintPreview preview;
    ASSERT_TRUE(preview.LoadSnapshotFile(path));
    EXPECT_EQ(preview.pageCount(), 3);
    // A preview loaded from a file takes the file name into its title and shows the page count in
    // its label and status bar.
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Nalvor - [ logbook.ndr ]"));
    EXPECT_EQ(preview.PageLabel->text(), QStringLiteral("of 3"));
    EXPECT_EQ(preview.sbarMain->currentMessage(), QStringLiteral("Page 1 of 3"));
    const auto reopened = report::loadSnapshotFile(path);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(report::pageImage(*reopened, i, 40), report::pageImage(canvas.document(), i, 40)) << i;
}

// Snapshot files saved before the pages were recorded in their compact form still open, showing
// the same pages as the test page printer draws today.
TEST_F(PrintJobTest, ASnapshotOfTheFirstFormatOpensInThePreview)
{
    const QString path = test::referencePath(QStringLiteral("reports/test-pages-format-1.ndr"));
    TFormPrintPreview preview;
    ASSERT_TRUE(preview.LoadSnapshotFile(path));
    EXPECT_EQ(preview.pageCount(), 3);

    report::ReportCanvas canvas;
    test::printTestPages(canvas);
    canvas.finish();
    const auto reopened = report::loadSnapshotFile(path);
    // The text dump must match today's drawing exactly. The image check against an all-white page
    // of the same size and format shows that the old format still renders visible content, not
    // just text entries.
    EXPECT_EQ(report::textDump(*reopened), report::textDump(canvas.document()));
    const QImage image = report::pageImage(*reopened, 0, 40);
    QImage blank(image.size(), image.format());
    blank.fill(Qt::white);
    EXPECT_NE(image, blank);
}

TEST_F(PrintJobTest, OddAndEvenPagesOfTheLogbook)
{
    struct Case
    {
        int choice;
        int pages;
        int expected;
    } cases[] = {{0, 3, 3}, {1, 3, 2}, {2, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        pageChoice->setCurrentIndex(c.choice);
        const QString path = out.file(QStringLiteral("pages%1.ndr").arg(c.choice));
        printToFile(riFlightRecordsJAR, path, Snapshot);
        EXPECT_EQ(PrintAborted, c.choice == 2); // even pages leave out the last page
        ASSERT_EQ(snapshotPages(path), c.expected);
        // Odd pages keep pages 1 and 3; even pages keep page 2.
        const auto doc = report::loadSnapshotFile(path);
        // With even pages the first kept page is page 2, whose first row is 2024-03-07; otherwise
        // it is page 1, starting at 2024-03-01. If page 0 has no operations, firstRow stays empty,
        // the loop never runs and found stays false, so the case fails.
        const QString firstRow =
            doc->page(0).ops.size()
                ? QStringLiteral("2024-03-%1").arg(c.choice == 2 ? 7 : 1, 2, 10, QLatin1Char('0'))
                : QString();
        bool found = false;
        for (const auto& op : doc->page(0).ops)
            found = found || op.text == firstRow;
        EXPECT_TRUE(found);
    }
}

TEST_F(PrintJobTest, ThePageRangeChosenInThePrinterSetupIsWhatPrints)
{
    // Empty minimum margins leave the fake queue able to print across the whole page.
    installQueue(QMarginsF());
    struct Case
    {
        int from, to;
        const char* label;
        // The cases cover the printer dialog left alone (from 0, all three pages) and ranges of
        // one page and of two pages. The label is what the output dialog shows after the setup
        // button, with the range added when one is set.
        QStringList firstRows; // the first row of each printed page
    } cases[] = {
        {0,
         0,
         "Queue",
         {QStringLiteral("2024-03-01"), QStringLiteral("2024-03-07"), QStringLiteral("2024-03-13")}},
        {2, 2, "Queue, pages 2 to 2", {QStringLiteral("2024-03-07")}},
        {2, 3, "Queue, pages 2 to 3", {QStringLiteral("2024-03-07"), QStringLiteral("2024-03-13")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QString label;
        ScriptedDialogs dialogs;
        // Clicking the setup button opens the printer dialog scripted by expectPrinterChoices. The
        // printer label is read after it closes, so it reflects the range just chosen.
        dialogs.expectForm(QStringLiteral("FormPrintSetup"), [&label](QDialog& dialog) {
            auto& form = static_cast<TFormPrintSetup&>(dialog);
            form.SetupBB->click();
            label = form.PrinterLabel->text();
            form.bbtnOKClick();
        });
        dialogs.expectPrinterChoices([&c](QPrinter& printer) {
            // A from value of 0 leaves the printer's range untouched, which is how the first case
            // prints every page.
            if (c.from > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(c.from, c.to);
            }
        });
        dialogs.expectProgressOk(QStringLiteral("Printing Completed!"));
        PrintReport(riAircraftRecords, data.path());
        EXPECT_EQ(label, QString::fromLatin1(c.label));
        ASSERT_TRUE(printed);
        QStringList firstRows;
        int page = 0;
        // The first row of each page is the first date-like text logged under a new page number.
        // For the range 2 to 3 this gives 2024-03-07 and 2024-03-13, the first rows of report
        // pages 2 and 3.
        for (const auto& text : printed->texts)
            if (text.page != page && text.text.startsWith(QStringLiteral("2024-03-"))) {
                page = text.page;
                firstRows << text.text;
            }
        EXPECT_EQ(firstRows, c.firstRows);
    }
}

TEST_F(PrintJobTest, PrintingFromThePreviewTakesThePageRangeOfItsPrinterDialog)
{
    TFormPrintPreview preview;
    ASSERT_TRUE(previewJob(preview, out.file(QStringLiteral("range.ndr"))));
    // The queue is installed only after the snapshot is saved, so the only printer the fake
    // factory makes is the one used for printing from the preview.
    installQueue(QMarginsF());
    ScriptedDialogs dialogs;
    dialogs.expectPrinterChoices([](QPrinter& printer) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
    });
    preview.actnFile_Print->trigger();
    ASSERT_TRUE(printed);
    // The range 2 to 3 of the three-page snapshot sends two pages, and the first page sent carries
    // row 2024-03-07, the first row of report page 2.
    EXPECT_EQ(printed->pages, 2);
    ASSERT_FALSE(printed->texts.empty());
    EXPECT_TRUE(std::any_of(printed->texts.begin(), printed->texts.end(), [](const auto& text) {
        return text.page == 1 && text.text == QStringLiteral("2024-03-07");
    }));
}

TEST_F(PrintJobTest, TheSelectionDialogTakesTheLeftWasteOfTheJobsLandscapePage)
{
    // The queue cannot print within 0.45 in of the left and right edges of its landscape page.
    installQueue(QMarginsF(0.45, 0.2, 0.45, 0.2));
    ReportSystem job;
    job.landscape = true;
    // With landscape set, the job's page setup reports the queue's 0.45 in left minimum margin as
    // its left waste.
    const double waste = job.pageSetup().leftWaste;
    ASSERT_NEAR(waste, 0.45, 1e-6);
    // The selection form is rebuilt after the queue is installed, so the new form is created while
    // that printer setup is in force.
    delete FormSel;
    FormSel = new TFormSel;
    EXPECT_NEAR(printerLeftWaste(), waste, 1e-6);
    // The default left margin of the logbook table keeps it out of that waste.
    EXPECT_NEAR(nalvor::reports::logbookLeftMargin(), waste + 0.01, 1e-6);
}

TEST_F(PrintJobTest, EvenPagesOfAOnePageJobFail)
{
    // A one-page job has no page 2, so choosing even pages leaves nothing to print. The job warns,
    // is marked aborted and writes no PDF.
    pages = 1;
    pageChoice->setCurrentIndex(2);
    const QString path = out.file(QStringLiteral("even.pdf"));
    ScriptedDialogs dialogs;
    dialogs.expectForm(QStringLiteral("FormPrintSetup"), fileChoice(path, Pdf));
    dialogs.expectMessage(ui::MsgKind::Warning,
                          QStringLiteral("No even numbered pages are available. Printing failed."));
    PrintReport(riFlightRecordsIntl, data.path());
    EXPECT_TRUE(PrintAborted);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PrintJobTest, ThePageChoiceBelongsToTheLogbookJobOnly)
{
    // Chosen for a logbook print, "Even pages" stays in the selection dialog; the aircraft list
    // printed next still gets all its pages.
    pageChoice->setCurrentIndex(2);
    pages = 1;
    const QString path = out.file(QStringLiteral("aircraft.ndr"));
    printToFile(riAircraftRecords, path, Snapshot);
    // The page choice is still "Even pages", yet the aircraft job prints its single page and is
    // not aborted.
    EXPECT_EQ(snapshotPages(path), 1);
    EXPECT_FALSE(PrintAborted);

    // A job whose page printer fails outputs no last page: the after-print step marks it aborted, so
    // with "Even pages" chosen the pilot hears that no even page is left, else "Printing error.".
    pages = 3;
    failWith = "broken";
    struct Case
    {
        int choice;
        const char* message;
    };
    // The warning depends on the page choice: all pages gives the generic error, even pages gives
    // the message about no even pages being left.
    const Case cases[] = {{0, "Printing error."},
                          {2, "No even numbered pages are available. Printing failed."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        pageChoice->setCurrentIndex(c.choice);
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormPrintSetup"),
                           fileChoice(out.file(QStringLiteral("x.pdf")), Pdf));
        dialogs.expectMessage(ui::MsgKind::Warning, QString::fromLatin1(c.message));
        PrintReport(riFlightRecordsJAR, data.path());
        // No scripted dialog may remain unshown, so the output dialog and the warning were both
        // reached in this order.
        EXPECT_EQ(dialogs.pendingCount(), 0);
        EXPECT_TRUE(PrintAborted);
        EXPECT_FALSE(QFile::exists(out.file(QStringLiteral("x.pdf"))));
    }
}

TEST_F(PrintJobTest, LogbookPagesPrintTheShortenedDateFormat)
{
    // The global short date format is changed, and the jobs below show which of them see a
    // shortened copy of it.
    Formats().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    printToFile(riFlightRecordsJAR, out.file(QStringLiteral("a.ndr")), Snapshot);
    printToFile(riRoutes, out.file(QStringLiteral("b.ndr")), Snapshot);
    failWith = "broken";
    {
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormPrintSetup"),
                           fileChoice(out.file(QStringLiteral("c.ndr")), Snapshot));
        dialogs.expectMessage(ui::MsgKind::Warning, QStringLiteral("Printing error."));
        // The third job fails inside its page printer, but draw has already recorded the format,
        // so the failure path is covered too.
        PrintReport(riSignatureRecordsJAR, data.path());
    }
    // The logbook job and the third job see the shortened format, the routes job sees the full
    // one. The global format is back to the full value afterwards, even after the failing job.
    EXPECT_EQ(datesSeen, (QStringList{QStringLiteral("dd/mm/yy"), QStringLiteral("dd/mm/yyyy"),
                                      QStringLiteral("dd/mm/yy")}));
    EXPECT_EQ(Formats().shortDateFormat, QStringLiteral("dd/mm/yyyy"));

    struct Case
    {
        const char* format;
        const char* shortened;
    } cases[] = {{"dd/mm/yyyy", "dd/mm/yy"},
                 {"yyyy-mm-dd", "yy-mm-dd"},
                 {"d.m.yy", "d.m.yy"},
                 {"mm/dd/yyyy", "mm/dd/yy"}};
    for (const Case& c : cases)
        EXPECT_EQ(shortenedDateFormat(QString::fromLatin1(c.format)), QString::fromLatin1(c.shortened));
}

TEST_F(PrintJobTest, OrientationAndPreviewZoomById)
{
    struct Case
    {
        TReportId id;
        int fontSize;
        bool landscape;
        int zoom;
    } cases[] = {{riFlightRecordsJAR, 7, true, 110}, {riAmendedRecords, 6, true, 110},
                 {riFlightRecordsJAR, 8, true, 100}, {riAircraftRecords, 6, false, 100},
                 {riCheckDates, 6, true, 100},       {riRoutes, 8, false, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.id));
        ReportRequest request;
        request.id = c.id;
        request.printFontSize = c.fontSize;
        ReportSystem system;
        // ReportSystem1BeforePrint fills in the orientation and preview zoom from the request's
        // report id and font size.
        ReportSystem1BeforePrint(system, request);
        EXPECT_EQ(system.landscape, c.landscape);
        EXPECT_EQ(system.previewZoom, c.zoom);
    }
    const ReportIdInfo* routes = reportIdInfo(riRoutes);
    ASSERT_TRUE(routes);
    // The id table gives each report the name of its page printer as UTF-16 text, which is why it
    // is converted with fromUtf16.
    EXPECT_EQ(QString::fromUtf16(routes->pagePrinter), QStringLiteral("PrintRoutes"));
    EXPECT_EQ(reportIdByName(QStringLiteral("riBiennialReviewStamps")), std::optional<TReportId>(35));
    // Id 7 is in neither direction of the table: the lookup gives null here, and PrintReport(7)
    // below reports that no such report exists.
    EXPECT_EQ(reportIdInfo(7), nullptr);
}

// The page printers are registered by the main window: without one, the job says what is missing.
TEST_F(PrintJobTest, AReportWithoutItsPagePrinterSaysWhatIsMissing)
{
    ScriptedDialogs dialogs;
    dialogs.expectMessage(ui::MsgKind::Error,
                          QStringLiteral("The report riPilotData cannot be printed: its page printer "
                                         "PrintPilotData is not registered."));
    dialogs.expectMessage(ui::MsgKind::Error,
                          QStringLiteral("The report 7 cannot be printed: there is no such report."));
    // The missing page printer and the unknown id are each reported as an error, in the order the
    // jobs run.
    PrintReport(riPilotData, data.path());
    PrintReport(7, data.path());
}

TEST_F(PrintJobTest, CancelInTheOutputDialogPrintsNothing)
{
    ScriptedDialogs dialogs;
    // The output dialog is closed as rejected without any callback. datesSeen staying empty shows
    // that no page printer was called.
    dialogs.expectForm(QStringLiteral("FormPrintSetup"), {}, QDialog::Rejected);
    PrintReport(riAircraftRecords, data.path());
    EXPECT_TRUE(datesSeen.isEmpty());
}

TEST_F(PrintJobTest, FileNamesGoToTheDocumentsFolderNeverTheDataFolder)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The test writes a real file into the user's documents folder, so it first checks that this
    // folder lies under the home directory.
    ASSERT_TRUE(documents.startsWith(QDir::homePath()));

    // A bare name: the documents folder, with the format's extension.
    printToFile(riAircraftRecords, QStringLiteral("aircraft"), Pdf);
    EXPECT_TRUE(QFile::exists(documents + QStringLiteral("/aircraft.pdf")));
    EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("aircraft.pdf"))));

    // Into the data folder, also through "..": refused.
    for (const QString& target :
         {data.file(QStringLiteral("report.pdf")), data.path() + QStringLiteral("/sub/../report.html")}) {
        SCOPED_TRACE(target.toStdString());
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormPrintSetup"), fileChoice(target, Pdf));
        dialogs.expectMessage(ui::MsgKind::Warning,
                              QStringLiteral("Reports cannot be saved in the data folder"));
        dialogs.expectProgressOk(QStringLiteral("Printing Cancelled!"));
        PrintReport(riAircraftRecords, data.path());
    }
    // After both refusals the data folder still holds no files at all.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files), QStringList());

    // An existing file: replaced only after a Yes.
    const QString existing = out.file(QStringLiteral("old.html"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // No comes first, so the "keep me" content is still there to be replaced by the Yes that
    // follows.
    for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormPrintSetup"), fileChoice(existing, Html));
        dialogs.expectMessage(ui::MsgKind::Confirmation, QStringLiteral("already exists"), answer);
        dialogs.expectProgressOk(answer == MsgResult::Yes ? QStringLiteral("Printing Completed!")
                                                          : QStringLiteral("Printing Cancelled!"));
        PrintReport(riAircraftRecords, data.path());
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The old content survives only when the answer is No. After Yes the file starts with the
        // HTML output instead.
        EXPECT_EQ(file.readAll().startsWith("keep me"), answer == MsgResult::No);
    }
    // The working directory ends up as the data folder. The canonical path is compared so that
    // symbolic links in the temporary folder's path do not make the same folder look different.
    EXPECT_EQ(QDir::currentPath(), QDir(data.path()).canonicalPath());
}

TEST_F(PrintJobTest, OutputDialogWithoutPrinters)
{
    ReportSystem system;
    system.options.destination = Destination::Printer;
    // The form is asked for a printer while none is installed. It falls back to the preview,
    // disables the printer choice and keeps file output available.
    TFormPrintSetup form(system);
    EXPECT_EQ(form.PrinterLabel->text(), QStringLiteral("No printers installed!"));
    EXPECT_FALSE(form.PrinterRB->isEnabled());
    EXPECT_TRUE(form.PreviewRB->isChecked());
    EXPECT_TRUE(form.FileRB->isEnabled());
    EXPECT_FALSE(form.editFileName->isEnabled());
    EXPECT_EQ(form.cboxFormat->count(), 4);
    EXPECT_EQ(form.cboxFormat->itemText(2), QStringLiteral("Nalvor Snapshot File (NDR)"));
    EXPECT_EQ(form.cboxFormat->itemText(3), QStringLiteral("Native Printer Output (PRN)"));

    form.FileRB->setChecked(true);
    form.FileRBClick();
    EXPECT_TRUE(form.editFileName->isEnabled());
    // OK stays disabled while the file name is empty and becomes enabled once any name is typed.
    EXPECT_FALSE(form.bbtnOK->isEnabled());
    form.editFileName->setText(QStringLiteral("x"));
    EXPECT_TRUE(form.bbtnOK->isEnabled());
}

TEST_F(PrintJobTest, FileNamesGetTheFormatsExtension)
{
    struct Case
    {
        const char* typed;
        int format;
        const char* expected;
    } cases[] = {{"report", Pdf, "report.pdf"},
                 {"report", Html, "report.html"},
                 {"report", Snapshot, "report.ndr"},
                 {"report.txt", Pdf, "report.txt"},
                 {"my.folder/report", Pdf, "my.folder/report.pdf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ReportSystem system;
        TFormPrintSetup form(system);
        fileChoice(QString::fromLatin1(c.typed), c.format)(form);
        EXPECT_EQ(system.options.fileName, QString::fromLatin1(c.expected));
        EXPECT_EQ(system.options.destination, Destination::File);
    }

    // Native printer output cannot be made here: the dialog says so and stays open.
    ScriptedDialogs dialogs;
    dialogs.expectMessage(ui::MsgKind::Information,
                          QStringLiteral("Native printer output (PRN) cannot be made on Linux"));
    dialogs.expectMessage(ui::MsgKind::Warning, QStringLiteral("CUPS takes PDF and PostScript"));
    ReportSystem system;
    TFormPrintSetup form(system);
    // Choosing PRN shows the information message and then the warning. The dialog is not accepted
    // and no file name is stored.
    fileChoice(QStringLiteral("report"), Prn)(form);
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(system.options.fileName.isEmpty());
}

TEST_F(PrintJobTest, PreviewPagesZoomAndDamagedSnapshots)
{
    const QString path = out.file(QStringLiteral("three.ndr"));
    TFormPrintPreview preview;
    ASSERT_TRUE(previewJob(preview, path));
    // The preview opens on page 1, so First is disabled and Next is enabled.
    EXPECT_FALSE(preview.actnPage_First->isEnabled());
    EXPECT_TRUE(preview.actnPage_Next->isEnabled());
    preview.actnPage_Last->trigger();
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_FALSE(preview.actnPage_Next->isEnabled());
    preview.PageEdit->setText(QStringLiteral("2"));
    preview.PageEditExit();
    EXPECT_EQ(preview.currentPage(), 2);
    {
        ScriptedDialogs dialogs;
        dialogs.expectInput(QStringLiteral("Enter page to move to:"), QStringLiteral("1"));
        preview.actnPage_GotoExecute();
    }
    EXPECT_EQ(preview.currentPage(), 1);
    preview.actnZoom_In->trigger();
    // One step of zoom in shows 110.0. The unreadable "abc" is then rejected and the zoom stays at
    // 110.
    EXPECT_EQ(preview.ZoomEdit->text(), QStringLiteral("110.0"));
    preview.ZoomEdit->setText(QStringLiteral("abc"));
    preview.ZoomEditExit();
    EXPECT_EQ(preview.zoom(), 110);

    // Saved from the preview, the snapshot reads back whole.
    {
        ScriptedDialogs dialogs;
        // The name "saved" has no extension, so the file is written as saved.ndr, which the next
        // line reads back.
        dialogs.expectFileDialog(out.file(QStringLiteral("saved")));
        preview.actnFile_SaveExecute();
    }
    EXPECT_EQ(snapshotPages(out.file(QStringLiteral("saved.ndr"))), 3);

    // A damaged file gives a message and the preview keeps what it showed.
    QFile damaged(out.file(QStringLiteral("damaged.ndr")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    QFile good(path);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    // The damaged file is the good snapshot cut to its first 200 bytes.
    damaged.write(good.readAll().left(200));
    damaged.close();
    ScriptedDialogs dialogs;
    dialogs.expectMessage(ui::MsgKind::Warning, QStringLiteral("The report snapshot file is damaged"));
    EXPECT_FALSE(preview.LoadSnapshotFile(damaged.fileName()));
    EXPECT_EQ(preview.pageCount(), 3);
}

TEST_F(PrintJobTest, PreviewOfAOnePageJob)
{
    pages = 1;
    ScriptedDialogs dialogs;
    dialogs.expectForm(QStringLiteral("FormPrintSetup"), [](QDialog& dialog) {
        auto& form = static_cast<TFormPrintSetup&>(dialog);
        form.PreviewRB->setChecked(true);
        form.bbtnOKClick();
    });
    // The status window ends with the generation; the preview follows the pilot's OK.
    dialogs.expectProgressOk(QStringLiteral("Printing Completed!"));
    dialogs.expectForm(QStringLiteral("FormPrintPreview"), [](QDialog& dialog) {
        auto& preview = static_cast<TFormPrintPreview&>(dialog);
        EXPECT_EQ(preview.pageCount(), 1);
        // A preview shown straight after a job has no file behind it, so its title has no file
        // name, and a single page disables all four navigation actions.
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("Nalvor Print Preview"));
        for (QAction* action : {preview.actnPage_First, preview.actnPage_Previous, preview.actnPage_Next,
                                preview.actnPage_Last})
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    });
    PrintReport(riAircraftRecords, data.path());
}

TEST_F(PrintJobTest, AJobThatDrawsNothingSaysSoAndOutputsNothing)
{
    pages = 0;
    // One installed printer named "Office" makes the printer destination selectable, so every
    // destination can be tried with an empty job.
    ReportSystem::printerNames = [] { return QStringList{QStringLiteral("Office")}; };
    // The destination helper takes a pointer to one of the form's radio button members and returns
    // a callback that checks that button and confirms the dialog.
    const auto destination = [](QRadioButton* TFormPrintSetup::*button) {
        return [button](QDialog& dialog) {
            auto& form = static_cast<TFormPrintSetup&>(dialog);
            (form.*button)->setChecked(true);
            form.bbtnOKClick();
        };
    };
    struct Case
    {
        const char* name;
        std::function<void(QDialog&)> choice;
        QString file;
    };
    const Case cases[] = {
        {"PDF", fileChoice(out.file(QStringLiteral("empty.pdf")), Pdf),
         out.file(QStringLiteral("empty.pdf"))},
        {"HTML", fileChoice(out.file(QStringLiteral("empty.html")), Html),
         out.file(QStringLiteral("empty.html"))},
        {"snapshot", fileChoice(out.file(QStringLiteral("empty.ndr")), Snapshot),
         out.file(QStringLiteral("empty.ndr"))},
        {"printer", destination(&TFormPrintSetup::PrinterRB), QString()},
        {"preview", destination(&TFormPrintSetup::PreviewRB), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormPrintSetup"), c.choice);
        dialogs.expectMessage(ui::MsgKind::Information, QStringLiteral("There is nothing to print"));
        PrintReport(riAircraftRecords, data.path());
        // Only the file cases have a path to check. The printer and preview cases leave it empty.
        if (!c.file.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.file));
        }
    }
}

TEST_F(PrintJobTest, TheStatusWindowEndsEveryJobWithItsOutcome)
{
    struct Case
    {
        const char* name;
        MsgResult replace; // the answer to the question about the file already there
        const char* outcome;
    } cases[] = {{"written", MsgResult::Yes, "Printing Completed!"},
                 {"not replaced", MsgResult::No, "Printing Cancelled!"}};
    const QString path = out.file(QStringLiteral("status.pdf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening the path for writing creates an empty file, so the job always asks whether to
        // replace it.
        QFile(path).open(QIODevice::WriteOnly);
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormPrintSetup"), fileChoice(path, Pdf));
        dialogs.expectMessage(ui::MsgKind::Confirmation, QStringLiteral("already exists"), c.replace);
        dialogs.expectProgressOk(QString::fromLatin1(c.outcome));
        PrintReport(riAircraftRecords, data.path());
        // Whatever the answer, the last dialog shown is the status window holding the outcome.
        ASSERT_FALSE(dialogs.shown().empty());
        const ui::ShownDialog& last = dialogs.shown().back();
        EXPECT_EQ(last.type, ui::ShownDialog::Type::Progress);
        EXPECT_EQ(last.text, QString::fromLatin1(c.outcome));
    }
}

TEST_F(PrintJobTest, CancelInTheStatusWindowStopsTheJobAtTheNextPageAndOutputsNothing)
{
    int pagesStarted = 0;
    // This page printer is registered under the name SetUp already used, so it takes over the
    // aircraft job here. It draws five pages, and pagesStarted holds the last page begun.
    registerPagePrinter(QStringLiteral("PrintAircraftRecords"),
                        [&pagesStarted](report::ReportCanvas& canvas, ReportRequest&) {
                            for (int page = 1; page <= 5; ++page) {
                                if (page > 1)
                                    canvas.newPage();
                                pagesStarted = page;
                                canvas.print(QStringLiteral("Aircraft page %1").arg(page));
                            }
                        });
    const auto preview = [](QDialog& dialog) {
        auto& form = static_cast<TFormPrintSetup&>(dialog);
        form.PreviewRB->setChecked(true);
        form.bbtnOKClick();
    };
    struct Case
    {
        const char* name;
        std::function<void(QDialog&)> choice;
        const char* cancelAt;
        int pagesStarted;
    };
    // Cancelling at "Generating Page N" means page N is never begun, so pagesStarted ends at N-1;
    // for example, page 3 gives 2. Cancelling at "Printing Page 2" comes after all five pages were
    // generated, so pagesStarted is 5.
    const Case cases[] = {
        {"PDF, generating", fileChoice(out.file(QStringLiteral("a.pdf")), Pdf), "Generating Page 3", 2},
        {"HTML, generating", fileChoice(out.file(QStringLiteral("a.html")), Html), "Generating Page 2", 1},
        {"snapshot, generating", fileChoice(out.file(QStringLiteral("a.ndr")), Snapshot), "Generating Page 2",
         1},
        {"PDF, writing the file", fileChoice(out.file(QStringLiteral("b.pdf")), Pdf), "Printing Page 2", 5},
        {"preview, generating", preview, "Generating Page 4", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pagesStarted = 0;
        ScriptedDialogs dialogs;
        dialogs.expectForm(QStringLiteral("FormPrintSetup"), c.choice);
        dialogs.expectProgressCancel(QString::fromLatin1(c.cancelAt));
        // After a cancel the status window ends with "Printing Cancelled!", and neither a preview
        // nor a message follows it.
        dialogs.expectProgressOk(QStringLiteral("Printing Cancelled!")); // and no preview, no message
        PrintReport(riAircraftRecords, data.path());
        EXPECT_EQ(pagesStarted, c.pagesStarted);
        EXPECT_TRUE(PrintAborted);
        // No file, not even a partly written one under a temporary name.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST_F(PrintJobTest, ThePreviewKeepsSaveAsOffAndItsZoomBoxShowsTheZoomInForce)
{
    TFormPrintPreview preview;
    ASSERT_TRUE(previewJob(preview, out.file(QStringLiteral("zoom.ndr"))));
    EXPECT_TRUE(preview.actnFile_Print->isEnabled());
    EXPECT_FALSE(preview.actnFile_Save->isEnabled()); // file output belongs to the output dialog

    struct Case
    {
        const char* typed;
        bool enter; // Enter, or leaving the box
        const char* shown;
    } cases[] = {{"120", true, "120.0"}, {"", true, "120.0"}, {"500", false, "400.0"},
                 {"5", true, "10.0"},    {"", false, "10.0"}, {"12.5", false, "12.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.enter ? " Enter" : " leave"));
        // Each case clears the box, types the text, then either presses Enter or sends a focus-out
        // event. Cases run in order on the same preview, so the zoom left by one case is where the
        // next one starts.
        preview.ZoomEdit->selectAll();
        QTest::keyClick(preview.ZoomEdit, Qt::Key_Delete);
        QTest::keyClicks(preview.ZoomEdit, QString::fromLatin1(c.typed));
        if (c.enter) {
            QTest::keyClick(preview.ZoomEdit, Qt::Key_Return);
        } else {
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(preview.ZoomEdit, &leave);
        }
        EXPECT_EQ(preview.ZoomEdit->text(), QString::fromLatin1(c.shown));
        // The box text has to match the zoom in force, printed with one decimal.
        EXPECT_EQ(QStringLiteral("%1").arg(preview.zoom(), 0, 'f', 1), QString::fromLatin1(c.shown));
    }
}

TEST_F(PrintJobTest, ThePageAndZoomBoxesKeepToTheRangeAndShowWhatIsInForce)
{
    TFormPrintPreview preview;
    ASSERT_TRUE(previewJob(preview, out.file(QStringLiteral("boxes.ndr")))); // three pages
    struct Case
    {
        QLineEdit* TFormPrintPreview::*box;
        int page; // in force before typing, at a zoom of 250 %
        const char* typed;
        bool enter; // Enter, or leaving the box
        const char* shown;
        int pageAfter;
        double zoomAfter;
    } cases[] = {
        {&TFormPrintPreview::PageEdit, 1, "0", true, "1", 1, 250},
        {&TFormPrintPreview::PageEdit, 3, "9", false, "3", 3, 250},
        {&TFormPrintPreview::PageEdit, 3, "30", true, "3", 3, 250}, // the box takes no second digit
        {&TFormPrintPreview::PageEdit, 2, "", true, "2", 2, 250},
        {&TFormPrintPreview::PageEdit, 2, "3", false, "3", 3, 250},
        {&TFormPrintPreview::ZoomEdit, 2, "999", true, "400.0", 2, 400},
        {&TFormPrintPreview::ZoomEdit, 2, "0", false, "10.0", 2, 10},
        {&TFormPrintPreview::ZoomEdit, 2, "5", true, "10.0", 2, 10},
        {&TFormPrintPreview::ZoomEdit, 2, "", false, "250.0", 2, 250},
    };
    for (const Case& c : cases) {
        QLineEdit* box = preview.*c.box;
        SCOPED_TRACE(box->objectName().toStdString() + " " + c.typed + (c.enter ? " Enter" : " leave"));
        preview.setPage(c.page);
        preview.setZoom(250);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        if (c.enter) {
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box, &leave);
        }
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(preview.currentPage(), c.pageAfter);
        EXPECT_EQ(preview.zoom(), c.zoomAfter);
    }
}

TEST_F(PrintJobTest, ThePreviewsFileDialogsOfferNalvorSnapshotsWhateverTheCaseOfTheExtension)
{
    const QString old = out.file(QStringLiteral("OLD.NDR"));
    printToFile(riAircraftRecords, old, Snapshot);
    TFormPrintPreview preview;
    {
        ScriptedDialogs dialogs;
        // The file dialog for opening offers an extra filter for all files; the save dialog below
        // offers only the snapshot filter.
        dialogs.expectFileDialog(old);
        preview.actnFile_OpenExecute();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].filter, QStringLiteral("Nalvor Snapshot Files (*.ndr);;All Files (*)"));
    }
    EXPECT_EQ(preview.pageCount(), 3);
    // The title shows the file name with the capitals it was typed with.
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Nalvor - [ OLD.NDR ]"));

    // A name typed with the extension in capitals is kept as typed.
    {
        ScriptedDialogs dialogs;
        dialogs.expectFileDialog(out.file(QStringLiteral("x.NDR")));
        preview.actnFile_SaveExecute();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].filter, QStringLiteral("Nalvor Snapshot Files (*.ndr)"));
    }
    EXPECT_EQ(snapshotPages(out.file(QStringLiteral("x.NDR"))), 3);
    // A name that already ends in .NDR gets no second extension. In contrast, the bare name
    // "saved" in PreviewPagesZoomAndDamagedSnapshots was given .ndr.
    EXPECT_FALSE(QFile::exists(out.file(QStringLiteral("x.NDR.ndr"))));
}

TEST_F(PrintJobTest, DestinationsSwitchedThroughTheAccessibilityInterfaceCount)
{
    ReportSystem system;
    TFormPrintSetup form(system);
    // The toggle goes through the accessibility action interface, so it reaches the destination
    // through the button's own handler rather than through a direct FileRBClick call.
    const auto toggle = [](QRadioButton* button) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(access && access->actionInterface());
        access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCoreApplication::processEvents(); // the click follows the tool's call
        EXPECT_TRUE(button->isChecked());
    };
    struct Case
    {
        QRadioButton* TFormPrintSetup::*button;
        bool fileControls;
    } cases[] = {{&TFormPrintSetup::FileRB, true}, {&TFormPrintSetup::PreviewRB, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE((form.*c.button)->objectName().toStdString());
        toggle(form.*c.button);
        EXPECT_EQ(form.editFileName->isEnabled(), c.fileControls);
        EXPECT_EQ(form.FileNameSB->isEnabled(), c.fileControls);
        EXPECT_EQ(form.cboxFormat->isEnabled(), c.fileControls);
    }
}

} // namespace
} // namespace nalvor::reports
