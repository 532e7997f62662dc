// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Route finder speed and memory: Las Palmas to Rodney Bay (date mode, default
// resolution) and Panama to the Marquesas, each beside the great-circle simulation of
// the same passage (what routing costs is the ratio), and a 52-week routed departure
// sweep on two threads. The peak resident memory of the process is reported with each.
#include "map/LandPolygons.h"
#include "climate/RouteDepartures.h"
#include "climate/RouteFinder.h"
#include "passage/PassageFile.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

std::string ShareDir()
{
    if (const char* d = std::getenv("TSR2_DATA_DIR"); d && *d) return std::string(d) + "/";
    return std::string(TSR2_SHARE_DIR) + "/";
}
const std::string kShare = ShareDir();

const tsr2::LandIndex& Land()
{
    static const tsr2::LandIndex land = tsr2::LoadLandIndex(kShare + "Maps/");
    return land;
}

std::unique_ptr<tsr2::PassageData> LoadSample(const std::string& name)
{
    std::string error;
    auto p = tsr2::ReadPassageFile(kShare + "Sample Passages/" + name + ".TR2", error, nullptr, kShare,
                                   tsr2::NowDateTime());
    if (!p) throw std::runtime_error(error);
    return p;
}

// The sample's start, destination, departure and profile.
tsr2::RouteRequest RequestFor(const tsr2::PassageData& p)
{
    tsr2::RouteRequest r;
    r.From = {p.Waypoints.front().Lat, p.Waypoints.front().Lon};
    r.To = {p.Waypoints.back().Lat, p.Waypoints.back().Lon};
    r.Profile = p.Profile;
    r.DateMode = p.Waypoints.front().DateType == tsr2::DT_Departure;
    r.Departure = p.Waypoints.front().Date;
    r.Settings.Month = 1;
    if (!r.DateMode) {
        int y, m, d;
        tsr2::DecodeDate(tsr2::NowDateTime(), y, m, d);
        r.Settings.Month = m;
    }
    r.Isochrones = false;
    return r;
}

double PeakResidentMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

const char* const kPassages[] = {"Canaries to St Lucia", "Panama to the Marquesas"};

// The great-circle passage from the same start to the same destination, simulated.
void BM_GreatCircleSimulation(benchmark::State& state)
{
    const auto sample = LoadSample(kPassages[state.range(0)]);
    tsr2::PassageData gc = *sample;
    gc.Waypoints = {sample->Waypoints.front(), sample->Waypoints.back()};
    gc.SyncCount();
    auto cells = tsr2::MakePilotChartSource(kShare + "Pilot Chart Data/");
    tsr2::PassageSimulator sim(*cells);
    tsr2::SimulationSettings settings;
    for (auto _ : state) benchmark::DoNotOptimize(sim.SimulatePassage(gc, settings));
    state.SetLabel(kPassages[state.range(0)]);
}
BENCHMARK(BM_GreatCircleSimulation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindRoute(benchmark::State& state)
{
    const auto sample = LoadSample(kPassages[state.range(0)]);
    const tsr2::RouteRequest request = RequestFor(*sample);
    auto cells = tsr2::MakePilotChartSource(kShare + "Pilot Chart Data/");
    Land();
    tsr2::RouteFinder finder(*cells, Land());
    tsr2::RouteResult r;
    for (auto _ : state) {
        r = finder.Find(request);
        if (!r.Ok) state.SkipWithError(r.Error.c_str());
    }
    state.counters["route_days"] = r.ElapsedDays;
    state.counters["gc_days"] = r.GreatCircleElapsedDays;
    state.counters["waypoints"] = static_cast<double>(r.Waypoints.size());
    state.counters["resolution_nm"] = r.Coverage.ResolutionNm;
    state.counters["nodes_reached"] = static_cast<double>(r.Coverage.NodesReached);
    state.counters["legs_sailed"] = static_cast<double>(r.Coverage.LegsSailed);
    state.counters["peak_rss_mb"] = PeakResidentMb();
    state.SetLabel(kPassages[state.range(0)]);
}
BENCHMARK(BM_FindRoute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 52 weekly departures of Las Palmas to Rodney Bay, each sailed along the route found
// for its date (and along the fixed passage), on two threads.
void BM_RoutedSweep52Weeks(benchmark::State& state)
{
    const auto sample = LoadSample(kPassages[0]);
    auto cells = tsr2::MakePilotChartSource(kShare + "Pilot Chart Data/");
    tsr2::SimulationSettings settings;
    tsr2::DepartureSweepRequest sweep;
    sweep.From = tsr2::EncodeDate(2027, 1, 1) + 0.5;
    sweep.To = sweep.From + 7 * 51;
    sweep.EveryDays = 7;
    sweep.Workers = static_cast<int>(state.range(0));
    std::vector<tsr2::RoutedDeparture> rows;
    for (auto _ : state) rows = tsr2::SweepRoutedDepartures(*sample, settings, *cells, Land(), {}, sweep);
    int routed = 0;
    for (const auto& r : rows) routed += r.Routed.Ok() ? 1 : 0;
    state.counters["departures"] = static_cast<double>(rows.size());
    state.counters["routed"] = routed;
    state.counters["peak_rss_mb"] = PeakResidentMb();
}
BENCHMARK(BM_RoutedSweep52Weeks)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
