// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoutesWindow.h"

#include "Formats.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "forms/DataModule.h"
#include "forms/HelpContexts.h"
#include "forms/SharedState.h"
#include "main/MainWindow.h"
#include "ui/Guard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

TFormRoutes* FormRoutes = nullptr;

namespace {

using nalvor::db::Dataset;
using nalvor::db::DatasetModel;

// Flights with no departure place, or no arrival place, belong to no route or destination.
constexpr const char* kRoutesSql = "SELECT \"from\",\n"
                                   "\"to\",\n"
                                   "count(\"type\") AS nf,\n"
                                   "max(\"date\") AS lf\n"
                                   "FROM \"LOGBOOK1\" \n"
                                   "WHERE ( \"from\" <>'') AND (\"date\" BETWEEN :sdate  AND :edate)\n"
                                   "GROUP BY \"from\",\"to\"";
constexpr const char* kDestinationsSql = "SELECT  \"to\",\n"
                                         "count(\"type\") AS nf,\n"
                                         "max(\"date\") AS lf\n"
                                         "FROM \"LOGBOOK1\" \n"
                                         "WHERE ( \"to\" <>'') AND (\"date\" BETWEEN :sdate  AND :edate)\n"
                                         "GROUP BY \"to\"";

QString lastFlightText(const QVariant& value)
{
    const QDate date = value.metaType().id() == QMetaType::QDate
                           ? value.toDate()
                           : QDate::fromString(value.toString(), Qt::ISODate);
    return nalvor::Formats().formatDate(date);
}

// The counts and dates stand centred under their titles.
class RoutesModel : public DatasetModel
{
public:
    using DatasetModel::DatasetModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (role == Qt::TextAlignmentRole && index.column() >= columnCount() - 2)
            return int(Qt::AlignCenter);
        return DatasetModel::data(index, role);
    }
};

constexpr int kColumnMargin = 12;
constexpr int kRoutesChars = 62; // the widths of the four columns of the routes
constexpr int kScrollRoom = 24;  // the frame and a vertical scroll bar

struct GridColumn
{
    const char* field;
    int width; // characters
    const char* title;
};

} // namespace

TFormRoutes::TFormRoutes(QWidget* parent)
    : AnalysisWindow(parent, QStringLiteral("FormRoutes"), nalvor::help::Routes)
{
    setInstance(FormRoutes);
    nalvor::db::Database* database = FormDM ? &FormDM->nxDatabase1 : nullptr;
    auto query = [this, database](const char* name, const char* sql) {
        auto* q = new nalvor::db::Query(database, this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(QString::fromLatin1(sql));
        return q;
    };
    nxQuery1 = query("nxQuery1", kRoutesSql);
    nxQuery2 = query("nxQuery2", kDestinationsSql);

    wwDBGrid1 = new QTableView(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    wwDBGrid1->verticalHeader()->hide();
    wwDBGrid1->setEnabled(false);
    colourGrid(wwDBGrid1);
    // Room for the four columns of the routes and a few rows.
    const int charWidth = wwDBGrid1->fontMetrics().averageCharWidth();
    wwDBGrid1->setMinimumSize(kRoutesChars * charWidth + 4 * kColumnMargin + kScrollRoom,
                              16 * wwDBGrid1->fontMetrics().height());
    body()->addWidget(wwDBGrid1, 1);

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 4, 0, 0);
    struct NavText
    {
        const char* name;
        const char* caption;
        const char* hint;
    };
    static const NavText kNav[] = {{"NavFirst", "|<", "First record"},
                                   {"NavPrior", "<", "Previous record"},
                                   {"NavNext", ">", "Next record"},
                                   {"NavLast", ">|", "Last record"}};
    for (size_t i = 0; i < NavButtons.size(); ++i) {
        auto* button = new QPushButton(QString::fromLatin1(kNav[i].caption), DBNavigator1);
        button->setObjectName(QString::fromLatin1(kNav[i].name));
        button->setToolTip(QString::fromLatin1(kNav[i].hint));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { moveRecord(int(i)); });
        nav->addWidget(button);
        NavButtons[i] = button;
    }
    nav->addStretch(1);
    body()->addWidget(DBNavigator1);

    finishCreate();
}

void TFormRoutes::setDataSource(nalvor::db::Query* query)
{
    m_shown = query;
    setProperty("helpContext", query == nxQuery2 ? nalvor::help::Destinations : nalvor::help::Routes);
    static const GridColumn kRoutes[] = {{"from", 20, "Departure"},
                                         {"to", 20, "Arrival"},
                                         {"nf", 10, "No. of Flights"},
                                         {"lf", 12, "Last Flight"}};
    static const GridColumn kDestinations[] = {
        {"to", 20, "Destination"}, {"nf", 10, "No. of Flights"}, {"lf", 12, "Last Flight"}};
    const bool destinations = query == nxQuery2;
    const GridColumn* first = destinations ? std::begin(kDestinations) : std::begin(kRoutes);
    const GridColumn* last = destinations ? std::end(kDestinations) : std::end(kRoutes);
    std::vector<DatasetModel::Column> columns;
    for (const GridColumn* c = first; c != last; ++c) {
        DatasetModel::Column column{QString::fromLatin1(c->field), QString::fromLatin1(c->title), {}, true};
        if (qstrcmp(c->field, "lf") == 0)
            column.format = lastFlightText;
        columns.push_back(std::move(column));
    }
    auto* model = new RoutesModel(query, wwDBGrid1);
    model->setColumns(std::move(columns));
    wwDBGrid1->setModel(model);
    delete m_model;
    m_model = model;
    const int charWidth = wwDBGrid1->fontMetrics().averageCharWidth();
    int columnsWidth = 0;
    for (int c = 0; c < int(last - first); ++c) {
        // The header's own size hint measures the title in the header's (bold) font and padding.
        const int titleWidth = wwDBGrid1->horizontalHeader()->sectionSizeHint(c);
        const int width = std::max(first[c].width * charWidth + kColumnMargin, titleWidth);
        wwDBGrid1->setColumnWidth(c, width);
        columnsWidth += width;
    }
    // The grid is at least as wide as its columns, so none needs the scroll bar.
    wwDBGrid1->setMinimumWidth(
        std::max(wwDBGrid1->minimumWidth(), columnsWidth + 2 * wwDBGrid1->frameWidth() + kScrollRoom));
    connect(query, &Dataset::currentRowChanged, this, &TFormRoutes::followRecord, Qt::UniqueConnection);
    connect(query, &Dataset::rowsReset, this, &TFormRoutes::followRecord, Qt::UniqueConnection);
    wwDBGrid1->setEnabled(true);
}

void TFormRoutes::moveRecord(int button)
{
    if (!m_shown || !m_shown->isOpen())
        return;
    nalvor::ui::runGuarded(this, [this, button] {
        switch (button) {
        case 0:
            m_shown->first();
            break;
        case 1:
            m_shown->prior();
            break;
        case 2:
            m_shown->next();
            break;
        default:
            m_shown->last();
            break;
        }
    });
}

void TFormRoutes::followRecord()
{
    if (m_shown && m_shown->currentRow() >= 0)
        wwDBGrid1->selectRow(m_shown->currentRow());
}

void TFormRoutes::prClick()
{
    if (FormMain)
        FormMain->Print(ReportKind == u'R' ? riRoutes : riDestinations);
}

void TFormRoutes::clClick()
{
    hide();
    AnalysisWindow::clClick();
}

void TFormRoutes::done(int result)
{
    FormClose();
    AnalysisWindow::done(result);
}

void TFormRoutes::FormClose()
{
    nxQuery1->close();
    nxQuery2->close();
}
