// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Hand-made tropical cyclone tracks for the tests: straight tracks with known positions,
// times and winds, so that passages can be worked out by hand.
#pragma once

#include "climate/CycloneClimatology.h"
#include "climate/CycloneTracks.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace tsr2::test {

// A storm of `count` six-hourly points from (lat, lon) at `start` (UTC), moving
// dLat/dLon degrees per six hours, all with `wind` knots and state `state`.
inline std::vector<CycloneTrackPoint> StraightTrack(std::int64_t start, double lat, double lon, double dLat,
                                                    double dLon, int count, int wind = 50,
                                                    char state = kCycloneTropical)
{
    std::vector<CycloneTrackPoint> pts;
    for (int i = 0; i < count; ++i) {
        CycloneTrackPoint p;
        p.Hours = static_cast<std::int32_t>(start + 6 * i);
        p.Lat10 = static_cast<std::int16_t>(std::lround((lat + i * dLat) * 10));
        double x = lon + i * dLon;
        if (x >= 180) x -= 360;
        if (x < -180) x += 360;
        p.Lon10 = static_cast<std::int16_t>(std::lround(x * 10));
        p.WindKnots = static_cast<std::uint8_t>(wind);
        p.State = state;
        pts.push_back(p);
    }
    return pts;
}

// Adds a track with the next number of its basin and year.
inline void AddTrack(CycloneTracks& t, CycloneBasin basin, const std::vector<CycloneTrackPoint>& pts)
{
    int y, m, d, h;
    CycloneCalendarDate(pts.front().Hours, y, m, d, h);
    int number = 1;
    for (const auto& s : t.Storms())
        if (s.Basin == basin && s.Year == y) ++number;
    t.AddStorm(basin, y, number, pts);
}

}  // namespace tsr2::test
