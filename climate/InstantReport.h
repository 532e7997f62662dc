// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The instant report's figures: the fifteen summary values of a simulated passage,
// computed from the simulation's point list and formatted in the user's units. The
// window that shows them (and the map that colours the track by one of them) use the
// plain lines returned here.
#pragma once

#include "climate/PassageSimulator.h"
#include "navigation/UnitSettings.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsr2 {

// The items by their fixed index (the legend parameter code).
enum InstantReportItem : int {
    IR_GreatCircleDistance = 0,
    IR_DistanceTraveled = 1,
    IR_RhumblineDistance = 2,
    IR_ElapsedTime = 3,
    IR_FuelConsumption = 4,
    IR_AverageBoatSpeed = 5,
    IR_BoatSpeedMadeGood = 6,
    IR_AverageWindDirection = 7,
    IR_AverageWindSpeed = 8,
    IR_AverageCurrentSet = 9,
    IR_AverageCurrentDrift = 10,
    IR_AverageWaveHeight = 11,
    IR_AverageSeaTemperature = 12,
    IR_PercentCalms = 13,
    IR_PercentGales = 14,
};
constexpr int InstantReportItemCount = 15;
constexpr int DefaultLegendParameter = IR_AverageBoatSpeed;

// "Great Circle Distance:" ... the title label of an item; "" for an unknown index.
const char* InstantReportCaption(int index);
// "Great Circle Distance" ... the item's name in the "IRParam" order list.
const char* InstantReportName(int index);
// Index of an order-list name (exact text), or -1.
int InstantReportIndexOf(std::string_view name);

// Item indices in display order from the "IRParam" names: each known name takes the
// next place (a repeated name keeps its first place, an unknown one is skipped), and
// items the list does not name follow in index order, so all fifteen are shown.
std::vector<int> InstantReportOrder(std::span<const std::string> names);

// The summary in the program's own units (NM, days, knots, degrees, feet, °F, %).
struct InstantReportTotals {
    double GreatCircleDistance = 0;   // between consecutive passage points
    double DistanceTraveled = 0;      // rhumb distance plus beating extra, all segments
    double RhumblineDistance = 0;     // between consecutive passage points
    double ElapsedTime = 0;           // days, delays and waits included
    double FuelConsumption = 0;       // motoring hours x fuel rate
    double AverageBoatSpeed = 0;      // distance traveled / sailing hours
    double BoatSpeedMadeGood = 0;     // great-circle distance / sailing hours
    double AverageWindDirection = 0;
    double AverageWindSpeed = 0;
    double AverageCurrentSet = 0;     // over the current segments; 0 without currents
    double AverageCurrentDrift = 0;
    double AverageWaveHeight = 0;
    double AverageSeaTemperature = 0;
    double AverageCalms = 0;
    double AverageGales = 0;

    double SailingTime = 0;           // T: sum of segment times, days
    double CurrentTime = 0;           // Tc: time of the segments with a current, days
    double MotoringTime = 0;          // days
    // Time of the segments that had a wave height / sea temperature (cells without one
    // are left out of that mean; with none at all the item reads "N/A").
    double WaveHeightTime = 0;
    double SeaTemperatureTime = 0;

    double Value(int index) const;    // by item index, internal units
};

// Sums the point list of a successful simulation. Current segments are those whose
// drift and set are both non-zero (a current setting due north is left out).
InstantReportTotals ComputeInstantReportTotals(std::span<const SimulationPoint> points, double fuelRate,
                                               bool useCurrents);

// What the elapsed time counts, for the reader of the report: "From departure to
// arrival, delays and waits included; 24.3 days under way, over which the average
// speeds are taken."
std::string ElapsedTimeExplanation(const InstantReportTotals& totals);

// One item as shown.
struct InstantReportLine {
    int Index = 0;
    std::string Caption;    // "Great Circle Distance:"
    std::string Name;       // "Great Circle Distance"
    std::string Value;      // "600.0 NM", "045 Deg", "N/A"
    double Number = 0;      // the shown number in display units (for the map's colour scale)
    bool Available = false; // false when the value reads "N/A"
};

// The text of one item in the user's units: "%1.1f NM" / "%1.1f KM", "%1.1f Days",
// "%1.1f Units", "%1.1f Kts" / "m/s" / "km/h", "045 Deg", "%1.1f Ft" / "m",
// "%1.1f °F" / "°C", "%1.1f%"; current set and drift read "N/A" without currents.
InstantReportLine FormatInstantReportItem(int index, const InstantReportTotals& totals, const UnitSettings& units,
                                          bool useCurrents);

// All fifteen items in display order.
std::vector<InstantReportLine> FormatInstantReport(const InstantReportTotals& totals, std::span<const int> order,
                                                   const UnitSettings& units, bool useCurrents);

// ClearInstantReport: every value "N/A".
std::vector<InstantReportLine> ClearedInstantReport(std::span<const int> order);

}  // namespace tsr2
