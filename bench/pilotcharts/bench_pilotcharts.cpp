// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Cell lookups the way a passage simulation makes them: consecutive segment
// midpoints along a track, same month, 1-degree grid with the 5-degree fall-back.
#include "climate/PilotChart.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kFolder = std::string(TSR2_SHARE_DIR) + "/Pilot Chart Data/";

// Midpoints of a transatlantic track (Canaries to the Caribbean and on to the
// Azores), about 0.25 degree apart, so most consecutive lookups stay in one cell
// or move to a neighbour.
std::vector<std::pair<double, double>> Track()
{
    const std::pair<double, double> legs[] = {{28.0, -16.0}, {15.0, -40.0}, {13.0, -61.0}, {38.0, -28.0}, {28.0, -16.0}};
    std::vector<std::pair<double, double>> pts;
    for (std::size_t i = 0; i + 1 < std::size(legs); ++i) {
        const auto [lat0, lon0] = legs[i];
        const auto [lat1, lon1] = legs[i + 1];
        const int n = static_cast<int>(std::hypot(lat1 - lat0, lon1 - lon0) / 0.25);
        for (int k = 0; k < n; ++k) {
            const double t = (k + 0.5) / n;
            pts.emplace_back(lat0 + t * (lat1 - lat0), lon0 + t * (lon1 - lon0));
        }
    }
    return pts;
}

void BM_ReadCellAlongTrack(benchmark::State& state)
{
    tsr2::PilotChartReader reader(kFolder);
    const auto pts = Track();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [lat, lon] = pts[i];
        benchmark::DoNotOptimize(reader.Read(1, 1, lon, lat).MeanWindSpeed);
        if (++i == pts.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadCellAlongTrack);

// What one simulated segment asks of the data: the cell (falling back to 5 degrees
// without data), the representative wind and current and their speeds.
void BM_SegmentClimate(benchmark::State& state)
{
    tsr2::PilotChartReader reader(kFolder);
    const auto pts = Track();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [lat, lon] = pts[i];
        const tsr2::PilotChartCell* c = &reader.Read(1, 1, lon, lat);
        if (tsr2::CellHasNoData(*c) || tsr2::WindRoseAbsent(*c)) c = &reader.Read(5, 1, lon, lat);
        const int wd = tsr2::WindDirection(*c, 1);
        const double ws = tsr2::WindSpeedForDirection(*c, wd);
        const int cd = tsr2::CurrentDirection(*c, 1);
        const double cs = tsr2::CurrentSpeedForDirection(*c, cd);
        benchmark::DoNotOptimize(ws + cs + wd + cd);
        if (++i == pts.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SegmentClimate);

// For contrast: positions all over the globe (no locality).
void BM_ReadCellRandom(benchmark::State& state)
{
    tsr2::PilotChartReader reader(kFolder);
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> lat(-89.9, 89.9), lon(-180.0, 180.0);
    std::vector<std::pair<double, double>> pts(1 << 16);
    for (auto& p : pts) p = {lat(rng), lon(rng)};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [la, lo] = pts[i];
        benchmark::DoNotOptimize(reader.Read(1, 1, lo, la).MeanWindSpeed);
        i = (i + 1) & (pts.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadCellRandom);

// Two months in turn (a passage crossing a month boundary): both files stay open.
void BM_ReadCellAlternatingMonths(benchmark::State& state)
{
    tsr2::PilotChartReader reader(kFolder);
    const auto pts = Track();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [lat, lon] = pts[i];
        benchmark::DoNotOptimize(reader.Read(1, 1 + (i & 1), lon, lat).MeanWindSpeed);
        if (++i == pts.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadCellAlternatingMonths);

}  // namespace

BENCHMARK_MAIN();
