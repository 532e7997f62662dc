// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "interchange/MaxSeaImport.h"
#include "passage/Passage.h"
#include "passage/UserPrompts.h"
#include "tests/interchange/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tsr2;
using namespace tsr2::test;

namespace {

// 2020-06-15 12:00:00 as seconds since 1904-01-01.
constexpr std::uint32_t Seconds2020 = (43996u - 1462u) * 86400u + 43200u;

// notice is optional; when given, it receives any warning about the file.
std::string Decode(const std::string& bytes, PassageData& p, std::string* notice = nullptr)
{
    return DecodeMaxSeaFile(bytes, p, notice);
}

}  // namespace

// Each record is given as name, latitude and longitude in radians, and time in seconds; the second
// name embeds NULs and gets an explicit length of 10 so they are kept.
TEST(MaxSea, ReadsNameCreationTimeAndPoints)
{
    const std::string file = WptFile("Channel crossing", Seconds2020,
                                     {{"CHERBOURG", 0.5f, -0.0271f, 0},
                                      {std::string("WP\0\0\0\0\0\0\0Z", 10), -1.0f, 3.0f, Seconds2020}});
    PassageData p;
    // Starting with "stale" shows that a clean read clears the notice instead of leaving it as it
    // was.
    std::string notice = "stale";
    ASSERT_EQ(Decode(file, p, &notice), "");
    EXPECT_EQ(notice, "");
    EXPECT_EQ(p.Description, "Channel crossing");
    // The expected values follow days = 1462 + seconds / 86400: Seconds2020 / 86400 = (43996 −
    // 1462) + 0.5, so Created is 43996.5.
    EXPECT_DOUBLE_EQ(p.Created, 43996.5);
    ASSERT_EQ(p.Waypoints.size(), 2u);
    // Count is kept equal to the number of waypoints.
    EXPECT_EQ(p.Count, 2);

    const PassagePoint& a = p.Waypoints[0];
    // 0.5 rad × 180/π ≈ 28.6479°; 0.5 is exact as a float, so the tolerance can be 1e-12.
    EXPECT_NEAR(a.Lat, 28.647889756541161, 1e-12);  // 0.5 rad
    EXPECT_NEAR(a.Lon, static_cast<double>(-0.0271f) * 180.0 / M_PI, 1e-12);
    EXPECT_EQ(a.Notes, std::string("CHERBOURG\0", 10));  // all ten bytes, padding too
    EXPECT_DOUBLE_EQ(a.Date, 1462.0);                     // time 0 = 1904-01-01
    // Waypoint numbers are given from 1, in file order.
    EXPECT_EQ(a.WPNum, 1);
    EXPECT_EQ(a.DateType, DT_None);
    EXPECT_EQ(a.Time, 0.0);
    EXPECT_TRUE(a.Reserved1.empty() && a.Reserved2.empty());

    const PassagePoint& b = p.Waypoints[1];
    EXPECT_NEAR(b.Lat, -57.295779513082323, 1e-6);
    EXPECT_NEAR(b.Lon, static_cast<double>(3.0f) * 180.0 / M_PI, 1e-12);
    EXPECT_EQ(b.Notes, std::string("WP\0\0\0\0\0\0\0Z", 10));
    EXPECT_DOUBLE_EQ(b.Date, 43996.5);
    EXPECT_EQ(b.WPNum, 2);
}

TEST(MaxSea, HeaderOnlyFileGivesAnEmptyRoute)
{
    const std::string file = WptFile("", 86400, {});
    // A file with no records is exactly the 512-byte header.
    ASSERT_EQ(file.size(), 512u);
    PassageData p;
    // A successful decode replaces the old description, here with the empty name from the file.
    p.Description = "old";
    ASSERT_EQ(Decode(file, p), "");
    EXPECT_EQ(p.Description, "");
    // 86400 seconds is one day, so Created is 1462 + 1 = 1463.
    EXPECT_DOUBLE_EQ(p.Created, 1463.0);
    EXPECT_TRUE(p.Waypoints.empty());
    EXPECT_EQ(p.Count, 0);
}

TEST(MaxSea, NameIsSingleByteTextOfTheGivenLength)
{
    const std::string name = "Caf\xE9 \x80 " + std::string(52, 'n');  // 59 bytes: up to offset 64
    PassageData p;
    ASSERT_EQ(Decode(WptFile(name, 0, {}), p), "");
    EXPECT_EQ(p.Description, name);  // kept as the file's single-byte text

    // A length of 255 reaches past offset 64: the name is the 255 bytes there.
    std::string file = WptFile("", 0, {});
    // Byte 4 holds the name's length; the text starts at offset 5, and the 512-byte header holds
    // all 255 bytes.
    file[4] = '\xFF';
    ASSERT_EQ(Decode(file, p), "");
    EXPECT_EQ(p.Description, file.substr(5, 255));
}

TEST(MaxSea, IncompleteLastRecordIsLeftOutAndReported)
{
    std::string file = WptFile("R", 0, {{"A", 0.1f, 0.2f, 0}, {"B", 0.3f, 0.4f, 0}});
    // Five stray bytes follow the two 32-byte records: the decode still succeeds, keeps the two
    // whole points and reports the remainder in the notice.
    file += std::string(5, '\x11');
    PassageData p;
    std::string notice;
    ASSERT_EQ(Decode(file, p, &notice), "");
    ASSERT_EQ(p.Waypoints.size(), 2u);
    EXPECT_EQ(p.Waypoints[1].Notes[0], 'B');
    EXPECT_NE(notice.find("incomplete point record (5 of 32 bytes)"), std::string::npos) << notice;
    EXPECT_NE(notice.find("2 whole points"), std::string::npos) << notice;
}

struct DamagedCase {
    const char* label;
    std::string bytes;
    const char* message;  // a part of the expected message
};

// Gives gtest the case's label to print instead of the raw file bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.label; }

class MaxSeaDamaged : public ::testing::TestWithParam<DamagedCase> {};

// Whatever the damage, the decoder returns a message and leaves the passage it was given exactly
// as it was.
TEST_P(MaxSeaDamaged, ClearMessageAndPassageUntouched)
{
    PassageData p;
    p.Description = "before";
    p.Waypoints = {Point(1, 2, 1)};
    // Brings Count into line with the one waypoint, so the comparison of Count below means
    // something.
    p.SyncCount();
    const PassageData before = p;
    const std::string error = Decode(GetParam().bytes, p);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << GetParam().label << ": " << error;
    EXPECT_EQ(p.Description, before.Description);
    EXPECT_EQ(p.Waypoints, before.Waypoints);
    EXPECT_EQ(p.Count, before.Count);
}

// The bad position sits in the second record, so the error names "Point 2".
std::string WithRecord(float latRad, float lonRad)
{
    return WptFile("R", 0, {{"A", 0.1f, 0.1f, 0}, {"B", latRad, lonRad, 0}});
}

// The signature must match exactly, case included; "L008" alone fails while reading the name; a
// length byte of 10 followed by only 3 bytes overruns; 2.0 rad ≈ 114.6° is past the pole; 3.2 rad
// ≈ 183.3° is past 180; 32 × 32768 zero bytes make 32768 records, one more than 32767.
INSTANTIATE_TEST_SUITE_P(Cases, MaxSeaDamaged, ::testing::Values(
    DamagedCase{"empty", "", "L008 string missing from start of file"},
    DamagedCase{"three bytes", "L00", "L008 string missing from start of file"},
    DamagedCase{"other signature", "L009" + WptFile("R", 0, {}).substr(4), "L008 string missing from start of file"},
    DamagedCase{"lower case", "l008" + WptFile("R", 0, {}).substr(4), "L008 string missing from start of file"},
    DamagedCase{"signature only", "L008", "route name"},
    DamagedCase{"name past the end", std::string("L008\x0A" "abc", 8), "route name runs past the end"},
    DamagedCase{"short file", WptFile("Short", 0, {}).substr(0, 300), "too short"},
    DamagedCase{"511 bytes", WptFile("Short", 0, {}).substr(0, 511), "511 bytes"},
    DamagedCase{"NaN latitude", WithRecord(std::nanf(""), 0.1f), "Point 2"},
    DamagedCase{"infinite longitude", WithRecord(0.1f, INFINITY), "Point 2"},
    DamagedCase{"latitude beyond the pole", WithRecord(2.0f, 0.1f), "impossible position"},
    DamagedCase{"longitude beyond 180", WithRecord(0.1f, 3.2f), "impossible position"},
    DamagedCase{"more points than a passage holds",
                WptFile("R", 0, {}) + std::string(32u * 32768u, '\0'), "at most 32767"}),
    [](const auto& info) {
        // Test names may only contain letters, digits and underscores, so every other character
        // becomes '_'.
        std::string n = info.param.label;
        for (char& c : n) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST(MaxSea, LimitsOfTheSphereAreKept)
{
    // float(pi) lies just above pi: the poles and the date line come out a hair
    // beyond their limits and are taken as the limits.
    const float pi = 3.14159265358979f;
    PassageData p;
    ASSERT_EQ(Decode(WptFile("R", 0, {{"N", pi / 2, pi, 0}, {"S", -pi / 2, -pi, 0}}), p), "");
    // The values are exact after clamping, not merely close.
    EXPECT_EQ(p.Waypoints[0].Lat, 90.0);
    EXPECT_EQ(p.Waypoints[0].Lon, 180.0);
    EXPECT_EQ(p.Waypoints[1].Lat, -90.0);
    EXPECT_EQ(p.Waypoints[1].Lon, -180.0);
}

TEST(MaxSea, FileThatCannotBeOpenedNamesIt)
{
    PassageData p;
    const std::string error = ReadMaxSeaFile("/no/such/folder/route.wpt", p);
    EXPECT_NE(error.find("/no/such/folder/route.wpt"), std::string::npos) << error;
}

class MaxSeaWorkspaceImport : public ::testing::Test {
protected:
    // The program folder and a fixed clock make the workspace's behaviour independent of the
    // machine running the test.
    void SetUp() override
    {
        ws.SetProgramFolder(TSR2_SHARE_DIR "/");
        ws.SetClock([] { return 45000.25; });
    }
    QTemporaryDir dir;
    RecordingPrompts prompts;
    // ws is built with a pointer to prompts, which is declared above it and so is constructed
    // first.
    PassageWorkspace ws{&prompts};
};

// The imported passage has no file name, is unsaved and is shown as "Untitled"; it takes the
// current passage version and keeps the file's name, creation time and points.
TEST_F(MaxSeaWorkspaceImport, OpensAnUnsavedUntitledPassage)
{
    const std::string path = WriteBytes(dir, "route.wpt",
                                        WptFile("Solent", Seconds2020, {{"HAMBLE", 0.8855f, -0.0229f, 0},
                                                                        {"NEEDLES", 0.8802f, -0.0276f, 0},
                                                                        {"YARMOUTH", 0.8810f, -0.0264f, 0}}));
    std::string notice;
    ASSERT_EQ(ImportMaxSeaFile(ws, path, &notice), "");
    EXPECT_EQ(notice, "");
    ASSERT_EQ(ws.PassageCount(), 1);
    const PassageData* p = ws.Active();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FileName, "");
    EXPECT_FALSE(p->Saved);
    EXPECT_EQ(PassageCaption(*p), "Untitled");
    EXPECT_EQ(p->Version, PassageVersion);
    EXPECT_EQ(p->Description, "Solent");
    EXPECT_DOUBLE_EQ(p->Created, 43996.5);
    ASSERT_EQ(p->Count, 3);
    EXPECT_EQ(p->Waypoints[2].WPNum, 3);
    EXPECT_EQ(p->Waypoints[2].Notes, std::string("YARMOUTH\0\0", 10));
}

TEST_F(MaxSeaWorkspaceImport, FailureLeavesTheWorkspaceAlone)
{
    const std::string bad = WriteBytes(dir, "bad.wpt", "L007" + WptFile("R", 0, {}).substr(4));
    // A wrong signature gives exactly MaxSeaSignatureMessage; the short and missing files give
    // their own messages, and after all three failures the workspace still holds no passage.
    EXPECT_EQ(ImportMaxSeaFile(ws, bad), MaxSeaSignatureMessage);
    const std::string shortFile = WriteBytes(dir, "short.wpt", WptFile("R", 0, {}).substr(0, 100));
    EXPECT_NE(ImportMaxSeaFile(ws, shortFile).find("too short"), std::string::npos);
    EXPECT_NE(ImportMaxSeaFile(ws, QDir(dir.path()).filePath("missing.wpt").toStdString()), "");
    EXPECT_EQ(ws.PassageCount(), 0);
}
