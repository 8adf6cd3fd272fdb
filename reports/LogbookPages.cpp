// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogbookPages.h"

#include "AmendmentRegister.h"
#include "Duration.h"
#include "Formats.h"
#include "PrintJob.h"
#include "ReportIds.h"
#include "SimulatorPages.h"
#include "core/Clock.h"
#include "db/Table.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <optional>

// Prints the logbook pages: flight records in the JAR or international grid, the blank signature
// register, the register of amended records and the check flights, and it also holds the page
// header and table rule the analysis pages use. PrintLogbookPages checks the report, sets the page
// geometry in TableLeft, RightAllowance and RemarksWidth, and opens the records. A LogbookJob then
// prints a page at a time: the header, the layout's three heading rows, two lines per record, then
// a totals footer or a rule. PageTotals sums the current page and is cleared by every page start;
// PrintPageFooter adds it to the totals brought forward. PageTitle and TitlePeriod are set again
// by every page header.
QString PageTitle;
QString TitlePeriod;
// The table's left edge in inches, shared with the analysis pages, which set it again before they
// print.
float TableLeft = 0.295f;
float RightAllowance = 0.2f;
// Set by PrintLogbookPages for every report but the amended-records register, and read by the
// layouts and the remarks split.
float RemarksWidth = 0;
nalvor::BroughtForwardCells PageTotals{};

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

namespace {

// The check flights' job goes on with the simulator checks.
void printSimulatorChecks(ReportCanvas& Report, ReportRequest& request)
{
    // Changes the request's id, so after this call the request names the simulator check report.
    request.id = riSimulatorCheckRecords;
    PrintSimulatorRecords(Report, request);
}

bool idIn(TReportId id, std::initializer_list<TReportId> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

QString formatMinutes(const ReportRequest& request, qint64 minutes)
{
    return nalvor::formatDuration(nalvor::Minutes(minutes),
                                  request.timeInHhMm ? nalvor::DurationForm::HoursMinutes
                                                     : nalvor::DurationForm::DecimalHours,
                                  nalvor::Formats().decimalSeparator);
}

} // namespace

float printableLeft(const ReportCanvas& Report, double left)
{
    // A left edge inside the unprintable strip moves 0.01 in past it: a waste of 0.25 in turns a
    // left of 0.2 in into 0.26 in. Without waste the value is kept.
    const double waste = Report.leftWaste();
    return float(waste > 0 && left < waste + 0.01 ? waste + 0.01 : left);
}

void PrintPageHeader(ReportCanvas& Report, ReportRequest& request)
{
    // Each side's margin grows to at least the unprintable strip on that side.
    if (Report.leftWaste() > Report.marginLeft())
        Report.setMargins(Report.leftWaste(), Report.marginTop(), Report.marginRight(),
                          Report.marginBottom());
    if (Report.rightWaste() > Report.marginRight())
        Report.setMargins(Report.marginLeft(), Report.marginTop(), Report.rightWaste(),
                          Report.marginBottom());
    Report.setFont(QStringLiteral("Arial"), 12);
    Report.setBold(true);
    Report.setUnderline(false);

    const nalvor::FormatSettings& formats = nalvor::Formats();
    const TReportId id = request.id;
    TitlePeriod = nalvor::reports::titlePeriod(request);
    PageTitle = nalvor::reports::pageTitle(request);
    // The first page's title names the report in its output.
    if (Report.document().title().isEmpty())
        Report.document().setTitle(PageTitle);
    // The status text is the title after its first colon, or the whole title without one, cut to
    // 50 characters.
    const qsizetype colon = PageTitle.indexOf(u':');
    Report.setStatusText((colon < 0 ? PageTitle : PageTitle.mid(colon + 1)).left(50));

    const double center = Report.pageWidth() / 2;
    if (id == riInstrumentApproaches) {
        Report.gotoXY(Report.marginLeft(), 1.0 - Report.lineHeight() / 2);
        Report.printCenter(QStringLiteral("Nalvor Report for ") + request.pilotName, center);
    } else if (id == riSimulatorRecords) {
        Report.gotoXY(Report.marginLeft(), 1.0 - Report.lineHeight() / 2);
        Report.printCenter(request.dataTitle, center);
    }
    // Flight-style reports put the title higher, at 0.5 in, and these two lower, at 1.25 in, under
    // their extra line.
    double titleY = 1.0;
    if (idIn(id, {riFlightRecordsJAR, riFlightRecordsIntl, riSignatureRecordsJAR, riSignatureRecordsIntl,
                  riCheckFlightRecords, riCheckDates, riSimulatorCheckRecords}))
        titleY = 0.5;
    else if (idIn(id, {riInstrumentApproaches, riSimulatorRecords}))
        titleY = 1.25;
    // The title's line is centred on its position.
    Report.gotoXY(Report.marginLeft(), titleY - Report.lineHeight() / 2);
    Report.printCenter(PageTitle, center);
    if (!request.selectionCriteria.isEmpty()) {
        Report.newLine();
        Report.printCenter(QStringLiteral("Selection Criteria: ") + request.selectionCriteria, center);
    }
    // The header's end is one line below its last line, which reserves room for a criteria line.
    const double headerEnd = Report.yPos() + Report.lineHeight();
    Report.setFont(QStringLiteral("Times New Roman"), 12);
    Report.setBold(false);

    // Only the flight records and the simulator records keep the request's first page number; the
    // others are numbered from 1 again.
    if (!idIn(id, {riFlightRecordsJAR, riFlightRecordsIntl, riSimulatorRecords}))
        request.firstPageNo = 1;
    if (request.printDatePage) {
        // The signature registers, and ids from 30 to riBiennialReviewStamps, get no page number.
        // For example, with firstPageNo 41 page 3 prints "Page 43".
        const bool numbered = !idIn(id, {riSignatureRecordsJAR, riSignatureRecordsIntl}) &&
                              (id < 30 || id > riBiennialReviewStamps);
        if (numbered)
            Report.printFooter(QStringLiteral("Page %1").arg(Report.currentPage() + request.firstPageNo - 1),
                               Justify::Left);
        Report.printFooter(formats.formatDate(nalvor::today()), Justify::Right);
    }

    double bodyTop = 1.25;
    if (idIn(id, {riFlightRecordsJAR, riFlightRecordsIntl, riSignatureRecordsJAR, riSignatureRecordsIntl,
                  riCheckFlightRecords, riCheckDates, riSimulatorCheckRecords}))
        bodyTop = 0.75;
    else if (idIn(id, {riInstrumentApproaches, riSimulatorRecords}))
        bodyTop = 1.5;
    // A selection-criteria line must not run into the table below it.
    bodyTop = std::max(bodyTop, headerEnd);
    Report.setBodyTop(bodyTop);
    // The top margin moves to the body top as well.
    Report.setMargins(Report.marginLeft(), bodyTop, Report.marginRight(), Report.marginBottom());
    Report.gotoXY(Report.marginLeft(), bodyTop);
    Report.clearTabs();
    Report.setPen(Qt::black, 0, Qt::SolidLine);
}

void PrintTableRule(ReportCanvas& Report, double LineWidth, double X, double Width)
{
    // The rule is the top side of a single stop; the stops are cleared before and after, so
    // callers set their stops again. A negative LineWidth gives a hairline, and the line width is
    // set back to a hairline after the rule.
    Report.clearTabs();
    Report.setTab(X, Justify::Left, Width, 0, BoxTop);
    Report.setTabLineWidth(LineWidth < 0 ? nalvor::report::kHairline : LineWidth);
    Report.tab();
    Report.setTabLineWidth(nalvor::report::kHairline);
    Report.newLine();
    Report.clearTabs();
}

namespace nalvor::reports {

namespace {

// The heading rows are 0.14 in high, about 7.14 lines per inch.
constexpr double kBodyLineHeight = 0.14;
constexpr double kCellMargin = 0.02;

// What a cell of the grid shows on each line of a record.
enum class Cell
{
    AmendmentDate,
    Date,
    Check, // the remarks of a check flight, over both lines
    Place,
    Time,
    Type,
    Regist,
    Captain,
    Pf,
    SingleEngine,
    MultiEngine,
    Slot, // a totalled column: slot of the page totals
    Remarks
};

struct Column
{
    Cell cell;
    double width;
    Justify justify;
    double margin;
    // The index into the slot totals for a Slot column; -1 for the others.
    int slot = -1;
};

// Heading texts of a column, row by row.
struct ColumnHeading
{
    // Three heading lines, top to bottom; an empty text leaves its line blank.
    const char* rows[3];
};

// A heading over several columns: no vertical rules between them in its rows, a rule under it.
struct GroupHeading
{
    // Column indexes first to last and heading rows topRow to bottomRow, both inclusive.
    int first, last;
    int topRow, bottomRow;
    const char* text;
    // Printed only when the group covers more than one row.
    const char* secondLine = "";
};

struct Layout
{
    std::vector<Column> columns;
    std::vector<ColumnHeading> headings;
    std::vector<GroupHeading> groups;
    LogbookLayout totals;
    // PrintPageFooter subtracts 10, so JAR's 10 to 19 are slots 0 to 9 and the international 11 to
    // 20 are slots 1 to 10.
    int firstSlot; // the footer's slots, as PrintPageFooter takes them
    int lastSlot;
};

Layout layoutOf(bool jar, double remarksWidth)
{
    // The name column is 1.03 in plus NameColumnExtra.
    const double nameWidth = 1.03 + double(NameColumnExtra);
    Layout layout;
    layout.columns = {{Cell::Date, 0.46, Justify::Center, 0},
                      {Cell::Place, 1.17, Justify::Left, kCellMargin},
                      {Cell::Time, 0.3, Justify::Center, 0},
                      {Cell::Type, 0.75, Justify::Left, kCellMargin},
                      {Cell::Regist, 0.52, Justify::Left, kCellMargin},
                      {Cell::Captain, nameWidth, Justify::Left, kCellMargin}};
    layout.headings = {{{"Date", "", ""}},
                       {{"Departure/", "Arrival", "Place"}},
                       {{"Time", "", ""}},
                       {{"", jar ? "Make, Model," : "Type", jar ? "Variant" : ""}},
                       {{"", jar ? "Regist-" : "Regn", jar ? "ration" : ""}},
                       {{"Name PIC", "", ""}}};
    // Columns 3 and 4 are Type and Regist.
    layout.groups = {{3, 4, 0, 0, "Aircraft"}};
    const auto slotColumn = [&layout](double width, int slot, ColumnHeading heading) {
        layout.columns.push_back({Cell::Slot, width, Justify::Center, kCellMargin, slot});
        layout.headings.push_back(heading);
    };
    // JAR columns: 6 and 7 SE and ME, 8 to 17 slots 0 to 9, 18 Remarks. Slots 2 and 3 hold the day
    // and night landing counts.
    if (jar) {
        layout.totals = LogbookLayout::Jar;
        layout.firstSlot = 10;
        layout.lastSlot = 19;
        layout.columns.push_back({Cell::SingleEngine, 0.3, Justify::Center, kCellMargin});
        layout.headings.push_back({{"", "", "SE"}});
        layout.columns.push_back({Cell::MultiEngine, 0.3, Justify::Center, kCellMargin});
        layout.headings.push_back({{"", "", "ME"}});
        slotColumn(0.45, 0, {{"Multi-", "Pilot", "Time"}});
        slotColumn(0.45, 1, {{"Total", "Time of", "Flight"}});
        slotColumn(0.31, 2, {{"", "", "Day"}});
        slotColumn(0.31, 3, {{"", "", "Night"}});
        const char* const function[] = {"Night", "IFR", "PIC", "Co-pilot", "Dual", "Instr."};
        for (int i = 0; i < 6; ++i)
            slotColumn(0.45, 4 + i, {{"", "", function[i]}});
        layout.groups.push_back({6, 7, 0, 1, "Single-", "Pilot Time"});
        layout.groups.push_back({10, 11, 0, 1, "Landings"});
        layout.groups.push_back({12, 13, 0, 1, "Operational", "Condition Time"});
        layout.groups.push_back({14, 17, 0, 1, "Pilot Function Time"});
    } else {
        // International columns: 6 PF, 7 Total (slot 1), 8 to 15 slots 2 to 9 alternating PIC and
        // P2/Dual, 16 IFR (slot 10), 17 Remarks; there is no slot 0 column.
        layout.totals = LogbookLayout::International;
        layout.firstSlot = 11;
        layout.lastSlot = 20;
        layout.columns.push_back({Cell::Pf, 0.3, Justify::Left, kCellMargin});
        layout.headings.push_back({{"PF", "", ""}});
        slotColumn(0.45, 1, {{"Total", "Time", ""}});
        for (int i = 0; i < 8; ++i)
            slotColumn(0.45, 2 + i, {{"", "", i % 2 ? "P2/Dual" : "PIC"}});
        slotColumn(0.45, 10, {{"IFR", "", ""}});
        // Day and Night span row 0 over four columns each, and S/E and M/E span row 1 over two;
        // the rows differ, so no two groups share a cell.
        layout.groups.push_back({8, 11, 0, 0, "Day"});
        layout.groups.push_back({8, 9, 1, 1, "S/E"});
        layout.groups.push_back({10, 11, 1, 1, "M/E"});
        layout.groups.push_back({12, 15, 0, 0, "Night"});
        layout.groups.push_back({12, 13, 1, 1, "S/E"});
        layout.groups.push_back({14, 15, 1, 1, "M/E"});
    }
    layout.columns.push_back({Cell::Remarks, remarksWidth, Justify::Left, kCellMargin});
    layout.headings.push_back({{"Remarks", "and Endorsements", ""}});
    return layout;
}

// The amended-records register: the JAR grid after an amendment-date column, without remarks.
Layout registerLayout()
{
    Layout layout = layoutOf(true, 0);
    // Drops the remarks column and its heading, then adds the amendment date in front.
    layout.columns.pop_back();
    layout.headings.pop_back();
    layout.columns.insert(layout.columns.begin(), {Cell::AmendmentDate, 0.7, Justify::Center, 0});
    layout.headings.insert(layout.headings.begin(), {{"Amendment", "Date", ""}});
    // Index 1 is the flight's own date now that the amendment date comes first.
    layout.headings[1] = {{"Flight", "Date", ""}};
    // Every column moved one place right, so the group indexes follow.
    for (GroupHeading& g : layout.groups) {
        ++g.first;
        ++g.last;
    }
    return layout;
}

// The check flights: the JAR grid with the check's remarks after the date, without remarks at the end.
Layout checkLayout(double checkWidth)
{
    Layout layout = layoutOf(true, 0);
    layout.columns.pop_back();
    layout.headings.pop_back();
    // The check column goes in at index 1, before every group, so shifting all the groups by one
    // keeps them on their columns.
    layout.columns.insert(layout.columns.begin() + 1, {Cell::Check, checkWidth, Justify::Left, kCellMargin});
    layout.headings.insert(layout.headings.begin() + 1, {{"Check", "", ""}});
    for (GroupHeading& g : layout.groups) {
        ++g.first;
        ++g.last;
    }
    return layout;
}

std::vector<double> columnEdges(const Layout& layout)
{
    // One edge more than there are columns; the first three JAR edges are 0.295, 0.755 and 1.925
    // in.
    std::vector<double> edges{double(TableLeft)};
    for (const Column& column : layout.columns)
        edges.push_back(edges.back() + column.width);
    return edges;
}

// The three heading rows at the cursor, drawn as lines and centred texts.
void printHeadingBlock(ReportCanvas& Report, const Layout& layout)
{
    Report.setFont(QStringLiteral("Times New Roman"), 9);
    Report.setBold(true);
    const std::vector<double> x = columnEdges(layout);
    const double top = Report.yPos();
    const double row = Report.lineHeight();
    const int columns = int(layout.columns.size());
    // Returns the first group covering the column in that row, or null.
    const auto groupAt = [&layout](int column, int r) -> const GroupHeading* {
        for (const GroupHeading& g : layout.groups)
            if (column >= g.first && column <= g.last && r >= g.topRow && r <= g.bottomRow)
                return &g;
        return nullptr;
    };
    Report.setPen(Qt::black, 0);
    for (int r = 0; r < 3; ++r) {
        const double y = top + r * row;
        for (int c = 0; c <= columns; ++c) {
            // A vertical rule between two columns of one group is left out in the group's rows.
            const GroupHeading* left = c > 0 ? groupAt(c - 1, r) : nullptr;
            // For example, in JAR row 0 the edge between Type and Regist is skipped because both
            // are in "Aircraft"; the edge after Regist is drawn.
            if (left && c < columns && groupAt(c, r) == left)
                continue;
            Report.line(x[size_t(c)], y, x[size_t(c)], y + row);
        }
        Report.setYPos(y);
        for (int c = 0; c < columns; ++c) {
            // A grouped cell's own heading text is not printed in the group's rows; the group's
            // text goes there.
            if (groupAt(c, r))
                continue;
            const QString text = QString::fromLatin1(layout.headings[size_t(c)].rows[r]);
            if (!text.isEmpty())
                Report.printCenter(text, (x[size_t(c)] + x[size_t(c) + 1]) / 2);
        }
    }
    for (const GroupHeading& g : layout.groups) {
        const double center = (x[size_t(g.first)] + x[size_t(g.last) + 1]) / 2;
        Report.setYPos(top + g.topRow * row);
        Report.printCenter(QString::fromLatin1(g.text), center);
        // A group's rows end with a rule under it from its first column's left edge to its last
        // column's right edge.
        if (g.bottomRow > g.topRow) {
            Report.setYPos(top + (g.topRow + 1) * row);
            Report.printCenter(QString::fromLatin1(g.secondLine), center);
        }
        const double under = top + (g.bottomRow + 1) * row;
        Report.line(x[size_t(g.first)], under, x[size_t(g.last) + 1], under);
    }
    Report.line(x.front(), top, x.back(), top);
    Report.line(x.front(), top + 3 * row, x.back(), top + 3 * row);
    // The place column's rule above "Place".
    const auto place = std::find_if(layout.columns.begin(), layout.columns.end(),
                                    [](const Column& c) { return c.cell == Cell::Place; });
    const size_t p = size_t(place - layout.columns.begin());
    // Marks off the row that reads "Place" from the "Departure/" and "Arrival" rows above it.
    Report.line(x[p], top + 2 * row, x[p + 1], top + 2 * row);
    // The cursor is left just under the three heading rows, where the records start.
    Report.gotoXY(Report.marginLeft(), top + 3 * row);
    Report.setBold(false);
}

// The tab stops of a record's line: every cell boxed at the sides; line 1 rules only the cells
// that show a text, line 2 rules every cell.
void setLineTabs(ReportCanvas& Report, const Layout& layout, int line)
{
    Report.clearTabs();
    for (size_t i = 0; i < layout.columns.size(); ++i) {
        const Column& column = layout.columns[i];
        std::uint8_t box = BoxLeft | BoxRight;
        if (line == 2 || column.cell == Cell::Place || column.cell == Cell::Time ||
            column.cell == Cell::Captain)
            box |= BoxBottom;
        // The first stop starts at TableLeft; the rest follow one another.
        Report.setTab(i == 0 ? double(TableLeft) : TabStop::kAfterPrevious, column.justify, column.width,
                      column.margin, box);
    }
}

// A tick in the cell the cursor stands in, drawn so that it needs no symbol font.
void drawTick(ReportCanvas& Report)
{
    // Draws in the cell the cursor last tabbed to, so a caller prints into the cell first.
    const double left = Report.tabLeft(Report.tabIndex());
    const double width = Report.tabs()[size_t(Report.tabIndex())].width;
    const double cx = left + width / 2;
    const double y = Report.yPos();
    const double h = Report.lineHeight();
    // Two strokes, placed from the cell's centre and the line height, with a 0.012 in pen; the pen
    // goes back to a hairline after.
    Report.setPen(Qt::black, 0.012);
    Report.line(cx - 0.05, y + h * 0.55, cx - 0.015, y + h * 0.85);
    Report.line(cx - 0.015, y + h * 0.85, cx + 0.06, y + h * 0.15);
    Report.setPen(Qt::black, 0);
}

// The remarks split over a record's two lines: a remark that fits stands on line 2; a longer one
// is word-wrapped, its first part on line 1 and the rest on line 2 (clipped to the cell).
std::pair<QString, QString> splitRemarks(const ReportCanvas& Report, const QString& text, double width)
{
    if (width <= 0 || Report.textWidth(text) <= width)
        return {QString(), text};
    qsizetype fits = 0;
    // The number of leading characters that fit in the width.
    while (fits < text.size() && Report.textWidth(text.left(fits + 1)) <= width)
        ++fits;
    // Breaks at the last space at or before that count; with none, or only at the start, the break
    // comes at the count, and never before the first character.
    qsizetype cut = text.lastIndexOf(u' ', fits);
    if (cut <= 0)
        cut = std::max<qsizetype>(fits, 1);
    return {text.left(cut).trimmed(), text.mid(cut).trimmed()};
}

QString durationText(const ReportRequest& request, qint64 minutes)
{
    // Zero prints as an empty cell.
    return minutes == 0 ? QString() : formatMinutes(request, minutes);
}

QString countText(qint64 count)
{
    return count == 0 ? QString() : QString::number(count);
}

// The departure time of the record; a record without one departs at 00:00.
QTime departureOf(const db::Dataset& ds)
{
    const QString text = ds.value(QStringLiteral("DEP")).toString().trimmed();
    // An empty departure counts as 00:00 and sorts before any start time.
    if (text.isEmpty())
        return QTime(0, 0);
    const std::optional<int> minutes = parseClockTime(text);
    // A departure that is not a clock time stops the job with an error naming the text and the
    // flight's date.
    if (!minutes)
        throw ReportError(QStringLiteral("The departure time \"%1\" of the flight of %2 is not a time.")
                              .arg(text, Formats().formatDate(ds.value(QStringLiteral("DATE")).toDate())));
    // parseClockTime gives minutes since midnight: 615 becomes 10:15.
    return QTime(*minutes / 60, *minutes % 60);
}

bool afterMidnight(const QTime& time)
{
    // An invalid time and 00:00 both mean no time limit.
    return time.isValid() && time > QTime(0, 0);
}

LogbookRecordValues recordValues(const db::Dataset& ds)
{
    return logbookRecordValues(ds.value(QStringLiteral("CAT")).toString(),
                               ds.value(QStringLiteral("S_CREW")).toBool(), capacitiesOf(ds),
                               ds.value(QStringLiteral("DLDG")).toLongLong(),
                               ds.value(QStringLiteral("NLDG")).toLongLong(),
                               Minutes::fromStored(ds.value(QStringLiteral("NDUR")).toDouble()).count(),
                               Minutes::fromStored(ds.value(QStringLiteral("INST")).toDouble()).count());
}

// Looks places up in the airports table on the key of the current lookup setting; a place that is
// not there, or no key (the lookup lists the places used), prints as stored.
class AirportNames
{
public:
    explicit AirportNames(const ReportRequest& request)
    {
        // Without the option or the table, the key stays empty and every place prints as stored.
        if (!request.printAirportNames || !request.airports)
            return;
        m_key = request.airportKey;
        m_table = request.airports;
        // An empty key leaves the table unopened, since of() then never reads it.
        if (!m_key.isEmpty() && !m_table->isOpen())
            m_table->open();
    }

    QString of(const QString& place)
    {
        if (m_key.isEmpty() || place.isEmpty())
            return place;
        // The cache key is the upper-cased place, so two spellings of one place share one entry
        // and get the first one's result.
        const QString folded = place.toUpper();
        const auto known = m_names.constFind(folded);
        if (known != m_names.constEnd())
            return *known;
        QString name = place;
        // A case-insensitive search on the key; the first field of the found row is the name, and
        // an empty name keeps the stored place.
        if (m_table->locate({m_key}, {place}, db::Dataset::CaseInsensitive)) {
            const QString found = m_table->value(0).toString();
            if (!found.isEmpty())
                name = found;
        }
        // Misses are cached too, so each distinct place is looked up once per job.
        m_names.insert(folded, name);
        return name;
    }

private:
    QString m_key;
    db::Table* m_table = nullptr;
    QHash<QString, QString> m_names;
};

class LogbookJob
{
public:
    // What the job prints: flight records with their totals, the blank signature register, or the
    // register of amended records (no totals, each page closed by a rule).
    enum class Kind
    {
        Flights,
        Signature,
        Amendments,
        CheckFlights
    };

    LogbookJob(ReportCanvas& report, ReportRequest& request, BroughtForwardCells& broughtForward,
               db::Dataset& records, Kind kind, bool jar)
        : m_report(report), m_request(request), m_broughtForward(broughtForward), m_ds(records), m_kind(kind),
          m_layout(kind == Kind::Amendments     ? registerLayout()
                   : kind == Kind::CheckFlights ? checkLayout(RemarksWidth)
                                                : layoutOf(jar, RemarksWidth)),
          m_airports(request)
    {
        // Only the flight records and the signature register take the request's count, and only
        // from 1 to 20; the others print 20 records a page.
        m_recordsPerPage = (kind == Kind::Flights || kind == Kind::Signature) &&
                                   request.recordsPerPage >= 1 && request.recordsPerPage <= 20
                               ? request.recordsPerPage
                               : 20;
    }

    void run()
    {
        bool more = true;
        // A page printer returns false on the job's last page, which ends the loop; every page but
        // the first begins on a new page.
        for (bool first = true; more; first = false) {
            if (!first)
                m_report.newPage();
            startPage();
            switch (m_kind) {
            case Kind::Flights:
                more = printRows();
                break;
            case Kind::Signature:
                more = blankRows(m_recordsPerPage);
                break;
            case Kind::Amendments:
                more = printRegisterRows();
                break;
            case Kind::CheckFlights:
                more = printCheckRows();
                break;
            }
            m_report.clearTabs();
            // Flight pages end with the totals footer; the other kinds end with a rule across the
            // whole grid.
            if (m_kind == Kind::Flights)
                PrintPageFooter(m_report, m_request, m_broughtForward, m_layout.firstSlot, m_layout.lastSlot);
            else
                PrintTableRule(m_report, -1, TableLeft, columnEdges(m_layout).back() - TableLeft);
        }
        // The register ends with the request's closing statement, bold at 11 points at the table's
        // left edge.
        if (m_kind == Kind::Amendments) {
            m_report.newLine();
            m_report.setFont(QStringLiteral("Times New Roman"), 11);
            m_report.setBold(true);
            m_report.gotoXY(double(TableLeft), m_report.yPos());
            m_report.print(m_request.closingStatement);
            m_report.newLine();
            m_report.setBold(false);
        }
    }

private:
    void startPage()
    {
        // The header takes its line height from the font before it prints, then the heading rows
        // use the body line height.
        m_report.setLineHeightFromFont();
        PrintPageHeader(m_report, m_request);
        m_report.setLinesPerInch(1 / kBodyLineHeight);
        printHeadingBlock(m_report, m_layout);
        // A font size from the request applies to the record lines after the heading rows.
        if (m_request.printFontSize > 0)
            m_report.setFont(QStringLiteral("Times New Roman"), m_request.printFontSize);
        // Each page's totals start at zero.
        PageTotals = {};
    }

    // The rows of one page; false when the job ends with this page.
    bool printRows()
    {
        // Each call starts on a record: the dataset is not empty at the first page, and a page
        // that reaches its end returns false. row advances only for a printed record.
        for (int row = 1; row <= m_recordsPerPage;) {
            const QDate date = m_ds.value(QStringLiteral("DATE")).toDate();
            const QTime departure = departureOf(m_ds);
            // Flights on the end date after the end time are not printed; the rest of the page is
            // blank and the job ends.
            if (afterMidnight(m_request.endTime) && date == m_request.endDate &&
                departure > m_request.endTime)
                return blankRows(m_recordsPerPage - row + 1);
            const BroughtForwardCells slots = logbookRecordSlots(m_layout.totals, recordValues(m_ds));
            // On the start date, flights before the start time are added to the brought-forward
            // totals and skipped.
            if (afterMidnight(m_request.startTime) && date == m_request.startDate &&
                departure < m_request.startTime) {
                // Flown before the selection's start time: carried forward, not printed.
                for (size_t i = 0; i < slots.size(); ++i)
                    m_broughtForward[i] += slots[i];
                m_ds.next();
                if (m_ds.eof())
                    return blankRows(m_recordsPerPage - row + 1);
                continue;
            }
            // After the first printed record the start time is cleared in the request, so no later
            // record is carried forward.
            m_request.startTime = QTime(0, 0);
            for (size_t i = 0; i < slots.size(); ++i)
                PageTotals[i] += slots[i];
            printRecord(slots, std::nullopt);
            m_ds.next();
            if (m_ds.eof())
                return blankRows(m_recordsPerPage - row);
            ++row;
        }
        return true;
    }

    // The check flights of one page, with the figures and ticks their list works out; false when
    // the job ends with this page.
    bool printCheckRows()
    {
        for (int row = 1; row <= m_recordsPerPage; ++row) {
            const auto minutes = [this](const char* field) {
                return Minutes::fromStored(m_ds.value(QString::fromLatin1(field)).toDouble()).count();
            };
            // The slot order is the JAR grid's slots 0 to 9; check flights add nothing to
            // PageTotals.
            const BroughtForwardCells slots{minutes("MULTI"),
                                            minutes("TOTAL"),
                                            m_ds.value(QStringLiteral("DLDG")).toLongLong(),
                                            m_ds.value(QStringLiteral("NLDG")).toLongLong(),
                                            minutes("NDUR"),
                                            minutes("INST"),
                                            minutes("PIC"),
                                            minutes("P2"),
                                            minutes("PUT"),
                                            minutes("INSTR")};
            printRecord(slots, Ticks{m_ds.value(QStringLiteral("SE")).toBool(),
                                     m_ds.value(QStringLiteral("ME")).toBool()});
            m_ds.next();
            // The last page is not filled with blank records.
            if (m_ds.eof())
                return false;
        }
        return true;
    }

    // The register's rows of one page; false when the job ends with this page.
    bool printRegisterRows()
    {
        for (int row = 1; row <= m_recordsPerPage; ++row) {
            const RegisterRowTotals totals = registerRowTotals(m_ds);
            BroughtForwardCells slots{};
            const qint64 values[] = {
                totals.multi.count(),
                totals.total.count(),
                m_ds.value(QStringLiteral("DLDG")).toLongLong(),
                m_ds.value(QStringLiteral("NLDG")).toLongLong(),
                Minutes::fromStored(m_ds.value(QStringLiteral("NDUR")).toDouble()).count(),
                Minutes::fromStored(m_ds.value(QStringLiteral("INST")).toDouble()).count(),
                totals.pic.count(),
                totals.p2.count(),
                totals.put.count(),
                totals.instr.count()};
            // The ten values fill slots 0 to 9 in the JAR order; any further slots stay zero.
            std::copy(std::begin(values), std::end(values), slots.begin());
            printRecord(slots, Ticks{totals.se, totals.me});
            m_ds.next();
            if (m_ds.eof())
                return false;
        }
        return true;
    }

    bool blankRows(int count)
    {
        // Two lines per blank record, tabbing through every stop so each cell's box is drawn.
        for (int i = 0; i < count; ++i)
            for (int line = 1; line <= 2; ++line) {
                setLineTabs(m_report, m_layout, line);
                while (m_report.tab()) {
                }
                m_report.newLine();
            }
        // Always false, so a page of blank records is the job's last page; the signature register
        // is one page.
        return false;
    }

    // The ticks of the register's rows, which it works out by its own rule; flight records take
    // theirs from the flight's calculated fields.
    struct Ticks
    {
        bool se = false;
        bool me = false;
    };

    void printRecord(const BroughtForwardCells& slots, std::optional<Ticks> ticks)
    {
        const QString remarks = m_ds.value(QStringLiteral("REMARKS")).toString();
        // 0.04 in is the cell's two 0.02 in margins; the check column has the same width, so the
        // split fits it too.
        const auto [part1, part2] = splitRemarks(m_report, remarks, double(RemarksWidth) - 0.04);
        const QString from = m_airports.of(m_ds.value(QStringLiteral("FROM")).toString());
        const QString to = m_airports.of(m_ds.value(QStringLiteral("TO")).toString());

        setLineTabs(m_report, m_layout, 1);
        for (const Column& column : m_layout.columns) {
            switch (column.cell) {
            case Cell::Place:
                m_report.printTab(from);
                break;
            case Cell::Time:
                m_report.printTab(m_ds.value(QStringLiteral("DEP")).toString());
                break;
            case Cell::Captain:
                m_report.printTab(m_ds.value(QStringLiteral("CAPT")).toString());
                break;
            case Cell::Remarks:
            case Cell::Check:
                m_report.printTab(part1);
                break;
            default:
                m_report.printTab(QString());
                break;
            }
        }
        m_report.newLine();

        const CalculatedFlightFields calculated =
            calculateFlightFields(m_ds.value(QStringLiteral("CAT")).toString(),
                                  m_ds.value(QStringLiteral("S_CREW")).toBool(), capacitiesOf(m_ds));
        // Flight records take their ticks from the calculated fields; the register and check
        // flights pass their own.
        const Ticks tick = ticks ? *ticks : Ticks{calculated.se, calculated.me};
        const bool singleCrew = m_ds.value(QStringLiteral("S_CREW")).toBool();
        setLineTabs(m_report, m_layout, 2);
        for (const Column& column : m_layout.columns) {
            switch (column.cell) {
            case Cell::AmendmentDate:
                m_report.printTab(Formats().formatDate(m_ds.value(QStringLiteral("ADATE")).toDate()));
                break;
            case Cell::Date:
                m_report.printTab(Formats().formatDate(m_ds.value(QStringLiteral("DATE")).toDate()));
                break;
            case Cell::Place:
                m_report.printTab(to);
                break;
            case Cell::Time:
                m_report.printTab(m_ds.value(QStringLiteral("ARR")).toString());
                break;
            case Cell::Type:
                m_report.printTab(m_ds.value(QStringLiteral("TYPE")).toString());
                break;
            case Cell::Regist:
                m_report.printTab(m_ds.value(QStringLiteral("REGIST")).toString());
                break;
            case Cell::Captain:
                m_report.printTab(QString());
                break;
            case Cell::Pf:
                m_report.printTab(calculated.pf);
                break;
            case Cell::SingleEngine:
            case Cell::MultiEngine:
                m_report.printTab(QString());
                // A tick is drawn only for a single-crew flight, after printTab has moved the
                // cursor into the cell.
                if (singleCrew && (column.cell == Cell::SingleEngine ? tick.se : tick.me))
                    drawTick(m_report);
                break;
            case Cell::Slot: {
                // JAR slots 2 and 3 are landing counts; the others are durations, and zero in
                // either prints as an empty cell.
                const bool count =
                    m_layout.totals == LogbookLayout::Jar && (column.slot == 2 || column.slot == 3);
                const qint64 value = slots[size_t(column.slot)];
                m_report.printTab(count ? countText(value) : durationText(m_request, value));
                break;
            }
            case Cell::Remarks:
            case Cell::Check:
                m_report.printTab(part2);
                break;
            }
        }
        m_report.newLine();
    }

    ReportCanvas& m_report;
    ReportRequest& m_request;
    BroughtForwardCells& m_broughtForward;
    db::Dataset& m_ds;
    Kind m_kind;
    Layout m_layout;
    int m_recordsPerPage = 20;
    AirportNames m_airports;
};

} // namespace
} // namespace nalvor::reports

void PrintPageFooter(ReportCanvas& Report, ReportRequest& request,
                     nalvor::BroughtForwardCells& broughtForward, int FirstSlot, int LastSlot)
{
    const TReportId id = request.id;
    const bool jar = id == riFlightRecordsJAR;
    double labelWidth = 4.35;
    std::vector<double> widths;
    if (jar) {
        // JAR footers have ten columns of the grid's slot widths; international ones ten of 0.45
        // in.
        labelWidth = 4.95;
        widths = {0.45, 0.45, 0.31, 0.31, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45};
    } else if (id == riFlightRecordsIntl) {
        labelWidth = 4.65;
        widths.assign(10, 0.45);
    } else {
        // Other reports get three 0.45 in columns, and the request's font size becomes 8 for the
        // rest of the job.
        request.printFontSize = 8;
        widths.assign(3, 0.45);
    }
    const int first = FirstSlot - 10;
    // Slots are limited to the columns there are: the international 11 to 20 become 1 to 10, and a
    // three-column footer shows three slots from first.
    const int last = std::min(LastSlot - 10, first + int(widths.size()) - 1);
    const bool landingCounts = id == riFlightRecordsJAR || id == riSimulatorRecords;

    struct FooterRow
    {
        const char* label;
        const char* last;
    };
    const FooterRow rows[] = {{"Total this Page: ", "Entries certified as true"},
                              {"Total from Previous Pages: ", ""},
                              {"Total Time: ", "Pilot's Signature"}};
    for (int r = 0; r < 3; ++r) {
        std::uint8_t edges = BoxLeft | BoxRight;
        if (r == 0)
            edges |= BoxTop;
        if (r == 2)
            edges |= BoxBottom;
        Report.clearTabs();
        Report.setTab(TableLeft, Justify::Right, labelWidth, 0, edges);
        for (double width : widths)
            Report.setTab(TabStop::kAfterPrevious, Justify::Center, width, 0.02, BoxAll);
        Report.setTab(TabStop::kAfterPrevious, Justify::Center, RemarksWidth, 0, edges);

        Report.setFont(QStringLiteral("Times New Roman"), 8);
        Report.setBold(true);
        Report.printTab(QString::fromLatin1(rows[r].label));
        // Row 1 shows the page's totals; rows 2 and 3 show the brought-forward totals, before and
        // after the page is added.
        const nalvor::BroughtForwardCells& values = r == 0 ? PageTotals : broughtForward;
        Report.setFont(QStringLiteral("Times New Roman"),
                       request.printFontSize > 0 ? request.printFontSize : 9);
        Report.setBold(true);
        for (int slot = first; slot <= last; ++slot) {
            const qint64 value = values[size_t(slot)];
            // Landing counts print as plain numbers, zero included; every other slot prints as a
            // duration.
            Report.printTab(landingCounts && (slot == 2 || slot == 3) ? QString::number(value)
                                                                      : formatMinutes(request, value));
        }
        // For example, 600 minutes brought forward and 90 on the page make row 3 show 690 minutes
        // (11:30). Only the shown slots are added.
        if (r == 1) {
            // After the values carried in, this page joins them: row 3 shows the running total.
            for (int slot = first; slot <= last; ++slot)
                broughtForward[size_t(slot)] += PageTotals[size_t(slot)];
        }
        Report.setFont(QStringLiteral("Times New Roman"), 8);
        Report.setBold(true);
        Report.printTab(QString::fromLatin1(rows[r].last));
        Report.newLine();
    }
    Report.clearTabs();
    Report.setBold(false);
    if (request.printFontSize > 0)
        Report.setFont(QStringLiteral("Times New Roman"), request.printFontSize);
}

void PrintLogbookPages(ReportCanvas& Report, ReportRequest& request)
{
    using namespace nalvor;
    using namespace nalvor::reports;
    const TReportId id = request.id;
    // Only the flight records to the signature registers, the amended records and the check
    // flights print here; any other report is an error naming its constant, or its number.
    if ((id < riFlightRecordsJAR || id > riSignatureRecordsIntl) && id != riAmendedRecords &&
        id != riCheckFlightRecords) {
        const ReportIdInfo* info = reportIdInfo(id);
        throw ReportError(QStringLiteral("The report %1 is not printed on logbook pages.")
                              .arg(info ? QString::fromUtf16(info->constant) : QString::number(id)));
    }
    const bool checkFlights = id == riCheckFlightRecords;
    db::Dataset* printed = checkFlights ? request.checkFlights : request.records;
    if (!printed)
        throw ReportError(QStringLiteral("The flight records are not open."));
    db::Dataset& records = *printed;
    // Clears the page totals however the job ends, an error included.
    const auto clearPageTotals = qScopeGuard([] { PageTotals = {}; });
    // Leaves 0.2 in on the right, or 0.01 in past the unprintable strip when that is wider.
    RightAllowance = Report.rightWaste() > 0.2 ? float(Report.rightWaste() + 0.01) : 0.2f;
    TableLeft = printableLeft(Report, request.leftMargin);
    const bool amendments = id == riAmendedRecords;
    const bool jar = id == riFlightRecordsJAR || id == riSignatureRecordsJAR || amendments;
    const bool signatureRegister = id == riSignatureRecordsJAR || id == riSignatureRecordsIntl;
    // The register of amended records has no remarks column.
    if (!amendments) {
        // The check flights have their check's remarks, not remarks at the end, in this width.
        const double fixedColumns = checkFlights ? 9.19 : jar ? 9.17 : 9.15;
        // The remarks column takes the rest of the page: 11.69 − (0.295 + 0.2 + 9.17) = 2.025 in
        // for JAR.
        RemarksWidth =
            float(Report.pageWidth() - (double(TableLeft) + double(RightAllowance) + fixedColumns));
        // The error gives the left margin in centimetres, inches times 2.54.
        if (RemarksWidth < kMinRemarksWidth)
            throw ReportError(
                QStringLiteral("A left margin of %1 cm leaves no room for the remarks column on "
                               "this paper. Please choose a smaller left margin.")
                    .arg(double(TableLeft) * 2.54, 0, 'f', 2));
    }

    if (!records.isOpen())
        records.open();
    records.first();
    // An empty check-flights dataset still goes on to the simulator checks; any other empty report
    // prints nothing.
    if (records.isEmpty()) {
        if (checkFlights)
            printSimulatorChecks(Report, request);
        return;
    }
    BroughtForwardCells broughtForward{};
    LogbookJob::Kind kind = LogbookJob::Kind::Flights;
    if (checkFlights) {
        kind = LogbookJob::Kind::CheckFlights;
        // A job that goes on from other pages begins the check flights on a page of their own.
        if (Report.pageDrawn())
            Report.newPage();
    } else if (amendments) {
        kind = LogbookJob::Kind::Amendments;
    } else if (signatureRegister) {
        kind = LogbookJob::Kind::Signature;
        records.last();
    } else if (request.startDate.isValid()) {
        // A dated selection starts from the totals of the records before its start date, in the
        // grid's slot layout.
        broughtForward = logbookBroughtForward(*request.records->database(),
                                               jar ? LogbookLayout::Jar : LogbookLayout::International,
                                               request.filter, request.startDate);
    }
    LogbookJob(Report, request, broughtForward, records, kind, jar).run();
    // Gives the canvas back the line height of its current font.
    Report.setLineHeightFromFont();
    if (checkFlights)
        printSimulatorChecks(Report, request);
}

void RegisterLogbookPagePrinters()
{
    // Makes the printer known under the name "PrintLogbookPages".
    nalvor::reports::registerPagePrinter(
        QStringLiteral("PrintLogbookPages"),
        [](ReportCanvas& canvas, ReportRequest& request) { PrintLogbookPages(canvas, request); });
}
