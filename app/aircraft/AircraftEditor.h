// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The aircraft records: each aircraft the pilot flies, its type, category and class, as a form and a grid.

#include "db/Query.h"
#include "db/Table.h"
#include "forms/RecordEditor.h"

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

// State of the aircraft editor (one instance at a time: the form is modal).
extern quint8 ActRecordMode; // 0 browsing, 1 inserting, 2 editing
extern QString ActCaption;
extern QString RegnPrefix;
extern QString ActCategory;   // the category being saved or applied to a type
extern QString ActDeleteName; // the registration, or "<type> Simulator"
extern bool ActFindActive;
extern bool TypeChanged;     // a confirmed type change waits for the post
extern bool CategoryChanged; // a confirmed category change waits for the post

// The aircraft records: one row per registration (simulators are rows of category "SIM"), edited in
// the grid. A new aircraft gets its performance row, a changed type or category reaches the flight
// and simulator records of the aircraft or of its type.
class TFormAct : public nalvor::RecordEditor
{
    Q_OBJECT

public:
    explicit TFormAct(QWidget* parent = nullptr);

    void lcClick();
    void OKBtnClick();
    void pfClick();
    void prClick();

    nalvor::db::Table* nxTable1 = nullptr; // LOGBOOK2 in registration order, with the hours flown
    nalvor::db::Query* nxQuery3 = nullptr; // the aircraft types
    QTableView* wwDBGrid1 = nullptr;
    QWidget* Panel2 = nullptr;                 // the find panel
    QLineEdit* wwIncrementalSearch1 = nullptr; // find by registration
    QComboBox* wwDBLookupCombo1 = nullptr;     // find by type
    QPushButton* OKBtn = nullptr;
    QPushButton *lc = nullptr, *pf1 = nullptr, *pr = nullptr, *cl = nullptr;
    QAction *MSave = nullptr, *MCancel = nullptr, *MFind = nullptr, *MPerf = nullptr;

    QString OldType;     // TYPE when editing of the row began
    QString SavedRegist; // REGIST and TYPE of the row at its last validation
    QString SavedType;

private:
    void buildView();
    void buildMenus();
    void FormCreate();
    void DataSource1StateChange() override;
    void nxTable1CalcFields(nalvor::db::Dataset& ds) override;
    void nxTable1NewRecord(nalvor::db::Dataset& ds) override;
    void nxTable1FieldValidate(nalvor::db::Dataset& ds, const QString& field, const QVariant& value) override;
    void nxTable1FieldChange(nalvor::db::Dataset& ds, const QString& field) override;
    void nxTable1BeforePost(nalvor::db::Dataset& ds) override;
    void nxTable1Write(nalvor::db::Dataset& ds, const std::function<void()>& write) override;
    void nxTable1AfterPost(nalvor::db::Dataset& ds) override;
    void nxTable1BeforeDelete(nalvor::db::Dataset& ds) override;
    void nxTable1Delete(nalvor::db::Dataset& ds, const std::function<void()>& remove) override;
    void nxTable1AfterDelete(nalvor::db::Dataset& ds) override;
    void nxTable1BeforeCancel(nalvor::db::Dataset& ds) override;
    void nxTable1AfterCancel(nalvor::db::Dataset& ds) override;
    void ccat();
    void refreshFlightEditor();
    void fillTypeLists();

    // What the post under way changed beyond the aircraft row, shown after it is stored.
    struct PostNotices
    {
        bool inserted = false;
        bool simulator = false;
        int typeChanges = -1; // flights (or sessions) given the new type; -1 when the type stayed
        bool categoryChanged = false;
        std::optional<QString> copiedFrom; // the registration whose performance data was copied
    } m_notices;
};

extern TFormAct* FormAct;

namespace nalvor {
// Shows the aircraft editor modally, inserting a new aircraft at once when asked; the registration
// of the last row it validated.
QString ExecAircraftEditor(bool insertNew);
} // namespace nalvor
