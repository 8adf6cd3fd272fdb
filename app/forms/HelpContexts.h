// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The help page of every window and dialog, by its help context number.

#include <QChar>

#include <array>

// Every help context number a window or dialog of the program can ask for. The help folder holds
// the page "<number>.html" of each; a test checks that none is missing. A new window adds its
// number here and uses the name.
namespace nalvor::help {

inline constexpr int MainMenu = 120;
inline constexpr int FlightRecords = 130;
inline constexpr int AirportRecords = 131;
inline constexpr int PrintFlightRecords = 132;
inline constexpr int PrintPreview = 133;
inline constexpr int PilotData = 135;
inline constexpr int Calculator = 136;
inline constexpr int AircraftRecords = 140;
inline constexpr int SimulatorRecords = 155;
inline constexpr int FlightTable = 200;
inline constexpr int PrintSignatureRecords = 202;
inline constexpr int CumulativeHours = 215;
inline constexpr int PrintSimulatorRecords = 225;
inline constexpr int PerformanceData = 230;
inline constexpr int AmendedRecords = 250;
inline constexpr int TotalHours = 300;
inline constexpr int AnnualHours = 310;
inline constexpr int MonthlyHours = 320;
inline constexpr int InstrumentApproaches = 340;
inline constexpr int CheckFlights = 350;
inline constexpr int AircraftTypes = 360;
inline constexpr int Routes = 370;
inline constexpr int Destinations = 380;
inline constexpr int FindFlightRecords = 600;
inline constexpr int Preferences = 700;
inline constexpr int RecentExperience = 830;
inline constexpr int HandheldRecords = 890;

// One context a line, so that windows added side by side do not touch each other's lines.
// clang-format off
inline constexpr std::array kContexts = {
    MainMenu,
    FlightRecords,
    AirportRecords,
    PrintFlightRecords,
    PrintPreview,
    AircraftRecords,
    FlightTable,
    PrintSignatureRecords,
    CumulativeHours,
    PrintSimulatorRecords,
    PerformanceData,
    TotalHours,
    AnnualHours,
    MonthlyHours,
    InstrumentApproaches,
    AircraftTypes,
    Routes,
    Destinations,
    FindFlightRecords,
    Calculator,
    Preferences,
    PilotData,
    RecentExperience,
    AmendedRecords,
    SimulatorRecords,
    CheckFlights,
    HandheldRecords,
};
// clang-format on

// The selection dialogs' help follows the letter of the report or selection they serve (ReportKind).
struct ReportKindHelp
{
    char16_t kind;
    int context;
};
inline constexpr ReportKindHelp kReportKindContexts[] = {
    {u'A', AnnualHours},
    {u'M', MonthlyHours},
    {u'I', InstrumentApproaches},
    {u'T', AircraftTypes},
    {u'R', Routes},
    {u'D', Destinations},
    {u'Z', PrintSimulatorRecords},
    {u'E', TotalHours},
    {u'F', FindFlightRecords},
    {u'G', PrintFlightRecords},
    {u'H', PrintSignatureRecords},
};

// The help context of a ReportKind letter; 0 for a letter with no help of its own.
constexpr int contextForReportKind(QChar kind)
{
    for (const ReportKindHelp& entry : kReportKindContexts)
        if (entry.kind == kind.unicode())
            return entry.context;
    return 0;
}

} // namespace nalvor::help
