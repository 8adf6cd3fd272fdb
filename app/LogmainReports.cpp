// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's report launchers and the one way a print job starts.
#include "Logmain.h"

#include "Logdatst.h"
#include "Loglib.h"
#include "Logsel.h"
#include "PrintJob.h"
#include "ReportStart.h"
#include "core/Clock.h"
#include "ui/DateEdit.h"

#include <optional>

// Printing goes through the reports library with the data path and this window as the parent.
void TFormMain::Print(TReportId id)
{
    nalvor::reports::PrintReport(id, DataPath, this);
}

// The selection form is told its caller mode before it is shown, and it is shown only when FormSel
// exists.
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
    const char* window;
};

// Maps a launcher to its kind letter, offered From date and window name. For example, MonthlyHours
// gives 'M' and today minus 365 days. Total hours, signature records and check flights give
// nullopt.
std::optional<DateRangeLauncher> dateRangeLauncher(nalvor::ReportLauncher launcher)
{
    using nalvor::ReportLauncher;
    switch (launcher) {
    case ReportLauncher::AnnualHours:
        return DateRangeLauncher{u'A', -1, "The annual hours report"};
    case ReportLauncher::MonthlyHours:
        return DateRangeLauncher{u'M', 365, "The monthly hours report"};
    case ReportLauncher::InstrumentApproaches:
        return DateRangeLauncher{u'I', 182, "The instrument approaches report"};
    case ReportLauncher::AircraftTypes:
        return DateRangeLauncher{u'T', -1, "The aircraft types report"};
    case ReportLauncher::Routes:
        return DateRangeLauncher{u'R', -1, "The routes report"};
    case ReportLauncher::Destinations:
        return DateRangeLauncher{u'D', -1, "The destinations report"};
    case ReportLauncher::TotalHours:
    case ReportLauncher::SignatureRecords:
    case ReportLauncher::CheckFlights:
        break;
    }
    return std::nullopt;
}

} // namespace

// Total hours and signature records return early. So check flights is the only launcher that
// reaches the nullopt branch, which is why that branch names it.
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
        nalvor::notAvailableYet(QStringLiteral("The check flights report"));
        return;
    }
    // ReportKind is set before the date dialog is checked, so it changes even when FormDatSel is
    // missing.
    ReportKind = QChar(dated->kind);
    if (!FormDatSel)
        return;
    // For example, the instrument approaches report offers today minus 182 days as its From date,
    // while the annual hours report offers FirstDate.
    FormDatSel->FDate->setDate(dated->daysBack < 0 ? FirstDate : nalvor::today().addDays(-dated->daysBack));
    if (FormDatSel->ShowModal() != QDialog::Accepted)
        return;
    nalvor::notAvailableYet(QString::fromLatin1(dated->window));
}
