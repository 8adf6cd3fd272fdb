// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatorPages.h"

#include "Duration.h"
#include "Formats.h"
#include "LogbookPages.h"
#include "PrintJob.h"
#include "ReportIds.h"
#include "db/Dataset.h"

#include <QScopeGuard>

#include <algorithm>
#include <iterator>

using nalvor::report::BoxAll;
using nalvor::report::BoxBottom;
using nalvor::report::BoxLeft;
using nalvor::report::BoxRight;
using nalvor::report::BoxTop;
using nalvor::report::Justify;
using nalvor::report::ReportCanvas;
using nalvor::report::ReportError;
using nalvor::report::TabStop;
using nalvor::reports::ReportRequest;

namespace nalvor::reports {
namespace {

// Draws the simulator session or check pages as a boxed grid with two heading rows and one line
// per session, and the check-dates table, and registers both page printers by name. The grid's
// columns come from kSessionCells, whose summed widths are also checked against the paper before
// anything is drawn. printSession adds each session's minutes and landings into PageTotals, which
// is zeroed at the start of every page and cleared, together with the carried totals, when the job
// ends; session pages, but not check pages, end each page with PrintPageFooter. PrintCheckDates
// draws its own table and then continues the same job with the logbook pages.
constexpr double kCellMargin = 0.02;
constexpr double kRemarksWidth = 3.6;
constexpr double kCheckPagesLeft = 0.8;
// The footer's three rows need the lines a page keeps free under its sessions.
constexpr int kLinesKeptFree = 6;

// row1 and row2 are a cell's two heading lines; an empty one leaves the cell blank on that row.
struct SessionCell
{
    const char* field;
    double width;
    Justify justify;
    const char* row1;
    const char* row2;
};

// The grid of a session line, left to right; the device type and its qualification number stand
// under one heading, "Synthetic Training Device".
constexpr SessionCell kSessionCells[] = {
    {"DATE", 0.6, Justify::Center, "Date", ""},
    {"TYPE", 0.75, Justify::Left, "", "Type"},
    {"CODE", 1.3, Justify::Left, "", "Qualification No."},
    {"TEST", 1.7, Justify::Left, "Test/Practice", ""},
    {"DUR", 0.45, Justify::Center, "Total", "Time"},
    {"DLDG", 0.45, Justify::Center, "Day", "LDGs"},
    {"NLDG", 0.45, Justify::Center, "Night", "LDGs"},
    {"REMARKS", kRemarksWidth, Justify::Left, "Remarks", "and Endorsements"},
};
constexpr int kCellCount = int(std::size(kSessionCells));
// Indices of TYPE and CODE in kSessionCells; the heading rules that merge them into one group
// depend on these two cells staying adjacent.
constexpr int kDeviceType = 1;
constexpr int kQualification = 2;

// Sum of the cell widths: 0.6 + 0.75 + 1.3 + 1.7 + 3 × 0.45 + 3.6 = 9.3.
double gridWidth()
{
    double width = 0;
    for (const SessionCell& cell : kSessionCells)
        width += cell.width;
    return width;
}

// Hours and minutes or decimal hours as the request asks, with the decimal separator from Formats.
QString sessionMinutes(const ReportRequest& request, qint64 minutes)
{
    return formatDuration(Minutes(minutes),
                          request.timeInHhMm ? DurationForm::HoursMinutes : DurationForm::DecimalHours,
                          Formats().decimalSeparator);
}

// The two heading rows, bold and centred in the header's font.
void printSessionHeadings(ReportCanvas& Report)
{
    Report.setFont(QStringLiteral("Times New Roman"), 12);
    Report.setBold(true);
    for (int row = 1; row <= 2; ++row) {
        Report.clearTabs();
        for (int i = 0; i < kCellCount; ++i) {
            std::uint8_t box = BoxLeft | BoxRight;
            // Row 1 has a top rule; TYPE drops its right rule and CODE its left, so the two cells
            // read as one box for the group heading.
            if (row == 1) {
                box |= BoxTop;
                // No rule inside the group heading.
                if (i == kDeviceType)
                    box &= ~BoxRight;
                if (i == kQualification)
                    box &= ~BoxLeft;
            } else {
                // Row 2 closes every cell at the bottom and gives TYPE and CODE a top rule,
                // setting their own headings off under the group heading.
                box |= BoxBottom;
                if (i == kDeviceType || i == kQualification)
                    box |= BoxTop;
            }
            // Heading cells are all centred, whatever justification the data cell uses.
            Report.setTab(i == 0 ? double(TableLeft) : TabStop::kAfterPrevious, Justify::Center,
                          kSessionCells[i].width, kCellMargin, box);
        }
        for (const SessionCell& cell : kSessionCells)
            Report.printTab(QString::fromLatin1(row == 1 ? cell.row1 : cell.row2));
        if (row == 1)
            Report.printCenter(QStringLiteral("Synthetic Training Device"), double(TableLeft) + 1.65);
        Report.newLine();
    }
    Report.clearTabs();
    Report.setBold(false);
}

// Data tabs use each cell's own justification and a full box.
void setSessionTabs(ReportCanvas& Report)
{
    Report.clearTabs();
    for (int i = 0; i < kCellCount; ++i)
        Report.setTab(i == 0 ? double(TableLeft) : TabStop::kAfterPrevious, kSessionCells[i].justify,
                      kSessionCells[i].width, kCellMargin, BoxAll);
}

void printSession(ReportCanvas& Report, const ReportRequest& request, const db::Dataset& ds)
{
    const qint64 minutes = ds.value(QStringLiteral("DUR")).toLongLong();
    const qint64 day = ds.value(QStringLiteral("DLDG")).toLongLong();
    const qint64 night = ds.value(QStringLiteral("NLDG")).toLongLong();
    Report.printTab(Formats().formatDate(ds.value(QStringLiteral("DATE")).toDate()));
    Report.printTab(ds.value(QStringLiteral("TYPE")).toString());
    Report.printTab(ds.value(QStringLiteral("CODE")).toString());
    Report.printTab(ds.value(QStringLiteral("TEST")).toString());
    Report.printTab(sessionMinutes(request, minutes));
    // Zero landings leave the cell blank, while the time is printed even when it is zero.
    Report.printTab(day > 0 ? QString::number(day) : QString());
    Report.printTab(night > 0 ? QString::number(night) : QString());
    Report.printTab(ds.value(QStringLiteral("REMARKS")).toString());
    Report.newLine();
    // Indices 1 to 3 take the page's minutes, day landings and night landings; index 0 is not
    // touched here.
    PageTotals[1] += minutes;
    PageTotals[2] += day;
    PageTotals[3] += night;
}

} // namespace
} // namespace nalvor::reports

void PrintSimulatorRecords(ReportCanvas& Report, ReportRequest& request)
{
    using namespace nalvor;
    using namespace nalvor::reports;
    // riSimulatorCheckRecords selects the check list, the fixed left position and no footer; any
    // other id prints the sessions.
    const bool checks = request.id == riSimulatorCheckRecords;
    db::Dataset* sessions = checks ? request.simulatorChecks : request.sessions;
    if (!sessions)
        throw ReportError(QStringLiteral("The simulator records are not open."));
    // What the footers carried is the job's own: nothing of it is left for the next job.
    const auto clearTotals = qScopeGuard([&request] {
        PageTotals = {};
        request.broughtForward = {};
    });
    // Check pages start from the fixed 0.8 rather than the request's margin.
    TableLeft = printableLeft(Report, checks ? kCheckPagesLeft : request.leftMargin);
    RemarksWidth = float(kRemarksWidth);
    // A negative right waste counts as zero.
    const double rightEdge = Report.pageWidth() - std::max(Report.rightWaste(), 0.0);
    // With TableLeft at 1.0 the grid ends at 10.3, so the paper's right edge must reach that far;
    // the small tolerance absorbs rounding in the summed widths. The message shows the margin in
    // centimetres, e.g. 1.0 as 2.54.
    if (double(TableLeft) + gridWidth() > rightEdge + 1e-9)
        throw ReportError(QStringLiteral("A left margin of %1 cm pushes the simulator records off this "
                                         "paper. Please choose a smaller left margin.")
                              .arg(double(TableLeft) * 2.54, 0, 'f', 2));

    if (!sessions->isOpen())
        sessions->open();
    // The cursor is reset to the first session, so every job starts from the top.
    sessions->first();
    // An empty dataset never enters the loop, so no page is begun and no footer printed; on the
    // first page a new page is taken only when the canvas already has drawing on it.
    for (bool firstPage = true; !sessions->eof(); firstPage = false) {
        // A page is begun only for a session to print on it.
        if (!firstPage || Report.pageDrawn())
            Report.newPage();
        Report.setLineHeightFromFont();
        PrintPageHeader(Report, request);
        printSessionHeadings(Report);
        Report.setFont(QStringLiteral("Times New Roman"), 9);
        Report.setBold(false);
        Report.setLineHeightFromFont();
        // Totals restart on every page, before its first session.
        PageTotals = {};
        setSessionTabs(Report);
        // The cursor moves only after a session is printed, so a session that does not fit opens
        // the next page.
        while (Report.linesLeft() > kLinesKeptFree && !sessions->eof()) {
            printSession(Report, request, *sessions);
            sessions->next();
        }
        Report.clearTabs();
        if (!checks)
            PrintPageFooter(Report, request, request.broughtForward, 11, 13);
    }
    Report.setLineHeightFromFont();
}

namespace nalvor::reports {
namespace {

constexpr double kCheckDatesLeft = 4.54;
// The three column widths 0.8 + 0.9 + 0.9 make up this width, which the closing rule under each
// page's rows spans.
constexpr double kCheckDatesWidth = 2.6;

// Heading cells are boxed on all sides and centred; body cells get left, right and top rules only,
// so each row's top rule separates it from the row above and the rule printed after the last row
// closes the table.
void setCheckDateTabs(ReportCanvas& Report, bool heading)
{
    Report.clearTabs();
    if (heading) {
        Report.setTab(kCheckDatesLeft, Justify::Center, 0.8, kCellMargin, BoxAll);
        Report.setTab(TabStop::kAfterPrevious, Justify::Center, 0.9, 0, BoxAll);
        Report.setTab(TabStop::kAfterPrevious, Justify::Center, 0.9, 0, BoxAll);
        return;
    }
    Report.setTab(kCheckDatesLeft, Justify::Left, 0.8, kCellMargin, BoxLeft | BoxRight | BoxTop);
    Report.setTab(TabStop::kAfterPrevious, Justify::Center, 0.9, 0, BoxLeft | BoxRight | BoxTop);
    Report.setTab(TabStop::kAfterPrevious, Justify::Center, 0.9, 0, BoxLeft | BoxRight | BoxTop);
}

// A date value is used as is; any other value is parsed as ISO text.
QString checkDateText(const QVariant& value)
{
    const QDate date = value.metaType().id() == QMetaType::QDate
                           ? value.toDate()
                           : QDate::fromString(value.toString(), Qt::ISODate);
    return Formats().formatDate(date);
}

} // namespace
} // namespace nalvor::reports

void PrintCheckDates(ReportCanvas& Report, ReportRequest& request)
{
    using namespace nalvor;
    using namespace nalvor::reports;
    db::Dataset* types = request.checkDates;
    if (!types)
        throw ReportError(QStringLiteral("The check dates are not open."));
    if (!types->isOpen())
        types->open();
    // Every print lists all types, and the window stays on the row it showed.
    const int shownRow = types->currentRow();
    // The row is restored only while it still exists; e.g. a shownRow of -1, when no row was
    // current, is left alone.
    const auto backToShownRow = qScopeGuard([types, shownRow] {
        if (shownRow >= 0 && shownRow < types->recordCount())
            types->setCurrentRow(shownRow);
    });
    types->first();
    // Unlike the session pages, the first page is drawn on whatever page the canvas is on.
    for (bool firstPage = true; !types->eof(); firstPage = false) {
        if (!firstPage)
            Report.newPage();
        Report.setLineHeightFromFont();
        PrintPageHeader(Report, request);
        Report.setFont(QStringLiteral("Times New Roman"), 12);
        Report.setBold(true);
        setCheckDateTabs(Report, true);
        Report.printTab(QStringLiteral("Type"));
        Report.printTab(QStringLiteral("Last Flight"));
        Report.printTab(QStringLiteral("Last Check"));
        Report.newLine();
        Report.setFont(QStringLiteral("Times New Roman"), 9);
        Report.setBold(false);
        Report.setLineHeightFromFont();
        setCheckDateTabs(Report, false);
        while (Report.linesLeft() > 2 && !types->eof()) {
            Report.printTab(types->value(QStringLiteral("type")).toString());
            Report.printTab(checkDateText(types->value(QStringLiteral("LFLIGHT"))));
            Report.printTab(checkDateText(types->value(QStringLiteral("LCHECK"))));
            Report.newLine();
            types->next();
        }
        PrintTableRule(Report, -1, kCheckDatesLeft, kCheckDatesWidth);
    }
    // The request's id is switched here and not restored by this function.
    request.id = riCheckFlightRecords;
    PrintLogbookPages(Report, request);
}

void RegisterSimulatorPagePrinters()
{
    // Each printer is wrapped in a lambda taking the canvas and the request.
    nalvor::reports::registerPagePrinter(
        QStringLiteral("PrintSimulatorRecords"),
        [](ReportCanvas& canvas, ReportRequest& request) { PrintSimulatorRecords(canvas, request); });
    nalvor::reports::registerPagePrinter(
        QStringLiteral("PrintCheckDates"),
        [](ReportCanvas& canvas, ReportRequest& request) { PrintCheckDates(canvas, request); });
}
