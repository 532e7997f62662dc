// The longest report and the workbook of the longest sample passage: the Weather
// Conditions report built and saved as PDF (goal under 300 ms), the same saved as
// RTF and paged HTML, and the workbook written (goal under 100 ms).
#include "climate/PassageSimulator.h"
#include "passage/PassageFile.h"
#include "passage/UserPrompts.h"
#include "reports/PassageWorkbook.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportWriters.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <filesystem>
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

BENCHMARK(BM_WeatherReportPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeatherReportRtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeatherReportPagedHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Workbook)->Unit(benchmark::kMillisecond);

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
