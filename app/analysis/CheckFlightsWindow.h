// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The check flights: the flights and simulator sessions that were checks or tests, found by date.

#include "AnalysisWindow.h"

#include <QVariantMap>

class QAction;
class QLabel;
class QTabWidget;
class QTableView;
class QToolButton;

namespace nalvor::db {
class DatasetModel;
class Query;
} // namespace nalvor::db

// The check flights window: per aircraft or device type the last flight and the last check, the
// check flights and the simulator checks. Its find button narrows the flights (through the
// selection dialog) or the sessions (through the date dialog) and, pressed again, shows all; its
// print command prints the check dates, the check flights and the simulator checks of a chosen
// date range in one job.
class TFormCheck : public nalvor::AnalysisWindow
{
    Q_OBJECT

public:
    explicit TFormCheck(QWidget* parent = nullptr);

    void prClick() override;
    void clClick() override;
    // Find, or show all again after a find.
    void lcClick();
    // Shows the tab of the menu item's Tag (0 check dates, 1 flights, 2 simulator sessions).
    void MDatesClick(int tag);
    void PageControl1Change();

    // The check flights of StartDate..EndDate that also meet criteria (a condition on LOGBOOK1 with
    // its bound values); shown with caption when there are any, else the full list is shown again.
    // True when some were found.
    bool showFoundFlights(const QString& criteria, const QVariantMap& params, const QString& caption);
    // The simulator checks of StartDate..EndDate, likewise; the pilot is told when there are none.
    bool showFoundSessions();

    // The queries the flight and the simulator grids show.
    nalvor::db::Query* DataSource1() const { return m_flightsShown; }
    nalvor::db::Query* DataSource3() const { return m_sessionsShown; }

    QTabWidget* PageControl1 = nullptr;
    QTableView *wwDBGrid1 = nullptr, *wwDBGrid2 = nullptr, *wwDBGrid3 = nullptr;
    // 1 check flights, 2 simulator checks, 3 check dates per type, 6 and 7 the found or printed
    // check flights and simulator checks of a date range.
    nalvor::db::Query *nxQuery1 = nullptr, *nxQuery2 = nullptr, *nxQuery3 = nullptr, *nxQuery6 = nullptr,
                      *nxQuery7 = nullptr;
    QLabel* Label30 = nullptr;
    QToolButton* lc = nullptr;
    QAction *MFFind = nullptr, *MFCheck = nullptr, *MDates = nullptr, *MFltRecs = nullptr,
            *MSimRecs = nullptr;

    QSize sizeHint() const override;

protected:
    void done(int result) override;

private:
    void FormCreate();
    void showFlights(nalvor::db::Query* query);
    void showSessions(nalvor::db::Query* query);
    void showRecordCount();
    void endFind();

    nalvor::db::Query* m_flightsShown = nullptr;
    nalvor::db::Query* m_sessionsShown = nullptr;
    nalvor::db::DatasetModel* m_flightsModel = nullptr;
    nalvor::db::DatasetModel* m_sessionsModel = nullptr;
};

extern TFormCheck* FormCheck;
// A find or a print is in progress on the check flights window.
extern bool CheckFindActive;
