// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the map files of the program folder from the public land data in data/maps:
//   Maps/TGWorld.lyr   world land, 1:110m and 1:50m levels
//   Maps/quad*.lyr     the 21 detail tiles, 1:10m, cut into 5-degree chunks
//   Maps/thematic.lyr  one square per 1-degree cell
//   Maps/earthm.bmp    the surface texture
// Usage: tsr2_maplayers SOURCE_DIR OUTPUT_DIR
#include "map/MapLayerFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace tsr2;

namespace {

// A ring vertex in degrees. The cut flag belongs to the segment that ends here, so any step that
// reorders or replaces points (reversal, clipping) must move the flag with its segment;
// ToMapPolygon later turns it into the flag of the segment that leaves the previous point.
struct Pt {
    double x, y;   // longitude, latitude
    bool cutIn;    // the segment arriving at this point is a cut
};
using Ring = std::vector<Pt>;           // closed implicitly
using Polygon = std::vector<Ring>;      // outer ring first

// Thrown for unreadable or malformed input and for failed writes; main prints the message and
// exits with 1.
struct BuildError {
    std::string message;
};

// --- TopoJSON -----------------------------------------------------------------

std::vector<Polygon> ReadTopoJson(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw BuildError{"cannot open " + path.toStdString()};
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (doc.isNull()) throw BuildError{path.toStdString() + ": " + err.errorString().toStdString()};
    QJsonObject root = doc.object();
    // Quantised TopoJSON: each arc stores integer steps, and a position is the running sum times
    // scale plus translate. With scale (0.01, 0.01), translate (-180, -90) and summed steps
    // (18000, 9000), the point is (0, 0).
    QJsonObject tr = root["transform"].toObject();
    double sx = tr["scale"].toArray().at(0).toDouble(), sy = tr["scale"].toArray().at(1).toDouble();
    double tx = tr["translate"].toArray().at(0).toDouble(), ty = tr["translate"].toArray().at(1).toDouble();
    // A missing transform reads as scale 0, which would collapse every arc to one point, so it is
    // rejected.
    if (sx <= 0 || sy <= 0) throw BuildError{path.toStdString() + ": no quantisation transform"};

    std::vector<std::vector<std::pair<double, double>>> arcs;
    for (const QJsonValue& a : root["arcs"].toArray()) {
        std::vector<std::pair<double, double>> pts;
        // The running sums are 64-bit so that long arcs of large steps cannot overflow before
        // scaling.
        long long x = 0, y = 0;
        for (const QJsonValue& d : a.toArray()) {
            QJsonArray p = d.toArray();
            x += p.at(0).toInteger();
            y += p.at(1).toInteger();
            pts.emplace_back(x * sx + tx, y * sy + ty);
        }
        arcs.push_back(std::move(pts));
    }
    // An arc id below zero means that arc reversed, stored as its bitwise complement: -1 is arc 0
    // backwards, -3 is arc 2 backwards.
    auto ringFromArcs = [&](const QJsonArray& ids) {
        Ring ring;
        for (const QJsonValue& v : ids) {
            long long id = v.toInteger();
            bool rev = id < 0;
            std::size_t k = std::size_t(rev ? ~id : id);
            if (k >= arcs.size()) throw BuildError{"arc index out of range"};
            std::vector<std::pair<double, double>> pts = arcs[k];
            if (rev) std::reverse(pts.begin(), pts.end());
            // Consecutive arcs share their joint point.
            for (std::size_t i = ring.empty() ? 0 : 1; i < pts.size(); ++i)
                ring.push_back({pts[i].first, pts[i].second, false});
        }
        // Rings are closed implicitly, so a last point equal to the first is removed.
        if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y)
            ring.pop_back();
        return ring;
    };

    std::vector<Polygon> out;
    QJsonObject land = root["objects"].toObject()["land"].toObject();
    // objects.land may be one geometry or a collection; a single one is wrapped in an array so
    // that one loop serves both.
    QJsonArray geoms = land["type"].toString() == "GeometryCollection" ? land["geometries"].toArray()
                                                                       : QJsonArray{land};
    for (const QJsonValue& gv : geoms) {
        QJsonObject g = gv.toObject();
        QJsonArray polys;
        // A Polygon's arcs are a list of rings and a MultiPolygon's a list of polygons, so a
        // Polygon is wrapped into a one-element list. Any other type leaves the list empty and
        // adds nothing.
        if (g["type"].toString() == "Polygon")
            polys.append(g["arcs"].toArray());
        else if (g["type"].toString() == "MultiPolygon")
            polys = g["arcs"].toArray();
        for (const QJsonValue& pv : polys) {
            Polygon poly;
            for (const QJsonValue& rv : pv.toArray()) {
                Ring r = ringFromArcs(rv.toArray());
                // Rings of fewer than 3 points enclose nothing and are dropped.
                if (r.size() >= 3) poly.push_back(std::move(r));
            }
            if (!poly.empty()) out.push_back(std::move(poly));
        }
    }
    return out;
}

// --- Clean-up: poles, date line, orientation ------------------------------------

double SignedArea(const Ring& r)
{
    // Shoelace formula with x east and y north, so anticlockwise rings are positive. For the unit
    // square (0,0),(1,0),(1,1),(0,1) the terms are 0, 1, 1, 0, giving 1.
    double a = 0;
    for (std::size_t i = 0, n = r.size(); i < n; ++i) {
        const Pt& p = r[i];
        const Pt& q = r[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// A ring around a pole (Antarctica) comes as a band that jumps from +180 back to
// -180; close it along the date line and the pole so that it is a plain polygon
// in longitude/latitude. The added sides are cuts, never coast.
void ClosePolarRing(Ring& r)
{
    std::size_t n = r.size();
    // Only a ring whose longitude runs once around the globe encircles a pole.
    double turn = 0;
    // Each longitude step is wrapped into -180..180 before summing, so a pole-encircling ring
    // totals about ±360 and an ordinary ring about 0.
    for (std::size_t i = 0; i < n; ++i) {
        double d = r[(i + 1) % n].x - r[i].x;
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        turn += d;
    }
    if (std::abs(turn) < 180) return;
    for (std::size_t i = 0; i < n; ++i) {
        const Pt a = r[i];
        const Pt b = r[(i + 1) % n];
        // Only the first step longer than 180 degrees is treated as the jump; the function returns
        // after closing it.
        if (std::abs(b.x - a.x) <= 180) continue;
        double meanLat = 0;
        for (const Pt& p : r) meanLat += p.y;
        // The pole is chosen by the sign of the mean latitude of all points.
        double pole = meanLat < 0 ? -90.0 : 90.0;
        double edgeA = a.x > 0 ? 180.0 : -180.0;
        double edgeB = -edgeA;
        // latitude where the jump crosses the date line
        double dx = (edgeA - a.x) + (b.x - edgeB);
        double t = dx != 0 ? (edgeA - a.x) / dx : 0;
        double lat = a.y + t * (b.y - a.y);
        // Up the date line to the pole, along the pole to the other side, and back down. The flags
        // are false here; MarkCuts flags these sides afterwards.
        Ring add{{edgeA, lat, false}, {edgeA, pole, false}, {edgeB, pole, false}, {edgeB, lat, false}};
        r.insert(r.begin() + std::ptrdiff_t(i + 1), add.begin(), add.end());
        // Inserted points can coincide with existing ones (a already at ±180, or the crossing
        // already at the pole), so repeated points are removed.
        Ring clean;
        for (const Pt& p : r)
            if (clean.empty() || clean.back().x != p.x || clean.back().y != p.y) clean.push_back(p);
        while (clean.size() > 1 && clean.front().x == clean.back().x && clean.front().y == clean.back().y)
            clean.pop_back();
        r = std::move(clean);
        return;
    }
}

// A segment is a cut when both ends lie on the same side at ±180 (within 1e-4 degrees) or both lie
// within 0.002 degrees of a pole. The sign test keeps a jump from +180 to -180 unflagged. Flags
// are only ever set here, never cleared.
void MarkCuts(Ring& r)
{
    for (std::size_t i = 0, n = r.size(); i < n; ++i) {
        const Pt& a = r[(i + n - 1) % n];
        Pt& b = r[i];
        bool onDateLine = std::abs(a.x) >= 179.9999 && std::abs(b.x) >= 179.9999 && (a.x > 0) == (b.x > 0);
        bool onPole = std::abs(a.y) >= 89.998 && std::abs(b.y) >= 89.998;
        if (onDateLine || onPole) b.cutIn = true;
    }
}

void CleanRings(std::vector<Polygon>& polys)
{
    for (auto& poly : polys) {
        for (std::size_t k = 0; k < poly.size(); ++k) {
            ClosePolarRing(poly[k]);
            MarkCuts(poly[k]);
            double a = SignedArea(poly[k]);
            // Orientation is fixed after ClosePolarRing and MarkCuts, so the sign is taken on the
            // closed ring.
            bool wantPositive = (k == 0);  // outer rings anticlockwise, holes clockwise
            if ((a > 0) != wantPositive) {
                // Reverse the ring; the cut flags belong to segments, so move them along.
                Ring& r = poly[k];
                std::size_t n = r.size();
                std::vector<bool> segCut(n);  // segment i: point i -> i+1
                for (std::size_t i = 0; i < n; ++i) segCut[i] = r[(i + 1) % n].cutIn;
                std::reverse(r.begin(), r.end());
                // reversed point j = old n-1-j; segment arriving at j comes from j-1 = old n-j
                for (std::size_t j = 0; j < n; ++j) {
                    // Check with n = 3: reversed order is old 2, old 1, old 0. New point 0 is
                    // reached from new point 2 (old 0), which is old segment 2 -> 0, index n-1-0 =
                    // 2. New point 1 (old 1) is reached from old 2, which is old segment 1 -> 2,
                    // index 1.
                    std::size_t oldFrom = n - 1 - j;  // old segment (oldFrom -> oldFrom+1)
                    r[j].cutIn = segCut[oldFrom];
                }
            }
        }
    }
}

// --- Clipping to a longitude/latitude box (Sutherland-Hodgman) ---------------------

struct Box {
    // Field order is west, south, east, north; Tile lists west, east, south, north, so callers
    // reorder the fields.
    double w, s, e, n;
};

// One Sutherland-Hodgman pass against a single half-plane: edge 0 keeps x >= v, 1 keeps x <= v, 2
// keeps y >= v, 3 keeps y <= v.
Ring ClipEdge(const Ring& in, int edge, double v)
{
    auto inside = [&](const Pt& p) {
        switch (edge) {
        case 0: return p.x >= v;  // west
        case 1: return p.x <= v;  // east
        case 2: return p.y >= v;  // south
        default: return p.y <= v; // north
        }
    };
    // cross is only called when p and q lie on opposite sides, so the divisor q - p is not zero.
    auto cross = [&](const Pt& p, const Pt& q) {
        Pt r{};
        if (edge < 2) {
            double t = (v - p.x) / (q.x - p.x);
            r.x = v;
            r.y = p.y + t * (q.y - p.y);
        } else {
            double t = (v - p.y) / (q.y - p.y);
            r.y = v;
            r.x = p.x + t * (q.x - p.x);
        }
        return r;
    };
    Ring out;
    std::size_t n = in.size();
    if (n == 0) return out;
    out.reserve(n + 8);
    for (std::size_t i = 0; i < n; ++i) {
        const Pt& p = in[i];
        const Pt& q = in[(i + 1) % n];
        // Each output point carries the flag of the segment arriving at it, as in the input.
        bool cutPQ = q.cutIn;
        bool pin = inside(p), qin = inside(q);
        if (pin && qin) {
            out.push_back({q.x, q.y, cutPQ});
        } else if (pin && !qin) {
            Pt c = cross(p, q);
            c.cutIn = cutPQ;
            out.push_back(c);
        } else if (!pin && qin) {
            Pt c = cross(p, q);
            // The segment into this entry point comes from the previous exit point and runs along
            // the box edge, not along coast, so it is a cut.
            c.cutIn = true;  // runs along the clip edge from the last exit
            out.push_back(c);
            out.push_back({q.x, q.y, cutPQ});
        }
    }
    // Drop repeated points, keeping the flag of the later arrival.
    Ring clean;
    for (const Pt& p : out) {
        if (!clean.empty() && clean.back().x == p.x && clean.back().y == p.y) continue;
        clean.push_back(p);
    }
    if (clean.size() > 1 && clean.front().x == clean.back().x && clean.front().y == clean.back().y)
        clean.pop_back();
    return clean;
}

// Four passes, west, east, south, north. Pieces of one concave ring stay in a single ring joined
// along the box edge, and those joins are flagged as cuts by ClipEdge.
Ring ClipRing(const Ring& r, const Box& b)
{
    Ring out = ClipEdge(r, 0, b.w);
    out = ClipEdge(out, 1, b.e);
    out = ClipEdge(out, 2, b.s);
    out = ClipEdge(out, 3, b.n);
    return out;
}

Box Bounds(const Ring& r)
{
    // The sentinels make an empty ring give an inverted box that overlaps nothing.
    Box b{1e9, 1e9, -1e9, -1e9};
    for (const Pt& p : r) {
        b.w = std::min(b.w, p.x);
        b.e = std::max(b.e, p.x);
        b.s = std::min(b.s, p.y);
        b.n = std::max(b.n, p.y);
    }
    return b;
}

// Edges are inclusive, so boxes that only touch count as overlapping.
bool Overlaps(const Box& a, const Box& b) { return a.w <= b.e && b.w <= a.e && a.s <= b.n && b.s <= a.n; }

std::vector<Polygon> ClipPolygons(const std::vector<Polygon>& polys, const Box& box)
{
    std::vector<Polygon> out;
    for (const auto& poly : polys) {
        // Holes lie inside the outer ring, so an outer ring that misses the box rules out the
        // whole polygon.
        if (!Overlaps(Bounds(poly[0]), box)) continue;
        Polygon clipped;
        for (std::size_t k = 0; k < poly.size(); ++k) {
            if (!Overlaps(Bounds(poly[k]), box)) {
                // An outer ring that is dropped ends the polygon; the holes already collected are
                // kept only if some ring came before.
                if (k == 0) break;
                continue;
            }
            Ring r = ClipRing(poly[k], box);
            // Pieces under 1e-12 square degrees are slivers left by clipping along an edge.
            if (r.size() < 3 || std::abs(SignedArea(r)) < 1e-12) {
                if (k == 0) break;
                continue;
            }
            clipped.push_back(std::move(r));
        }
        if (!clipped.empty()) out.push_back(std::move(clipped));
    }
    return out;
}

// Rings that run across the date line (the coarser scales come that way) are
// unwrapped into one continuous ring and cut at ±180 into plain pieces.
bool CrossesDateLine(const Ring& r)
{
    // Any step over 180 degrees of longitude is taken as a wrap across the date line.
    for (std::size_t i = 0, n = r.size(); i < n; ++i)
        if (std::abs(r[(i + 1) % n].x - r[i].x) > 180) return true;
    return false;
}

std::vector<Polygon> SplitAtDateLine(const std::vector<Polygon>& polys)
{
    std::vector<Polygon> out;
    for (const Polygon& poly : polys) {
        bool polar = false, crosses = false;
        for (const Ring& r : poly) {
            if (!CrossesDateLine(r)) continue;
            double turn = 0;
            for (std::size_t i = 0, n = r.size(); i < n; ++i) {
                double d = r[(i + 1) % n].x - r[i].x;
                if (d > 180) d -= 360;
                if (d < -180) d += 360;
                turn += d;
            }
            (std::abs(turn) >= 180 ? polar : crosses) = true;
        }
        if (!crosses || polar) {
            out.push_back(poly);
            continue;
        }
        Polygon unwrapped;
        double outerMean = 0;
        for (std::size_t k = 0; k < poly.size(); ++k) {
            Ring r = poly[k];
            for (std::size_t i = 1; i < r.size(); ++i) {
                double d = r[i].x - r[i - 1].x;
                // Each point is shifted by whole turns so that it lies within 180 degrees of the
                // previous one. After 179, the value -179 gives d = -358 and ceil((358 - 180) /
                // 360) = 1, so it becomes 181.
                if (d > 180) r[i].x -= 360 * std::ceil((d - 180) / 360);
                else if (d < -180) r[i].x += 360 * std::ceil((-d - 180) / 360);
            }
            double mean = 0;
            for (const Pt& p : r) mean += p.x;
            mean /= double(r.size());
            if (k == 0) outerMean = mean;
            else {
                // Holes are moved by whole turns to sit around the outer ring's mean longitude.
                double shift = 360 * std::round((outerMean - mean) / 360);
                for (Pt& p : r) p.x += shift;
            }
            unwrapped.push_back(std::move(r));
        }
        // Unwrapped longitudes can reach past ±180, so the polygon is clipped to three world-wide
        // boxes and each piece is shifted back. A piece from 180 to 181 in the k = 1 box becomes
        // -180 to -179.
        for (int k = -1; k <= 1; ++k) {
            Box b{-180.0 + 360 * k, -90, 180.0 + 360 * k, 90};
            for (Polygon piece : ClipPolygons({unwrapped}, b)) {
                for (Ring& r : piece)
                    for (Pt& p : r) p.x -= 360 * k;
                out.push_back(std::move(piece));
            }
        }
    }
    return out;
}

void Clean(std::vector<Polygon>& polys)
{
    // Splitting comes first so that polar closure, cut marking and orientation work on plain
    // pieces; the new ±180 edges are flagged by MarkCuts.
    polys = SplitAtDateLine(polys);
    CleanRings(polys);
}

// --- Output ------------------------------------------------------------------------

MapPolygon ToMapPolygon(const Polygon& poly, std::int32_t id = 0)
{
    MapPolygon mp;
    mp.id = id;
    for (const Ring& r : poly) {
        MapRing mr;
        std::size_t n = r.size();
        mr.xy.reserve(n * 2);
        mr.cut.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            mr.xy.push_back(MapUnitsFromDegrees(r[i].x));
            mr.xy.push_back(MapUnitsFromDegrees(r[i].y));
            // Map cut i is segment i -> i+1, so it reads the flag stored on the following point.
            mr.cut[i] = r[(i + 1) % n].cutIn ? 1 : 0;
        }
        // A longitude of exactly +180 wraps to -180 in map units; keep the east edge east.
        for (std::size_t i = 0; i < n; ++i)
            if (r[i].x >= 180.0) mr.xy[2 * i] = std::int32_t(180LL * 5400000);
        mp.rings.push_back(std::move(mr));
    }
    // Bounds are computed once all rings are in place.
    UpdateBounds(mp);
    return mp;
}

// Every polygon of a level gets id 0; only thematic cells carry ids.
MapLayerLevel ToLevel(const std::vector<Polygon>& polys, float minPx)
{
    MapLayerLevel level;
    level.minPixelsPerDegree = minPx;
    for (const auto& p : polys) level.polygons.push_back(ToMapPolygon(p));
    return level;
}

struct Tile {
    const char* name;
    double w, e, s, n;
};

// Name, longitudes west..east, latitudes south..north.
const Tile kTiles[] = {
    {"quad1_1", 90, 180, -90, -15},   {"quad1_2", 90, 180, -15, 0},     {"quad2_1", 0, 90, -90, -15},
    {"quad2_2", 0, 90, -15, 0},       {"quad3_1", -90, 0, -90, -30},    {"quad3_2", -90, 0, -30, 0},
    {"quad4_1", -180, -90, -90, -15}, {"quad4_2", -180, -90, -30, 0},   {"quad5_1", 90, 180, 0, 25},
    {"quad5_2", 90, 180, 25, 90},     {"quad6_11", 40, 90, 0, 45},      {"quad6_12", 0, 40, 0, 45},
    {"quad6_21", 20, 90, 45, 90},     {"quad6_22", 0, 20, 45, 90},      {"quad7_11", -65, 0, 0, 55},
    {"quad7_12", -90, -65, 0, 55},    {"quad7_21", -65, 0, 55, 90},     {"quad7_22", -90, -65, 55, 90},
    {"quad8_1", -180, -90, 0, 55},    {"quad8_21", -120, -90, 55, 90},  {"quad8_22", -180, -120, 55, 90},
};

// WriteMapLayerFile and ReadMapLayerFile report problems as MapLayerError, which main turns into
// exit status 1.
void Write(const QString& dir, const std::string& file, const MapLayerData& layer)
{
    std::string path = QDir(dir).filePath(QString::fromStdString(file)).toStdString();
    WriteMapLayerFile(path, layer);
    // Read it back: the builder must never ship a file the program refuses.
    MapLayerData check = ReadMapLayerFile(path);
    std::printf("  %-14s %8zu points\n", file.c_str(), check.pointCount());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tsr2_maplayers SOURCE_DIR OUTPUT_DIR\n");
        // Status 2 is a usage error; 1 is any failure while building.
        return 2;
    }
    QString src = QString::fromLocal8Bit(argv[1]);
    QString out = QString::fromLocal8Bit(argv[2]);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "tsr2_maplayers: cannot create %s\n", argv[2]);
        return 1;
    }
    try {
        // Each scale is read and cleaned once; the 1:10m result serves every tile.
        auto load = [&](const char* name) {
            std::vector<Polygon> p = ReadTopoJson(QDir(src).filePath(name));
            Clean(p);
            return p;
        };
        std::vector<Polygon> l110 = load("land-110m.json");
        std::vector<Polygon> l50 = load("land-50m.json");
        std::vector<Polygon> l10 = load("land-10m.json");

        MapLayerData world;
        world.name = "tgworld";
        world.levels.push_back(ToLevel(l110, 0));
        world.levels.push_back(ToLevel(l50, 8));
        Write(out, "TGWorld.lyr", world);

        // Detail tiles: 1:10m, cut into 5-degree chunks so that a close view only
        // touches the chunks it shows. Chunks overlap by a hair so no fill seam shows.
        const double chunk = 5, margin = 0.002;
        // Clipping to the tile first means each chunk clip scans only the tile's polygons, not the
        // whole world.
        for (const Tile& t : kTiles) {
            std::vector<Polygon> tile = ClipPolygons(l10, {t.w, t.s, t.e, t.n});
            MapLayerData layer;
            layer.name = t.name;
            MapLayerLevel level;
            // Tile quad2_1, 0..90 by -90..-15, gives 18 columns by 15 rows, 270 chunks. The margin
            // is limited to the tile, so its first chunk spans 0..5.002 in longitude, not -0.002.
            for (double y = t.s; y < t.n; y += chunk)
                for (double x = t.w; x < t.e; x += chunk) {
                    Box b{std::max(t.w, x - margin), std::max(t.s, y - margin),
                          std::min(t.e, x + chunk + margin), std::min(t.n, y + chunk + margin)};
                    // All chunks of a tile go into one level; a polygon crossing chunk edges
                    // appears once per chunk.
                    for (const Polygon& p : ClipPolygons(tile, b)) level.polygons.push_back(ToMapPolygon(p));
                }
            layer.levels.push_back(std::move(level));
            Write(out, std::string(t.name) + ".lyr", layer);
        }

        // Thematic cells: index = (lat + 90) * 360 + (lon + 180), south-west corner.
        MapLayerData thematic;
        thematic.name = "thematic";
        MapLayerLevel cells;
        // Cell ids follow the index above: the cell at longitude 10..11, latitude 20..21 has row
        // 110, col 190, id 110 * 360 + 190 = 39790.
        for (int row = 0; row < 180; ++row)
            for (int col = 0; col < 360; ++col) {
                double w = col - 180, s = row - 90;
                Polygon p{{{w, s, false}, {w + 1, s, false}, {w + 1, s + 1, false}, {w, s + 1, false}}};
                cells.polygons.push_back(ToMapPolygon(p, row * 360 + col));
            }
        thematic.levels.push_back(std::move(cells));
        Write(out, "thematic.lyr", thematic);

        QImage img(QDir(src).filePath("bluemarble.jpg"));
        if (img.isNull()) throw BuildError{"cannot read bluemarble.jpg"};
        // The texture is resampled to 2048 by 1024 regardless of the source's aspect ratio.
        img = img.convertToFormat(QImage::Format_RGB888)
                  .scaled(2048, 1024, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QString bmp = QDir(out).filePath("earthm.bmp");
        // The image is saved under a temporary name first, so a failed save leaves any earlier
        // earthm.bmp untouched.
        QString tmp = bmp + ".tmp";
        if (!img.save(tmp, "BMP")) throw BuildError{"cannot write " + tmp.toStdString()};
        // QFile::rename fails when the target exists, so the old file is removed just before the
        // rename.
        QFile::remove(bmp);
        if (!QFile::rename(tmp, bmp)) throw BuildError{"cannot replace " + bmp.toStdString()};
        std::printf("  earthm.bmp     %dx%d\n", img.width(), img.height());
    } catch (const BuildError& e) {
        std::fprintf(stderr, "tsr2_maplayers: %s\n", e.message.c_str());
        return 1;
    } catch (const MapLayerError& e) {
        std::fprintf(stderr, "tsr2_maplayers: %s\n", e.what());
        return 1;
    }
    return 0;
}
