// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportIds.h"

#include "Formats.h"
#include "ReportRequest.h"

#include <algorithm>
#include <array>

// The id of the report a window started most recently. Its initial 0 is not an id in kReportIds,
// so reportIdInfo returns nullptr for it until a window sets it.
TReportId ReportId = 0;

namespace nalvor::reports {

namespace {

// Named values for the bool fields of ReportIdInfo, so each row reads as words: Landscape/Portrait
// fill landscape, ByFontSize/Zoom100 fill zoomByFontSize, ShortDate/FullDate fill shortDate.
constexpr bool Landscape = true, Portrait = false;
constexpr bool ByFontSize = true, Zoom100 = false;
constexpr bool ShortDate = true, FullDate = false;

// There is one row for each TReportId constant, and the array size must equal the number of rows;
// more rows than the size fail to compile. A row that gives no title fields takes
// TitleKind::Caption and an empty titleText from the member defaults. Several ids share one page
// printer; for example, six ids are drawn by PrintLogbookPages.
constexpr std::array<ReportIdInfo, 26> kReportIds{{
    {riFlightRecordsJAR, u"riFlightRecordsJAR", u"PrintLogbookPages", Landscape, ByFontSize, ShortDate,
     TitleKind::CaptionWithRange},
    {riFlightRecordsIntl, u"riFlightRecordsIntl", u"PrintLogbookPages", Landscape, ByFontSize, ShortDate,
     TitleKind::CaptionWithRange},
    {riSignatureRecordsJAR, u"riSignatureRecordsJAR", u"PrintLogbookPages", Landscape, ByFontSize, ShortDate,
     TitleKind::DataTitle, u" Register of Flight Records Requiring Signature"},
    {riSignatureRecordsIntl, u"riSignatureRecordsIntl", u"PrintLogbookPages", Landscape, ByFontSize,
     ShortDate, TitleKind::DataTitle, u" Register of Flight Records Requiring Signature"},
    {riAircraftRecords, u"riAircraftRecords", u"PrintAircraftRecords", Portrait, Zoom100, FullDate},
    {riAircraftPerformance, u"riAircraftPerformance", u"PrintAircraftPerformance", Landscape, Zoom100,
     FullDate},
    {riTotals, u"riTotals", u"PrintMiscTotals", Portrait, Zoom100, FullDate},
    {riCheckFlightRecords, u"riCheckFlightRecords", u"PrintLogbookPages", Landscape, ByFontSize, ShortDate},
    {riInstrumentApproaches, u"riInstrumentApproaches", u"PrintPeriodTable", Portrait, Zoom100, FullDate,
     TitleKind::Period, u"Instrument Approaches "},
    {riPilotData, u"riPilotData", u"PrintPilotData", Portrait, Zoom100, FullDate, TitleKind::DataTitle,
     u" Pilot Data"},
    {riAmendedRecords, u"riAmendedRecords", u"PrintLogbookPages", Landscape, ByFontSize, ShortDate},
    {riSimulatorRecords, u"riSimulatorRecords", u"PrintSimulatorRecords", Landscape, Zoom100, ShortDate,
     TitleKind::PeriodWithRange, u"Synthetic Training Devices Session Records "},
    {riDualCheckStamps, u"riDualCheckStamps", u"PrintCertificationStamps", Landscape, Zoom100, FullDate,
     TitleKind::DataTitle, u" Dual Check Stamps"},
    {riLogbookCertStamps, u"riLogbookCertStamps", u"PrintCertificationStamps", Landscape, Zoom100, FullDate,
     TitleKind::DataTitle, u" Logbook Certification Stamps"},
    {riBiennialReviewStamps, u"riBiennialReviewStamps", u"PrintReviewStamps", Landscape, Zoom100, FullDate,
     TitleKind::DataTitle, u" Biennial Flight Review Stamps"},
    {riAirportCodes, u"riAirportCodes", u"PrintAirportCodes", Portrait, Zoom100, FullDate,
     TitleKind::AirportCodesFromIcao, u" Airport ICAO Codes "},
    {riCheckDates, u"riCheckDates", u"PrintCheckDates", Landscape, Zoom100, ShortDate, TitleKind::DataTitle,
     u" Last Flight & Flight/Simulator Check Dates"},
    {riSimulatorCheckRecords, u"riSimulatorCheckRecords", u"PrintSimulatorRecords", Portrait, Zoom100,
     FullDate, TitleKind::DataTitle, u" Synthetic Training Devices Check Records"},
    {riHoursTable, u"riHoursTable", u"PrintPeriodTable", Portrait, Zoom100, FullDate},
    {riHoursChart, u"riHoursChart", u"PrintChartPage", Portrait, Zoom100, FullDate},
    {riHoursTableChart, u"riHoursTableChart", u"PrintPeriodTable", Portrait, Zoom100, FullDate},
    {riTypesTable, u"riTypesTable", u"PrintTypeTotals", Portrait, Zoom100, FullDate},
    {riTypesChart, u"riTypesChart", u"PrintChartPage", Portrait, Zoom100, FullDate},
    {riTypesTableChart, u"riTypesTableChart", u"PrintTypeTotals", Portrait, Zoom100, FullDate},
    {riRoutes, u"riRoutes", u"PrintRoutes", Portrait, Zoom100, FullDate},
    {riDestinations, u"riDestinations", u"PrintRoutes", Portrait, Zoom100, FullDate},
}};

} // namespace

// A linear search over the rows; the first row with a matching id is returned. The pointer refers
// into the static array, so it stays valid for the whole run.
const ReportIdInfo* reportIdInfo(TReportId id)
{
    for (const ReportIdInfo& info : kReportIds)
        if (info.id == id)
            return &info;
    return nullptr;
}

// The name must match exactly, including case: "riRoutes" gives 160, while "RIROUTES" gives none.
std::optional<TReportId> reportIdByName(const QString& constant)
{
    for (const ReportIdInfo& info : kReportIds)
        if (constant == QStringView(info.constant))
            return info.id;
    return std::nullopt;
}

// Each date is formatted with the application's format settings. For example, a start date and an
// end date print as "<start> - <end>".
QString titlePeriod(const ReportRequest& request)
{
    const FormatSettings& formats = Formats();
    return formats.formatDate(request.startDate) + QStringLiteral(" - ") +
           formats.formatDate(request.endDate);
}

// A request whose id has no row is treated as Caption with an empty text, so it prints
// request.caption unchanged.
QString pageTitle(const ReportRequest& request)
{
    const ReportIdInfo* info = reportIdInfo(request.id);
    const TitleKind kind = info ? info->title : TitleKind::Caption;
    const QString text = info ? QString::fromUtf16(info->titleText) : QString();
    switch (kind) {
    case TitleKind::Caption:
        break;
    case TitleKind::CaptionWithRange:
        // The caption closes with the range: " <dd/mm/yyyy> - <dd/mm/yyyy>" is 24 characters.
        if (!request.printDateRange)
            return request.caption.left(std::max<qsizetype>(0, request.caption.size() - 24));
        break;
    case TitleKind::DataTitle:
        // Row texts for this kind begin with a space, so for example the result is dataTitle
        // followed by " Pilot Data".
        return request.dataTitle + text;
    case TitleKind::Period:
        return text + titlePeriod(request);
    case TitleKind::PeriodWithRange:
        return text + (request.printDateRange ? titlePeriod(request) : QString());
    case TitleKind::AirportCodesFromIcao:
        // For a range of "K", the result is dataTitle, then " Airport ICAO Codes ", then "K..".
        return request.dataTitle + text + request.airportIcaoRange + QStringLiteral("..");
    }
    // Reached by Caption, and by CaptionWithRange when the range is printed.
    return request.caption;
}

} // namespace nalvor::reports
