// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The amended records register: each change made to a saved flight, with its old and new values.

#include "analysis/AnalysisWindow.h"
#include "db/Table.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

// The form's own copy of the duration display setting: hours and minutes when true.
extern bool AuditTimeInHHMM;

// The register of amended flight records (LOGBOOK7), read only: each amendment's row before it and
// row after it, in the order they were stored, with the count of amendments and the certification
// printed under the register.
class TFormAudit : public nalvor::AnalysisWindow
{
    Q_OBJECT

public:
    explicit TFormAudit(QWidget* parent = nullptr);
    ~TFormAudit() override;

    void prClick() override;

    // The text of a grid cell, as the register shows it.
    QString cellText(int row, const QString& field) const;
    // The certification line printed under the register.
    QString certificationText() const;

    nalvor::db::Table* nxTable1 = nullptr;
    QTableView* wwDBGrid1 = nullptr;
    QWidget* DBNavigator1 = nullptr;
    QLineEdit* Edit1 = nullptr; // the number of amendments
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;

private:
    void FormCreate();
    void nxTable1CalcFields(nalvor::db::Dataset& ds);
    QWidget* buildNavigator();
    void buildFlightsMenu();
};

extern TFormAudit* FormAudit;
