// SPDX-License-Identifier: GPL-3.0-or-later
// Built without the application's windows: a job's request is all the page printers read.
#include "ReportRequest.h"
#include "Catalogue.h"
#include "LogbookPages.h"
#include "TableFiles.h"
#include "db/Database.h"
#include "db/Table.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

namespace nalvor::reports {
namespace {

// Collects the text of each Text draw op on one page, in drawing order, and skips every other kind
// of op.
QStringList textsOf(const report::ReportDocument& doc, int page)
{
    QStringList texts;
    for (const report::DrawOp& op : doc.page(page).ops)
        if (op.kind == report::DrawOp::Kind::Text)
            texts << op.text;
    return texts;
}

TEST(ReportRequestTest, LogbookPagesPrintFromTheRequestAlone)
{
    test::TempDataFolder folder;
    // The table files that are not yet in the folder are created first, so that open() finds every
    // program table.
    createMissingTableFiles(folder.path(), installedTables());
    db::Database database;
    database.open(folder.path(), programTables());
    // Three logbook rows, told apart in the output by their registrations: two on 1 March (08:00
    // and 14:00) and one on 2 March.
    for (const auto& [date, dep, regist] :
         {std::tuple{"2024-03-01", "08:00", "G-EARLY"}, std::tuple{"2024-03-01", "14:00", "G-LATER"},
          std::tuple{"2024-03-02", "09:00", "G-NEXTD"}})
        database.execute(
            QStringLiteral(
                "INSERT INTO LOGBOOK1 (DATE, DEP, ARR, CAT, S_CREW, \"FROM\", \"TO\", REGIST, TYPE, "
                "CAPT, DP1, DDUR) VALUES (:date, :dep, '10:00', 'F', 1, 'EGKK', 'EGLL', :regist, 'PA28', "
                "'SELF', 60, 60)"),
            {{QStringLiteral("date"), QString::fromLatin1(date)},
             {QStringLiteral("dep"), QString::fromLatin1(dep)},
             {QStringLiteral("regist"), QString::fromLatin1(regist)}});
    // The request reads its flights through this table, in Date index order. The table must stay
    // open until PrintLogbookPages returns.
    db::Table records(&database);
    records.setTableName(QStringLiteral("LOGBOOK1"));
    records.setIndexName(QStringLiteral("Date"));
    records.open();

    ReportRequest request;
    request.id = riFlightRecordsJAR;
    request.startDate = QDate(2024, 3, 1);
    request.endDate = QDate(2024, 3, 2);
    // With a start time of 12:00 on the start date, G-EARLY (08:00) is left out of the printed
    // lines while G-LATER (14:00) is printed.
    request.startTime = QTime(12, 0);
    request.caption = QStringLiteral("Flight Records of the request");
    request.selectionCriteria = QStringLiteral("Type PA28");
    // The footer numbering starts from this value, so the single page reads "Page 7".
    request.firstPageNo = 7;
    request.records = &records;
    // The canvas gathers the pages, and finish() must run before document() is read.
    report::ReportCanvas canvas(report::PageSetup::a4(true));
    PrintLogbookPages(canvas, request);
    canvas.finish();

    ASSERT_EQ(canvas.document().pageCount(), 1);
    const QStringList texts = textsOf(canvas.document(), 0);
    EXPECT_TRUE(texts.contains(QStringLiteral("Flight Records of the request")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Selection Criteria: Type PA28")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Page 7")));
    EXPECT_FALSE(texts.contains(QStringLiteral("G-EARLY"))); // before the window's start: carried forward
    EXPECT_TRUE(texts.contains(QStringLiteral("G-LATER")));
    EXPECT_TRUE(texts.contains(QStringLiteral("G-NEXTD")));
    // PrintLogbookPages writes back into the request it is given: afterwards the start time reads
    // midnight.
    EXPECT_EQ(request.startTime, QTime(0, 0)); // the window closed in the job's own request
}

// The logbook pages draw only the reports laid out as logbook pages, and say so of any other.
TEST(ReportRequestTest, LogbookPagesRefuseAReportOfAnotherLayout)
{
    // Only the id is set and records stays unset, so the refusal must come before any record is
    // read.
    ReportRequest request;
    request.id = riAircraftRecords;
    report::ReportCanvas canvas(report::PageSetup::a4(true));
    try {
        PrintLogbookPages(canvas, request);
        // This line is reached only when the printer returns without throwing.
        ADD_FAILURE() << "printed the aircraft records as logbook pages";
    } catch (const report::ReportError& e) {
        // The message names the report by its enumerator name.
        EXPECT_EQ(e.text(), QStringLiteral("The report riAircraftRecords is not printed on logbook pages."));
    }
}

} // namespace
} // namespace nalvor::reports
