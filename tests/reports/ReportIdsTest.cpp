// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportIds.h"
#include "Formats.h"
#include "ReportRequest.h"

#include <gtest/gtest.h>

namespace nalvor::reports {
namespace {

using namespace Qt::StringLiterals;

TEST(ReportIdsTest, PageTitlesComeFromTheRequest)
{
    ReportRequest request;
    request.dataTitle = u"Nalvor Data for A. Pilot:"_s;
    request.caption = u"Flight Records 01/02/2024 - 29/02/2024"_s;
    request.startDate = QDate(2024, 2, 1);
    request.endDate = QDate(2024, 2, 29);
    request.airportIcaoRange = u"EG"_s;
    const QString period = titlePeriod(request);
    ASSERT_EQ(period,
              Formats().formatDate(request.startDate) + u" - "_s + Formats().formatDate(request.endDate));

    struct Case
    {
        TReportId id;
        bool printDateRange;
        QString title;
    } cases[] = {
        {riFlightRecordsJAR, true, request.caption},
        {riFlightRecordsIntl, false, u"Flight Records"_s},
        {riSignatureRecordsIntl, true,
         u"Nalvor Data for A. Pilot: Register of Flight Records Requiring Signature"_s},
        {riInstrumentApproaches, false, u"Instrument Approaches "_s + period},
        {riSimulatorRecords, true, u"Synthetic Training Devices Session Records "_s + period},
        {riSimulatorRecords, false, u"Synthetic Training Devices Session Records "_s},
        {riCheckDates, true, u"Nalvor Data for A. Pilot: Last Flight & Flight/Simulator Check Dates"_s},
        {riAirportCodes, true, u"Nalvor Data for A. Pilot: Airport ICAO Codes EG.."_s},
        {riAircraftRecords, true, request.caption},
        {7, true, request.caption}, // no report: the caption
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.id));
        request.id = c.id;
        request.printDateRange = c.printDateRange;
        EXPECT_EQ(pageTitle(request), c.title);
    }
}

} // namespace
} // namespace nalvor::reports
