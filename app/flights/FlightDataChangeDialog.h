// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The change of flight data: one value replaced by another in every flight record that holds it.

#include "FlightDataChange.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nalvor::db {
class Query;
}

// "Change Flight Record Data": one value replaced by another in every flight record, chosen from
// the values the flight records hold. The change itself is changeFlightRecordData.
class TFormChgFRData : public QDialog
{
    Q_OBJECT

public:
    explicit TFormChgFRData(QWidget* parent = nullptr);
    ~TFormChgFRData() override;

    // The choice shown; item 3 (co-pilot/student) is not offered in the plain edition.
    void RzRadioGroup1Click();
    void RzButton1Click();

    QGroupBox* RzRadioGroup1 = nullptr;
    QButtonGroup* RadioItems = nullptr; // the items by index, 0 to 3
    QLabel* Label1 = nullptr;
    QComboBox* wwDBLookupCombo1 = nullptr; // the current value
    QLabel* Label2 = nullptr;
    QLineEdit* wwDBEdit1 = nullptr; // the new value
    QPushButton* RzButton1 = nullptr;
    QPushButton* RzButton2 = nullptr;
    nalvor::db::Query* nxQuery2 = nullptr; // departure places
    nalvor::db::Query* nxQuery3 = nullptr; // aircraft types
    nalvor::db::Query* nxQuery4 = nullptr; // pilot-in-command names
    nalvor::db::Query* nxQuery5 = nullptr; // co-pilot and student names

private:
    void FormCreate();
    nalvor::db::Query* lookupQuery(int item) const;
    void fillLookupList(int item);
};

extern TFormChgFRData* FormChgFRData;
