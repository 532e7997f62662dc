// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Plausibility of the shipped sample passages sailed through the shipped pilot charts.
// The climatology is real, so the checks are ranges a sailor would accept, not values.
#include "climate/InstantReport.h"
#include "passage/PassageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace tsr2 {
namespace {

namespace fs = std::filesystem;

// Each shipped sample passage is loaded, sailed through the shipped pilot charts, and its totals
// from ComputeInstantReportTotals are checked against broad ranges. The fixture skips every test
// when the data are absent, then builds one chart source and one simulator that each test reuses
// for all samples. Load reads a passage and reports the reader's error without stopping the test.
// Further tests vary the great-circle and data resolution, run every month in month mode, and sail
// a route across land to check the error text.
const std::string kShare = std::string(TSR2_SHARE_DIR) + "/";

// The error_code overload makes a missing folder yield an empty list instead of throwing. Sorting
// gives a stable order between runs. The extension test is case-sensitive, so ".tr2" files are not
// picked up.
std::vector<std::string> SampleFiles()
{
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(kShare + "Sample Passages", ec))
        if (e.path().extension() == ".TR2") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class SamplePassages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only one chart file is tested for existence before the source is built.
        if (!fs::exists(kShare + "Pilot Chart Data/0101.pch") || SampleFiles().empty())
            GTEST_SKIP() << "pilot chart data or sample passages not built";
        source = MakePilotChartSource(kShare + "Pilot Chart Data/");
        // The simulator is given a reference to *source. source is declared before sim, so it is
        // destroyed after sim.
        sim = std::make_unique<PassageSimulator>(*source);
    }
    std::unique_ptr<PassageData> Load(const std::string& path)
    {
        std::string error;
        // EXPECT rather than ASSERT lets the helper return the null pointer, so the caller's
        // ASSERT_TRUE stops the test.
        auto p = ReadPassageFile(path, error, nullptr, kShare, NowDateTime());
        EXPECT_TRUE(p) << error;
        return p;
    }

    std::unique_ptr<CellSource> source;
    std::unique_ptr<PassageSimulator> sim;
    SimulationSettings settings;  // the defaults: medium accuracy, 1-degree data, currents
};

TEST_F(SamplePassages, SailAtBelievableSpeedsAndConditions)
{
    for (const auto& path : SampleFiles()) {
        SCOPED_TRACE(path);
        const auto p = Load(path);
        ASSERT_TRUE(p);
        ASSERT_EQ(sim->SimulatePassage(*p, settings), "");
        const auto t = ComputeInstantReportTotals(sim->Points(), p->Profile.FuelRate, true);
        // Rhumb line against great circle and distance travelled against great circle get small
        // slacks for rounding only.
        EXPECT_GT(t.GreatCircleDistance, 300);
        EXPECT_GE(t.RhumblineDistance, t.GreatCircleDistance - 0.01);
        EXPECT_GE(t.DistanceTraveled, t.GreatCircleDistance - 0.5);  // segments follow the great circle
        EXPECT_GT(t.AverageBoatSpeed, 2.5);
        EXPECT_LT(t.AverageBoatSpeed, 12);
        // Elapsed time includes waits in port, so it is never below sailing time.
        EXPECT_GE(t.ElapsedTime, t.SailingTime - 1e-9);
        EXPECT_GT(t.AverageWindSpeed, 4);
        EXPECT_LT(t.AverageWindSpeed, 30);
        EXPECT_GT(t.AverageSeaTemperature, 45);
        EXPECT_LT(t.AverageSeaTemperature, 90);
        EXPECT_GE(t.AverageCalms, 0);
        EXPECT_LT(t.AverageGales, 15);
        // Every sample has a departure date: about one noon position a day under way
        // (none while waiting in port).
        ASSERT_TRUE(sim->DateMode());
        const double noons = static_cast<double>(sim->AllNoonPositions().size());
        // Sailing time is in days, so about one noon per day, within two.
        EXPECT_NEAR(noons, t.SailingTime, 2);
        // A fractional part of exactly 0.5 in the serial date-time is 12:00.
        for (const auto& n : sim->AllNoonPositions()) EXPECT_DOUBLE_EQ(n.DateTime - std::floor(n.DateTime), 0.5);
    }
}

TEST_F(SamplePassages, AccuracyAndResolutionChangeLittle)
{
    for (const auto& path : SampleFiles()) {
        SCOPED_TRACE(path);
        const auto p = Load(path);
        ASSERT_TRUE(p);
        std::vector<double> times;
        // Four runs per sample: great-circle setting 0 or 2, each with 1- or 5-degree data. The
        // spread of sailing times must stay under 35 %.
        for (int gc : {0, 2}) {
            for (int res : {1, 5}) {
                settings.GCResolution = gc;
                settings.DataResolution = res;
                ASSERT_EQ(sim->SimulatePassage(*p, settings), "") << gc << " " << res;
                // A fuel rate of 1 is passed because only SailingTime is read.
                times.push_back(ComputeInstantReportTotals(sim->Points(), 1, true).SailingTime);
            }
        }
        const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
        EXPECT_LT(*hi / *lo, 1.35);
    }
}

TEST_F(SamplePassages, EveryMonthCanBeSailedInMonthMode)
{
    const auto p = Load(kShare + "Sample Passages/Canaries to St Lucia.TR2");
    ASSERT_TRUE(p);
    // With no date type on the first waypoint the run uses settings.Month rather than a departure
    // date.
    p->Waypoints.front().DateType = DT_None;
    for (int m = 1; m <= 12; ++m) {
        settings.Month = m;
        ASSERT_EQ(sim->SimulatePassage(*p, settings), "") << m;
        EXPECT_EQ(sim->Month(), m);
        const auto t = ComputeInstantReportTotals(sim->Points(), 1, true);
        EXPECT_GT(t.ElapsedTime, 10) << m;
        EXPECT_LT(t.ElapsedTime, 40) << m;
    }
}

TEST_F(SamplePassages, ACrossingOverLandReportsTheFirstDrySegment)
{
    // Across the Great Plains.
    PassageData p;
    const auto sample = Load(kShare + "Sample Passages/Newport to Bermuda.TR2");
    ASSERT_TRUE(sample);
    // The sample supplies a full vessel profile; only the two waypoints are new.
    p.Profile = sample->Profile;
    PassagePoint a, b;
    a.Lat = 40.0;
    a.Lon = -100.0;
    b.Lat = 35.0;
    b.Lon = -90.0;
    p.Waypoints = {a, b};
    p.SyncCount();
    const auto err = sim->SimulatePassage(p, settings);
    // rfind(..., 0) == 0 is a starts-with test: the error names the first segment whose cell has
    // no data, and its latitude begins with 39 on the way south from 40.
    EXPECT_EQ(err.rfind("No valid Pilot Chart data for point 39", 0), 0u) << err;
    // The simulator returns "\n\r" between the position and the advice.
    EXPECT_NE(err.find("' W\n\rPlease move"), std::string::npos) << err;
}

}  // namespace
}  // namespace tsr2
