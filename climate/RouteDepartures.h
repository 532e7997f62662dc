// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// When and which way together: a passage's departures over a span, each sailed twice,
// along the passage as laid and along the route found for that date from its first
// waypoint to its last, so that the best departure and the way to go come out of one
// sweep.
#pragma once

#include "climate/DepartureSweep.h"
#include "climate/RouteFinder.h"

#include <atomic>
#include <functional>
#include <vector>

namespace tsr2 {

class LandIndex;

struct RoutedDeparture {
    DepartureResult Fixed;            // the passage as laid
    DepartureResult Routed;           // the route found for the date (Error says why there is none)
    std::vector<GeoPoint> Waypoints;  // that route
    bool IsGreatCircle = false;       // the great circle was the fastest
};

// Sails every departure of `request` both ways. The waypoints between the first and the
// last are via points when `keepWaypoints` is set (with their delays), otherwise left
// out. Work is shared by request.Workers threads (0: as many as the machine has, at
// most 8), each with a clone of `cells` (one thread when it cannot clone). `progress`
// (done, total) is called on this thread; `cancel` stops early, leaving out the
// departures not sailed. Throws what the cell source throws.
std::vector<RoutedDeparture> SweepRoutedDepartures(const PassageData& passage, const SimulationSettings& settings,
                                                   CellSource& cells, const LandIndex& land, const RouteLimits& limits,
                                                   const DepartureSweepRequest& request, bool keepWaypoints = false,
                                                   const std::function<void(int, int)>& progress = {},
                                                   const std::atomic<bool>* cancel = nullptr);

}  // namespace tsr2
