// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The cyclone builder on small source files made here: it converts what it reads (the
// southern latitudes, the westward longitudes, the new year, the errors at latitude
// 0.0), and it refuses a damaged or truncated source with the file's name and the byte
// where it goes wrong, leaving the files of an earlier build as they were.
#include "climate/CycloneClimatology.h"
#include "climate/CycloneTracks.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace tsr2 {
namespace {

namespace fs = std::filesystem;

struct Record {
    char state;
    int day, slot, month, lat, lon, wind, pressure;
};

void U16(std::string& b, int v)
{
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}

// One storm as the sources store it: year, 10-byte records, end mark.
std::string Storm(int year, const std::vector<Record>& records, bool endMark = true)
{
    std::string b;
    U16(b, year);
    for (const Record& r : records) {
        b += r.state;
        b += static_cast<char>(r.day * 4 + r.slot);
        b += static_cast<char>(r.month);
        U16(b, r.lat);
        U16(b, r.lon);
        b += static_cast<char>(r.wind);
        U16(b, r.pressure);
    }
    if (endMark) b += static_cast<char>(0x80);
    return b;
}

const char* const kBasins[6] = {"atl", "epa", "wpa", "nio", "she", "spa"};

class CycloneBuilder : public ::testing::Test {
public:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("tsr2-cyclone-builder-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "src");
        for (const char* b : kBasins) sources[b] = Storm(1990, {{'*', 10, 0, 9, 150, -600, 40, 0}, {'*', 10, 1, 9, 155, -610, 45, 1000}});
        // An old Atlantic storm, the empty storm of year 0, and a 1990 storm with an error at 0.0.
        sources["atl"] = Storm(1950, {{'*', 1, 0, 8, 200, -500, 50, 0}}) + Storm(0, {}) + sources["atl"] +
                         Storm(1990, {{'*', 12, 0, 9, 170, -700, 60, 0}, {'*', 12, 1, 9, 0, -710, 60, 0},
                                      {'*', 12, 2, 9, 180, -720, 70, 0}});
        // 9999: a pressure not known, as a few eastern Pacific points have it.
        sources["epa"] = Storm(1990, {{'*', 10, 0, 9, 150, -1100, 40, 0}, {'*', 10, 1, 9, 155, -1110, 45, 9999}});
        // A southern storm over the new year, at 11.9 S 165.7 E ("lon -194.3").
        sources["spa"] = Storm(1990, {{'*', 31, 3, 12, 119, -1943, 0, 0}, {'*', 1, 0, 1, 121, -1950, 35, 0}});
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    void WriteSources() const
    {
        for (const auto& [basin, bytes] : sources) {
            const std::string path = (root / "src" / ("cyclone-" + basin + ".gz")).string();
            gzFile f = gzopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            if (!bytes.empty()) {
                ASSERT_EQ(gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
            }
            ASSERT_EQ(gzclose(f), Z_OK);
        }
    }
    test::RunResult Build() const
    {
        return test::RunCommand(std::string(TSR2_CYCLONE_BUILDER) + " '" + (root / "src").string() + "' '" +
                                (root / "out").string() + "'");
    }

    fs::path root;
    std::map<std::string, std::string> sources;
};

std::string ReadAll(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

TEST_F(CycloneBuilder, ConvertsWhatTheSourcesHold)
{
    WriteSources();
    const auto r = Build();
    ASSERT_EQ(r.status, 0) << r.out;
    const CycloneTracks t = CycloneTracks::Load((root / "out" / "tracks.bin").string());
    ASSERT_EQ(t.Storms().size(), 7u);  // the 1950 storm and the empty one are left out
    const CycloneStorm& atl2 = t.Storms()[1];
    EXPECT_EQ(atl2.Number, 2);          // the second storm of 1990 in the Atlantic file...
    EXPECT_EQ(atl2.PointCount, 2);      // ...without its point at latitude 0.0
    EXPECT_EQ(atl2.PeakWindKnots, 70);
    const CycloneStorm& spa = t.Storms()[6];
    EXPECT_EQ(spa.Basin, CycloneBasin::SouthPacific);
    const auto p = t.StormPoints(6);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].Lat10, -119);
    EXPECT_EQ(p[0].Lon10, 1657);
    EXPECT_EQ(p[0].Hours, CycloneHours(1990, 12, 31, 18));
    EXPECT_EQ(p[1].Hours, CycloneHours(1991, 1, 1, 0));  // on into the next year
    EXPECT_EQ(t.StormPoints(0)[1].PressureHpa, 1000);
    EXPECT_EQ(t.StormPoints(2)[1].PressureHpa, 0);
    EXPECT_NO_THROW(CycloneClimatology::Load((root / "out" / "climatology.bin").string()));
    EXPECT_NE(ReadAll(root / "out" / "DATA.txt").find("This build"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "out" / "tracks.bin.tmp"));
}

TEST_F(CycloneBuilder, RefusesADamagedSourceWithItsNameAndTheByte)
{
    struct Case {
        const char* what;
        std::function<void(CycloneBuilder&)> damage;  // to the sources, or with onFiles to the written files
        const char* says;
        bool onFiles = false;
    };
    auto rawDamage = [](const char* basin, std::function<void(std::string&)> f) {
        return [=](CycloneBuilder& t) {
            std::string path = (t.root / "src" / (std::string("cyclone-") + basin + ".gz")).string();
            std::string b = ReadAll(path);
            f(b);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << b;
        };
    };
    const Case cases[] = {
        {"month 13", [](CycloneBuilder& t) { t.sources["nio"] = Storm(1990, {{'*', 3, 0, 13, 150, -880, 40, 0}}); },
         "cyclone-nio.gz is damaged at byte 4 of its data: month 13"},
        {"record cut short", [](CycloneBuilder& t) { t.sources["epa"] = Storm(1990, {}, false) + "*\x04\x09\x10\x00"; },
         "cyclone-epa.gz is damaged at byte 2 of its data: cut short inside a track record"},
        {"no end mark",
         [](CycloneBuilder& t) { t.sources["wpa"] = Storm(1990, {{'*', 3, 0, 9, 150, -1400, 40, 0}}, false); },
         "cyclone-wpa.gz is damaged at byte 12 of its data: cut short: the storm that begins at byte 0 has no end mark"},
        {"a stray byte", [](CycloneBuilder& t) { t.sources["she"] += '\x07'; },
         "cyclone-she.gz is damaged at byte 23 of its data: cut short where a storm's year begins"},
        {"30 February", [](CycloneBuilder& t) { t.sources["epa"] = Storm(1990, {{'*', 30, 0, 2, 150, -1100, 40, 0}}); },
         "cyclone-epa.gz is damaged at byte 3 of its data: day 30 of month 2 in 1990"},
        {"unknown state",
         [](CycloneBuilder& t) { t.sources["spa"] = Storm(1990, {{'Z', 3, 0, 2, 150, -1900, 40, 0}}); },
         "cyclone-spa.gz is damaged at byte 2 of its data: unknown state byte 90"},
        {"time backwards",
         [](CycloneBuilder& t) {
             t.sources["wpa"] = Storm(1990, {{'*', 3, 2, 9, 150, -1400, 40, 0}, {'*', 3, 1, 9, 151, -1401, 40, 0}});
         },
         "cyclone-wpa.gz is damaged at byte 12 of its data: a point earlier than the one before it"},
        {"gzip cut in half", rawDamage("she", [](std::string& b) { b.resize(b.size() / 2); }),
         "cyclone-she.gz is damaged near byte", true},
        {"gzip check", rawDamage("atl", [](std::string& b) { b[b.size() - 8] ^= 0x5A; }), "cyclone-atl.gz is damaged",
         true},
        {"not gzip at all", rawDamage("nio", [](std::string& b) { b = "\x1f\x8b\x08 not really"; }),
         "cyclone-nio.gz is damaged near byte", true},
        {"missing", [](CycloneBuilder& t) { fs::remove(t.root / "src" / "cyclone-spa.gz"); }, "cyclone-spa.gz: cannot open",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // An earlier build's files must survive the failed one.
        fs::create_directories(root / "out");
        for (const char* name : {"tracks.bin", "climatology.bin", "DATA.txt"}) std::ofstream(root / "out" / name) << "earlier";
        if (!c.onFiles) c.damage(*this);
        WriteSources();
        if (c.onFiles) c.damage(*this);
        const auto r = Build();
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        for (const char* name : {"tracks.bin", "climatology.bin", "DATA.txt"}) {
            EXPECT_EQ(ReadAll(root / "out" / name), "earlier") << name;
            EXPECT_FALSE(fs::exists(root / "out" / (std::string(name) + ".tmp"))) << name;
        }
        TearDown();
    }
}

}  // namespace
}  // namespace tsr2
