// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The built pilot chart data: structure of all 24 files, the builder's worked
// examples, well-known climate, and the `tsr2 cell` command on top of it.
#include "climate/CurrentOrigin.h"
#include "climate/PilotChart.h"
#include "tests/pilotcharts/UnderivedBuild.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <fstream>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tsr2::PilotChartCell;
using tsr2::PilotChartReader;

namespace {

const std::string kFolder = std::string(TSR2_SHARE_DIR) + "/Pilot Chart Data/";

double Knots(std::int16_t v) { return v / 100.0; }

}  // namespace

TEST(PilotChartData, AllFilesAreConsistent)
{
    // Every value of the shipped data lies within the ranges the reader checks.
    std::vector<std::string> damaged;
    tsr2::SetPilotChartWarningHandler([&](const tsr2::PilotChartCellWarning& w) { damaged.push_back(w.Message()); });
    PilotChartReader reader(kFolder);
    for (int res : {1, 5}) {
        const int step = res;
        for (int month = 1; month <= 12; ++month) {
            ASSERT_EQ(fs::file_size(reader.FilePath(res, month)),
                      res == 1 ? tsr2::kPilotChart1Size : tsr2::kPilotChart5Size);
            int sea = 0;
            for (int lat = -90; lat < 90; lat += step) {
                for (int lon = -180; lon < 180; lon += step) {
                    const PilotChartCell& c = reader.Read(res, month, lon + step / 2.0, lat + step / 2.0);
                    const std::string where = std::to_string(res) + " deg month " + std::to_string(month) + " at " +
                                              std::to_string(lat) + ", " + std::to_string(lon);
                    // No data in MeanWindSpeed goes with an absent wind rose, and only then.
                    ASSERT_EQ(tsr2::CellHasNoData(c), tsr2::WindRoseAbsent(c)) << where;
                    if (tsr2::CellHasNoData(c)) {
                        ASSERT_EQ(c.GalePercent, 255) << where;
                        continue;
                    }
                    ++sea;
                    int sum = 0;
                    for (int k = 0; k < 8; ++k) {
                        ASSERT_GE(c.WindFrequency[k], 0) << where;
                        ASSERT_GE(c.WindSpeed[k], 0) << where;
                        sum += c.WindFrequency[k];
                    }
                    ASSERT_GE(c.WindCalms, 0) << where;
                    ASSERT_NEAR(sum + 100 * c.WindCalms, 10000, 60) << where;
                    ASSERT_LE(c.GalePercent, 100) << where;
                    ASSERT_TRUE(c.HeavyIcingPercent <= 100 || c.HeavyIcingPercent == 255) << where;
                    ASSERT_TRUE(c.LightIcingPercent <= 100 || c.LightIcingPercent == 255) << where;
                    ASSERT_GT(c.MeanWindSpeed, 0) << where;
                    ASSERT_LT(c.MeanWindSpeed, 4500) << where;
                    ASSERT_TRUE(c.Pressure == 32767 || (c.Pressure >= 9600 && c.Pressure <= 10500)) << where;
                    ASSERT_TRUE(c.SeaTemperature == 32767 || (c.SeaTemperature > 2700 && c.SeaTemperature < 9500)) << where;
                    ASSERT_TRUE(c.AirTemperature == 32767 || (c.AirTemperature > -4000 && c.AirTemperature < 10000)) << where;
                    ASSERT_TRUE(c.DewPoint == 32767 || c.AirTemperature == 32767 || c.DewPoint <= c.AirTemperature) << where;
                    if (res == 1 && !tsr2::CurrentRoseAbsent(c)) {
                        int csum = c.CurrentCalms;
                        for (int k = 0; k < 8; ++k) csum += c.CurrentFrequency[k];
                        ASSERT_NEAR(csum, 10000, 8) << where;
                    }
                }
            }
            // About a third of the globe has wind data at 1 degree (ice varies with the season).
            const int cells = res == 1 ? 180 * 360 : 36 * 72;
            EXPECT_GT(sea, cells / 2) << res << " deg month " << month;
        }
    }
    tsr2::SetPilotChartWarningHandler({});
    EXPECT_TRUE(damaged.empty()) << damaged.size() << " cells, the first: " << damaged.front();
}

TEST(PilotChartData, BuilderWorkedExamples)
{
    PilotChartReader reader(kFolder);
    // January, 15-16 N, 40-39 W: NE trades.
    PilotChartCell c = reader.Read(1, 1, -39.5, 15.5);
    const std::int16_t freq[8] = {0, 4850, 5150, 0, 0, 0, 0, 0}, speed[8] = {0, 1700, 1700, 0, 0, 0, 0, 0};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(c.WindFrequency[k], freq[k]) << k;
        EXPECT_EQ(c.WindSpeed[k], speed[k]) << k;
    }
    EXPECT_EQ(c.WindCalms, 0);
    EXPECT_EQ(c.GalePercent, 0);
    EXPECT_EQ(c.MeanWindSpeed, 1700);
    EXPECT_EQ(c.WaveHeight, 650);
    EXPECT_EQ(c.Pressure, 10161);
    // The recipe leaves the current 100 % calm here ("no current"); under these steady
    // trades the shipped charts hold the wind-driven drift instead (test_derived_currents).
    PilotChartReader recipe(tsr2::test::UnderivedBuild().string() + "/");
    EXPECT_EQ(recipe.Read(1, 1, -39.5, 15.5).CurrentCalms, 10000);
    tsr2::CurrentOrigin origin;
    ASSERT_TRUE(tsr2::ReadCurrentOrigin(reader.FilePath(1, 1), tsr2::PilotChartIndex1(-39.5, 15.5), origin));
    EXPECT_EQ(origin, tsr2::CurrentOrigin::Derived);

    // January, 50-51 N, 31-30 W: westerlies with gales.
    c = reader.Read(1, 1, -30.5, 50.5);
    EXPECT_EQ(c.GalePercent, 18);
    EXPECT_EQ(c.MeanWindSpeed, 2563);
    EXPECT_EQ(c.WaveHeight, 1489);
    EXPECT_EQ(c.Pressure, 10064);

    // January, 30-31 N, 80-79 W: the Gulf Stream's spatial rose.
    c = reader.Read(1, 1, -79.5, 30.5);
    const std::int16_t cfreq[8] = {4722, 3889, 0, 0, 0, 0, 0, 0}, cspeed[8] = {135, 153, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(c.CurrentFrequency[k], cfreq[k]) << k;
        EXPECT_EQ(c.CurrentSpeed[k], cspeed[k]) << k;
    }
    EXPECT_EQ(c.CurrentCalms, 1389);

    // 5 degrees, January, 15-20 N, 40-35 W.
    c = reader.Read(5, 1, -37.5, 17.5);
    const std::int16_t f5[8] = {146, 4307, 5359, 140, 0, 0, 0, 0}, s5[8] = {1215, 1700, 1700, 1156, 0, 0, 0, 0};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(c.WindFrequency[k], f5[k]) << k;
        EXPECT_EQ(c.WindSpeed[k], s5[k]) << k;
    }
    EXPECT_EQ(c.WindCalms, 0);  // 0.48 %
    EXPECT_EQ(c.MeanWindSpeed, 1685);
    EXPECT_EQ(c.WaveHeight, 640);  // 6404 thousandths, widened
}

TEST(PilotChartData, WellKnownClimate)
{
    PilotChartReader reader(kFolder);

    // NE trades around 15 N 40 W in January: from NE to E at 15-20 knots.
    for (int mode : {0, 1}) {
        const PilotChartCell& c = reader.Read(1, 1, -40.5, 15.5);
        const int d = tsr2::WindDirection(c, mode);
        EXPECT_TRUE(d == 45 || d == 90) << d;
        EXPECT_GE(tsr2::WindSpeedForDirection(c, d), 15.0);
        EXPECT_LE(tsr2::WindSpeedForDirection(c, d), 20.0);
    }

    // Westerlies and frequent gales near 50 N 30 W in January.
    {
        const PilotChartCell& c = reader.Read(1, 1, -29.5, 50.5);
        const int d = tsr2::WindDirection(c, 1);
        EXPECT_TRUE(d >= 225 && d <= 315) << d;
        EXPECT_GE(c.GalePercent, 10);
        EXPECT_GE(Knots(c.MeanWindSpeed), 20.0);
        EXPECT_GE(c.WaveHeight, 1000);  // 10 feet and more
        EXPECT_LT(c.Pressure, 10100);   // the Icelandic low
    }

    // SW monsoon in the Arabian Sea in August; NE monsoon there in January.
    {
        const PilotChartCell& c = reader.Read(1, 8, 65.5, 15.5);
        for (int mode : {0, 1}) {
            const int d = tsr2::WindDirection(c, mode);
            EXPECT_TRUE(d == 225 || d == 270) << d;
            EXPECT_GE(tsr2::WindSpeedForDirection(c, d), 15.0);
        }
        const int january = tsr2::WindDirection(reader.Read(1, 1, 65.5, 15.5), 1);
        EXPECT_TRUE(january == 0 || january == 45) << january;
    }

    // Gulf Stream off Florida-Georgia sets N to NE at more than a knot.
    {
        const PilotChartCell& c = reader.Read(1, 1, -79.5, 30.5);
        const int d = tsr2::CurrentDirection(c, 1);
        EXPECT_TRUE(d == 0 || d == 45) << d;
        EXPECT_GT(tsr2::CurrentSpeedForDirection(c, d), 1.0);
    }
    // Agulhas Current sets SW at more than a knot.
    {
        const PilotChartCell& c = reader.Read(1, 1, 22.5, -36.5);
        const int d = tsr2::CurrentDirection(c, 1);
        EXPECT_EQ(d, 225);
        EXPECT_GT(tsr2::CurrentSpeedForDirection(c, d), 1.0);
    }

    // Warm-pool sea temperature near 29 C (84 F).
    {
        const PilotChartCell& c = reader.Read(1, 1, 150.5, 0.5);
        EXPECT_NEAR(c.SeaTemperature / 100.0, 84.2, 1.5);
    }

    // Sub-freezing air and some icing in the Barents Sea and off Newfoundland in January;
    // none there in July.
    {
        const PilotChartCell& barents = reader.Read(1, 1, 35.5, 72.5);
        EXPECT_LT(barents.AirTemperature, 3200);
        EXPECT_NE(barents.LightIcingPercent, 255);
        EXPECT_GT(barents.LightIcingPercent + barents.HeavyIcingPercent, 10);
        const PilotChartCell& newfoundland = reader.Read(1, 1, -49.5, 47.5);
        EXPECT_NE(newfoundland.LightIcingPercent, 255);
        EXPECT_GT(newfoundland.LightIcingPercent + newfoundland.HeavyIcingPercent, 5);
        const PilotChartCell& july = reader.Read(1, 7, -49.5, 47.5);
        EXPECT_EQ(july.LightIcingPercent + july.HeavyIcingPercent, 0);
        // The tropics never ice.
        EXPECT_EQ(reader.Read(1, 1, -39.5, 15.5).LightIcingPercent, 0);
    }

    // A land cell (Chad) has no data, at both resolutions.
    for (int res : {1, 5}) {
        const PilotChartCell& c = reader.Read(res, 1, 20.5, 10.5);
        EXPECT_TRUE(tsr2::CellHasNoData(c));
        EXPECT_TRUE(tsr2::WindRoseAbsent(c));
        EXPECT_EQ(tsr2::WindDirection(c, 1), 0);
    }
}

TEST(PilotChartCommand, ShowsACell)
{
    auto r = tsr2::test::RunTsr2("cell 15.5 -39.5 --month 1 --json");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"record\": 37940"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"meanWindSpeedKnots\": 17"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"averageAll\": {\"direction\": 90"), std::string::npos) << r.out;

    r = tsr2::test::RunTsr2("cell 50.5N 30.5W --month 1 --resolution 5 --units-temperature C");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("5-degree grid"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Highest Occurence:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\u00B0C"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Current rose: No Data"), std::string::npos) << r.out;

    r = tsr2::test::RunTsr2("cell 10.5 20.5 --month 1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Mean wind speed:  No Data"), std::string::npos) << r.out;
}

TEST(PilotChartCommand, UnitsComeFromTheSettingsUnlessGiven)
{
    const fs::path ini = fs::temp_directory_path() / ("tsr2_cell_units_" + std::to_string(::getpid()) + ".ini");
    {
        std::ofstream f(ini);
        f << "[General]\nSpeedUnits=2\nTemperatureUnits=1\n";
    }
    auto r = tsr2::test::RunTsr2("cell 15.5 -39.5 --month 1 --config " + ini.string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Mean wind speed:  31.5 km/h"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\u00B0C"), std::string::npos) << r.out;

    r = tsr2::test::RunTsr2("cell 15.5 -39.5 --month 1 --units-speed kn --config " + ini.string());
    EXPECT_NE(r.out.find("Mean wind speed:  17.0 Knots"), std::string::npos) << r.out;
    fs::remove(ini);
}

TEST(PilotChartCommand, BadInputAndMissingData)
{
    struct Case {
        const char* args;
        int status;
        const char* text;
    } cases[] = {
        {"cell 91 0 --month 1", 2, "LAT"},
        {"cell 10 0 --month 13", 2, "month"},
        {"cell 10 0 --month 1 --resolution 2", 2, "resolution"},
        {"cell 10 0 --month 1 --units-speed mph", 2, "units-speed"},
    };
    for (const Case& c : cases) {
        const auto r = tsr2::test::RunTsr2(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.out;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << c.args << ": " << r.out;
    }

    // Without the data folder the command fails and names the file it looked for.
    const fs::path empty = fs::temp_directory_path() / ("tsr2_pch_empty_" + std::to_string(::getpid()));
    fs::create_directories(empty);
    const char* old = std::getenv("TSR2_DATA_DIR");
    const std::string saved = old ? old : "";
    ::setenv("TSR2_DATA_DIR", empty.c_str(), 1);
    const auto r = tsr2::test::RunTsr2("cell 10 0 --month 3");
    if (old) ::setenv("TSR2_DATA_DIR", saved.c_str(), 1); else ::unsetenv("TSR2_DATA_DIR");
    fs::remove_all(empty);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("0103.pch"), std::string::npos) << r.out;
}
