// Full redraws of the world map: whole globe in each projection, a zoomed-in
// view with detail tiles, and the textured globe. Each iteration moves the view
// a little so the land is projected and drawn again (no cached picture reused).
#include "app/MapModes.h"
#include "app/MapView.h"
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

}  // namespace

BENCHMARK_CAPTURE(Redraw, spherical_world, MapProjectionKind::Spherical, 20, -30, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, mercator_world, MapProjectionKind::Mercator, 0, -30, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, cartesian_world, MapProjectionKind::Cartesian, 0, -30, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, spherical_zoomed_1_5, MapProjectionKind::Spherical, 45, -5, 1.5, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, spherical_channel_0_15, MapProjectionKind::Spherical, 50, -2, 0.15, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, mercator_caribbean_0_8, MapProjectionKind::Mercator, 16, -68, 0.8, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, cartesian_norway_1_0, MapProjectionKind::Cartesian, 62, 8, 1.0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Redraw, spherical_texture, MapProjectionKind::Spherical, 20, -30, 0, true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
