// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Synthetic pilot chart files for the simulation tests: every cell of a grid holds
// one known cell (steady wind from one direction, optional current), and single
// cells can be made land or given other roses, so that times and speeds can be
// worked out by hand.
#pragma once

#include "climate/PilotChart.h"
#include "passage/PassageRecords.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tsr2::test {

// A route point of a passage with its date/time class.
inline PassagePoint Wp(double lat, double lon, std::int16_t dateType = DT_None, SerialDateTime date = 0, double time = 0)
{
    PassagePoint w;
    w.Lat = lat;
    w.Lon = lon;
    w.DateType = dateType;
    w.Date = date;
    w.Time = time;
    return w;
}

// Index of a rose direction given in degrees (0, 45, ... 315).
inline int RoseIndex(int degrees) { return ((degrees % 360 + 360) % 360) / 45; }

// A sea cell with the wind always from `windFrom` at `windKnots`, no current unless
// AddCurrent is used, and fixed scalars (sea 77 °F, air 75 °F, waves 6 ft,
// 1015 mb, 3 % calms, 1 % gales).
inline PilotChartCell SeaCell(int windFrom, double windKnots)
{
    PilotChartCell c{};
    for (int k = 0; k < 8; ++k) {
        c.CurrentSpeed[k] = kPilotChartNoRose;
        c.CurrentFrequency[k] = 0;
        c.WindSpeed[k] = 0;
        c.WindFrequency[k] = 0;
    }
    c.WindSpeed[RoseIndex(windFrom)] = static_cast<std::int16_t>(windKnots * 100 + 0.5);
    c.WindFrequency[RoseIndex(windFrom)] = 10000;
    c.WindCalms = 3;
    c.GalePercent = 1;
    c.HeavyIcingPercent = 0;
    c.LightIcingPercent = 0;
    c.MeanWindSpeed = static_cast<std::int16_t>(windKnots * 100 + 0.5);
    c.Pressure = 10150;
    c.WaveHeight = 600;
    c.SeaTemperature = 7700;
    c.AirTemperature = 7500;
    c.DewPoint = 6500;
    return c;
}

// The current always sets toward `setToward` at `knots`.
inline PilotChartCell& AddCurrent(PilotChartCell& c, int setToward, double knots)
{
    for (int k = 0; k < 8; ++k) {
        c.CurrentSpeed[k] = 0;
        c.CurrentFrequency[k] = 0;
    }
    c.CurrentSpeed[RoseIndex(setToward)] = static_cast<std::int16_t>(knots * 100 + 0.5);
    c.CurrentFrequency[RoseIndex(setToward)] = 10000;
    c.CurrentCalms = 0;
    return c;
}

// A land cell: no data at all.
inline PilotChartCell LandCell()
{
    PilotChartCell c{};
    for (int k = 0; k < 8; ++k) {
        c.CurrentSpeed[k] = kPilotChartNoRose;
        c.WindSpeed[k] = kPilotChartNoRose;
    }
    c.WindCalms = -1;
    c.GalePercent = kPilotChartNoPercent;
    c.HeavyIcingPercent = kPilotChartNoPercent;
    c.LightIcingPercent = kPilotChartNoPercent;
    c.MeanWindSpeed = kPilotChartNoData;
    c.Pressure = kPilotChartNoData;
    c.WaveHeight = kPilotChartNoData;
    c.SeaTemperature = kPilotChartNoData;
    c.AirTemperature = kPilotChartNoData;
    c.DewPoint = kPilotChartNoData;
    return c;
}

// One month's 1-degree grid, cell (row, col) by latitude band from 90 S and
// longitude band from 180 W.
struct Grid1 {
    std::vector<PilotChartCell> cells = std::vector<PilotChartCell>(180 * 360);
    explicit Grid1(const PilotChartCell& fill) { std::fill(cells.begin(), cells.end(), fill); }
    PilotChartCell& At(double lat, double lon)
    {
        return cells[static_cast<std::size_t>(static_cast<int>(lat + 90) * 360 + static_cast<int>(lon + 180))];
    }
};

// One month's 5-degree grid, kept in the cell layout and narrowed when written.
struct Grid5 {
    std::vector<PilotChartCell> cells = std::vector<PilotChartCell>(36 * 72);
    explicit Grid5(const PilotChartCell& fill) { std::fill(cells.begin(), cells.end(), fill); }
    PilotChartCell& At(double lat, double lon)
    {
        return cells[static_cast<std::size_t>(static_cast<int>((lat + 90) / 5) * 72 +
                                              static_cast<int>((lon + 180) / 5))];
    }
};

// A temporary "Pilot Chart Data" folder.
class ChartFolder {
public:
    ChartFolder()
    {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() /
                ("tsr2-sim-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(root_ / "Pilot Chart Data");
    }
    ~ChartFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ChartFolder(const ChartFolder&) = delete;
    ChartFolder& operator=(const ChartFolder&) = delete;

    // The program folder stand-in (holds "Pilot Chart Data/").
    std::string Root() const { return root_.string() + "/"; }
    std::string Folder() const { return (root_ / "Pilot Chart Data").string() + "/"; }

    void Write(int month, const Grid1& g) const
    {
        std::ofstream f(Path(1, month), std::ios::binary);
        f.write(reinterpret_cast<const char*>(g.cells.data()),
                static_cast<std::streamsize>(g.cells.size() * sizeof(PilotChartCell)));
    }
    void Write(int month, const Grid5& g) const
    {
        std::vector<unsigned char> bytes(36 * 72 * 50);
        for (std::size_t i = 0; i < g.cells.size(); ++i) {
            const PilotChartCell& c = g.cells[i];
            unsigned char* r = &bytes[i * 50];
            std::memcpy(r, &c.WindSpeed, 32);
            const std::int16_t calms = static_cast<std::int16_t>(c.WindCalms * 100);
            std::memcpy(r + 32, &calms, 2);
            r[34] = c.GalePercent;
            r[35] = c.HeavyIcingPercent;
            r[36] = c.LightIcingPercent;
            r[37] = 0;
            std::memcpy(r + 38, &c.MeanWindSpeed, 2);
            std::memcpy(r + 40, &c.Pressure, 2);
            const std::int16_t wave = c.WaveHeight == kPilotChartNoData
                                          ? kPilotChartNoData
                                          : static_cast<std::int16_t>(c.WaveHeight * 10);
            std::memcpy(r + 42, &wave, 2);
            std::memcpy(r + 44, &c.SeaTemperature, 2);
            std::memcpy(r + 46, &c.AirTemperature, 2);
            std::memcpy(r + 48, &c.DewPoint, 2);
        }
        std::ofstream f(Path(5, month), std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Both grids of a month filled with one cell.
    void WriteUniform(int month, const PilotChartCell& cell) const
    {
        Write(month, Grid1(cell));
        Write(month, Grid5(cell));
    }

    std::string Path(int resolution, int month) const
    {
        char name[16];
        std::snprintf(name, sizeof name, "%02d%02d.pch", resolution, month);
        return Folder() + name;
    }

private:
    std::filesystem::path root_;
};

}  // namespace tsr2::test
