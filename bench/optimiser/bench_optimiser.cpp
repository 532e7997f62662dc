// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The largest run the optimiser dialog offers: 50 routes over 100 iterations, that is
// 50 x 101 + 1 = 5051 simulations of one leg, on a real ocean leg of about 1,800 NM
// (Cape Verde to the Windward Islands in January) with the program's pilot charts and
// the default settings (medium accuracy, 1-degree data, currents).
#include "climate/RouteOptimiser.h"
#include "climate/PassageSimulator.h"
#include "passage/VesselProfile.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kFolder = std::string(TSR2_SHARE_DIR) + "/Pilot Chart Data/";

tsr2::PassagePoint Waypoint(double lat, double lon, int number)
{
    tsr2::PassagePoint w;
    w.Lat = lat;
    w.Lon = lon;
    w.WPNum = number;
    return w;
}

tsr2::SimulationSettings Settings()
{
    tsr2::SimulationSettings s;
    s.GCResolution = 1;
    s.DataResolution = 1;
    s.UseCurrents = true;
    s.AvgWindFlag = true;
    s.AvgCurrFlag = true;
    s.Month = 1;
    return s;
}

const tsr2::PassagePoint kA = Waypoint(16.9, -25.0, 1);
const tsr2::PassagePoint kB = Waypoint(14.5, -56.0, 2);

// One whole run; the arguments are the number of new waypoints and the threads
// (1 only the calling thread, 0 one per core).
void BM_OptimiseLargestRun(benchmark::State& state)
{
    auto source = tsr2::MakePilotChartSource(kFolder);
    tsr2::PassageSimulator sim(*source);
    tsr2::RouteOptimiser optimiser(sim);
    tsr2::VesselProfile profile;
    tsr2::SetDefaultVesselProfile(profile);
    tsr2::OptimiserParameters p;
    p.NewWaypoints = static_cast<int>(state.range(0));
    p.Population = 50;
    p.Iterations = 100;
    p.Seed = 1;
    p.Workers = static_cast<int>(state.range(1));
    tsr2::FixedChoicesObserver observer;
    long simulations = 0;
    for (auto _ : state) {
        optimiser.Run(kA, kB, p, profile, Settings(), observer);
        simulations += optimiser.Evaluations();
    }
    state.counters["simulations"] = static_cast<double>(optimiser.Evaluations());
    state.counters["best"] = optimiser.BestSoFar();
    state.SetItemsProcessed(simulations);
}
BENCHMARK(BM_OptimiseLargestRun)
    ->ArgNames({"new", "workers"})
    ->Args({5, 1})
    ->Args({5, 0})
    ->Args({20, 1})
    ->Args({20, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// One evaluation of a seven-point route across the same leg.
void BM_EvaluateRoute(benchmark::State& state)
{
    auto source = tsr2::MakePilotChartSource(kFolder);
    tsr2::PassageSimulator sim(*source);
    tsr2::RouteOptimiser optimiser(sim);
    tsr2::VesselProfile profile;
    tsr2::SetDefaultVesselProfile(profile);
    tsr2::OptimiserParameters p;
    p.NewWaypoints = 5;
    p.Population = 2;
    p.Iterations = 0;
    p.Seed = 1;
    tsr2::FixedChoicesObserver observer;
    optimiser.Run(kA, kB, p, profile, Settings(), observer);
    const auto route = optimiser.Candidate(0);
    for (auto _ : state) benchmark::DoNotOptimize(optimiser.Evaluate(route, observer).Fitness);
    state.SetItemsProcessed(state.iterations());
    state.counters["points"] = static_cast<double>(sim.Count());
}
BENCHMARK(BM_EvaluateRoute)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
