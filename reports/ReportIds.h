// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every printed report is named by a one-byte report id. The table below gives, per id, the page
// printer that draws it and how its job is set up: orientation, preview zoom and whether dates
// print in the shortened date format.

#include <QString>

#include <optional>

using TReportId = quint8;

inline constexpr TReportId riFlightRecordsJAR = 1;
inline constexpr TReportId riFlightRecordsIntl = 2;
inline constexpr TReportId riSignatureRecordsJAR = 3;
inline constexpr TReportId riSignatureRecordsIntl = 4;
inline constexpr TReportId riAircraftRecords = 5;
inline constexpr TReportId riAircraftPerformance = 6;
inline constexpr TReportId riTotals = 10;
inline constexpr TReportId riCheckFlightRecords = 15;
inline constexpr TReportId riInstrumentApproaches = 17;
inline constexpr TReportId riPilotData = 20;
inline constexpr TReportId riAmendedRecords = 21;
inline constexpr TReportId riSimulatorRecords = 23;
inline constexpr TReportId riDualCheckStamps = 32;
inline constexpr TReportId riLogbookCertStamps = 33;
inline constexpr TReportId riBiennialReviewStamps = 35;
inline constexpr TReportId riAirportCodes = 36;
inline constexpr TReportId riCheckDates = 38;
inline constexpr TReportId riSimulatorCheckRecords = 39;
inline constexpr TReportId riHoursTable = 110;
inline constexpr TReportId riHoursChart = 111;
inline constexpr TReportId riHoursTableChart = 112;
inline constexpr TReportId riTypesTable = 130;
inline constexpr TReportId riTypesChart = 131;
inline constexpr TReportId riTypesTableChart = 132;
inline constexpr TReportId riRoutes = 160;
inline constexpr TReportId riDestinations = 161;

// The report being printed; page printers of a chained job change it while the job runs.
extern TReportId ReportId;

namespace nalvor::reports {

struct ReportIdInfo
{
    TReportId id;
    const char16_t* constant;    // the id's constant name, e.g. u"riAircraftRecords"
    const char16_t* pagePrinter; // the page printer that draws it
    bool landscape;
    bool zoomByFontSize; // preview at 110 % when the print font size is below 8
    bool shortDate;      // dates print in the shortened date format
};

// The row of an id; nullptr for a value that names no report.
const ReportIdInfo* reportIdInfo(TReportId id);
// The id of a constant name ("riRoutes"); none for an unknown name.
std::optional<TReportId> reportIdByName(const QString& constant);

} // namespace nalvor::reports
