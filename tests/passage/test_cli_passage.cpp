// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fileio/FileIO.h"
#include "passage/UserPrompts.h"
#include "passage/PassageFile.h"
#include "passage/VesselProfile.h"
#include "tests/passage/TestFiles.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tsr2;
using tsr2::test::RunTsr2;
using tsr2::test::TempDir;

namespace {
// Single quotes keep a path with spaces, such as the "Sample Passages" folder, as one word in the
// shell command that RunTsr2 runs.
std::string Q(const std::string& path) { return "'" + path + "'"; }
}  // namespace

// Every shipped .TR2 passage must load without asking the user anything, find its own profile
// beside it and keep all coordinates in range, and at least five such passages must exist.
TEST(SamplePassages, ShipAndLoad)
{
    const std::string share = TSR2_SHARE_DIR;
    VesselProfile noName;
    // The default profile loads with the name "NoName", so the check that each passage's vessel
    // name differs from it shows that a passage's own profile was found.
    EXPECT_EQ(LoadVesselProfile(share + "/NoName.VP", noName, nullptr, share + "/"), ProfileLoad::Loaded);
    EXPECT_EQ(noName.VesselName, "NoName");

    int passages = 0;
    for (const auto& e : std::filesystem::directory_iterator(share + "/Sample Passages")) {
        if (e.path().extension() != ".TR2") continue;
        ++passages;
        RecordingPrompts prompts;
        std::string error;
        auto p = ReadPassageFile(e.path().string(), error, &prompts, share + "/", 45000);
        ASSERT_TRUE(p) << error;
        // No recorded prompt means reading needed no question answered, for example about a
        // profile that could not be found.
        EXPECT_TRUE(prompts.entries.empty()) << e.path();
        EXPECT_GE(WaypointCount(*p), 5) << e.path();
        EXPECT_FALSE(p->Profile.FileName.empty()) << e.path() << ": its profile ships beside it";
        EXPECT_NE(p->Profile.VesselName, "NoName") << e.path();
        EXPECT_EQ(p->Waypoints.front().DateType, DT_Departure) << e.path();
        for (const auto& r : p->Waypoints) {
            EXPECT_LE(std::fabs(r.Lat), 90);
            EXPECT_LE(std::fabs(r.Lon), 180);
        }
    }
    EXPECT_GE(passages, 5);
}

// Covers text and JSON output of a sample, conversion of a hand-built legacy file, and the exit
// codes: 2 for a refused request, 1 for a file that can not be read.
TEST(PassageCommand, ShowConvertAndErrors)
{
    TempDir dir;
    const std::string sample = std::string(TSR2_SHARE_DIR) + "/Sample Passages/Newport to Bermuda.TR2";
    auto r = RunTsr2("passage show " + Q(sample));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Version:      0.0.2.0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Departure Date/Time"), std::string::npos);
    EXPECT_NE(r.out.find("Offshore Racer 46.VP"), std::string::npos);

    r = RunTsr2("passage show --json " + Q(sample));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"records\": ["), std::string::npos);

    // A legacy file converts to .TR2 and shows the same records.
    ByteWriter w;
    // The legacy bytes start with a version string, a name and 50 zero bytes; 50 record slots
    // follow, record i holding latitude i and longitude -i.
    w.String16("1.0");
    w.String16("legacy");
    w.Bytes(std::string(50, '\0'));
    for (int i = 0; i < 50; ++i) {
        w.F32(static_cast<float>(i));
        w.F32(static_cast<float>(-i));
        w.Bytes(std::string(2, '\0'));
        w.String16("");
        w.Bytes(std::string(28, '\0'));
    }
    // Only this count, 4, becomes the passage's Count checked below, although 50 record slots were
    // written.
    w.S16(4);
    w.Bytes(std::string(2 + 2 + 2, '\0'));
    // The vessel name "Old" reappears as the converted profile's VesselName.
    w.String16("Old");
    w.String16("");
    w.U16(0);
    w.S16(30);
    w.S16(0);
    w.S16(1);
    w.S16(1);
    w.S16(100);
    for (int i = 0; i < 70; ++i) w.F32(5);
    w.F32(7);
    w.String16("");
    w.F32(1);
    tsr2::test::WriteBytes(dir / "old.PSG", w.Data());

    r = RunTsr2("passage convert " + Q(dir / "old.PSG") + " " + Q(dir / "new.txt"));
    // A wrong target extension is refused before any file is written, with status 2 rather than 1.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("The Passage must be saved with the .TR2 file extension."), std::string::npos);

    // --save-profile writes the legacy file's vessel data to old.vp, and the new passage links to
    // that file.
    r = RunTsr2("passage convert " + Q(dir / "old.PSG") + " " + Q(dir / "new.tr2") + " --save-profile " +
                Q(dir / "old.vp"));
    ASSERT_EQ(r.status, 0) << r.out;
    std::string error;
    auto p = ReadPassageFile(dir / "new.tr2", error, nullptr, TSR2_SHARE_DIR "/", 1);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->Count, 4);
    EXPECT_EQ(p->Profile.VesselName, "Old");
    EXPECT_EQ(p->Profile.FileName, dir / "old.vp");

    // Coordinates no position can have (a damaged file; the writer refuses them) are
    // refused with the allowed range, never shown as a wrapped integer.
    PassageData odd;
    // A default waypoint is assumed valid, so only the NaN latitude and the 1e300 longitude make
    // this passage bad; the messages count waypoints from 1.
    odd.Waypoints.resize(2);
    odd.Waypoints[0].Lat = std::nan("");
    odd.Waypoints[1].Lon = 1e300;
    odd.SyncCount();
    EXPECT_FALSE(WriteTR2File(dir / "odd.TR2", odd, error));
    EXPECT_NE(error.find("Waypoint 1: Latitude must be between -90 and 90 degrees (got nan)"), std::string::npos) << error;
    // EncodeTR2 writes the bytes without the checks WriteTR2File applies, so the reader's own
    // range check is what this exercises.
    tsr2::test::WriteBytes(dir / "odd.TR2", EncodeTR2(odd, ""));
    r = RunTsr2("passage show " + Q(dir / "odd.TR2"));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out.find("2147483648"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("odd.TR2\" can not be read: Waypoint 1: Latitude must be between -90 and 90"), std::string::npos)
        << r.out;

    // A one-byte file is too short for any header, so the reader reports that it ends early.
    tsr2::test::WriteBytes(dir / "bad.TR2", "\x07");
    r = RunTsr2("passage show " + Q(dir / "bad.TR2"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("bad.TR2"), std::string::npos);
    EXPECT_NE(r.out.find("ends early"), std::string::npos);
}

TEST(PassageCommand, RelativePathsKeepTheProfileLinkAndNeverLoadADecoy)
{
    // root/S/P.VP is the passage's profile, root/work/S/P.VP a decoy where "..\S\P.VP"
    // without its ".." step would lead.
    TempDir dir;
    // The printed paths are compared with this normalized form of the root folder.
    const std::string root = dir.path().lexically_normal().string();
    std::string error;
    for (const auto& [path, name] : {std::pair{root + "/S/P.VP", "Real"}, std::pair{root + "/work/S/P.VP", "Decoy"}}) {
        VesselProfile v;
        SetDefaultVesselProfile(v);
        v.VesselName = name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(WriteVesselProfileFile(path, v, error)) << error;
    }
    PassageData p;
    p.Waypoints.resize(2);
    p.Waypoints[1].Lon = 1;
    p.SyncCount();
    // The link is stored with backslashes and is relative to the passage's folder root/work, so it
    // reaches root/S/P.VP only if the ".." step is honoured.
    tsr2::test::WriteBytes(root + "/work/x.TR2", EncodeTR2(p, "..\\S\\P.VP"));

    // Run from root/work with a relative file name, the output must still show absolute paths for
    // both the passage and its profile.
    auto r = tsr2::test::RunCommand("cd " + Q(root + "/work") + " && " TSR2_BINARY " passage show x.TR2");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Vessel profile: Real"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Profile file:   " + root + "/S/P.VP"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("File:         " + root + "/work/x.TR2"), std::string::npos) << r.out;

    // Converted from inside the folder into a sibling folder: the link climbs from there.
    std::filesystem::create_directories(root + "/out");
    // From root/work/S the passage is written to root/out; since out and S share root as parent,
    // the stored link must again be "..\S\P.VP", which is checked in the raw bytes and by loading
    // the profile.
    r = tsr2::test::RunCommand("cd " + Q(root + "/work/S") + " && " TSR2_BINARY " passage convert ../x.TR2 ../../out/y.TR2");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(tsr2::test::ReadBytes(root + "/out/y.TR2").find("..\\S\\P.VP"), std::string::npos);
    auto q = ReadPassageFile(root + "/out/y.TR2", error, nullptr, TSR2_SHARE_DIR "/", 1);
    ASSERT_TRUE(q) << error;
    EXPECT_EQ(q->Profile.VesselName, "Real");
}

TEST(ProfileCommand, NewAndShow)
{
    TempDir dir;
    auto r = RunTsr2("profile new --power --cruising 10 --power-level medium " + Q(dir / "p.vp"));
    ASSERT_EQ(r.status, 0) << r.out;
    VesselProfile v;
    ASSERT_EQ(LoadVesselProfile(dir / "p.vp", v, nullptr, ""), ProfileLoad::Loaded);
    EXPECT_EQ(v.VesselType, VT_Power);
    // One speed-table entry filled from the options is checked to a tolerance, not exactly.
    EXPECT_NEAR(v.SpeedTable[11][1], 0.7, 1e-5);

    r = RunTsr2("profile show " + Q(dir / "p.vp"));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("From Abeam"), std::string::npos);
    EXPECT_NE(r.out.find("(version 2)"), std::string::npos);

    // An option value that is not a number is refused with status 2 and no file is left behind.
    r = RunTsr2("profile new --displacement floaty " + Q(dir / "x.vp"));
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.vp"));
}
