// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The tropical cyclone files: loading them (the goal is under 50 ms each), one cursor
// read-out (under 1 ms), the per-cell chance the simulation and the route finder look up,
// a month's tracks for the map, and the per-place counts of `tsr2 cyclones near`.
#include "climate/CycloneClimatology.h"
#include "climate/CycloneTracks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Folder()
{
    if (const char* d = std::getenv("TSR2_DATA_DIR"); d && *d) return std::string(d) + "/Tropical Cyclones/";
    return std::string(TSR2_SHARE_DIR) + "/Tropical Cyclones/";
}
const std::string kFolder = Folder();

const tsr2::CycloneClimatology& Climatology()
{
    static const tsr2::CycloneClimatology c = tsr2::CycloneClimatology::Load(kFolder + "climatology.bin");
    return c;
}
const tsr2::CycloneTracks& Tracks()
{
    static const tsr2::CycloneTracks t = tsr2::CycloneTracks::Load(kFolder + "tracks.bin");
    return t;
}

void BM_LoadClimatology(benchmark::State& state)
{
    for (auto _ : state) {
        auto c = tsr2::CycloneClimatology::Load(kFolder + "climatology.bin");
        benchmark::DoNotOptimize(c.ChanceAt(9, 0));
    }
}

void BM_LoadTracks(benchmark::State& state)
{
    std::size_t points = 0;
    for (auto _ : state) {
        auto t = tsr2::CycloneTracks::Load(kFolder + "tracks.bin");
        points = t.Points().size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}

// What the cursor read-out and the weather panel show for a position and month.
void BM_Readout(benchmark::State& state)
{
    const auto& c = Climatology();
    std::mt19937 random(1);
    std::uniform_real_distribution<double> lat(-60, 60), lon(-180, 180);
    std::size_t chars = 0;
    for (auto _ : state) {
        const std::string text = tsr2::CycloneReadoutText(c, lat(random), lon(random), 9);
        chars += text.size();
        benchmark::DoNotOptimize(chars);
    }
}

// The per-cell look-up of the simulation's segments (and of the route finder).
void BM_ChanceAt(benchmark::State& state)
{
    const auto& c = Climatology();
    std::vector<std::size_t> cells(4096);
    std::mt19937 random(2);
    for (auto& x : cells) x = random() % tsr2::CycloneClimatology::kCells;
    double sum = 0;
    for (auto _ : state) {
        for (std::size_t x : cells) sum += c.ChanceAt(9, x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(cells.size()));
}

// The tracks of a month +- 15 days, as the map's overlay asks for them.
void BM_TracksInWindow(benchmark::State& state)
{
    const auto& t = Tracks();
    const unsigned basins = state.range(0) < 0 ? tsr2::kAllCycloneBasins : 1u << state.range(0);
    std::vector<tsr2::CycloneTrackRun> runs;
    std::size_t points = 0;
    for (auto _ : state) {
        t.TracksInWindow(9, 15, basins, runs);
        points = 0;
        for (const auto& r : runs) points += r.PointCount;
        benchmark::DoNotOptimize(points);
    }
    state.counters["tracks"] = static_cast<double>(runs.size());
    state.counters["points"] = static_cast<double>(points);
}

// `tsr2 cyclones near`: every month's counts for one place, straight from the tracks.
void BM_PassagesNear(benchmark::State& state)
{
    const auto& t = Tracks();
    tsr2::CyclonePassageRules rules;
    for (auto _ : state) {
        auto counts = tsr2::CountCyclonePassages(t, 25.5, -76.5, rules);
        benchmark::DoNotOptimize(counts);
    }
}

}  // namespace

BENCHMARK(BM_LoadClimatology)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTracks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Readout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChanceAt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TracksInWindow)->Arg(-1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassagesNear)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
