// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoutesWindow.h"

#include "Formats.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/Statement.h"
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
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

TFormRoutes* FormRoutes = nullptr;

namespace {

using nalvor::db::Dataset;
using nalvor::db::DatasetModel;

// Flights with no departure place, or no arrival place, belong to no route or destination. Each
// query selects the flights of the range: the place or places they are grouped by, then their type
// and date.
constexpr const char* kRoutesSql = "SELECT \"from\",\n"
                                   "\"to\",\n"
                                   "\"type\",\n"
                                   "\"date\"\n"
                                   "FROM \"LOGBOOK1\" \n"
                                   "WHERE ( \"from\" <>'') AND (\"date\" BETWEEN :sdate  AND :edate)";
constexpr const char* kDestinationsSql = "SELECT  \"to\",\n"
                                         "\"type\",\n"
                                         "\"date\"\n"
                                         "FROM \"LOGBOOK1\" \n"
                                         "WHERE ( \"to\" <>'') AND (\"date\" BETWEEN :sdate  AND :edate)";

// The rows of a routes or destinations query: one per place, or pair of places, with the number of
// its flights that have a type (nf) and the date of its last flight (lf), as SQL's GROUP BY with
// count("type") and max("date") gives them. The flights are grouped in one pass over the query's
// rows rather than sorted by SQL. Places group and sort by their exact text (a missing arrival
// place first); the dates of the range are ISO texts, so the last is the greatest text.
class PlaceCounts : public nalvor::db::Query
{
public:
    PlaceCounts(nalvor::db::Database* database, int placeFields, QObject* parent)
        : Query(database, parent), m_database(database), m_placeFields(placeFields)
    {
    }

protected:
    std::vector<nalvor::db::FieldDef> describeFields() override
    {
        std::vector<nalvor::db::FieldDef> fields = Query::describeFields();
        fields.resize(size_t(m_placeFields));
        fields.push_back({QStringLiteral("nf"), nalvor::db::FieldType::Unknown, 0});
        fields.push_back({QStringLiteral("lf"), nalvor::db::FieldType::Unknown, 0});
        return fields;
    }

    nalvor::db::Statement prepareSelect() override
    {
        struct Place
        {
            std::vector<std::optional<std::string>> names; // the place or places, as read
            qint64 flights = 0;
            std::string last; // empty while the place has no dated flight
        };
        // The key holds each place as a null flag and, when there is one, its length and bytes.
        std::unordered_map<std::string, Place> places;
        std::string key;
        {
            nalvor::db::Statement flights = Query::prepareSelect();
            const int type = m_placeFields, date = m_placeFields + 1;
            while (flights.step()) {
                key.clear();
                for (int f = 0; f < m_placeFields; ++f) {
                    const QByteArrayView text = flights.utf8(f);
                    if (!text.data()) {
                        key += '\0';
                        continue;
                    }
                    const quint32 length = quint32(text.size());
                    key += '\1';
                    key.append(reinterpret_cast<const char*>(&length), sizeof length);
                    key.append(text.data(), size_t(text.size()));
                }
                auto found = places.find(key);
                if (found == places.end()) {
                    found = places.emplace(key, Place()).first;
                    for (int f = 0; f < m_placeFields; ++f) {
                        const QByteArrayView text = flights.utf8(f);
                        found->second.names.push_back(
                            text.data()
                                ? std::optional<std::string>(std::in_place, text.data(), size_t(text.size()))
                                : std::nullopt);
                    }
                }
                Place& place = found->second;
                if (!flights.isNull(type))
                    ++place.flights;
                const QByteArrayView day = flights.utf8(date);
                const std::string_view dayText(day.data(), size_t(day.size()));
                if (day.data() && place.last < dayText)
                    place.last = dayText;
            }
        }

        std::vector<const Place*> rows;
        rows.reserve(places.size());
        for (const auto& entry : places)
            rows.push_back(&entry.second);
        // Texts compare as their bytes, unsigned, a text before the longer ones it begins; a missing
        // place comes first.
        std::sort(rows.begin(), rows.end(),
                  [](const Place* a, const Place* b) { return a->names < b->names; });

        // The rows go back to the dataset as one JSON array, each row an array of its fields.
        QByteArray json("[");
        for (const Place* row : rows) {
            if (json.size() > 1)
                json += ',';
            json += '[';
            for (const auto& name : row->names) {
                appendJsonText(json, name);
                json += ',';
            }
            json += QByteArray::number(row->flights) + ',';
            appendJsonText(json, row->last.empty() ? std::nullopt : std::optional(row->last));
            json += ']';
        }
        json += ']';
        QStringList columns;
        const std::vector<nalvor::db::FieldDef> fields = describeFields();
        for (size_t f = 0; f < fields.size(); ++f)
            columns << QStringLiteral("value->>%1 AS %2").arg(f).arg(nalvor::db::quoteName(fields[f].name));
        nalvor::db::Statement result =
            m_database->prepare(QStringLiteral("SELECT %1 FROM json_each(?1) ORDER BY key")
                                    .arg(columns.join(QStringLiteral(", "))));
        result.bind(1, QString::fromUtf8(json));
        return result;
    }

private:
    static void appendJsonText(QByteArray& json, const std::optional<std::string>& text)
    {
        if (!text) {
            json += "null";
            return;
        }
        json += '"';
        for (const char c : *text) {
            if (c == '"' || c == '\\') {
                json += '\\';
                json += c;
            } else if (uchar(c) < 0x20) {
                json += "\\u00";
                json += QByteArray::number(uchar(c), 16).rightJustified(2, '0');
            } else {
                json += c;
            }
        }
        json += '"';
    }

    nalvor::db::Database* m_database;
    int m_placeFields;
};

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
    auto query = [this, database](const char* name, const char* sql, int placeFields) {
        auto* q = new PlaceCounts(database, placeFields, this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(QString::fromLatin1(sql));
        return q;
    };
    nxQuery1 = query("nxQuery1", kRoutesSql, 2);
    nxQuery2 = query("nxQuery2", kDestinationsSql, 1);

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
