// Polar import: hand-made polar files in the common forms against speeds worked out
// by hand, the refusals of bad input, and the command.
#include "passage/FileIO.h"
#include "passage/PolarImport.h"
#include "passage/VesselProfile.h"
#include "tests/passage/TestFiles.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tsr2;
using tsr2::test::ReadBytes;
using tsr2::test::RunTsr2;
using tsr2::test::TempDir;
using tsr2::test::WriteBytes;

namespace {

// Force mean winds used below: F0 0.5, F1 2.5, F2 5.5, F3 9, F4 14, F5 19.5, F6 25 kn.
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
         {2, 4, 2 + 3 * 0.25, false},
         {3, 1, 3 + 2 * 5.0 / 6, false},
         {4, 1, 5 + 1 * 0.4, false},   // 14 kn: 0.4 of the way from 10 to 20
         {4, 3, 6.5 + 1.5 * 0.4, false},
         {5, 4, 5 + 2 * 0.95, false},
         {6, 1, 6, true},              // above the strongest wind: held, marked
         {12, 4, 7, true},
     }},
    {"semicolon separated, no corner, decimal commas, 0 for unknown",
     "6;12\n"
     "52;5,2;6,4\n"
     "90;6;7,5\n"
     "150;0;7\n",
     {
         {3, 1, 5.2 + 1.2 * 0.5, true},         // 45 deg is below the lowest angle at both winds
         {3, 2, 6 + 1.5 * 0.5, false},
         {3, 3, 6 + (7.125 - 6) * 0.5, true},   // 6 kn has nothing past 90: held there
         {3, 4, 6 + (7 - 6) * 0.5, true},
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
         // Run: 6 kn at 180 is 4 exactly; 12 kn is measured only to 150 (6 / cos 30 = 6.928203).
         {3, 4, (4 + 6.928203) / 2, true},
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
         {3, 4, 4 + 2 * 0.75, false},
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
    // The speed drops towards the strongest wind; extrapolated cells hold the last value.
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
            EXPECT_FLOAT_EQ(table[f + 1][2], 4.0f) << f;
        }
    }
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

    // A bad polar writes nothing and keeps an earlier profile as it was.
    WriteBytes(dir / "zeros.pol", "TWA\\TWS\t6\t10\n90\t0\t0\n");
    const std::string before = ReadBytes(dir / "c.vp");
    r = RunTsr2("profile import-polar '" + (dir / "zeros.pol") + "' '" + (dir / "c.vp") + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("zeros.pol"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("no boat speed above 0"), std::string::npos) << r.out;
    EXPECT_EQ(ReadBytes(dir / "c.vp"), before);
}
