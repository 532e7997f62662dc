// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "climate/RouteFinder.h"

#include "climate/CycloneClimatology.h"
#include "climate/LandCheck.h"
#include "climate/RouteLattice.h"
#include "navigation/Geodesy.h"
#include "navigation/Segmentation.h"
#include "passage/ValueRanges.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <queue>

namespace tsr2 {

using namespace route_detail;

namespace {

// The thinned route may take this much longer than the lattice path it follows.
constexpr double kThinningTolerance = 0.005;
// Lattice nodes of one search area when the spacing is chosen automatically.
constexpr double kNodeBudget = 24000;
constexpr double kMinSpacingNm = 10;  // shorter links are sailed in 1-NM steps by the simulation
constexpr double kMaxSpacingNm = 150;
// A spacing asked for is widened when it would make more nodes than this (a search of
// some 20 seconds and 12 MB of lattice).
constexpr double kMaxNodes = 4e5;
// Start and destination link directly to every node within this many spacings, so a
// harbour between headlands still finds its way out.
constexpr double kHarbourLinks = 3.2;
// A start or destination in a harbour may lie this far inside the generalised coast
// (Mindelo, Sydney Cove): land between it and the nearest sea is not held against the
// route. An end that lies at sea keeps the land check's allowance.
constexpr double kHarbourAllowanceNm = 2.0;
// The area never reaches further across the great circle than this.
constexpr double kMaxCrossTrack = 75 * kRadPerDeg;
// Widenings of the search area when land closes it: the ellipse's sum of distances to
// start and destination is the great-circle distance D plus these.
constexpr int kAreas = 3;
constexpr double kAreaExtraFactor[kAreas] = {0.3, 1.5, 3.0};
constexpr double kAreaExtraNm[kAreas] = {200, 600, 1200};

struct Offset {
    int di, dj;
};
constexpr Offset kLinks[16] = {{1, 0},  {1, 1},   {0, 1},   {-1, 1},  {-1, 0}, {-1, -1}, {0, -1}, {1, -1},
                               {2, 1},  {1, 2},   {-1, 2},  {-2, 1},  {-2, -1}, {-1, -2}, {1, -2}, {2, -1}};
bool IsLink(int di, int dj)
{
    for (const Offset& o : kLinks)
        if (o.di == di && o.dj == dj) return true;
    return false;
}

double WrapLon(double lon)
{
    if (lon >= -180 && lon <= 180) return lon;
    lon = std::fmod(lon + 180.0, 360.0);
    if (lon < 0) lon += 360.0;
    return lon - 180.0;
}

int MonthOfClock(SerialDateTime t, int fallback)
{
    if (!std::isfinite(t) || std::fabs(t) > 3.0e6) return fallback;
    int y, m, d;
    DecodeDate(t, y, m, d);
    return m;
}

double DistanceNm(const GeoPoint& a, const GeoPoint& b) { return Angle(UnitVector(a), UnitVector(b)) * kNmPerRad; }

// The land check of a passage, less what a harbour end forgives: land on the first leg
// within the start's allowance, and land on the last leg that begins within the
// destination's.
std::vector<LandCrossing> RouteLandCrossings(const PassageData& passage, const LandIndex& land, const RouteRequest& r,
                                             double startAllowance, double endAllowance)
{
    auto crossings = CheckPassageForLand(passage, land, r.Settings.GCResolution);
    const int legs = static_cast<int>(passage.Waypoints.size()) - 1;
    std::erase_if(crossings, [&](const LandCrossing& c) {
        if (c.Kind != LandFinding::LegsCrossLand) return false;
        if (startAllowance > kLandEndAllowance && c.Leg == 1 && c.LastLeg == 1 &&
            c.DistanceFromStart + c.LandDistance <= startAllowance + kLandGrazeTolerance)
            return true;
        if (endAllowance > kLandEndAllowance && c.Leg == legs) {
            double course = 0, toEnd = 0;
            GreatCircleCourseDistance(c.Lat, c.Lon, r.To.Lat, r.To.Lon, course, toEnd);
            return toEnd <= endAllowance + kLandGrazeTolerance;
        }
        return false;
    });
    return crossings;
}

std::string Percent(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f %%", v);
    return buf;
}

}  // namespace

std::string RoutePositionText(const GeoPoint& p)
{
    auto part = [](double v, bool lat) {
        const double a = std::fabs(v);
        int deg = static_cast<int>(a);
        double min = (a - deg) * 60.0;
        if (min >= 59.95) {
            min = 0;
            ++deg;
        }
        char buf[48];
        std::snprintf(buf, sizeof buf, "%d\xC2\xB0 %04.1f' %c", deg, min, lat ? (v < 0 ? 'S' : 'N') : (v < 0 ? 'W' : 'E'));
        return std::string(buf);
    };
    return part(p.Lat, true) + " " + part(WrapLon(p.Lon), false);
}

std::string RouteRequestProblem(const RouteRequest& r)
{
    auto position = [](const GeoPoint& p, const std::string& name) -> std::string {
        if (auto e = RangeProblem(ranges::Latitude, p.Lat); !e.empty()) return name + ": " + e + ".";
        if (auto e = RangeProblem(ranges::Longitude, p.Lon); !e.empty()) return name + ": " + e + ".";
        return {};
    };
    if (auto e = position(r.From, "Start"); !e.empty()) return e;
    if (auto e = position(r.To, "Destination"); !e.empty()) return e;
    if (r.Via.size() > 100) return "A route may pass at most 100 via points.";
    for (std::size_t i = 0; i < r.Via.size(); ++i) {
        const std::string name = "Via point " + std::to_string(i + 1);
        if (auto e = position(r.Via[i].Position, name); !e.empty()) return e;
        if (auto e = RangeProblem(ranges::Delay, r.Via[i].DelayDays); !e.empty()) return name + ": " + e + ".";
        if (r.Via[i].NotBefore != 0)
            if (auto e = RangeProblem(ranges::DateTime, r.Via[i].NotBefore); !e.empty()) return name + ": " + e + ".";
    }
    std::vector<GeoPoint> stops{r.From};
    for (const auto& v : r.Via) stops.push_back(v.Position);
    stops.push_back(r.To);
    for (std::size_t i = 1; i < stops.size(); ++i)
        if (DistanceNm(stops[i - 1], stops[i]) < 0.1)
            return r.Via.empty() ? "The start and the destination are the same place."
                                 : "Two consecutive points of the route (start, via points, destination) are the same place.";
    if (r.DateMode) {
        if (auto e = RangeProblem(ranges::DateTime, r.Departure); !e.empty()) return "Departure: " + e + ".";
    } else if (r.Settings.Month < 1 || r.Settings.Month > 12) {
        return "The month must be from 1 to 12 (got " + std::to_string(r.Settings.Month) + ").";
    }
    if (r.Settings.GCResolution < 0 || r.Settings.GCResolution > 2) return "The accuracy must be low, medium or high.";
    if (r.Settings.DataResolution != 1 && r.Settings.DataResolution != 5)
        return "The pilot chart resolution must be 1 or 5 degrees.";
    const RouteLimits& l = r.Limits;
    if (!(l.MaxGalePercent >= 0 && l.MaxGalePercent <= 100))
        return "The largest gale percentage must be between 0 and 100 (got " + MessageNumberText(l.MaxGalePercent) + ").";
    if (!std::isnan(l.MinSeaTemperatureF) && !(l.MinSeaTemperatureF >= -10 && l.MinSeaTemperatureF <= 110))
        return "The lowest sea temperature must be between -10 and 110 F (got " + MessageNumberText(l.MinSeaTemperatureF) +
               ").";
    if (!(l.MaxCycloneChancePercent >= 0 && l.MaxCycloneChancePercent <= 100))
        return "The largest cyclone chance must be between 0 and 100 (got " + MessageNumberText(l.MaxCycloneChancePercent) +
               ").";
    if (l.MaxCycloneChancePercent < 100 && !l.Cyclones)
        return "A cyclone limit needs the tropical cyclone climatology, which could not be read.";
    if (!(l.MinLatitude >= -90 && l.MinLatitude <= 90) || !(l.MaxLatitude >= -90 && l.MaxLatitude <= 90))
        return "The latitude limits must lie between -90 and 90 degrees.";
    if (!(l.MinLatitude < l.MaxLatitude)) return "The southern latitude limit must lie south of the northern one.";
    auto within = [&](const GeoPoint& p) { return p.Lat >= l.MinLatitude && p.Lat <= l.MaxLatitude; };
    if (!within(r.From)) return "The start (" + RoutePositionText(r.From) + ") lies outside the latitude limits.";
    if (!within(r.To)) return "The destination (" + RoutePositionText(r.To) + ") lies outside the latitude limits.";
    for (std::size_t i = 0; i < r.Via.size(); ++i)
        if (!within(r.Via[i].Position))
            return "Via point " + std::to_string(i + 1) + " (" + RoutePositionText(r.Via[i].Position) +
                   ") lies outside the latitude limits.";
    if (!(r.ResolutionNm == 0 || (r.ResolutionNm >= 1 && r.ResolutionNm <= 600)))
        return "The resolution must be from 1 to 600 NM (got " + MessageNumberText(r.ResolutionNm) + ").";
    const VesselProfile& p = r.Profile;
    if (auto e = RangeProblem(ranges::SpeedPercent, p.SpeedPercent); !e.empty()) return "Vessel profile: " + e + ".";
    if (auto e = RangeProblem(ranges::MinimumSpeed, p.MinimumSpeed); !e.empty()) return "Vessel profile: " + e + ".";
    bool moves = p.MinimumSpeed > 0;
    for (int f = 1; f < SpeedRows; ++f)
        for (int c = 1; c < SpeedCols; ++c) {
            const float v = p.SpeedTable[f][c];
            if (auto e = RangeProblem(ranges::TableSpeed, v); !e.empty()) return "Vessel profile: " + e + ".";
            if (v > 0 && p.SpeedPercent > 0) moves = true;
        }
    if (!moves) return "The vessel profile has no boat speed above 0 and no minimum speed.";
    return {};
}

// ---------------------------------------------------------------------------------

struct RouteFinder::Impl {
    Impl(CellSource& c, const LandIndex& l) : cells(c), land(l), sim(c), landCells(720 * 360, -1) {}

    CellSource& cells;
    const LandIndex& land;
    PassageSimulator sim;
    // 0.5-degree cells: -1 not looked at yet, 0 no land, 1 land may lie there.
    std::vector<std::int8_t> landCells;
    std::vector<segmentation_detail::Inserted> steps;

    const RouteRequest* req = nullptr;
    const RouteCallbacks* callbacks = nullptr;
    const std::atomic<bool>* stop = nullptr;
    bool stopped = false;
    // What closed the ways, for the message when nothing gets through.
    long landRejects = 0, limitRejects = 0, dataRejects = 0;
    RouteSearchCoverage coverage;
    std::chrono::steady_clock::time_point lastProgress{};
    std::vector<RouteIsochrone> isochrones;

    enum class Leg { Sailed, NoData, Limit };
    Leg SailLeg(const GeoPoint& a, const GeoPoint& b, double clock, double& days);
    bool SegmentsKeepLimits();
    bool BoxClear(double south, double west, double north, double east);
    bool PieceClear(double lat1, double lon1, double lat2, double lon2);
    bool AroundClear(const GeoPoint& p, double radiusNm);
    bool LegCrossesLand(const GeoPoint& a, const GeoPoint& b, bool exemptStart, bool exemptEnd);
    // Land forgiven next to the route's start and destination (NM).
    double startAllowance = kLandEndAllowance, endAllowance = kLandEndAllowance;
    std::string PointProblem(const GeoPoint& p, const std::string& name, double allowanceNm, double* seaWithinNm);
    double EndAllowance(const GeoPoint& p) const;

    struct StagePath {
        std::vector<GeoPoint> pts;
        std::vector<double> t;  // days from the stage's start
        std::vector<int> keep;  // indices of the thinned route's points
    };
    bool SearchStage(const GeoPoint& A, const GeoPoint& B, double clock0, double offsetDays, double estimateDays,
                     double progressFrom, double progressTo, StagePath& path);
    void Thin(StagePath& path, double clock0);
    double SpeedBound(const std::vector<char>& chartCells);
    void ReportProgress(double fraction);
    bool StopAsked()
    {
        if (stop && stop->load(std::memory_order_relaxed)) stopped = true;
        return stopped;
    }
};

RouteFinder::Impl::Leg RouteFinder::Impl::SailLeg(const GeoPoint& a, const GeoPoint& b, double clock, double& days)
{
    const PassageSimulator::RoutePoint route[2] = {{a.Lat, a.Lon}, {b.Lat, b.Lon}};
    if (req->DateMode) sim.LoadRoute(route, DT_Departure, clock);
    else sim.LoadRoute(route);
    sim.SplitRoute();
    if (!sim.RunSegments(req->Settings.DataResolution, req->Profile,
                         PassageSimulator::SegmentValues::WithoutGreatCircleDistance)
             .empty())
        return Leg::NoData;
    if (!SegmentsKeepLimits()) return Leg::Limit;
    const auto& pts = sim.Points();
    days = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) days += pts[i].SegmentTime;
    return Leg::Sailed;
}

// Every segment of the simulator's point list against the limits.
bool RouteFinder::Impl::SegmentsKeepLimits()
{
    const RouteLimits& l = req->Limits;
    const bool gales = l.MaxGalePercent < 100, sea = !std::isnan(l.MinSeaTemperatureF);
    const bool lats = l.MinLatitude > -90 || l.MaxLatitude < 90;
    const bool cyclones = l.MaxCycloneChancePercent < 100 && l.Cyclones;
    if (!gales && !sea && !lats && !cyclones && !l.Avoid) return true;
    const auto& pts = sim.Points();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const SimulationPoint& p = pts[i];
        const SimulationPoint& q = pts[i + 1];
        if (gales && p.Gales > l.MaxGalePercent) return false;
        if (sea && !(p.NoScalarData & SD_SeaTemperature) && p.SeaTemperature < l.MinSeaTemperatureF) return false;
        if (lats && (p.Lat < l.MinLatitude || p.Lat > l.MaxLatitude || q.Lat < l.MinLatitude || q.Lat > l.MaxLatitude))
            return false;
        if (l.Avoid || cyclones) {
            // The midpoint and month the simulation read the segment's cell for.
            const double midLat = static_cast<double>((p.Lat + q.Lat) / 2);
            double midLon = static_cast<double>((p.Lon + q.Lon) / 2);
            if (std::fabs(static_cast<double>(p.Lon - q.Lon)) > 180) {
                midLon += 180;
                if (midLon > 180) midLon -= 360;
            }
            const int month = req->DateMode ? MonthOfClock(p.Reached, req->Settings.Month) : req->Settings.Month;
            if (l.Avoid && l.Avoid(midLat, WrapLon(midLon), month)) return false;
            if (cyclones) {
                const std::size_t cell = CycloneClimatology::CellIndex(std::clamp(midLat, -90.0, 90.0), WrapLon(midLon));
                if (l.Cyclones->ChanceAt(month, cell) * 100 > l.MaxCycloneChancePercent) return false;
            }
        }
    }
    return true;
}

bool RouteFinder::Impl::BoxClear(double south, double west, double north, double east)
{
    constexpr double kCell = 0.5;
    const int r0 = std::clamp(static_cast<int>(std::floor((south + 90) / kCell)), 0, 359);
    const int r1 = std::clamp(static_cast<int>(std::floor((north + 90) / kCell)), 0, 359);
    const int c0 = std::clamp(static_cast<int>(std::floor((west + 180) / kCell)), 0, 719);
    const int c1 = std::clamp(static_cast<int>(std::floor((east + 180) / kCell)), 0, 719);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            std::int8_t& known = landCells[static_cast<std::size_t>(r) * 720 + c];
            if (known < 0) {
                constexpr double e = 1e-7;
                const double s = -90 + r * kCell, w = -180 + c * kCell;
                known = land.MayHaveLand(s + e, w + e, s + kCell - e, w + kCell - e) ? 1 : 0;
            }
            if (known) return false;
        }
    return true;
}

// The box of a short piece, split at the date line.
bool RouteFinder::Impl::PieceClear(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double m = 1e-6;
    const double s = std::min(lat1, lat2) - m, n = std::max(lat1, lat2) + m;
    lon1 = WrapLon(lon1);
    lon2 = WrapLon(lon2);
    if (std::fabs(lon2 - lon1) > 180)
        return BoxClear(s, std::max(lon1, lon2) - m, n, 180) && BoxClear(s, -180, n, std::min(lon1, lon2) + m);
    return BoxClear(s, std::min(lon1, lon2) - m, n, std::max(lon1, lon2) + m);
}

bool RouteFinder::Impl::AroundClear(const GeoPoint& p, double radiusNm)
{
    const double dLat = radiusNm / 60;
    const double s = std::max(-90.0, p.Lat - dLat), n = std::min(90.0, p.Lat + dLat);
    const double worst = std::max(std::fabs(s), std::fabs(n));
    if (worst > 89) return BoxClear(s, -180, n, 180);
    const double dLon = radiusNm / (60 * std::cos(worst * kRadPerDeg));
    if (dLon >= 180) return BoxClear(s, -180, n, 180);
    const double w = p.Lon - dLon, e = p.Lon + dLon;
    if (w < -180) return BoxClear(s, w + 360, n, 180) && BoxClear(s, -180, n, e);
    if (e > 180) return BoxClear(s, w, n, 180) && BoxClear(s, -180, n, e - 360);
    return BoxClear(s, w, n, e);
}

// The leg as the simulation sails it (great-circle steps, rhumb lines between), walked
// in short pieces as the land check walks it: stretches over land longer than the
// grazing tolerance cross land. Only the ends named keep the land check's allowance
// (the start and the destination may lie in a harbour).
bool RouteFinder::Impl::LegCrossesLand(const GeoPoint& a, const GeoPoint& b, bool exemptStart, bool exemptEnd)
{
    if (land.Empty()) return false;
    steps.clear();
    segmentation_detail::StepLeg(a.Lat, a.Lon, b.Lat, b.Lon, req->Settings.GCResolution, 0, steps);
    const std::size_t count = steps.size() + 2;
    auto point = [&](std::size_t i) -> GeoPoint {
        if (i == 0) return a;
        if (i + 1 == count) return b;
        return {static_cast<double>(steps[i - 1].lat), static_cast<double>(steps[i - 1].lon)};
    };
    struct Stretch {
        double from, to;
    };
    std::vector<Stretch> stretches;
    double along = 0;
    constexpr double kPieceNm = 5.0;
    auto stretched = [](double lat) {
        return std::log(std::tan(3.14159265358979323846 / 4 + std::clamp(lat, -89.999, 89.999) * kRadPerDeg / 2));
    };
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const GeoPoint p = point(i), q = point(i + 1);
        const double dl = WrapLon(q.Lon - p.Lon);
        double course, dist;
        RhumbCourseDistance(p.Lat, p.Lon, q.Lat, p.Lon + dl, course, dist);
        if (!std::isfinite(dist) || dist <= 0) continue;
        const int n = std::max(1, static_cast<int>(std::ceil(dist / kPieceNm)));
        const double ya = stretched(p.Lat), yb = stretched(q.Lat);
        double pLat = p.Lat, pLon = p.Lon;
        for (int k = 1; k <= n; ++k) {
            const double t = static_cast<double>(k) / n;
            const double qLon = p.Lon + dl * t;
            const double qLat = std::fabs(yb - ya) < 1e-12
                                    ? p.Lat + (q.Lat - p.Lat) * t
                                    : (2 * std::atan(std::exp(ya + (yb - ya) * t)) - 3.14159265358979323846 / 2) / kRadPerDeg;
            if (!PieceClear(pLat, pLon, qLat, qLon)) {
                const double start = along + dist * (k - 1) / n, len = dist / n;
                for (const auto& s : land.LandSpans(pLat, pLon, qLat, qLon)) {
                    const double from = start + s.from * len, to = start + s.to * len;
                    if (!stretches.empty() && from <= stretches.back().to + 1e-9)
                        stretches.back().to = std::max(stretches.back().to, to);
                    else
                        stretches.push_back({from, to});
                }
            }
            pLat = qLat;
            pLon = qLon;
        }
        along += dist;
    }
    for (const Stretch& s : stretches) {
        const double from = std::max(s.from, exemptStart ? EndAllowance(a) : 0.0);
        const double to = std::min(s.to, along - (exemptEnd ? EndAllowance(b) : 0.0));
        if (to - from >= kLandGrazeTolerance) return true;
    }
    return false;
}

// How much land next to a stage's end is forgiven: a harbour's allowance at the route's
// start and destination, the land check's at a via point.
double RouteFinder::Impl::EndAllowance(const GeoPoint& p) const
{
    if (p.Lat == req->From.Lat && p.Lon == req->From.Lon) return startAllowance;
    if (p.Lat == req->To.Lat && p.Lon == req->To.Lon) return endAllowance;
    return kLandEndAllowance;
}

// A start, via point or destination the route cannot leave from or reach.
std::string RouteFinder::Impl::PointProblem(const GeoPoint& p, const std::string& name, double allowanceNm,
                                            double* seaWithinNm)
{
    *seaWithinNm = kLandEndAllowance;
    if (land.OnLand(p.Lat, p.Lon)) {
        // A harbour on the generalised coast may lie a little inside it: sea within the
        // allowance will do, looked for in rings a quarter mile apart.
        bool sea = false;
        const int rings = std::max(1, static_cast<int>(std::ceil(allowanceNm / 0.25)));
        for (int r = 1; r <= rings && !sea; ++r) {
            const double distance = std::min(allowanceNm, r * 0.25);
            for (int k = 0; k < 32 && !sea; ++k) {
                double lat, lon;
                GreatCircleDestination(p.Lat, p.Lon, k * 11.25, distance, lat, lon);
                sea = !land.OnLand(lat, lon);
            }
            // The coast lies within the last quarter mile looked at.
            if (sea) *seaWithinNm = std::max(kLandEndAllowance, std::min(allowanceNm, distance + 0.25));
        }
        if (!sea) return "The " + name + " (" + RoutePositionText(p) + ") lies on land.";
    }
    const int res = req->Settings.DataResolution;
    const int month = req->DateMode ? MonthOfClock(req->Departure, 1) : req->Settings.Month;
    const PilotChartCell& c = cells.Read(res, month, p.Lon, p.Lat);
    bool data = !CellHasNoData(c) && (!WindRoseAbsent(c) || req->Settings.DoNotUse5DegreeData || res == 5);
    if (!data && res != 5 && !req->Settings.DoNotUse5DegreeData) data = !CellHasNoData(cells.Read(5, month, p.Lon, p.Lat));
    if (!data) return "There is no pilot chart data at the " + name + " (" + RoutePositionText(p) + ").";
    return {};
}

void RouteFinder::Impl::ReportProgress(double fraction)
{
    if (!callbacks || !callbacks->Progress) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastProgress < std::chrono::milliseconds(100) && fraction < 1) return;
    lastProgress = now;
    callbacks->Progress(std::clamp(fraction, 0.0, 1.0));
}

// One stage (start or via point to the next): the lattice search, widened while land
// closes every way. Fills `path` (lattice nodes with their times) and returns true
// when the destination was reached.
bool RouteFinder::Impl::SearchStage(const GeoPoint& A, const GeoPoint& B, double clock0, double offsetDays,
                                    double estimateDays, double progressFrom, double progressTo, StagePath& path)
{
    const Vec3 va = UnitVector(A), vb = UnitVector(B);
    Frame frame;
    frame.e1 = va;
    Vec3 pole = Cross(va, vb);
    if (Norm(pole) < 1e-12) {
        // Antipodes: any great circle will do; take one through the poles where possible.
        pole = Cross(va, Vec3{0, 0, 1});
        if (Norm(pole) < 1e-12) pole = Cross(va, Vec3{1, 0, 0});
    }
    frame.e3 = (1 / Norm(pole)) * pole;
    frame.e2 = Cross(frame.e3, frame.e1);
    const double dRad = std::atan2(Dot(vb, frame.e2), Dot(vb, frame.e1));
    const double dNm = dRad * kNmPerRad;

    for (int area = 0; area < kAreas; ++area) {
        if (area > 0) ++coverage.Widenings;
        const double sumNm = dNm + kAreaExtraFactor[area] * dNm + kAreaExtraNm[area];
        const double half = std::min(sumNm / 2 / kNmPerRad, 3.14159265358979323846);
        const double dHalf = dRad / 2;
        double yMax = kMaxCrossTrack;
        if (half < 3.14159265358979323846 / 2)
            yMax = std::min(yMax, std::acos(std::clamp(std::cos(half) / std::cos(dHalf), -1.0, 1.0)));
        const double xLo = dHalf - half, xHi = dHalf + half;
        // The ellipse's area as if it were flat, at most the whole globe: enough to choose a spacing.
        constexpr double kGlobeSqNm = 4 * 3.14159265358979323846 * kNmPerRad * kNmPerRad;
        const double areaSqNm = std::min(3.14159265358979323846 * half * yMax * kNmPerRad * kNmPerRad, kGlobeSqNm);
        double spacing = req->ResolutionNm > 0 ? req->ResolutionNm
                                               : std::clamp(std::sqrt(areaSqNm / kNodeBudget), kMinSpacingNm, kMaxSpacingNm);
        // At least two steps between start and destination; never more nodes than memory allows.
        spacing = std::min(spacing, std::max(dNm / 2, 0.5));
        spacing = std::max(spacing, std::sqrt((xHi - xLo) * 2 * yMax / kMaxNodes) * kNmPerRad);
        const int nX = std::max(1, static_cast<int>(std::lround(dNm / spacing)));

        Lattice L;
        L.frame = frame;
        L.h = dRad / nX;
        L.iB = nX;
        L.iMin = static_cast<int>(std::floor(xLo / L.h)) - 1;
        const int iMax = static_cast<int>(std::ceil(xHi / L.h)) + 1;
        L.nI = iMax - L.iMin + 1;
        L.jMax = static_cast<int>(std::ceil(yMax / L.h)) + 1;
        L.nJ = 2 * L.jMax + 1;
        const std::size_t nodes = static_cast<std::size_t>(L.nI) * static_cast<std::size_t>(L.nJ);
        constexpr double kInf = std::numeric_limits<double>::infinity();
        L.pos.assign(nodes, GeoPoint{});
        L.flags.assign(nodes, 0);
        L.g.assign(nodes, kInf);
        std::vector<int> parent(nodes, -1);
        const double hNm = L.h * kNmPerRad;
        coverage.ResolutionNm = hNm;
        coverage.WidthNm = std::max(coverage.WidthNm, yMax * kNmPerRad);
        // No land within this distance of a node: none of its links can meet any.
        const double openRadius = (kHarbourLinks + 0.1) * hNm + 1;
        const double sumRad = sumNm / kNmPerRad;
        const int kA = L.Index(0, 0), kB = L.Index(L.iB, 0);
        // Which nodes lie in the area, the area they cover, and the 1-degree cells a link
        // between them may read (within reach of a link of any node).
        std::vector<char> chartCells(180 * 360, 0);
        const int reach = static_cast<int>(std::ceil(openRadius / 60)) + 1;
        for (int i = L.iMin; i < L.iMin + L.nI; ++i)
            for (int j = -L.jMax; j <= L.jMax; ++j) {
                const Vec3 v = frame.At(i * L.h, j * L.h);
                if (Angle(v, va) + Angle(v, vb) > sumRad) continue;
                L.flags[static_cast<std::size_t>(L.Index(i, j))] |= kInArea;
                ++coverage.Nodes;
                coverage.AreaSqNm += hNm * hNm * std::cos(j * L.h);
                const GeoPoint p = ToGeo(v);
                const int row = std::clamp(static_cast<int>(std::floor(p.Lat + 90)), 0, 179);
                const int col = std::clamp(static_cast<int>(std::floor(p.Lon + 180)), 0, 359);
                // Meridians close in towards the poles, where a reach spans all of them.
                const double shrink = std::cos(std::min(std::fabs(p.Lat) + reach, 90.0) * kRadPerDeg);
                const int across = shrink * 180 <= reach ? 180 : static_cast<int>(std::ceil(reach / shrink));
                for (int r = std::max(0, row - reach); r <= std::min(179, row + reach); ++r)
                    for (int c = col - across; c <= col + across; ++c) chartCells[static_cast<std::size_t>(r * 360 + (c + 360) % 360)] = 1;
            }
        // No leg is sailed faster than this: it bounds the time of a link before it is
        // sailed, and links that could not improve on a time already found are not sailed.
        const double fastest = SpeedBound(chartCells);

        auto classify = [&](int k, int i, int j) {
            std::uint8_t& f = L.flags[static_cast<std::size_t>(k)];
            if (f & kClassified) return;
            f |= kClassified;
            const bool end = k == kA || k == kB;
            GeoPoint p = k == kA ? A : k == kB ? B : ToGeo(frame.At(i * L.h, j * L.h));
            L.pos[static_cast<std::size_t>(k)] = p;
            if (!end) {
                if (!(f & kInArea)) return;
                if (p.Lat < req->Limits.MinLatitude || p.Lat > req->Limits.MaxLatitude) return;
                if (land.OnLand(p.Lat, p.Lon)) {
                    f |= kOnLand;
                    ++landRejects;
                    return;
                }
            }
            f |= kValid;
            if (AroundClear(p, openRadius)) f |= kOpenSea;
        };

        using Entry = std::pair<double, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        auto relax = [&](int k, int n) {
            const std::size_t ks = static_cast<std::size_t>(k), ns = static_cast<std::size_t>(n);
            if (std::isfinite(L.g[ns]) &&
                L.g[ks] + DistanceNm(L.pos[ks], L.pos[ns]) / fastest / 24 * (1 - 1e-9) >= L.g[ns])
                return;
            double days = 0;
            ++coverage.LegsSailed;
            const Leg leg = SailLeg(L.pos[ks], L.pos[ns], clock0 + L.g[ks], days);
            if (leg == Leg::NoData) {
                ++dataRejects;
                return;
            }
            if (leg == Leg::Limit) {
                ++limitRejects;
                return;
            }
            const double g = L.g[ks] + days;
            if (!(g < L.g[ns])) return;
            if (!(L.flags[ks] & kOpenSea) && LegCrossesLand(L.pos[ks], L.pos[ns], k == kA, n == kB)) {
                ++landRejects;
                return;
            }
            L.g[ns] = g;
            parent[ns] = k;
            queue.push({g, n});
        };

        classify(kA, 0, 0);
        classify(kB, L.iB, 0);
        L.g[static_cast<std::size_t>(kA)] = 0;
        queue.push({0, kA});
        int nextDay = static_cast<int>(std::floor(offsetDays + 1e-9)) + 1;
        const int harbour = static_cast<int>(std::ceil(kHarbourLinks));
        long pops = 0;
        while (!queue.empty()) {
            const auto [gk, k] = queue.top();
            queue.pop();
            std::uint8_t& fk = L.flags[static_cast<std::size_t>(k)];
            if (fk & kSettled) continue;
            fk |= kSettled;
            ++coverage.NodesReached;
            if ((++pops & 127) == 0) {
                if (StopAsked()) return false;
                const double f = estimateDays > 0 ? std::min(0.99, gk / estimateDays) : 0.5;
                ReportProgress(progressFrom + (progressTo - progressFrom) * f);
            }
            // Every position reached before this time is final: the isochrones up to it are complete.
            if (callbacks && callbacks->Isochrone) {
                while (nextDay - offsetDays < gk) {
                    callbacks->Isochrone({24.0 * nextDay, TraceIsochrone(L, nextDay - offsetDays)});
                    ++nextDay;
                }
            }
            if (k == kB) break;
            const int i = L.Column(k), j = L.Row(k);
            for (const Offset& o : kLinks) {
                const int ni = i + o.di, nj = j + o.dj;
                if (!L.Inside(ni, nj)) continue;
                const int n = L.Index(ni, nj);
                classify(n, ni, nj);
                if ((L.flags[static_cast<std::size_t>(n)] & (kValid | kSettled)) != kValid) continue;
                relax(k, n);
            }
            if (k == kA) {
                for (int di = -harbour; di <= harbour; ++di)
                    for (int dj = -harbour; dj <= harbour; ++dj) {
                        if (di * di + dj * dj > kHarbourLinks * kHarbourLinks || IsLink(di, dj) || (di == 0 && dj == 0))
                            continue;
                        if (!L.Inside(di, dj)) continue;
                        const int n = L.Index(di, dj);
                        classify(n, di, dj);
                        if ((L.flags[static_cast<std::size_t>(n)] & (kValid | kSettled)) != kValid) continue;
                        relax(k, n);
                    }
            }
            const int bi = L.iB - i, bj = -j;
            if (k != kA && bi * bi + bj * bj <= kHarbourLinks * kHarbourLinks && !IsLink(bi, bj) &&
                !(L.flags[static_cast<std::size_t>(kB)] & kSettled))
                relax(k, kB);
        }

        if (!(L.flags[static_cast<std::size_t>(kB)] & kSettled)) continue;

        // The path, from the destination back.
        std::vector<int> nodesOnPath;
        for (int k = kB; k >= 0; k = parent[static_cast<std::size_t>(k)]) nodesOnPath.push_back(k);
        std::reverse(nodesOnPath.begin(), nodesOnPath.end());
        path.pts.clear();
        path.t.clear();
        for (int k : nodesOnPath) {
            path.pts.push_back(L.pos[static_cast<std::size_t>(k)]);
            path.t.push_back(L.g[static_cast<std::size_t>(k)]);
        }
        if (req->Isochrones) {
            const double arrival = offsetDays + L.g[static_cast<std::size_t>(kB)];
            for (int day = static_cast<int>(std::floor(offsetDays + 1e-9)) + 1; day < arrival; ++day)
                isochrones.push_back({24.0 * day, TraceIsochrone(L, day - offsetDays)});
        }
        return true;
    }
    return false;
}

// The highest speed (knots) the simulation can give a segment read from the marked
// 1-degree cells: the profile's fastest entry, plus the strongest current any rose of
// those cells can give in the months the route may meet, or the minimum speed.
double RouteFinder::Impl::SpeedBound(const std::vector<char>& chartCells)
{
    const VesselProfile& p = req->Profile;
    double table = 0;
    for (int f = 1; f < SpeedRows; ++f)
        for (int c = 1; c < SpeedCols; ++c) table = std::max(table, static_cast<double>(p.SpeedTable[f][c]));
    double drift = 0;
    if (req->Settings.UseCurrents && req->Settings.DataResolution == 1) {
        const int first = req->DateMode ? 1 : req->Settings.Month, last = req->DateMode ? 12 : req->Settings.Month;
        for (int month = first; month <= last; ++month)
            for (int k = 0; k < 180 * 360; ++k) {
                if (!chartCells[static_cast<std::size_t>(k)]) continue;
                const PilotChartCell& c = cells.Read(1, month, k % 360 - 179.5, k / 360 - 89.5);
                if (CurrentRoseAbsent(c)) continue;
                for (int dir = 0; dir < 360; dir += 45) drift = std::max(drift, CurrentSpeedForDirection(c, dir));
            }
    }
    return std::max({table * p.SpeedPercent / 100.0 + drift, static_cast<double>(p.MinimumSpeed), 0.1});
}

// Fewest points of the path whose legs, sailed one after the other, reach each kept
// point no later than the path does plus the tolerance, clear of land and within the limits.
void RouteFinder::Impl::Thin(StagePath& path, double clock0)
{
    const int n = static_cast<int>(path.pts.size()) - 1;
    path.keep.assign(1, 0);
    double clock = 0;  // the thinned route's time at the last kept point
    int i = 0;
    while (i < n) {
        std::map<int, double> sailed;
        auto fits = [&](int j) {
            double days = 0;
            if (SailLeg(path.pts[static_cast<std::size_t>(i)], path.pts[static_cast<std::size_t>(j)], clock0 + clock,
                        days) != Leg::Sailed)
                return false;
            const double tj = path.t[static_cast<std::size_t>(j)];
            if (clock + days > tj + kThinningTolerance * tj + 1e-12) return false;
            if (LegCrossesLand(path.pts[static_cast<std::size_t>(i)], path.pts[static_cast<std::size_t>(j)], i == 0, j == n))
                return false;
            sailed[j] = days;
            return true;
        };
        int best = i + 1;
        if (fits(n)) {
            best = n;
        } else {
            int lo = i + 1, hi = n;
            for (int step = 2; i + step < hi; step *= 2) {
                if (!fits(i + step)) {
                    hi = i + step;
                    break;
                }
                lo = i + step;
            }
            while (hi - lo > 1) {
                const int mid = lo + (hi - lo) / 2;
                if (fits(mid)) lo = mid;
                else hi = mid;
            }
            best = lo;
        }
        double days;
        if (auto it = sailed.find(best); it != sailed.end()) days = it->second;
        else if (SailLeg(path.pts[static_cast<std::size_t>(i)], path.pts[static_cast<std::size_t>(best)], clock0 + clock,
                         days) != Leg::Sailed)
            days = path.t[static_cast<std::size_t>(best)] - path.t[static_cast<std::size_t>(i)];
        clock += days;
        path.keep.push_back(best);
        i = best;
    }
}

// ---------------------------------------------------------------------------------

RouteFinder::RouteFinder(CellSource& cells, const LandIndex& land) : impl_(std::make_unique<Impl>(cells, land)) {}
RouteFinder::~RouteFinder() = default;

namespace {

PassageData PlainPassage(const RouteRequest& r, const std::vector<GeoPoint>& points, const std::vector<int>& viaIndex)
{
    PassageData p;
    p.Profile = r.Profile;
    for (std::size_t i = 0; i < points.size(); ++i) {
        PassagePoint w;
        w.Lat = points[i].Lat;
        w.Lon = points[i].Lon;
        w.WPNum = static_cast<std::int32_t>(i + 1);
        p.Waypoints.push_back(w);
    }
    if (r.DateMode && !p.Waypoints.empty()) {
        p.Waypoints.front().DateType = DT_Departure;
        p.Waypoints.front().Date = r.Departure;
        p.DepartureDate = r.Departure;
    }
    for (std::size_t v = 0; v < viaIndex.size() && v < r.Via.size(); ++v) {
        PassagePoint& w = p.Waypoints[static_cast<std::size_t>(viaIndex[v])];
        if (r.Via[v].DelayDays > 0) {
            w.DateType = DT_DelayTime;
            w.Time = r.Via[v].DelayDays;
        } else if (r.Via[v].NotBefore != 0) {
            w.DateType = DT_Departure;
            w.Date = r.Via[v].NotBefore;
        }
    }
    p.SyncCount();
    return p;
}

}  // namespace

RouteResult RouteFinder::Find(const RouteRequest& requestIn, const RouteCallbacks& callbacks,
                              const std::atomic<bool>* stop)
{
    RouteResult result;
    Impl& m = *impl_;
    RouteRequest request = requestIn;
    if (auto e = RouteRequestProblem(request); !e.empty()) {
        result.Error = e;
        return result;
    }
    request.From.Lon = WrapLon(request.From.Lon);
    request.To.Lon = WrapLon(request.To.Lon);
    for (auto& v : request.Via) v.Position.Lon = WrapLon(v.Position.Lon);
    m.req = &request;
    m.callbacks = &callbacks;
    m.stop = stop;
    m.stopped = false;
    m.landRejects = m.limitRejects = m.dataRejects = 0;
    m.coverage = {};
    m.isochrones.clear();
    m.sim.SetSettings(request.Settings);

    std::vector<GeoPoint> stops{request.From};
    for (const auto& v : request.Via) stops.push_back(v.Position);
    stops.push_back(request.To);
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const std::string name = i == 0 ? "start" : i + 1 == stops.size() ? "destination" : "via point " + std::to_string(i);
        const bool routeEnd = i == 0 || i + 1 == stops.size();
        double seaWithin = kLandEndAllowance;
        if (auto e = m.PointProblem(stops[i], name, routeEnd ? kHarbourAllowanceNm : kLandEndAllowance, &seaWithin);
            !e.empty()) {
            result.Error = e;
            return result;
        }
        if (i == 0) m.startAllowance = seaWithin;
        if (i + 1 == stops.size()) m.endAllowance = seaWithin;
    }

    // The great-circle passage through the same points, for the same departure.
    std::vector<int> gcVias;
    for (std::size_t v = 0; v < request.Via.size(); ++v) gcVias.push_back(static_cast<int>(v + 1));
    const PassageData gcPassage = PlainPassage(request, stops, gcVias);
    double gcSpeed = 0;
    {
        const std::string error = m.sim.SimulatePassage(gcPassage, request.Settings);
        if (error.empty()) {
            const auto totals = ComputeInstantReportTotals(m.sim.Points(), request.Profile.FuelRate, request.Settings.UseCurrents);
            result.GreatCircleSailed = true;
            result.GreatCircleElapsedDays = totals.ElapsedTime;
            result.GreatCircleDistanceNm = totals.GreatCircleDistance;
            result.GreatCircleBreaksLimits = !m.SegmentsKeepLimits();
            if (totals.SailingTime > 0) gcSpeed = totals.GreatCircleDistance / (totals.SailingTime * 24);
            if (!result.GreatCircleBreaksLimits) result.Report = totals;
        } else {
            result.GreatCircleError = error;
        }
        result.GreatCircleCrossesLand =
            !RouteLandCrossings(gcPassage, m.land, request, m.startAllowance, m.endAllowance).empty();
    }
    const bool gcUsable = result.GreatCircleSailed && !result.GreatCircleCrossesLand && !result.GreatCircleBreaksLimits;
    const InstantReportTotals gcTotals = result.Report;
    if (gcSpeed <= 0) gcSpeed = std::max(1.0, static_cast<double>(request.Profile.MinimumSpeed));

    // Each stage from one stop to the next, leaving when the route before it arrives.
    std::vector<Impl::StagePath> stages(stops.size() - 1);
    double offset = 0;  // days from the departure
    bool found = true;
    for (std::size_t s = 0; s + 1 < stops.size(); ++s) {
        if (s > 0) {
            // The vessel stays at the via point as the simulation keeps it there.
            const RouteVia& via = request.Via[s - 1];
            if (via.DelayDays > 0) offset += via.DelayDays;
            else if (request.DateMode && via.NotBefore != 0) offset = std::max(offset, via.NotBefore - request.Departure);
        }
        const double estimate = DistanceNm(stops[s], stops[s + 1]) / gcSpeed / 24;
        const double share = 1.0 / static_cast<double>(stages.size());
        const double clock0 = request.Departure + offset;
        if (!m.SearchStage(stops[s], stops[s + 1], clock0, offset, estimate, share * s, share * (s + 0.8), stages[s])) {
            found = false;
            break;
        }
        m.Thin(stages[s], clock0);
        result.SearchElapsedDays = offset + stages[s].t.back();
        // The next stage leaves when the thinned route arrives.
        double days = 0;
        const auto& st = stages[s];
        for (std::size_t q = 0; q + 1 < st.keep.size(); ++q) {
            double legDays = 0;
            if (m.SailLeg(st.pts[static_cast<std::size_t>(st.keep[q])], st.pts[static_cast<std::size_t>(st.keep[q + 1])],
                          clock0 + days, legDays) != Impl::Leg::Sailed)
                legDays = st.t[static_cast<std::size_t>(st.keep[q + 1])] - st.t[static_cast<std::size_t>(st.keep[q])];
            days += legDays;
        }
        offset += days;
    }
    result.Coverage = m.coverage;
    result.Isochrones = m.isochrones;
    if (m.stopped) {
        result.Stopped = true;
        result.Error = "The search was stopped.";
        return result;
    }

    // The route's points, with the path put back where the land check finds a thinned
    // leg over land.
    std::vector<GeoPoint> route;
    std::vector<int> viaIndex;
    std::vector<std::pair<int, int>> origin;  // (stage, path index) of every route point
    InstantReportTotals routeTotals;
    bool routeSailed = false;
    if (found) {
        for (int round = 0; round < 8; ++round) {
            route.clear();
            viaIndex.clear();
            origin.clear();
            for (std::size_t s = 0; s < stages.size(); ++s) {
                if (s > 0) viaIndex.push_back(static_cast<int>(route.size()) - 1);
                for (std::size_t q = s > 0 ? 1 : 0; q < stages[s].keep.size(); ++q) {
                    route.push_back(stages[s].pts[static_cast<std::size_t>(stages[s].keep[q])]);
                    origin.push_back({static_cast<int>(s), stages[s].keep[q]});
                }
            }
            const PassageData passage = PlainPassage(request, route, viaIndex);
            const auto crossings = RouteLandCrossings(passage, m.land, request, m.startAllowance, m.endAllowance);
            if (crossings.empty()) break;
            bool changed = false;
            for (const LandCrossing& c : crossings) {
                const std::size_t leg = static_cast<std::size_t>(c.Leg);
                if (leg < 1 || leg >= route.size()) continue;
                const auto [s0, a] = origin[leg - 1];
                const auto [s1, b] = origin[leg];
                const int s = s1;
                const int from = s0 == s1 ? a : 0;
                auto& keep = stages[static_cast<std::size_t>(s)].keep;
                for (int k = from + 1; k < b; ++k)
                    if (std::find(keep.begin(), keep.end(), k) == keep.end()) {
                        keep.push_back(k);
                        changed = true;
                    }
                std::sort(keep.begin(), keep.end());
            }
            if (!changed) break;
        }
        const PassageData passage = PlainPassage(request, route, viaIndex);
        const std::string error = m.sim.SimulatePassage(passage, request.Settings);
        if (error.empty()) {
            routeSailed = true;
            routeTotals = ComputeInstantReportTotals(m.sim.Points(), request.Profile.FuelRate, request.Settings.UseCurrents);
            result.SearchRoute = route;
            result.SearchRouteElapsedDays = routeTotals.ElapsedTime;
        }
    }

    if (gcUsable && (!routeSailed || result.GreatCircleElapsedDays <= routeTotals.ElapsedTime)) {
        result.Ok = true;
        result.IsGreatCircle = true;
        result.Waypoints = stops;
        result.ViaIndex = gcVias;
        result.Report = gcTotals;
    } else if (routeSailed) {
        result.Ok = true;
        result.Waypoints = route;
        result.ViaIndex = viaIndex;
        result.Report = routeTotals;
    } else {
        result.Report = {};
        std::string why;
        if (m.landRejects > 0 && m.limitRejects > 0) why = "land and the limits close";
        else if (m.limitRejects > 0) why = "the limits close";
        else if (m.dataRejects > 0 && m.landRejects == 0) why = "the lack of pilot chart data closes";
        else why = "land closes";
        char width[64];
        std::snprintf(width, sizeof width, "%.0f NM", result.Coverage.WidthNm);
        result.Error = "No sea route found: " + why + " every way from the start to the destination within the search area (" +
                       width + " either side of the great circle).";
        if (m.limitRejects > 0) {
            std::string limits;
            const RouteLimits& l = request.Limits;
            if (l.MaxGalePercent < 100) limits += "gales above " + Percent(l.MaxGalePercent);
            if (!std::isnan(l.MinSeaTemperatureF))
                limits += (limits.empty() ? "" : ", ") + std::string("sea below ") + MessageNumberText(l.MinSeaTemperatureF) + " F";
            if (l.MinLatitude > -90 || l.MaxLatitude < 90) limits += (limits.empty() ? "" : ", ") + std::string("latitude limits");
            if (l.MaxCycloneChancePercent < 100 && l.Cyclones)
                limits += (limits.empty() ? "" : ", ") + std::string("cyclone chance above ") + Percent(l.MaxCycloneChancePercent);
            if (l.Avoid) limits += (limits.empty() ? "" : ", ") + std::string("areas to avoid");
            result.Error += " Limits: " + limits + ".";
        }
        return result;
    }
    result.ElapsedDays = result.Report.ElapsedTime;
    result.DistanceNm = result.Report.GreatCircleDistance;
    if (callbacks.Progress) callbacks.Progress(1.0);
    return result;
}

PassageData RoutePassage(const RouteRequest& request, const RouteResult& result)
{
    return PlainPassage(request, result.Waypoints, result.ViaIndex);
}

PassageData PassageFromRoute(const RouteResult& result, const PassageData& templatePassage, const PassagePoint& first,
                             const std::vector<PassagePoint>& vias, const PassagePoint& last)
{
    PassageData p;
    p.Version = templatePassage.Version;
    p.Description = templatePassage.Description;
    p.Created = templatePassage.Created;
    p.Profile = templatePassage.Profile;
    p.DepartureDate = templatePassage.DepartureDate;
    const std::size_t n = result.Waypoints.size();
    for (std::size_t i = 0; i < n; ++i) {
        PassagePoint w;
        if (i == 0) w = first;
        else if (i + 1 == n) w = last;
        else {
            const auto it = std::find(result.ViaIndex.begin(), result.ViaIndex.end(), static_cast<int>(i));
            const std::size_t v = static_cast<std::size_t>(it - result.ViaIndex.begin());
            if (it != result.ViaIndex.end() && v < vias.size()) w = vias[v];
        }
        w.Lat = result.Waypoints[i].Lat;
        w.Lon = result.Waypoints[i].Lon;
        w.WPNum = static_cast<std::int32_t>(i + 1);
        p.Waypoints.push_back(w);
    }
    p.SyncCount();
    return p;
}

}  // namespace tsr2
