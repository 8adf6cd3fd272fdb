// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportStart.h"

#include "LogbookPages.h"
#include "PrintPreview.h"
#include "SelectionDialog.h"
#include "aircraft/AircraftEditor.h"
#include "aircraft/PerformanceEditor.h"
#include "airports/AirportsEditor.h"
#include "analysis/CheckFlightsWindow.h"
#include "analysis/RoutesWindow.h"
#include "flights/AmendedRecordsWindow.h"
#include "flights/FlightEditor.h"
#include "forms/DataModule.h"
#include "forms/SharedState.h"
#include "pilot/PilotDataEditor.h"
#include "simulator/SimulatorEditor.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

bool PrintDatePage = true;
bool PrintDateRange = true;
bool PrintAirportNames = false;
int FirstPageNo = 1;

namespace nalvor::reports {

namespace {

bool isLogbookPrint(TReportId id)
{
    return id >= riFlightRecordsJAR && id <= riSignatureRecordsIntl;
}

// The odd or even pages chosen for the flight and signature record prints; any other report
// prints all pages.
report::PageSelection selectedPages(TReportId id)
{
    if (!FormSel || !isLogbookPrint(id))
        return report::PageSelection::All;
    if (const auto* pages = FormSel->findChild<QComboBox*>(QStringLiteral("PrintPages"))) {
        switch (pages->currentIndex()) {
        case 1:
            return report::PageSelection::Odd;
        case 2:
            return report::PageSelection::Even;
        default:
            break;
        }
    }
    return report::PageSelection::All;
}

// The pages printed from the selection that made the criteria: the logbook pages of a find or a
// print selection, and the total hours window's page. Any other page is no part of that selection
// and prints no criteria line.
bool printsSelectionCriteria(TReportId id)
{
    return isLogbookPrint(id) || id == riTotals;
}

// What the named labels, edits and lists of a window show, by lower-cased name; the first control
// of a name counts.
QHash<QString, QString> controlTexts(const QWidget& window)
{
    QHash<QString, QString> texts;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        const QString name = w->objectName().toLower();
        if (name.isEmpty() || texts.contains(name))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            texts.insert(name, label->text());
        else if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            texts.insert(name, edit->text());
        else if (const auto* list = qobject_cast<const QComboBox*>(w))
            texts.insert(name, list->currentText());
    }
    return texts;
}

} // namespace

void ReportSystem1OverridePreview(ReportSystem& system, std::shared_ptr<report::ReportDocument> doc,
                                  std::vector<int> pages)
{
    TFormPrintPreview form(system.parent);
    form.setWindowTitle(system.titlePreview);
    form.setReportSystem(&system);
    form.ShowPreviewStream(std::move(doc), std::move(pages), system.previewZoom);
    ui::execModal(form);
}

double logbookLeftMargin()
{
    return FormSel && FormSel->LeftMargin > 0 ? FormSel->LeftMargin : DefaultLeftMargin(false);
}

ReportRequest requestFromSelection(TReportId id)
{
    ReportRequest request;
    request.id = id;
    request.startDate = StartDate;
    request.endDate = EndDate;
    request.startTime = StartTime;
    request.endTime = EndTime;
    request.filter = SelectionFilter;
    request.pages = selectedPages(id);
    request.printFontSize = PrintFontSize;
    request.recordsPerPage = PrintRecsNo;
    request.leftMargin = logbookLeftMargin();
    request.printDatePage = PrintDatePage;
    request.printDateRange = PrintDateRange;
    request.printAirportNames = PrintAirportNames;
    request.firstPageNo = FirstPageNo;
    request.timeInHhMm = TimeInHHMM;
    request.pilotName = PilotName;
    request.dataTitle = DataTitle;
    if (printsSelectionCriteria(id))
        request.selectionCriteria = SelectionCriteria;
    if (FormAirports)
        request.airportIcaoRange = FormAirports->IcaoRange;
    if (FormFlRec) {
        // The logbook pages print the flight record editor's table, titled with its caption.
        FormFlRec->openTables();
        request.caption = FormFlRec->windowTitle();
        request.records = FormFlRec->nxTable1;
        if (PrintAirportNames && FormFlRec->nxTable4) {
            request.airports = FormFlRec->nxTable4;
            request.airportKey = airportLookupFieldsFor(FRLookup).value(0);
        }
    }
    if (id == riSimulatorRecords && FormSim) {
        // The simulator pages print the simulator window's sessions, titled with its caption, and
        // carry the totals the selection left in BroughtForward.
        request.caption = FormSim->windowTitle();
        request.sessions = FormSim->nxTable1;
        request.leftMargin =
            FormSel && FormSel->LeftMargin > 0 ? FormSel->LeftMargin : DefaultLeftMargin(true);
        request.broughtForward = BroughtForward;
    }
    if (FormCheck && (id == riCheckDates || id == riCheckFlightRecords || id == riSimulatorCheckRecords)) {
        // The check-dates job prints the check flights window's lists, at the flight pages' stored
        // margin. The flight-record pages are titled by what they hold, whichever list the window
        // shows.
        request.caption = ReportTitle + QStringLiteral(" Check Flight Records");
        request.checkDates = FormCheck->nxQuery3;
        request.checkFlights = FormCheck->nxQuery6;
        request.simulatorChecks = FormCheck->nxQuery7;
        const double stored = UserSettings().frLeftMarginCm() / 2.54;
        request.leftMargin = stored > 0 ? stored : DefaultLeftMargin(false);
    }
    if (id == riAmendedRecords && FormAudit) {
        // The register prints the rows and the certification of the open register window.
        request.caption = FormAudit->windowTitle();
        request.records = FormAudit->nxTable1;
        request.closingStatement = FormAudit->certificationText();
    }
    // The reference-data pages: what the windows show, copied, and the tables their lists walk.
    if (id == riPilotData && FormPilot) {
        request.controlTexts = controlTexts(*FormPilot);
        const db::Table& pilot = *FormPilot->nxTable1;
        if (pilot.isOpen() && !pilot.isEmpty())
            request.nonJarLicence = pilot.value(QStringLiteral("FLICENCE")).toString();
    }
    if (id == riAircraftRecords && FormAct) {
        request.caption = FormAct->windowTitle();
        request.listRecords = FormAct->nxTable1;
    }
    if (id == riAircraftPerformance) {
        if (FormPerf)
            request.caption = FormPerf->windowTitle();
        request.database = &FormDM->nxDatabase1;
    }
    if (id == riAirportCodes && FormAirports)
        request.listRecords = FormAirports->nxTable1;
    // The routes pages print the query the routes window shows.
    if ((id == riRoutes || id == riDestinations) && FormRoutes) {
        request.caption = FormRoutes->windowTitle();
        request.listRecords = ReportKind == u'D' ? FormRoutes->nxQuery2 : FormRoutes->nxQuery1;
    }
    return request;
}

void keepJobChanges(const ReportRequest& request)
{
    ReportId = request.id;
    StartTime = request.startTime;
    FirstPageNo = request.firstPageNo;
    PrintFontSize = request.printFontSize;
}

void PrintReport(TReportId id, const QString& dataPath, QWidget* parent)
{
    ReportId = id;
    ReportRequest request = requestFromSelection(id);
    // The logbook and simulator pages carry their totals in BroughtForward no longer than the job.
    const auto carried = qScopeGuard([id] {
        if (isLogbookPrint(id) || id == riSimulatorRecords)
            BroughtForward = {};
    });
    PrintReport(request, dataPath, parent, ReportSystem1OverridePreview);
    keepJobChanges(request);
}

} // namespace nalvor::reports

void PrintLogbookPages(nalvor::report::ReportCanvas& Report)
{
    using namespace nalvor::reports;
    ReportRequest request = requestFromSelection(ReportId);
    const auto carried = qScopeGuard([] { BroughtForward = {}; });
    const auto quiet = disableControls(request);
    PrintLogbookPages(Report, request);
    keepJobChanges(request);
}
