// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The route finder's search lattice: positions laid out in a frame turned so that the
// great circle from a start to a destination is its equator (x along it, y across it,
// both angles in radians), and the times the search gives its nodes. Shared by the
// finder and the isochrone tracer; not for use elsewhere.
#pragma once

#include "climate/RouteFinder.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tsr2::route_detail {

constexpr double kNmPerRad = 10800.0 / 3.14159265358979323846;
constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Norm(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 UnitVector(const GeoPoint& p)
{
    const double la = p.Lat * kRadPerDeg, lo = p.Lon * kRadPerDeg;
    return {std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la)};
}
inline GeoPoint ToGeo(Vec3 v)
{
    return {std::atan2(v.z, std::hypot(v.x, v.y)) / kRadPerDeg, std::atan2(v.y, v.x) / kRadPerDeg};
}
// Central angle between two unit vectors (radians), accurate for small and large angles.
inline double Angle(Vec3 a, Vec3 b) { return std::atan2(Norm(Cross(a, b)), Dot(a, b)); }

// The turned frame: e1 is the start, e3 the pole of the great circle to the destination.
struct Frame {
    Vec3 e1, e2, e3;
    Vec3 At(double x, double y) const
    {
        const double cy = std::cos(y);
        return (cy * std::cos(x)) * e1 + (cy * std::sin(x)) * e2 + std::sin(y) * e3;
    }
};

// Node flags.
enum : std::uint8_t {
    kClassified = 1,  // position and the flags below are known
    kValid = 2,       // inside the area, at sea, within the latitude limits
    kOpenSea = 4,     // no land within reach of any of its links
    kSettled = 8,     // its time is final
    kOnLand = 16,
    kInArea = 32,     // inside the search area's ellipse
};

struct Lattice {
    Frame frame;
    double h = 0;          // spacing, radians
    int iMin = 0, nI = 0;  // columns iMin .. iMin + nI - 1 along the great circle
    int jMax = 0, nJ = 0;  // rows -jMax .. jMax across it
    int iB = 0;            // the destination's column (the start is column 0, row 0)
    std::vector<GeoPoint> pos;
    std::vector<std::uint8_t> flags;
    std::vector<double> g;  // days from the stage's start; infinity when not reached

    bool Inside(int i, int j) const { return i >= iMin && i < iMin + nI && j >= -jMax && j <= jMax; }
    int Index(int i, int j) const { return (i - iMin) * nJ + (j + jMax); }
    int Column(int k) const { return k / nJ + iMin; }
    int Row(int k) const { return k % nJ - jMax; }
};

// Lines of equal time `days` (from the stage's start) over the lattice: nodes not
// reached count as later than every level; cells with a node that is not valid are left
// out, so lines end at the coast and at the area's edge.
std::vector<std::vector<GeoPoint>> TraceIsochrone(const Lattice& lattice, double days);

}  // namespace tsr2::route_detail
