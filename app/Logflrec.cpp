// SPDX-License-Identifier: GPL-3.0-or-later
#include "Logflrec.h"

#include "LogDM.h"
#include "Loglib.h"

#include <QVBoxLayout>

TFormFlRec* FormFlRec = nullptr;

quint8 FlRecRecordMode = 0;
bool FlRecChanged = false;
bool FlRecDateChanged = false;
bool FlRecFindActive = false;
bool FlRecDefaultTime = false;
int FlRecRemarksMark = 0;
bool FlRecBatchUpdate = false;
int FlRecCalcDuration = 0;
int FlRecRemainingDuration = 0;
TPreviousFlight PreviousFlight;
QString FlRecCaption;
QString CumRecCaption;
QStringList AirportLookupFields;

namespace {

// Places and names offered by the lookups: those entered on or after the lookup date; with no
// lookup date yet, all of them.
constexpr const char* kPlacesSql =
    "SELECT DISTINCT \"%1\" FROM LOGBOOK1 WHERE \"DATE\" >= :lookupdate AND \"%1\" <> '' "
    "ORDER BY \"%1\" COLLATE NALCI";

QDate lookupFrom()
{
    return LookupDate.isValid() ? LookupDate : QDate(1900, 1, 1);
}

} // namespace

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

TFormFlRec::TFormFlRec(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormFlRec"));
    setWindowTitle(QStringLiteral("Flight Records"));
    setProperty("helpContext", 130);
    createTables();
    FormFlRec = this;
    FormCreate();
}

TFormFlRec::~TFormFlRec()
{
    SaveFormPosition(this, QStringLiteral("FormFlRec"));
    if (FormFlRec == this)
        FormFlRec = nullptr;
}

void TFormFlRec::createTables()
{
    auto table = [this](const char* name, const QString& tableName, const QString& index) {
        auto* t = new nalvor::db::Table(&FormDM->nxDatabase1, this);
        t->setObjectName(QString::fromLatin1(name));
        t->setTableName(tableName);
        t->setIndexName(index);
        return t;
    };
    nxTable1 = table("nxTable1", QStringLiteral("LOGBOOK1"), QStringLiteral("Date"));
    nxTable2 = table("nxTable2", QStringLiteral("Logbook2"), QStringLiteral("REGIST"));
    // Simulators are aircraft records too, but no flight is made in one.
    nxTable2->setFilter(QStringLiteral("\"CAT\" <> 'SIM' OR \"CAT\" IS NULL"));
    nxTable2->setFiltered(true);
    nxTable4 = table("nxTable4", QStringLiteral("logbook8"), QString());
    nxTable5 = table("nxTable5", QStringLiteral("Logbook7"), QStringLiteral("ADate"));

    auto query = [this](const char* name, const QString& sql) {
        auto* q = new nalvor::db::Query(&FormDM->nxDatabase1, this);
        q->setObjectName(QString::fromLatin1(name));
        q->setSql(sql);
        return q;
    };
    nxQuery2 = query("nxQuery2", QString::fromLatin1(kPlacesSql).arg(QStringLiteral("FROM")));
    nxQuery3 = query("nxQuery3", QString::fromLatin1(kPlacesSql).arg(QStringLiteral("TO")));
    nxQuery4 = query("nxQuery4", QString::fromLatin1(kPlacesSql).arg(QStringLiteral("CAPT")));
}

void TFormFlRec::FormCreate()
{
    RestoreFormPosition(this, QStringLiteral("FormFlRec"));
    AirportLookupFields = airportLookupFieldsFor(FRLookup);
    if (FRLookup > 0)
        nxTable4->setIndexName(AirportLookupFields[0]);
    RebuildQueries();
    OpenFlightTables(true);
    FlRecCaption = DataTitle + QStringLiteral(" Flight Records");
    CumRecCaption = DataTitle + QStringLiteral(" Cumulative Hours Records");
    setWindowTitle(FlRecCaption);
    FlRecFindActive = false;
}

void TFormFlRec::RebuildQueries()
{
    QList<nalvor::db::Query*> queries{nxQuery4};
    if (FRLookup == 0)
        queries << nxQuery2 << nxQuery3;
    for (nalvor::db::Query* q : queries) {
        q->close();
        q->setParam(QStringLiteral("lookupdate"), lookupFrom());
        q->open();
    }
}
