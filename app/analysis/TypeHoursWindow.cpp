// SPDX-License-Identifier: GPL-3.0-or-later
#include "TypeHoursWindow.h"

#include "Formats.h"
#include "chart/Chart.h"
#include "forms/DataModule.h"
#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/DateSelectionDialog.h"

#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// Set through setInstance in the constructor.
TFormTypes* FormTypes = nullptr;
// Starts at 2, stacked bars. FormCreate resets it, and S2Click changes it from the bar menu.
quint8 TypesMultiBar = 2;
quint8 PieCapacity = 0;
// Filled by FormCreate from the query's column totals and zeroed again by the destructor.
std::array<qint32, nalvor::typehours::kColumnCount> TypeColumnTotals{};
float TypesChartMax = 0;

namespace nalvor {

namespace {
QString hoursAndMinutes(qint64 minutes)
{
    // Hours are padded to five places and minutes to two digits with a leading zero, so 125
    // minutes gives "    2:05".
    return QStringLiteral("%1:%2").arg(minutes / 60, 5).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString decimalHours(qint64 minutes, int width, QChar decimalSeparator)
{
    // rightJustified only pads, so a value wider than width is kept whole rather than cut.
    return formatDuration(Minutes(minutes), DurationForm::DecimalHours, decimalSeparator)
        .rightJustified(width);
}
} // namespace

QString typeCellText(qint64 minutes, bool hoursAndMinutesForm, QChar decimalSeparator)
{
    // Grid cells use a width of 3 for decimal hours, enough to keep short values in one column
    // without cutting longer ones.
    return hoursAndMinutesForm ? hoursAndMinutes(minutes) : decimalHours(minutes, 3, decimalSeparator);
}

QString typeFooterText(qint64 minutes, bool hoursAndMinutesForm, QChar decimalSeparator)
{
    // The hours-and-minutes total is trimmed of its leading blanks, so 125 minutes gives "2:05",
    // while decimal totals are padded to seven places.
    return hoursAndMinutesForm ? hoursAndMinutes(minutes).trimmed()
                               : decimalHours(minutes, 7, decimalSeparator);
}

} // namespace nalvor

namespace {

using nalvor::chart::BarStyle;
using nalvor::chart::SeriesKind;

// One type column plus one column per figure; kColumnChars gives each column's width in
// characters.
constexpr int kColumns = 1 + nalvor::typehours::kColumnCount;
const char* const kCapacityTitles[] = {"P1", "P1/s", "Co-pilot", "Dual"};
const int kColumnChars[kColumns] = {11, 9, 8, 8, 7, 9, 8, 8, 7, 9, 9};
// Pie slices below this value are merged into one "Other < 5" slice; the bar charts set it back to
// 0.
constexpr double kPieOtherBelow = 5;
constexpr int kMarkAbove3D = 48;
constexpr int kMarkAboveFlat = 53;
constexpr int kMarkHeight = 45;

// Column 0 is the type. Columns 1 to 4 are day and 5 to 8 are night, with the capacity picked by
// (column − 1) % 4, so column 6 gives "Night\nP1/s". Column 9 is IFR and any later column is
// Total. The leading line break on the last two keeps every header two lines high.
QString columnTitle(int column)
{
    if (column == 0)
        return QStringLiteral("Type");
    if (column <= 8)
        return QString::fromLatin1(column <= 4 ? "Day\n" : "Night\n") +
               QString::fromLatin1(kCapacityTitles[(column - 1) % 4]);
    return column == 9 ? QStringLiteral("\nIFR") : QStringLiteral("\nTotal");
}

} // namespace

TFormTypes::TFormTypes(QWidget* parent)
    : ChartReportWindow(parent, QStringLiteral("FormTypes"), nalvor::help::AircraftTypes,
                        {kMarkAbove3D, kMarkAboveFlat, kMarkHeight, QStringLiteral(" Hours")})
{
    setInstance(FormTypes);
    // The table and chart are built before FormCreate, which fills both grids and needs the chart
    // to exist.
    buildTable();
    buildChart();
    FormCreate();
}

TFormTypes::~TFormTypes()
{
    // FormClose: the figures belong to the window.
    TypeColumnTotals.fill(0);
    TypesChartMax = 0;
}

void TFormTypes::buildTable()
{
    auto* page = new QWidget(PageControl1);
    auto* column = new QVBoxLayout(page);
    // The main grid starts with no rows, and fillGrid sets the count. The footer has a single row
    // with the same columns, so its totals line up beneath them.
    wwDBGrid1 = new QTableWidget(0, kColumns, page);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1Footer = new QTableWidget(1, kColumns, page);
    wwDBGrid1Footer->setObjectName(QStringLiteral("wwDBGrid1Footer"));
    const int charWidth = wwDBGrid1->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (QTableWidget* grid : {wwDBGrid1, wwDBGrid1Footer}) {
        grid->verticalHeader()->hide();
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        for (int c = 0; c < kColumns; ++c)
            grid->setColumnWidth(c, (kColumnChars[c] + 1) * charWidth + 6);
    }
    for (int c = 0; c < kColumns; ++c)
        wwDBGrid1->setHorizontalHeaderItem(c, new QTableWidgetItem(columnTitle(c)));
    wwDBGrid1Footer->horizontalHeader()->hide();
    // The footer is exactly one row plus its frame high, so it never needs scroll bars.
    wwDBGrid1Footer->setFixedHeight(wwDBGrid1Footer->rowHeight(0) + 2 * wwDBGrid1Footer->frameWidth());
    wwDBGrid1Footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    wwDBGrid1Footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    wwDBGrid1Footer->setFocusPolicy(Qt::NoFocus);
    // The width is the frames plus a vertical scroll bar plus all columns, so the grid shows every
    // column even with its scroll bar. The footer gets the same fixed width so its cells stay
    // under the grid's.
    int width = 2 * wwDBGrid1->frameWidth() + wwDBGrid1->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < kColumns; ++c)
        width += wwDBGrid1->columnWidth(c);
    wwDBGrid1->setMinimumWidth(width);
    wwDBGrid1Footer->setFixedWidth(width);
    // The footer scrolls with the grid.
    connect(wwDBGrid1->horizontalScrollBar(), &QScrollBar::valueChanged,
            wwDBGrid1Footer->horizontalScrollBar(), &QScrollBar::setValue);
    column->addWidget(wwDBGrid1, 1);
    column->addWidget(wwDBGrid1Footer);
    PageControl1->addTab(page, QStringLiteral("&Table"));
}

void TFormTypes::buildChart()
{
    addChartTab(kChartSeries);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    int tag = 0;
    // The item index 0..3 becomes the tag for S2Click, and PopupMenu1Popup checks the item whose
    // index equals TypesMultiBar, so the menu order must match the bar styles.
    for (const char* text : {"None", "Side", "Stacked", "Stacked 100%"}) {
        QAction* item = PopupMenu1->addAction(QString::fromLatin1(text));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, tag] { S2Click(tag); });
        ++tag;
    }
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    tag = 0;
    // The item index is the capacity and the series number, which P1Click stores in PieCapacity.
    for (const char* text : kCapacityTitles) {
        QAction* item = PopupMenu2->addAction(QString::fromLatin1(text));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, tag] { P1Click(tag); });
        ++tag;
    }
    RzToolButton1->setMenu(PopupMenu1);
    RzToolButton1->setPopupMode(QToolButton::MenuButtonPopup);
    RzToolButton4->setMenu(PopupMenu2);
    RzToolButton4->setPopupMode(QToolButton::MenuButtonPopup);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TFormTypes::PopupMenu1Popup);
    connect(PopupMenu2, &QMenu::aboutToShow, this, &TFormTypes::PopupMenu2Popup);

    // The colours follow series order: P1, P1/s, co-pilot, dual.
    const QColor colours[kChartSeries] = {QColor(0xff, 0x00, 0x00), QColor(0x00, 0x80, 0x00),
                                          QColor(0xff, 0xff, 0x00), QColor(0x00, 0x00, 0xff)};
    for (int s = 0; s < kChartSeries; ++s) {
        Chart->setSeriesTitle(s, QString::fromLatin1(kCapacityTitles[s]));
        Chart->setSeriesColour(s, colours[s]);
    }
    Chart->setKind(SeriesKind::Bar);
    Chart->setBarStyle(BarStyle::Stacked);
    Chart->setMaxPointsPerPage(kPointsPerPage);
    Chart->setLegendVisible(true);
    Chart->setLegendPlace(nalvor::chart::LegendPlace::Right);
}

void TFormTypes::FormCreate()
{
    TypeCount = 0;
    TypesMultiBar = 2;
    PieCapacity = 0;
    setWindowTitle(QStringLiteral(" Aircraft Types ") + nalvor::Formats().formatDate(StartDate) +
                   QStringLiteral(" - ") + nalvor::Formats().formatDate(EndDate));
    // The types are computed once per window for StartDate..EndDate, and everything below derives
    // from this result.
    nxQuery1 = nalvor::calcTypeHours(FormDM->nxDatabase1, StartDate, EndDate);
    for (int c = 0; c < nalvor::typehours::kColumnCount; ++c)
        TypeColumnTotals[size_t(c)] = qint32(nxQuery1.columnTotals[size_t(c)]);
    TypeCount = qint32(nxQuery1.rows.size());
    // The axis maximum is the largest total in hours plus 10 %, so 600 minutes gives an 11-hour
    // axis.
    TypesChartMax = float(double(nxQuery1.largestTotal) / 60 * 1.1);
    colourGrid(wwDBGrid1);
    colourGrid(wwDBGrid1Footer);
    fillGrid();
    finishCreate();
}

void TFormTypes::fillGrid()
{
    const QChar separator = nalvor::Formats().decimalSeparator;
    // Column 0 holds the type and column c + 1 holds figure c. The footer's column 0 stays empty
    // and every other footer cell is bold.
    wwDBGrid1->setRowCount(int(nxQuery1.rows.size()));
    for (int r = 0; r < int(nxQuery1.rows.size()); ++r) {
        const nalvor::TypeHoursRow& row = nxQuery1.rows[size_t(r)];
        wwDBGrid1->setItem(r, 0, new QTableWidgetItem(row.type));
        for (int c = 0; c < nalvor::typehours::kColumnCount; ++c) {
            auto* item =
                new QTableWidgetItem(nalvor::typeCellText(row.minutes[size_t(c)], TimeInHHMM, separator));
            item->setTextAlignment(Qt::AlignCenter);
            wwDBGrid1->setItem(r, c + 1, item);
        }
    }
    for (int c = 1; c < kColumns; ++c) {
        auto* item = new QTableWidgetItem(footerText(c));
        item->setTextAlignment(Qt::AlignCenter);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        wwDBGrid1Footer->setItem(0, c, item);
    }
}

QString TFormTypes::footerText(int column) const
{
    // Columns outside 1..kColumns − 1 give an empty text; column c shows TypeColumnTotals[c − 1].
    if (column < 1 || column >= kColumns)
        return {};
    return nalvor::typeFooterText(TypeColumnTotals[size_t(column - 1)], TimeInHHMM,
                                  nalvor::Formats().decimalSeparator);
}

void TFormTypes::CalcChart(int& Count, int& Start)
{
    // Every series is cleared and refilled from row Start. The loop stops at the last row, so a
    // Count beyond the table is harmless; Count and Start are not changed.
    Chart->setValueMaximum(TypesChartMax);
    for (int s = 0; s < kChartSeries; ++s) {
        Chart->clearSeries(s);
        for (int i = 0; i < Count; ++i) {
            const size_t row = size_t(Start + i);
            if (row >= nxQuery1.rows.size())
                break;
            const nalvor::TypeHoursRow& type = nxQuery1.rows[row];
            // Neighbouring labels are staggered onto two lines so that long types do not overlap.
            const QString label = (i % 2 == 0 ? QStringLiteral("\n") : QString()) + type.type;
            // A point is the day plus night minutes for capacity s, rounded to whole hours: 90
            // minutes gives 1.5 hours, which rounds to 2.
            const qint64 minutes = type.minutes[size_t(nalvor::typehours::kDay + s)] +
                                   type.minutes[size_t(nalvor::typehours::kNight + s)];
            Chart->addPoint(s, label, double(std::llround(double(minutes) / 60)));
        }
    }
}

void TFormTypes::PageControl1Change()
{
    // Tab 0 is the table, which needs no chart work.
    if (PageControl1->currentIndex() == 0) {
        ChartReportWindow::PageControl1Change();
        return;
    }
    if (TypeCount == 0)
        return; // an empty chart: nothing to compute, the menu stays as it was
    int count = TypeCount;
    int start = 0;
    CalcChart(count, start);
    ChartReportWindow::PageControl1Change();
    ChartPageNavigator1->refresh();
}

void TFormTypes::RzToolButton1Click(int tag)
{
    clearClickedMark();
    // Tag 4 is the pie; every other tag is cast straight to a chart kind. If the pie already
    // shows, the call returns before the page reset and refresh.
    if (tag == 4) {
        if (Chart->kind() == SeriesKind::Pie)
            return;
        Chart->setKind(SeriesKind::Pie);
        Chart->setPieRadii(220, 95);
        Chart->setPieOther(kPieOtherBelow, QStringLiteral("Other < %1").arg(kPieOtherBelow));
        // The pie puts every type on one page instead of kPointsPerPage per page.
        Chart->setMaxPointsPerPage(TypeCount);
        Chart->setTitleVisible(true);
        Chart->setLegendPlace(nalvor::chart::LegendPlace::Top);
        showPie();
    } else {
        Chart->setKind(SeriesKind(tag));
        // The bar and other kinds turn all series on again, because the pie had left only one
        // active. They then restore paging, the stored bar style and the points.
        for (int s = 0; s < kChartSeries; ++s)
            Chart->setSeriesActive(s, true);
        Chart->setPieOther(0, {});
        Chart->setMaxPointsPerPage(kPointsPerPage);
        Chart->setBarStyle(BarStyle(TypesMultiBar));
        Chart->setTitleVisible(false);
        int count = TypeCount;
        int start = 0;
        CalcChart(count, start);
        Chart->setLegendPlace(nalvor::chart::LegendPlace::Right);
    }
    // Every kind change returns to the first chart page.
    Chart->setPage(0);
    ChartPageNavigator1->refresh();
}

// The pie shows the series of PieCapacity alone, titled with it.
void TFormTypes::showPie()
{
    for (int s = 0; s < kChartSeries; ++s)
        Chart->setSeriesActive(s, s == PieCapacity);
    Chart->setTitle(Chart->seriesTitle(PieCapacity) + QStringLiteral(" Hours"));
}

void TFormTypes::S2Click(int tag)
{
    TypesMultiBar = quint8(tag);
    // If bars are not showing, the switch through tag 1 also applies the new TypesMultiBar;
    // otherwise only the style changes.
    if (Chart->kind() != SeriesKind::Bar)
        RzToolButton1Click(1);
    else
        Chart->setBarStyle(BarStyle(TypesMultiBar));
}

void TFormTypes::P1Click(int tag)
{
    PieCapacity = quint8(tag);
    // A pie already showing just changes series; otherwise tag 4 switches to the pie, and that
    // switch calls showPie.
    if (Chart->kind() == SeriesKind::Pie)
        showPie();
    else
        RzToolButton1Click(4);
}

void TFormTypes::PopupMenu1Popup()
{
    const auto items = PopupMenu1->actions();
    // The check marks are set each time the menu opens, so they follow TypesMultiBar even after
    // changes made elsewhere.
    for (int i = 0; i < items.size(); ++i)
        items[i]->setChecked(i == TypesMultiBar);
}

void TFormTypes::PopupMenu2Popup()
{
    const auto items = PopupMenu2->actions();
    for (int i = 0; i < items.size(); ++i)
        items[i]->setChecked(i == PieCapacity);
}

void TFormTypes::prClick()
{
    // The page and page size are saved, the print size of 10 points applies while the selection
    // dialog runs, and afterwards the view's paging is rebuilt with all types for a pie or
    // kPointsPerPage otherwise. The points are then recomputed and the old page is restored.
    const int page = Chart->page();
    Chart->setPage(0);
    Chart->setMaxPointsPerPage(kPrintPointsPerPage);
    if (FormDatSel)
        FormDatSel->ShowModal();
    Chart->setMaxPointsPerPage(Chart->kind() == SeriesKind::Pie ? TypeCount : kPointsPerPage);
    Chart->setChart3DPercent(15);
    int count = TypeCount;
    int start = 0;
    CalcChart(count, start);
    Chart->setPage(page);
    ChartPageNavigator1->refresh();
}
