// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Small worlds for the optimiser tests: pilot chart cells computed from the position,
// so that the better route is known in advance.
#pragma once

#include "climate/RouteOptimiser.h"
#include "climate/PassageSimulator.h"
#include "passage/VesselProfile.h"
#include "tests/simulation/ChartFixture.h"

#include <cmath>
#include <functional>
#include <utility>

namespace tsr2::test {

// Cells from a function of (resolution, longitude in -180..180, latitude).
class FunctionSource final : public CellSource {
public:
    using Fn = std::function<PilotChartCell(int resolution, double lon, double lat)>;
    explicit FunctionSource(Fn fn) : fn_(std::move(fn)) {}
    const PilotChartCell& Read(int resolution, int month, double lon, double lat) override
    {
        ++reads;
        lastMonth = month;
        lon = std::fmod(lon, 360.0);
        if (lon > 180) lon -= 360;
        if (lon < -180) lon += 360;
        cell_ = fn_(resolution, lon, lat);
        return cell_;
    }
    long reads = 0;
    int lastMonth = 0;

private:
    Fn fn_;
    PilotChartCell cell_{};
};

// A sail boat that makes 5 knots in force 4 and 10 knots in force 6, 6 knots otherwise,
// at every wind angle, so that only the wind's strength matters.
inline VesselProfile ForceProfile()
{
    VesselProfile p;
    SetDefaultVesselProfile(p);
    p.VesselType = VT_Sail;
    p.SpeedPercent = 100;
    p.MinimumSpeed = 0;
    for (int force = 0; force <= 12; ++force) {
        const float v = force == 4 ? 5.0f : force == 6 ? 10.0f : 6.0f;
        for (int c = 1; c < SpeedCols; ++c)
            p.SpeedTable[static_cast<std::size_t>(force + 1)][static_cast<std::size_t>(c)] = v;
    }
    return p;
}

// North of `line` the wind blows force 6 (24 kn) with 12 ft waves; south of it force 4
// (14 kn) with 4 ft waves. Wind from the north everywhere; sea and air temperatures fall
// with latitude. The fast route keeps north of the line, the smooth one south of it.
inline PilotChartCell BandCell(double lat, double line = 1.0)
{
    const bool north = lat >= line;
    PilotChartCell c = SeaCell(0, north ? 24 : 14);
    c.WaveHeight = static_cast<std::int16_t>(north ? 1200 : 400);
    c.GalePercent = static_cast<std::uint8_t>(north ? 5 : 0);
    c.SeaTemperature = static_cast<std::int16_t>(8000 - lat * 50);
    c.AirTemperature = static_cast<std::int16_t>(7800 - lat * 50);
    return c;
}

// Simulation settings for the synthetic worlds: medium accuracy, 1-degree data, no currents.
inline SimulationSettings TestSettings(int month = 3)
{
    SimulationSettings s;
    s.GCResolution = 1;
    s.DataResolution = 1;
    s.UseCurrents = false;
    s.AvgWindFlag = true;
    s.AvgCurrFlag = true;
    s.Month = month;
    return s;
}

inline PassagePoint Waypoint(double lat, double lon, int number = 1)
{
    PassagePoint w;
    w.Lat = lat;
    w.Lon = lon;
    w.WPNum = number;
    return w;
}

}  // namespace tsr2::test
