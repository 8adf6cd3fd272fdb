// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every printed report is named by a one-byte report id. The table below gives, per id, the page
// printer that draws it, how its job is set up (orientation, preview zoom, whether dates print in
// the shortened date format) and the title of its pages.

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

// The report the windows started last; a job itself reads the id of its request.
extern TReportId ReportId;

namespace nalvor::reports {

struct ReportRequest;

// How a report's page title is made from the request and the title text of its row.
enum class TitleKind
{
    Caption,             // the printed window's caption
    CaptionWithRange,    // the caption, less its closing date range when the range is not printed
    DataTitle,           // the pilot's data title, then the text
    Period,              // the text, then the selected period
    PeriodWithRange,     // the text, then the selected period when the range is printed
    AirportCodesFromIcao // the data title, the text, the first ICAO letters and ".."
};

struct ReportIdInfo
{
    TReportId id;
    const char16_t* constant;    // the id's constant name, e.g. u"riAircraftRecords"
    const char16_t* pagePrinter; // the page printer that draws it
    bool landscape;
    bool zoomByFontSize; // preview at 110 % when the print font size is below 8
    bool shortDate;      // dates print in the shortened date format
    TitleKind title = TitleKind::Caption;
    const char16_t* titleText = u"";
};

// The row of an id; nullptr for a value that names no report.
const ReportIdInfo* reportIdInfo(TReportId id);
// The id of a constant name ("riRoutes"); none for an unknown name.
std::optional<TReportId> reportIdByName(const QString& constant);

// The selected period as page titles print it: both dates in the short date format, joined by " - ".
QString titlePeriod(const ReportRequest& request);
// The title of the pages of request.id.
QString pageTitle(const ReportRequest& request);

} // namespace nalvor::reports
