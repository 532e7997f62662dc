// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Route finder: the fastest route from a start to a destination (through fixed via
// points) for one vessel and one departure, through the monthly pilot charts and round
// land. The answer is the best route on average over the years the charts summarise.
//
// Method. A time-dependent shortest-time search (Dijkstra) over a lattice of positions
// laid out in a frame turned so that the great circle from start to destination is its
// equator: the frame has no date line and no pole along the route, and start and
// destination are lattice nodes. Each node links to its 16 neighbours (the 8 around it
// and the 8 a knight's move away); the time of every link is what the passage
// simulation computes for a leg between those two positions, leaving at the time the
// node is reached (so in date mode the pilot chart month follows the clock). Links that
// cross land (with the land check's grazing tolerance), leave the pilot chart data or
// break a limit are left out. The search covers an ellipse round the great circle and
// widens it twice when land closes every way.
//
// The lattice path is then thinned to the fewest waypoints whose passage, sailed again
// by the simulation, stays within 0.5 % of the path's time and clear of land, and the
// great-circle passage is taken instead whenever it is land-free, keeps the limits and
// is at least as fast.
//
// Threads. A finder owns a simulator over the cell source it is given: run it on a
// worker thread with a source of its own (CellSource::Clone()). The land index is only
// read and may be shared. Callbacks are called on the finder's thread; `stop` may be
// set from any thread and is seen within a few milliseconds.
#pragma once

#include "climate/InstantReport.h"
#include "climate/PassageSimulator.h"
#include "passage/PassageRecords.h"

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tsr2 {

class CycloneClimatology;

class LandIndex;

struct GeoPoint {
    double Lat = 0;  // degrees, north positive
    double Lon = 0;  // degrees, east positive, -180..180
};

// A fixed point the route must pass, and how long the vessel stays there: a delay, or
// (date mode, without a delay) a time it leaves no earlier than, as a waypoint holds
// one or the other.
struct RouteVia {
    GeoPoint Position;
    double DelayDays = 0;
    SerialDateTime NotBefore = 0;  // 0: none
};

// Where a route may not go. Every segment the simulation sails is held to them.
struct RouteLimits {
    // Largest gale frequency (percent) of a cell the route may enter; 100 = no limit.
    double MaxGalePercent = 100;
    // Lowest mean sea temperature (degrees F) of a cell the route may enter, to keep
    // clear of ice; NaN = no limit. Cells without a sea temperature are not held to it.
    double MinSeaTemperatureF = std::numeric_limits<double>::quiet_NaN();
    // The route stays between these latitudes (degrees).
    double MinLatitude = -90;
    double MaxLatitude = 90;
    // Largest chance (percent) of a tropical cyclone centre within 150 NM in the month
    // of a cell the route may enter, read from `Cyclones`; 100 = no limit.
    double MaxCycloneChancePercent = 100;
    const CycloneClimatology* Cyclones = nullptr;
    // Further positions to avoid in a month (for example a high cyclone risk): true
    // means the route may not sail a segment whose midpoint lies there. Called often,
    // from the finder's thread; keep it cheap.
    std::function<bool(double lat, double lon, int month)> Avoid;
};

struct RouteRequest {
    GeoPoint From, To;
    std::vector<RouteVia> Via;
    // Date mode: the vessel leaves at `Departure` and the pilot chart month follows the
    // clock. Month mode: every segment is sailed in `Settings.Month`.
    bool DateMode = false;
    SerialDateTime Departure = 0;
    VesselProfile Profile;
    SimulationSettings Settings;
    RouteLimits Limits;
    // Lattice spacing in NM; 0 chooses it from the size of the search area.
    double ResolutionNm = 0;
    // Compute isochrones (lines of equal time every 24 h) for the result.
    bool Isochrones = true;
};

// A line of equal time: every position reached `Hours` after the departure, as one or
// more polylines (longitudes -180..180; a line may jump across the date line).
struct RouteIsochrone {
    double Hours = 0;
    std::vector<std::vector<GeoPoint>> Lines;
};

// What the search covered.
struct RouteSearchCoverage {
    double ResolutionNm = 0;   // lattice spacing of the last search
    int Directions = 16;       // links per node
    double AreaSqNm = 0;       // area of the search ellipses, summed over the stages
    double WidthNm = 0;        // the widest the area reaches from the great circle
    long Nodes = 0;            // lattice nodes inside the areas
    long NodesReached = 0;     // nodes the search reached
    long LegsSailed = 0;       // links sailed by the simulation
    int Widenings = 0;         // times the area was widened because land closed it
};

struct RouteResult {
    bool Ok = false;
    bool Stopped = false;
    // Why there is no route ("No sea route found: ..."), or the bad input, naming it.
    std::string Error;

    // The route: start, the waypoints found, the via points, the destination.
    std::vector<GeoPoint> Waypoints;
    std::vector<int> ViaIndex;          // index in Waypoints of each via point
    bool IsGreatCircle = false;         // the great-circle passage was the fastest

    // The route as the passage simulation sails it.
    double ElapsedDays = 0;             // via delays included
    double DistanceNm = 0;              // along the legs (great circle between waypoints)
    InstantReportTotals Report;         // the instant report's figures
    double SearchElapsedDays = 0;       // the lattice path's own time, before thinning
    // The search's own route (the thinned lattice path) and its time as the simulation
    // sails it, before the comparison with the great circle; empty when none was found.
    std::vector<GeoPoint> SearchRoute;
    double SearchRouteElapsedDays = 0;

    // The great-circle passage (start, vias, destination) for the same departure.
    bool GreatCircleSailed = false;     // false when the simulation could not sail it
    double GreatCircleElapsedDays = 0;
    double GreatCircleDistanceNm = 0;
    bool GreatCircleCrossesLand = false;
    bool GreatCircleBreaksLimits = false;
    std::string GreatCircleError;

    std::vector<RouteIsochrone> Isochrones;
    RouteSearchCoverage Coverage;
};

struct RouteCallbacks {
    // 0..1 as the search proceeds (a few times a second at most).
    std::function<void(double)> Progress;
    // Each isochrone as soon as the search has passed its time (the final list comes
    // with the result). When the area is widened the search starts again, and its
    // isochrones come again from the first day: one with the hours of an isochrone
    // already given replaces it.
    std::function<void(const RouteIsochrone&)> Isochrone;
};

class RouteFinder {
public:
    RouteFinder(CellSource& cells, const LandIndex& land);
    ~RouteFinder();
    RouteFinder(const RouteFinder&) = delete;
    RouteFinder& operator=(const RouteFinder&) = delete;

    // Throws what the cell source throws (a missing chart file).
    RouteResult Find(const RouteRequest& request, const RouteCallbacks& callbacks = {},
                     const std::atomic<bool>* stop = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Text of the first problem of a request ("" when it is sound): positions, dates,
// month, limits, resolution and the profile's speeds.
std::string RouteRequestProblem(const RouteRequest& request);

// The passage the simulation sails for the route's figures: plain waypoints, the
// departure on the first in date mode, the vias' delays and departure times on theirs.
PassageData RoutePassage(const RouteRequest& request, const RouteResult& result);

// The passage the route makes: the first waypoint from `first` (its notes, and the
// departure or delay it carries), then a plain waypoint for every route point, the via
// points from `vias` (in order) and the last from `last`. Waypoints are numbered.
PassageData PassageFromRoute(const RouteResult& result, const PassageData& templatePassage,
                             const PassagePoint& first, const std::vector<PassagePoint>& vias,
                             const PassagePoint& last);

// The isochrones as a GeoJSON FeatureCollection of MultiLineStrings, each with its
// "hours" and "days"; lines are cut at the date line as GeoJSON asks.
std::string IsochronesGeoJson(const std::vector<RouteIsochrone>& isochrones);

// "12° 03.2' N 61° 45.0' W"
std::string RoutePositionText(const GeoPoint& p);

}  // namespace tsr2
