// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Sample passages simulated on the shipped pilot charts, and report inputs with fixed
// dates and settings, for the report and workbook tests.
#pragma once

#include "climate/PassageSimulator.h"
#include "passage/PassageFile.h"
#include "passage/UserPrompts.h"
#include "reports/ReportBuilders.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace tsr2::test {

// Fonts and the text layout need an application object. It goes when the tests end,
// before static destruction: Qt's font caches are freed with it only while its
// thread storage still exists.
inline void EnsureGuiApplication()
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_reports";
    static char* argv[] = {name, nullptr};
    struct ApplicationEnvironment : ::testing::Environment {
        QGuiApplication* app = nullptr;
        void TearDown() override { delete app; }
    };
    auto* env = new ApplicationEnvironment;
    env->app = new QGuiApplication(argc, argv);
    ::testing::AddGlobalTestEnvironment(env);
}

inline std::string SamplePassagePath(const std::string& name)
{
    return std::string(TSR2_SHARE_DIR) + "/Sample Passages/" + name;
}

// A sample passage simulated with the default settings, January pilot charts when it
// has no departure date. `keep` > 0 keeps only its first records (shorter goldens).
struct SimulatedPassage {
    std::unique_ptr<PassageData> passage;
    std::unique_ptr<PilotChartReader> reader;
    std::unique_ptr<ReaderCellSource> source;
    std::unique_ptr<PassageSimulator> sim;
    std::string error;

    SimulatedPassage(const std::string& sample, int keep = 0, SimulationSettings settings = {})
    {
        RecordingPrompts prompts;
        passage = ReadPassageFile(SamplePassagePath(sample), error, &prompts, std::string(TSR2_SHARE_DIR) + "/", 0);
        if (!passage) return;
        if (keep > 0 && static_cast<int>(passage->Waypoints.size()) > keep) {
            passage->Waypoints.resize(static_cast<std::size_t>(keep));
            passage->SyncCount();
        }
        // Names without the build's folders, so the texts do not depend on where the tree is.
        passage->FileName = std::filesystem::path(passage->FileName).filename().string();
        passage->Profile.FileName = std::filesystem::path(passage->Profile.FileName).filename().string();
        reader = std::make_unique<PilotChartReader>(std::string(TSR2_SHARE_DIR) + "/Pilot Chart Data/");
        source = std::make_unique<ReaderCellSource>(*reader);
        sim = std::make_unique<PassageSimulator>(*source);
        error = sim->SimulatePassage(*passage, settings);
    }

    ReportInputs Inputs(ReportSettings s = {}) const
    {
        ReportInputs in;
        in.Passage = passage.get();
        in.Points = sim->Points();
        in.Settings = s;
        in.Today = EncodeDate(2026, 1, 15);
        return in;
    }
};

}  // namespace tsr2::test
