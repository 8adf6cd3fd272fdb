// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The routes and destinations: how often each route or destination was flown, and when last.

#include "AnalysisWindow.h"

#include <array>

class QPushButton;
class QTableView;
class QWidget;

namespace nalvor::db {
class DatasetModel;
class Query;
} // namespace nalvor::db

// The routes and destinations window: the flights of a date range grouped by route (departure and
// arrival) or by arrival place, each with its number of flights and the date of the last one. Its
// launcher chooses the query, opens it for the range and shows the window; the routes page prints
// the open query.
class TFormRoutes : public nalvor::AnalysisWindow
{
    Q_OBJECT

public:
    explicit TFormRoutes(QWidget* parent = nullptr);

    // The grid shows query (nxQuery1 or nxQuery2) and is enabled; the help follows what it shows.
    void setDataSource(nalvor::db::Query* query);
    // The query the grid shows, nullptr until the launcher chose one.
    nalvor::db::Query* DataSource1() const { return m_shown; }

    void prClick() override;
    void clClick() override;

    nalvor::db::Query* nxQuery1 = nullptr; // routes: departure, arrival
    nalvor::db::Query* nxQuery2 = nullptr; // destinations: arrival
    QTableView* wwDBGrid1 = nullptr;
    QWidget* DBNavigator1 = nullptr;
    std::array<QPushButton*, 4> NavButtons{}; // first, prior, next, last

protected:
    void done(int result) override;

private:
    void FormClose();
    // The navigator's button (first, prior, next, last) moves the record the grid shows.
    void moveRecord(int button);
    // The grid's current row follows the record the navigator moves to.
    void followRecord();

    nalvor::db::Query* m_shown = nullptr;
    nalvor::db::DatasetModel* m_model = nullptr;
};

extern TFormRoutes* FormRoutes;
