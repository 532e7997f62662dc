// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The "Tropical Cyclones" overlay: September's tracks of every year drawn over the
// whole-world view, on their own and as part of a whole repaint of the map (the
// view moved a hair each time, so the land is drawn again too). The goal is a
// repaint under 16 ms.
#include "map/CycloneTrackLayer.h"
#include "map/MapModes.h"
#include "map/MapView.h"
#include "climate/CycloneTracks.h"
#include "passage/Passage.h"

#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tsr2;

namespace {

QString Share() { return QStringLiteral(TSR2_SHARE_DIR) + QLatin1Char('/'); }

const CycloneTracks& Tracks()
{
    static const CycloneTracks tracks =
        CycloneTracks::Load((Share() + QStringLiteral("Tropical Cyclones/tracks.bin")).toStdString());
    return tracks;
}

struct TrackHost : MapHost {
    CycloneTrackLayer* layer = nullptr;
    void drawOverlays(QPainter& p, MapView& v) override
    {
        if (layer) layer->draw(p, v);
    }
};

// `whole`: the map's whole repaint with the overlay (or without it, `layerOn` false);
// otherwise the overlay alone onto an image of the map's size.
void CycloneTrackRepaint(benchmark::State& state, MapProjectionKind kind, bool whole, bool layerOn)
{
    RecordingPrompts prompts;
    PassageWorkspace ws{&prompts};
    MapView view;
    CycloneTrackLayer layer;
    layer.setTracks(&Tracks());
    layer.setMonth(9);
    TrackHost host;
    host.layer = layerOn ? &layer : nullptr;
    MapModes modes{&view, nullptr, &ws, &host};
    view.resize(1200, 800);
    modes.setColours(MapColours{});
    modes.startUp(Share());
    modes.setProjection(kind);
    view.setCentre(kind == MapProjectionKind::Spherical ? 25 : 0, -40);
    view.setAltitudeValue(0);
    QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&img);
        view.render(&p);
    }
    int i = 0;
    for (auto _ : state) {
        if (whole) {
            const double nudge = (i++ % 2) ? 0.001 : -0.001;
            view.setCentre(view.centreLatitude() + nudge, view.centreLongitude());
            QPainter p(&img);
            view.render(&p);
        } else {
            QPainter p(&img);
            layer.draw(p, view);
        }
        benchmark::DoNotOptimize(img.bits());
    }
    state.counters["runs"] = layer.lastOutcome().runs;
    state.counters["stretches"] = layer.lastOutcome().stretches;
}

}  // namespace

BENCHMARK_CAPTURE(CycloneTrackRepaint, mercator_world_layer_only, MapProjectionKind::Mercator, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CycloneTrackRepaint, spherical_world_layer_only, MapProjectionKind::Spherical, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CycloneTrackRepaint, mercator_world_repaint_without, MapProjectionKind::Mercator, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CycloneTrackRepaint, mercator_world_repaint_with, MapProjectionKind::Mercator, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CycloneTrackRepaint, spherical_world_repaint_with, MapProjectionKind::Spherical, true, true)
    ->Unit(benchmark::kMillisecond);
