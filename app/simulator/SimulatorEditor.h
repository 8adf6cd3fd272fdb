// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The simulator records: each session's date, device, test or practice and time, as a form and a grid.

#include "ApproachRemarks.h"
#include "db/Query.h"
#include "db/Table.h"
#include "forms/RecordEditor.h"

#include <QDate>
#include <QString>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace nalvor::ui {
class DateEdit;
class FieldBinder;
} // namespace nalvor::ui

// The session shown when a new one began: what "Copy" brings into the new session.
struct TPreviousSession
{
    QDate DATE;
    QString TYPE;
    QString CODE;
    QString TEST;
};

extern quint8 SimRecordMode; // 0 browsing, 1 inserting, 2 editing
extern QString SimCaption;   // the caption while browsing
extern TPreviousSession PreviousSession;

// The simulator sessions editor: one session of a flight simulator or other synthetic training
// device on its record page, every session with their total time on its table page. The main
// window creates it for one modal showing.
class TFormSim : public nalvor::RecordEditor
{
    Q_OBJECT

public:
    explicit TFormSim(QWidget* parent = nullptr);

    nalvor::db::Table* nxTable1 = nullptr; // the sessions, in date order
    nalvor::db::Query* nxQuery1 = nullptr; // device types: the simulators among the aircraft

    // The page shown: 0 one session, 1 the table. A session being inserted or edited is saved or
    // dropped (as the pilot answers) before the page changes.
    int ActivePage() const { return m_page; }
    void MSimTableClick(int tag);

    // Fills the new session from the one shown when it began (also the shared Copy command).
    void CopyBtnClick();
    // Hands the sessions to the print selection.
    void prClick();
    // The total time of every session into the "Total Hours" box.
    void ShowTotalTime();
    // Leaving the approaches group: the counts go into the flag and the remarks.
    void AppBoxExit();

    QTabWidget* PageControl1 = nullptr;
    QLabel* Label30 = nullptr;  // the record count
    QLineEdit* Edit1 = nullptr; // the total hours
    QTableView* wwDBGrid1 = nullptr;
    nalvor::ui::DateEdit* wwDate = nullptr;
    QComboBox* wwDBLookupCombo1 = nullptr; // device type
    QLineEdit* DBEdit2 = nullptr;          // device qualification number
    QLineEdit* DBEdit3 = nullptr;          // test or practice
    QLineEdit* Dur = nullptr;              // duration
    QLineEdit* DBEdit4 = nullptr;          // instrument approaches flown (Y/N)
    QLineEdit* DBEdit10 = nullptr;         // remarks
    QGroupBox* AppBox = nullptr;           // the approach counts
    QPushButton* CopyBtn = nullptr;
    nalvor::ui::FieldBinder* Binder = nullptr;
    QAction *MSimRecords = nullptr, *MSimTable = nullptr;
    QAction *ActionPost = nullptr, *ActionCancel = nullptr, *ActionInsert = nullptr, *ActionDelete = nullptr,
            *ActionCopy = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createTables();
    void buildView();
    void buildMenus();
    QWidget* buildRecordPage();
    QGroupBox* buildApproaches(QWidget* page);
    QWidget* buildTablePage();
    void updateCountLabel();
    void PageControl1Change();
    void focusMoved(QWidget* from, QWidget* to);
    void showApproaches();

    void FormCreate();
    void nxTable1BeforeInsert(nalvor::db::Dataset& ds) override;
    void nxTable1NewRecord(nalvor::db::Dataset& ds) override;
    void nxTable1FieldChange(nalvor::db::Dataset& ds, const QString& field) override;
    void nxTable1BeforePost(nalvor::db::Dataset& ds) override;
    void nxTable1AfterPost(nalvor::db::Dataset& ds) override;
    void nxTable1AfterDelete(nalvor::db::Dataset& ds) override;
    void nxTable1BeforeCancel(nalvor::db::Dataset& ds) override;
    void nxTable1AfterCancel(nalvor::db::Dataset& ds) override;
    void DataSource1StateChange() override;
    void FormClose() override;

    int m_page = 0;
    bool m_dateChanged = false;
    bool m_approachesChanged = false;
    bool m_settingDefaults = false;
    bool m_approachesAfterDuration = false;   // the pilot came to the approaches through the duration
    nalvor::ApproachCounts m_writtenCounts{}; // the counts the remarks entry was written for
};

extern TFormSim* FormSim;
