// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Polar import: hand-made polar files in the common forms against speeds worked out
// by hand, the refusals of bad input, and the command.
#include "fileio/FileIO.h"
#include "passage/PolarImport.h"
#include "passage/VesselProfile.h"
#include "tests/passage/TestFiles.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

using namespace tsr2;
using tsr2::test::ReadBytes;
using tsr2::test::RunTsr2;
using tsr2::test::TempDir;
using tsr2::test::WriteBytes;

namespace {

// Force mean winds used below: F0 0.5, F1 2.5, F2 5.5, F3 9, F4 14, F5 19.5, F6 25 kn.

// The best speed made good downwind over one wind speed's measured points, the
// speed taken as linear between them: by brute force, every thousandth of a degree.
double DownwindVmg(std::vector<std::pair<double, double>> points)
{
    double best = 0;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const auto [a0, s0] = points[k];
        const auto [a1, s1] = points[k + 1];
        for (double a = std::max(a0, 90.0); a <= a1; a += 0.001)
            best = std::max(best, (s0 + (s1 - s0) * (a - a0) / (a1 - a0)) * -std::cos(a * M_PI / 180));
    }
    return best;
}
double Lerp(double a, double b, double t) { return a + (b - a) * t; }
const double kCos45 = std::cos(M_PI / 4);

// The generated Light sail table's factors (Beat, Close, Broad, Run) at the force mean
// winds used for the taper above the strongest wind measured.
constexpr double kBeatF5 = 1.0, kBeatF6 = 0.8, kBeatF7 = 0.5, kBeatF8 = 0.1;
constexpr double kRunF5 = 0.8, kRunF6 = 0.9, kRunF9 = 0.8, kRunF10 = 0.6, kRunF12 = 0.4;

struct Expect {
    int force, column;
    double speed;
    bool extrapolated;
};

struct PolarCase {
    const char* what;
    const char* text;
    std::vector<Expect> cells;
    bool beatRows = false, runRows = false;
};

const PolarCase kPolars[] = {
    {"tab separated with a TWA\\TWS corner",
     "TWA\\TWS\t4\t10\t20\n"
     "45\t3\t5\t6\n"
     "90\t4\t7\t8\n"
     "135\t3.5\t6.5\t8\n"
     "180\t2\t5\t7\n",
     {
         {0, 1, 3 * 0.5 / 4, true},    // below the lightest wind: in proportion to the wind
         {1, 1, 3 * 2.5 / 4, true},
         {2, 1, 3 + 2 * 0.25, false},  // 5.5 kn: a quarter of the way from 4 to 10
         {2, 2, 4 + 3 * 0.25, false},
         {2, 3, 3.5 + 3 * 0.25, false},
         // 180 deg: the best speed made good downwind (about 150 and 160 deg here).
         {2, 4, Lerp(DownwindVmg({{90, 4}, {135, 3.5}, {180, 2}}), DownwindVmg({{90, 7}, {135, 6.5}, {180, 5}}), 0.25),
          false},
         {3, 1, 3 + 2 * 5.0 / 6, false},
         {4, 1, 5 + 1 * 0.4, false},   // 14 kn: 0.4 of the way from 10 to 20
         {4, 3, 6.5 + 1.5 * 0.4, false},
         {5, 4, Lerp(DownwindVmg({{90, 7}, {135, 6.5}, {180, 5}}), DownwindVmg({{90, 8}, {135, 8}, {180, 7}}), 0.95),
          false},
         // Above the strongest wind (20 kn): falling off as the generated tables do from
         // 20 kn (between F5 and F6) to the force's wind; marked.
         {6, 1, 6 * kBeatF6 / Lerp(kBeatF5, kBeatF6, 0.5 / 5.5), true},
         {12, 4, DownwindVmg({{90, 8}, {135, 8}, {180, 7}}) * kRunF12 / Lerp(kRunF5, kRunF6, 0.5 / 5.5), true},
     }},
    {"semicolon separated, no corner, decimal commas, 0 for unknown",
     "6;12\n"
     "52;5,2;6,4\n"
     "90;6;7,5\n"
     "150;0;7\n",
     {
         // 45 deg: the beat's progress to windward at 52 deg (the best here), sailed at 45.
         {3, 1, Lerp(5.2, 6.4, 0.5) * std::cos(52 * M_PI / 180) / kCos45, false},
         {3, 2, 6 + 1.5 * 0.5, false},
         {3, 3, 6 + (7.125 - 6) * 0.5, true},   // 6 kn has nothing past 90: held there
         // 180 deg: 6 kn has nothing past 90 (held, marked); 12 kn runs best at 150 deg.
         {3, 4, Lerp(6, 7 * std::cos(30 * M_PI / 180), 0.5), true},
         {2, 2, 6 * 5.5 / 6, true},
         {4, 2, 7.5, true},
         {4, 3, 7.5 - 0.5 * 0.75, true},        // 135 deg at 12 kn: 3/4 from 90 to 150
     }},
    {"tab separated certificate rows: beat and run angles with VMG",
     "TWS\t6\t12\n"
     "Beat Angle\t45\t40\n"
     "Beat VMG\t3\t4.5\n"
     "60\t5\t6\n"
     "120\t6\t7.5\n"
     "Run VMG\t4\t6\n"
     "Run Angle\t180\t150\n",
     {
         // 6 kn beat: 3 / cos 45 = 4.242641; 12 kn: 4.5 / cos 40 = 5.874394, and 45 deg
         // lies a quarter of the way from 40 to 60: 5.874394 + 0.125606 / 4 = 5.905796.
         {3, 1, (4.242641 + 5.905796) / 2, false},
         {3, 2, (5.5 + 6.75) / 2, false},
         // Run: the Run VMG rows, 4 and 6 kn (not 6 / cos 30 = 6.93, the boat's speed at 150
         // deg, which the simulation would sail dead downwind).
         {3, 4, (4 + 6) / 2.0, false},
     },
     true, true},
    {"comma separated .csv with quoted cells and a comment",
     "# polar of a small cruiser\n"
     "\"twa/tws\",8,16\n"
     "45,4,5\n"
     "90,5,6\n"
     "135,4.5,6\n"
     "180,3,5\n",
     {
         {3, 2, 5 + 1 / 8.0, false},  // 9 kn: 1/8 of the way from 8 to 16
         {4, 1, 4 + 1 * 6 / 8.0, false},
         {5, 3, 6, true},
     }},
    {"blank separated without corner",
     "   6   10\n"
     "45  3  4\n"
     "90  5  6\n"
     "135 5  7\n"
     "180 4  6\n",
     {
         {3, 1, 3 + 1 * 0.75, false},
         {3, 4, Lerp(DownwindVmg({{90, 5}, {135, 5}, {180, 4}}), DownwindVmg({{90, 6}, {135, 7}, {180, 6}}), 0.75),
          false},
     }},
    {"blank separated certificate rows with labels of two words",
     "twa/tws 6 10 16\n"
     "0 0 0 0\n"
     "52 5.1 6.6 7.2\n"
     "60 5.5 7.0 7.6\n"
     "90 6.0 7.4 8.1\n"
     "120 5.6 7.2 8.3\n"
     "150 4.4 6.1 7.6\n"
     "180 3.6 5.3 6.9\n"
     "Beat VMG 3.9 5.0 5.4\n"
     "Beat Angle 44 41 39\n"
     "Run VMG 3.8 5.6 7.2\n"
     "Gybe Angle 145 155 170\n",
     {
         {3, 4, Lerp(3.8, 5.6, 0.75), false},       // 9 kn: the Run VMG rows
         {4, 4, Lerp(5.6, 7.2, 4 / 6.0), false},    // 14 kn
         {3, 2, Lerp(6.0, 7.4, 0.75), false},
         // 45 deg at 10 kn: between the beat point (41 deg, 5.0 / cos 41) and 52 deg.
         {3, 1, Lerp(Lerp(3.9 / std::cos(44 * M_PI / 180), 5.1, 1 / 8.0),
                     Lerp(5.0 / std::cos(41 * M_PI / 180), 6.6, 4 / 11.0), 0.75), false},
     },
     true, true},
    {"a polar that stops at 25 kn",
     "TWA\\TWS\t6\t12\t25\n"
     "45\t4\t6\t6.5\n"
     "90\t5\t7\t8\n"
     "135\t4.5\t6.5\t8.5\n"
     "180\t3\t5\t7.5\n",
     {
         {6, 1, 6.5, false},
         {7, 1, 6.5 * kBeatF7 / kBeatF6, true},  // the beat falls off as the generated tables do
         {8, 1, 6.5 * kBeatF8 / kBeatF6, true},
         {9, 1, 0, true},
         {12, 1, 0, true},
         {6, 3, 8.5, false},
         {7, 3, 8.5, true},                       // never above the strongest wind's speed
         {8, 3, 8.5 * 0.9, true},
         {7, 4, DownwindVmg({{90, 8}, {135, 8.5}, {180, 7.5}}), true},
         {9, 4, DownwindVmg({{90, 8}, {135, 8.5}, {180, 7.5}}) * kRunF9 / kRunF6, true},
         {10, 4, DownwindVmg({{90, 8}, {135, 8.5}, {180, 7.5}}) * kRunF10 / kRunF6, true},
         {12, 4, DownwindVmg({{90, 8}, {135, 8.5}, {180, 7.5}}) * kRunF12 / kRunF6, true},
     }},
};

}  // namespace

TEST(PolarImport, HandMadeFiles)
{
    for (const auto& c : kPolars) {
        PolarDiagram polar;
        std::string error;
        ASSERT_TRUE(ParsePolar(c.text, polar, error)) << c.what << ": " << error;
        EXPECT_EQ(polar.hasBeatRows, c.beatRows) << c.what;
        EXPECT_EQ(polar.hasRunRows, c.runRows) << c.what;
        BoatSpeedTable table{};
        SpeedTableMarks marks{};
        PolarToSpeedTable(polar, table, marks);
        for (const Expect& e : c.cells) {
            EXPECT_NEAR(table[e.force + 1][e.column], e.speed, 1e-4)
                << c.what << ": force " << e.force << " column " << e.column;
            EXPECT_EQ(marks[e.force + 1][e.column], e.extrapolated)
                << c.what << ": force " << e.force << " column " << e.column;
        }
        // Row 0 and column 5 are never filled; nothing is ever negative.
        for (int col = 0; col < SpeedCols; ++col) EXPECT_EQ(table[0][col], 0.0f) << c.what;
        for (int r = 0; r < SpeedRows; ++r) EXPECT_EQ(table[r][5], 0.0f) << c.what;
    }
}

TEST(PolarImport, ExtrapolationNeverExceedsTheNearestMeasuredSpeed)
{
    // The speed drops towards the strongest wind; extrapolated cells never rise above the
    // last value, and fall off with the generated tables' close reach (to 0 from force 11).
    PolarDiagram polar;
    std::string error;
    ASSERT_TRUE(ParsePolar("twa\\tws\t5\t10\n90\t6\t4\n", polar, error)) << error;
    BoatSpeedTable table{};
    SpeedTableMarks marks{};
    PolarToSpeedTable(polar, table, marks);
    for (int f = 0; f <= 12; ++f) {
        const double wind = BeaufortMeanSpeed(f);
        if (wind < 5) {
            EXPECT_LE(table[f + 1][2], 6.0f) << f;
        }
        if (wind > 10) {
            EXPECT_LE(table[f + 1][2], 4.0f) << f;
            EXPECT_TRUE(marks[f + 1][2]) << f;
        }
    }
    EXPECT_FLOAT_EQ(table[5][2], 4.0f);  // force 4: the generated close reach is at its best
    EXPECT_LT(table[9][2], table[8][2]);  // force 8 below force 7
    EXPECT_EQ(table[12][2], 0.0f);
    EXPECT_EQ(table[13][2], 0.0f);
}

TEST(PolarImport, RefusesBadInput)
{
    struct Bad {
        const char* what;
        const char* text;
        const char* reason;  // part of the message
    };
    const Bad cases[] = {
        {"empty", "", "no polar table"},
        {"only comments", "# nothing\n! here\n", "no polar table"},
        {"header only", "TWA\\TWS\t6\t10\n", "no rows"},
        {"negative speed", "TWA\\TWS\t6\t10\n90\t5\t-1\n", "negative"},
        {"angle above 180", "TWA\\TWS\t6\t10\n200\t5\t6\n", "outside 0 to 180"},
        {"negative angle", "TWA\\TWS\t6\t10\n-5\t5\t6\n", "outside 0 to 180"},
        {"all zeros", "TWA\\TWS\t6\t10\n90\t0\t0\n135\t0\t0\n", "no boat speed above 0"},
        {"not a number", "TWA\\TWS\t6\t10\n90\tfast\t6\n", "not a number"},
        {"falling wind speeds", "TWA\\TWS\t10\t6\n90\t5\t6\n", "rise"},
        {"too many values", "TWA\\TWS\t6\t10\n90\t5\t6\t7\t8\n", "more values"},
        {"unknown row label", "TWA\\TWS\t6\t10\nReef\t5\t6\n", "neither a wind angle"},
        {"beat angle past abeam", "TWA\\TWS\t6\t10\nBeat Angle\t100\t40\nBeat VMG\t3\t4\n90\t5\t6\n", "beat angle"},
        {"duplicate angle", "TWA\\TWS\t6\t10\n90\t5\t6\n90\t5\t6\n", "twice"},
        {"absurd speed", "TWA\\TWS\t6\t10\n90\t5\t600\n", "beyond belief"},
        // Angles across the first row, wind speeds down the first column.
        {"turned round", "TWA\\TWS\t52\t90\t150\n6\t5.2\t6\t5\n12\t6.4\t7.5\t7\n20\t7\t8\t8.5\n",
         "the grid looks turned round"},
        {"turned round, blank separated", "tws/twa 0 45 60 90 120 150 180\n4 0 2 3 3.5 3 2.5 2\n8 0 4 5 6 5.5 5 4\n",
         "the wind speeds in knots go across the first row"},
    };
    for (const auto& c : cases) {
        PolarDiagram polar;
        polar.windSpeeds = {42};
        std::string error;
        EXPECT_FALSE(ParsePolar(c.text, polar, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(polar.windSpeeds, std::vector<double>{42}) << c.what << ": left unchanged";
    }
}

TEST(PolarImport, RefusesBinaryFiles)
{
    PolarDiagram polar;
    std::string error;
    EXPECT_FALSE(ParsePolar(std::string_view("\x02\x00\x05\x00NoName\n1\t2", 13), polar, error));
    EXPECT_NE(error.find("not a text file"), std::string::npos) << error;
}

TEST(PolarImport, FileGivesASailProfileNamedAfterThePolar)
{
    TempDir dir;
    WriteBytes(dir / "First 36.pol", kPolars[0].text);
    VesselProfile p;
    SpeedTableMarks marks{};
    std::string error;
    ASSERT_TRUE(ImportPolarFile(dir / "First 36.pol", "", p, marks, error)) << error;
    EXPECT_EQ(p.VesselName, "First 36");
    EXPECT_EQ(p.VesselType, VT_Sail);
    EXPECT_EQ(p.SpeedPercent, 100);
    EXPECT_TRUE(p.FileName.empty());
    EXPECT_TRUE(marks[7][1]);
    ASSERT_TRUE(ImportPolarFile(dir / "First 36.pol", "Kittiwake", p, marks, error)) << error;
    EXPECT_EQ(p.VesselName, "Kittiwake (First 36)");
    EXPECT_TRUE(CheckSpeedTable(p).empty());

    // Refusals name the file and leave the profile alone.
    const VesselProfile before = p;
    WriteBytes(dir / "bad.pol", "TWA\\TWS\t6\n90\t-3\n");
    EXPECT_FALSE(ImportPolarFile(dir / "bad.pol", "", p, marks, error));
    EXPECT_NE(error.find(dir / "bad.pol"), std::string::npos) << error;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_FALSE(ImportPolarFile(dir / "missing.pol", "", p, marks, error));
    EXPECT_NE(error.find("missing.pol\" does not exist"), std::string::npos) << error;
    EXPECT_EQ(p, before);
}

TEST(SpeedTableCheck, RefusesImpossibleTables)
{
    VesselProfile p;
    SetDefaultVesselProfile(p);
    EXPECT_EQ(CheckSpeedTable(p), "");
    VesselProfile zero = p;
    for (auto& row : zero.SpeedTable) row.fill(0);
    EXPECT_EQ(CheckSpeedTable(zero), "The speed table holds no speed above 0 knots.");
    // A sail boat's unused fifth column does not count.
    zero.SpeedTable[5][5] = 4;
    EXPECT_FALSE(CheckSpeedTable(zero).empty());
    zero.VesselType = VT_Power;
    EXPECT_EQ(CheckSpeedTable(zero), "");
    VesselProfile negative = p;
    negative.SpeedTable[4][2] = -1;
    EXPECT_EQ(CheckSpeedTable(negative), "The speed at force 3, Close Reach is not a speed of 0 knots or more.");
}

TEST(PolarImportCommand, WritesAProfileTheReaderOpens)
{
    TempDir dir;
    WriteBytes(dir / "cruiser.csv", kPolars[3].text);
    auto r = RunTsr2("profile import-polar '" + (dir / "cruiser.csv") + "' '" + (dir / "c.vp") + "' --name Tern");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Wrote " + (dir / "c.vp")), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("*"), std::string::npos) << r.out;
    VesselProfile p;
    std::string error;
    ASSERT_EQ(DecodeVesselProfile(ReadBytes(dir / "c.vp"), p, error), ProfileDecode::Ok) << error;
    EXPECT_EQ(p.VesselName, "Tern (cruiser)");
    EXPECT_NEAR(p.SpeedTable[4][2], 5.125, 1e-5);

    r = RunTsr2("profile import-polar '" + (dir / "cruiser.csv") + "' '" + (dir / "j.vp") + "' --json");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"extrapolated\": ["), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"force\": 12, \"column\": 4}"), std::string::npos) << r.out;

    // The help says which wind each force is filled from.
    r = RunTsr2("profile import-polar --help");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* force : {"0: 0.5 kn", "3: 9 kn", "6: 25 kn", "12: 63 kn"})
        EXPECT_NE(r.out.find(force), std::string::npos) << force << "\n" << r.out;

    // Every seed of the polar fuzzing corpus is a form the help allows: each is read.
    for (const auto& seed : std::filesystem::directory_iterator(std::string(TSR2_SOURCE_DIR) + "/tests/fuzz/corpus/polar")) {
        r = RunTsr2("profile import-polar '" + seed.path().string() + "' '" + (dir / "seed.vp") + "'");
        EXPECT_EQ(r.status, 0) << seed.path() << "\n" << r.out;
    }

    // A bad polar writes nothing and keeps an earlier profile as it was.
    WriteBytes(dir / "zeros.pol", "TWA\\TWS\t6\t10\n90\t0\t0\n");
    const std::string before = ReadBytes(dir / "c.vp");
    r = RunTsr2("profile import-polar '" + (dir / "zeros.pol") + "' '" + (dir / "c.vp") + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("zeros.pol"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("no boat speed above 0"), std::string::npos) << r.out;
    EXPECT_EQ(ReadBytes(dir / "c.vp"), before);
}
