// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReferencePages.h"

#include "Duration.h"
#include "Formats.h"
#include "LogbookPages.h"
#include "PrintJob.h"
#include "db/Table.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>

using nalvor::report::BoxAll;
using nalvor::report::BoxBottom;
using nalvor::report::BoxLeft;
using nalvor::report::BoxNone;
using nalvor::report::BoxRight;
using nalvor::report::BoxTop;
using nalvor::report::Justify;
using nalvor::report::ReportCanvas;
using nalvor::report::TabStop;
using nalvor::reports::ReportRequest;

namespace {

constexpr double kAfter = TabStop::kAfterPrevious;
// Thickness of each table rule in inches; PrintTableRule takes a positive width as inches and -1
// as a hairline.
constexpr double kRule = 0.01;

// One tab stop of a row, in inches; margin is passed to setTab unchanged.
struct Stop
{
    double left; // kAfter: right after the previous stop
    double width;
    Justify justify;
    double margin;
};

// Sets the stops of one row, each with the box sides that boxOf gives for its index.
template <typename BoxOf> void setRow(ReportCanvas& Report, const std::vector<Stop>& stops, BoxOf boxOf)
{
    // Clearing first leaves the row with exactly these stops, in this order.
    Report.clearTabs();
    for (int i = 0; i < int(stops.size()); ++i) {
        const Stop& s = stops[size_t(i)];
        Report.setTab(s.left, s.justify, s.width, s.margin, boxOf(i));
    }
}

// Every stop gets the same sides, all four unless box says otherwise.
void setRow(ReportCanvas& Report, const std::vector<Stop>& stops, std::uint8_t box = BoxAll)
{
    setRow(Report, stops, [box](int) { return box; });
}

// Prints the texts into the row's stops in order, then starts the next line.
void printRow(ReportCanvas& Report, const QStringList& texts)
{
    for (const QString& text : texts)
        Report.printTab(text);
    Report.newLine();
}

void setFont(ReportCanvas& Report, double size, bool bold)
{
    Report.setFont(QStringLiteral("Times New Roman"), size);
    Report.setBold(bold);
}

// A heading row of bold, centred texts.
void printHeadings(ReportCanvas& Report, const QStringList& texts)
{
    setFont(Report, 12, true);
    Report.setJustifyOverride(Justify::Center);
    printRow(Report, texts);
    // Lifting the override lets later rows use each stop's own justification.
    Report.setJustifyOverride(std::nullopt);
}

// ---- the pilot's data ------------------------------------------------------------------------------

class PilotDataPage
{
public:
    // Holds the canvas and request by reference for one print call.
    PilotDataPage(ReportCanvas& report, ReportRequest& request) : m_report(report), m_request(request) {}

    void print()
    {
        PrintPageHeader(m_report, m_request);
        // The body starts 1.5 inches down, and the cursor is put there at the left margin.
        m_report.setBodyTop(1.5);
        m_report.gotoXY(m_report.marginLeft(), 1.5);
        printAddresses();
        printLicences(0);
        // The non-JAR licences get a page of their own, with its own header, only when the request
        // carries a non-JAR licence text.
        if (!m_request.nonJarLicence.isEmpty()) {
            m_report.newPage();
            PrintPageHeader(m_report, m_request);
            printLicences(50);
        }
    }

private:
    // Control texts are looked up by lower-cased name, so "Label30" and "label30" find the same
    // text.
    QString text(const QString& name) const { return m_request.controlTexts.value(name.toLower()); }
    // ("DBEdit", 37) looks up "dbedit37".
    QString text(const char* prefix, int number) const
    {
        return text(QString::fromLatin1(prefix) + QString::number(number));
    }

    // Three columns from 0.6 inches: labels, then the pilot's and the employer's address. Row n
    // prints Label n, DBEdit n and DBEdit n + 7, so rows 30 to 36 read the pilot's edits 30 to 36
    // and the employer's 37 to 43.
    void printAddresses()
    {
        const std::vector<Stop> stops{{0.6, 0.9, Justify::Left, 0.02},
                                      {kAfter, 3.0, Justify::Left, 0},
                                      {kAfter, 3.0, Justify::Left, 0}};
        setFont(m_report, 12, true);
        // The empty corner cell has only its right and bottom sides, so no box frames it.
        setRow(m_report, stops, [](int i) { return std::uint8_t(i == 0 ? BoxRight | BoxBottom : BoxAll); });
        printHeadings(m_report,
                      {QString(), QStringLiteral("Pilot's Address"), QStringLiteral("Employer's Address")});
        setRow(m_report, stops);
        for (int n = 30; n <= 36; ++n) {
            m_report.setBold(true);
            m_report.printTab(text("Label", n));
            m_report.setBold(false);
            m_report.printTab(text("DBEdit", n));
            m_report.printTab(text("DBEdit", n + 7));
            m_report.newLine();
        }
        // The rule spans 0.9 + 3.0 + 3.0 = 6.9 inches from 0.6, the width of the three columns.
        PrintTableRule(m_report, kRule, 0.6, 6.9);
        m_report.newLine();
        m_report.newLine();
    }

    // Offset 0 prints the JAR block, offset 50 the non-JAR one from controls numbered 50 higher.
    // Rows 1 and 2 join the Label and DBEdit texts, rows 3 to 7 print only the label, and the
    // non-JAR block leaves out rows 4 and 6. Each row's date comes from the wwDate of its own
    // number: non-JAR row 3 reads label53 and wwDate53.
    void printLicences(int offset)
    {
        const bool jar = offset == 0;
        m_report.setFont(QStringLiteral("Arial"), 16);
        m_report.setBold(false);
        m_report.setUnderline(true);
        m_report.printCenter(jar ? QStringLiteral("European JAR Licences/Ratings")
                                 : QStringLiteral("Non-JAR Licences/Ratings"),
                             m_report.pageWidth() / 2);
        m_report.setUnderline(false);
        setFont(m_report, 12, true);
        m_report.newLine();
        m_report.newLine();

        setRow(m_report, {{2.4, 2.5, Justify::Left, 0}, {kAfter, 1.1, Justify::Center, 0.02}});
        printHeadings(m_report, {QStringLiteral("Licence/Rating"), QStringLiteral("Expiry Date")});
        const auto row = [this](const QString& name, int picker) {
            setFont(m_report, 12, true);
            m_report.printTab(name);
            m_report.setBold(false);
            m_report.printTab(text("wwDate", picker));
            m_report.newLine();
        };
        for (int n = 1; n <= 2; ++n)
            row(text("Label", n + offset) + u' ' + text("DBEdit", n + offset), n + offset);
        for (int n = 3; n <= 7; ++n) {
            if (!jar && (n == 4 || n == 6))
                continue;
            QString name = text("Label", n + offset);
            if (jar && n == 6)
                name += QStringLiteral(" (Issue date)");
            row(name, n + offset);
        }
        // 2.5 + 1.1 = 3.6 inches from 2.4 covers both columns.
        PrintTableRule(m_report, kRule, 2.4, 3.6);
        for (int i = 0; i < 3; ++i)
            m_report.newLine();

        printTypeRatings(offset);
    }

    // Four 1.5-inch columns from 1.0 inch, the type and three dates, 6.0 inches in all as the
    // closing rule spans.
    void printTypeRatings(int offset)
    {
        const std::vector<Stop> stops{{1.0, 1.5, Justify::Left, 0.02},
                                      {kAfter, 1.5, Justify::Center, 0.02},
                                      {kAfter, 1.5, Justify::Center, 0.02},
                                      {kAfter, 1.5, Justify::Center, 0.02}};
        setFont(m_report, 12, true);
        m_report.setJustifyOverride(Justify::Center);
        // One box over the three date columns, its title in the middle one.
        setRow(m_report, stops, [](int i) {
            if (i == 0)
                return std::uint8_t(BoxLeft | BoxRight | BoxTop);
            return std::uint8_t(BoxTop | BoxBottom | (i == 3 ? BoxRight : BoxNone));
        });
        printRow(m_report,
                 {QStringLiteral("A/C Type"), QString(), QStringLiteral("Expiry Dates"), QString()});
        m_report.setJustifyOverride(std::nullopt);
        setRow(m_report, stops, [](int i) {
            return std::uint8_t(i == 0 ? BoxLeft | BoxRight | BoxBottom : BoxRight | BoxBottom);
        });
        // The second header row takes its three date column titles from DBEdit 3 to 5 of the
        // block.
        printRow(m_report, {QString(), text("DBEdit", 3 + offset), text("DBEdit", 4 + offset),
                            text("DBEdit", 5 + offset)});
        setFont(m_report, 12, false);
        setRow(m_report, stops);
        for (int k = 0; k < 5; ++k) {
            // Row k reads the type from DBEdit m and its dates from wwDate m to m + 2, with m = 11
            // + 3k + offset. For JAR, k = 0 gives 11 to 13 and k = 4 gives 23 to 25; for non-JAR
            // the rows use 61 to 75.
            const int m = 11 + 3 * k + offset;
            printRow(m_report,
                     {text("DBEdit", m), text("wwDate", m), text("wwDate", m + 1), text("wwDate", m + 2)});
        }
        PrintTableRule(m_report, kRule, 1.0, 6.0);
    }

    ReportCanvas& m_report;
    ReportRequest& m_request;
};

// ---- the lists -------------------------------------------------------------------------------------

// A list page's column headings in bold, then the body font of its rows.
void printListHeadings(ReportCanvas& Report, const std::vector<Stop>& stops, const QStringList& headings)
{
    setRow(Report, stops);
    printHeadings(Report, headings);
    // Rows print in regular 10-point text after the bold 12-point headings.
    setFont(Report, 10, false);
}

// Empty for a null value. A Float field prints in its shortest exact form, so 2.5 gives "2.5" and
// 120.0 gives "120"; any other type goes through QVariant's toString.
QString fieldText(const nalvor::db::Dataset& table, int index)
{
    const QVariant value = table.value(index);
    if (value.isNull())
        return {};
    if (table.fieldDef(index).type == nalvor::db::FieldType::Float)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.toString();
}

QString fieldText(const nalvor::db::Dataset& table, const QString& name)
{
    return fieldText(table, table.fieldIndex(name));
}

} // namespace

void PrintPilotData(ReportCanvas& Report, ReportRequest& request)
{
    // The line height follows the canvas's current font before the first line is placed.
    Report.setLineHeightFromFont();
    PilotDataPage(Report, request).print();
}

void PrintAircraftRecords(ReportCanvas& Report, ReportRequest& request)
{
    // Without a record list no page is printed.
    if (!request.listRecords)
        return;
    Report.setLineHeightFromFont();
    // Seven columns from 0.75 inches, 6.6 inches wide in all, the span of the closing rule.
    const std::vector<Stop> stops{{0.75, 0.7, Justify::Left, 0.02},     {kAfter, 0.9, Justify::Left, 0.02},
                                  {kAfter, 0.4, Justify::Center, 0.02}, {kAfter, 1.55, Justify::Left, 0.02},
                                  {kAfter, 1.55, Justify::Left, 0.02},  {kAfter, 0.9, Justify::Right, 0.02},
                                  {kAfter, 0.6, Justify::Right, 0.02}};
    const QStringList headings{QStringLiteral("Regn"),    QStringLiteral("Type"),
                               QStringLiteral("CAT"),     QStringLiteral("Departure"),
                               QStringLiteral("Arrival"), QStringLiteral("Cost/Hr"),
                               QStringLiteral("Hours")};
    // HOURS is read as a count of minutes and printed in the request's form.
    const nalvor::DurationForm form =
        request.timeInHhMm ? nalvor::DurationForm::HoursMinutes : nalvor::DurationForm::DecimalHours;
    nalvor::reports::printRecordPages(
        Report, request, *request.listRecords, [&] { printListHeadings(Report, stops, headings); },
        [&](nalvor::db::Dataset& t) {
            for (const char* field : {"REGIST", "TYPE", "CAT", "FROM", "TO"})
                Report.printTab(fieldText(t, QString::fromLatin1(field)));
            Report.printTab(nalvor::Formats().formatCurrency(t.value(QStringLiteral("COST_HR")).toDouble()));
            Report.printTab(
                nalvor::formatDuration(nalvor::Minutes(t.value(QStringLiteral("HOURS")).toLongLong()), form,
                                       nalvor::Formats().decimalSeparator));
        },
        0.75, 6.6);
}

namespace nalvor::reports {

// Prints the table from its first record, a page at a time. Each page gets the page header, the
// headings and records while more than two lines remain, then a closing rule. A new page starts
// only between pages; an empty table prints no page, and the table is left at its end.
void printRecordPages(ReportCanvas& Report, ReportRequest& request, db::Dataset& table,
                      const std::function<void()>& printHeadings,
                      const std::function<void(db::Dataset&)>& printRecord, double ruleLeft, double ruleWidth)
{
    table.first();
    bool firstPage = true;
    while (!table.eof()) {
        if (!firstPage)
            Report.newPage();
        firstPage = false;
        PrintPageHeader(Report, request);
        printHeadings();
        while (Report.linesLeft() > 2 && !table.eof()) {
            printRecord(table);
            Report.newLine();
            table.next();
        }
        PrintTableRule(Report, kRule, ruleLeft, ruleWidth);
    }
}

// The table starts at 0.295 inch, or 0.01 inch inside a wider left waste, and must end 0.01 inch
// inside the right waste and at least 0.05 inch from the edge. On 11-inch paper with no waste it
// fits at scale 1. With 0.25 inch waste each side, rightmost is 10.74, left is 0.26 and the scale
// is 10.48 / 10.6 ≈ 0.989.
PerformanceTablePlace performanceTablePlace(double pageWidth, double leftWaste, double rightWaste)
{
    // 0.7 + 0.9 for the first two columns, then 8 × 0.6 and 12 × 0.35: 1.6 + 4.8 + 4.2.
    constexpr double kWidth = 10.6;
    const double leftmost = leftWaste > 0.295 ? leftWaste + 0.01 : 0.295;
    const double rightmost = pageWidth - std::max(rightWaste + 0.01, 0.05);
    if (leftmost + kWidth <= rightmost)
        return {leftmost, 1};
    // Move left as far as the printer lets it, then narrow what still does not fit.
    const double floor = leftWaste + 0.01;
    const double left = std::max(floor, rightmost - kWidth);
    return {left, std::min(1.0, (rightmost - left) / kWidth)};
}

} // namespace nalvor::reports

void PrintAircraftPerformance(ReportCanvas& Report, ReportRequest& request)
{
    // Without a database there is nothing to open, and no page is printed.
    if (!request.database)
        return;
    // Records come from Logbook3 in the order of its Regist index.
    nalvor::db::Table table(request.database);
    table.setTableName(QStringLiteral("Logbook3"));
    table.setIndexName(QStringLiteral("Regist"));
    table.open();
    Report.setLineHeightFromFont();
    const auto place =
        nalvor::reports::performanceTablePlace(Report.pageWidth(), Report.leftWaste(), Report.rightWaste());
    // The shared grid left edge follows the placed table.
    TableLeft = float(place.left);
    const double k = place.scale;
    // Every width is scaled by the placement's factor, so the 22 columns keep their proportions
    // when the table is narrowed.
    std::vector<Stop> stops{{place.left, 0.7 * k, Justify::Left, 0.02},
                            {kAfter, 0.9 * k, Justify::Left, 0.02}};
    for (int i = 0; i < 8; ++i)
        stops.push_back({kAfter, 0.6 * k, Justify::Center, 0});
    for (int i = 0; i < 12; ++i)
        stops.push_back({kAfter, 0.35 * k, Justify::Center, 0});

    // Each column's heading over three lines, boxed as one.
    const QStringList rows[3] = {
        {QStringLiteral("Regn"), QStringLiteral("Type"), QStringLiteral("Empty"), QStringLiteral("ZFW"),
         QStringLiteral("MTOW"), QStringLiteral("MLW"),  QStringLiteral("MFW"),   QStringLiteral("Max"),
         QStringLiteral("Fuel"), QStringLiteral("Fuel"), QStringLiteral("Vr"),    QStringLiteral("Vx"),
         QStringLiteral("Vy"),   QStringLiteral("Vno"),  QStringLiteral("Vne"),   QStringLiteral("Va"),
         QStringLiteral("Vmc"),  QStringLiteral("Vsi"),  QStringLiteral("Vso"),   QStringLiteral("Vfe"),
         QStringLiteral("Vapp"), QStringLiteral("Vat")},
        {QString(), QString(), QStringLiteral("Weight"), QString(), QString(), QString(), QString(),
         QStringLiteral("Fuel"), QStringLiteral("Flow"), QStringLiteral("Flow")},
        {QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
         QStringLiteral("Climb"), QStringLiteral("Cruise")}};
    // The first line closes the top, the middle line only the sides and the last line the bottom,
    // so the three lines of a column join into one box.
    const std::uint8_t rowBoxes[3] = {BoxLeft | BoxRight | BoxTop, BoxLeft | BoxRight,
                                      BoxLeft | BoxRight | BoxBottom};

    const auto printHeadingRows = [&] {
        setFont(Report, 12, true);
        Report.setJustifyOverride(Justify::Center);
        for (int r = 0; r < 3; ++r) {
            setRow(Report, stops, rowBoxes[r]);
            QStringList texts = rows[r];
            // The second and third lines name only the first ten columns; blanks pad them out to
            // the 22 stops.
            while (texts.size() < int(stops.size()))
                texts.append(QString());
            printRow(Report, texts);
        }
        Report.setJustifyOverride(std::nullopt);
        setFont(Report, 10, false);
        // Records use regular 10-point text in fully boxed cells.
        setRow(Report, stops);
    };
    nalvor::reports::printRecordPages(
        Report, request, table, printHeadingRows,
        [&](nalvor::db::Dataset& t) {
            // The units (positions 2 and 3) are not printed.
            for (int field : {0, 1})
                Report.printTab(fieldText(t, field));
            // Fields 4 to 23 fill the remaining 20 stops, 22 in all with the first two.
            for (int field = 4; field <= 23; ++field)
                Report.printTab(fieldText(t, field));
        },
        place.left, 10.6 * k);
}

void PrintAirportCodes(ReportCanvas& Report, ReportRequest& request)
{
    if (!request.listRecords)
        return;
    Report.setLineHeightFromFont();
    // Five columns from 1.35 inches, 1.5 + 4 × 1.0 = 5.5 inches, the span of the closing rule.
    const std::vector<Stop> stops{{1.35, 1.5, Justify::Left, 0.02},
                                  {kAfter, 1.0, Justify::Center, 0.02},
                                  {kAfter, 1.0, Justify::Center, 0.02},
                                  {kAfter, 1.0, Justify::Center, 0.02},
                                  {kAfter, 1.0, Justify::Center, 0.02}};
    const QStringList headings{QStringLiteral("Airport Name"), QStringLiteral("ICAO Code"),
                               QStringLiteral("IATA Code"), QStringLiteral("Latitude"),
                               QStringLiteral("Longitude")};
    nalvor::reports::printRecordPages(
        Report, request, *request.listRecords, [&] { printListHeadings(Report, stops, headings); },
        [&](nalvor::db::Dataset& t) {
            for (const char* field : {"NAME", "ICAO", "IATA", "LAT", "LONG"})
                Report.printTab(fieldText(t, QString::fromLatin1(field)));
        },
        1.35, 5.5);
}

void RegisterReferencePagePrinters()
{
    using nalvor::reports::registerPagePrinter;
    // Each name must be the one the report ids' rows give, since the job finds a printer by that
    // name.
    registerPagePrinter(QStringLiteral("PrintPilotData"), PrintPilotData);
    registerPagePrinter(QStringLiteral("PrintAircraftRecords"), PrintAircraftRecords);
    registerPagePrinter(QStringLiteral("PrintAircraftPerformance"), PrintAircraftPerformance);
    registerPagePrinter(QStringLiteral("PrintAirportCodes"), PrintAirportCodes);
}
