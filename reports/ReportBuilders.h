// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The six printed reports of a passage, built as report documents: Passage Summary,
// Weather Conditions, Vessel Performance, Great Circle Route, Vessel Speed Profile and
// the map view ("Screen Shot"). The builders read the passage, the point list of the
// simulation run just before and the settings; they never simulate themselves.
#pragma once

#include "climate/PassageSimulator.h"
#include "navigation/UnitSettings.h"
#include "passage/PassageRecords.h"
#include "reports/ReportDocument.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tsr2 {

class CycloneClimatology;

enum class ReportKind { PassageSummary, GreatCircleRoute, WeatherConditions, VesselPerformance, VesselSpeedProfile, MapView };

// "Passage Summary", "Great Circle Route", "Weather Conditions", "Vessel Performance",
// "Vessel Speed Profile", "Screen Shot": the names of the report menu.
const char* ReportMenuName(ReportKind kind);
std::optional<ReportKind> ReportKindFromMenuName(std::string_view name);
// "passage-summary", "great-circle", "weather", "vessel-performance", "vessel-profile", "map".
const char* ReportCommandName(ReportKind kind);
std::optional<ReportKind> ReportKindFromCommandName(std::string_view name);
// Whether the report is of the simulated passage (all but the vessel profile and the map).
bool ReportNeedsSimulation(ReportKind kind);

// "January" ... "December"; "" outside 1..12.
const char* MonthName(int month);

// The settings the reports print by.
struct ReportSettings {
    UnitSettings Units;
    bool UseCurrents = true;
    bool AvgWindFlag = true;
    bool AvgCurrFlag = true;
    int DataResolution = 1;
    int Month = 1;  // the selected pilot chart month
};

struct ReportInputs {
    const PassageData* Passage = nullptr;        // the active passage (not needed by the map view)
    std::span<const SimulationPoint> Points;     // the simulation's point list
    ReportSettings Settings;
    SerialDateTime Today = 0;                    // the date in the footer
    // A date in the user's short date form; the default writes "YYYY-MM-DD".
    std::function<std::string(SerialDateTime)> ShortDate;
    // A date and time of day in the user's short forms; the default writes "YYYY-MM-DD HH:MM".
    std::function<std::string(SerialDateTime)> ShortDateTime;
    ReportPicture MapPicture;                    // the map view (Screen Shot only)
    // The climatology the simulation read for the cyclone risk; nullptr leaves the risk out.
    const CycloneClimatology* Cyclones = nullptr;
    PageSetup Page;
};

// Builds one report into `doc` (begun afresh); a document that streams its parts
// (ReportDocument::StreamParts) has handed all of them over when this returns.
void BuildReport(ReportKind kind, const ReportInputs& in, ReportDocument& doc);

// "YYYY-MM-DD" of a date-time.
std::string IsoDate(SerialDateTime value);

}  // namespace tsr2
