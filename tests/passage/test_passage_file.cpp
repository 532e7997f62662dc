// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fileio/FileIO.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "passage/VesselProfile.h"
#include "tests/passage/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace tsr2;
using tsr2::test::ReadBytes;
using tsr2::test::TempDir;
using tsr2::test::WriteBytes;

// The layout is chosen from the last three characters, whatever their case. "ROUTE.XTR2" counts as
// TR2, while "ROUTE.TR2.BAK", names shorter than three characters and the empty name count as
// Legacy.
TEST(PassageLayout, ChosenByTheLastThreeCharacters)
{
    const std::pair<const char*, PassageLayout> cases[] = {
        {"ROUTE.TR2", PassageLayout::TR2},     {"route.tr2", PassageLayout::TR2},
        {"/a/B/Route.Tr2", PassageLayout::TR2}, {"ROUTE.XTR2", PassageLayout::TR2},
        {"ROUTE.TR2.BAK", PassageLayout::Legacy}, {"ROUTE.PSG", PassageLayout::Legacy},
        {"TR", PassageLayout::Legacy},          {"", PassageLayout::Legacy},
    };
    for (const auto& [name, layout] : cases) EXPECT_EQ(LayoutForFileName(name), layout) << name;
}

// Stored backslash paths are resolved in the passage folder, with or without its trailing slash.
// Each ".." climbs one folder and stops at the root ("..\\..\\..\\P.VP" from /A/ gives /P.VP),
// doubled separators collapse, and a leading backslash starts from the root. A drive-letter path
// keeps only its file name inside the passage folder, and an empty path stays empty.
TEST(ProfilePath, ResolvedAgainstThePassageFolder)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"..\\..\\P.VP", "/A/B/C/", "/A/P.VP"},
        {".\\P.VP", "/A/B/C/", "/A/B/C/P.VP"},
        {"P.VP", "/A/B/C", "/A/B/C/P.VP"},
        {"..\\S\\P.VP", "/A/B/", "/A/S/P.VP"},
        {"S\\\\T\\P.VP", "/A/", "/A/S/T/P.VP"},
        {"..\\..\\..\\P.VP", "/A/", "/P.VP"},
        {"\\home\\x:y\\P.VP", "/A/", "/home/x:y/P.VP"},
        {"C:\\Boats\\P.VP", "/A/", "/A/P.VP"},
        {"", "/A/", ""},
    };
    for (const auto& [stored, folder, expected] : cases)
        EXPECT_EQ(ResolveProfilePath(stored, folder), expected) << stored;
}

// Profile paths are stored relative to the passage's folder with backslashes. A profile name
// holding a colon is stored as an absolute backslash path instead, and every non-empty stored form
// must resolve back to the original.
TEST(ProfilePath, WrittenRelativeAndReadBackTheSame)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/data/trips/boat.vp", "/data/trips/route.tr2", "boat.vp"},
        {"/data/profiles/boat.vp", "/data/trips/route.tr2", "..\\profiles\\boat.vp"},
        {"/data/trips/sub/boat.vp", "/data/trips/route.tr2", "sub\\boat.vp"},
        {"/other/boat.vp", "/data/trips/route.tr2", "..\\..\\other\\boat.vp"},
        {"/data/trips/my:boat.vp", "/data/trips/route.tr2", "\\data\\trips\\my:boat.vp"},
        {"", "/data/trips/route.tr2", ""},
    };
    for (const auto& [profile, passage, expected] : cases) {
        const std::string stored = RelativeProfilePath(profile, passage);
        EXPECT_EQ(stored, expected) << profile;
        if (*profile) {
            EXPECT_EQ(ResolveProfilePath(stored, "/data/trips/"), profile) << profile;
        }
    }
}

namespace {

// Date and Time are fixed, so the encoded bytes are known; the layout test expects Time 0.5 before
// Date 45000.25.
PassagePoint Record(double lat, double lon, int wpNum, std::int16_t dateType, const std::string& notes)
{
    PassagePoint r;
    r.Lat = lat;
    r.Lon = lon;
    r.WPNum = wpNum;
    r.DateType = dateType;
    r.Notes = notes;
    r.Date = 45000.25;
    r.Time = 0.5;
    return r;
}

// Three waypoints, departure, noon and delay, with the reserved fields filled, so that round trips
// also cover fields the program does not interpret.
PassageData SamplePassage()
{
    PassageData p;
    p.Description = "Caf\xE9 crossing";  // Windows-1252 bytes kept as they are
    p.Created = 45123.75;
    p.Waypoints = {Record(10, -20, 1, DT_Departure, "start"), Record(11, -21, NoonWPNum, DT_ActualNoon, ""),
                   Record(12, -22, 2, DT_DelayTime, "wait")};
    p.Waypoints[2].Reserved1 = "r1";
    p.Waypoints[2].Reserved3 = -7;
    // An odd 80-bit pattern (not a value a double can give) must survive.
    p.Waypoints[2].Reserved5.bytes = {1, 2, 3, 4, 5, 6, 7, 0x80, 0xFF, 0x3F};
    p.Waypoints[2].Reserved6 = Float80::FromDouble(-2.5);
    // Keeps Count in line with the three waypoints before encoding; the round trip expects Count 3
    // after decoding.
    p.SyncCount();
    return p;
}

}  // namespace

TEST(TR2File, LayoutIsByteExact)
{
    PassageData p;
    p.Version = "0.0.2.0";
    p.Description = "D";
    p.Created = 1.5;
    p.Waypoints = {Record(1, 2, 1, 0, "n")};
    const std::string bytes = EncodeTR2(p, "b.vp");
    ByteWriter w;
    w.U16(7);
    w.Bytes("0.0.2.0");
    w.U16(1);
    w.Bytes("D");
    w.F64(1.5);
    w.U16(4);
    w.Bytes("b.vp");
    w.U16(1);
    w.F64(1);
    w.F64(2);
    w.S32(1);
    w.U16(1);
    w.Bytes("n");
    w.F64(0.5);
    w.F64(45000.25);
    w.S16(0);
    w.U16(0);
    w.U16(0);
    w.S32(0);
    w.S32(0);
    w.Bytes(std::string(20, '\0'));
    EXPECT_EQ(bytes, w.Data());
}

TEST(TR2File, RoundTripKeepsEveryByte)
{
    const PassageData p = SamplePassage();
    const std::string bytes = EncodeTR2(p, "..\\boats\\b.vp");
    PassageData q;
    std::string stored, error;
    ASSERT_TRUE(DecodeTR2(bytes, q, stored, error)) << error;
    EXPECT_EQ(stored, "..\\boats\\b.vp");
    EXPECT_EQ(q.Waypoints, p.Waypoints);
    EXPECT_EQ(q.Description, p.Description);
    EXPECT_EQ(q.Count, 3);
    // Re-encoding the decoded passage reproduces every byte, including the 80-bit pattern no
    // double can produce.
    EXPECT_EQ(EncodeTR2(q, stored), bytes);
    EXPECT_EQ(q.Waypoints[2].Reserved6.ToDouble(), -2.5);
}

// Stored numbers 17, 3 and -99 come back as 1, NoonWPNum and 2. The middle record is read as noon
// even though its DateType was changed to 50, and the other records are numbered in order.
TEST(TR2File, ReadingRenumbersWaypoints)
{
    PassageData p = SamplePassage();
    p.Waypoints[0].WPNum = 17;
    p.Waypoints[1].WPNum = 3;
    p.Waypoints[1].DateType = 50;
    p.Waypoints[2].WPNum = -99;
    PassageData q;
    std::string stored, error;
    ASSERT_TRUE(DecodeTR2(EncodeTR2(p, ""), q, stored, error));
    EXPECT_EQ(q.Waypoints[0].WPNum, 1);
    EXPECT_EQ(q.Waypoints[1].WPNum, NoonWPNum);
    EXPECT_EQ(q.Waypoints[2].WPNum, 2);
}

TEST(Float80Bits, KnownValues)
{
    const std::pair<double, std::array<std::uint8_t, 10>> cases[] = {
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {-2.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
        {0.5, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x3F}},
    };
    for (const auto& [v, bytes] : cases) {
        EXPECT_EQ(Float80::FromDouble(v).bytes, bytes) << v;
        Float80 f;
        f.bytes = bytes;
        EXPECT_EQ(f.ToDouble(), v);
    }
    // Round trips include a subnormal double (-1e-310) and a large one (1e300).
    for (double v : {3.141592653589793, -1e-310, 1e300, 123456.789})
        EXPECT_EQ(Float80::FromDouble(v).ToDouble(), v) << v;
}

namespace {

// The defaults give a version 1.03 file, the version with a date, with 3 of the 50 slots in use.
struct LegacyOptions {
    std::string version = "1.03";
    std::int16_t used = 3;
    std::string date = "Jul 04 1998";
    std::int16_t percent = 50;
    bool flag = true;
};

// A legacy .PSG file built field by field.
std::string LegacyFile(const LegacyOptions& o)
{
    // Each filler uses its own byte value (0x11, 0x22 and so on), so a reader that is off by a few
    // bytes reads odd values instead of plausible ones.
    ByteWriter w;
    w.String16(o.version);
    w.String16("Old trip");
    w.Bytes(std::string(2 + 8 + 40, '\x11'));
    // Slot i holds Lat 10+i and Lon -30-i, so the third slot reads 12 and -32. Only the first
    // three slots have notes.
    for (int i = 0; i < 50; ++i) {
        w.F32(static_cast<float>(10 + i));
        w.F32(static_cast<float>(-30 - i));
        w.Bytes("\x22\x22");
        w.String16(i < 3 ? "slot " + std::to_string(i + 1) : "");
        w.Bytes(std::string(28, '\x33'));
    }
    w.S16(o.used);
    w.S16(0x1234);
    w.Bytes("\x44\x44");
    w.U16(static_cast<std::uint16_t>(o.date.size()));
    w.Bytes(o.date);
    w.Bytes("\x55\x55");
    w.String16("Seabird");
    w.String16("extra");
    w.U16(o.flag ? 1 : 0);
    if (o.flag) w.Bytes(std::string(8, '\x66'));
    // The reader is expected to turn 32 and 6 into a waterline length of 32.5.
    w.S16(32);
    w.S16(6);
    w.S16(DISP_Heavy);
    w.S16(VT_Sail);
    w.S16(o.percent);
    // Column by column, 14 floats each, with value column + row/10. Column 2, row 4 is 2.4, which
    // the reader is expected to divide by 0.5 when percent is 50.
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 14; ++r) w.F32(static_cast<float>(c + r / 10.0));
    // The reader places this value in column 5 of every row as well as in CruisingSpeed.
    w.F32(6.5f);
    w.String16("more");
    w.F32(0.75f);
    return w.Take();
}

}  // namespace

TEST(PSGFile, ReadsTheLegacyLayout)
{
    PassageData p;
    // Defaults are set first, so fields the legacy file lacks keep the new passage's values, as
    // the Displacement of 321 checks.
    SetDefaultVesselProfile(p.Profile);
    p.Profile.Displacement = 321;
    std::string error;
    // 44000.5 becomes the Date of waypoints that have no date of their own. The departure waypoint
    // takes the file's date, 4 July 1998.
    ASSERT_TRUE(DecodePSG(LegacyFile({}), p, 44000.5, error)) << error;
    EXPECT_EQ(p.Version, "1.03");
    EXPECT_EQ(p.Description, "Old trip");
    ASSERT_EQ(p.Count, 3) << "only the slots in use";
    ASSERT_EQ(p.Waypoints.size(), 3u);
    EXPECT_EQ(p.Waypoints[2].Lat, 12);
    EXPECT_EQ(p.Waypoints[2].Lon, -32);
    EXPECT_EQ(p.Waypoints[2].Notes, "slot 3");
    EXPECT_EQ(p.Waypoints[2].WPNum, 3);
    EXPECT_EQ(p.Waypoints[2].Date, 44000.5);
    EXPECT_EQ(p.LegacyWord, 0x1234);
    EXPECT_EQ(p.DepartureDate, EncodeDate(1998, 7, 4));
    EXPECT_EQ(p.Waypoints[0].DateType, DT_Departure);
    EXPECT_EQ(p.Waypoints[0].Date, EncodeDate(1998, 7, 4));
    EXPECT_EQ(p.Waypoints[1].DateType, DT_None);

    const auto& v = p.Profile;
    EXPECT_EQ(v.VesselName, "Seabird");
    EXPECT_EQ(v.ExtraText1, "extra");
    EXPECT_FLOAT_EQ(v.WaterlineLength, 32.5f);
    EXPECT_EQ(v.DisplacementType, DISP_Heavy);
    EXPECT_EQ(v.SpeedPercent, 50);
    EXPECT_FLOAT_EQ(v.SpeedTable[4][2], static_cast<float>((2 + 0.4f) / 0.5)) << "column by column, divided";
    for (const auto& row : v.SpeedTable) EXPECT_EQ(row[5], 6.5f) << "cruising speed in the sixth column";
    EXPECT_EQ(v.CruisingSpeed, 6.5f);
    EXPECT_EQ(v.ExtraText2, "more");
    EXPECT_EQ(v.FuelRate, 0.75f);
    EXPECT_EQ(v.PowerLevel, PL_Medium);
    EXPECT_EQ(v.MinimumSpeed, 1.0f);
    EXPECT_EQ(v.ExtraValue, 1.0f);
    EXPECT_EQ(v.Displacement, 321) << "kept from the new passage's profile";
    EXPECT_TRUE(v.FileName.empty());
}

TEST(PSGFile, OtherVersionsHaveNoDate)
{
    LegacyOptions o;
    o.version = "1.01";
    std::string bytes = LegacyFile(o);
    // Version 1.01 has a two-byte date block: drop the length and date text.
    const std::size_t at = bytes.find("Jul 04 1998");
    // Removes the U16 length and the 11 characters of "Jul 04 1998".
    bytes.erase(at - 2, 2 + 11);
    PassageData p;
    SetDefaultVesselProfile(p.Profile);
    std::string error;
    ASSERT_TRUE(DecodePSG(bytes, p, 1, error)) << error;
    EXPECT_EQ(p.DepartureDate, 0);
    EXPECT_EQ(p.Waypoints[0].DateType, DT_None);
    EXPECT_EQ(p.Profile.VesselName, "Seabird");
}

TEST(PassageFiles, DamagedFilesFailCleanly)
{
    TempDir dir;
    const std::string good = EncodeTR2(SamplePassage(), "");
    const PassageData sample = SamplePassage();
    // The offset of the record count: the version's length and text, the description's length and
    // text, 8 bytes for Created, and 2 bytes for the empty profile path's length.
    const std::size_t countAt = 2 + sample.Version.size() + 2 + sample.Description.size() + 8 + 2;
    std::string hugeCount = good;
    // A count of 0x7FFF records cannot fit in the file.
    hugeCount[countAt] = '\xFF';
    hugeCount[countAt + 1] = '\x7F';
    std::string overCount = good;
    // Setting the high byte to 0xFF makes the count at least 0xFF00, above what a passage can
    // hold.
    overCount[countAt + 1] = '\xFF';
    std::string longNotes = good;
    // countAt + 2 is the first record, +20 skips Lat, Lon and WPNum, and +1 is the high byte of
    // the notes length.
    longNotes[countAt + 2 + 20 + 1] = '\xF0';  // high byte of the first record's notes length
    LegacyOptions badMonth;
    badMonth.date = "Jux 04 1998";
    LegacyOptions badDay;
    badDay.date = "Feb 30 1998";
    LegacyOptions tooMany;
    tooMany.used = 51;
    LegacyOptions negative;
    negative.used = -1;

    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
        const char* expect;
    };
    const Case cases[] = {
        {"empty .TR2", "a.TR2", "", "ends early"},
        {"cut in a record", "b.tr2", good.substr(0, good.size() - 5), "ends early (in record 3 of 3)"},
        {"count beyond the file", "c.TR2", hugeCount, "too short"},
        {"count above the limit", "d.TR2", overCount, "more than a passage can hold"},
        {"notes past the end", "e.TR2", longNotes, "text runs past the end"},
        {"cut legacy file", "f.PSG", LegacyFile({}).substr(0, 400), "ends early"},
        {"unknown month", "g.PSG", LegacyFile(badMonth), "unknown month"},
        {"impossible day", "h.PSG", LegacyFile(badDay), "not a date"},
        {"51 slots in use", "i.PSG", LegacyFile(tooMany), "impossible"},
        {"negative slots", "j.psg", LegacyFile(negative), "impossible"},
        {".TR2 bytes read as legacy", "k.TR2.BAK", good, "past the end"},
    };
    RecordingPrompts prompts;
    PassageWorkspace ws(&prompts);
    ws.SetDefaultProfileSource([] { return std::optional<std::string>(""); });
    // Each damaged file must fail with exactly one error that names the path and the reason, and
    // must leave no passage open. The .TR2.BAK case is read with the legacy layout because of its
    // name.
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        WriteBytes(path, c.bytes);
        prompts.entries.clear();
        EXPECT_FALSE(OpenPassageFile(ws, path)) << c.what;
        EXPECT_EQ(ws.PassageCount(), 0) << c.what << ": no passage is left open";
        ASSERT_EQ(prompts.entries.size(), 1u) << c.what;
        EXPECT_EQ(prompts.entries[0].kind, MessageKind::Error) << c.what;
        const std::string& text = prompts.entries[0].text;
        EXPECT_NE(text.find(path), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find(c.expect), std::string::npos) << c.what << ": " << text;
    }
    prompts.entries.clear();
    EXPECT_FALSE(OpenPassageFile(ws, dir / "none.TR2"));
    EXPECT_EQ(prompts.LastText(), "File does not exist.");
}

TEST(PassageFiles, OpenResolvesTheProfileAndKeepsThePathAsGiven)
{
    TempDir dir;
    VesselProfile boat;
    SetDefaultVesselProfile(boat);
    boat.VesselName = "Kestrel";
    std::string error;
    std::filesystem::create_directories(dir.path() / "Profiles");
    ASSERT_TRUE(WriteVesselProfileFile(dir / "Profiles/Kestrel.vp", boat, error)) << error;

    PassageData p = SamplePassage();
    p.Profile = boat;
    const std::string path = dir / "Trips/Mixed Case.Tr2";
    std::filesystem::create_directories(dir.path() / "Trips");
    ASSERT_TRUE(WriteTR2File(path, p, error)) << error;
    // The stored profile path is relative to Trips: up one folder, then into Profiles.
    EXPECT_NE(ReadBytes(path).find("..\\Profiles\\Kestrel.vp"), std::string::npos);

    RecordingPrompts prompts;
    PassageWorkspace ws(&prompts);
    ws.SetDefaultProfileSource([] { return std::optional<std::string>(""); });
    ASSERT_TRUE(OpenPassageFile(ws, path));
    const PassageData& q = *ws.Active();
    EXPECT_EQ(q.FileName, path) << "the path is kept as given";
    EXPECT_TRUE(q.Saved);
    // The caption is the file name without its folder or extension.
    EXPECT_EQ(PassageCaption(q), "Mixed Case");
    EXPECT_EQ(q.Profile.VesselName, "Kestrel");
    EXPECT_EQ(q.Profile.FileName, dir / "Profiles/Kestrel.vp");

    // A stored name that differs in case from the file on disk still finds it.
    std::string bytes = ReadBytes(path);
    // 22 is the length of "..\\Profiles\\Kestrel.vp".
    bytes.replace(bytes.find("..\\Profiles\\Kestrel.vp"), 22, "..\\PROFILES\\KESTREL.VP");
    WriteBytes(dir / "Trips/upper.TR2", bytes);
    ASSERT_TRUE(OpenPassageFile(ws, dir / "Trips/upper.TR2"));
    EXPECT_EQ(ws.Active()->Profile.VesselName, "Kestrel");

    // A missing profile gives the defaults with no file.
    // (closed first: opening a file that is open already only brings its tab forward)
    std::filesystem::remove(dir / "Profiles/Kestrel.vp");
    ws.ClosePassage(FindOpenPassage(ws, path));
    ASSERT_TRUE(OpenPassageFile(ws, path));
    // With the profile file gone, the passage gets the default profile, named "NoName", with no
    // file name.
    EXPECT_EQ(ws.Active()->Profile.VesselName, "NoName");
    EXPECT_TRUE(ws.Active()->Profile.FileName.empty());
}

namespace {

// Works in `folder` until the end of the scope.
class WorkingFolder {
public:
    // previous_ is captured before the working folder changes, so the destructor can go back to
    // it.
    explicit WorkingFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if the old folder is gone.
        std::filesystem::current_path(previous_, ec);
    }

private:
    std::filesystem::path previous_;
};

void WriteProfileNamed(const std::string& path, const std::string& name)
{
    VesselProfile v;
    SetDefaultVesselProfile(v);
    v.VesselName = name;
    std::string error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(WriteVesselProfileFile(path, v, error)) << error;
}

}  // namespace

// With an empty or relative passage folder, resolution starts from the working folder a/b. For
// example, "..\\S\\P.VP" with folder "" gives root/a/S/P.VP, and with folder "c/" gives
// root/a/b/S/P.VP.
TEST(ProfilePath, RelativePassageFoldersClimbFromTheWorkingFolder)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "a/b");
    const WorkingFolder here(dir.path() / "a/b");
    // Normalised, so the expected strings match the resolved paths character for character.
    const std::string root = dir.path().lexically_normal().string();
    const std::tuple<const char*, const char*, std::string> cases[] = {
        {"..\\S\\P.VP", "", root + "/a/S/P.VP"},
        {"..\\..\\S\\P.VP", "", root + "/S/P.VP"},
        {"..\\..\\S\\P.VP", "./", root + "/S/P.VP"},
        {"..\\S\\P.VP", "c/", root + "/a/b/S/P.VP"},
        {"..\\..\\..\\P.VP", "c/d", root + "/a/P.VP"},
        {"P.VP", "../b/c/", root + "/a/b/c/P.VP"},
        {"C:\\Boats\\P.VP", "c", root + "/a/b/c/P.VP"},
    };
    for (const auto& [stored, folder, expected] : cases)
        EXPECT_EQ(ResolveProfilePath(stored, folder), expected) << stored << " from \"" << folder << "\"";
}

TEST(PassageFiles, ARelativePathFindsTheProfileBesideItsAbsolutePathNeverADecoy)
{
    // root/S/P.VP is the passage's profile; root/work/S/P.VP and root/a/b/c/S/P.VP are
    // decoys where a "..\S\P.VP" that lost its ".." step would land.
    TempDir dir;
    const std::filesystem::path root = dir.path().lexically_normal();
    WriteProfileNamed((root / "S/P.VP").string(), "Real");
    WriteProfileNamed((root / "work/S/P.VP").string(), "Decoy");
    WriteProfileNamed((root / "a/b/c/S/P.VP").string(), "Decoy");
    const PassageData sample = SamplePassage();
    WriteBytes((root / "work/x.TR2").string(), EncodeTR2(sample, "..\\S\\P.VP"));
    WriteBytes((root / "a/b/c/y.TR2").string(), EncodeTR2(sample, "..\\..\\..\\S\\P.VP"));

    struct Case {
        const char* workIn;
        const char* path;
        const char* passage;
    };
    const Case cases[] = {
        {"work", "x.TR2", "work/x.TR2"},
        {"work", "./x.TR2", "work/x.TR2"},
        {"work/S", "../x.TR2", "work/x.TR2"},
        {".", "work/x.TR2", "work/x.TR2"},
        {"a", "../work/../work/x.TR2", "work/x.TR2"},
        {"a/b/c", "y.TR2", "a/b/c/y.TR2"},
        {"a/b", "c/y.TR2", "a/b/c/y.TR2"},
        {"a/b/c/S", "../../c/y.TR2", "a/b/c/y.TR2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " from " + c.workIn);
        const WorkingFolder here(root / c.workIn);
        std::string error;
        const auto p = ReadPassageFile(c.path, error, nullptr, "", 1);
        ASSERT_TRUE(p) << error;
        EXPECT_EQ(p->Profile.VesselName, "Real");
        EXPECT_EQ(p->Profile.FileName, (root / "S/P.VP").string());
        // However the passage was named, it ends up with its absolute path, so its stored ".."
        // steps resolve from the right folder.
        EXPECT_EQ(p->FileName, (root / c.passage).string()) << "the passage keeps its absolute path";

        // Saved elsewhere by a relative name, it links the same profile.
        ASSERT_TRUE(WriteTR2File("../copy.TR2", *p, error)) << error;
        const auto copy = ReadPassageFile((root / c.workIn / "../copy.TR2").string(), error, nullptr, "", 1);
        ASSERT_TRUE(copy) << error;
        EXPECT_EQ(copy->Profile.VesselName, "Real");
        // Removed, so the next case writes and reads its own copy.
        std::filesystem::remove(root / c.workIn / "../copy.TR2");
    }
}

TEST(PassageFiles, FailedSaveLeavesThePreviousFile)
{
    TempDir dir;
    const std::string path = dir / "keep.TR2";
    WriteBytes(path, "previous contents");
    PassageData p = SamplePassage();
    p.Description = std::string(4000, 'x');

    // Limit the size of files this process may write, so the save fails part way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 1000 bytes is far less than the 4000-character description needs.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool saved = WriteTR2File(path, p, error);
    // The limit is restored before any assertion can end the test.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(saved);
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_EQ(ReadBytes(path), "previous contents");
    int files = 0;
    // Only keep.TR2 may remain in the folder.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1) << "no temporary file is left behind";

    ASSERT_TRUE(WriteTR2File(path, p, error)) << error;
    // With no size limit, the same save succeeds and writes exactly the encoded bytes, with an
    // empty profile path.
    EXPECT_EQ(ReadBytes(path), EncodeTR2(p, ""));
}
