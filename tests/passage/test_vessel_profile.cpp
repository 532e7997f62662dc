// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fileio/FileIO.h"
#include "passage/UserPrompts.h"
#include "passage/VesselProfile.h"
#include "tests/passage/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tsr2;
using tsr2::test::ReadBytes;
using tsr2::test::TempDir;
using tsr2::test::WriteBytes;

namespace {

// Starts from the defaults so every field not overridden keeps its default value, then sets length
// and displacement; GenerateSpeedTable has to run after the overrides because the table is
// computed from them.
VesselProfile Sail(float length, int displacement)
{
    VesselProfile p;
    SetDefaultVesselProfile(p);
    p.WaterlineLength = length;
    p.DisplacementType = static_cast<std::int16_t>(displacement);
    GenerateSpeedTable(p);
    return p;
}

}  // namespace

TEST(SpeedTable, GeneratedValues)
{
    struct Case {
        const char* what;
        int vesselType, displacement, powerLevel;
        float length, cruising;
        int force, column;
        double expected;
    };
    // Each expected value is written as the product it comes from, so a displacement's factor is
    // visible: heavy is the light value times 0.95, racer and multihull apply extra factors to a
    // base of 6. Power cases pass 0 for displacement and set PowerLevel and CruisingSpeed instead.
    const Case cases[] = {
        {"light beat force 4, 36 ft", VT_Sail, DISP_Light, 1, 36, 0, 4, 1, 4.8},
        {"light run force 12, 36 ft", VT_Sail, DISP_Light, 1, 36, 0, 12, 4, 2.88},
        {"heavy is 95 % of light", VT_Sail, DISP_Heavy, 1, 36, 0, 4, 1, 4.8 * 0.95},
        {"racer broad reach force 5", VT_Sail, DISP_Racer, 1, 36, 0, 5, 3, 1.2 * 1.2 * 6},
        {"multihull close reach force 5", VT_Sail, DISP_Multihull, 1, 36, 0, 5, 2, 6 * 1.1 * 1.3},
        {"light force 0 is calm", VT_Sail, DISP_Light, 1, 36, 0, 0, 2, 0},
        {"power medium force 10 ahead", VT_Power, 0, PL_Medium, 40, 10, 10, 1, 0.7},
        {"power medium force 10 from 45", VT_Power, 0, PL_Medium, 40, 10, 10, 2, 0},
        {"power high force 10 from 45", VT_Power, 0, PL_High, 40, 10, 10, 2, 0.5},
        {"power low force 5 from aft", VT_Power, 0, PL_Low, 40, 10, 5, 5, 11},
    };
    // Every case starts from a fresh default profile, so no setting carries over from the previous
    // case.
    for (const auto& c : cases) {
        VesselProfile p;
        SetDefaultVesselProfile(p);
        p.VesselType = static_cast<std::int16_t>(c.vesselType);
        p.DisplacementType = static_cast<std::int16_t>(c.displacement);
        p.PowerLevel = static_cast<std::int16_t>(c.powerLevel);
        p.WaterlineLength = c.length;
        p.CruisingSpeed = c.cruising;
        GenerateSpeedTable(p);
        // Row index is force + 1, so force 4 reads row 5 and force 12 reads row 13; row 0 is not a
        // force row. The column is the wind angle in 45 degree steps.
        EXPECT_NEAR(p.SpeedTable[c.force + 1][c.column], c.expected, 1e-4) << c.what;
    }
}

// The profile is left default constructed on purpose, so the marker values in row 0 and column 5
// can only survive if sail generation never writes there.
TEST(SpeedTable, SailLeavesColumnFiveAndRowZeroAlone)
{
    VesselProfile p;
    p.SpeedTable[0][1] = 9;
    p.SpeedTable[5][5] = 7;
    p.VesselType = VT_Sail;
    p.WaterlineLength = 25;
    GenerateSpeedTable(p);
    EXPECT_EQ(p.SpeedTable[0][1], 9);
    EXPECT_EQ(p.SpeedTable[5][5], 7);
    // Shows that generation really ran and filled a force row, so the two checks above are not
    // passing on an untouched table.
    EXPECT_GT(p.SpeedTable[5][1], 0);
}

TEST(SpeedTable, DefaultProfileIsLightFiftyFoot)
{
    VesselProfile p;
    SetDefaultVesselProfile(p);
    EXPECT_EQ(p.VesselName, "NoName");
    EXPECT_TRUE(p.FileName.empty());
    EXPECT_EQ(p.WaterlineLength, 50);
    EXPECT_EQ(p.DisplacementType, DISP_Light);
    EXPECT_EQ(p.VesselType, VT_Sail);
    EXPECT_EQ(p.SpeedPercent, 100);
    EXPECT_EQ(p.CruisingSpeed, 10);
    EXPECT_EQ(p.PowerLevel, PL_Medium);
    EXPECT_EQ(p.MinimumSpeed, 1);
    EXPECT_EQ(p.Displacement, 100);
    // The default table must equal the one generated for a 50 ft light sail boat, which ties
    // SetDefaultVesselProfile to GenerateSpeedTable.
    EXPECT_EQ(p.SpeedTable, Sail(50, DISP_Light).SpeedTable);
}

TEST(BoatSpeed, AnglesAndPercent)
{
    VesselProfile sail = Sail(36, DISP_Light);
    // Reference, not copy: later edits to SpeedPercent must not alter these table values.
    const auto& row = sail.SpeedTable[5];  // force 4
    // For sail, any angle closer than 45 degrees reads the beat column; sail columns 1 to 4 sit at
    // 45, 90, 135 and 180 degrees.
    EXPECT_DOUBLE_EQ(BoatSpeed(4, 30, sail), row[1]) << "close to the wind the boat beats";
    EXPECT_DOUBLE_EQ(BoatSpeed(4, 45, sail), row[1]);
    EXPECT_DOUBLE_EQ(BoatSpeed(4, 90, sail), row[2]);
    EXPECT_DOUBLE_EQ(BoatSpeed(4, 180, sail), row[4]);
    // Angles past 180 are mirrored, so 200 degrees gives the same speed as 160.
    EXPECT_DOUBLE_EQ(BoatSpeed(4, 200, sail), BoatSpeed(4, 160, sail));
    // 67.5 is halfway between the 45 and 90 degree columns, so the result is their mean.
    EXPECT_NEAR(BoatSpeed(4, 67.5, sail), (row[1] + row[2]) / 2.0, 1e-6);
    // 160 is 25 degrees into the 45 degree span from 135 to 180, so the speed moves 25/45 of the
    // way from column 3 to column 4.
    EXPECT_NEAR(BoatSpeed(4, 160, sail), row[3] + (row[4] - row[3]) * 25.0 / 45.0, 1e-6);

    // The percentage scales the value BoatSpeed returns, not the stored table: 80 gives 0.8 of the
    // column 2 entry.
    sail.SpeedPercent = 80;
    EXPECT_NEAR(BoatSpeed(4, 90, sail), row[2] * 0.8, 1e-6);
    EXPECT_EQ(sail.SpeedTable[5][2], row[2]) << "the table itself is unchanged";

    // Copying the sail profile and regenerating gives a power table for the same boat; the
    // percentage goes back to 100 so the reads below are the raw table values.
    VesselProfile power = sail;
    power.SpeedPercent = 100;
    power.VesselType = VT_Power;
    power.CruisingSpeed = 10;
    GenerateSpeedTable(power);
    const auto& prow = power.SpeedTable[4];  // force 3
    // Power columns 1 to 5 cover 0 to 180 degrees in 45 degree steps, so 22.5 lies midway between
    // columns 1 and 2.
    EXPECT_NEAR(BoatSpeed(3, 22.5, power), (prow[1] + prow[2]) / 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(BoatSpeed(3, 0, power), prow[1]);
    EXPECT_DOUBLE_EQ(BoatSpeed(3, 180, power), prow[5]);
    // 360 degrees counts as 0, head on.
    EXPECT_DOUBLE_EQ(BoatSpeed(3, 360, power), prow[1]);
    // Force 20 reads the force 12 row, row 13.
    EXPECT_DOUBLE_EQ(BoatSpeed(20, 0, power), power.SpeedTable[13][1]) << "force is clamped to 12";

    // Angles that are not numbers stay inside the table (taken as head to wind).
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        // The power profile is at 100 percent, so its fallback is exactly column 1.
        EXPECT_DOUBLE_EQ(BoatSpeed(3, bad, power), prow[1]) << bad;
        // The sail profile still has SpeedPercent 80, so its fallback is the beat entry scaled by
        // 0.8.
        EXPECT_DOUBLE_EQ(BoatSpeed(4, bad, sail), row[1] * 0.8) << bad;
    }
}

namespace {

// A version 1 file built field by field.
std::string VersionOneFile(std::int16_t percent, float storedSpeed)
{
    // Writes the fields in version 1 order; String32 writes a 4-byte length followed by the bytes,
    // as the size check in the test below confirms.
    ByteWriter w;
    w.S16(1);
    w.String32("Old Timer");
    w.String32("x");
    w.F64(36000.25);
    // Version 1 stores the waterline as whole feet plus inches; 30 ft 6 in must decode to 30.5.
    w.S16(30);  // feet
    w.S16(6);   // inches
    w.S16(DISP_Heavy);
    w.S16(VT_Sail);
    w.S16(percent);
    // 84 floats, 336 bytes, all set to the same stored speed so any table entry can be checked
    // after decoding.
    for (int i = 0; i < 84; ++i) w.F32(storedSpeed);
    w.F32(8.5f);
    w.String32("");
    w.F32(2.5f);
    w.S16(PL_High);
    w.F32(1.5f);
    w.F32(1.0f);
    w.F32(250.0f);
    return w.Take();
}

}  // namespace

TEST(VPFile, VersionOneReadsAndSavesAsVersionTwo)
{
    const std::string v1 = VersionOneFile(50, 3.0f);
    // Terms in file order: version 2, name length 4 and 9 bytes, text length 4 and 1 byte, 8-byte
    // date, 2 + 2 waterline, displacement, type and percent 2 each, 336 table bytes, then the
    // trailing fields.
    ASSERT_EQ(v1.size(), 2u + 4 + 9 + 4 + 1 + 8 + 4 + 2 + 2 + 2 + 336 + 4 + 4 + 4 + 2 + 4 + 4 + 4);
    VesselProfile p;
    std::string error;
    ASSERT_EQ(DecodeVesselProfile(v1, p, error), ProfileDecode::Ok) << error;
    EXPECT_EQ(p.VesselName, "Old Timer");
    EXPECT_EQ(p.ExtraText1, "x");
    EXPECT_EQ(p.Created, 36000.25);
    EXPECT_FLOAT_EQ(p.WaterlineLength, 30.5f);
    EXPECT_EQ(p.SpeedPercent, 50);
    // Version 1 speeds are stored with the percentage applied, so decoding divides it out: 3.0 at
    // 50 % becomes 6.0.
    EXPECT_FLOAT_EQ(p.SpeedTable[4][2], 6.0f) << "stored speeds include the percentage";
    EXPECT_EQ(p.PowerLevel, PL_High);
    EXPECT_EQ(p.Displacement, 250.0f);

    const std::string v2 = EncodeVesselProfile(p);
    // The version 2 size is a fixed 390 bytes plus the lengths of the three strings: 9 for the
    // name, 1 for the text and 0 for the empty one.
    EXPECT_EQ(v2.size(), 390u + 9 + 1 + 0);
    EXPECT_EQ(v2.substr(0, 2), std::string("\x02\x00", 2));
    float length;
    // Offset 28 skips the version, both length-prefixed strings and the 8-byte date; version 2
    // keeps the waterline there as one float instead of feet and inches.
    std::memcpy(&length, v2.data() + 2 + 4 + 9 + 4 + 1 + 8, 4);
    EXPECT_EQ(length, 30.5f);
    VesselProfile again;
    ASSERT_EQ(DecodeVesselProfile(v2, again, error), ProfileDecode::Ok);
    EXPECT_EQ(again, p);
    // Encoding a version 2 decode must reproduce the same bytes, so the encoder and decoder must
    // stay field-for-field symmetric.
    EXPECT_EQ(EncodeVesselProfile(again), v2) << "version 2 round trip is byte-exact";
}

TEST(VPFile, VersionOneWithZeroPercentKeepsStoredSpeeds)
{
    VesselProfile p;
    std::string error;
    ASSERT_EQ(DecodeVesselProfile(VersionOneFile(0, 3.0f), p, error), ProfileDecode::Ok);
    // With 0 % there is nothing to divide out, so the stored 3.0 is kept instead of being divided
    // by zero.
    EXPECT_FLOAT_EQ(p.SpeedTable[4][2], 3.0f);
}

TEST(VPFile, DamagedFilesAreRefusedAndLeaveTheProfile)
{
    const std::string good = EncodeVesselProfile(Sail(30, DISP_Light));
    std::string hugeText = good;
    const std::int32_t huge = 0x7FFFFFF0;
    // Offset 2 is the name length, right after the version; a length far beyond the data must be
    // refused rather than read.
    std::memcpy(hugeText.data() + 2, &huge, 4);
    std::string negative = good;
    const std::int32_t minus = -5;
    std::memcpy(negative.data() + 2, &minus, 4);
    struct Case {
        const char* what;
        std::string bytes;
        ProfileDecode result;
    };
    // An unknown version reports BadVersion, while short or inconsistent data reports Damaged.
    const Case cases[] = {
        {"empty", "", ProfileDecode::Damaged},
        {"version 3", std::string("\x03\x00", 2) + good.substr(2), ProfileDecode::BadVersion},
        {"cut in the table", good.substr(0, 200), ProfileDecode::Damaged},
        {"cut before the last float", good.substr(0, good.size() - 1), ProfileDecode::Damaged},
        {"name longer than the file", hugeText, ProfileDecode::Damaged},
        {"negative name length", negative, ProfileDecode::Damaged},
    };
    for (const auto& c : cases) {
        // A non-default profile is used so that any partial write by a failing decode would be
        // visible.
        VesselProfile p = Sail(44, DISP_Racer);
        const VesselProfile before = p;
        std::string error;
        EXPECT_EQ(DecodeVesselProfile(c.bytes, p, error), c.result) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // A failed decode must leave the target exactly as it was and always fill the error text.
        EXPECT_EQ(p, before) << c.what;
    }
}

TEST(VPFile, LoadFallsBackAndNeverChangesTheFile)
{
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    VesselProfile noName = Sail(33, DISP_Multihull);
    noName.VesselName = "Replacement";
    std::string error;
    // NoName.VP in the given folder is the replacement profile that loading falls back to.
    ASSERT_TRUE(WriteVesselProfileFile(dir / "NoName.VP", noName, error)) << error;

    RecordingPrompts prompts;
    VesselProfile p;
    // An empty path and a missing file both give the defaults without any message.
    EXPECT_EQ(LoadVesselProfile("", p, &prompts, folder), ProfileLoad::Defaulted);
    EXPECT_EQ(LoadVesselProfile(dir / "missing.vp", p, &prompts, folder), ProfileLoad::Defaulted);
    EXPECT_TRUE(p.FileName.empty());
    EXPECT_TRUE(prompts.entries.empty()) << "a missing profile is silent";

    // Version 7 with an otherwise valid body produces a version error rather than damage.
    const std::string bad = std::string("\x07\x00", 2) + EncodeVesselProfile(Sail(20, DISP_Light)).substr(2);
    WriteBytes(dir / "bad.vp", bad);
    // A bad version loads the replacement profile, shows one information message and keeps the bad
    // file's path as FileName, while the file on disk stays untouched.
    EXPECT_EQ(LoadVesselProfile(dir / "bad.vp", p, &prompts, folder), ProfileLoad::Replaced);
    ASSERT_EQ(prompts.entries.size(), 1u);
    EXPECT_EQ(prompts.entries[0].kind, MessageKind::Information);
    EXPECT_EQ(prompts.entries[0].text, BadProfileVersionMessage);
    EXPECT_EQ(p.VesselName, "Replacement");
    EXPECT_EQ(p.SpeedTable, noName.SpeedTable);
    EXPECT_EQ(p.FileName, dir / "bad.vp");
    EXPECT_EQ(ReadBytes(dir / "bad.vp"), bad) << "the damaged file stays as it was";

    WriteBytes(dir / "short.vp", EncodeVesselProfile(noName).substr(0, 50));
    prompts.entries.clear();
    // A truncated file is a failure rather than a replacement: the message names the file and says
    // it ends early, the profile goes back to the built-in defaults and FileName is cleared.
    EXPECT_EQ(LoadVesselProfile(dir / "short.vp", p, &prompts, folder), ProfileLoad::Failed);
    ASSERT_EQ(prompts.entries.size(), 1u);
    EXPECT_NE(prompts.entries[0].text.find(dir / "short.vp"), std::string::npos);
    EXPECT_NE(prompts.entries[0].text.find("ends early"), std::string::npos);
    EXPECT_EQ(p.VesselName, "NoName");
    EXPECT_TRUE(p.FileName.empty());

    // No replacement file: the built-in defaults.
    prompts.entries.clear();
    // When the folder has no NoName.VP the result is still Replaced, but with the built-in
    // defaults.
    EXPECT_EQ(LoadVesselProfile(dir / "bad.vp", p, &prompts, folder + "nowhere/"), ProfileLoad::Replaced);
    EXPECT_EQ(p.VesselName, "NoName");
}
