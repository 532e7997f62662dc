// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The data builder meets damaged sources with a message naming the file and
// leaves the files of an earlier build untouched.
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

tsr2::test::RunResult RunBuilder(const fs::path& src, const fs::path& out)
{
    return tsr2::test::RunCommand(std::string(TSR2_PILOTCHART_BUILDER) + " '" + src.string() + "' '" + out.string() + "'");
}

std::string ReadAll(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

}  // namespace

TEST(PilotChartBuilder, DamagedSourceFailsCleanly)
{
    // The process id in the folder name keeps concurrent runs apart, and removing the folder first
    // clears what an interrupted run left behind.
    const fs::path dir = fs::temp_directory_path() / ("tsr2_pch_builder_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path src = dir / "src", out = dir / "out";
    fs::create_directories(src);
    fs::create_directories(out);
    // Each real source file is linked rather than copied, so that one case can swap a single file
    // for a damaged copy while the others stay the real data.
    for (const auto& e : fs::directory_iterator(fs::path(TSR2_SOURCE_DIR) / "data/climatology"))
        fs::create_symlink(e.path(), src / e.path().filename());
    // This marker stands for the output of an earlier build, and every case checks that it
    // survives the failed run unchanged.
    std::ofstream(out / "0101.pch") << "earlier build";

    // Each case cuts one source file down to its first keepBytes bytes, so a keepBytes of 0 gives
    // an empty file.
    struct Case {
        const char* file;
        std::size_t keepBytes;  // of the real file
    } cases[] = {{"wind03.gz", 150000}, {"current11.gz", 1000}, {"seasurfacetemperature.gz", 0},
                 {"coads_climatology.cdf", 4096}};
    for (const Case& c : cases) {
        const fs::path real = fs::path(TSR2_SOURCE_DIR) / "data/climatology" / c.file;
        // The link is removed first because writing through it would truncate the real data file
        // it points to.
        fs::remove(src / c.file);
        std::ofstream(src / c.file, std::ios::binary) << ReadAll(real).substr(0, c.keepBytes);
        const auto r = RunBuilder(src, out);
        EXPECT_EQ(r.status, 1) << c.file << ": " << r.out;
        EXPECT_NE(r.out.find(c.file), std::string::npos) << r.out;
        EXPECT_EQ(ReadAll(out / "0101.pch"), "earlier build") << c.file;
        // Only 0101.pch may remain in the output folder, so any extra entry is something the
        // failed build left there.
        int files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(out)) ++files;
        EXPECT_EQ(files, 1) << c.file << ": temporary or partial files left behind";
        // Putting the link back means the next case damages only its own file.
        fs::remove(src / c.file);
        fs::create_symlink(real, src / c.file);
    }
    fs::remove_all(dir);
}
