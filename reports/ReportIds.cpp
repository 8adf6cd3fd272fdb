// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportIds.h"

#include <array>

TReportId ReportId = 0;

namespace nalvor::reports {

namespace {

constexpr bool Landscape = true, Portrait = false;
constexpr bool ByFontSize = true, Zoom100 = false;
constexpr bool ShortDate = true, FullDate = false;

constexpr std::array<ReportIdInfo, 26> kReportIds{{
    {riFlightRecordsJAR, u"riFlightRecordsJAR", u"PrintLogbookPages", Landscape, ByFontSize, ShortDate},
    {riFlightRecordsIntl, u"riFlightRecordsIntl", u"PrintLogbookPages", Landscape, ByFontSize, ShortDate},
    {riSignatureRecordsJAR, u"riSignatureRecordsJAR", u"PrintLogbookPages", Landscape, ByFontSize, ShortDate},
    {riSignatureRecordsIntl, u"riSignatureRecordsIntl", u"PrintLogbookPages", Landscape, ByFontSize,
     ShortDate},
    {riAircraftRecords, u"riAircraftRecords", u"PrintAircraftRecords", Portrait, Zoom100, FullDate},
    {riAircraftPerformance, u"riAircraftPerformance", u"PrintAircraftPerformance", Landscape, Zoom100,
     FullDate},
    {riTotals, u"riTotals", u"PrintMiscTotals", Portrait, Zoom100, FullDate},
    {riCheckFlightRecords, u"riCheckFlightRecords", u"PrintLogbookPages", Landscape, ByFontSize, ShortDate},
    {riInstrumentApproaches, u"riInstrumentApproaches", u"PrintPeriodTable", Portrait, Zoom100, FullDate},
    {riPilotData, u"riPilotData", u"PrintPilotData", Portrait, Zoom100, FullDate},
    {riAmendedRecords, u"riAmendedRecords", u"PrintLogbookPages", Landscape, ByFontSize, ShortDate},
    {riSimulatorRecords, u"riSimulatorRecords", u"PrintSimulatorRecords", Landscape, Zoom100, ShortDate},
    {riDualCheckStamps, u"riDualCheckStamps", u"PrintCertificationStamps", Landscape, Zoom100, FullDate},
    {riLogbookCertStamps, u"riLogbookCertStamps", u"PrintCertificationStamps", Landscape, Zoom100, FullDate},
    {riBiennialReviewStamps, u"riBiennialReviewStamps", u"PrintReviewStamps", Landscape, Zoom100, FullDate},
    {riAirportCodes, u"riAirportCodes", u"PrintAirportCodes", Portrait, Zoom100, FullDate},
    {riCheckDates, u"riCheckDates", u"PrintCheckDates", Landscape, Zoom100, ShortDate},
    {riSimulatorCheckRecords, u"riSimulatorCheckRecords", u"PrintSimulatorRecords", Portrait, Zoom100,
     FullDate},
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

const ReportIdInfo* reportIdInfo(TReportId id)
{
    for (const ReportIdInfo& info : kReportIds)
        if (info.id == id)
            return &info;
    return nullptr;
}

std::optional<TReportId> reportIdByName(const QString& constant)
{
    for (const ReportIdInfo& info : kReportIds)
        if (constant == QStringView(info.constant))
            return info.id;
    return std::nullopt;
}

} // namespace nalvor::reports
