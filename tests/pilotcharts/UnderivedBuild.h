// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The pilot charts built once per test run without the wind-driven drift, to compare
// with the shipped ones: what the recipe gives before "no current" cells are filled.
#pragma once

#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace tsr2::test {

inline std::filesystem::path UnderivedFolder()
{
    return std::filesystem::temp_directory_path() / ("tsr2-underived-" + std::to_string(getpid()));
}

inline const std::filesystem::path& UnderivedBuild()
{
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = UnderivedFolder();
        std::filesystem::create_directories(d);
        const auto r = RunCommand(std::string(TSR2_PILOTCHART_BUILDER) + " '" + TSR2_SOURCE_DIR + "/data/climatology' '" +
                                  d.string() + "' --no-derived-currents");
        EXPECT_EQ(r.status, 0) << r.out;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(UnderivedFolder(), ec);
        });
        return d;
    }();
    return dir;
}

}  // namespace tsr2::test
