// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The flight records: each flight's date, route, aircraft, crew and hours, as a form and a grid.

#include "ApproachRemarks.h"
#include "FlightLookups.h"
#include "FlightRecord.h"
#include "db/Query.h"
#include "db/Table.h"
#include "forms/RecordEditor.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace nalvor::ui {
class FieldBinder;
struct FieldFormat;
} // namespace nalvor::ui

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
extern bool FlRecApproachesChanged; // an approach count changed since the approach group was entered
extern QString FlRecCaption;
extern QString CumRecCaption;
// The airport lookup of the From and To lists: key field, its width, shown field, its width.
extern QStringList AirportLookupFields;

// The flight record editor; created at start-up and kept for the whole run.
class TFormFlRec : public nalvor::RecordEditor
{
    Q_OBJECT

public:
    // When the editor builds its controls and reads its tables: at once, or when they are first
    // needed. The program's start leaves them for their first use, so that neither the editor's
    // controls nor the size of the logbook delay the main window, and no flight fills memory before
    // the editor (or a report from its table) is used.
    enum class TableOpening
    {
        AtCreation,
        OnFirstUse
    };
    explicit TFormFlRec(QWidget* parent = nullptr, TableOpening opening = TableOpening::AtCreation);

    // Builds the controls the first time; afterwards does nothing. Showing the editor and
    // openTables() call it, so the controls exist whenever the tables are in use; other code that
    // reads or sets a control of an editor not yet shown calls it first.
    void ensureBuilt();

    // Opens the tables and lookup lists the first time (building the controls first); afterwards
    // they stay in use (closed and opened again by OpenFlightTables around a backup or rebuild).
    // Callers from outside the editor that read its tables call this first.
    // A table that cannot be opened has been named to the pilot; the tables are then left closed
    // and out of use, and a silent abort ends the caller's action.
    void openTables();
    bool tablesInUse() const { return m_tablesInUse; }
    // Closes the tables and takes them out of use: the next openTables() opens them afresh.
    void releaseTables();

    void setVisible(bool visible) override;

    // Drops the place and name lists after records changed: each is read again when next used.
    void RebuildQueries();

    // The page shown: 0 one flight, 1 the table of flights, 2 one cumulative-hours record. A record
    // being inserted or edited is saved or dropped (as the pilot answers) before the page changes.
    int ActivePage() const { return m_page; }
    void SetActivePage(int page);

    // The departure and arrival times typed: the computed flight duration, as the label shows it
    // ("Duration: 1:55"); empty when either time is missing. Sets FlRecCalcDuration.
    QString CalcHours(const QString& departure, const QString& arrival);
    // Puts the computed time not yet given to a capacity into that capacity field (new records).
    void CopyHours(const QString& field);

    nalvor::db::Table* nxTable1 = nullptr; // flight records, in date order
    nalvor::db::Table* nxTable2 = nullptr; // aircraft, without simulators
    nalvor::db::Table* nxTable4 = nullptr; // airports for the place lookups
    nalvor::db::Table* nxTable5 = nullptr; // register of amended records
    nalvor::db::Query* nxQuery2 = nullptr; // departure places used since the lookup date
    nalvor::db::Query* nxQuery3 = nullptr; // arrival places
    nalvor::db::Query* nxQuery4 = nullptr; // pilot-in-command names

public Q_SLOTS:
    // Fills the new record from the flight shown when it began (the shared Copy command).
    void CopyPreviousRecord();

public:
    // The find toggle: opens the find selection, or drops the find in force. The selection dialog
    // calls it to drop a find that found nothing.
    void lcClick();
    // Prints the records found, or opens the print selection.
    void prClick();
    // Opens the aircraft editor, then reads the aircraft again.
    void acClick();

public:
    QString PendingRegistration; // offered to the aircraft editor
    bool AircraftAdded = false;
    bool FlRecGridPage = false;

    // Controls by the names other windows and the tests use; null until ensureBuilt().
    QTabWidget* PageControl1 = nullptr;
    QLabel* Label30 = nullptr;             // the record count
    QLabel* DurationLabel = nullptr;       // the duration computed from the times
    QComboBox* wwDBLookupCombo1 = nullptr; // registration
    QComboBox* wwDBLookupCombo2 = nullptr; // departure place
    QComboBox* wwDBLookupCombo3 = nullptr; // arrival place
    QComboBox* wwDBLookupCombo4 = nullptr; // pilot in command
    QComboBox* wwDBComboBox2 = nullptr;    // operation: single- or multi-pilot
    QComboBox* wwDBCombobox1 = nullptr;    // category of a cumulative-hours record
    QLineEdit* DBEdit5 = nullptr;          // departure time
    QLineEdit* DBEdit6 = nullptr;          // arrival time
    QLineEdit* DBEdit9 = nullptr;          // instrument approaches flown (Y/N)
    QGroupBox* AppBox = nullptr;           // the approach counts
    QTableView* wwDBGrid1 = nullptr;
    nalvor::ui::FieldBinder* Binder = nullptr;
    QPushButton* lc = nullptr; // the find toggle
    QAction *MFind = nullptr, *MAllRecords = nullptr;
    QAction *ActionPost = nullptr, *ActionCancel = nullptr, *ActionInsert = nullptr, *ActionDelete = nullptr,
            *ActionCopy = nullptr, *ActionCopyHours = nullptr;

    QLineEdit* durationEdit(const QString& field, int page) const; // the capacity edits by field and page
    // The edit masks of the duration edits of the record page (mode 0) or the cumulative page (other
    // modes), in the duration form of the settings: two hour digits for a flight, four for
    // cumulative hours.
    void SetTimeFormat(int mode);

    // The approach group: shown for a record with instrument approaches, its counts written into the
    // remarks when the pilot leaves it.
    void ShowApproaches(bool focusLastCount);
    void ApproachesExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildView();
    void showActivePage();
    void buildMenus();
    QWidget* buildRecordPage();
    QGroupBox* buildFlightDetails(QWidget* page);
    void bindFlightDetails();
    QGroupBox* buildFlightHours(QWidget* page);
    QGroupBox* buildMiscData(QWidget* page);
    QGroupBox* buildApproaches(QWidget* page);
    QWidget* buildTablePage();
    QWidget* buildCumulativePage();
    nalvor::ui::FieldFormat durationFormat(const QString& field, QLineEdit* edit) const;
    void addCapacityEdits(QGridLayout* grid, QWidget* box, const QString& suffix, int width);
    void addDurationTotals(QGridLayout* grid, QWidget* box, const QString& suffix, int width, int row);
    QList<QLineEdit*> durationEntryEdits(int page) const;
    void placeDurationCaret(QLineEdit* edit);
    void fillLookupLists();
    // The query behind a departure, arrival or pilot-in-command list (widget the combo or its edit);
    // null for other widgets and for place lists taken from the airports.
    nalvor::db::Query* placeQueryOf(const QObject* widget) const;
    // Reads the combo's place or name list if it is not read yet.
    void readPlaceList(QComboBox* combo);
    void addWrittenLookups(const nalvor::db::Dataset& ds);
    void updateCountLabel();
    void setFindActive(bool active);
    void timeEdited();

    void createTables();
    void FormCreate();
    void nxTable1BeforeInsert(nalvor::db::Dataset& ds) override;
    void nxTable1NewRecord(nalvor::db::Dataset& ds) override;
    void nxTable1BeforeEdit(nalvor::db::Dataset& ds) override;
    void nxTable1FieldValidate(nalvor::db::Dataset& ds, const QString& field, const QVariant& value) override;
    void nxTable1FieldChange(nalvor::db::Dataset& ds, const QString& field) override;
    void nxTable1CalcFields(nalvor::db::Dataset& ds) override;
    void nxTable1BeforePost(nalvor::db::Dataset& ds) override;
    void nxTable1Write(nalvor::db::Dataset& ds, const std::function<void()>& write) override;
    void nxTable1AfterPost(nalvor::db::Dataset& ds) override;
    void nxTable1BeforeCancel(nalvor::db::Dataset& ds) override;
    void nxTable1AfterCancel(nalvor::db::Dataset& ds) override;
    void DataSource1StateChange() override;
    void FormClose() override;
    void totalsChanged(nalvor::db::Dataset& ds, const QString& field);
    void registrationChanged(nalvor::db::Dataset& ds);
    void registrationValidate(const QString& registration);
    void categoryValidate(nalvor::db::Dataset& ds, const QString& category);

    void focusMoved(QWidget* from, QWidget* to);
    nalvor::ApproachCounts approachCounts() const;

    int m_page = 0;
    nalvor::ApproachCounts m_writtenCounts{}; // the counts the remarks entry was written for
    bool m_lastDurationWasIfr = false;
    bool m_settingDefaults = false; // new-record defaults do not count as the pilot's changes
    bool m_amending = false;        // the post under way writes the register rows
    nalvor::FlightCalcFields m_calcFields;
    TableOpening m_tableOpening = TableOpening::AtCreation;
    bool m_tablesInUse = false;
    bool m_lookupsStale = false; // a value a saved record no longer uses may still be offered
    bool m_built = false;
};

extern TFormFlRec* FormFlRec;

// Opens or closes the tables of the flight-record editor and the selection form. A table that fails
// is reported; returns false when any failed. Opening stops at the first failure, closes what it had
// opened and takes the editor's tables out of use.
bool OpenFlightTables(bool open);
