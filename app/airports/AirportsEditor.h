// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The airports: each airport's identifier, name and place, with finding by code or name.

#include "db/Table.h"
#include "forms/RecordEditor.h"

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace nalvor::db {
class DatasetModel;
}

extern quint8 AirportRecordMode; // 0 browsing, 1 inserting, 2 editing
extern QString AirportsCaption;  // the caption while browsing

// The airport editor: the airports in a grid that edits in place, sorted by name, ICAO or IATA code
// (a click on the column title), found as the pilot types a name or code, and printed by ICAO range.
class TFormAirports : public nalvor::RecordEditor
{
    Q_OBJECT

public:
    explicit TFormAirports(QWidget* parent = nullptr);

    // A click on the title of a grid column: NAME, ICAO and IATA sort by their index.
    void wwDBGrid1TitleButtonClick(int column);
    void prClick();
    void clClick() { close(); }

    nalvor::db::Table* nxTable1 = nullptr; // LOGBOOK8
    QTableView* wwDBGrid1 = nullptr;
    QLineEdit* wwIncrementalSearch1 = nullptr; // IATA
    QLineEdit* wwIncrementalSearch2 = nullptr; // NAME
    QLineEdit* wwIncrementalSearch3 = nullptr; // ICAO
    QLabel* Label30 = nullptr;                 // the record count
    QWidget* DBNav1 = nullptr;
    QPushButton* pr = nullptr;
    QPushButton* cl = nullptr;
    QAction* MSave = nullptr;
    QAction* MCancel = nullptr;
    QString IcaoRange; // the ICAO prefix of the last print, upper case

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    void buildMenus();
    QWidget* buildNavigator();
    void FormCreate();
    void DataSource1StateChange() override;
    void nxTable1BeforePost(nalvor::db::Dataset& ds) override;
    void nxTable1AfterPost(nalvor::db::Dataset& ds) override;
    void nxTable1AfterDelete(nalvor::db::Dataset& ds) override;
    void nxTable1BeforeCancel(nalvor::db::Dataset& ds) override;
    void incrementalSearch(const QString& field, const QString& text);
    void updateCountLabel();
    void showCurrentRecord();
    // The cell being typed goes in before every command; the grid's cursor follows the record after.
    void commitPendingEntry() override { commitOpenCell(); }
    void recordCommandDone() override { showCurrentRecord(); }
    // A command of the main window's shared dataset actions; without a main window, on the table.
    void runSharedCommand(QAction* shared, const std::function<void(nalvor::db::Dataset&)>& direct);
    void commitOpenCell();

    nalvor::db::DatasetModel* m_model = nullptr;
    class AirportDelegate* m_delegate = nullptr;
    QList<QAction*> m_recordActions; // take their keys from the edits
    int m_keptHeight = 0;
    int m_keptWidth = 0;
    bool m_resizeWired = false;
    bool m_followingRecord = false; // the grid's cursor is being put on the current record
};

extern TFormAirports* FormAirports;
