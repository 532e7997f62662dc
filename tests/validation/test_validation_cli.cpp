// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The commands refuse values no reader would pass on, keep the bytes of file names
// that are not UTF-8, and never print control characters from user text.
#include "passage/PassageFile.h"
#include "passage/VesselProfile.h"
#include "tests/passage/TestFiles.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <limits>

namespace tsr2 {
namespace {

using test::ReadBytes;
using test::RunTsr2;
using test::TempDir;
using test::WriteBytes;

std::string Q(const std::string& s) { return "'" + s + "'"; }

PassageData SmallPassage(const std::string& notes = "")
{
    PassageData p;
    SetDefaultVesselProfile(p.Profile);
    p.Created = EncodeDate(2024, 3, 1);
    p.Waypoints.resize(2);
    p.Waypoints[0].Lat = 32.3;
    p.Waypoints[0].Lon = -64.7;
    p.Waypoints[0].Notes = notes;
    p.Waypoints[1].Lat = 38.5;
    p.Waypoints[1].Lon = -28.6;
    RenumberWaypoints(p);
    p.SyncCount();
    return p;
}

TEST(ValidationCommands, SettingsSetRefusesValuesTheSettingDoesNotAllow)
{
    TempDir dir;
    const std::string ini = dir / "tsr.ini";
    struct Case {
        const char* args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"Month 99", 2, "Month must be between 1 and 12 (got 99)."},
        {"GCResolution 7", 2, "GCResolution must be between 0 and 2 (got 7)."},
        {"SpeedUnits -3", 2, "SpeedUnits must be between 0 and 2 (got -3)."},
        {"DataResolution 3", 2, "DataResolution must be 1 or 5 (got 3)."},
        {"landcolor 256,0,0", 2, "is an Integer"},
        {"Month 12", 0, ""},
        {"LandColor 255,0,0", 0, ""},
    };
    for (const Case& c : cases) {
        const auto before = ReadBytes(ini);
        const auto r = RunTsr2("settings set " + std::string(c.args) + " --config " + Q(ini));
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
        if (c.status != 0) {
            EXPECT_EQ(ReadBytes(ini), before) << c.args;
        }
    }
    EXPECT_EQ(RunTsr2("settings get Month --config " + Q(ini)).out, "12\n");
}

TEST(ValidationCommands, ProfileNewRefusesFiguresNoReaderAccepts)
{
    TempDir dir;
    const std::string out = dir / "boat.vp";
    struct Case {
        const char* options;
        const char* says;
    };
    const Case cases[] = {
        {"--fuel-rate 1e308", "--fuel-rate: Fuel rate must be between 0 and 1000000 per hour (got 1e+308)."},
        {"--fuel-rate nan", "--fuel-rate: Fuel rate must be between 0 and 1000000 per hour (got nan)."},
        {"--power --cruising inf", "--cruising: Cruising speed must be between 0 and 1000 knots (got inf)."},
        {"--minimum-speed -1", "--minimum-speed: Minimum speed must be between 0 and 1000 knots (got -1)."},
        {"--length 1e9", "--length: Waterline length must be between 0 and 2000 feet (got 1000000000)."},
        {"--length abc", "--length: Waterline length is not a number (got \"abc\")."},
    };
    for (const Case& c : cases) {
        const auto r = RunTsr2("profile new " + std::string(c.options) + " " + Q(out));
        EXPECT_EQ(r.status, 2) << c.options << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.options << "\n" << r.out;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.options;
    }
    const auto r = RunTsr2("profile new --power --cruising 1000 --fuel-rate 1000000 " + Q(out));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(RunTsr2("profile show " + Q(out)).status, 0);
}

// A damaged profile (NaN) or passage (latitude 91, a 301-digit number) is refused by
// every command that reads it, naming the file, the field and the range.
TEST(ValidationCommands, DamagedFilesAreRefusedByEveryCommand)
{
    TempDir dir;
    VesselProfile v;
    SetDefaultVesselProfile(v);
    v.FuelRate = std::numeric_limits<float>::quiet_NaN();
    WriteBytes(dir / "nan.vp", EncodeVesselProfile(v));
    auto r = RunTsr2("profile show " + Q(dir / "nan.vp"));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("nan.vp\" can not be read: Fuel rate must be between 0 and 1000000 per hour (got nan)."),
              std::string::npos)
        << r.out;

    // A passage using it: the profile is reported and the defaults are used; no "nan".
    PassageData withProfile = SmallPassage();
    WriteBytes(dir / "p.TR2", EncodeTR2(withProfile, "nan.vp"));
    r = RunTsr2("passage show " + Q(dir / "p.TR2"));
    EXPECT_NE(r.out.find("Fuel rate must be between"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("nan"), r.out.find("nan.vp")) << r.out;

    for (double lat : {91.0, 1e300}) {
        PassageData bad = SmallPassage();
        bad.Waypoints[1].Lat = lat;
        WriteBytes(dir / "bad.TR2", EncodeTR2(bad, ""));
        for (const std::string command : {"export gpx", "export kml", "passage show", "simulate"}) {
            const std::string out = command == "export kml" ? " " + Q(dir / "o.kml")
                                    : command == "export gpx" ? " " + Q(dir / "o.gpx") : "";
            r = RunTsr2(command + " " + Q(dir / "bad.TR2") + out);
            EXPECT_EQ(r.status, 1) << command << "\n" << r.out;
            EXPECT_NE(r.out.find("bad.TR2\" can not be read: Waypoint 2: Latitude must be between -90 and 90 degrees"),
                      std::string::npos)
                << command << "\n" << r.out;
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "o.gpx"));
        EXPECT_FALSE(std::filesystem::exists(dir / "o.kml"));
    }
}

// A name that is not UTF-8 is written and read under exactly the bytes given.
TEST(ValidationCommands, FileNamesThatAreNotUtf8KeepTheirBytes)
{
    TempDir dir;
    WriteBytes(dir / "p.TR2", EncodeTR2(SmallPassage(), ""));
    const std::string gpx = dir / "o\xff.gpx";
    auto r = RunTsr2("export gpx " + Q(dir / "p.TR2") + " " + Q(gpx));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(std::filesystem::is_regular_file(gpx));
    EXPECT_FALSE(std::filesystem::exists(dir / "o\xEF\xBF\xBD.gpx"));

    // Read back by the GPX import, written to a passage whose name is not UTF-8 either.
    const std::string tr2 = dir / "r\xe9.TR2";
    r = RunTsr2("import gpx " + Q(gpx) + " " + Q(tr2));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(std::filesystem::is_regular_file(tr2));
    EXPECT_EQ(RunTsr2("passage show " + Q(tr2)).status, 0);

    // The JSON output names it by an escape a reader can map back to the byte.
    r = RunTsr2("export kml " + Q(tr2) + " " + Q(dir / "k\xff.kml") + " --json");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("k\\udcff.kml"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "k\xff.kml"));
    // An independent JSON reader maps the escape back to the byte.
    if (std::filesystem::exists("/usr/bin/python3")) {
        const auto back = test::RunCommand(std::string(TSR2_BINARY) + " export kml " + Q(tr2) + " " + Q(dir / "k\xff.kml") +
                                           " --json | /usr/bin/python3 -c 'import json, os, sys; "
                                           "sys.stdout.write(os.fsencode(json.load(sys.stdin)[\"output\"]).hex())'");
        EXPECT_NE(back.out.find("6bff2e6b6d6c"), std::string::npos) << back.out;  // "k\xff.kml"
    } else {
        std::cout << "(no /usr/bin/python3: the JSON escape was not read back)\n";
    }

    // Waypoint lists, text and workbook.
    for (const char* name : {"w\xff.txt", "w\xff.xlsx"}) {
        r = RunTsr2("waypoints export " + Q(tr2) + " " + Q(dir / name));
        EXPECT_EQ(r.status, 0) << name << "\n" << r.out;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / name)) << name;
    }

    // A map image (small: the drawing is not what is tested).
    r = RunTsr2("map-image " + Q(dir / "i\xff.png") + " --size 80x60");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "i\xff.png"));

    // A MaxSea file by such a name is found (it was reported missing), and a table.
    WriteBytes(dir / "m\xff.wpt", std::string(10, '\0'));
    r = RunTsr2("import maxsea " + Q(dir / "m\xff.wpt") + " " + Q(dir / "m.TR2"));
    EXPECT_EQ(r.out.find("No such file"), std::string::npos) << r.out;
    WriteBytes(dir / "t\xff.txt", "10 20\n11 21\n");
    r = RunTsr2("import table " + Q(dir / "t\xff.txt") + " " + Q(dir / "t.TR2"));
    EXPECT_EQ(r.out.find("No such file"), std::string::npos) << r.out;
}

TEST(ValidationCommands, TextOutputEscapesControlCharacters)
{
    TempDir dir;
    using namespace std::string_literals;  // the notes hold a NUL
    PassageData p = SmallPassage("ring\x07 \x1b[2J clear\rback nul\0end"s);
    p.Description = "Desc\x1b]0;title\x07 \x9d" "1m";  // 0x9D: unassigned in Windows-1252, a C1 control
    WriteBytes(dir / "p.TR2", EncodeTR2(p, ""));
    auto r = RunTsr2("passage show " + Q(dir / "p.TR2"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ring\\x07 \\x1b[2J clear\\x0dback nul\\x00end"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Desc\\x1b]0;title\\x07"), std::string::npos) << r.out;
    for (char c : r.out) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    EXPECT_NE(r.out.find("\\u009d1m"), std::string::npos) << r.out;

    // The JSON output keeps the text, escaped by the JSON rules.
    r = RunTsr2("passage show --json " + Q(dir / "p.TR2"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ring\\u0007 \\u001b[2J clear\\rback nul\\u0000end"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);

    // A settings value.
    const std::string ini = dir / "tsr.ini";
    WriteBytes(ini, "[General]\nGPSHost=evil\x1b[31mhost\n");
    r = RunTsr2("settings get GPSHost --config " + Q(ini));
    EXPECT_EQ(r.out, "evil\\x1b[31mhost\n");
}

}  // namespace
}  // namespace tsr2
