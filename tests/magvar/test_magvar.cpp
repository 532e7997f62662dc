// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "navigation/MagVar.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using tsr2::MagVar;
using tsr2::MagVarError;
using tsr2::MagVarValues;

namespace {

const std::string kCof = std::string(TSR2_SOURCE_DIR) + "/data/magnetic/WMM.COF";
const std::string kHeader = "    2025.0            WMM-2025     11/13/2024\n";
const std::string kNines(48, '9');

// A scratch folder per test, removed afterwards.
class MagVarFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("tsr2_magvar_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    fs::path dir_;
};

}  // namespace

// NOAA's published test values for WMM2025: the two points of the coefficient
// archive's test-value list and the twelve of the model's report table.
// Declination and inclination are published to 0.01°, intensity to 0.1 nT.
TEST(MagVarModel, ReproducesOfficialTestValues)
{
    struct Case {
        double year, altitude, lat, lon, decl, incl, total;
    };
    const Case cases[] = {
        {2025.0, 65, 43, 93, 0.50, 64.10, NAN},
        {2025.0, 18, 0, 21, 1.29, -26.06, NAN},
        {2025.0, 0, 80, 0, 1.28, 83.21, 55178.5},
        {2025.0, 0, 0, 120, -0.16, -14.93, 41064.3},
        {2025.0, 0, -80, 240, 68.78, -72.00, 54698.2},
        {2025.0, 100, 80, 0, 0.85, 83.26, 52964.9},
        {2025.0, 100, 0, 120, -0.15, -15.08, 39032.1},
        {2025.0, 100, -80, 240, 68.21, -72.19, 52035.0},
        {2027.5, 0, 80, 0, 2.59, 83.24, 55253.9},
        {2027.5, 0, 0, 120, -0.24, -14.65, 41036.9},
        {2027.5, 0, -80, 240, 68.49, -71.92, 54474.2},
        {2027.5, 100, 80, 0, 2.16, 83.29, 53034.3},
        {2027.5, 100, 0, 120, -0.23, -14.81, 39007.4},
        {2027.5, 100, -80, 240, 67.93, -72.10, 51825.7},
    };
    MagVar model(kCof);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << " " << c.altitude << " km " << c.lat << " " << c.lon);
        model.Initialise();
        const MagVarValues v = model.Evaluate(c.lat, c.lon, c.altitude, c.year);
        EXPECT_NEAR(v.declination, c.decl, 0.0051);
        EXPECT_NEAR(v.inclination, c.incl, 0.0051);
        if (!std::isnan(c.total)) {
            EXPECT_NEAR(v.totalIntensity, c.total, 0.051);
        }
    }
    EXPECT_EQ(model.Epoch(), 2025.0);
    EXPECT_EQ(model.ModelName(), "WMM-2025");
    EXPECT_EQ(model.ReleaseText(), "11/13/2024");
    EXPECT_EQ(model.HighestDegree(), 13);
    EXPECT_EQ(model.MaxEvaluatedDegree(), 12);
}

// An axial dipole worked by hand: at the equator the field is horizontal and
// north, of strength |g10| (re/a)^3, and the yearly change is applied from the epoch.
TEST_F(MagVarFiles, DipoleMatchesHandComputation)
{
    const std::string path = Write("dipole.cof", "    2020.0            DIPOLE\n"
                                                 "  1  0  -30000.0  0.0  100.0  0.0\n"
                                                 " 99  0 0 0 0 0\n");
    MagVar model(path);
    model.Initialise();
    const double ar3 = std::pow(6371.2 / 6378.137, 3);
    MagVarValues v = model.Evaluate(0, 45, 0, 2020.0);
    EXPECT_NEAR(v.totalIntensity, 30000 * ar3, 1e-3);
    EXPECT_NEAR(v.inclination, 0, 1e-6);
    EXPECT_NEAR(v.declination, 0, 1e-9);
    v = model.Evaluate(0, 45, 0, 2022.0);
    EXPECT_NEAR(v.totalIntensity, 29800 * ar3, 1e-3);
}

// 1 January is Y, 31 December is Y + 1, in common and leap years alike.
TEST(MagVarModel, DateBecomesDecimalYear)
{
    struct Case {
        int y, m, d;
        double expected;
    };
    const Case cases[] = {
        {2025, 1, 1, 2025.0},
        {2025, 12, 31, 2026.0},
        {2024, 12, 31, 2025.0},
        {2025, 7, 2, 2025.0 + 182.0 / 364.0},
        {2024, 7, 2, 2024.0 + 183.0 / 365.0},
        {2000, 3, 1, 2000.0 + 60.0 / 365.0},
        {1900, 3, 1, 1900.0 + 59.0 / 364.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_DOUBLE_EQ(tsr2::MagVarDecimalYear(c.y, c.m, c.d), c.expected);
    }
    // Date-time values count days from 1899-12-30; 45658 is 1 January 2025.
    EXPECT_DOUBLE_EQ(tsr2::MagVarDecimalYear(45658.0), 2025.0);
    EXPECT_DOUBLE_EQ(tsr2::MagVarDecimalYear(45658.0 + 364), 2026.0);
    EXPECT_DOUBLE_EQ(tsr2::MagVarDecimalYear(45658.5), 2025.0 + 0.5 / 364.0);
    EXPECT_DOUBLE_EQ(tsr2::MagVarDecimalYear(2.0), 1900.0);
    // Values that are no date give no year, not a number from an overflowed day count.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300})
        EXPECT_TRUE(std::isnan(tsr2::MagVarDecimalYear(bad))) << bad;
}

// Over a geographic pole the east component comes from the pole series; the
// result is finite and continuous with the ordinary path just beside it.
TEST(MagVarModel, PoleUsesPoleTermAndStaysFinite)
{
    MagVar model(kCof);
    for (const double pole : {90.0, -90.0}) {
        SCOPED_TRACE(pole);
        model.Initialise();
        const MagVarValues atPole = model.Evaluate(pole, 30, 0, 2025.5);
        ASSERT_TRUE(std::isfinite(atPole.declination) && std::isfinite(atPole.inclination) &&
                    std::isfinite(atPole.totalIntensity));

        // With the rounded degree constant the colatitude is exactly zero a hair
        // short of 90°: find that latitude.
        bool found = false;
        for (int i = 1; i <= 400 && !found; ++i) {
            const double lat = pole - std::copysign(i * 1e-8, pole);
            model.Initialise();
            const MagVarValues v = model.Evaluate(lat, 30, 0, 2025.5);
            if (!model.LastField().poleTerm) continue;
            found = true;
            EXPECT_EQ(model.LastField().st, 0.0);
            EXPECT_TRUE(std::isfinite(v.declination));
            EXPECT_NEAR(v.declination, atPole.declination, 1e-3);
            EXPECT_NEAR(v.inclination, atPole.inclination, 1e-4);
            EXPECT_NEAR(v.totalIntensity, atPole.totalIntensity, 0.01);
            EXPECT_NE(model.LastField().by, 0.0);
        }
        EXPECT_TRUE(found);
    }
}

// A field pointing almost exactly south: bx + bh falls inside ±0.00001 and the
// declination is taken with 0.00001 as the denominator, near 180°, not a division by zero.
TEST_F(MagVarFiles, NearSouthFieldUsesGuardedDenominator)
{
    const std::string path = Write("south.cof", kHeader +
                                                    "  1  0   30000.0  0.0  0.0  0.0\n"
                                                    "  1  1       0.0  0.5  0.0  0.0\n" +
                                                    kNines + "\n");
    MagVar model(path);
    model.Initialise();
    const MagVarValues v = model.Evaluate(0, 0, 0, 2025.0);
    const auto& f = model.LastField();
    ASSERT_LT(f.bx, 0);
    ASSERT_LT(std::fabs(f.bx + f.bh), 0.00001);
    EXPECT_DOUBLE_EQ(v.declination, 2.0 * std::atan(f.by / 0.00001) * 57.29577951);
    EXPECT_GT(std::fabs(v.declination), 179.99);
    EXPECT_TRUE(std::isfinite(v.inclination));
}

// The read-out initialises before every evaluation: the geometry cache is reset
// each time, the file is parsed once, and the results are bit for bit those of a
// model that has just read the file.
TEST_F(MagVarFiles, ReinitialiseResetsCacheWithoutRereadingFile)
{
    const std::string copy = dir_ / "WMM.COF";
    fs::copy_file(kCof, copy);

    MagVar reused(copy);
    reused.Initialise();
    const MagVarValues first = reused.Evaluate(-33.9, 18.4, 0, 2026.3);
    EXPECT_EQ(reused.Cached().latitude, -33.9);

    // Same latitude and altitude: the Legendre functions are reused.
    reused.Evaluate(-33.9, 40, 0, 2026.3);
    EXPECT_FALSE(reused.LastField().legendreRecomputed);

    for (int i = 0; i < 3; ++i) {
        reused.Initialise();
        EXPECT_EQ(reused.Cached().altitude, -500);
        EXPECT_EQ(reused.Cached().latitude, 900);
        EXPECT_EQ(reused.Cached().time, 0);
        const MagVarValues again = reused.Evaluate(-33.9, 18.4, 0, 2026.3);
        EXPECT_TRUE(reused.LastField().legendreRecomputed);
        EXPECT_EQ(again.declination, first.declination);
        EXPECT_EQ(again.inclination, first.inclination);
        EXPECT_EQ(again.totalIntensity, first.totalIntensity);
    }
    EXPECT_EQ(reused.FileReads(), 1);

    // The kept tables still serve when the file has gone meanwhile.
    fs::remove(copy);
    reused.Initialise();
    EXPECT_EQ(reused.Evaluate(-33.9, 18.4, 0, 2026.3).declination, first.declination);

    MagVar fresh(kCof);
    fresh.Initialise();
    const MagVarValues other = fresh.Evaluate(-33.9, 18.4, 0, 2026.3);
    EXPECT_EQ(other.declination, first.declination);
    EXPECT_EQ(other.totalIntensity, first.totalIntensity);
}

// Initialisation with total intensity 0 or more reads the file only when the
// longitude is 0; otherwise it reads nothing but still resets the cache.
TEST_F(MagVarFiles, InitialisationModesAndTheirSideEffects)
{
    MagVar model((dir_ / "missing.cof").string());
    MagVarValues noRead;
    noRead.longitude = 5;
    noRead.totalIntensity = 0;
    EXPECT_NO_THROW(model.Calculate(noRead));
    EXPECT_EQ(model.HighestDegree(), 0);
    EXPECT_THROW(model.Evaluate(10, 10, 0, 2025.0), MagVarError);  // nothing loaded

    MagVarValues readOnly;
    readOnly.totalIntensity = 0;
    EXPECT_THROW(model.Calculate(readOnly), MagVarError);

    model.SetCoefficientFile(kCof);
    EXPECT_NO_THROW(model.Calculate(readOnly));
    EXPECT_EQ(model.HighestDegree(), 13);
    model.Evaluate(10, 10, 0, 2025.0);
    EXPECT_EQ(model.Cached().latitude, 10);
    model.Calculate(noRead);
    EXPECT_EQ(model.Cached().latitude, 900);
    EXPECT_EQ(model.MaxEvaluatedDegree(), 12);
}

// Either end form stops the list; nothing after it is read, and lines of
// degree or order beyond 12 (or negative) are never stored.
TEST_F(MagVarFiles, ReaderStopsAtEitherEndFormAndSkipsOutOfRangeLines)
{
    const std::string body = "  1  0  -29351.8       0.0       12.0        0.0\n"
                             "  1  1   -1410.8    4545.4        9.7      -21.5\n";
    struct Case {
        const char* name;
        std::string tail;
    };
    const Case cases[] = {
        {"degree 99 line", " 99  0  0.0 0.0 0.0 0.0\nnot a coefficient line\n"},
        {"two lines of nines", kNines + "\n" + kNines + "\n"},
        {"nines without newline", kNines},
        {"degree 99 with CRLF", "99 0 0 0 0 0\r\ngarbage\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = tsr2::ReadMagVarCoefficientFile(Write("end.cof", kHeader + body + c.tail));
        ASSERT_EQ(f.lines.size(), 2u);
        EXPECT_EQ(f.highestDegree, 2);
        EXPECT_EQ(f.lines[1].h, 4545.4);
        EXPECT_EQ(f.lines[1].hDot, -21.5);
    }

    const auto f = tsr2::ReadMagVarCoefficientFile(Write("range.cof", kHeader + body +
                                                                          " 13  0  5.0 0.0 0.0 0.0\n"
                                                                          "  2 13  5.0 0.0 0.0 0.0\n"
                                                                          " -1  0  5.0 0.0 0.0 0.0\n"
                                                                          "  2 -1  5.0 0.0 0.0 0.0\n"
                                                                          "  2  0  -2556.6 0.0 -11.6 0.0\n" +
                                                                          kNines + "\n"));
    ASSERT_EQ(f.lines.size(), 3u);
    EXPECT_EQ(f.lines[2].n, 2);
    EXPECT_EQ(f.lines[2].g, -2556.6);
    EXPECT_EQ(f.highestDegree, 3);

    // The published file: 90 rows, both header forms.
    const auto wmm = tsr2::ReadMagVarCoefficientFile(kCof);
    EXPECT_EQ(wmm.lines.size(), 90u);
    const auto wide = tsr2::ReadMagVarCoefficientFile(
        Write("wide.cof", "    2025.0            WMM-2025        11/13/2024\n" + body + kNines + "\n"));
    EXPECT_EQ(wide.modelName, "WMM-2025");
    EXPECT_EQ(wide.releaseText, "11/13/2024");
    const auto bom = tsr2::ReadMagVarCoefficientFile(Write("bom.cof", "\xEF\xBB\xBF" + kHeader + body + kNines));
    EXPECT_EQ(bom.epoch, 2025.0);
    EXPECT_EQ(bom.modelName, "WMM-2025");
}

// Damaged files give a message naming the file, and leave a loaded model as it was.
TEST_F(MagVarFiles, DamagedFilesAreRejectedWithClearMessage)
{
    using namespace std::string_literals;  // the binary line holds a NUL byte
    const std::string row = "  1  0  -29351.8  0.0  12.0  0.0\n";
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"empty", "", "empty"},
        {"no epoch", "            WMM-2025\n" + row + kNines + "\n", "epoch"},
        {"text epoch", "   twenty  WMM-2025\n" + row + kNines + "\n", "epoch"},
        {"short line", kHeader + "  1  0  -29351.8  0.0  12.0\n" + kNines + "\n", "line 2"},
        {"long line", kHeader + row + "  1  1  1.0 2.0 3.0 4.0 5.0\n" + kNines + "\n", "line 3"},
        {"letters", kHeader + row + "  1  1  abc 2.0 3.0 4.0\n" + kNines + "\n", "line 3"},
        {"fractional degree", kHeader + "  1.5  0  1.0 2.0 3.0 4.0\n" + kNines + "\n", "line 2"},
        {"nan", kHeader + "  1  0  nan 2.0 3.0 4.0\n" + kNines + "\n", "line 2"},
        {"binary", kHeader + "\x01\x02\0\xff 0 1 2 3 4\n"s + kNines + "\n", "line 2"},
        {"cut short", kHeader + row, "end line"},
        {"no coefficients", kHeader + kNines + "\n", "no coefficients"},
        {"only degree 0 and 13", kHeader + "  0  0  1 0 0 0\n 13  0  1 0 0 0\n" + kNines + "\n",
         "no coefficients"},
    };

    MagVar model(kCof);
    model.Initialise();
    const MagVarValues before = model.Evaluate(50, -4, 0, 2025.0);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("bad.cof", c.text);
        try {
            tsr2::ReadMagVarCoefficientFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const MagVarError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(path), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
        }
        model.SetCoefficientFile(path);
        EXPECT_THROW(model.Initialise(), MagVarError);
        EXPECT_EQ(model.Evaluate(50, -4, 0, 2025.0).declination, before.declination);
        model.SetCoefficientFile(kCof);
    }

    for (const std::string& path : {(dir_ / "missing.cof").string(), dir_.string()}) {
        SCOPED_TRACE(path);
        try {
            tsr2::ReadMagVarCoefficientFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const MagVarError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

TEST(MagVarCommand, PrintsDeclinationInclinationAndIntensity)
{
    const auto json = tsr2::test::RunTsr2("magvar 43 93 --year 2025 --altitude 65 --json");
    ASSERT_EQ(json.status, 0) << json.out;
    EXPECT_NE(json.out.find("\"declination\": 0.496"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"inclination\": 64.096"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"total_intensity_nt\": 55626.6"), std::string::npos) << json.out;

    // A date becomes the decimal year; 31 December 2024 is 2025.0.
    const auto text = tsr2::test::RunTsr2("magvar 43N 93E --date 2024-12-31 --altitude 65");
    ASSERT_EQ(text.status, 0) << text.out;
    EXPECT_NE(text.out.find("Declination:     0.50° (0.50° E)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Inclination:     64.10°"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("2025.0000 (2024-12-31)"), std::string::npos) << text.out;

    const auto west = tsr2::test::RunTsr2("magvar 0 120 --year 2025 --cof " + kCof);
    ASSERT_EQ(west.status, 0) << west.out;
    EXPECT_NE(west.out.find("-0.16° (0.16° W)"), std::string::npos) << west.out;

    EXPECT_EQ(tsr2::test::RunTsr2("magvar 10 10").status, 0);  // today
}

TEST(MagVarCommand, RejectsBadInputAndMissingFile)
{
    struct Case {
        const char* args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"magvar 10 10 --cof /nonexistent/WMM.COF", 1, "/nonexistent/WMM.COF"},
        {"magvar 10 10 --date 2025-02-30", 2, "calendar date"},
        {"magvar 10 10 --date 25-1-1", 2, "YYYY-MM-DD"},
        {"magvar 10 10 --date 2025-01-01 --year 2025", 2, "either"},
        {"magvar 10 10 --year 0", 2, "--year"},
        {"magvar 95 10", 2, "latitude"},
        {"magvar 10 10 --altitude 5000", 2, "altitude"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = tsr2::test::RunTsr2(c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}
