// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The cursor read-out's cost per mouse move: a full re-initialisation and one evaluation.
#include "navigation/MagVar.h"

#include <benchmark/benchmark.h>

namespace {

const char* const kCof = TSR2_SOURCE_DIR "/data/magnetic/WMM.COF";

void BM_ReinitialiseAndEvaluate(benchmark::State& state)
{
    tsr2::MagVar model(kCof);
    model.Initialise();
    double lat = -60, lon = -170;
    for (auto _ : state) {
        model.Initialise();
        const auto v = model.Evaluate(lat, lon, 0, 2026.45);
        benchmark::DoNotOptimize(v.declination);
        lat = lat > 60 ? -60 : lat + 0.37;
        lon = lon > 170 ? -170 : lon + 0.53;
    }
}
BENCHMARK(BM_ReinitialiseAndEvaluate);

// For comparison: the evaluation alone, reusing the cached geometry along a parallel.
void BM_EvaluateSameLatitude(benchmark::State& state)
{
    tsr2::MagVar model(kCof);
    model.Initialise();
    double lon = -170;
    for (auto _ : state) {
        const auto v = model.Evaluate(35, lon, 0, 2026.45);
        benchmark::DoNotOptimize(v.declination);
        lon = lon > 170 ? -170 : lon + 0.53;
    }
}
BENCHMARK(BM_EvaluateSameLatitude);

// What re-reading the text file on every move would cost.
void BM_ParseCoefficientFile(benchmark::State& state)
{
    for (auto _ : state) {
        const auto f = tsr2::ReadMagVarCoefficientFile(kCof);
        benchmark::DoNotOptimize(f.lines.data());
    }
}
BENCHMARK(BM_ParseCoefficientFile);

}  // namespace

BENCHMARK_MAIN();
