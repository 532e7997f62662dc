// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Simulation speed: one leg of about 3,000 NM at high accuracy the way the optimiser
// runs it (load the route, split, sail), and each sample passage as the window runs it.
//
// Every case runs twice: with the program's pilot chart reader and with a reference
// reader built here only, which keeps one file open and makes one seek and one read
// of a record per lookup, the classic design. At the end the ratio of the two is
// printed for every case. The Cyclones/... cases sail with the tropical cyclone
// climatology as well (its look-up per segment must stay cheap).
#include "climate/CycloneClimatology.h"
#include "climate/PassageSimulator.h"
#include "passage/PassageFile.h"
#include "passage/VesselProfile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string ShareDir()
{
    if (const char* d = std::getenv("TSR2_DATA_DIR"); d && *d) return std::string(d) + "/";
    return std::string(TSR2_SHARE_DIR) + "/";
}
const std::string kShare = ShareDir();
const std::string kCharts = kShare + "Pilot Chart Data/";

// The climatology, or nullptr when it has not been built.
const tsr2::CycloneClimatology* Cyclones()
{
    static const std::unique_ptr<tsr2::CycloneClimatology> c = []() -> std::unique_ptr<tsr2::CycloneClimatology> {
        try {
            return std::make_unique<tsr2::CycloneClimatology>(
                tsr2::CycloneClimatology::Load(kShare + "Tropical Cyclones/climatology.bin"));
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    return c.get();
}

// One open file, one lseek and one read(2) per lookup; the file is reopened only
// when the month or the resolution changes.
class SeekReadSource final : public tsr2::CellSource {
public:
    ~SeekReadSource() override { Close(); }
    const tsr2::PilotChartCell& Read(int resolution, int month, double lon, double lat) override
    {
        if (month != month_ || resolution != resolution_) Open(resolution, month);
        if (resolution == 1) {
            const off_t at = static_cast<off_t>(tsr2::PilotChartIndex1(lon, lat) * 84);
            if (lseek(fd_, at, SEEK_SET) != at || read(fd_, &cell_, 84) != 84)
                throw std::runtime_error("short read");
        } else {
            unsigned char rec[50];
            const off_t at = static_cast<off_t>(tsr2::PilotChartIndex5(lon, lat) * 50);
            if (lseek(fd_, at, SEEK_SET) != at || read(fd_, rec, 50) != 50) throw std::runtime_error("short read");
            tsr2::WidenFiveDegreeRecord(rec, cell_);
        }
        return cell_;
    }

private:
    void Open(int resolution, int month)
    {
        Close();
        char name[16];
        std::snprintf(name, sizeof name, "%02d%02d.pch", resolution, month);
        fd_ = open((kCharts + name).c_str(), O_RDONLY);
        if (fd_ < 0) throw std::runtime_error("cannot open " + kCharts + name);
        month_ = month;
        resolution_ = resolution;
    }
    void Close()
    {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    int fd_ = -1, month_ = 0, resolution_ = 0;
    tsr2::PilotChartCell cell_{};
};

// Records the lookups of one simulation, to replay them through each reader alone.
struct Lookup {
    int resolution, month;
    double lon, lat;
};
class RecordingSource final : public tsr2::CellSource {
public:
    explicit RecordingSource(tsr2::CellSource& inner) : inner_(inner) {}
    const tsr2::PilotChartCell& Read(int resolution, int month, double lon, double lat) override
    {
        lookups.push_back({resolution, month, lon, lat});
        return inner_.Read(resolution, month, lon, lat);
    }
    std::vector<Lookup> lookups;

private:
    tsr2::CellSource& inner_;
};

// Counts lookups, to report them per run.
class CountingSource final : public tsr2::CellSource {
public:
    explicit CountingSource(tsr2::CellSource& inner) : inner_(inner) {}
    const tsr2::PilotChartCell& Read(int resolution, int month, double lon, double lat) override
    {
        ++count;
        return inner_.Read(resolution, month, lon, lat);
    }
    long count = 0;

private:
    tsr2::CellSource& inner_;
};

std::unique_ptr<tsr2::CellSource> MakeSource(bool reference)
{
    if (reference) return std::make_unique<SeekReadSource>();
    return tsr2::MakePilotChartSource(kCharts);
}

tsr2::VesselProfile Profile()
{
    tsr2::VesselProfile p;
    tsr2::SetDefaultVesselProfile(p);
    return p;
}

const tsr2::PassageSimulator::RoutePoint kLeg[] = {{-0.9, -89.8}, {-9.5, -139.5}};

tsr2::SimulationSettings LegSettings()
{
    tsr2::SimulationSettings s;
    s.GCResolution = 2;
    s.Month = 3;
    return s;
}

// The cell reads of a whole simulation, replayed through one reader: the readers'
// own share of the time.
void BM_Lookups(benchmark::State& state, std::vector<Lookup> lookups, bool reference)
{
    auto source = MakeSource(reference);
    long sum = 0;
    for (auto _ : state) {
        for (const Lookup& l : lookups) sum += source->Read(l.resolution, l.month, l.lon, l.lat).MeanWindSpeed;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["lookups/run"] = static_cast<double>(lookups.size());
}

std::vector<Lookup> LegLookups()
{
    auto source = MakeSource(false);
    RecordingSource rec(*source);
    tsr2::PassageSimulator sim(rec);
    sim.SetSettings(LegSettings());
    sim.LoadRoute(kLeg);
    sim.SplitRoute();
    sim.RunSegments(1, Profile());
    return rec.lookups;
}

std::vector<Lookup> PassageLookups(const std::string& path)
{
    std::string error;
    auto passage = tsr2::ReadPassageFile(path, error, nullptr, kShare, tsr2::NowDateTime());
    if (!passage) return {};
    auto source = MakeSource(false);
    RecordingSource rec(*source);
    tsr2::PassageSimulator sim(rec);
    sim.SimulatePassage(*passage, tsr2::SimulationSettings{});
    return rec.lookups;
}

// Galapagos to the Marquesas: 3,011 NM, all ocean, trade winds and the South
// Equatorial Current.
void BM_Leg3000HighAccuracy(benchmark::State& state, bool reference, bool cyclones)
{
    auto source = MakeSource(reference);
    CountingSource counting(*source);
    tsr2::PassageSimulator sim(counting);
    if (cyclones) {
        if (!Cyclones()) return state.SkipWithError("no cyclone climatology");
        sim.SetCycloneClimatology(Cyclones());
    }
    const tsr2::SimulationSettings s = LegSettings();
    sim.SetSettings(s);
    const auto profile = Profile();
    std::string error;
    for (auto _ : state) {
        sim.LoadRoute(kLeg);
        sim.SplitRoute();
        error = sim.RunSegments(s.DataResolution, profile);
        benchmark::DoNotOptimize(sim.Points().data());
    }
    if (!error.empty()) state.SkipWithError(error.c_str());
    state.counters["segments"] = static_cast<double>(sim.Count() - 1);
    state.counters["lookups/run"] = static_cast<double>(counting.count) / static_cast<double>(state.iterations());
}

void BM_SamplePassage(benchmark::State& state, std::string path, bool reference, bool cyclones)
{
    std::string error;
    auto passage = tsr2::ReadPassageFile(path, error, nullptr, kShare, tsr2::NowDateTime());
    if (!passage) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto source = MakeSource(reference);
    CountingSource counting(*source);
    tsr2::PassageSimulator sim(counting);
    if (cyclones) {
        if (!Cyclones()) return state.SkipWithError("no cyclone climatology");
        sim.SetCycloneClimatology(Cyclones());
    }
    tsr2::SimulationSettings s;  // defaults: medium accuracy, 1-degree data, currents
    for (auto _ : state) {
        error = sim.SimulatePassage(*passage, s);
        benchmark::DoNotOptimize(sim.Points().data());
    }
    if (!error.empty()) state.SkipWithError(error.c_str());
    state.counters["segments"] = static_cast<double>(sim.Count() - 1);
    state.counters["lookups/run"] = static_cast<double>(counting.count) / static_cast<double>(state.iterations());
}

// Prints the usual table, then reference time / real time for every case.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            std::string name = r.benchmark_name();
            const bool ref = name.ends_with("/reference");
            const std::string key = name.substr(0, name.rfind('/'));
            (ref ? reference_ : real_)[key] = r.GetAdjustedCPUTime();  // steadier than wall time on a busy machine
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nRatio reference / real in CPU time, same run (seek+read per lookup vs the program's reader).\n"
                    "Lookups/... replays one simulation's cell reads through the reader alone;\n"
                    "the others are whole simulations, geometry included:\n");
        for (const auto& [key, real] : real_) {
            const auto it = reference_.find(key);
            if (it == reference_.end() || real <= 0) continue;
            std::printf("  %-58s %6.1fx\n", key.c_str(), it->second / real);
        }
    }

private:
    std::map<std::string, double> real_, reference_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("Leg3000HighAccuracy/real", BM_Leg3000HighAccuracy, false, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Leg3000HighAccuracy/reference", BM_Leg3000HighAccuracy, true, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Cyclones/Leg3000HighAccuracy/real", BM_Leg3000HighAccuracy, false, true)
        ->Unit(benchmark::kMicrosecond);

    const auto leg = LegLookups();
    benchmark::RegisterBenchmark("Lookups/Leg3000HighAccuracy/real", BM_Lookups, leg, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Lookups/Leg3000HighAccuracy/reference", BM_Lookups, leg, true)
        ->Unit(benchmark::kMicrosecond);

    std::vector<std::string> samples;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(kShare + "Sample Passages", ec))
        if (e.path().extension() == ".TR2") samples.push_back(e.path().string());
    std::sort(samples.begin(), samples.end());
    for (const auto& path : samples) {
        const std::string name = "Passage/" + std::filesystem::path(path).stem().string();
        benchmark::RegisterBenchmark((name + "/real").c_str(), BM_SamplePassage, path, false, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((name + "/reference").c_str(), BM_SamplePassage, path, true, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Cyclones/" + name + "/real").c_str(), BM_SamplePassage, path, false, true)
            ->Unit(benchmark::kMicrosecond);
        const auto lookups = PassageLookups(path);
        benchmark::RegisterBenchmark(("Lookups/" + name + "/real").c_str(), BM_Lookups, lookups, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Lookups/" + name + "/reference").c_str(), BM_Lookups, lookups, true)
            ->Unit(benchmark::kMicrosecond);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
