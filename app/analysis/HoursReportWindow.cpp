// SPDX-License-Identifier: GPL-3.0-or-later
#include "HoursReportWindow.h"

#include "Formats.h"
#include "chart/Chart.h"
#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "printing/DateSelectionDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

// Builds the annual or monthly hours report: a sixteen-row grid with one column per period, a
// column of row titles beside it, a total field, and a bar chart of each period's total hours. The
// constructor lays out the table and chart, then FormCreate computes the period table and sizes
// the grid from it. A delegate draws every cell from CellText. HoursChartCount and HoursChartStart
// are shared globals that CalcChart reads to pick the periods it charts; changing the chart kind
// and printing both reset the chart's paging.
TFormHrsRep* FormHrsRep = nullptr;
// FormCreate sets this to one more than PeriodCount. The pie kind and printing read it.
qint32 HoursChartCount = 0;
qint32 HoursChartStart = 0;

namespace nalvor {

QString periodCellText(int slot, qint64 value, bool hoursAndMinutes, QChar decimalSeparator)
{
    // Cost example: 250 becomes "  250". rightJustified pads but never truncates, so a longer
    // number keeps all its digits.
    if (slot == period::kCosts)
        return QString::number(value).rightJustified(5);
    const QString text = formatDuration(
        Minutes(value), hoursAndMinutes ? DurationForm::HoursMinutes : DurationForm::DecimalHours,
        decimalSeparator);
    // Hours-and-minutes text is left unpadded; decimal text is padded to at least seven
    // characters.
    return hoursAndMinutes ? text : text.rightJustified(7);
}

QString periodChartLabel(const QString& label, QChar kind)
{
    // An annual label "2019" gives "19". Any other label is cut to its first five characters.
    return kind == u'A' ? label.mid(2, 2) : label.left(5);
}

} // namespace nalvor

namespace {

using nalvor::chart::SeriesKind;

// At eleven columns or more the grid is held at kWideGrid pixels and scrolls sideways.
constexpr int kNarrowColumns = 11; // below this many columns the grid is as wide as its columns
constexpr int kWideGrid = 510;
constexpr int kTextRight = 5;
constexpr int kTextTop = 2;
// Heading text is centred on this x offset, half of the 50-pixel column width.
constexpr int kHeadingCentre = 25;
constexpr int kMarkAbove3D = 32;
constexpr int kMarkAboveFlat = 40;
constexpr int kMarkHeight = 32;
// The pie legend gets one row per ten periods, rounded.
constexpr int kPieLegendPeriodsPerRow = 10;

// DrawGrid1DrawCell: column c shows period c.
class PeriodCellPainter : public QStyledItemDelegate
{
public:
    // The grid is the delegate's parent, so the grid owns it.
    PeriodCellPainter(const TFormHrsRep* form, QTableWidget* grid) : QStyledItemDelegate(grid), m_form(form)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect cell = option.rect;
        const int row = index.row();
        // save and restore keep whatever beginPeriodCell sets on the painter from leaking into the
        // next cell.
        painter->save();
        nalvor::AnalysisWindow::beginPeriodCell(*painter, option, m_form->DrawGrid1, row);
        const QString text = m_form->CellText(row, index.column());
        if (row == 0) {
            // A heading 30 pixels wide starts at left + 25 - 15 = left + 10, in a rectangle 31
            // wide.
            const int width = painter->fontMetrics().horizontalAdvance(text);
            painter->drawText(
                QRect(cell.left() + kHeadingCentre - width / 2, cell.top() + 1, width + 1, cell.height()),
                Qt::AlignLeft | Qt::AlignTop, text);
        } else {
            // Slot values stand right-aligned, 5 pixels in from the cell's right edge and 2 down
            // from its top.
            painter->drawText(
                QRect(cell.left(), cell.top() + kTextTop, cell.width() - kTextRight, cell.height()),
                Qt::AlignRight | Qt::AlignTop, text);
        }
        painter->restore();
    }

private:
    const TFormHrsRep* m_form;
};

} // namespace

TFormHrsRep::TFormHrsRep(QWidget* parent)
    : ChartReportWindow(parent, QStringLiteral("FormHrsRep"), nalvor::help::AnnualHours,
                        {kMarkAbove3D, kMarkAboveFlat, kMarkHeight, {}})
{
    setWindowTitle(QStringLiteral("Report - Annual Hours"));
    setInstance(FormHrsRep);
    // The table tab is added first, then the chart tab. The chart must exist before FormCreate,
    // because FormCreate fills it through CalcChart.
    buildTable();
    addChartTab(1);
    Chart->setSeriesTitle(0, QStringLiteral("Hours"));
    Chart->setSeriesColour(0, QColor(0x00, 0xff, 0xff));
    Chart->setKind(SeriesKind::Bar);
    Chart->setMaxPointsPerPage(kPointsPerPage);
    FormCreate();
}

TFormHrsRep::~TFormHrsRep()
{
    // Empties the shared period table and sets its count to -1, so it is marked as having no
    // periods.
    PeriodArray.clear();
    PeriodCount = -1;
}

void TFormHrsRep::buildTable()
{
    auto* page = new QWidget(PageControl1);
    // The grid starts with no columns; FormCreate sets one per period.
    DrawGrid1 = new QTableWidget(kRows, 0, page);
    DrawGrid1->setObjectName(QStringLiteral("DrawGrid1"));
    DrawGrid1->horizontalHeader()->hide();
    DrawGrid1->verticalHeader()->hide();
    DrawGrid1->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    // The style's minimum row height is larger: lower it first, or the default is held to it.
    DrawGrid1->verticalHeader()->setMinimumSectionSize(kRowHeight);
    DrawGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    DrawGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DrawGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DrawGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DrawGrid1->setItemDelegate(new PeriodCellPainter(this, DrawGrid1));
    QFont small = DrawGrid1->font();
    small.setPixelSize(11);
    DrawGrid1->setFont(small);

    static const char* const kTitles[] = {"Day P1",
                                          "Day P1/s",
                                          "Day Co-pilot",
                                          "Day Dual",
                                          "Night P1",
                                          "Night P1/s",
                                          "Night Co-pilot",
                                          "Night Dual",
                                          "Single-engine",
                                          "Multi-engine",
                                          "Turbine",
                                          "Simulator",
                                          "IFR",
                                          "",
                                          "Total Flying Hrs"};
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    // The titles begin one row lower, below the heading row, so title i lines up with grid row i +
    // 1.
    titles->addSpacing(DrawGrid1->frameWidth() + kRowHeight);
    // There are fifteen labels for fifteen titles. The fourteenth title is empty here because
    // FormCreate gives it the costs caption with the currency symbol.
    for (size_t i = 0; i < Label.size(); ++i) {
        auto* label = new QLabel(QString::fromLatin1(kTitles[i]), page);
        // The third keeps the lower-case name the hours pages look it up by.
        label->setObjectName(i == 2 ? QStringLiteral("label3") : QStringLiteral("Label%1").arg(i + 1));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFixedHeight(kRowHeight);
        titles->addWidget(label);
        Label[i] = label;
    }
    titles->addStretch(1);

    Label20 = new QLabel(QStringLiteral("Total Flight Time"), page);
    Label20->setObjectName(QStringLiteral("Label20"));
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setAlignment(Qt::AlignRight);
    Edit1->setProperty("tag", 1);
    // The field is wide enough for "99999:99" plus 14 pixels for its frame and margins.
    Edit1->setFixedWidth(Edit1->fontMetrics().horizontalAdvance(QStringLiteral("99999:99")) + 14);

    auto* gridColumn = new QVBoxLayout;
    gridColumn->addWidget(DrawGrid1, 0, Qt::AlignTop);
    auto* total = new QHBoxLayout;
    total->addWidget(Label20);
    total->addWidget(Edit1);
    total->addStretch(1);
    gridColumn->addLayout(total);
    gridColumn->addStretch(1);
    auto* row = new QHBoxLayout(page);
    row->addLayout(titles);
    row->addLayout(gridColumn);
    row->addStretch(1);
    PageControl1->addTab(page, QStringLiteral("&Table"));
}

void TFormHrsRep::FormCreate()
{
    Label[13]->setText(QStringLiteral("Costs(") + nalvor::Formats().currency.symbol + QLatin1Char(')'));
    // The period table must be computed before anything below reads PeriodCount, PeriodArray or
    // PeriodGrandTotal.
    CalcHoursByPeriod(ReportKind, StartDate, EndDate);
    const bool annual = ReportKind == u'A';
    setWindowTitle(ReportTitle +
                   (annual ? QStringLiteral(" Annual Hours ") : QStringLiteral(" Monthly Hours ")) +
                   PeriodText);
    setProperty("helpContext", annual ? nalvor::help::AnnualHours : nalvor::help::MonthlyHours);
    Chart->setCategoryAxisTitle(annual ? QStringLiteral("Year") : QStringLiteral("Month"));

    colourGrid(DrawGrid1);
    DrawGrid1->setAlternatingRowColors(false); // the cells paint their own banding
    // Example: PeriodCount 4 gives five columns, 5 × 51 = 255 pixels wide, with no scroll bar.
    const int columns = PeriodCount + 1;
    DrawGrid1->setColumnCount(columns);
    const bool scrolls = columns >= kNarrowColumns;
    DrawGrid1->setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    DrawGrid1->setFixedWidth(columns < kNarrowColumns ? (kColumnWidth + 1) * columns : kWideGrid);
    // Frame on both sides plus 16 × 17 = 272 pixels of rows. The bar's height is added only when
    // the bar is always shown.
    int height = 2 * DrawGrid1->frameWidth() + kRows * kRowHeight;
    if (scrolls)
        height += DrawGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, DrawGrid1);
    DrawGrid1->setFixedHeight(height);

    Edit1->setText(FormatMinutes(PeriodGrandTotal));
    HoursChartCount = PeriodCount + 1;
    // The chart starts with every period, from the first.
    HoursChartStart = 0;
    CalcChart(HoursChartCount, HoursChartStart);
    finishCreate();
}

QString TFormHrsRep::CellText(int row, int column) const
{
    // A cell outside the period table or outside the sixteen rows shows nothing.
    if (column < 0 || size_t(column) >= PeriodArray.size() || row < 0 || row >= kRows)
        return {};
    const TPeriodRec& period = PeriodArray[size_t(column)];
    if (row == 0)
        return period.label;
    // Row r shows slot r − 1, so row 14 shows slot 13, the costs.
    return nalvor::periodCellText(row - 1, period.slots[size_t(row - 1)], TimeInHHMM,
                                  nalvor::Formats().decimalSeparator);
}

void TFormHrsRep::CalcChart(int& Count, int& Start)
{
    // Count and Start are only read here; the loop stops early at the end of the period table.
    Chart->clearSeries(0);
    for (int i = 0; i < Count; ++i) {
        const size_t row = size_t(Start + i);
        if (row >= PeriodArray.size())
            break;
        const TPeriodRec& period = PeriodArray[row];
        // Total minutes become whole hours, rounded half away from zero: 150 minutes is 2.5, which
        // gives 3.
        Chart->addPoint(0, nalvor::periodChartLabel(period.label, ReportKind),
                        double(std::llround(double(period.slots[nalvor::period::kTotal]) / 60)));
    }
    // The scale tops out 10% above the largest period: 600 minutes gives 11.
    Chart->setValueMaximum(double(PeriodMaxValue) / 60 * 1.1);
}

void TFormHrsRep::RzToolButton1Click(int tag)
{
    clearClickedMark();
    Chart->setKind(SeriesKind(tag));
    // Tag 4 is taken as the pie. The pie puts every period on one page with the legend on top.
    // Legend rows for 25 periods: 2.5 rounds to 3.
    if (tag == 4) {
        Chart->setPieRadii(220, 95);
        Chart->setMaxPointsPerPage(HoursChartCount);
        Chart->setLegendVisible(true);
        Chart->setLegendPlace(nalvor::chart::LegendPlace::Top);
        Chart->setLegendMaxRows(int(std::lround(double(HoursChartCount) / kPieLegendPeriodsPerRow)));
    } else {
        Chart->setMaxPointsPerPage(kPointsPerPage);
        Chart->setLegendVisible(false);
    }
    // Points per page may have changed, so paging restarts at the first page.
    Chart->setPage(0);
    ChartPageNavigator1->refresh();
}

void TFormHrsRep::prClick()
{
    // The current page is kept so it can be restored once the date dialog has closed.
    const int page = Chart->page();
    Chart->setPage(0);
    if (FormDatSel)
        FormDatSel->ShowModal();
    HoursChartStart = 0;
    Chart->setChart3DPercent(15);
    // The chart is rebuilt with a 15% depth and the points per page of its kind, then returned to
    // the saved page.
    Chart->setMaxPointsPerPage(Chart->kind() == SeriesKind::Pie ? HoursChartCount : kPointsPerPage);
    CalcChart(HoursChartCount, HoursChartStart);
    Chart->setPage(page);
    ChartPageNavigator1->refresh();
}
