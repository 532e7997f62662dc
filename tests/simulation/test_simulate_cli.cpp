// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 simulate as a script sees it: output, settings and exit codes, on synthetic
// pilot charts in a folder of its own.
#include "settings/Settings.h"
#include "passage/PassageFile.h"
#include "passage/VesselProfile.h"
#include "tests/simulation/ChartFixture.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace tsr2 {
namespace {

using test::ChartFolder;
using test::Grid1;
using test::Grid5;
using test::LandCell;
using test::RunTsr2;
using test::SeaCell;

// The tsr2 command is run as a child process against synthetic charts and a settings file in a
// private ChartFolder, and its text, JSON and exit codes are checked. SetUp writes January 1- and
// 5-degree grids of sea with one land cell, plus a uniform March chart, and exports environment
// variables so the child finds that folder and settings file. Write builds a passage with the
// default vessel, saves it as TR2 and returns its path quoted for the shell. No chart is written
// for June, so that month fails on purpose.
class SimulateCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The same position is made land in both grids; land in the 1-degree grid alone would let
        // the simulation take the 5-degree cell there.
        Grid1 g(SeaCell(0, 10));
        g.At(10.5, 10.5) = LandCell();
        Grid5 g5(SeaCell(0, 10));
        g5.At(10.5, 10.5) = LandCell();
        charts.Write(1, g);
        charts.Write(1, g5);
        // Used by the test that reads Month 3 from the settings file.
        charts.WriteUniform(3, SeaCell(0, 15));
        // The third argument 1 overwrites any value already set. SetSettingsFile points this
        // process's WriteInteger at the file the child reads.
        setenv("TSR2_DATA_DIR", charts.Root().c_str(), 1);
        config = charts.Root() + "settings.ini";
        setenv("TSR2_CONFIG", config.c_str(), 1);
        SetSettingsFile(config);
    }

    std::string Write(const std::string& name, std::vector<std::pair<double, double>> points,
                      SerialDateTime departure = 0)
    {
        PassageData p;
        SetDefaultVesselProfile(p.Profile);
        for (auto [lat, lon] : points) {
            PassagePoint w;
            w.Lat = lat;
            w.Lon = lon;
            // Every waypoint carries 1 March 2024. Only the first gets a date type, and only when
            // a departure is given, so otherwise the month comes from --month or the settings.
            w.Date = EncodeDate(2024, 3, 1);
            p.Waypoints.push_back(w);
        }
        if (departure != 0) {
            p.Waypoints.front().DateType = DT_Departure;
            p.Waypoints.front().Date = departure;
        }
        RenumberWaypoints(p);
        p.SyncCount();
        const std::string path = charts.Root() + name;
        std::string error;
        EXPECT_TRUE(WriteTR2File(path, p, error)) << error;
        // Single quotes keep names with spaces, such as "Two legs.tr2", as one shell word.
        return "'" + path + "'";
    }

    ChartFolder charts;
    std::string config;
};

TEST_F(SimulateCommand, PrintsTheInstantReportWithAHeader)
{
    // Along 0.5 N from 0.5 E to 10.5 E, south of the land cell at 10.5 N.
    const auto file = Write("Equator.tr2", {{0.5, 0.5}, {0.5, 10.5}});
    const auto r = RunTsr2("simulate " + file + " --month 1");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* text : {"Equator", "NoName", "January pilot charts", "Great Circle Distance:", "Elapsed Time:",
                             "Average Percent Gales:", " NM", " Kts"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
}

TEST_F(SimulateCommand, LegsNoonAndJson)
{
    // Departs 10 January 2024 at 06:00 (0.25 of a day), so the first noon falls six hours later on
    // the same date.
    const auto file = Write("Two legs.tr2", {{0.5, 0.5}, {0.5, 5.5}, {0.5, 9.5}}, EncodeDate(2024, 1, 10) + 0.25);
    const auto legs = RunTsr2("simulate " + file + " --legs --noon");
    ASSERT_EQ(legs.status, 0) << legs.out;
    EXPECT_NE(legs.out.find("WP1-WP2"), std::string::npos) << legs.out;
    EXPECT_NE(legs.out.find("WP2-WP3"), std::string::npos);
    EXPECT_NE(legs.out.find("Close Reach"), std::string::npos);
    EXPECT_NE(legs.out.find("Predicted noon positions"), std::string::npos);
    EXPECT_NE(legs.out.find("2024-01-10 12:00"), std::string::npos);
    EXPECT_NE(legs.out.find("Departure  2024-01-10 06:00"), std::string::npos);

    const auto json = RunTsr2("simulate " + file + " --json --legs --noon");
    ASSERT_EQ(json.status, 0) << json.out;
    for (const char* key : {"\"report\"", "\"legs\"", "\"noon\"", "\"mode\": \"date\"", "\"Great Circle Distance\""})
        EXPECT_NE(json.out.find(key), std::string::npos) << key;
}

TEST_F(SimulateCommand, FollowsTheUsersUnitsAndMonth)
{
    // Written to the file the child reads, so the command reports in KM and uses the March charts
    // without --month.
    ASSERT_TRUE(WriteInteger("DistanceUnits", 1));
    ASSERT_TRUE(WriteInteger("Month", 3));
    const auto file = Write("Equator.tr2", {{0.5, 0.5}, {0.5, 10.5}});
    const auto r = RunTsr2("simulate " + file);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(" KM"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("March pilot charts"), std::string::npos) << r.out;

    // --config names another settings file: back to nautical miles.
    const std::string other = charts.Root() + "other.ini";
    // An empty file leaves every setting at its default; --month is still passed so the run does
    // not depend on the default month.
    std::ofstream(other) << "";
    const auto o = RunTsr2("simulate " + file + " --config '" + other + "' --month 1");
    ASSERT_EQ(o.status, 0) << o.out;
    EXPECT_NE(o.out.find(" NM"), std::string::npos) << o.out;
}

TEST_F(SimulateCommand, FailuresExitNonZeroWithTheMessage)
{
    // also defaults to empty, and find("") returns 0, so the second text check passes for cases
    // that leave it unset.
    struct Case {
        std::string args;
        int status;
        std::string text;
        std::string also = "";
    };
    // Runs east along 10.5 N from 9.5 E to 11.5 E, straight through the land cell.
    const auto land = Write("Land.tr2", {{10.5, 9.5}, {10.5, 11.5}});
    const auto same = Write("Same.tr2", {{1, 1}, {1, 1}});
    const auto one = Write("One.tr2", {{1, 1}});
    // Exit status 2 marks argument errors (a month of 13, no passage given); 1 marks a passage or
    // data that cannot be sailed. On the command's output the land message uses "\n" where the
    // simulator returns "\n\r".
    const Case cases[] = {
        {"simulate " + land + " --month 1", 1, "No valid Pilot Chart data for point 10\u00B0 30.",
         "' E\nPlease move this portion of the passage further away from land prior to rerunning the report\n"},
        {"simulate " + same + " --month 1", 1, "Waypoints 1 and 2 are at the exact same location."},
        {"simulate " + one + " --month 1", 1, "Passage must have at least two waypoints in it."},
        {"simulate '" + charts.Root() + "missing.tr2'", 1, "File does not exist."},
        {"simulate " + land + " --month 13", 2, "--month"},
        {"simulate " + land + " --month 6", 1, "0106.pch"},  // no data file for June
        {"simulate", 2, "missing PASSAGE"},
    };
    for (const Case& c : cases) {
        const auto r = RunTsr2(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.also), std::string::npos) << c.args << "\n" << r.out;
    }
}

// A damaged chart cell (300 % wind from the north, a sea at 320 F) is never sailed:
// it reads as no data, the simulation falls back to the 5-degree grid there, and the
// command says once which file and cell are damaged, however often it reads it.
TEST_F(SimulateCommand, DamagedCellsAreSaidOnceAndReadAsNoData)
{
    // This replaces the January 1-degree grid from SetUp; the 5-degree grid written there is kept.
    // Raw values are hundredths: 30000 is reported as 300.00 % and 32000 as 320.00 F.
    Grid1 g(SeaCell(0, 10));
    g.At(0.5, 3.5).WindFrequency[0] = 30000;
    g.At(0.5, 5.5).SeaTemperature = 32000;
    charts.Write(1, g);
    // Out and back, so each damaged cell is read more than once, yet each warning must appear only
    // once.
    const auto file = Write("Damaged.tr2", {{0.5, 0.5}, {0.5, 8.5}, {0.5, 0.5}});
    const auto r = RunTsr2("simulate " + file + " --month 1 --legs");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* problem : {"the wind frequency from N is 300.00 %", "the sea temperature is 320.00 F"}) {
        const auto at = r.out.find(problem);
        ASSERT_NE(at, std::string::npos) << problem << "\n" << r.out;
        EXPECT_EQ(r.out.find(problem, at + 1), std::string::npos) << "said twice:\n" << r.out;
        // Cuts out the whole line holding the match. When the match is on the first line, rfind
        // returns npos and npos + 1 wraps to 0.
        const std::string line = r.out.substr(r.out.rfind('\n', at) + 1, r.out.find('\n', at) - r.out.rfind('\n', at) - 1);
        EXPECT_EQ(line.rfind("tsr2: warning: Pilot chart data file \"", 0), 0u) << line;
        EXPECT_NE(line.find("0101.pch\" is damaged at the cell around 0.5\u00B0 N"), std::string::npos) << line;
    }
}

// Positions no chart shows (a damaged file; the writer refuses them): the reader
// refuses the file naming the waypoint and the range, neither hanging nor crashing.
TEST_F(SimulateCommand, HugeLongitudesAreRefusedByTheReader)
{
    // The passage is built by hand and saved with EncodeTR2, not through Write and WriteTR2File.
    PassageData p;
    SetDefaultVesselProfile(p.Profile);
    p.Waypoints.resize(3);
    for (int i = 0; i < 3; ++i) {
        p.Waypoints[static_cast<std::size_t>(i)].Lat = 0.5 + i;
        p.Waypoints[static_cast<std::size_t>(i)].Lon = 1e30;
    }
    RenumberWaypoints(p);
    p.SyncCount();
    const std::string path = charts.Root() + "Far.tr2";
    std::ofstream(path, std::ios::binary) << EncodeTR2(p, "");
    // RunCommand is used so that timeout can bound the run; a hang then ends with timeout's own
    // status instead of stalling the suite.
    const auto r = test::RunCommand("timeout 60 " + std::string(TSR2_BINARY) + " simulate '" + path +
                                    "' --month 1 --legs --noon");
    EXPECT_EQ(r.status, 1) << r.out;
    // The reader stops at the first bad waypoint, so only waypoint 1 is named.
    EXPECT_NE(r.out.find("Waypoint 1: Longitude must be between -360 and 360 degrees (got 1e+30)"), std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace tsr2
