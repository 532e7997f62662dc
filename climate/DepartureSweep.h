// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Departure planning: the same passage sailed departing on every day (or every Nth
// day) of a span, in date mode, and what each departure meets on the way. Each
// departure is an ordinary simulation of a copy of the passage whose first waypoint
// carries the departure date, so a row equals a single simulation on that date.
#pragma once

#include "climate/PassageSimulator.h"

#include <atomic>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tsr2 {

// What one departure meets. Units as the simulation keeps them: days, NM, knots,
// hours, percent, feet, degrees F.
struct DepartureResult {
    SerialDateTime Departure = 0;
    std::string Error;                  // the simulation's message; the figures are 0 then
    double ElapsedDays = 0;             // delays and waits included
    double DistanceTravelled = 0;       // NM, beating extra included
    double AverageBoatSpeed = 0;        // knots over the sailing time
    double BeatingHours = 0;            // sail boats: time with the wind in the beating sector (PointOfSail.h)
    double MotoringHours = 0;
    double GalePercent = 0;             // time-weighted chance of gales along the way
    double CalmPercent = 0;             // time-weighted chance of calms
    double MeanWaveHeight = 0;          // feet, over the segments that have one
    double MinimumAirTemperature = 0;   // °F, NaN when no segment has one
    double MinimumSeaTemperature = 0;   // °F, NaN when no segment has one
    double WorstSegmentGalePercent = 0; // the highest gale chance of one segment
    // Chance 0..1 of a tropical cyclone centre within the climatology's radius while under
    // way (PassageSimulator::CycloneRisk); NaN when not known.
    double CycloneRisk = std::numeric_limits<double>::quiet_NaN();
    bool Ok() const { return Error.empty(); }
};

struct DepartureSweepRequest {
    SerialDateTime From = 0;   // first departure (its time of day is kept for all)
    SerialDateTime To = 0;     // last possible departure, inclusive
    int EveryDays = 1;         // 1..366
    int Workers = 0;           // threads; 0 = as many as the machine has (at most 8)
    // The tropical cyclone climatology every departure is sailed with (not owned; read
    // by all workers at once, which it allows); nullptr leaves the risk not known.
    const CycloneClimatology* Cyclones = nullptr;
};

// Largest number of departures one sweep sails.
constexpr int kMaxDepartures = 20000;

// The departures of a request, in order; empty when To is before From or the step is
// not 1..366. Throws std::invalid_argument when there would be more than kMaxDepartures.
std::vector<SerialDateTime> DepartureDates(const DepartureSweepRequest& request);

// Sails the passage once per departure date. `cells` must be able to Clone() for more
// than one worker (otherwise everything runs on this thread). `progress(done, total)`
// is called on this thread between chunks; `cancel` stops the sweep early (the rows
// not sailed are left out). Throws what the cell source throws (a missing chart file).
std::vector<DepartureResult> SweepDepartures(const PassageData& passage, const SimulationSettings& settings,
                                             CellSource& cells, const DepartureSweepRequest& request,
                                             const std::function<void(int, int)>& progress = {},
                                             const std::atomic<bool>* cancel = nullptr);

// The figures of one finished simulation (its point list).
DepartureResult DepartureFigures(const PassageSimulator& simulator, const PassageData& passage, bool useCurrents);

// Choosing the best departures.
// LeastCycloneRisk puts departures whose risk is not known last and, among equal
// risks, the quicker passage first.
enum class DepartureCriterion { Fastest, FewestGales, LeastBeating, Weighted, LeastCycloneRisk };
struct DepartureWeights {
    double Time = 1, Gales = 1, Beating = 1, Calms = 0, Cold = 0;  // relative importance, >= 0
};
// Indices of the successful rows, best first. The weighted mix scores every figure as
// its rank within the sweep scaled to 0..1 (so days, percent and hours weigh alike)
// times its weight; ties keep the earlier departure first.
std::vector<std::size_t> RankDepartures(const std::vector<DepartureResult>& rows, DepartureCriterion criterion,
                                        const DepartureWeights& weights = {});

// "fastest", "fewest-gales", "least-beating", "weighted", "least-cyclone-risk".
const char* DepartureCriterionName(DepartureCriterion criterion);
bool ParseDepartureCriterion(const std::string& name, DepartureCriterion& out);

}  // namespace tsr2
