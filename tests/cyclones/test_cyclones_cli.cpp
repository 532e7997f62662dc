// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 cyclones, and the cyclone risk of tsr2 simulate and tsr2 departures, as a
// script sees them: figures that agree with the files, GeoJSON that GDAL reads, the
// risk "not known" without the climatology, and bad input refused.
#include "climate/CycloneClimatology.h"
#include "climate/CycloneTracks.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

namespace tsr2 {
namespace {

namespace fs = std::filesystem;
using test::RunCommand;
using test::RunTsr2;

// The program's share folder, with a trailing slash so that names can be appended.
const std::string kShare = std::string(TSR2_SHARE_DIR) + "/";
// The path is wrapped in single quotes because it contains spaces and the command line goes
// through a shell.
const std::string kCanaries = "'" + kShare + "Sample Passages/Canaries to St Lucia.TR2'";

// Finds the first `"key": ` at or after from and parses the number after it. The 4 covers the two
// quotes, the colon and the space. It returns NaN when the key is absent, and std::stod throws if
// the value is not a number.
double JsonValue(const std::string& json, const std::string& key, std::size_t from = 0)
{
    const std::size_t at = json.find("\"" + key + "\": ", from);
    if (at == std::string::npos) return std::nan("");
    return std::stod(json.substr(at + key.size() + 4));
}

// Each search restarts one character after the last match, so overlapping occurrences are counted
// too.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(CyclonesCommand, NearGivesTheCellsFigureAtItsCentreAndEveryMonth)
{
    // The same file the command reads, so both figures come from one source.
    const auto clim = CycloneClimatology::Load(kShare + "Tropical Cyclones/climatology.bin");
    // Off the Bahamas, at a cell centre: the per-place count equals the cell's figure.
    const auto r = RunTsr2("cyclones near 25.5 -76.5 --json");
    ASSERT_EQ(r.status, 0) << r.out;
    std::size_t at = 0;
    for (int m = 1; m <= 12; ++m) {
        // Each month's search starts where the previous month's key was found, so the values read
        // below are the first ones after month m's key.
        at = r.out.find("\"month\": " + std::to_string(m) + ",", at);
        ASSERT_NE(at, std::string::npos) << m;
        // At a cell centre the per-place count ("chance") and the cell's figure ("cellChance")
        // must both equal the climatology's chance.
        EXPECT_NEAR(JsonValue(r.out, "chance", at), clim.Chance(m, 25.5, -76.5), 1e-4) << m;
        EXPECT_NEAR(JsonValue(r.out, "cellChance", at), clim.Chance(m, 25.5, -76.5), 1e-4) << m;
    }
    // Guards against the agreement above holding only because every figure is zero.
    EXPECT_GT(clim.Chance(9, 25.5, -76.5), 0.2);
    const auto text = RunTsr2("cyclones near 25.5N 76.5W");
    ASSERT_EQ(text.status, 0) << text.out;
    for (const char* s : {"within 150 NM of", "1968\u20132011 (44 years)", "September", "NHC HURDAT and JTWC best tracks, via Unisys",
                          "1\u00B0 cell: 25\u00B0N\u201326\u00B0N 77\u00B0W\u201376\u00B0W"})
        EXPECT_NE(text.out.find(s), std::string::npos) << s << "\n" << text.out;
    // A wider radius never sees fewer passages.
    const auto wide = RunTsr2("cyclones near 25.5 -76.5 --radius 300 --json");
    ASSERT_EQ(wide.status, 0) << wide.out;
    std::size_t a = 0, b = 0;
    for (int m = 1; m <= 12; ++m) {
        a = r.out.find("\"month\": " + std::to_string(m) + ",", a);
        b = wide.out.find("\"month\": " + std::to_string(m) + ",", b);
        // A and b advance in step, so each comparison is between the same month in both outputs.
        EXPECT_GE(JsonValue(wide.out, "years", b), JsonValue(r.out, "years", a)) << m;
    }
}

TEST(CyclonesCommand, NearOneMonthListsTheStormsWithTheirDates)
{
    const auto r = RunTsr2("cyclones near 25.5 -76.5 --month 9 --json");
    ASSERT_EQ(r.status, 0) << r.out;
    // The first "storms" key in the output holds the count of storms listed.
    const int storms = static_cast<int>(JsonValue(r.out, "storms"));
    EXPECT_GT(storms, 5);
    // One closestNm per listed storm.
    EXPECT_EQ(Count(r.out, "\"closestNm\": "), storms);
    EXPECT_NE(r.out.find("\"stormsNamed\": false"), std::string::npos);
    EXPECT_NE(r.out.find("\"readout\": \"Tropical cyclones: "), std::string::npos);
    // Every listed passage lies in September and came within the radius.
    const std::regex from("\"from\": \"(\\d{4})-(\\d\\d)-\\d\\dT"), closest("\"closestNm\": ([0-9.]+)");
    // A passage may begin in late August and still come within the radius in September, so 08 is
    // accepted as a start month.
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), from); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE((*it)[2] == "09" || (*it)[2] == "08") << (*it)[0];
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), closest); it != std::sregex_iterator(); ++it)
        EXPECT_LE(std::stod((*it)[1]), 150.0);
    const auto text = RunTsr2("cyclones near 25.5 -76.5 --month 9");
    ASSERT_EQ(text.status, 0) << text.out;
    for (const char* s : {"Chance in a year:", "the data carry no names", "atl #", " NM", "Tropical cyclones: "})
        EXPECT_NE(text.out.find(s), std::string::npos) << s << "\n" << text.out;
    // The South Atlantic: nothing at all.
    const auto none = RunTsr2("cyclones near -25 -20 --month 3 --json");
    ASSERT_EQ(none.status, 0) << none.out;
    // The first "years" is the number of years counted over. The per-month "years" follow each
    // month key.
    EXPECT_EQ(JsonValue(none.out, "years"), 44);  // counted over
    EXPECT_EQ(JsonValue(none.out, "years", none.out.find("\"month\": 3,")), 0);
    EXPECT_NE(none.out.find("\"storms\": []"), std::string::npos) << none.out;
}

TEST(CyclonesCommand, TracksOfAMonthAsTextJsonAndGeoJsonThatGdalReads)
{
    const auto tracks = CycloneTracks::Load(kShare + "Tropical Cyclones/tracks.bin");
    std::vector<CycloneTrackRun> runs;
    // The expected number of runs is worked out from the tracks file itself: February with a
    // 15-day margin, South Pacific only.
    tracks.TracksInWindow(2, 15, 1u << static_cast<unsigned>(CycloneBasin::SouthPacific), runs);
    ASSERT_GT(runs.size(), 100u);

    const auto json = RunTsr2("cyclones tracks --month 2 --basin spa --json");
    ASSERT_EQ(json.status, 0) << json.out;
    EXPECT_EQ(JsonValue(json.out, "tracks"), static_cast<double>(runs.size()));
    // The basin is given in upper case here and in lower case above, and both forms must be
    // accepted.
    const auto text = RunTsr2("cyclones tracks --month 2 --basin SPA");
    ASSERT_EQ(text.status, 0) << text.out;
    EXPECT_NE(text.out.find("February \u00B1 15 days, South Pacific"), std::string::npos) << text.out.substr(0, 300);

    // An empty output from command -v means ogrinfo is not on the PATH.
    if (!RunCommand("command -v ogrinfo").out.size()) GTEST_SKIP() << "ogrinfo (GDAL) is not installed (scripts/setup.sh installs it)";
    const fs::path dir = fs::temp_directory_path() / ("tsr2-cyclones-cli-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The name has a space, so it is quoted on every command line that uses it.
    const std::string file = (dir / "spa february.geojson").string();
    const auto written = RunTsr2("cyclones tracks --month 2 --basin spa --geojson '" + file + "'");
    ASSERT_EQ(written.status, 0) << written.out;
    // -so prints only the summary: the feature count and the field types.
    const auto info = RunCommand("ogrinfo -ro -al -so '" + file + "'");
    ASSERT_EQ(info.status, 0) << info.out;
    EXPECT_NE(info.out.find("Feature Count: " + std::to_string(runs.size())), std::string::npos) << info.out;
    for (const char* field : {"basin: String", "peakWindKnots: Integer", "from: ", "states: String"})
        EXPECT_NE(info.out.find(field), std::string::npos) << field << "\n" << info.out;
    // Every feature is a line (cut at the antimeridian) or a point, and all of the South Pacific.
    const auto all = RunCommand("ogrinfo -ro -al -q '" + file + "'");
    ASSERT_EQ(all.status, 0);
    // The two leading spaces keep a MULTILINESTRING from also counting as a LINESTRING. Each run
    // must be exactly one geometry.
    const int lines = Count(all.out, "  LINESTRING (") + Count(all.out, "  MULTILINESTRING (") + Count(all.out, "  POINT (");
    EXPECT_EQ(lines, static_cast<int>(runs.size()));
    EXPECT_GT(Count(all.out, "  MULTILINESTRING ("), 0);  // South Pacific storms cross 180
    EXPECT_EQ(Count(all.out, "basin (String) = spa"), static_cast<int>(runs.size()));
    fs::remove_all(dir);
}

TEST(CyclonesCommand, HelpForEachActionAndBadInputRefused)
{
    // Help for each action must succeed and print the usage.
    for (const char* args : {"cyclones --help", "cyclones near --help", "cyclones tracks --help"}) {
        const auto r = RunTsr2(args);
        EXPECT_EQ(r.status, 0) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("Usage: tsr2 cyclones"), std::string::npos) << args << "\n" << r.out;
    }
    EXPECT_NE(RunTsr2("cyclones near --help").out.find("--radius"), std::string::npos);
    EXPECT_NE(RunTsr2("cyclones tracks --help").out.find("--geojson"), std::string::npos);
    // Usage errors exit with 2: no action, an unknown action, latitude 95, a missing longitude,
    // month 13, radius 5, an unknown basin, month 0 and an empty GeoJSON path.
    for (const char* bad : {"cyclones", "cyclones storms", "cyclones near 95 0", "cyclones near 10", "cyclones near 10 20 --month 13",
                            "cyclones near 10 20 --radius 5", "cyclones tracks --basin sat", "cyclones tracks --month 0",
                            "cyclones tracks --geojson ''"}) {
        const auto r = RunTsr2(bad);
        EXPECT_EQ(r.status, 2) << bad << "\n" << r.out;
    }
    // A file that cannot be written is a run-time failure, with exit status 1, and its message
    // names the path.
    const auto unwritable = RunTsr2("cyclones tracks --month 9 --geojson /nonexistent/folder/x.geojson");
    EXPECT_EQ(unwritable.status, 1) << unwritable.out;
    EXPECT_NE(unwritable.out.find("/nonexistent/folder/x.geojson"), std::string::npos) << unwritable.out;
}

TEST(CyclonesCommand, SimulateAndDeparturesGiveTheRisk)
{
    const auto json = RunTsr2("simulate " + kCanaries + " --json --legs");
    ASSERT_EQ(json.status, 0) << json.out;
    const std::size_t at = json.out.find("\"cycloneRisk\": {\"percent\": ");
    ASSERT_NE(at, std::string::npos) << json.out;
    EXPECT_GE(JsonValue(json.out, "percent", at), 0.0);
    // The JSON states the radius and the years the risk rests on.
    EXPECT_NE(json.out.find("\"radiusNm\": 150, \"firstYear\": 1968, \"lastYear\": 2011"), std::string::npos);
    EXPECT_EQ(Count(json.out, "\"cycloneRiskPercent\": "), 9);  // one per leg
    const auto text = RunTsr2("simulate " + kCanaries);
    ASSERT_EQ(text.status, 0) << text.out;
    // The text form prints the risk with one decimal place, then the radius and the years.
    EXPECT_TRUE(std::regex_search(text.out, std::regex("Cyclone risk: \\d+\\.\\d % \\(a tropical cyclone centre within 150 NM "
                                                       "while under way, 1968\u20132011\\)")))
        << text.out;

    // From 1 June, every 30 days to 31 December, gives 8 departures, ending on 28 December. Each
    // row carries its risk.
    const auto sweep = RunTsr2("departures " + kCanaries +
                               " --from 2027-06-01 --to 2027-12-31 --every 30 --by least-cyclone-risk --best 3 --json");
    ASSERT_EQ(sweep.status, 0) << sweep.out;
    EXPECT_NE(sweep.out.find("\"criterion\": \"least-cyclone-risk\""), std::string::npos);
    EXPECT_EQ(Count(sweep.out, "\"cycloneRiskPercent\": "), 8);
    const auto csv = RunTsr2("departures " + kCanaries + " --from 2027-06-01 --to 2027-06-30 --every 30 --csv");
    ASSERT_EQ(csv.status, 0) << csv.out;
    EXPECT_NE(csv.out.find(",worst_segment_gales_percent,cyclone_risk_percent,error\n"), std::string::npos) << csv.out;
}

// A program folder with everything but the cyclone files.
class WithoutCycloneData : public ::testing::Test {
protected:
    // Every entry of the share folder except Tropical Cyclones is linked into a folder for this
    // process.
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tsr2-no-cyclones-" + std::to_string(getpid()));
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(kShare))
            if (e.path().filename() != "Tropical Cyclones") fs::create_symlink(e.path(), dir / e.path().filename());
    }
    // remove_all removes the links themselves and does not follow them into the share folder.
    void TearDown() override { fs::remove_all(dir); }
    // Prefixed to a shell command so that the program reads its data from the folder built in
    // SetUp.
    std::string Env() const { return "TSR2_DATA_DIR='" + dir.string() + "' "; }
    fs::path dir;
};

TEST_F(WithoutCycloneData, TheRiskIsNotKnownAndCannotRankDepartures)
{
    // The binary is run through the shell directly, so the environment prefix applies to it.
    const std::string tsr2 = std::string(TSR2_BINARY);
    const auto json = RunCommand(Env() + tsr2 + " simulate " + kCanaries + " --json");
    ASSERT_EQ(json.status, 0) << json.out;
    EXPECT_NE(json.out.find("\"cycloneRisk\": null"), std::string::npos) << json.out;
    const auto text = RunCommand(Env() + tsr2 + " simulate " + kCanaries);
    ASSERT_EQ(text.status, 0) << text.out;
    EXPECT_NE(text.out.find("Cyclone risk: not known (Tropical cyclone climatology not found"), std::string::npos) << text.out;
    const auto rank = RunCommand(Env() + tsr2 + " departures " + kCanaries +
                                 " --from 2027-06-01 --to 2027-07-01 --every 30 --by least-cyclone-risk");
    // Ranking by cyclone risk without the climatology is refused with status 1, not a usage error.
    EXPECT_EQ(rank.status, 1) << rank.out;
    EXPECT_NE(rank.out.find("--by least-cyclone-risk needs the tropical cyclone climatology"), std::string::npos) << rank.out;
    const auto sweep = RunCommand(Env() + tsr2 + " departures " + kCanaries + " --from 2027-06-01 --to 2027-07-01 --every 30 --json");
    ASSERT_EQ(sweep.status, 0) << sweep.out;
    // The 1 June and 1 July departures each report a null risk.
    EXPECT_EQ(Count(sweep.out, "\"cycloneRiskPercent\": null"), 2);
    // Near needs the tracks file, and its error names it.
    const auto near = RunCommand(Env() + tsr2 + " cyclones near 20 -60");
    EXPECT_EQ(near.status, 1) << near.out;
    EXPECT_NE(near.out.find("tracks.bin"), std::string::npos) << near.out;
}

TEST_F(WithoutCycloneData, ADamagedClimatologyIsSaidAndTheRiskNotKnown)
{
    fs::create_directories(dir / "Tropical Cyclones");
    // The file is far too short to hold a header.
    std::ofstream(dir / "Tropical Cyclones" / "climatology.bin") << "TSR2CYCC damaged";
    const auto r = RunCommand(Env() + std::string(TSR2_BINARY) + " simulate " + kCanaries + " --json");
    // A damaged climatology does not stop the simulation. It only warns, and the risk becomes
    // null.
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Warning: Tropical cyclone climatology"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("is damaged"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"cycloneRisk\": null"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tsr2
