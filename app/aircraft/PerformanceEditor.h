// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The performance data of an aircraft: speeds, capacities, fuel and weights, in the units chosen.

#include "AircraftRecords.h"
#include "db/Table.h"

#include <QDialog>

#include <functional>

class QBoxLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nalvor::ui {
class FieldBinder;
}

// The performance data of each aircraft (LOGBOOK3, one row per registration), shown as the detail
// of the aircraft rows. Rows are created and deleted by the aircraft editor only.
class TFormPerf : public QDialog
{
    Q_OBJECT

public:
    // Opens on the aircraft of this registration (the first when there is none).
    explicit TFormPerf(const QString& regist, QWidget* parent = nullptr);
    ~TFormPerf() override;

    // Menu commands by Tag: 0 first, 1 last, 2 next, 3 previous aircraft; 6 save, 7 cancel the
    // performance row.
    void RecCommandClick(int tag);
    void unClick();
    void prClick();
    // The maximum fuel weight from the maximum fuel, the capacity units and the fuel type, when one of
    // them changed since the edit began or the weight was last worked out.
    void CalcFuel();

    nalvor::db::Table* nxTable1 = nullptr; // LOGBOOK2, the aircraft
    nalvor::db::Table* nxTable2 = nullptr; // LOGBOOK3, the performance row of the current aircraft
    nalvor::ui::FieldBinder* Binder = nullptr;
    QLineEdit* DBEdit4 = nullptr;                  // maximum fuel
    QLineEdit* DBEdit8 = nullptr;                  // maximum fuel weight
    QLabel *DBText1 = nullptr, *DBText2 = nullptr; // capacity and speed units
    QGroupBox* RadioGroup1 = nullptr;              // fuel type, while the maximum fuel is entered
    QRadioButton *Avgas = nullptr, *Avtur = nullptr;
    QPushButton *un = nullptr, *pr = nullptr, *cl = nullptr;
    QAction *MSave = nullptr, *MCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildView();
    QBoxLayout* buildToolbar();
    QBoxLayout* buildHeader();
    QGridLayout* unitsGroup(const QString& title, QLabel*& units, const char* unitsName,
                            const QString& field);
    QLineEdit* addNumberEdit(QGridLayout* grid, int row, int column, const char* name, const QString& caption,
                             const QString& field);
    QWidget* buildCapacities();
    QWidget* buildSpeeds();
    void buildMenus();
    void runRecordCommand(const std::function<void()>& command);
    void DataSource2StateChange();
    void focusMoved(QWidget* from, QWidget* to);
    nalvor::FuelInputs fuelInputs() const;
    nalvor::FuelType fuelType() const;

    nalvor::FuelInputs m_fuelBase; // the inputs the weight was last taken from
};

extern TFormPerf* FormPerf;
