// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApproachesWindow.h"

#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

// Set to the new window by setInstance in the constructor; the lambda setInstance keeps sets it
// back to null only while it still points at that window.
TFormInsApp* FormInsApp = nullptr;

namespace nalvor {

QString approachCellText(qint64 aircraft, qint64 simulator)
{
    // The gap before the simulator count depends only on that count: aircraft 3 with simulator 4
    // gives "3", seven blanks, "4"; with simulator 12 it gives "3", five blanks, "12". A negative
    // simulator count also takes seven blanks.
    return QString::number(aircraft) + QString(simulator < 10 ? 7 : 5, u' ') + QString::number(simulator);
}

} // namespace nalvor

namespace {

constexpr int kRows = 8; // the heading, then ILS, VOR, NDB, SRA, PAR, GPS and TOTAL
// Pixel offsets: a count's right inset, every text's top inset, the drop of the heading's second
// line, and how far a heading line's centre sits from the cell's left or right edge.
constexpr int kTextRight = 12;
constexpr int kTextTop = 2;
constexpr int kHeadingLine = 17;
constexpr int kHeadingCentre = 30;
constexpr int kNarrowColumns = 7; // up to this many columns the grid is as wide as its columns
// Fixed grid width once there are kNarrowColumns or more columns; seven columns of 61 pixels would
// come to 427.
constexpr int kWideGrid = 428;
constexpr int kRowHeight = 24;
constexpr int kFontPixels = 11;
constexpr int kTitleGap = 6; // between a row title and the grid

// DrawGrid1DrawCell: column c shows period c; each cell lines up the aircraft and simulator counts.
class ApproachCellPainter : public QStyledItemDelegate
{
public:
    ApproachCellPainter(const TFormInsApp* form, QTableWidget* grid) : QStyledItemDelegate(grid), m_form(form)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect cell = option.rect;
        const int row = index.row();
        painter->save();
        nalvor::AnalysisWindow::beginPeriodCell(*painter, option, m_form->DrawGrid1, row);
        if (row == 0) {
            const int lineHeight = painter->fontMetrics().height();
            auto centred = [&](const QString& text, int centreX, int top) {
                const int width = painter->fontMetrics().horizontalAdvance(text);
                // Starting half the text width left of the centre and one pixel wider than the
                // text, the rectangle centres left-aligned text without clipping it.
                painter->drawText(QRect(centreX - width / 2, top, width + 1, lineHeight), Qt::AlignLeft,
                                  text);
            };
            centred(m_form->CellText(0, index.column()), cell.left() + kHeadingCentre, cell.top() + kTextTop);
            // QRect::right() is the cell's last pixel, so adding 1 measures from its true right
            // edge.
            centred(QStringLiteral("Act   Sim"), cell.right() + 1 - kHeadingCentre,
                    cell.top() + kTextTop + kHeadingLine);
        } else {
            const QRect area(cell.left(), cell.top() + kTextTop, cell.width() - kTextRight,
                             cell.height() - kTextTop);
            painter->drawText(area, Qt::AlignRight | Qt::AlignTop, m_form->CellText(row, index.column()));
        }
        // Balances the save, so the fill and font set by beginPeriodCell do not reach the next
        // cell.
        painter->restore();
    }

private:
    const TFormInsApp* m_form;
};

} // namespace

TFormInsApp::TFormInsApp(QWidget* parent)
    : AnalysisWindow(parent, QStringLiteral("FormInsApp"), nalvor::help::InstrumentApproaches)
{
    setInstance(FormInsApp);

    DrawGrid1 = new QTableWidget(kRows, 0, this);
    DrawGrid1->setObjectName(QStringLiteral("DrawGrid1"));
    DrawGrid1->horizontalHeader()->hide();
    DrawGrid1->verticalHeader()->hide();
    // A cell lines up two counts in 60 pixels: the small print of the grids of the time.
    QFont small = DrawGrid1->font();
    small.setPixelSize(kFontPixels);
    DrawGrid1->setFont(small);
    DrawGrid1->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    DrawGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    DrawGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DrawGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DrawGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DrawGrid1->setItemDelegate(new ApproachCellPainter(this, DrawGrid1));

    // Each row title stands level with its row's counts: the same print, drawn as far below the
    // row's top, and a little apart from the grid.
    static const char* const kTitles[] = {"ILS", "VOR", "NDB", "SRA", "PAR", "GPS", "TOTAL"};
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    // The titles start below the grid's frame and its 40-pixel heading row, then take 24 pixels
    // each like the grid rows, so each title stays level with its row.
    titles->addSpacing(DrawGrid1->frameWidth() + kHeadingHeight);
    for (size_t i = 0; i < Label.size(); ++i) {
        auto* label = new QLabel(QString::fromLatin1(kTitles[i]), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setFont(small);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setContentsMargins(0, kTextTop, kTitleGap, 0);
        label->setFixedHeight(kRowHeight);
        titles->addWidget(label);
        Label[i] = label;
    }
    titles->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addLayout(titles);
    row->addWidget(DrawGrid1, 0, Qt::AlignTop);
    row->addStretch(1);
    body()->addLayout(row);
    body()->addStretch(1);

    FormCreate();
}

TFormInsApp::~TFormInsApp()
{
    PeriodArray.clear();
    PeriodCount = -1;
}

void TFormInsApp::FormCreate()
{
    DrawGrid1->setRowHeight(0, kHeadingHeight);
    // The periods are computed before PeriodText and PeriodCount are read for the title and the
    // column count.
    CalcHoursByPeriod(ReportKind, StartDate, EndDate);
    setWindowTitle(ReportTitle + QStringLiteral(" Inst. Approaches ") + PeriodText);
    colourGrid(DrawGrid1);
    DrawGrid1->setAlternatingRowColors(false); // the cells paint their own banding
    // One column per period, so PeriodCount is the last period's index: 11 gives 12 columns, more
    // than kNarrowColumns, so the grid scrolls at 428 pixels; 3 gives 4 columns of 61 pixels, 244
    // wide, with no scroll bar.
    const int columns = PeriodCount + 1;
    DrawGrid1->setColumnCount(columns);
    const bool scrolls = columns > kNarrowColumns;
    DrawGrid1->setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    DrawGrid1->setFixedWidth(columns < kNarrowColumns ? (kColumnWidth + 1) * columns : kWideGrid);
    // The grid is sized to show every row without vertical scrolling: both frame edges, the
    // 40-pixel heading and seven 24-pixel rows (168), plus a horizontal scroll bar's height when
    // it scrolls.
    int height = 2 * DrawGrid1->frameWidth() + kHeadingHeight;
    for (int r = 1; r < kRows; ++r)
        height += DrawGrid1->rowHeight(r);
    if (scrolls)
        height += DrawGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, DrawGrid1);
    DrawGrid1->setFixedHeight(height);
    finishCreate();
}

QString TFormInsApp::CellText(int row, int column) const
{
    if (column < 0 || size_t(column) >= PeriodArray.size() || row < 0 || row >= kRows)
        return {};
    const TPeriodRec& period = PeriodArray[size_t(column)];
    if (row == 0)
        return period.label;
    // Each period's slots hold the seven aircraft counts, then the seven simulator counts: row 1
    // (ILS) reads slots 0 and 7, and row 7 (TOTAL) reads slots 6 and 13.
    return nalvor::approachCellText(period.slots[size_t(row - 1)], period.slots[size_t(row + 6)]);
}

void TFormInsApp::prClick()
{
    if (FormMain)
        FormMain->Print(riInstrumentApproaches);
}
