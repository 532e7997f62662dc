// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The wind-driven drift put where the current source reads "no current": the rule on
// hand-made roses, and the shipped charts against a build without it (measured
// currents byte for byte the same, every filled cell a former "no current" one under a
// steady wind, its origin marked, the counts in DATA.txt right).
#include "climate/CurrentOrigin.h"
#include "climate/PilotChart.h"
#include "tests/pilotcharts/UnderivedBuild.h"
#include "tests/support/RunTsr2.h"
#include "tools/pilotcharts/WindDrivenCurrent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using tsr2::pilotcharts::DeriveWindDrivenDrift;
using tsr2::pilotcharts::kDriftCapKnots;

namespace {

// The trailing slash lets file names be appended by plain string concatenation.
const std::string kFolder = std::string(TSR2_SHARE_DIR) + "/Pilot Chart Data/";
constexpr double kPi = 3.14159265358979323846;

std::string ReadAll(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The name is "01", then the two-digit month, then the extension: month 3 with "pch" gives
// "0103.pch". The 5-degree name is formed from it by replacing the first two characters with "05".
std::string Name(int month, const char* ext)
{
    char name[32];
    std::snprintf(name, sizeof name, "01%02d.%s", month, ext);
    return name;
}

// The two bytes are copied in host byte order, so no alignment is needed. Nothing checks bounds,
// so at + 2 must lie within b.
std::int16_t Word(const std::string& b, std::size_t at)
{
    std::int16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// This gives the drift in knots per knot of wind. The latitude is held to at least 10 degrees so
// the sine never reaches zero at the equator. At 20 degrees, sin = 0.342 and its root is 0.585, so
// 0.0127 / 0.585 ≈ 0.0217, and a 10 kn wind gives about 0.22 kn.
double Ekman(double latitude) { return 0.0127 / std::sqrt(std::sin(std::max(std::fabs(latitude), 10.0) * kPi / 180)); }

}  // namespace

TEST(WindDrivenDrift, EkmansRuleTurnsRightInTheNorthLeftInTheSouthAndNotAtTheEquator)
{
    // share and speed are 8-point roses with index 0 = N, 1 = NE, 2 = E and so on clockwise. set
    // is the bearing in degrees toward which the drift goes. Cases that are not filled carry NaN
    // there, and those values are never compared.
    struct Case {
        const char* what;
        double share[8];
        double speed[8];
        double lat;
        bool filled;
        double set, knots;
    };
    const double nan = std::nan("");
    // Worked case: a NE wind blows toward 225. At 20 N the drift turns 45 right to 270, and at 20
    // S it turns left to 180. On the equator there is no turn, and at 5 N the turn is half, giving
    // 247.5. For E 90 % and W 10 %, the mean is 0.9 × 10 − 0.1 × 10 = 8 kn. For 75/25 the vector
    // mean is 5 against a scalar 10, a ratio of 0.5, which counts as unsteady. For 30 kn at 45 N,
    // 30 × Ekman(45) ≈ 0.45 kn, which is above the cap.
    const Case cases[] = {
        {"NE 10 kn at 20 N", {0, 1, 0, 0, 0, 0, 0, 0}, {0, 10, 0, 0, 0, 0, 0, 0}, 20, true, 270, 10 * Ekman(20)},
        {"NE 10 kn at 20 S", {0, 1, 0, 0, 0, 0, 0, 0}, {0, 10, 0, 0, 0, 0, 0, 0}, -20, true, 180, 10 * Ekman(20)},
        {"NE 10 kn on the equator", {0, 1, 0, 0, 0, 0, 0, 0}, {0, 10, 0, 0, 0, 0, 0, 0}, 0, true, 225, 10 * Ekman(10)},
        {"NE 10 kn at 5 N", {0, 1, 0, 0, 0, 0, 0, 0}, {0, 10, 0, 0, 0, 0, 0, 0}, 5, true, 247.5, 10 * Ekman(10)},
        {"E 15 kn at 15 N", {0, 0, 1, 0, 0, 0, 0, 0}, {0, 0, 15, 0, 0, 0, 0, 0}, 15, true, 315, 15 * Ekman(15)},
        {"SE 12 kn at 15 S", {0, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 12, 0, 0, 0, 0}, -15, true, 270, 12 * Ekman(15)},
        {"W 30 kn at 45 N: capped", {0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 30, 0}, 45, true, 135, kDriftCapKnots},
        {"E 90 %, W 10 %: mean wind 8 kn", {0, 0, .9, 0, 0, 0, .1, 0}, {0, 0, 10, 0, 0, 0, 10, 0}, 20, true, 315, 8 * Ekman(20)},
        {"E 75 %, W 25 %: unsteady", {0, 0, .75, 0, 0, 0, .25, 0}, {0, 0, 10, 0, 0, 0, 10, 0}, 20, false, nan, nan},
        {"N and S alike", {.5, 0, 0, 0, .5, 0, 0, 0}, {10, 0, 0, 0, 10, 0, 0, 0}, 30, false, nan, nan},
        {"no wind", {1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 30, false, nan, nan},
    };
    for (const Case& c : cases) {
        const auto d = DeriveWindDrivenDrift(c.share, c.speed, c.lat);
        EXPECT_EQ(d.Filled, c.filled) << c.what;
        // Skipping here avoids comparing against the NaN placeholders of unfilled cases.
        if (!c.filled) continue;
        EXPECT_NEAR(d.SetToward, c.set, 1e-9) << c.what;
        EXPECT_NEAR(d.Knots, c.knots, 1e-9) << c.what;
        EXPECT_LE(d.Knots, kDriftCapKnots) << c.what;
    }
}

using tsr2::test::UnderivedBuild;

TEST(DerivedCurrents, OnlyNoCurrentCellsUnderASteadyWindChangeAndTheyAreMarked)
{
    // The build without derived currents is made once per test run and shared by every test that
    // asks for it.
    const fs::path& before = UnderivedBuild();
    int filledMonths = 0;
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE("month " + std::to_string(month));
        const std::string now = ReadAll(kFolder + Name(month, "pch")), was = ReadAll(before / Name(month, "pch"));
        const std::string origin = ReadAll(kFolder + Name(month, "current-origin"));
        // A 1-degree chart holds 180 rows × 360 columns of 84-byte records. The current-origin
        // file has one byte per cell.
        ASSERT_EQ(now.size(), 84u * 180 * 360);
        ASSERT_EQ(was.size(), now.size());
        ASSERT_EQ(origin.size(), 180u * 360);
        // The 5-degree grid and the scalar origins do not change.
        EXPECT_EQ(ReadAll(kFolder + "05" + Name(month, "pch").substr(2)), ReadAll(before / ("05" + Name(month, "pch").substr(2))));
        EXPECT_EQ(ReadAll(kFolder + Name(month, "origin")), ReadAll(before / Name(month, "origin")));
        int filled = 0;
        for (std::size_t k = 0; k < 180u * 360u; ++k) {
            const std::size_t at = 84 * k;
            const auto o = static_cast<tsr2::CurrentOrigin>(origin[k]);
            // Everything but the current rose is the same in every cell.
            ASSERT_EQ(now.compare(at + 34, 50, was, at + 34, 50), 0) << "record " << k;
            // A rose is absent when its first speed word holds the no-rose marker.
            const bool absent = Word(was, at) == tsr2::kPilotChartNoRose;
            if (o != tsr2::CurrentOrigin::Derived) {
                ASSERT_EQ(now.compare(at, 34, was, at, 34), 0) << "measured current changed, record " << k;
                // Cells that are not derived must be None exactly where the old rose was absent,
                // and Measured everywhere else.
                ASSERT_EQ(o, absent ? tsr2::CurrentOrigin::None : tsr2::CurrentOrigin::Measured) << "record " << k;
                continue;
            }
            ++filled;
            // It read "no current": every frequency 0, calms 100 %.
            for (int d = 0; d < 8; ++d) ASSERT_EQ(Word(was, at + 16 + 2 * d), 0) << "record " << k;
            // The value 10000 means 100.00 %, in hundredths of a percent.
            ASSERT_EQ(Word(was, at + 32), 10000) << "record " << k;
            // Now one drift shared by two neighbouring directions, no faster than the cut-off.
            int sum = 0, used = 0;
            for (int d = 0; d < 8; ++d) {
                const std::int16_t f = Word(now, at + 16 + 2 * d), v = Word(now, at + 2 * d);
                sum += f;
                if (f > 0) {
                    ++used;
                    ASSERT_GT(v, 0);
                    // The speed is in hundredths of a knot, so the limit is 0.39 kn.
                    ASSERT_LE(v, 39) << "record " << k;
                }
            }
            // The frequencies must add up to 100.00 %, with the calms set to 0.
            ASSERT_EQ(sum, 10000) << "record " << k;
            ASSERT_LE(used, 2) << "record " << k;
            ASSERT_EQ(Word(now, at + 32), 0);
            // Under a steady wind: its rose's vector mean at least 0.7 of its scalar mean.
            double east = 0, north = 0, scalar = 0;
            for (int d = 0; d < 8; ++d) {
                // Frequency (1/100 %) × speed (1/100 kn) / 1e6 gives share × knots: 5000 × 1000 /
                // 1e6 = 5, which is 0.5 of a 10 kn wind. Direction d lies at d × 45 degrees, and
                // the minus signs turn the vector downwind. The ratio below does not depend on
                // that sign.
                const double w = Word(now, at + 50 + 2 * d) * Word(now, at + 34 + 2 * d) / 1e6;
                scalar += w;
                east -= w * std::sin(d * kPi / 4);
                north -= w * std::cos(d * kPi / 4);
            }
            // The 0.01 of slack allows for rounding in the stored words.
            ASSERT_GE(std::hypot(east, north) / scalar, 0.7 - 0.01) << "record " << k;
        }
        // A month counts only when more than 1000 of its cells were filled, and all twelve must
        // count.
        filledMonths += filled > 1000;
    }
    EXPECT_EQ(filledMonths, 12);
}

TEST(DerivedCurrents, TheTradesDriftWestwardTurnedAwayFromTheEquator)
{
    tsr2::PilotChartReader reader(kFolder);
    struct Case {
        const char* where;
        double lat, lon;
        int month;
        int lowSet, highSet;
    };
    // North-east trades: wind from NE to E, drift toward W to NW. South-east trades:
    // wind from E to SE, drift toward SW to W.
    const Case cases[] = {{"Atlantic NE trades", 16.5, -40.5, 1, 255, 330},
                          {"Pacific SE trades", -15.5, -120.5, 1, 200, 280}};
    for (const Case& c : cases) {
        // Positions are given as (lon, lat) here and in Read, but the cell command below takes
        // latitude first.
        const std::size_t index = tsr2::PilotChartIndex1(c.lon, c.lat);
        tsr2::CurrentOrigin o;
        ASSERT_TRUE(tsr2::ReadCurrentOrigin(reader.FilePath(1, c.month), index, o)) << c.where;
        ASSERT_EQ(o, tsr2::CurrentOrigin::Derived) << c.where;
        const auto cell = reader.Read(1, c.month, c.lon, c.lat);
        // The set returned here is compared in degrees, and its speed is then looked up for that
        // same direction.
        const int set = tsr2::CurrentDirection(cell, 1);
        const double drift = tsr2::CurrentSpeedForDirection(cell, set);
        EXPECT_GE(set, c.lowSet) << c.where;
        EXPECT_LE(set, c.highSet) << c.where;
        EXPECT_GT(drift, 0.15) << c.where;
        EXPECT_LE(drift, 0.39) << c.where;
    }
    // The Gulf Stream is measured and stays so.
    tsr2::CurrentOrigin gulf;
    ASSERT_TRUE(tsr2::ReadCurrentOrigin(reader.FilePath(1, 1), tsr2::PilotChartIndex1(-79.5, 30.5), gulf));
    EXPECT_EQ(gulf, tsr2::CurrentOrigin::Measured);

    // The command prints the origin both as a JSON field and as a note in its text form, and both
    // are checked.
    const auto json = tsr2::test::RunTsr2("cell 16.5 -40.5 --month 1 --json");
    ASSERT_EQ(json.status, 0) << json.out;
    EXPECT_NE(json.out.find("\"origin\": \"derived\""), std::string::npos) << json.out;
    const auto text = tsr2::test::RunTsr2("cell 16.5 -40.5 --month 1");
    EXPECT_NE(text.out.find("(derived: the wind-driven drift where the source reads no current)"), std::string::npos) << text.out;
    const auto gulfJson = tsr2::test::RunTsr2("cell 30.5 -79.5 --month 1 --json");
    EXPECT_NE(gulfJson.out.find("\"origin\": \"measured\""), std::string::npos) << gulfJson.out;
}

TEST(DerivedCurrents, DataNotesCountTheFilledCellsAndTheirMeanDrift)
{
    const std::string notes = ReadAll(kFolder + "DATA.txt");
    const std::size_t at = notes.find("Currents derived from the wind\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(notes.find("Ekman"), std::string::npos);
    // The table starts at its header line, and the first getline skips that header.
    std::istringstream table(notes.substr(notes.find("month  cells  mean drift kn\n", at)));
    std::string header;
    std::getline(table, header);
    for (int month = 1; month <= 12; ++month) {
        int m = 0, cells = 0;
        double mean = 0;
        ASSERT_TRUE(table >> m >> cells >> mean);
        ASSERT_EQ(m, month);
        const std::string pch = ReadAll(kFolder + Name(month, "pch"));
        const std::string origin = ReadAll(kFolder + Name(month, "current-origin"));
        int counted = 0;
        double sum = 0;
        for (std::size_t k = 0; k < origin.size(); ++k) {
            // The cells whose origin byte is 4 are the ones counted against the table's cells
            // column.
            if (origin[k] != 4) continue;
            ++counted;
            std::int16_t top = 0;
            // A filled cell's drift speed is taken as the largest of its eight current speeds.
            // Dividing by 100 turns hundredths into knots.
            for (int d = 0; d < 8; ++d) top = std::max(top, Word(pch, 84 * k + 2 * d));
            sum += top / 100.0;
        }
        EXPECT_EQ(counted, cells) << "month " << month;
        // The file holds the drift to 1/100 kn.
        EXPECT_NEAR(sum / counted, mean, 0.006) << "month " << month;
    }
}
