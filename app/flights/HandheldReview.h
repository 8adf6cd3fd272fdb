// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The handheld records: the flights brought in from the handheld companion, reviewed before they are added.

#include "ApproachRemarks.h"
#include "FlightRecord.h"
#include "db/Query.h"
#include "db/Table.h"
#include "forms/RecordEditor.h"

#include <QString>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace nalvor::ui {
class FieldBinder;
}

// State of the handheld review, kept for the run.
extern bool HandheldConversionOK; // every row of the companion's file was staged by the last conversion
extern QString HandheldCaption;   // the caption while no find is active
extern quint8 HandheldRecordMode; // 0 browsing, 2 editing (no record is inserted here)

// The review of the flights a handheld companion left: creating the form checks the companion's
// file and converts its rows into staged records; the pilot corrects or deletes them on a record
// page or a table page that work as the flight record editor's do, then appends them all to the
// flight records.
class TPFormFlRec : public nalvor::RecordEditor
{
    Q_OBJECT

public:
    explicit TPFormFlRec(QWidget* parent = nullptr);
    ~TPFormFlRec() override;

    // Appends every staged record to the flight records and empties both work tables.
    void BtnPalmClick();
    // The find toggle: opens the find selection, or drops the find in force.
    void lcClick();
    void acClick();
    // Page 0 the record, page 1 the table.
    void PageControl1Change(int page);
    // The masks of the duration edits, in the duration form of the settings.
    void SetTimeFormat();
    // After the creation: there are staged records to show, converted now or kept from an earlier
    // import at the pilot's word.
    bool hasRecordsToReview() const { return HandheldConversionOK || m_earlierKept; }

    nalvor::db::Table* nxTable1 = nullptr; // the staged records
    nalvor::db::Table* nxTable2 = nullptr; // aircraft, without simulators
    nalvor::db::Table* nxTable4 = nullptr; // airports for the place lookups
    nalvor::db::Query* nxQuery2 = nullptr; // departure places used since the lookup date
    nalvor::db::Query* nxQuery3 = nullptr; // arrival places
    nalvor::db::Query* nxQuery4 = nullptr; // pilot-in-command names
    QTabWidget* PageControl1 = nullptr;
    QLabel* Label30 = nullptr;             // the staged record count
    QComboBox* wwDBLookupCombo1 = nullptr; // registration
    QComboBox* wwDBLookupCombo2 = nullptr; // departure place
    QComboBox* wwDBLookupCombo3 = nullptr; // arrival place
    QComboBox* wwDBLookupCombo5 = nullptr; // pilot in command
    QLineEdit* DBEdit9 = nullptr;          // instrument approaches flown (Y/N)
    QGroupBox* AppBox = nullptr;
    QTableView* wwDBGrid1 = nullptr;
    QPushButton *lc = nullptr, *BtnPalm = nullptr;
    QAction *MFind = nullptr, *MAllRecords = nullptr, *MPalmRecords = nullptr, *MPalmTable = nullptr,
            *MAddPalm = nullptr, *ActionDelete = nullptr, *ActionPost = nullptr, *ActionCancel = nullptr;
    nalvor::ui::FieldBinder* Binder = nullptr;
    bool GridPage = false;

protected:
    void nxTable1FieldValidate(nalvor::db::Dataset& ds, const QString& field, const QVariant& value) override;
    void nxTable1FieldChange(nalvor::db::Dataset& ds, const QString& field) override;
    void nxTable1CalcFields(nalvor::db::Dataset& ds) override;
    void nxTable1BeforePost(nalvor::db::Dataset& ds) override;
    void nxTable1AfterPost(nalvor::db::Dataset& ds) override;
    void nxTable1BeforeDelete(nalvor::db::Dataset& ds) override;
    void nxTable1AfterDelete(nalvor::db::Dataset& ds) override;
    void nxTable1AfterCancel(nalvor::db::Dataset& ds) override;
    void DataSource1StateChange() override;
    void FormClose() override;

private:
    void FormCreate();
    bool AddPalmFields();
    void buildView();
    void buildMenus(QMenuBar* menus);
    void showHelp();
    QWidget* buildRecordPage();
    QWidget* buildTablePage();
    void setCountLabel();
    void fillPlaceLists();
    void openAircraftEditor();
    void approachesExit();

    bool m_findActive = false;
    bool m_dateChanged = false;
    bool m_earlierKept = false;     // the pilot kept the staged records of an earlier import
    nalvor::Minutes m_calcDuration; // from the times typed since the record was last saved
    nalvor::ApproachCounts m_writtenCounts{};
    bool m_approachesChanged = false;
    nalvor::FlightCalcFields m_calc;
};

extern TPFormFlRec* PFormFlRec;
