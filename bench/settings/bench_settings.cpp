// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store reads and writes through a checked private copy of the file;
// what one read, one write and the start-up record cost with a full settings file.
#include "settings/Settings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

struct SettingsFile {
    std::filesystem::path dir;
    SettingsFile()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tsr2-bench-settings-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        tsr2::SetSettingsFile((dir / "TSR.ini").string());
        tsr2::SettingsRecord r;
        tsr2::LoadSettings(r);
        tsr2::SaveSettings(r);  // every start-up value stored, as after the first run
    }
    ~SettingsFile()
    {
        tsr2::SetSettingsFile("");
        std::filesystem::remove_all(dir);
    }
};

void BM_ReadOneValue(benchmark::State& state)
{
    SettingsFile file;
    for (auto _ : state) benchmark::DoNotOptimize(tsr2::ReadInteger("GCResolution", 1));
}
BENCHMARK(BM_ReadOneValue)->Unit(benchmark::kMicrosecond);

void BM_WriteOneValue(benchmark::State& state)
{
    SettingsFile file;
    int month = 1;
    for (auto _ : state) benchmark::DoNotOptimize(tsr2::WriteInteger("Month", month = month % 12 + 1));
}
BENCHMARK(BM_WriteOneValue)->Unit(benchmark::kMicrosecond);

void BM_LoadStartUpRecord(benchmark::State& state)
{
    SettingsFile file;
    tsr2::SettingsRecord r;
    for (auto _ : state) tsr2::LoadSettings(r);
}
BENCHMARK(BM_LoadStartUpRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
