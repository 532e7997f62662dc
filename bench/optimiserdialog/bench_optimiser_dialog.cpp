// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window while the optimiser dialog runs its largest run (20 new waypoints, 50 routes,
// 100 iterations) on the Mid-Atlantic leg of "Bermuda to the Azores" with the program's
// pilot charts, the world map drawn and the population repainted on it. A 1 ms timer on
// the window's thread measures how long the event loop is ever kept from running:
// "longest_stall_ms" is the longest gap between two of its ticks beyond its own period.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "map/MapView.h"
#include "ui/UiPrompts.h"
#include "dialogs/OptimiserDialog.h"
#include "dialogs/ParameterSentence.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"

#include "map/OptimiserMapDrawing.h"

#include <QApplication>
#include <QPainter>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

const std::string kShare = TSR2_SHARE_DIR;

void BM_DialogLargestRunEventLoop(benchmark::State& state)
{
    std::string error;
    auto passage = tsr2::ReadPassageFile(kShare + "/Sample Passages/Bermuda to the Azores.TR2", error, nullptr, kShare, 0);
    if (!passage) {
        state.SkipWithError(error.c_str());
        return;
    }
    tsr2::PassageWorkspace ws;
    ws.AddPassage(std::move(passage));
    tsr2::app::ScriptedPrompts prompts;  // answers No: the passage stays as it was
    tsr2::MapView map;
    map.resize(1024, 700);
    map.loadLayer(QString::fromStdString(kShare + "/Maps/TGWorld.lyr"), QStringLiteral("World"));
    map.setCentre(36, -46);
    map.setPixelsPerDegree(18);
    map.show();

    tsr2::OptimiserDialog::Environment env;
    env.workspace = &ws;
    env.prompts = &prompts;
    env.sources = [] { return tsr2::MakePilotChartSource(kShare + "/Pilot Chart Data/"); };
    env.settings = [] {
        tsr2::SimulationSettings s;
        s.UseCurrents = true;
        s.Month = 5;
        return s;
    };
    env.map = &map;
    tsr2::OptimiserDialog dialog(env);
    map.renderToImage();  // the land is drawn once, before the run
    QCoreApplication::processEvents();
    double longest = 0, longestAt = 0, seconds = 0;
    int generations = 0;
    for (auto _ : state) {
        dialog.prepare(3);
        dialog.show();
        dialog.sentence()->pick(QStringLiteral("newwpcount"), QStringLiteral("20"));
        dialog.sentence()->pick(QStringLiteral("populationcount"), QStringLiteral("50"));
        dialog.sentence()->pick(QStringLiteral("iterations"), QStringLiteral("100"));
        QEventLoop loop;
        QObject::connect(&dialog, &tsr2::OptimiserDialog::runConcluded, &loop, &QEventLoop::quit);
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QElapsedTimer since, run;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (since.isValid() && since.nsecsElapsed() / 1e6 - 1.0 > longest) {
                longest = since.nsecsElapsed() / 1e6 - 1.0;
                longestAt = run.nsecsElapsed() / 1e9;
            }
            since.restart();
        });
        tick.start();
        run.start();
        dialog.okButton()->click();
        loop.exec();
        seconds = run.nsecsElapsed() / 1e9;
        tick.stop();
        generations = dialog.run().optimiser() ? dialog.run().optimiser()->GenerationsDone() : 0;
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["run_s"] = seconds;
    state.counters["longest_stall_at_s"] = longestAt;  // into the run
    state.counters["generations"] = generations;
}
BENCHMARK(BM_DialogLargestRunEventLoop)->Iterations(1)->Unit(benchmark::kSecond);

// One repaint of the map with the largest population (50 routes of 22 points) across the
// Atlantic: the work the window's thread does at most every 50 ms during a run.
void BM_PaintLargestPopulation(benchmark::State& state)
{
    tsr2::MapView map;
    map.resize(1024, 700);
    map.loadLayer(QString::fromStdString(kShare + "/Maps/TGWorld.lyr"), QStringLiteral("World"));
    map.setCentre(36, -46);
    map.setPixelsPerDegree(18);
    tsr2::OptimiserMapDrawing drawing(&map);
    tsr2::OptimiserMapDrawing::Population population(50);
    for (int c = 0; c < 50; ++c)
        for (int k = 0; k < 22; ++k)
            population[static_cast<std::size_t>(c)].emplace_back(35 + 5 * std::sin(k * 0.15) * (c - 25) / 25.0,
                                                                 -55 + 15.0 * k / 21);
    drawing.setPopulation(population);
    QImage image(1024, 700, QImage::Format_ARGB32_Premultiplied);
    map.renderToImage();  // the land once
    for (auto _ : state) {
        QPainter p(&image);
        drawing.draw(p, map);
    }
}
BENCHMARK(BM_PaintLargestPopulation)->Unit(benchmark::kMillisecond);

// The same timer on an idle event loop for as long: what the machine alone costs (other
// processes, the scheduler), to read the figure above against.
void BM_IdleEventLoop(benchmark::State& state)
{
    double longest = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QTimer tick, end;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QElapsedTimer since;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (since.isValid()) longest = std::max(longest, since.nsecsElapsed() / 1e6 - 1.0);
            since.restart();
        });
        end.setSingleShot(true);
        QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
        tick.start();
        end.start(static_cast<int>(state.range(0)));
        loop.exec();
    }
    state.counters["longest_stall_ms"] = longest;
}
BENCHMARK(BM_IdleEventLoop)->Arg(6000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
