// SPDX-License-Identifier: GPL-3.0-or-later
#include "TotalHoursWindow.h"

#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

TFormTot* FormTot = nullptr;

namespace {

// Numbers 39 and 45 get no edit. The constructor skips them, so their m_edits entries stay
// nullptr, and edit() and FormCreate rely on that null.
bool hasNoEdit(int n)
{
    return n == 39 || n == 45;
}

// Vertical centring is always added to the caller's alignment. A height of 0 leaves the label's
// height free, while a positive height fixes it so that a title lines up with an edit row.
QLabel* caption(QWidget* parent, const QString& text, Qt::Alignment alignment, int height = 0)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    if (height > 0)
        label->setFixedHeight(height);
    return label;
}

} // namespace

TFormTot::TFormTot(QWidget* parent)
    : AnalysisWindow(parent, QStringLiteral("FormTot"), nalvor::help::TotalHours)
{
    setWindowTitle(QStringLiteral("Report - Total Hours"));
    setInstance(FormTot);

    // Both labels sit on the toolbar behind separators and start empty; their texts come from
    // whoever opens the window.
    Label60 = new QLabel(ToolBar1);
    Label60->setObjectName(QStringLiteral("Label60"));
    Label100 = new QLabel(ToolBar1);
    Label100->setObjectName(QStringLiteral("Label100"));
    ToolBar1->addSeparator();
    ToolBar1->addWidget(Label60);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(Label100);

    // Builds one read-only, right-aligned edit for each number from 1 to 58 and stores it at index
    // n, so m_edits[0] is never used. The width fits "99999:99" plus 14 pixels of margin.
    for (int n = kFirstEdit; n <= kLastEdit; ++n) {
        if (hasNoEdit(n))
            continue;
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit%1").arg(n));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
        e->setAlignment(Qt::AlignRight);
        e->setProperty("tag", 1);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("99999:99")) + 14);
        m_edits[size_t(n)] = e;
    }

    // The capacity rows: titles in "PF", the day, night and total columns beside them.
    static const char* const kCapacities[] = {"P1", "P1/s", "Co-pilot", "Dual", "Total"};
    // Every edit is built alike, so edit 1's height serves as the row height for all captions;
    // edit 1 always exists because only 39 and 45 are skipped.
    const int rowHeight = m_edits[1]->sizeHint().height();
    auto* capacities = new QHBoxLayout;
    auto* pf = new QGroupBox(QStringLiteral("PF"), this);
    pf->setObjectName(QStringLiteral("GroupBoxPF"));
    // Every row of the four groups is one edit high, so the titles stand level with their rows.
    auto* pfGrid = new QGridLayout(pf);
    // An empty caption fills row 0, level with the S/E, M/E and Total titles of the other groups,
    // so the capacity titles start at row 1 beside their edits.
    pfGrid->addWidget(caption(pf, QString(), Qt::AlignRight, rowHeight), 0, 0);
    for (int r = 0; r < 5; ++r)
        pfGrid->addWidget(caption(pf, QString::fromLatin1(kCapacities[r]), Qt::AlignRight, rowHeight), r + 1,
                          0);
    capacities->addWidget(pf);
    struct Group
    {
        const char* title;
        int firstEdit;  // of the S/E column; M/E and Total follow, four edits apart
        int totalsEdit; // of the Total row's S/E column
    };
    // Each group takes twelve consecutive edits (Day 1 to 12, Night 13 to 24, Total 25 to 36) plus
    // three in its Total row (50 to 52, 53 to 55, 56 to 58).
    static const Group kGroups[] = {{"Day", 1, 50}, {"Night", 13, 53}, {"Total", 25, 56}};
    static const char* const kColumns[] = {"S/E", "M/E", "Total"};
    for (const Group& g : kGroups) {
        auto* box = new QGroupBox(QString::fromLatin1(g.title), this);
        box->setObjectName(QStringLiteral("GroupBox%1").arg(QString::fromLatin1(g.title)));
        auto* grid = new QGridLayout(box);
        for (int c = 0; c < 3; ++c) {
            grid->addWidget(caption(box, QString::fromLatin1(kColumns[c]), Qt::AlignHCenter, rowHeight), 0,
                            c);
            for (int r = 0; r < 5; ++r) {
                // Rows 0 to 3 count down a column, and columns are four edits apart. Night, M/E,
                // Co-pilot is 13 + 4·1 + 2 = Edit19. The Total row takes totalsEdit + c, so
                // Night's Total column is 53 + 2 = Edit55.
                QLineEdit* e = m_edits[size_t(r < 4 ? g.firstEdit + 4 * c + r : g.totalsEdit + c)];
                e->setParent(box);
                grid->addWidget(e, r + 1, c);
                // The row's title stands in another group: a listener hears row, group and column.
                e->setAccessibleName(QStringLiteral("%1 %2 %3")
                                         .arg(QString::fromLatin1(kCapacities[r]),
                                              QString::fromLatin1(g.title),
                                              QString::fromLatin1(kColumns[c])));
            }
        }
        capacities->addWidget(box);
    }
    body()->addLayout(capacities);

    // The single totals: "Misc Totals" in two columns, "IFR" in one.
    struct Single
    {
        int n; // the edit and its label
        const char* title;
        int row, column;
    };
    // Each logical column is a label/edit pair, with the label in grid column 2·column and the
    // edit beside it in 2·column + 1. Each label is named Label<n> after its edit.
    auto singles = [this](QGroupBox* box, std::initializer_list<Single> items) {
        auto* grid = new QGridLayout(box);
        for (const Single& s : items) {
            auto* label = caption(box, QString::fromLatin1(s.title), Qt::AlignRight);
            label->setObjectName(QStringLiteral("Label%1").arg(s.n));
            QLineEdit* e = m_edits[size_t(s.n)];
            e->setParent(box);
            grid->addWidget(label, s.row, 2 * s.column);
            grid->addWidget(e, s.row, 2 * s.column + 1);
        }
    };
    auto* misc = new QGroupBox(QStringLiteral("Misc Totals"), this);
    misc->setObjectName(QStringLiteral("GroupBoxMisc"));
    // The edits used here are 37, 38 and 40 to 44; 39 is left out because it has no edit.
    singles(misc, {{37, "X-Country P1", 0, 0},
                   {38, "X-Country P1/s", 1, 0},
                   {40, "Other Categories", 2, 0},
                   {41, "Simulator", 3, 0},
                   {42, "S/E", 0, 1},
                   {43, "M/E", 1, 1},
                   {44, "Turbine", 2, 1}});
    auto* ifr = new QGroupBox(QStringLiteral("IFR"), this);
    ifr->setObjectName(QStringLiteral("GroupBoxIFR"));
    // The IFR edits are 46 to 49; 45 is left out because it has no edit.
    singles(ifr, {{46, "Dual", 0, 0}, {47, "PIC", 1, 0}, {48, "X-Country PIC", 2, 0}, {49, "Total", 3, 0}});
    auto* lower = new QHBoxLayout;
    // A stretch of 2 to 1 gives the two-column group twice the width of the one-column group.
    lower->addWidget(misc, 2);
    lower->addWidget(ifr, 1);
    body()->addLayout(lower);

    // FormCreate runs last because it writes into every edit the layout above has placed.
    FormCreate();
}

QLineEdit* TFormTot::edit(int n) const
{
    // Returns nullptr for numbers outside 1..58, and also for 39 and 45, whose slots were never
    // filled.
    return n < kFirstEdit || n > kLastEdit ? nullptr : m_edits[size_t(n)];
}

void TFormTot::FormCreate()
{
    // Edit n shows accumulator n − 1: Edit1 shows TotalsArray[0] and Edit58 shows TotalsArray[57].
    // Null slots are skipped.
    for (int n = kFirstEdit; n <= kLastEdit; ++n) {
        if (QLineEdit* e = m_edits[size_t(n)])
            e->setText(FormatMinutes(TotalsArray[size_t(n - 1)]));
    }
    finishCreate();
}

void TFormTot::prClick()
{
    // Prints the totals page through the main window; when there is no main window, nothing
    // happens.
    if (FormMain)
        FormMain->Print(riTotals);
}
