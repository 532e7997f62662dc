// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Isochrones of the route finder: lines of equal time traced over the search lattice
// (marching squares), and their GeoJSON text.
#include "climate/RouteLattice.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace tsr2 {

namespace route_detail {

namespace {

struct Crossing {
    double fi = 0, fj = 0;          // lattice coordinates
    std::int64_t next[2] = {-1, -1};  // the crossings it joins
};

}  // namespace

std::vector<std::vector<GeoPoint>> TraceIsochrone(const Lattice& L, double days)
{
    std::vector<std::vector<GeoPoint>> lines;
    if (L.nI < 2 || L.nJ < 2) return lines;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    auto value = [&](int k) {
        const std::uint8_t f = L.flags[static_cast<std::size_t>(k)];
        return (f & kValid) ? L.g[static_cast<std::size_t>(k)] : kInf;
    };
    auto excluded = [&](int k) {
        const std::uint8_t f = L.flags[static_cast<std::size_t>(k)];
        return (f & kClassified) && !(f & kValid);
    };

    std::unordered_map<std::int64_t, Crossing> crossings;
    // The crossing on the lattice edge from node (i1, j1) to (i2, j2) (one below the level,
    // one not); edges are named by their lower-left node and direction.
    auto crossingOn = [&](int i1, int j1, int i2, int j2) -> std::int64_t {
        const int k1 = L.Index(i1, j1), k2 = L.Index(i2, j2);
        const std::int64_t id = 2 * static_cast<std::int64_t>(std::min(k1, k2)) + (j1 != j2 ? 1 : 0);
        auto [it, fresh] = crossings.try_emplace(id);
        if (fresh) {
            const double v1 = value(k1), v2 = value(k2);
            double t = 0.5;
            if (std::isfinite(v1) && std::isfinite(v2) && v1 != v2) t = std::clamp((days - v1) / (v2 - v1), 0.0, 1.0);
            it->second.fi = i1 + t * (i2 - i1);
            it->second.fj = j1 + t * (j2 - j1);
        }
        return id;
    };
    auto join = [&](std::int64_t a, std::int64_t b) {
        for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
            Crossing& c = crossings[x];
            if (c.next[0] < 0) c.next[0] = y;
            else if (c.next[1] < 0) c.next[1] = y;
        }
    };

    for (int i = L.iMin; i + 1 < L.iMin + L.nI; ++i) {
        for (int j = -L.jMax; j < L.jMax; ++j) {
            const int ci[4] = {i, i + 1, i + 1, i};
            const int cj[4] = {j, j, j + 1, j + 1};
            int below = 0;
            bool skip = false;
            double v[4];
            for (int c = 0; c < 4; ++c) {
                const int k = L.Index(ci[c], cj[c]);
                if (excluded(k)) {
                    skip = true;
                    break;
                }
                v[c] = value(k);
                if (v[c] < days) below |= 1 << c;
            }
            if (skip || below == 0 || below == 15) continue;
            // Edge e runs from corner e to corner e + 1.
            auto edge = [&](int e) { return crossingOn(ci[e], cj[e], ci[(e + 1) % 4], cj[(e + 1) % 4]); };
            std::int64_t e[4];
            int crossed[4], n = 0;
            for (int k = 0; k < 4; ++k) {
                const bool a = below & (1 << k), b = below & (1 << ((k + 1) % 4));
                if (a != b) crossed[n++] = k;
            }
            for (int k = 0; k < n; ++k) e[k] = edge(crossed[k]);
            if (n == 2) {
                join(e[0], e[1]);
            } else if (n == 4) {
                // A saddle: the mean of the corners says whether the middle is below.
                double mean = 0;
                for (double x : v) mean += x;
                const bool middleBelow = std::isfinite(mean) && mean / 4 < days;
                // Corner 0 below: join the edges round the corners that are not.
                const bool zeroBelow = below & 1;
                if (middleBelow == zeroBelow) {
                    join(e[0], e[1]);
                    join(e[2], e[3]);
                } else {
                    join(e[0], e[3]);
                    join(e[1], e[2]);
                }
            }
        }
    }

    auto geo = [&](const Crossing& c) { return ToGeo(L.frame.At(c.fi * L.h, c.fj * L.h)); };
    std::unordered_map<std::int64_t, bool> done;
    auto walk = [&](std::int64_t start) {
        std::vector<GeoPoint> line;
        std::int64_t prev = -1, cur = start;
        while (cur >= 0 && !done[cur]) {
            done[cur] = true;
            const Crossing& c = crossings[cur];
            line.push_back(geo(c));
            const std::int64_t nxt = c.next[0] != prev ? c.next[0] : c.next[1];
            prev = cur;
            cur = nxt;
        }
        // A closed loop ends where it began.
        if (cur == start && line.size() > 2) line.push_back(line.front());
        if (line.size() >= 2) lines.push_back(std::move(line));
    };
    // Open lines from their ends first, then the closed loops.
    std::vector<std::int64_t> ids;
    ids.reserve(crossings.size());
    for (const auto& [id, c] : crossings) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (std::int64_t id : ids)
        if (!done[id] && (crossings[id].next[1] < 0)) walk(id);
    for (std::int64_t id : ids)
        if (!done[id]) walk(id);
    return lines;
}

}  // namespace route_detail

namespace {

std::string Coordinate(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.5f", v);
    return buf;
}

// Cuts a line where it crosses the date line, ending one piece on it and starting the
// next on the other side.
std::vector<std::vector<GeoPoint>> CutAtDateLine(const std::vector<GeoPoint>& line)
{
    std::vector<std::vector<GeoPoint>> pieces(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i > 0 && std::fabs(line[i].Lon - line[i - 1].Lon) > 180) {
            const GeoPoint a = line[i - 1], b = line[i];
            const double side = a.Lon > 0 ? 180 : -180;
            const double bLon = b.Lon + (a.Lon > 0 ? 360 : -360);
            const double t = (side - a.Lon) / (bLon - a.Lon);
            const double lat = a.Lat + t * (b.Lat - a.Lat);
            pieces.back().push_back({lat, side});
            pieces.push_back({{lat, -side}});
        }
        pieces.back().push_back(line[i]);
    }
    std::erase_if(pieces, [](const auto& p) { return p.size() < 2; });
    return pieces;
}

}  // namespace

std::string IsochronesGeoJson(const std::vector<RouteIsochrone>& isochrones)
{
    std::string out = "{\n  \"type\": \"FeatureCollection\",\n  \"features\": [";
    bool firstFeature = true;
    for (const RouteIsochrone& iso : isochrones) {
        std::vector<std::vector<GeoPoint>> lines;
        for (const auto& line : iso.Lines)
            for (auto& piece : CutAtDateLine(line)) lines.push_back(std::move(piece));
        if (lines.empty()) continue;
        char props[96];
        std::snprintf(props, sizeof props, "{\"hours\": %.0f, \"days\": %.2f}", iso.Hours, iso.Hours / 24);
        out += firstFeature ? "\n" : ",\n";
        firstFeature = false;
        out += "    {\"type\": \"Feature\", \"properties\": ";
        out += props;
        out += ", \"geometry\": {\"type\": \"MultiLineString\", \"coordinates\": [";
        for (std::size_t l = 0; l < lines.size(); ++l) {
            out += l ? ", [" : "[";
            for (std::size_t i = 0; i < lines[l].size(); ++i) {
                out += i ? ", [" : "[";
                out += Coordinate(lines[l][i].Lon) + ", " + Coordinate(lines[l][i].Lat) + "]";
            }
            out += "]";
        }
        out += "]}}";
    }
    out += firstFeature ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace tsr2
