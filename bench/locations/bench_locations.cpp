// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The locations database at start-up and in the browser: loading the shipped file,
// building the map's layers from it (every type shown), drawing them, and one
// search-as-you-type step of the browser's filter over the whole database.
#include "map/LocationLayers.h"
#include "map/MapModes.h"
#include "map/MapView.h"
#include "ui/UiPrompts.h"
#include "locations/LocationCommands.h"
#include "locations/LocationTableModel.h"
#include "locations/store/LocationFile.h"
#include "passage/Passage.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>

using namespace tsr2;

namespace {

const std::string kShipped = std::string(TSR2_SHARE_DIR) + "/loc2.bin";

void LoadDatabase(benchmark::State& state)
{
    std::size_t n = 0;
    for (auto _ : state) {
        LocationLoad db = LoadLocations(kShipped);
        n = db.records.size();
        benchmark::DoNotOptimize(db.records.data());
    }
    state.counters["records"] = double(n);
}

// What start-up does when locations are shown: read the file, turn it into marks and
// fill one layer per type.
void LoadAndBuildLayers(benchmark::State& state)
{
    app::ScriptedPrompts prompts;
    PassageWorkspace ws;
    QWidget window;
    locations::LocationCommands commands(ws, prompts, &window);
    commands.databasePath = []() { return kShipped; };
    MapView view;
    view.resize(1200, 800);
    LocationLayers layers(&view);
    const std::vector<bool> all(LocationClassCount, true);
    for (auto _ : state) {
        layers.update(all, true, true, [&]() { return commands.readMarks(); });
        benchmark::DoNotOptimize(layers.drawnCount());
    }
    state.counters["drawn"] = layers.drawnCount();
}

void DrawLocations(benchmark::State& state, double altitudeNM)
{
    app::ScriptedPrompts prompts;
    PassageWorkspace ws;
    QWidget window;
    locations::LocationCommands commands(ws, prompts, &window);
    commands.databasePath = []() { return kShipped; };
    MapView view;
    view.resize(1200, 800);
    MapModes modes(&view, nullptr, &ws, nullptr);
    modes.setColours(MapColours{});
    modes.startUp(QStringLiteral(TSR2_SHARE_DIR));
    view.setCentre(45, -10);
    view.setAltitudeValue(int(altitudeNM * 90000));
    LocationLayers layers(&view);
    layers.update(std::vector<bool>(LocationClassCount, true), true, true, [&]() { return commands.readMarks(); });
    view.renderToImage();
    QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        view.render(&p);
        benchmark::DoNotOptimize(img.bits());
    }
    state.counters["drawn"] = layers.drawnCount();
}

// One keystroke of search-as-you-type: the filter runs over every row.
void SearchAsYouType(benchmark::State& state)
{
    locations::LocationTableModel model;
    model.setRecords(LoadLocations(kShipped).records);
    locations::LocationFilterModel filter;
    filter.setSourceModel(&model);
    const QStringList typed = {QStringLiteral("p"), QStringLiteral("po"), QStringLiteral("por"),
                               QStringLiteral("port"), QStringLiteral("porto")};
    int i = 0;
    for (auto _ : state) {
        filter.setSearchText(typed[i++ % typed.size()]);
        benchmark::DoNotOptimize(filter.rowCount());
    }
}

}  // namespace

BENCHMARK(LoadDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAndBuildLayers)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawLocations, world, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawLocations, channel, 300.0)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchAsYouType)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
