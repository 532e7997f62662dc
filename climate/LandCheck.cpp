// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "climate/LandCheck.h"

#include "navigation/CoordText.h"
#include "navigation/Geodesy.h"
#include "navigation/Segmentation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tsr2 {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Mercator ordinate of a latitude (radians), for following a rhumb line.
double Stretch(double latDeg)
{
    const double phi = std::clamp(latDeg, -89.999, 89.999) * kDegToRad;
    return std::log(std::tan(3.14159265358979323846 / 4 + phi / 2));
}
double Unstretch(double y) { return (2 * std::atan(std::exp(y)) - 3.14159265358979323846 / 2) / kDegToRad; }

// Parameter t in 0..1 along a-b where it meets c-d, or -1.
double Intersect(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double rx = bx - ax, ry = by - ay, sx = dx - cx, sy = dy - cy;
    const double den = rx * sy - ry * sx;
    if (den == 0) return -1;
    const double qx = cx - ax, qy = cy - ay;
    const double t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
    if (t < 0 || t > 1 || u < 0 || u >= 1) return -1;
    return t;
}

}  // namespace

LandIndex::LandIndex(std::vector<LandPolygon> polygons) : polygons_(std::move(polygons))
{
    const std::size_t n = polygons_.size();
    west_.assign(n, 1e9);
    south_.assign(n, 1e9);
    east_.assign(n, -1e9);
    north_.assign(n, -1e9);
    std::vector<std::vector<std::uint32_t>> cellEdges(kCols * kRows), cellPolys(kCols * kRows);
    auto col = [](double lon) { return std::clamp(static_cast<int>(std::floor((lon + 180.0) / kCell)), 0, kCols - 1); };
    auto row = [](double lat) { return std::clamp(static_cast<int>(std::floor((lat + 90.0) / kCell)), 0, kRows - 1); };
    for (std::uint32_t p = 0; p < n; ++p) {
        for (const auto& ring : polygons_[p].rings) {
            const std::size_t pts = ring.size() / 2;
            for (std::size_t i = 0; i < pts; ++i) {
                const double x1 = ring[2 * i], y1 = ring[2 * i + 1];
                const double x2 = ring[2 * ((i + 1) % pts)], y2 = ring[2 * ((i + 1) % pts) + 1];
                west_[p] = std::min(west_[p], x1);
                east_[p] = std::max(east_[p], x1);
                south_[p] = std::min(south_[p], y1);
                north_[p] = std::max(north_[p], y1);
                const auto id = static_cast<std::uint32_t>(edges_.size());
                edges_.push_back({static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                                  static_cast<float>(y2), p});
                for (int r = row(std::min(y1, y2)); r <= row(std::max(y1, y2)); ++r)
                    for (int c = col(std::min(x1, x2)); c <= col(std::max(x1, x2)); ++c)
                        cellEdges[static_cast<std::size_t>(r) * kCols + c].push_back(id);
            }
        }
        if (west_[p] > east_[p]) continue;
        for (int r = row(south_[p]); r <= row(north_[p]); ++r)
            for (int c = col(west_[p]); c <= col(east_[p]); ++c) cellPolys[static_cast<std::size_t>(r) * kCols + c].push_back(p);
    }
    auto flatten = [](const std::vector<std::vector<std::uint32_t>>& cells, std::vector<std::uint32_t>& start,
                      std::vector<std::uint32_t>& ids) {
        start.assign(cells.size() + 1, 0);
        for (std::size_t k = 0; k < cells.size(); ++k) start[k + 1] = start[k] + static_cast<std::uint32_t>(cells[k].size());
        ids.reserve(start.back());
        for (const auto& c : cells) ids.insert(ids.end(), c.begin(), c.end());
    };
    flatten(cellEdges, edgeStart_, edgeIds_);
    flatten(cellPolys, polyStart_, polyIds_);
}

bool LandIndex::InsidePolygon(std::uint32_t polygon, double lon, double lat) const
{
    if (lon < west_[polygon] || lon > east_[polygon] || lat < south_[polygon] || lat > north_[polygon]) return false;
    bool inside = false;
    for (const auto& ring : polygons_[polygon].rings) {
        const std::size_t pts = ring.size() / 2;
        for (std::size_t i = 0, j = pts - 1; i < pts; j = i++) {
            const double xi = ring[2 * i], yi = ring[2 * i + 1], xj = ring[2 * j], yj = ring[2 * j + 1];
            if ((yi > lat) != (yj > lat) && lon < (xj - xi) * (lat - yi) / (yj - yi) + xi) inside = !inside;
        }
    }
    return inside;
}

bool LandIndex::OnLand(double lat, double lon) const
{
    if (polygons_.empty() || !std::isfinite(lat) || !std::isfinite(lon)) return false;
    lon = WrapLongitude(lon);
    const int c = std::clamp(static_cast<int>(std::floor((lon + 180.0) / kCell)), 0, kCols - 1);
    const int r = std::clamp(static_cast<int>(std::floor((lat + 90.0) / kCell)), 0, kRows - 1);
    const std::size_t k = static_cast<std::size_t>(r) * kCols + c;
    for (std::uint32_t i = polyStart_[k]; i < polyStart_[k + 1]; ++i)
        if (InsidePolygon(polyIds_[i], lon, lat)) return true;
    return false;
}

bool LandIndex::MayHaveLand(double south, double west, double north, double east) const
{
    if (polygons_.empty()) return false;
    auto col = [](double lon) { return std::clamp(static_cast<int>(std::floor((lon + 180.0) / kCell)), 0, kCols - 1); };
    auto row = [](double lat) { return std::clamp(static_cast<int>(std::floor((lat + 90.0) / kCell)), 0, kRows - 1); };
    for (int r = row(south); r <= row(north); ++r)
        for (int c = col(west); c <= col(east); ++c) {
            const std::size_t k = static_cast<std::size_t>(r) * kCols + c;
            // A coast in the cell; without one the cell is wholly inside or outside each polygon.
            if (edgeStart_[k] != edgeStart_[k + 1]) return true;
            const double lat = -90.0 + (r + 0.5) * kCell, lon = -180.0 + (c + 0.5) * kCell;
            for (std::uint32_t i = polyStart_[k]; i < polyStart_[k + 1]; ++i)
                if (InsidePolygon(polyIds_[i], lon, lat)) return true;
        }
    return false;
}

// Land spans of a piece that does not cross the date line, per polygon (chunks of the
// detail data overlap a little, so each polygon keeps its own inside/outside count).
void LandIndex::SpansOnPiece(double lat1, double lon1, double lat2, double lon2, std::vector<Span>& out) const
{
    auto col = [](double lon) { return std::clamp(static_cast<int>(std::floor((lon + 180.0) / kCell)), 0, kCols - 1); };
    auto row = [](double lat) { return std::clamp(static_cast<int>(std::floor((lat + 90.0) / kCell)), 0, kRows - 1); };
    const int c0 = col(std::min(lon1, lon2)), c1 = col(std::max(lon1, lon2));
    const int r0 = row(std::min(lat1, lat2)), r1 = row(std::max(lat1, lat2));
    // Polygons whose box meets the piece's box, and the edges near it.
    thread_local std::vector<std::uint32_t> polys, edgeIds;
    thread_local std::vector<std::pair<std::uint32_t, double>> hits;
    polys.clear();
    edgeIds.clear();
    hits.clear();
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const std::size_t k = static_cast<std::size_t>(r) * kCols + c;
            polys.insert(polys.end(), polyIds_.begin() + polyStart_[k], polyIds_.begin() + polyStart_[k + 1]);
            edgeIds.insert(edgeIds.end(), edgeIds_.begin() + edgeStart_[k], edgeIds_.begin() + edgeStart_[k + 1]);
        }
    if (polys.empty()) return;
    std::sort(polys.begin(), polys.end());
    polys.erase(std::unique(polys.begin(), polys.end()), polys.end());
    std::sort(edgeIds.begin(), edgeIds.end());
    edgeIds.erase(std::unique(edgeIds.begin(), edgeIds.end()), edgeIds.end());
    for (std::uint32_t e : edgeIds) {
        const Edge& g = edges_[e];
        const double t = Intersect(lon1, lat1, lon2, lat2, g.x1, g.y1, g.x2, g.y2);
        if (t >= 0) hits.emplace_back(g.polygon, t);
    }
    std::sort(hits.begin(), hits.end());
    std::size_t h = 0;
    for (std::uint32_t p : polys) {
        while (h < hits.size() && hits[h].first < p) ++h;
        bool inside = InsidePolygon(p, lon1, lat1);
        double from = 0;
        for (; h < hits.size() && hits[h].first == p; ++h) {
            if (inside) out.push_back({from, hits[h].second});
            else from = hits[h].second;
            inside = !inside;
        }
        if (inside) out.push_back({from, 1.0});
    }
}

std::vector<LandIndex::Span> LandIndex::LandSpans(double lat1, double lon1, double lat2, double lon2) const
{
    std::vector<Span> spans;
    if (polygons_.empty()) return spans;
    lon1 = WrapLongitude(lon1);
    lon2 = WrapLongitude(lon2);
    const double dlon = lon2 - lon1;
    if (std::fabs(dlon) > 180.0) {
        // Across the date line: two pieces that meet at ±180.
        const double end1 = dlon < 0 ? 180.0 : -180.0;
        const double lon2u = lon2 + (dlon < 0 ? 360.0 : -360.0);
        const double f = (end1 - lon1) / (lon2u - lon1);
        const double latX = lat1 + f * (lat2 - lat1);
        std::vector<Span> a, b;
        SpansOnPiece(lat1, lon1, latX, end1, a);
        SpansOnPiece(latX, -end1, lat2, lon2, b);
        for (const Span& s : a) spans.push_back({s.from * f, s.to * f});
        for (const Span& s : b) spans.push_back({f + s.from * (1 - f), f + s.to * (1 - f)});
    } else {
        SpansOnPiece(lat1, lon1, lat2, lon2, spans);
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    std::vector<Span> merged;
    for (const Span& s : spans) {
        if (s.to <= s.from) continue;
        if (!merged.empty() && s.from <= merged.back().to) merged.back().to = std::max(merged.back().to, s.to);
        else merged.push_back(s);
    }
    return merged;
}

namespace {

// A stretch of one leg over land.
struct LegStretch {
    std::size_t leg;   // index of the route point the leg starts from
    double from, to;   // NM from the route's start
    double fromLat, fromLon;
    double pieceLat1, pieceLon1, pieceLat2, pieceLon2;  // the sailed piece where it begins
};

// Walks one leg as the simulation sails it (great-circle steps, rhumb lines between),
// in short pieces straight in longitude and Mercator latitude, appending its land
// stretches as distances from the route's start (the leg begins `along` NM into it).
// Returns the leg's length.
double WalkLeg(double lat1, double lon1, double lat2, double lon2, const LandIndex& land, int gcResolution,
               std::size_t leg, double along, std::vector<LegStretch>& out)
{
    std::vector<segmentation_detail::Inserted> steps;
    segmentation_detail::StepLeg(lat1, lon1, lat2, lon2, gcResolution, 0, steps);
    std::vector<std::pair<double, double>> route{{lat1, lon1}};
    for (const auto& s : steps) route.emplace_back(static_cast<double>(s.lat), static_cast<double>(s.lon));
    route.emplace_back(lat2, lon2);

    const double legStart = along;
    const std::size_t first = out.size();
    constexpr double kPieceNm = 5.0;
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        const auto [aLat, aLon] = route[i];
        const auto [bLat, bLon] = route[i + 1];
        const double dl = WrapLongitude(bLon - aLon);
        double course, dist;
        RhumbCourseDistance(aLat, aLon, bLat, aLon + dl, course, dist);
        if (!std::isfinite(dist) || dist <= 0) continue;
        const int n = std::max(1, static_cast<int>(std::ceil(dist / kPieceNm)));
        const double ya = Stretch(aLat), yb = Stretch(bLat);
        double pLat = aLat, pLon = aLon;
        for (int k = 1; k <= n; ++k) {
            const double t = static_cast<double>(k) / n;
            const double qLon = aLon + dl * t;
            const double qLat = std::fabs(yb - ya) < 1e-12 ? aLat + (bLat - aLat) * t : Unstretch(ya + (yb - ya) * t);
            const double pieceStart = along + dist * (k - 1) / n, pieceLen = dist / n;
            for (const auto& s : land.LandSpans(pLat, pLon, qLat, qLon)) {
                const double from = pieceStart + s.from * pieceLen, to = pieceStart + s.to * pieceLen;
                if (out.size() > first && from <= out.back().to + 1e-9) {
                    out.back().to = std::max(out.back().to, to);
                } else {
                    out.push_back({leg, from, to, pLat + (qLat - pLat) * s.from,
                                   WrapLongitude(pLon + WrapLongitude(qLon - pLon) * s.from), pLat,
                                   WrapLongitude(pLon), qLat, WrapLongitude(qLon)});
                }
            }
            pLat = qLat;
            pLon = qLon;
        }
        along += dist;
    }
    return along - legStart;
}

bool Usable(const LandRoutePoint& p)
{
    return std::isfinite(p.Lat) && std::isfinite(p.Lon) && std::fabs(p.Lat) <= 90;
}

}  // namespace

std::vector<LandCrossing> CheckRouteForLand(std::span<const LandRoutePoint> route, const LandIndex& land,
                                            int gcResolution)
{
    std::vector<LandCrossing> out;
    if (land.Empty() || route.size() < 2) return out;
    const std::size_t n = route.size();
    // Leg numbers by the waypoints the legs start from (a noon position continues its leg).
    std::vector<int> legNumber(n, 1);
    for (std::size_t i = 0, count = 0; i < n; ++i) {
        if (route[i].Waypoint > 0) ++count;
        legNumber[i] = std::max<int>(static_cast<int>(count), 1);
    }
    // The route walked leg by leg, its land stretches measured from the route's start.
    std::vector<double> at(n, 0);  // NM from the start to each point
    std::vector<LegStretch> stretches;
    double along = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        at[i] = along;
        if (!Usable(route[i]) || !Usable(route[i + 1])) continue;
        along += WalkLeg(route[i].Lat, route[i].Lon, route[i + 1].Lat, route[i + 1].Lon, land, gcResolution, i, along,
                         stretches);
    }
    at[n - 1] = along;
    const double checkFrom = kLandEndAllowance, checkTo = along - kLandEndAllowance;

    // Stretches that meet at a point run on into the next leg: one piece of land.
    struct Finding {
        double key;  // NM from the start, for the order
        LandCrossing c;
    };
    std::vector<Finding> findings;
    std::vector<bool> covered(n, false);  // inner points inside a crossing reported
    for (std::size_t g = 0; g < stretches.size();) {
        std::size_t e = g + 1;
        double to = stretches[g].to;
        while (e < stretches.size() && stretches[e].leg <= stretches[e - 1].leg + 1 && stretches[e].from <= to + 1e-6) {
            to = std::max(to, stretches[e].to);
            ++e;
        }
        const double from = std::max(stretches[g].from, checkFrom), until = std::min(to, checkTo);
        if (until - from >= kLandGrazeTolerance) {
            std::size_t f = g;
            while (f + 1 < e && stretches[f].to <= from) ++f;
            std::size_t l = e - 1;
            while (l > f && stretches[l].from >= until) --l;
            const LegStretch& s = stretches[f];
            LandCrossing c;
            c.Leg = legNumber[s.leg];
            c.LastLeg = legNumber[stretches[l].leg];
            if (from > s.from + 1e-9) {
                // The land began inside the allowance: report where the check starts.
                const double t = (from - s.from) / std::max(1e-9, s.to - s.from);
                c.Lat = s.fromLat + t * (s.pieceLat2 - s.fromLat);
                c.Lon = WrapLongitude(s.fromLon + t * WrapLongitude(s.pieceLon2 - s.fromLon));
            } else {
                c.Lat = s.fromLat;
                c.Lon = s.fromLon;
            }
            c.DistanceFromStart = from - at[s.leg];
            c.LandDistance = until - from;
            c.FromLat = s.pieceLat1;
            c.FromLon = s.pieceLon1;
            c.ToLat = s.pieceLat2;
            c.ToLon = s.pieceLon2;
            c.LegLat1 = route[s.leg].Lat;
            c.LegLon1 = route[s.leg].Lon;
            c.LegLat2 = route[s.leg + 1].Lat;
            c.LegLon2 = route[s.leg + 1].Lon;
            // The points the land runs over (one on the coast where it begins counts).
            for (std::size_t k = s.leg; k <= stretches[l].leg + 1; ++k) {
                if (at[k] < stretches[g].from - 1e-6 || at[k] > to + 1e-6 || k == 0 || k + 1 == n) continue;
                covered[k] = true;
                if (route[k].Waypoint <= 0) continue;
                if (!c.FirstWaypointOnLand) c.FirstWaypointOnLand = route[k].Waypoint;
                c.LastWaypointOnLand = route[k].Waypoint;
            }
            // Two stretches on one leg (two islands) are one finding for it, as before.
            if (!findings.empty() && findings.back().c.Kind == LandFinding::LegsCrossLand &&
                findings.back().c.LastLeg == c.Leg) {
                LandCrossing& p = findings.back().c;
                p.LastLeg = std::max(p.LastLeg, c.LastLeg);
                p.LandDistance += c.LandDistance;
                if (c.FirstWaypointOnLand && !p.FirstWaypointOnLand) p.FirstWaypointOnLand = c.FirstWaypointOnLand;
                if (c.LastWaypointOnLand) p.LastWaypointOnLand = c.LastWaypointOnLand;
            } else {
                findings.push_back({from, c});
            }
        }
        g = e;
    }
    // An inner waypoint on land that no crossing names (a short stretch, or the route
    // turning on a headland): named on its own. The start and destination are ports.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const LandRoutePoint& p = route[i];
        if (p.Waypoint <= 0 || covered[i] || !Usable(p) || !land.OnLand(p.Lat, p.Lon)) continue;
        LandCrossing c;
        c.Kind = LandFinding::WaypointOnLand;
        c.Waypoint = p.Waypoint;
        c.Leg = legNumber[i - 1];
        c.LastLeg = legNumber[i];
        c.Lat = c.FromLat = c.ToLat = c.LegLat1 = c.LegLat2 = p.Lat;
        c.Lon = c.FromLon = c.ToLon = c.LegLon1 = c.LegLon2 = WrapLongitude(p.Lon);
        c.DistanceFromStart = at[i] - at[i - 1];
        findings.push_back({at[i] - 1e-9, c});  // before a crossing that starts there
    }
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) { return a.key < b.key; });
    out.reserve(findings.size());
    for (auto& f : findings) out.push_back(f.c);
    return out;
}

bool CheckLegForLand(double lat1, double lon1, double lat2, double lon2, const LandIndex& land, int gcResolution,
                     LandCrossing& crossing)
{
    const LandRoutePoint leg[2] = {{lat1, lon1, 1}, {lat2, lon2, 2}};
    const auto found = CheckRouteForLand(leg, land, gcResolution);
    if (found.empty()) return false;
    crossing = found.front();
    return true;
}

std::vector<LandCrossing> CheckPassageForLand(const PassageData& passage, const LandIndex& land, int gcResolution)
{
    std::vector<LandRoutePoint> route;
    route.reserve(passage.Waypoints.size());
    int number = 0;
    for (const auto& w : passage.Waypoints) route.push_back({w.Lat, w.Lon, IsNoonPosition(w) ? 0 : ++number});
    return CheckRouteForLand(route, land, gcResolution);
}

std::string LandCrossingText(const LandCrossing& crossing)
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
        std::snprintf(buf, sizeof buf, lat ? "%d\xC2\xB0 %04.1f' %c" : "%d\xC2\xB0 %04.1f' %c", deg, min,
                      lat ? (v < 0 ? 'S' : 'N') : (v < 0 ? 'W' : 'E'));
        return std::string(buf);
    };
    const std::string where = part(crossing.Lat, true) + " " + part(crossing.Lon, false);
    if (crossing.Kind == LandFinding::WaypointOnLand)
        return "Waypoint " + std::to_string(crossing.Waypoint) + " lies on land at " + where;
    if (crossing.LastLeg <= crossing.Leg)
        return "Leg " + std::to_string(crossing.Leg) + " crosses land near " + where;
    std::string text = "Legs " + std::to_string(crossing.Leg) + " to " + std::to_string(crossing.LastLeg) +
                       " cross land near " + where;
    if (crossing.FirstWaypointOnLand > 0) {
        if (crossing.LastWaypointOnLand > crossing.FirstWaypointOnLand)
            text += "; waypoints " + std::to_string(crossing.FirstWaypointOnLand) + " to " +
                    std::to_string(crossing.LastWaypointOnLand) + " are on land";
        else
            text += "; waypoint " + std::to_string(crossing.FirstWaypointOnLand) + " is on land";
    }
    return text;
}

}  // namespace tsr2
