// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoutePages.h"

#include "Formats.h"
#include "LogbookPages.h"
#include "PrintJob.h"
#include "ReferencePages.h"
#include "db/Dataset.h"

#include <QPointF>

#include <cmath>

using nalvor::report::BoxAll;
using nalvor::report::BoxBottom;
using nalvor::report::BoxLeft;
using nalvor::report::BoxRight;
using nalvor::report::BoxTop;
using nalvor::report::Justify;
using nalvor::report::ReportCanvas;
using nalvor::report::TabStop;
using nalvor::reports::ReportRequest;

namespace {

// Draws the routes or destinations list and the sheets of blank stamps on the report canvas, and
// registers these three page printers by name. PrintRoutes builds its columns for the request's id
// and hands a header callback and a row callback, with the table's left edge and width, to
// printRecordPages together with the request's list records. The two stamp printers compute the
// top-left corner of every stamp on a sheet and pass them to printStamps, which draws each stamp
// from stampLines as one framed column and then restores the canvas settings it changed.
constexpr double kStampLine = 0.02;
constexpr double kStampFontSize = 10;
constexpr double kStampTextMargin = 0.09;

// A line wider than width is printed a tenth of a point smaller at a time until it fits, so that it
// keeps its end rather than being cut at the frame.
void fitFontToWidth(ReportCanvas& Report, const QString& text, double width)
{
    // Each step lowers the size by a tenth, rounded to tenths, e.g. 10 to 9.9 to 9.8; the loop
    // stops once the size reaches 1, so a line still too wide at that size is printed as it is.
    while (Report.textWidth(text) > width && Report.font().size > 1)
        Report.setFontSize(std::round(Report.font().size * 10 - 1) / 10);
}

// Takes either a date value or text in ISO form, and formats both the same way.
QString lastFlightText(const QVariant& value)
{
    const QDate date = value.metaType().id() == QMetaType::QDate
                           ? value.toDate()
                           : QDate::fromString(value.toString(), Qt::ISODate);
    return nalvor::Formats().formatDate(date);
}

// One sheet of stamps, each a single framed column of lines at its top-left corner.
void printStamps(ReportCanvas& Report, ReportRequest& request, const std::vector<QPointF>& corners,
                 double width)
{
    // The page header is drawn once per sheet, before the stamp font is set.
    PrintPageHeader(Report, request);
    Report.setFont(QStringLiteral("Arial"), kStampFontSize);
    // Every line is as high as a line of the stamp's font, whatever size a long line is printed in.
    Report.setLineHeightFromFont();
    // Lines per inch is the reciprocal of the line height, e.g. a 0.2 inch line gives 5, so the
    // canvas's line stepping matches the stamp font.
    Report.setLinesPerInch(1 / Report.lineHeight());
    Report.setTabLineWidth(kStampLine);
    const QStringList lines = nalvor::reports::stampLines(request.id);
    for (const QPointF& corner : corners) {
        Report.gotoXY(corner.x(), corner.y());
        for (int i = 0; i < lines.size(); ++i) {
            // Left and right rules on every line, a top rule on the first and a bottom rule on the
            // last: together the cells form one frame around the stamp.
            std::uint8_t box = BoxLeft | BoxRight;
            if (i == 0)
                box |= BoxTop;
            if (i == lines.size() - 1)
                box |= BoxBottom;
            Report.clearTabs();
            Report.setTab(corner.x(), Justify::Center, width, kStampTextMargin, box);
            // The title is centred and the body left-aligned, whatever the tab's own Center
            // justification says.
            Report.setJustifyOverride(i == 0 ? Justify::Center : Justify::Left);
            // The size is reset for every line because fitFontToWidth may have shrunk it for the
            // line before.
            Report.setFontSize(kStampFontSize);
            Report.setBold(i == 0);
            Report.setUnderline(i == 0);
            fitFontToWidth(Report, lines[i], width - 2 * kStampTextMargin);
            Report.printTab(lines[i]);
            // Goes back to the stamp's left edge one line height lower, so every line of this
            // stamp starts at the corner's x.
            Report.gotoXY(corner.x(), Report.yPos() + Report.lineHeight());
        }
    }
    // Restores justification, size, style, line height, rule width and tabs so that later drawing
    // on the canvas does not inherit the stamp settings.
    Report.setJustifyOverride(std::nullopt);
    Report.setFontSize(kStampFontSize);
    Report.setBold(false);
    Report.setUnderline(false);
    Report.setLineHeightFromFont();
    Report.setTabLineWidth(nalvor::report::kHairline);
    Report.clearTabs();
}

} // namespace

namespace nalvor::reports {

QStringList stampLines(TReportId id)
{
    if (id == riBiennialReviewStamps)
        return {
            QStringLiteral("BIENNIAL FLIGHT REVIEW"),
            QString(),
            QStringLiteral(
                "Mr............................. holder of pilot certificate #........................"),
            QStringLiteral("has  satisfactorily  completed the ground  and flight  parts of the"),
            QStringLiteral("biennial flight review required by FAR 61.56 on.........................."),
            QStringLiteral("signed.........................(name and number) CFII exp..................."),
            QString()};
    if (id == riDualCheckStamps)
        return {QStringLiteral("DUAL CHECK"),
                QString(),
                QStringLiteral("This certifies  that...................................(Name)"),
                QStringLiteral("successfully      completed      a     dual    check"),
                QStringLiteral("on......................(type)  on........................(date)"),
                QStringLiteral("which   is  valid  for   a   period  not   exceeding"),
                QStringLiteral("six  months."),
                QStringLiteral("Signed......................................(Instructor/Date)"),
                QString(),
                QString()};
    // Any id other than the two checked above gets the logbook certification stamp; the empty
    // strings are blank framed lines, one under the title and two at the end inside the frame.
    return {QStringLiteral("LOGBOOK CERTIFICATION"),
            QString(),
            QStringLiteral("The flying experience of...........................(Pilot)"),
            QStringLiteral("as shown in the Logbook up to..................(date)"),
            QStringLiteral("is     certified    as    being    a   correct    record."),
            QStringLiteral("signed.....................................(CFI/Deputy CFI)"),
            QStringLiteral(".........................(date)"),
            QString(),
            QString()};
}

} // namespace nalvor::reports

void PrintRoutes(ReportCanvas& Report, ReportRequest& request)
{
    // Without a record list nothing is drawn.
    if (!request.listRecords)
        return;
    nalvor::db::Dataset& query = *request.listRecords;
    // Any id other than riRoutes gets the single-column destinations layout.
    const bool routes = request.id == riRoutes;
    struct Column
    {
        QString heading;
        double width;
        Justify justify;
    };
    std::vector<Column> columns;
    if (routes)
        columns = {{QStringLiteral("From"), 1.55, Justify::Left},
                   {QStringLiteral("To"), 1.55, Justify::Left}};
    else
        columns = {{QStringLiteral("Destination"), 1.55, Justify::Left}};
    columns.push_back({QStringLiteral("No. of Flights"), 1.0, Justify::Center});
    columns.push_back({QStringLiteral("Last Flight"), 1.0, Justify::Center});
    const double left = routes ? 1.6 : 2.43;
    // The rule spans the sum of the column widths: 1.55 + 1.55 + 1.0 + 1.0 = 5.1 for routes, 1.55
    // + 1.0 + 1.0 = 3.55 for destinations.
    const double ruleWidth = routes ? 5.1 : 3.55;
    // The first column starts at left and each later one butts against the one before; every cell
    // is boxed on all sides with a 0.02 margin.
    const auto setStops = [&] {
        Report.clearTabs();
        for (size_t i = 0; i < columns.size(); ++i)
            Report.setTab(i == 0 ? left : TabStop::kAfterPrevious, columns[i].justify, columns[i].width, 0.02,
                          BoxAll);
    };

    // Fields are read by position: fields 0 to last-1 print as text and field last is the
    // last-flight date, e.g. field 3 for routes and field 2 for destinations.
    const int last = int(columns.size()) - 1;
    nalvor::reports::printRecordPages(
        Report, request, query,
        [&] {
            // The header callback sets the stops and the bold 12-point heading font itself, and
            // leaves the 10-point plain font in place for the rows that follow.
            Report.setLineHeightFromFont();
            setStops();
            Report.setFont(QStringLiteral("Times New Roman"), 12);
            Report.setBold(true);
            Report.setJustifyOverride(Justify::Center);
            for (const Column& column : columns)
                Report.printTab(column.heading);
            Report.newLine();
            Report.setJustifyOverride(std::nullopt);
            Report.setFont(QStringLiteral("Times New Roman"), 10);
            Report.setBold(false);
        },
        [&](nalvor::db::Dataset& row) {
            for (int field = 0; field < last; ++field)
                Report.printTab(row.value(field).toString());
            Report.printTab(lastFlightText(row.value(last)));
        },
        left, ruleWidth);
}

void PrintReviewStamps(ReportCanvas& Report, ReportRequest& request)
{
    std::vector<QPointF> corners;
    // Two columns at x 1.3 and 6.3 and three rows at y 1.5, 3.5 and 5.5; e.g. i = 3 lands at (6.3,
    // 3.5).
    for (int i = 0; i < 6; ++i)
        corners.emplace_back(i % 2 == 0 ? 1.3 : 6.3, 1.5 + 2.0 * (i / 2));
    printStamps(Report, request, corners, 4.1);
}

void PrintCertificationStamps(ReportCanvas& Report, ReportRequest& request)
{
    std::vector<QPointF> corners;
    const double lefts[] = {0.5, 4.1, 7.7};
    // Three columns by three rows; e.g. i = 5 lands at lefts[2] = 7.7, y = 1.5 + 2.0 = 3.5.
    for (int i = 0; i < 9; ++i)
        corners.emplace_back(lefts[i % 3], 1.5 + 2.0 * (i / 3));
    printStamps(Report, request, corners, 3.1);
}

void RegisterRoutePagePrinters()
{
    using nalvor::reports::registerPagePrinter;
    registerPagePrinter(QStringLiteral("PrintRoutes"), PrintRoutes);
    registerPagePrinter(QStringLiteral("PrintReviewStamps"), PrintReviewStamps);
    registerPagePrinter(QStringLiteral("PrintCertificationStamps"), PrintCertificationStamps);
}
