// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Does a passage cross land? The route is checked as the simulation sails it (great-
// circle steps at the passage's accuracy, rhumb lines between them), against land
// polygons held in a grid of their edges, so a whole passage is checked in well
// under a millisecond away from the coasts and a few near them.
//
// The route is one track: a stretch over land is measured across the waypoints it
// passes, so a coast cannot be crossed unseen in legs shorter than the tolerances.
// Tolerance. Coastlines on small-scale maps are generalised by a few hundred metres,
// and the port a passage leaves or reaches often lies "on land" on them. So:
//  - the first kLandEndAllowance NM after the start and the last before the
//    destination are not checked (a port tucked into a harbour), and
//  - a stretch over land shorter than kLandGrazeTolerance NM (beyond those ends) is
//    not a crossing (a route that grazes a headland of the generalised coast).
// A waypoint in between that lies on land is named even when its stretch is shorter.
// A real crossing of an island or isthmus is far longer than both.
#pragma once

#include "passage/PassageRecords.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tsr2 {

constexpr double kLandEndAllowance = 0.5;    // NM after the start and before the destination
constexpr double kLandGrazeTolerance = 0.3;  // NM of land a leg may graze (about 550 m)

// A land polygon in degrees: the outer ring first, then holes; rings do not repeat
// their first point and do not cross the date line.
struct LandPolygon {
    std::vector<std::vector<double>> rings;  // each ring: lon0, lat0, lon1, lat1, ...
};

class LandIndex {
public:
    LandIndex() = default;
    explicit LandIndex(std::vector<LandPolygon> polygons);
    bool Empty() const { return polygons_.empty(); }
    std::size_t PolygonCount() const { return polygons_.size(); }

    // True when the point lies on land.
    bool OnLand(double lat, double lon) const;

    // The stretches of the straight (in longitude/latitude) piece from a to b that lie
    // on land, as fractions 0..1 of the piece, merged and in order.
    struct Span {
        double from, to;
    };
    std::vector<Span> LandSpans(double lat1, double lon1, double lat2, double lon2) const;

    // False when the box (degrees, south <= north, west <= east within -180..180) holds
    // no land at all: a quick test that lets callers checking many short pieces (the
    // route finder) skip LandSpans far from any coast. True may still mean open sea.
    bool MayHaveLand(double south, double west, double north, double east) const;

private:
    struct Edge {
        float x1, y1, x2, y2;
        std::uint32_t polygon;
    };
    std::vector<LandPolygon> polygons_;
    std::vector<double> west_, south_, east_, north_;
    // Grid of 0.5-degree cells: the edges and the polygons whose box meets each cell.
    static constexpr int kCols = 720, kRows = 360;
    static constexpr double kCell = 0.5;
    std::vector<std::uint32_t> edgeStart_, polyStart_;
    std::vector<std::uint32_t> edgeIds_, polyIds_;
    std::vector<Edge> edges_;
    bool InsidePolygon(std::uint32_t polygon, double lon, double lat) const;
    void SpansOnPiece(double lat1, double lon1, double lat2, double lon2, std::vector<Span>& out) const;
};

// What the land check found: a stretch of the route over land (on one leg or over
// several legs and the waypoints between them), or a waypoint that lies on land.
enum class LandFinding { LegsCrossLand, WaypointOnLand };

struct LandCrossing {
    LandFinding Kind = LandFinding::LegsCrossLand;
    int Leg = 0;                  // 1-based: leg N runs from waypoint N to waypoint N+1
    int LastLeg = 0;              // the last leg over the same land (== Leg for one leg)
    int Waypoint = 0;             // WaypointOnLand: its number
    // LegsCrossLand over several legs: the waypoints between them (all on land), 0 for none.
    int FirstWaypointOnLand = 0, LastWaypointOnLand = 0;
    double Lat = 0, Lon = 0;      // where it first goes over land (the waypoint itself)
    double DistanceFromStart = 0; // NM along leg `Leg` to that point
    double LandDistance = 0;      // NM over land, in all
    // The sailed piece (between two route points) where the crossing begins, for drawing.
    double FromLat = 0, FromLon = 0, ToLat = 0, ToLon = 0;
    // The ends of leg `Leg` (a waypoint on land: the waypoint at both ends).
    double LegLat1 = 0, LegLon1 = 0, LegLat2 = 0, LegLon2 = 0;
};

// One point of a route to check.
struct LandRoutePoint {
    double Lat = 0, Lon = 0;
    int Waypoint = 0;  // the waypoint's number; 0 for a point that is none (a noon position)
};

// Checks a route as one track: only its first and last kLandEndAllowance NM may lie
// on land, stretches over land run on across its points, and an inner waypoint on
// land is named. Findings come in route order; legs are numbered by the waypoints
// they start from. Points with a position off the globe are left out with their legs.
std::vector<LandCrossing> CheckRouteForLand(std::span<const LandRoutePoint> route, const LandIndex& land,
                                            int gcResolution);
// The same for a passage: its waypoints and noon positions (which are points of the
// route too). `gcResolution` 0..2 as the simulation's accuracy.
std::vector<LandCrossing> CheckPassageForLand(const PassageData& passage, const LandIndex& land, int gcResolution);
// One leg as a route of its own (both ends are then start and destination). True
// with the first finding in `crossing` when it crosses land.
bool CheckLegForLand(double lat1, double lon1, double lat2, double lon2, const LandIndex& land, int gcResolution,
                     LandCrossing& crossing);

// "Leg 3 crosses land near 12° 03.2' N 61° 45.0' W",
// "Legs 3 to 5 cross land near 12° 03.2' N 61° 45.0' W; waypoints 4 to 5 are on land",
// "Waypoint 4 lies on land at 36° 08.4' N 5° 20.9' W"
std::string LandCrossingText(const LandCrossing& crossing);

}  // namespace tsr2
