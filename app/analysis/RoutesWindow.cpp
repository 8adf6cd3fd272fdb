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
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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

// The place or places a row of a routes or destinations query stands for: the departure and the
// arrival, or the arrival alone (the second then stays none). A place the flight does not have
// (null) is none, apart from an empty text. Text is the owning string in the map of rows, or a view
// of the current flight's text for looking a row up without copying it.
template <class Text> using Places = std::array<std::optional<Text>, 2>;

struct PlacesHash
{
    using is_transparent = void;

    template <class Text> size_t operator()(const Places<Text>& places) const
    {
        size_t hash = 0;
        for (const std::optional<Text>& place : places) {
            const size_t one = place ? std::hash<std::string_view>()(*place) : size_t(0x9e3779b97f4a7c15);
            hash = (hash ^ one) * size_t(0x100000001b3);
        }
        return hash;
    }
};

struct PlacesEqual
{
    using is_transparent = void;

    template <class A, class B> bool operator()(const Places<A>& a, const Places<B>& b) const
    {
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].has_value() != b[i].has_value() ||
                (a[i] && std::string_view(*a[i]) != std::string_view(*b[i])))
                return false;
        }
        return true;
    }
};

// The flights of one row: how many have a type, and the date of the last (empty while none is dated).
struct PlaceFlights
{
    qint64 flights = 0;
    std::string last;
};

// The rows of a routes or destinations query: one per place, or pair of places, with the number of
// its flights that have a type (nf) and the date of its last flight (lf), as SQL's GROUP BY with
// count("type") and max("date") gives them. The flights are grouped in one pass over the query's
// rows rather than sorted by SQL, and the rows go back to the dataset as a JSON array that SQLite's
// json_each reads. Places group and sort by their exact text (a missing arrival place first); the
// dates of the range are ISO texts, so the last is the greatest text.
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
        using Row = std::pair<const Places<std::string>, PlaceFlights>;
        std::unordered_map<Places<std::string>, PlaceFlights, PlacesHash, PlacesEqual> groups;
        {
            nalvor::db::Statement flights = Query::prepareSelect();
            const int type = m_placeFields, date = m_placeFields + 1;
            Places<std::string_view> read;
            while (flights.step()) {
                for (int f = 0; f < m_placeFields; ++f) {
                    const QByteArrayView text = flights.utf8(f);
                    read[size_t(f)] = text.data()
                                          ? std::optional(std::string_view(text.data(), size_t(text.size())))
                                          : std::nullopt;
                }
                auto found = groups.find(read);
                if (found == groups.end()) {
                    Places<std::string> places;
                    for (size_t f = 0; f < read.size(); ++f) {
                        if (read[f])
                            places[f].emplace(*read[f]);
                    }
                    found = groups.emplace(std::move(places), PlaceFlights()).first;
                }
                PlaceFlights& group = found->second;
                if (!flights.isNull(type))
                    ++group.flights;
                const QByteArrayView day = flights.utf8(date);
                const std::string_view dayText(day.data(), size_t(day.size()));
                if (day.data() && group.last < dayText)
                    group.last = dayText;
            }
        }

        std::vector<const Row*> rows;
        rows.reserve(groups.size());
        for (const Row& group : groups)
            rows.push_back(&group);
        // Texts compare as their bytes, unsigned, a text before the longer ones it begins; a missing
        // place comes first.
        std::sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) { return a->first < b->first; });

        QJsonArray table;
        for (const Row* row : rows) {
            QJsonArray fields;
            for (int f = 0; f < m_placeFields; ++f)
                fields.append(jsonText(row->first[size_t(f)]));
            fields.append(row->second.flights);
            fields.append(
                jsonText(row->second.last.empty() ? std::nullopt : std::optional(row->second.last)));
            table.append(fields);
        }
        QStringList columns;
        const std::vector<nalvor::db::FieldDef> fields = describeFields();
        for (size_t f = 0; f < fields.size(); ++f)
            columns << QStringLiteral("value->>%1 AS %2").arg(f).arg(nalvor::db::quoteName(fields[f].name));
        nalvor::db::Statement result =
            m_database->prepare(QStringLiteral("SELECT %1 FROM json_each(?1) ORDER BY key")
                                    .arg(columns.join(QStringLiteral(", "))));
        result.bind(1, QString::fromUtf8(QJsonDocument(table).toJson(QJsonDocument::Compact)));
        return result;
    }

private:
    static QJsonValue jsonText(const std::optional<std::string>& text)
    {
        return text ? QJsonValue(QString::fromUtf8(text->data(), qsizetype(text->size())))
                    : QJsonValue(QJsonValue::Null);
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
