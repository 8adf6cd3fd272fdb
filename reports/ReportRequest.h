// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Everything a print job needs to know, as one value: which report, the dates and flights it
// covers, how its pages look and where its data comes from. The windows that start a job fill it;
// the page printers read it and nothing else, so a job can be started and tested without them.
// A job owns its request: a page printer may change it as the job runs (a chained job moves on to
// its next report id, the departure-time window closes once its first record is printed).

#include "ReportIds.h"
#include "Totals.h"
#include "report/ReportOutput.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>

namespace nalvor::db {
class Database;
class Dataset;
class Table;
} // namespace nalvor::db

namespace nalvor::reports {

struct ReportRequest
{
    TReportId id = 0;

    // The selection: the date range, the departure-time window on its first and last day (an
    // invalid or 00:00 time leaves that end open), the flight filter and its text for the header.
    QDate startDate;
    QDate endDate;
    QTime startTime;
    QTime endTime;
    FlightFilter filter;
    QString selectionCriteria; // printed under the title when not empty

    // Options of the printed pages.
    report::PageSelection pages = report::PageSelection::All; // odd or even pages of the logbook prints
    int printFontSize = 8;                                    // body font size: 6, 7 or 8
    int recordsPerPage = 20;
    double leftMargin = 0.295; // inches, of the logbook pages
    bool printDatePage = true; // the date and page number at the foot of each page
    bool printDateRange = true;
    bool printAirportNames = false;
    int firstPageNo = 1;
    bool timeInHhMm = true; // durations as "H:MM" or decimal hours

    // What the titles name.
    QString pilotName;
    QString dataTitle;        // "Nalvor Data for <pilot>:"
    QString caption;          // the caption of the window whose data is printed
    QString airportIcaoRange; // the first letters of the ICAO codes of an airport list
    QString closingStatement; // the line under the last page of the amended-records register

    // The data: the flight records in the selection's order and range, and the airports to look
    // places up in on airportKey (no key prints places as stored).
    db::Table* records = nullptr;
    db::Table* airports = nullptr;
    QString airportKey;

    // The reference-data pages. The texts the printed window's controls showed when the job
    // started, by component name in lower case: a copy, so the pages never reach into a window.
    QHash<QString, QString> controlTexts;
    QString nonJarLicence;              // the pilot's non-JAR licence number
    db::Dataset* listRecords = nullptr; // the records of a list page, walked from the first
    db::Database* database = nullptr;   // where the performance page reads its table

    // The simulator pages: the sessions of the selection (id 23) with the totals of the sessions
    // before it, carried onto the first page.
    db::Dataset* sessions = nullptr;
    BroughtForwardCells broughtForward{};

    // The check-dates job: the last flight and last check per type (id 38), the check flights
    // (id 15) and the simulator checks (id 39), printed one after the other.
    db::Dataset* checkDates = nullptr;
    db::Dataset* checkFlights = nullptr;
    db::Dataset* simulatorChecks = nullptr;
};

} // namespace nalvor::reports
