// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The weather drawing units on their own: building and classifying the thematic
// map, repainting the whole-world view with the wind overlay at the densest zoom
// the overlay allows, and one cursor read-out (cell, roses, magnetic variation, texts).
#include "app/CursorReadout.h"
#include "app/MainWindow.h"
#include "map/MapModes.h"
#include "map/MapView.h"
#include "map/ThematicMap.h"
#include "map/WeatherOverlays.h"
#include "settings/Settings.h"
#include "passage/Passage.h"

#include <QLabel>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tsr2;

namespace {

QString Share() { return QStringLiteral(TSR2_SHARE_DIR) + QLatin1Char('/'); }

void ThematicBuild(benchmark::State& state, int code)
{
    MapView view;
    view.resize(1200, 800);
    ThematicMap map(&view, Share(), (Share() + QStringLiteral("Pilot Chart Data/")).toStdString());
    map.build(code, 1);  // loads the layer file and maps the month once
    int month = 1;
    for (auto _ : state) {
        month = month % 12 + 1;
        map.build(code, month);
        benchmark::DoNotOptimize(map.classes().upperLimits.data());
    }
    state.counters["cells"] = double(map.values().size());
}

struct OverlayHost : MapHost {
    WeatherOverlays* overlays = nullptr;
    void drawOverlays(QPainter& p, MapView& v) override { overlays->draw(p, v); }
};

// A repaint of the map with the wind overlay. `fresh`: the view moves a hair every
// time, so the land and the overlay are both drawn again; otherwise the repaint
// reuses both pictures (rubber band, hover, report updates).
void WindOverlayRepaint(benchmark::State& state, MapProjectionKind kind, int resolution, double ppd, bool fresh,
                        bool roses)
{
    SetPilotChartFolder((Share() + QStringLiteral("Pilot Chart Data/")).toStdString());
    RecordingPrompts prompts;
    PassageWorkspace ws{&prompts};
    MapView view;
    WeatherOverlays overlays;
    overlays.windShown = resolution != 0;  // 0: the same repaint without the overlay
    overlays.options = [resolution, roses]() {
        WeatherOverlayOptions o;
        o.resolution = resolution;
        o.windRoses = roses;
        return o;
    };
    OverlayHost host;
    host.overlays = &overlays;
    MapModes modes{&view, nullptr, &ws, &host};
    view.resize(1200, 800);
    modes.setColours(MapColours{});
    modes.startUp(Share());
    modes.setProjection(kind);
    view.setCentre(kind == MapProjectionKind::Spherical ? 30 : 0, -40);
    if (ppd > 0) view.setPixelsPerDegree(ppd);
    else view.setAltitudeValue(0);
    QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&img);
        view.render(&p);
    }
    int i = 0;
    int reused = 0;
    for (auto _ : state) {
        if (fresh) {
            const double nudge = (i++ % 2) ? 0.001 : -0.001;
            view.setCentre(view.centreLatitude() + nudge, view.centreLongitude());
        }
        QPainter p(&img);
        view.render(&p);
        reused += overlays.lastDrawReused();
        benchmark::DoNotOptimize(img.bits());
    }
    state.counters["reused"] = reused;
    state.counters["cells"] = overlays.lastOutcome().windCells;
    state.counters["px_per_deg"] = overlays.lastOutcome().pixelsPerDegree;
}

void MouseMoveReadout(benchmark::State& state, bool roses)
{
    SetPilotChartFolder((Share() + QStringLiteral("Pilot Chart Data/")).toStdString());
    Settings.DataResolution = 1;
    Settings.DisplayWindRose = Settings.DisplayCurrentRose = roses;
    MapView view;
    view.resize(1200, 800);
    QWidget panelHost;
    app::WeatherPanel panel;
    auto label = [&panelHost]() { return new QLabel(&panelHost); };
    panel.windRoseCaption = label();
    panel.windRosePicture = label();
    panel.windRosePicture->setFixedSize(100, 100);
    panel.windWeighted = label();
    panel.windHighest = label();
    panel.currentRoseCaption = label();
    panel.currentRosePicture = label();
    panel.currentRosePicture->setFixedSize(100, 100);
    panel.currentWeighted = label();
    panel.currentHighest = label();
    for (int k = 0; k < 9; ++k) panel.values << label();
    QLabel position, variation;
    app::CursorReadout readout(&view, nullptr, nullptr, panel, &position, &variation,
                               (Share() + QStringLiteral("WMM.COF")).toStdString());
    readout.month = []() { return 1; };
    readout.magVarDate = []() { return QDate(2026, 6, 1); };
    MapMouseEvent e;
    e.onGlobe = true;
    e.pixel = QPoint(600, 400);
    int i = 0;
    for (auto _ : state) {
        // A new cell on every move, across the North Atlantic trades.
        e.lat = 15.5 + (i % 20);
        e.lon = -50.5 + (i / 20 % 20);
        ++i;
        readout.mouseMoved(e);
        benchmark::DoNotOptimize(position.text().size());
    }
}

}  // namespace

BENCHMARK_CAPTURE(ThematicBuild, sea_temperature, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ThematicBuild, mean_wind, 1)->Unit(benchmark::kMillisecond);
// The whole world: the 1-degree overlay is disabled there, the 5-degree one is the densest
// allowed. "fresh": land and overlay drawn again on every repaint; "kept": both reused.
BENCHMARK_CAPTURE(WindOverlayRepaint, spherical_world_no_overlay, MapProjectionKind::Spherical, 0, 0.0, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindOverlayRepaint, spherical_world_5deg_fresh, MapProjectionKind::Spherical, 5, 0.0, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindOverlayRepaint, spherical_world_5deg_kept, MapProjectionKind::Spherical, 5, 0.0, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindOverlayRepaint, cartesian_world_5deg_fresh, MapProjectionKind::Cartesian, 5, 0.0, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindOverlayRepaint, mercator_world_5deg_fresh, MapProjectionKind::Mercator, 5, 0.0, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindOverlayRepaint, cartesian_world_5deg_arrows_fresh, MapProjectionKind::Cartesian, 5, 0.0, true,
                  false)
    ->Unit(benchmark::kMillisecond);
// 1-degree data at its lowest zoom (10 px per degree: circles only) and at the lowest zoom
// with full roses (25 px per degree).
BENCHMARK_CAPTURE(WindOverlayRepaint, cartesian_1deg_10px_fresh, MapProjectionKind::Cartesian, 1, 10.0, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WindOverlayRepaint, cartesian_1deg_25px_fresh, MapProjectionKind::Cartesian, 1, 25.0, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MouseMoveReadout, roses, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MouseMoveReadout, vector_lines, false)->Unit(benchmark::kMicrosecond);
