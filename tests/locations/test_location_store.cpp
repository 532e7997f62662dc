// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The locations file: the 420-byte record against an independent writer, whole-file
// load and save, records in place, damaged files and the legacy "loc.bin".
#include "locations/store/LocationFile.h"
#include "locations/store/LocationQuery.h"
#include "tests/passage/TestFiles.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

using tsr2::Location;
using tsr2::test::ReadBytes;
using tsr2::test::TempDir;
using tsr2::test::WriteBytes;

// Builds one record with every text field filled and each port slot holding a distinct value: slot
// a holds a + 1, so a byte in the wrong place shows up in the layout test, and a port reading 64
// can only come from the last of 64 slots.
Location Sample()
{
    Location l;
    l.Name = "HORTA";
    l.Country = "Portugal";
    l.Notes = "Marina inside the breakwater";
    l.LRTB_Flag = 7;
    l.Display_Flag = 1;
    l.Dot_Flag = 3;
    l.Publication = "Pub. 143";
    l.Chart = "51061";
    l.Lat = 38.5333f;
    l.Lon = -28.6333f;
    l.WPType = tsr2::TypeSmallPort;
    for (int a = 0; a < tsr2::kPortAttributeCount; ++a) l.Port[std::size_t(a)] = static_cast<std::uint8_t>(a + 1);
    return l;
}

// Returns empty when the interpreter is absent, and the layout test skips on that rather than
// failing.
std::string Python()
{
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "";
}

TEST(LocationRecord, LayoutMatchesAnIndependentWriter)
{
    if (Python().empty()) GTEST_SKIP() << "/usr/bin/python3 is missing: no independent writer";
    TempDir dir;
    const std::string out = dir / "py.bin";
    // Python's struct: "p" is a length byte followed by the text's room.
    const std::string script =
        "import struct,sys\n"
        "port=bytes(range(1,65))\n"
        "rec=struct.pack('<26p26p256pBBB16p16pxffB64s3x', b'HORTA', b'Portugal', b'Marina inside the breakwater',"
        " 7, 1, 3, b'Pub. 143', b'51061', 38.5333, -28.6333, 2, port)\n"
        "assert len(rec)==420\n"
        "open(sys.argv[1],'wb').write(rec)\n";
    // The struct format packs little-endian with no padding except where it says x. Name, country
    // and notes are length-prefixed texts of 26, 26 and 256 bytes at offsets 0, 26 and 52. The
    // three flag bytes sit at 308 to 310, publication and chart at 311 and 327, then one pad byte.
    // Latitude is at 344, longitude at 348 and the type byte at 352. The 64 port bytes start at
    // 353 and three pad bytes end the record: 420 in all. The 2 passed for the type is what
    // TypeSmallPort must encode to.
    WriteBytes(dir / "w.py", script);
    // The script writes to the path given as its first argument, and a non-zero status fails the
    // test with the script's output attached.
    const auto r = tsr2::test::RunCommand(Python() + " " + (dir / "w.py") + " " + out);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string expected = ReadBytes(out);
    ASSERT_EQ(expected.size(), tsr2::kLocationRecordSize);
    const auto ours = tsr2::EncodeLocation(Sample());
    // Compared byte by byte, so a mismatch names the offset, and the layout above maps that offset
    // to a field.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char>(ours[i]), static_cast<unsigned char>(expected[i])) << "byte " << i;
    // Decoding the independent bytes checks the reader on its own: a symmetric mistake in both
    // encoder and decoder would pass a plain round trip but not this.
    const Location back = tsr2::DecodeLocation(expected.data());
    EXPECT_EQ(back.Name, "HORTA");
    EXPECT_EQ(back.Country, "Portugal");
    EXPECT_EQ(back.Chart, "51061");
    EXPECT_EQ(back.Lat, 38.5333f);
    EXPECT_EQ(back.Lon, -28.6333f);
    EXPECT_EQ(back.WPType, tsr2::TypeSmallPort);
    // Railway reads 64 because the Python side sent bytes 1 to 64, so Railway is the last port
    // slot.
    EXPECT_EQ(back.port(tsr2::Railway), 64);
}

TEST(LocationRecord, TextsAreCutToTheirRoom)
{
    // Each text is longer than its room. A 26-byte field holds a length byte and at most 25
    // characters, 16 bytes hold 15, and 256 bytes hold 255, which is also the most a length byte
    // can say.
    Location l = Sample();
    l.Name = std::string(30, 'A');
    l.Publication = std::string(20, 'P');
    l.Notes = std::string(300, 'n');
    const auto bytes = tsr2::EncodeLocation(l);
    // Byte 0 is the name's length byte, 311 the publication's and 52 the notes', so 30, 20 and 300
    // characters come out as 25, 15 and 255.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 25);
    EXPECT_EQ(static_cast<unsigned char>(bytes[311]), 15);
    EXPECT_EQ(static_cast<unsigned char>(bytes[52]), 255);
    const Location back = tsr2::DecodeLocation(bytes.data());
    EXPECT_EQ(back.Name, std::string(25, 'A'));
    EXPECT_EQ(back.Country, "Portugal");  // the cut never runs into the next field
}

TEST(LocationRecord, LatitudeIsTheNearestFloat)
{
    Location l = Sample();
    // The double literal is rounded to float here and again in the comparison, so the test demands
    // an exact round trip of the four float bytes, not one within a tolerance.
    l.Lat = static_cast<float>(-33.8568);
    const Location back = tsr2::DecodeLocation(tsr2::EncodeLocation(l).data());
    EXPECT_EQ(back.Lat, static_cast<float>(-33.8568));
}

TEST(LocationFile, SaveAndLoadRoundTripKeepsOrderAndBytes)
{
    TempDir dir;
    const std::string path = dir / "LOC2.BIN";
    std::vector<Location> list;
    // Each record gets its own name and a type from 0 to 4, so any reordering on save or load
    // would show.
    for (int i = 0; i < 5; ++i) {
        Location l = Sample();
        l.Name = "PLACE " + std::to_string(i);
        l.WPType = static_cast<std::uint8_t>(i);
        list.push_back(l);
    }
    std::string error;
    ASSERT_TRUE(tsr2::SaveLocations(path, list, error)) << error;
    const std::string first = ReadBytes(path);
    // Five records make exactly 5 × 420 = 2100 bytes, with no header or trailer around them.
    EXPECT_EQ(first.size(), 5 * tsr2::kLocationRecordSize);
    const auto db = tsr2::LoadLocations(path);
    ASSERT_TRUE(db.ok()) << db.error;
    ASSERT_EQ(db.records.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(db.records[std::size_t(i)].Name, "PLACE " + std::to_string(i));
    // A sound file loads with no notes at all.
    EXPECT_TRUE(db.notes.empty());
    // Saving what was loaded gives the same bytes, reserved ones included.
    ASSERT_TRUE(tsr2::SaveLocations(path, db.records, error)) << error;
    EXPECT_EQ(ReadBytes(path), first);
}

TEST(LocationFile, RecordsInPlace)
{
    TempDir dir;
    const std::string path = dir / "LOC2.BIN";
    std::string error;
    // Eight identical records, so any byte that changes can only come from the call under test.
    ASSERT_TRUE(tsr2::SaveLocations(path, std::vector<Location>(8, Sample()), error));
    const std::string before = ReadBytes(path);

    ASSERT_TRUE(tsr2::HideLocation(path, 5, error)) << error;
    const std::string hidden = ReadBytes(path);
    // Hiding record 5 may touch just one byte: offset 420 × 5 + 309 = 2409, that record's display
    // flag, which must become 0.
    for (std::size_t i = 0; i < before.size(); ++i)
        if (i != 420 * 5 + 309) {
            EXPECT_EQ(hidden[i], before[i]) << "byte " << i;
        }
    EXPECT_EQ(hidden[420 * 5 + 309], 0);

    // Reading a single record back sees the cleared flag without a whole-file load.
    Location l;
    ASSERT_TRUE(tsr2::ReadLocation(path, 5, l, error));
    EXPECT_EQ(l.Display_Flag, 0);
    l.Name = "CHANGED";
    // Rewriting record 2 in place keeps the file at eight records, as the size check below
    // confirms.
    ASSERT_TRUE(tsr2::WriteLocation(path, 2, l, error));
    ASSERT_TRUE(tsr2::ReadLocation(path, 2, l, error));
    EXPECT_EQ(l.Name, "CHANGED");
    EXPECT_EQ(ReadBytes(path).size(), before.size());

    // No record 8: nothing is appended, the error names the file.
    EXPECT_FALSE(tsr2::WriteLocation(path, 8, l, error));
    EXPECT_NE(error.find(path), std::string::npos);
    // A negative index is refused as well, and neither failure changes the file's size.
    EXPECT_FALSE(tsr2::ReadLocation(path, -1, l, error));
    EXPECT_EQ(ReadBytes(path).size(), before.size());
}

TEST(LocationFile, DamagedFilesLoadWhatIsSoundAndSaySo)
{
    TempDir dir;
    // Each case builds a file of size bytes from whole copies of one encoded record and then
    // damages it. It states how many records load, how many of them count as unsound, and how many
    // notes are produced.
    struct Case {
        const char* what;
        std::size_t size;
        std::function<void(std::string&)> damage;
        std::size_t records, unsound, notes;
    };
    // The 420 bytes of Sample(), repeated to make each case's file.
    const std::string one(reinterpret_cast<const char*>(tsr2::EncodeLocation(Sample()).data()), 420);
    // 841 bytes are two whole records and one left-over byte: both records load and the stray byte
    // gives one note. Latitude 123 goes into record 1 at 420 + 344, and a NaN replaces record 0's
    // longitude at 348. Type 40 is written at the type byte 352, and a length byte of 200 at
    // offset 0 claims more than the name's 25 characters. A bad position or type keeps the record
    // but counts it unsound, while the overlong length is cut and only noted.
    const std::vector<Case> cases = {
        {"empty", 0, [](std::string&) {}, 0, 0, 0},
        {"841 bytes", 841, [](std::string&) {}, 2, 0, 1},
        {"latitude off the globe", 840,
         [](std::string& b) {
             const float lat = 123.0f;
             std::memcpy(b.data() + 420 + 344, &lat, 4);
         },
         2, 1, 1},
        {"not a number", 840,
         [](std::string& b) {
             const float nan = std::nanf("");
             std::memcpy(b.data() + 348, &nan, 4);
         },
         2, 1, 1},
        {"unknown type", 420, [](std::string& b) { b[352] = char(40); }, 1, 1, 1},
        {"name length past its room", 420, [](std::string& b) { b[0] = char(200); }, 1, 0, 1},
    };
    for (const Case& c : cases) {
        std::string bytes;
        while (bytes.size() < c.size) bytes += one;
        // The loop overshoots to a whole number of records and resize trims to the exact size, so
        // 841 gives two records plus the first byte of a third.
        bytes.resize(c.size);
        c.damage(bytes);
        const std::string path = dir / (std::string(c.what) + ".bin");
        WriteBytes(path, bytes);
        const auto db = tsr2::LoadLocations(path);
        ASSERT_TRUE(db.ok()) << c.what;
        EXPECT_EQ(db.records.size(), c.records) << c.what;
        EXPECT_EQ(db.unsoundCount, c.unsound) << c.what;
        EXPECT_EQ(db.notes.size(), c.notes) << c.what;
        // Every note has to carry the file's path.
        for (const auto& n : db.notes) EXPECT_NE(n.find(path), std::string::npos) << n;
        // Loading leaves even a damaged file's bytes exactly as they were.
        EXPECT_EQ(ReadBytes(path), bytes) << c.what << ": loading never rewrites";
    }
    const auto cut = tsr2::LoadLocations(dir / "name length past its room.bin");
    // The name whose length byte said 200 loads cut to its 25-character room.
    EXPECT_EQ(cut.records[0].Name.size(), 25u);
    // A file that does not exist is the one case here where ok() is false, and its error names the
    // file.
    const auto missing = tsr2::LoadLocations(dir / "none.bin");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error.find("none.bin"), std::string::npos);
}

TEST(LocationFile, FailedSaveSaysWhyAndLeavesNoTemporaryFile)
{
    // A folder in the file's place cannot be replaced, whoever runs the test.
    TempDir dir;
    const std::string path = dir / "LOC2.BIN";
    // Writing a file inside path turns path into a directory with one entry.
    WriteBytes(path + "/inside", "x");
    std::string error;
    EXPECT_FALSE(tsr2::SaveLocations(path, {Sample()}, error));
    EXPECT_NE(error.find(path), std::string::npos);
    // The failed save leaves the folder's content untouched.
    EXPECT_EQ(ReadBytes(path + "/inside"), "x");
    // The temporary directory must hold only that folder afterwards; a half-written copy left
    // beside it would raise the count above one.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

// One legacy record: name (30), lat, lon, flag, type, notes (250), display, three skipped, 4 bytes of slack.
std::string LegacyRecord(const std::string& name, float lat, float lon, std::uint16_t type, const std::string& notes,
                         std::uint16_t display, std::uint16_t lrtb)
{
    // A legacy record is 304 bytes. It holds 30 bytes of name, two 4-byte floats at 30 and 34, a
    // 16-bit flag at 38 and a 16-bit type at 40. Then come 250 bytes of notes at 42, a 16-bit
    // display value at 292 and zeros from 294 to the end. Texts are cut to their room and padded
    // with zeros, not length-prefixed.
    std::string r(304, '\0');
    std::memcpy(r.data(), name.data(), std::min<std::size_t>(name.size(), 30));
    std::memcpy(r.data() + 30, &lat, 4);
    std::memcpy(r.data() + 34, &lon, 4);
    std::memcpy(r.data() + 38, &lrtb, 2);
    std::memcpy(r.data() + 40, &type, 2);
    std::memcpy(r.data() + 42, notes.data(), std::min<std::size_t>(notes.size(), 250));
    std::memcpy(r.data() + 292, &display, 2);
    return r;
}

TEST(LegacyLocations, ConversionFollowsTheOldFields)
{
    TempDir dir;
    const std::string legacy = dir / "loc.bin";
    // The name is padded with spaces and written in lower case, so conversion has to trim it and
    // upper-case it.
    std::string name(30, ' ');
    name.replace(2, 6, "sydney");
    // The 100 stray bytes after two whole records are not read as a third. Old type 0 becomes
    // TypeCity and 8 becomes TypeCountry, and the flag 0x0203 comes out as an LRTB flag of 3.
    WriteBytes(legacy, LegacyRecord(name, -33.85f, 151.2f, 0, "  harbour bridge  ", 1, 0x0203) +
                           LegacyRecord("Australia", -25.0f, 134.0f, 8, "", 0, 0) + std::string(100, 'x'));
    std::vector<Location> got;
    std::string error;
    ASSERT_TRUE(tsr2::ReadLegacyLocations(legacy, got, error)) << error;
    ASSERT_EQ(got.size(), 2u);  // 708 bytes / 304
    EXPECT_EQ(got[0].Name, "SYDNEY");
    EXPECT_EQ(got[0].WPType, tsr2::TypeCity);
    EXPECT_EQ(got[0].Notes, "harbour bridge");
    EXPECT_EQ(got[0].Lat, -33.85f);
    EXPECT_EQ(got[0].LRTB_Flag, 3);
    EXPECT_EQ(got[0].Display_Flag, 1);
    // The old record has no country or port data, so country stays empty. Port attributes come out
    // as 0 or as kUnknownYesNo depending on the attribute, as these checks list.
    EXPECT_EQ(got[0].Country, "");
    EXPECT_EQ(got[0].port(tsr2::HarborSize), 0);
    EXPECT_EQ(got[0].port(tsr2::TideRestrictions), tsr2::kUnknownYesNo);
    EXPECT_EQ(got[0].port(tsr2::Channel), 0);
    EXPECT_EQ(got[0].port(tsr2::GoodHoldingGround), tsr2::kUnknownYesNo);
    EXPECT_EQ(got[0].port(tsr2::SupplyEngine), tsr2::kUnknownYesNo);
    EXPECT_EQ(got[0].port(tsr2::Repair), 0);
    EXPECT_EQ(got[1].WPType, tsr2::TypeCountry);
    EXPECT_EQ(got[1].Name, "AUSTRALIA");
    // For a country record the converted name is copied into the country field too.
    EXPECT_EQ(got[1].Country, "AUSTRALIA");
    EXPECT_EQ(got[1].Display_Flag, 0);

    // Appending twice gives the same records twice, after the ones already there.
    const std::string db = dir / "LOC2.BIN";
    ASSERT_TRUE(tsr2::SaveLocations(db, {Sample()}, error));
    ASSERT_TRUE(tsr2::AppendLocations(db, got, error)) << error;
    ASSERT_TRUE(tsr2::AppendLocations(db, got, error)) << error;
    const auto all = tsr2::LoadLocations(db);
    // One record plus two appends of two records gives five, and record 3 starts the second
    // append.
    ASSERT_EQ(all.records.size(), 5u);
    EXPECT_EQ(all.records[0].Name, "HORTA");
    EXPECT_EQ(all.records[3].Name, "SYDNEY");

    // The check goes by the file name alone, in either case; loc2.bin or any other name does not
    // count.
    EXPECT_TRUE(tsr2::LooksLikeLegacyLocationFile("/home/a/tsr/loc.bin"));
    EXPECT_TRUE(tsr2::LooksLikeLegacyLocationFile("/x/LOC.BIN"));
    EXPECT_FALSE(tsr2::LooksLikeLegacyLocationFile("/x/loc2.bin"));
    EXPECT_FALSE(tsr2::LooksLikeLegacyLocationFile("c.bin"));
}

TEST(LocationQuery, FindAndNear)
{
    std::vector<Location> list(3, Sample());
    list[0].Name = "Horta";
    list[1].Name = "Ponta Delgada";
    list[1].Lat = 37.7333f;
    list[1].Lon = -25.6667f;
    list[2].Name = "Broken";
    list[2].Lat = 200;
    // FindLocations matches without regard to case, on the name or the country. Record 2's
    // latitude of 200 makes it unsound, so even its matching country leaves it out.
    EXPECT_EQ(tsr2::FindLocations(list, "HORT"), (std::vector<std::size_t>{0}));
    EXPECT_EQ(tsr2::FindLocations(list, "portugal"), (std::vector<std::size_t>{0, 1}));  // unsound 2 left out
    // The radius is in nautical miles and each result carries a record index and a distance;
    // unsound record 2 is skipped.
    const auto near = tsr2::NearLocations(list, 38.53, -28.63, 200);
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0].index, 0u);
    // Ponta Delgada comes second. The latitudes differ by 0.8°, and the 2.97° of longitude shrink
    // to about 2.33° at 38°. Together that is about 2.46°, and at 60 miles a degree it gives
    // roughly 148 NM.
    EXPECT_LT(near[0].distanceNM, 1.0);
    // Horta to Ponta Delgada is about 150 NM on the sphere of one minute per mile.
    EXPECT_NEAR(near[1].distanceNM, 150, 5);
    // Nothing lies within 10 NM of 0°, 0°.
    EXPECT_TRUE(tsr2::NearLocations(list, 0, 0, 10).empty());
}

// The population the notes give (as the shipped cities write it, or as a person types it).
TEST(LocationQuery, PopulationFromTheNotes)
{
    struct Case {
        const char* notes;
        long long population;
    };
    // The number follows the capitalised word "Population " and may contain thousands commas. Only
    // the first mention with digits counts; a mention without digits, or with a comma first, is
    // passed over. A value too large stops at 100,000,000,000 instead of wrapping, and a
    // lower-case word or no mention gives 0.
    const Case cases[] = {
        {"populated place. Bretagne. Population 139386", 139386},
        {"Population 8,336,817 (2019)", 8336817},
        {"Population 12. Population 99", 12},  // the first mention
        {"Population unknown. Population 500", 500},
        {"Population , 5", 0},
        {"population 1000", 0},  // the word as written in the notes
        {"", 0},
        {"Population 99999999999999999999", 100'000'000'000LL},  // held, not wrapped
    };
    for (const Case& c : cases) {
        Location l = Sample();
        l.Notes = c.notes;
        EXPECT_EQ(tsr2::LocationPopulation(l), c.population) << c.notes;
    }
}

// The label kept where labels crowd: port size first, then population, then type.
TEST(LocationQuery, LabelRankOrdersPortSizeThenPopulation)
{
    auto place = [](std::uint8_t type, const char* notes) {
        Location l = Sample();
        l.WPType = type;
        l.Notes = notes;
        return tsr2::LocationLabelRank(l);
    };
    // Each entry must rank strictly above the next. Any port outranks a city whatever its
    // population, ports order by size, and cities order by population with no figure ranking
    // lowest. After them come lighthouse, country and other.
    const double ranks[] = {
        place(tsr2::TypeLargePort, ""),
        place(tsr2::TypeMediumPort, "Population 40000000"),
        place(tsr2::TypeSmallPort, ""),
        place(tsr2::TypeVerySmallPort, ""),
        place(tsr2::TypeCity, "Population 35000000"),
        place(tsr2::TypeCity, "Population 1000"),
        place(tsr2::TypeCity, ""),
        place(tsr2::TypeLighthouse, ""),
        place(tsr2::TypeCountry, ""),
        place(tsr2::TypeOther, ""),
    };
    for (std::size_t i = 1; i < std::size(ranks); ++i) EXPECT_GT(ranks[i - 1], ranks[i]) << "rank " << i;
}

TEST(LocationTexts, Latin1AndUtf8)
{
    // Latin-1 holds each accented letter in one byte where UTF-8 uses two.
    EXPECT_EQ(tsr2::Utf8ToLatin1("S\xC3\xA3o Tom\xC3\xA9"), "S\xE3o Tom\xE9");
    EXPECT_EQ(tsr2::Latin1ToUtf8("S\xE3o Tom\xE9"), "S\xC3\xA3o Tom\xC3\xA9");
    // A character outside Latin-1 becomes one "?" each.
    EXPECT_EQ(tsr2::Utf8ToLatin1("\xE5\x8C\x97\xE4\xBA\xAC"), "??");  // Beijing in Chinese
    // Upper-casing covers Latin-1's accented letters as well as ASCII.
    EXPECT_EQ(tsr2::UpperLatin1("s\xE3o"), "S\xC3O");
    // The text comes from the named set: tide height 99 reads "Unknown", Depth 1 reads "76 Feet
    // and Over", and YesNo 7, which has no text, reads "?".
    EXPECT_EQ(tsr2::PortValueText(tsr2::PortValueSet::TideHeight, 99), "Unknown");
    EXPECT_EQ(tsr2::PortValueText(tsr2::PortValueSet::Depth, 1), "76 Feet and Over");
    EXPECT_EQ(tsr2::PortValueText(tsr2::PortValueSet::YesNo, 7), "?");
}

}  // namespace
