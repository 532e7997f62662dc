// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 optimise against a synthetic pilot chart folder and a passage written for the test.
#include "passage/PassageFile.h"
#include "tests/optimiser/OptimiserWorld.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tsr2 {
namespace {

using test::RunTsr2;

// Reads the file as raw bytes, so a passage can be compared exactly before and after a run.
std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// One chart folder is built for the whole suite. SetUp then gives each test its own directory
// inside it, holding a settings file, a vessel profile and a three-waypoint passage.
class OptimiseCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Charts exist for month 1 only, which is why every settings.ini here sets Month=1.
        charts_ = new test::ChartFolder;
        // January: the two bands of BandCell (fast north of 1 N, smooth south of it).
        test::Grid1 g1(test::SeaCell(0, 14));
        // Row 0 starts at 90 S, so each cell takes BandCell at its centre. Row 90 (0.5 N) lies
        // south of the line at 1 N, and row 91 (1.5 N) lies north of it.
        for (int row = 0; row < 180; ++row)
            for (int col = 0; col < 360; ++col)
                g1.cells[static_cast<std::size_t>(row * 360 + col)] = test::BandCell(row - 90 + 0.5);
        test::Grid5 g5(test::SeaCell(0, 14));
        for (int row = 0; row < 36; ++row)
            for (int col = 0; col < 72; ++col)
                g5.cells[static_cast<std::size_t>(row * 72 + col)] = test::BandCell(row * 5 - 90 + 2.5);
        charts_->Write(1, g1);
        charts_->Write(1, g5);
        // The 1 overwrites any value already set, so tsr2 runs in this suite read these synthetic
        // charts.
        setenv("TSR2_DATA_DIR", charts_->Root().c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        delete charts_;
        charts_ = nullptr;
    }

    void SetUp() override
    {
        dir_ = charts_->Root() + "case-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::filesystem::create_directories(dir_);
        config_ = dir_ + "settings.ini";
        std::ofstream(config_) << "[General]\nMonth=1\nUseCurrents=0\n";
        passage_ = dir_ + "leg.tr2";
        PassageData p;
        // Leg 2 runs along the equator from 40 W to 30 W. That is 600 NM, all in the force-4 band
        // where the profile makes 5 knots, so it takes 120 hours, the 5.00 days checked below.
        p.Waypoints = {test::Waypoint(5, -50, 1), test::Waypoint(0, -40, 2), test::Waypoint(0, -30, 3)};
        p.SyncCount();
        // The profile of the band world: 5 knots south of the line, 10 north of it.
        p.Profile = test::ForceProfile();
        std::string error;
        // The profile file is written and FileName set before WriteTR2File sees the passage.
        ASSERT_TRUE(WriteVesselProfileFile(dir_ + "force.vp", p.Profile, error)) << error;
        p.Profile.FileName = dir_ + "force.vp";
        ASSERT_TRUE(WriteTR2File(passage_, p, error)) << error;
    }

    std::string Run(const std::string& options, int expected = 0)
    {
        // Fails the test if the exit status differs from expected, and returns the output either
        // way.
        const auto r = RunTsr2("optimise \"" + passage_ + "\" --config \"" + config_ + "\" " + options);
        EXPECT_EQ(r.status, expected) << r.out;
        return r.out;
    }

    static test::ChartFolder* charts_;
    std::string dir_, config_, passage_;
};
test::ChartFolder* OptimiseCommand::charts_ = nullptr;

TEST_F(OptimiseCommand, PrintsResultsAndWritesThePassage)
{
    const std::string before = ReadAll(passage_);
    const std::string out = dir_ + "better.tr2";
    const std::string text =
        Run("--leg 2 --new-waypoints 3 --population 5 --iterations 3 --seed 9 --slider -100 --out \"" + out + "\"");
    EXPECT_NE(text.find("Between waypoints 2 and 3 (600 NM), Minimize the Passage Time and Minimize the Wave Height."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Simulate 6 routes during each of the 3 iterations."), std::string::npos) << text;
    EXPECT_NE(text.find("Non-Optimized Result:  "), std::string::npos);
    EXPECT_NE(text.find("5.00 Days"), std::string::npos) << text;  // 600 NM at 5 knots
    EXPECT_NE(text.find("Optimized Result:"), std::string::npos);
    EXPECT_NE(text.find("25 leg simulations"), std::string::npos) << text;
    EXPECT_NE(text.find("New waypoints (numbered as inserted):\n  3    "), std::string::npos) << text;

    // The new passage: three more waypoints between the old 2 and 3; the input unchanged.
    EXPECT_EQ(ReadAll(passage_), before);
    std::string error;
    auto p = ReadPassageFile(out, error, nullptr, "", 0);
    ASSERT_TRUE(p) << error;
    // The three new waypoints give six, numbered 1 to 6. The old waypoint 2 keeps 40 W, the old 3
    // becomes number 6, and each new one lies strictly between them in longitude.
    ASSERT_EQ(p->Waypoints.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p->Waypoints[static_cast<std::size_t>(i)].WPNum, i + 1);
    EXPECT_EQ(p->Waypoints[1].Lon, -40);
    EXPECT_EQ(p->Waypoints[5].Lon, -30);
    for (int i = 2; i < 5; ++i) {
        EXPECT_GT(p->Waypoints[static_cast<std::size_t>(i)].Lon, -40);
        EXPECT_LT(p->Waypoints[static_cast<std::size_t>(i)].Lon, -30);
    }
}

TEST_F(OptimiseCommand, JsonAndTheSeedRepeatARun)
{
    // Two runs with the same arguments and seed must print identical text.
    const std::string args = "--leg 2 --new-waypoints 2 --population 10 --iterations 4 --param2 gales --max2 "
                             "--slider 100 --seed 31 --json";
    const std::string first = Run(args);
    EXPECT_EQ(Run(args), first);
    EXPECT_NE(first.find("\"simulations\": 51"), std::string::npos) << first;
    EXPECT_NE(first.find("{\"code\": 2, \"name\": \"Gales\", \"direction\": \"Maximize\""), std::string::npos)
        << first;
    EXPECT_NE(first.find("\"reference\": {\"valid\": true"), std::string::npos) << first;
    EXPECT_NE(first.find("\"seed\": 31"), std::string::npos);
    // Maximising the gales with all weight on them leads into the gale band north of 1 N.
    EXPECT_EQ(first.find("\"optimised\": {\"valid\": true, \"score\": null"), std::string::npos);
    EXPECT_NE(first.find("\"number\": 4"), std::string::npos);
}

TEST_F(OptimiseCommand, StoredChoicesAreTheDefaults)
{
    // With no overriding options, the stored choices apply: codes 7 and 4, MinMax1=1 as Maximize
    // and MinMax2=0 as Minimize. PopulationCount=5 gives six routes an iteration.
    std::ofstream(config_) << "[General]\nMonth=1\nUseCurrents=0\nNewWPCount=2\nPopulationCount=5\nIterations=1\n"
                              "OptimizationParameter1=7\nOptimizationParameter2=4\nMinMax1=1\nMinMax2=0\n";
    const std::string text = Run("--leg 2");
    EXPECT_NE(text.find("Maximize the Atmospheric Pressure and Minimize the Sea Temperature."), std::string::npos)
        << text;
    EXPECT_NE(text.find("Insert 2 new waypoints"), std::string::npos) << text;
    EXPECT_NE(text.find("Simulate 6 routes during each of the 1 iterations."), std::string::npos) << text;
}

TEST_F(OptimiseCommand, NoBetterRouteWritesNothing)
{
    // All weight on the wave height: no route is smoother than the leg on the equator.
    const std::string out = dir_ + "worse.tr2";
    // With zero and with three iterations alike, nothing beats the reference. Both passes use the
    // same path, so the second would also catch a file left by the first.
    for (const char* iterations : {"0", "3"}) {
        SCOPED_TRACE(iterations);
        const std::string text = Run(std::string("--leg 2 --population 6 --slider 100 --seed 2 --iterations ") +
                                     iterations + " --out \"" + out + "\"");
        EXPECT_NE(text.find("No better route was found."), std::string::npos) << text;
        EXPECT_NE(text.find("was not written; the passage stays as it was."), std::string::npos) << text;
        EXPECT_EQ(text.find("New waypoints"), std::string::npos) << text;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    const std::string json = Run("--leg 2 --population 6 --slider 100 --seed 2 --iterations 0 --json");
    EXPECT_NE(json.find("\"betterRouteFound\": false"), std::string::npos) << json;
    EXPECT_NE(json.find("\"waypoints\": []"), std::string::npos) << json;
}

// The sample passage of the report: San Francisco to Hawaii, leg 4, on the real charts.
TEST(OptimiseCommandRealData, NeverOffersAWorseRoute)
{
    // The test is skipped, not failed, when the charts or the sample passage are absent.
    const std::string share = TSR2_SHARE_DIR;
    const std::string file = share + "/Sample Passages/San Francisco to Hawaii.TR2";
    if (!std::filesystem::exists(share + "/Pilot Chart Data/0101.pch") || !std::filesystem::exists(file))
        GTEST_SKIP() << "pilot charts or sample passages not built";
    setenv("TSR2_DATA_DIR", share.c_str(), 1);  // the other cases point it at their own charts
    const std::string out = ::testing::TempDir() + "sf-hawaii-optimised.tr2";
    // Cleared first, so a file left by an earlier run cannot satisfy the existence checks.
    std::filesystem::remove(out);
    for (const char* options : {"--population 5 --iterations 5 --seed 2", "--iterations 0 --seed 2"}) {
        SCOPED_TRACE(options);
        const auto r = RunTsr2("optimise \"" + file + "\" --leg 4 --json " + options + " --out \"" + out + "\"");
        ASSERT_EQ(r.status, 0) << r.out;
        const bool better = r.out.find("\"betterRouteFound\": true") != std::string::npos;
        // The number that follows `key` in the output.
        auto number = [&](const std::string& key) {
            // A missing key records a failure and returns 0, letting later checks run. Otherwise
            // stod reads the number starting right after the key.
            const auto at = r.out.find(key);
            EXPECT_NE(at, std::string::npos) << key << "\n" << r.out;
            return at == std::string::npos ? 0.0 : std::stod(r.out.substr(at + key.size()));
        };
        const double reference = number("\"reference\": {\"valid\": true, \"score\": ");
        // A lower score is better. A better route must score below the reference and be written.
        // Otherwise out is null and no file appears.
        if (better) {
            EXPECT_LT(number("\"result\": {\"valid\": true, \"score\": "), reference) << r.out;
            EXPECT_TRUE(std::filesystem::exists(out));
        } else {
            EXPECT_NE(r.out.find("\"out\": null"), std::string::npos) << r.out;
            EXPECT_FALSE(std::filesystem::exists(out));
        }
        std::filesystem::remove(out);
    }
}

TEST_F(OptimiseCommand, BadInput)
{
    struct Case {
        std::string options;
        int status;
        std::string message;
    };
    // Usage errors exit with status 2. Leg 3 is refused because waypoint 3 is the last of three.
    const Case cases[] = {
        {"", 2, "missing --leg"},
        {"--leg 3", 2, "no leg starting at waypoint 3"},
        {"--leg 1 --slider 150", 2, "slider"},
        {"--leg 1 --param1 barometer", 2, "unknown parameter"},
        {"--leg 1 --min1 --max1", 2, "exclude each other"},
        {"--leg 1 --new-waypoints 21", 2, "new-waypoints"},
        {"--leg 1 --out x.gpx", 2, "The Passage must be saved with the .TR2 file extension."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string out = Run(c.options, c.status);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    // A missing passage exits with status 1. It is run directly because Run always passes the
    // passage that SetUp wrote.
    const auto missing = RunTsr2("optimise \"" + dir_ + "none.tr2\" --leg 1 --config \"" + config_ + "\"");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("File does not exist."), std::string::npos);
}

}  // namespace
}  // namespace tsr2
