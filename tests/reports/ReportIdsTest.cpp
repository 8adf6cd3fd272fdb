// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportIds.h"
#include "Formats.h"
#include "ReportRequest.h"

#include <gtest/gtest.h>

namespace nalvor::reports {
namespace {

TEST(ReportIdsTest, PageTitlesComeFromTheRequest)
{
    ReportRequest request;
    request.dataTitle = QStringLiteral("Nalvor Data for A. Pilot:");
    request.caption = QStringLiteral("Flight Records 01/02/2024 - 29/02/2024");
    request.startDate = QDate(2024, 2, 1);
    request.endDate = QDate(2024, 2, 29);
    request.airportIcaoRange = QStringLiteral("EG");
    // titlePeriod joins the formatted start and end dates with " - ", and the cases below reuse
    // this string so that their expectations do not depend on the date format.
    const QString period = titlePeriod(request);
    ASSERT_EQ(period, Formats().formatDate(request.startDate) + QStringLiteral(" - ") +
                          Formats().formatDate(request.endDate));

    // Each case sets a report id and the request's printDateRange flag, then names the page title
    // expected. The simulator records append the period only when the flag is set, and keep a
    // trailing space when it is not. The instrument approaches append the period even with the
    // flag off. The airport codes append the ICAO range followed by "..". Id 7 falls back to the
    // caption.
    struct Case
    {
        TReportId id;
        bool printDateRange;
        QString title;
    } cases[] = {
        {riFlightRecordsJAR, true, request.caption},
        {riFlightRecordsIntl, false, QStringLiteral("Flight Records")},
        {riSignatureRecordsIntl, true,
         QStringLiteral("Nalvor Data for A. Pilot: Register of Flight Records Requiring Signature")},
        {riInstrumentApproaches, false, QStringLiteral("Instrument Approaches ") + period},
        {riSimulatorRecords, true, QStringLiteral("Synthetic Training Devices Session Records ") + period},
        {riSimulatorRecords, false, QStringLiteral("Synthetic Training Devices Session Records ")},
        {riCheckDates, true,
         QStringLiteral("Nalvor Data for A. Pilot: Last Flight & Flight/Simulator Check Dates")},
        {riAirportCodes, true, QStringLiteral("Nalvor Data for A. Pilot: Airport ICAO Codes EG..")},
        {riAircraftRecords, true, request.caption},
        {7, true, request.caption}, // no report: the caption
    };
    // One request is reused for every case, so only id and printDateRange change between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.id));
        request.id = c.id;
        request.printDateRange = c.printDateRange;
        EXPECT_EQ(pageTitle(request), c.title);
    }
}

} // namespace
} // namespace nalvor::reports
