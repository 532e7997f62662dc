// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Full redraws of the world map: whole globe in each projection, a zoomed-in
// view with detail tiles, and the textured globe. Each iteration moves the view
// a little so the land is projected and drawn again (no cached picture reused).
#include "map/MapModes.h"
#include "map/MapView.h"
#include "locations/store/LocationFile.h"
#include "locations/store/LocationQuery.h"
#include "passage/Passage.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tsr2;

namespace {

struct World {
    RecordingPrompts prompts;
    PassageWorkspace ws{&prompts};
    MapView view;
    MapModes modes{&view, nullptr, &ws, nullptr};
    World()
    {
        view.resize(1200, 800);
        modes.setColours(MapColours{});
        modes.startUp(QStringLiteral(TSR2_SHARE_DIR));
        modes.setGridShown(true);
        ws.NewPassage();
        for (auto [lat, lon] : {std::pair{50.1, -5.3}, {38.7, -27.2}, {32.4, -64.7}, {18.3, -64.9}})
            ws.AddWaypoint(lat, lon, true, {});
    }
};

void Redraw(benchmark::State& state, MapProjectionKind kind, double lat, double lon, double altitude,
            bool texture)
{
    World w;
    w.modes.setProjection(kind);
    w.view.setCentre(lat, lon);
    w.view.setAltitudeValue(int(altitude * 90000));
    if (texture) w.modes.setTextureShown(true);
    w.modes.updateDetailLayers();
    w.view.renderToImage();  // loads tiles, warms fonts
    QImage img(w.view.size(), QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        double nudge = (i++ % 2) ? 0.001 : -0.001;
        w.view.setCentre(lat + nudge, lon + nudge);
        QPainter p(&img);
        w.view.render(&p);
        benchmark::DoNotOptimize(img.bits());
    }
    state.counters["tiles"] = w.modes.loadedTileCount();
    state.counters["land_ms"] = w.view.lastBaseMilliseconds();
}

// Every kind of location of the shipped database on the map, drawn as the window
// draws them (each record's "drawn" flag). `thinned`: labels that would cover another
// (or a grid label) are left out; otherwise every label is drawn, one over the other.
struct LocationsHost : MapHost {
    std::vector<LocationMark> marks;
    std::vector<bool> wantedLocationClasses() const override { return std::vector<bool>(LocationClassCount, true); }
    std::vector<LocationMark> readLocations() override { return marks; }
};

void RedrawWithLocations(benchmark::State& state, MapProjectionKind kind, double lat, double lon, double altitude,
                         bool thinned)
{
    RecordingPrompts prompts;
    PassageWorkspace ws{&prompts};
    MapView view;
    LocationsHost host;
    const LocationLoad db = LoadLocations((QStringLiteral(TSR2_SHARE_DIR) + QStringLiteral("/loc2.bin")).toStdString());
    for (std::size_t i = 0; i < db.records.size(); ++i) {
        const Location& l = db.records[i];
        if (!l.IsSound()) continue;
        host.marks.push_back({int(i), l.WPType, l.Lat, l.Lon, QString::fromLatin1(l.Name.c_str()), l.Display_Flag == 1,
                              LocationLabelRank(l)});
    }
    MapModes modes{&view, nullptr, &ws, &host};
    view.resize(1200, 800);
    modes.setColours(MapColours{});
    modes.startUp(QStringLiteral(TSR2_SHARE_DIR));
    modes.setGridShown(true);
    modes.setProjection(kind);
    view.setCentre(lat, lon);
    view.setAltitudeValue(int(altitude * 90000));
    modes.updateDetailLayers();
    modes.showLocations(MapModes::LocationSender::Button, false);
    for (int i = 0; i < view.layerCount(); ++i)
        if (view.layerAt(i)->thinsTitles()) view.layerAt(i)->setThinsTitles(thinned);
    view.renderToImage();
    QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        double nudge = (i++ % 2) ? 0.001 : -0.001;
        view.setCentre(lat + nudge, lon + nudge);
        QPainter p(&img);
        view.render(&p);
        benchmark::DoNotOptimize(img.bits());
    }
    state.counters["locations"] = modes.locationLayers().drawnCount();
    state.counters["labels"] = thinned ? double(view.placedTitles().size()) : double(modes.locationLayers().drawnCount());
}

}  // namespace

BENCHMARK_CAPTURE(Redraw, spherical_world, MapProjectionKind::Spherical, 20, -30, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, mercator_world, MapProjectionKind::Mercator, 0, -30, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, cartesian_world, MapProjectionKind::Cartesian, 0, -30, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, spherical_zoomed_1_5, MapProjectionKind::Spherical, 45, -5, 1.5, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, spherical_channel_0_15, MapProjectionKind::Spherical, 50, -2, 0.15, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, mercator_caribbean_0_8, MapProjectionKind::Mercator, 16, -68, 0.8, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, cartesian_norway_1_0, MapProjectionKind::Cartesian, 62, 8, 1.0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, spherical_texture, MapProjectionKind::Spherical, 20, -30, 0, true)->Unit(benchmark::kMillisecond);
// The location layer on its own: every label drawn against labels thinned to those that
// fit (whole world; the crowded Caribbean and European coasts).
BENCHMARK_CAPTURE(RedrawWithLocations, mercator_world_all_labels, MapProjectionKind::Mercator, 0, -30, 0, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawWithLocations, mercator_world_thinned, MapProjectionKind::Mercator, 0, -30, 0, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawWithLocations, mercator_caribbean_all_labels, MapProjectionKind::Mercator, 16, -68, 0.8, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawWithLocations, mercator_caribbean_thinned, MapProjectionKind::Mercator, 16, -68, 0.8, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawWithLocations, spherical_channel_all_labels, MapProjectionKind::Spherical, 50, -2, 0.15, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawWithLocations, spherical_channel_thinned, MapProjectionKind::Spherical, 50, -2, 0.15, true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
