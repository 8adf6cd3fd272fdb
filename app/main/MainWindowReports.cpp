// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's report launchers and the one way a print job starts.
#include "MainWindow.h"

#include "Formats.h"
#include "PrintJob.h"
#include "analysis/ApproachesWindow.h"
#include "analysis/CheckFlightsWindow.h"
#include "analysis/HoursReportWindow.h"
#include "analysis/RoutesWindow.h"
#include "analysis/TypeHoursWindow.h"
#include "core/Clock.h"
#include "db/Query.h"
#include "forms/SharedState.h"
#include "printing/DateSelectionDialog.h"
#include "printing/ReportStart.h"
#include "printing/SelectionDialog.h"
#include "ui/BusyCursor.h"
#include "ui/DateEdit.h"
#include "ui/Messages.h"

#include <memory>
#include <optional>

void TFormMain::Print(TReportId id)
{
    nalvor::reports::PrintReport(id, DataPath, this);
}

void TFormMain::ButtonTHClick(TSelCaller mode)
{
    TFormSel::Caller(mode);
    if (FormSel)
        FormSel->ShowModal();
}

namespace {

// A launcher that lets the pilot choose a date range before its report window opens.
struct DateRangeLauncher
{
    char16_t kind;
    int daysBack; // the From date offered: today minus these days, or FirstDate when negative
};

std::optional<DateRangeLauncher> dateRangeLauncher(nalvor::ReportLauncher launcher)
{
    using nalvor::ReportLauncher;
    switch (launcher) {
    case ReportLauncher::AnnualHours:
        return DateRangeLauncher{u'A', -1};
    case ReportLauncher::MonthlyHours:
        return DateRangeLauncher{u'M', 365};
    case ReportLauncher::InstrumentApproaches:
        return DateRangeLauncher{u'I', 182};
    case ReportLauncher::AircraftTypes:
        return DateRangeLauncher{u'T', -1};
    case ReportLauncher::Routes:
        return DateRangeLauncher{u'R', -1};
    case ReportLauncher::Destinations:
        return DateRangeLauncher{u'D', -1};
    case ReportLauncher::TotalHours:
    case ReportLauncher::SignatureRecords:
    case ReportLauncher::CheckFlights:
        break;
    }
    return std::nullopt;
}

// The routes window of the selected range: routes flown, or destinations for kind 'D'.
void showRoutes(QChar kind)
{
    TFormRoutes form;
    const bool destinations = kind == u'D';
    nalvor::db::Query* query = destinations ? form.nxQuery2 : form.nxQuery1;
    form.setDataSource(query);
    query->setParam(QStringLiteral("sdate"), SQLDateLiteral(StartDate.startOfDay()));
    query->setParam(QStringLiteral("edate"), SQLDateLiteral(EndDate.startOfDay()));
    query->open();
    const QString title = destinations ? QStringLiteral(" Destinations ") : QStringLiteral(" Routes Flown ");
    form.setWindowTitle(ReportTitle + title + nalvor::Formats().formatDate(StartDate) +
                        QStringLiteral(" - ") + nalvor::Formats().formatDate(EndDate));
    nalvor::ui::execModal(form);
}

// A report window that computes its figures as it is created, under the busy cursor.
template <class Form> void showComputedReport()
{
    std::unique_ptr<Form> form;
    {
        nalvor::ui::BusyCursor busy;
        form = std::make_unique<Form>();
    }
    nalvor::ui::execModal(*form);
}

} // namespace

void TFormMain::ReportLauncherClick(nalvor::ReportLauncher launcher)
{
    using nalvor::ReportLauncher;
    if (launcher == ReportLauncher::TotalHours) {
        ButtonTHClick(scTotalHours);
        return;
    }
    if (launcher == ReportLauncher::SignatureRecords) {
        ButtonTHClick(scPrintSignatureRecords);
        return;
    }
    const std::optional<DateRangeLauncher> dated = dateRangeLauncher(launcher);
    if (!dated) {
        // The check flights window, the one launcher without a date range.
        showComputedReport<TFormCheck>();
        return;
    }
    ReportKind = QChar(dated->kind);
    if (!FormDatSel)
        return;
    FormDatSel->FDate->setDate(dated->daysBack < 0 ? FirstDate : nalvor::today().addDays(-dated->daysBack));
    if (FormDatSel->ShowModal() != QDialog::Accepted)
        return;
    if (launcher == ReportLauncher::Routes || launcher == ReportLauncher::Destinations) {
        showRoutes(ReportKind);
        return;
    }
    if (launcher == ReportLauncher::InstrumentApproaches) {
        showComputedReport<TFormInsApp>();
        return;
    }
    if (launcher == ReportLauncher::AnnualHours || launcher == ReportLauncher::MonthlyHours) {
        showComputedReport<TFormHrsRep>();
        return;
    }
    showComputedReport<TFormTypes>(); // aircraft types, the last dated launcher
}
