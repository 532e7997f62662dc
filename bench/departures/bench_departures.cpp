// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Departure sweeps and the land check: 365 departures of the longest sample passage
// (one and two threads), and a whole sample passage checked against the coast, with
// the index built once (as the window keeps it) and the loading measured on its own.
#include "map/LandPolygons.h"
#include "climate/DepartureSweep.h"
#include "climate/LandCheck.h"
#include "navigation/Geodesy.h"
#include "passage/PassageFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Returns the data folder with a trailing slash, so callers can append relative names directly. A
// set and non-empty TSR2_DATA_DIR wins. An unset or empty one falls back to the build's
// TSR2_SHARE_DIR.
std::string ShareDir()
{
    if (const char* d = std::getenv("TSR2_DATA_DIR"); d && *d) return std::string(d) + "/";
    return std::string(TSR2_SHARE_DIR) + "/";
}
// Computed once during static initialisation, before any benchmark runs, so changing the
// environment later has no effect.
const std::string kShare = ShareDir();

std::unique_ptr<tsr2::PassageData> LoadSample(const std::string& name)
{
    std::string error;
    auto p = tsr2::ReadPassageFile(kShare + "Sample Passages/" + name + ".TR2", error, nullptr, kShare,
                                   tsr2::NowDateTime());
    // A null result turns into an exception carrying the reader's error text, so no benchmark ever
    // times a missing passage.
    if (!p) throw std::runtime_error(error);
    return p;
}

// The longest sample by great-circle distance.
std::unique_ptr<tsr2::PassageData> LongestSample()
{
    std::unique_ptr<tsr2::PassageData> best;
    // Starting below zero lets the first sample win even if it has a single waypoint and so a
    // length of zero. A null result means the folder held no .TR2 file. On equal lengths the
    // earlier file in directory order is kept.
    double bestLen = -1;
    for (const auto& e : std::filesystem::directory_iterator(kShare + "Sample Passages")) {
        if (e.path().extension() != ".TR2") continue;
        auto p = LoadSample(e.path().stem().string());
        double len = 0;
        // The i + 1 bound sums the legs between neighbours (three waypoints give two legs) and
        // skips an empty list without underflow. Only the distance is kept; the course is
        // discarded.
        for (std::size_t i = 0; i + 1 < p->Waypoints.size(); ++i) {
            double c, d;
            tsr2::GreatCircleCourseDistance(p->Waypoints[i].Lat, p->Waypoints[i].Lon, p->Waypoints[i + 1].Lat,
                                            p->Waypoints[i + 1].Lon, c, d);
            len += d;
        }
        if (len > bestLen) {
            bestLen = len;
            best = std::move(p);
        }
    }
    return best;
}

void BM_Sweep365(benchmark::State& state)
{
    const auto passage = LongestSample();
    auto cells = tsr2::MakePilotChartSource(kShare + "Pilot Chart Data/");
    tsr2::SimulationSettings settings;
    tsr2::DepartureSweepRequest request;
    request.From = tsr2::EncodeDate(2027, 1, 1) + 0.5;
    // Ends 364 days after the first departure; the label counts 365 departures, both ends
    // included.
    request.To = request.From + 364;
    request.Workers = static_cast<int>(state.range(0));
    // The passage and the chart cells are loaded before the loop, so only the sweep itself is
    // timed.
    for (auto _ : state) benchmark::DoNotOptimize(tsr2::SweepDepartures(*passage, settings, *cells, request));
    state.SetLabel("365 departures, " + std::to_string(passage->Waypoints.size()) + " waypoints");
}
// Wall-clock time is reported because, with two workers, the calling thread's CPU time alone would
// understate the work.
BENCHMARK(BM_Sweep365)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LandCheckPassage(benchmark::State& state)
{
    // Static, so the four passage arguments share one index and its loading stays out of these
    // timings.
    static const tsr2::LandIndex land = tsr2::LoadLandIndex(kShare + "Maps/");
    const char* names[] = {"Canaries to St Lucia", "Newport to Bermuda", "Panama to the Marquesas",
                           "Cape Town to St Helena to Salvador"};
    // DenseRange(0, 3) supplies exactly the indices 0 to 3 of this four-entry array.
    const auto passage = LoadSample(names[state.range(0)]);
    for (auto _ : state) benchmark::DoNotOptimize(tsr2::CheckPassageForLand(*passage, land, 2));
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_LandCheckPassage)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_LoadLandIndex(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(tsr2::LoadLandIndex(kShare + "Maps/"));
}
// Runs exactly three iterations instead of letting the library choose the count.
BENCHMARK(BM_LoadLandIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
