// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The longest report and the workbook of the longest sample passage: the Weather
// Conditions report built and saved as PDF (goal under 300 ms), the same saved as
// RTF and paged HTML, and the workbook written (goal under 100 ms). Then long
// passages (hundreds to thousands of legs) written as the command writes them, part by
// part: the time grows with the pages, the memory the report takes must not (goal:
// under 20 MiB however many legs; it was 840 MB for 10,000 when the whole report was
// laid out at once).
#include "climate/PassageSimulator.h"
#include "passage/PassageFile.h"
#include "passage/UserPrompts.h"
#include "reports/PassageWorkbook.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportWriters.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The sample passage with the most simulated points, simulated once.
struct Longest {
    std::unique_ptr<tsr2::PassageData> passage;
    std::unique_ptr<tsr2::PilotChartReader> reader;
    std::unique_ptr<tsr2::ReaderCellSource> source;
    std::unique_ptr<tsr2::PassageSimulator> sim;
    std::string name;
    fs::path dir;

    Longest()
    {
        const std::string share = TSR2_SHARE_DIR;
        reader = std::make_unique<tsr2::PilotChartReader>(share + "/Pilot Chart Data/");
        source = std::make_unique<tsr2::ReaderCellSource>(*reader);
        sim = std::make_unique<tsr2::PassageSimulator>(*source);
        std::size_t most = 0;
        for (const auto& e : fs::directory_iterator(share + "/Sample Passages")) {
            if (e.path().extension() != ".TR2") continue;
            std::string error;
            tsr2::RecordingPrompts prompts;
            auto p = tsr2::ReadPassageFile(e.path().string(), error, &prompts, share + "/", 0);
            if (!p || !sim->SimulatePassage(*p, {}).empty()) continue;
            if (sim->Count() > most) {
                most = sim->Count();
                passage = std::move(p);
                name = e.path().filename().string();
            }
        }
        sim->SimulatePassage(*passage, {});
        dir = fs::temp_directory_path() / ("tsr2-bench-reports-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~Longest() { fs::remove_all(dir); }

    tsr2::ReportInputs Inputs() const
    {
        tsr2::ReportInputs in;
        in.Passage = passage.get();
        in.Points = sim->Points();
        in.Today = tsr2::EncodeDate(2026, 1, 15);
        return in;
    }
};

Longest& Data()
{
    static Longest data;
    return data;
}

void Save(benchmark::State& state, tsr2::ReportFormat format, const char* file)
{
    Longest& d = Data();
    const tsr2::ReportInputs in = d.Inputs();
    const std::string path = (d.dir / file).string();
    std::size_t blocks = 0;
    for (auto _ : state) {
        tsr2::ReportDocument doc;
        tsr2::BuildReport(tsr2::ReportKind::WeatherConditions, in, doc);
        std::string error;
        if (!tsr2::SaveReport(doc, format, path, error)) state.SkipWithError(error.c_str());
        blocks = doc.Blocks().size();
    }
    state.SetLabel(d.name + ", " + std::to_string(blocks) + " blocks, " + std::to_string(fs::file_size(path) / 1024) + " KiB");
}

void BM_WeatherReportPdf(benchmark::State& state) { Save(state, tsr2::ReportFormat::Pdf, "weather.pdf"); }
void BM_WeatherReportRtf(benchmark::State& state) { Save(state, tsr2::ReportFormat::Rtf, "weather.rtf"); }
void BM_WeatherReportPagedHtml(benchmark::State& state) { Save(state, tsr2::ReportFormat::PagedDhtml, "weather.htm"); }

void BM_Workbook(benchmark::State& state)
{
    Longest& d = Data();
    const tsr2::ReportInputs in = d.Inputs();
    const std::string path = (d.dir / "passage.xlsx").string();
    for (auto _ : state) {
        std::string error;
        if (!tsr2::WritePassageWorkbook(in, path, error)) state.SkipWithError(error.c_str());
    }
    state.SetLabel(d.name);
}

// A zig-zag of `legs` legs through the North Atlantic trades, sailed by the longest
// sample's boat, simulated once per length.
struct LongPassage {
    tsr2::PassageData passage;
    std::unique_ptr<tsr2::PassageSimulator> sim;
};

LongPassage& Long(int legs)
{
    static std::map<int, LongPassage> made;
    LongPassage& l = made[legs];
    if (l.sim) return l;
    Longest& d = Data();
    l.passage = *d.passage;
    tsr2::PassagePoint p = l.passage.Waypoints.front();
    l.passage.Waypoints.clear();
    for (int i = 0; i <= legs; ++i) {
        p.Lat = 25 + 3 * std::sin(i * 0.7);
        p.Lon = -50 + 20.0 * i / legs;
        l.passage.Waypoints.push_back(p);
        p.DateType = tsr2::DT_None;
    }
    tsr2::RenumberWaypoints(l.passage);
    l.passage.SyncCount();
    l.sim = std::make_unique<tsr2::PassageSimulator>(*d.source);
    l.sim->SimulatePassage(l.passage, {});
    return l;
}

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM"), -1 when unreadable.
double StatusMiB(const char* name)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(std::string(name) + ":", 0) == 0) return std::stod(line.substr(line.find(':') + 1)) / 1024.0;
    return -1;
}

// Starts a new peak: the kernel forgets the highest resident size so far.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The report streamed into its file part by part, as `tsr2 report` does.
void StreamLong(benchmark::State& state, tsr2::ReportKind kind)
{
    LongPassage& l = Long(static_cast<int>(state.range(0)));
    Longest& d = Data();
    tsr2::ReportInputs in;
    in.Passage = &l.passage;
    in.Points = l.sim->Points();
    in.Today = tsr2::EncodeDate(2026, 1, 15);
    const std::string path = (d.dir / "long.pdf").string();
    int pages = 0;
    ResetPeak();
    const double before = StatusMiB("VmRSS");
    for (auto _ : state) {
        tsr2::ReportSaver saver(tsr2::ReportFormat::Pdf, path);
        tsr2::ReportDocument doc;
        doc.StreamParts([&](const tsr2::ReportDocument& part) { saver.Part(part); });
        tsr2::BuildReport(kind, in, doc);
        doc.StreamParts({});
        if (!saver.Finish(doc)) state.SkipWithError(saver.Error().c_str());
        pages = saver.Pages();
    }
    state.counters["pages"] = pages;
    // What writing the report took above what the process held before it.
    state.counters["reportPeakMiB"] = StatusMiB("VmHWM") - before;
}

void BM_LongWeatherReportPdf(benchmark::State& state) { StreamLong(state, tsr2::ReportKind::WeatherConditions); }
void BM_LongPassageSummaryPdf(benchmark::State& state) { StreamLong(state, tsr2::ReportKind::PassageSummary); }

BENCHMARK(BM_WeatherReportPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeatherReportRtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeatherReportPagedHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Workbook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongWeatherReportPdf)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongPassageSummaryPdf)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
