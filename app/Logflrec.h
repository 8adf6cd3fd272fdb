// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/Query.h"
#include "db/Table.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

class QLabel;
class QTabWidget;

// The last flight shown when a new record began: what "Copy" brings into the new record.
struct TPreviousFlight
{
    QDate DATE;
    QString REGIST;
    QString TYPE;
    QString CAPT;
    QString CAT;
    bool S_CREW = true;
    QString FROM;
    QString TO;
};

// State of the flight record editor, read and set by the aircraft editor and the logbook pages too.
extern quint8 FlRecRecordMode; // 0 browsing, 1 inserting, 2 editing
extern bool FlRecChanged;      // a field that makes an amendment changed since the edit began
extern bool FlRecDateChanged;  // a record's date changed while the editor was open
extern bool FlRecFindActive;
extern bool FlRecDefaultTime; // the post put "00:00" into an empty time
extern int FlRecRemarksMark;  // where the remarks held "*" when the pilot changed them while editing (0 none)
extern bool FlRecBatchUpdate; // another window rewrites records through the editor's table
extern int FlRecCalcDuration;
extern int FlRecRemainingDuration;
extern TPreviousFlight PreviousFlight;
extern QString FlRecCaption;
extern QString CumRecCaption;
// The airport lookup of the From and To lists: key field, its width, shown field, its width.
extern QStringList AirportLookupFields;

// The airport lookup for a lookup setting: 0 the places used in the flight records, 1 airport names,
// 2 ICAO codes, 3 IATA codes.
QStringList airportLookupFieldsFor(int frLookup);

// The flight record editor; created at start-up and kept for the whole run.
class TFormFlRec : public QDialog
{
    Q_OBJECT

public:
    explicit TFormFlRec(QWidget* parent = nullptr);
    ~TFormFlRec() override;

    // Re-reads the lookup lists (places, names) after records changed.
    void RebuildQueries();

    nalvor::db::Table* nxTable1 = nullptr; // flight records, in date order
    nalvor::db::Table* nxTable2 = nullptr; // aircraft, without simulators
    nalvor::db::Table* nxTable4 = nullptr; // airports for the place lookups
    nalvor::db::Table* nxTable5 = nullptr; // register of amended records
    nalvor::db::Query* nxQuery2 = nullptr; // departure places used since the lookup date
    nalvor::db::Query* nxQuery3 = nullptr; // arrival places
    nalvor::db::Query* nxQuery4 = nullptr; // pilot-in-command names

    QString PendingRegistration; // offered to the aircraft editor
    bool AircraftAdded = false;
    bool FlRecGridPage = false;

private:
    void createTables();
    void FormCreate();
};

extern TFormFlRec* FormFlRec;
