// SPDX-License-Identifier: GPL-3.0-or-later
// The lookup lists of a flight's places and pilot in command.
#include "FlightLookups.h"

#include "forms/DataModule.h"
#include "forms/SharedState.h"

#include "db/Query.h"

#include <QComboBox>
#include <QDate>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// The field name fills each of the four %1 slots as a quoted column name. The lookup date stays a
// named parameter, so readUsedValues can reopen the same query for whatever date is in force.
// Empty values are left out, and the list is sorted under the NALCI collation, which
// addWrittenLookups matches when it inserts a value.
constexpr const char* kUsedValuesSql =
    "SELECT DISTINCT \"%1\" FROM LOGBOOK1 WHERE \"DATE\" >= :lookupdate AND \"%1\" <> '' "
    "ORDER BY \"%1\" COLLATE NALCI";

} // namespace

// Each list holds four entries: key field, key width, shown field, shown width. fillAirportLookup
// reads all four by index. Settings 1 and 2 swap which of name and ICAO is the key. Any other
// setting gives empty key fields, and the callers read airports only when the setting is above 0.
QStringList airportLookupFieldsFor(int frLookup)
{
    switch (frLookup) {
    case 1:
        return {QStringLiteral("NAME"), QStringLiteral("20"), QStringLiteral("ICAO"), QStringLiteral("6")};
    case 2:
        return {QStringLiteral("ICAO"), QStringLiteral("6"), QStringLiteral("NAME"), QStringLiteral("20")};
    case 3:
        return {QStringLiteral("IATA"), QStringLiteral("6"), QStringLiteral("NAME"), QStringLiteral("20")};
    default:
        return {QString(), QString(), QStringLiteral("From"), QStringLiteral("To")};
    }
}

namespace nalvor {

// The comparison ignores case, so "From" and "from" both count. "CAPT", or any other field, gets
// false, and so it always falls back to a used-values list.
bool listsAirports(const QString& field, int frLookup)
{
    return frLookup > 0 && (field.compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0 ||
                            field.compare(QLatin1String("TO"), Qt::CaseInsensitive) == 0);
}

// The query is owned by parent and runs on the data module's database. It is not opened here;
// readUsedValues sets the date and opens it.
db::Query* newUsedValuesQuery(QObject* parent, const char* name, const QString& field)
{
    auto* query = new db::Query(&FormDM->nxDatabase1, parent);
    query->setObjectName(QString::fromLatin1(name));
    query->setSql(QString::fromLatin1(kUsedValuesSql).arg(field));
    return query;
}

void readUsedValues(db::Query& query)
{
    // With no valid lookup date, flights dated from 1 January 1900 on are read.
    query.setParam(QStringLiteral("lookupdate"), LookupDate.isValid() ? LookupDate : QDate(1900, 1, 1));
    query.open();
}

void fillLookupKeepingText(QComboBox* combo, const db::Dataset& source)
{
    // The text is saved before the clear and put back afterwards, with no item selected, so
    // refilling never replaces what the pilot typed with the first item. The blocker keeps clear
    // and addItem from emitting change signals while the list is rebuilt.
    const QString text = combo->currentText();
    QSignalBlocker block(combo);
    combo->clear();
    if (source.isOpen()) {
        // Only column 0 of each row is taken, which is the single column the used-values query
        // selects.
        for (int r = 0; r < source.recordCount(); ++r)
            combo->addItem(source.valueAt(r, 0).toString());
    }
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

void fillAirportLookup(QComboBox* combo, const db::Dataset& airports, const QStringList& fields)
{
    // The tree view is made on the first fill only; later fills find it and reuse it.
    auto* view = qobject_cast<QTreeView*>(combo->view());
    if (!view) {
        view = new QTreeView(combo);
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
        view->setAllColumnsShowFocus(true);
        combo->setView(view);
    }
    const QString text = combo->currentText();
    QSignalBlocker block(combo);
    combo->clear();
    // This relies on the combo still having its default QStandardItemModel, which clear leaves in
    // place.
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    model->setColumnCount(2);
    model->setHorizontalHeaderLabels({fields[0], fields[2]});
    if (airports.isOpen()) {
        const int key = airports.fieldIndex(fields[0]);
        const int shown = airports.fieldIndex(fields[2]);
        for (int r = 0; r < airports.recordCount(); ++r)
            model->appendRow({new QStandardItem(airports.valueAt(r, key).toString()),
                              new QStandardItem(airports.valueAt(r, shown).toString())});
    }
    // Widths come from the font. With fields "6" and "20" and an average character 7 px wide, the
    // key column is (6+2)*7 = 56 px and the shown column is (20+2)*7 = 154 px. The view is then at
    // least 210 px plus a scroll bar's width.
    const int charWidth = combo->fontMetrics().averageCharWidth();
    const int keyWidth = (fields[1].toInt() + 2) * charWidth;
    const int shownWidth = (fields[3].toInt() + 2) * charWidth;
    view->setColumnWidth(0, keyWidth);
    view->setColumnWidth(1, shownWidth);
    view->setMinimumWidth(keyWidth + shownWidth + view->verticalScrollBar()->sizeHint().width());
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

} // namespace nalvor
