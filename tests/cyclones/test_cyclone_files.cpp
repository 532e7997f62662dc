// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The two cyclone files on hand-made tracks: what a passage is (radius, years, months,
// hurricane strength, interpolation and its limits), that the climatology and the
// per-place counts agree, the month windows the map draws, the read-out text, and the
// readers against damaged files.
#include "climate/CycloneClimatology.h"
#include "climate/CycloneFile.h"
#include "climate/CycloneTracks.h"
#include "tests/cyclones/CycloneFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace tsr2 {
namespace {

using test::AddTrack;
using test::StraightTrack;
namespace fs = std::filesystem;

// Passage rules with all fields at their defaults except the years, which are 1968 to 2011
// inclusive. That makes 44 years, the divisor behind 2.0 / 44 below. With these defaults the
// radius is 150 NM and hurricane strength is 64 knots, as the climatology round trip checks.
CyclonePassageRules Rules()
{
    CyclonePassageRules r;
    r.FirstYear = 1968;
    r.LastYear = 2011;
    return r;
}

// Index into the one-degree grid of the cell holding lat/lon. It is used below to reach the same
// cell through ChanceAt.
std::size_t Cell(double lat, double lon) { return CycloneClimatology::CellIndex(lat, lon); }

TEST(CyclonePassages, CountedPerYearWithinTheRadiusInTheirMonth)
{
    CycloneTracks t;
    // Eastward along 20.1 N (144 NM south of the centre 22.5 N) in September 1970 and twice
    // in September 1975; along 19.9 N (156 NM) in 1980.
    AddTrack(t, CycloneBasin::NorthAtlantic, StraightTrack(CycloneHours(1970, 9, 10, 0), 20.1, -50, 0, 1, 12));
    // Points are six hours apart, and this track steps one degree east each time, so its 12 points
    // run from 50 W to 39 W past the 45.5 W centre. The trailing 70 gives every point 70 knots,
    // making this the only hurricane-strength storm.
    AddTrack(t, CycloneBasin::NorthAtlantic, StraightTrack(CycloneHours(1975, 9, 3, 0), 20.1, -50, 0, 1, 12, 70));
    AddTrack(t, CycloneBasin::NorthAtlantic, StraightTrack(CycloneHours(1975, 9, 20, 0), 20.1, -50, 0, 1, 12));
    AddTrack(t, CycloneBasin::NorthAtlantic, StraightTrack(CycloneHours(1980, 9, 10, 0), 19.9, -50, 0, 1, 12));
    // Over the month's end: 31 August 18Z to 1 September 12Z, through 30.0 N 60.0 W.
    AddTrack(t, CycloneBasin::NorthAtlantic, StraightTrack(CycloneHours(1990, 8, 31, 18), 30, -61, 0, 0.5, 4));
    // Outside the years counted, and a storm of 2011 that runs into 2012.
    AddTrack(t, CycloneBasin::NorthAtlantic, StraightTrack(CycloneHours(1967, 9, 10, 0), 20.1, -50, 0, 1, 12));
    // Four points fall on 31 December 2011, at 170 to 171.5 E. The next point is at 00Z on 1
    // January 2012, so only the December cells can gain a count.
    AddTrack(t, CycloneBasin::SouthPacific, StraightTrack(CycloneHours(2011, 12, 31, 0), -15, 170, 0, 0.5, 8));

    const CycloneClimatology c = CycloneClimatology::Count(t, Rules());
    // Counts(month, lat, lon) reads the cell that contains the given place.
    const auto at = [&](int month, double lat, double lon) { return c.Counts(month, lat, lon); };
    EXPECT_EQ(at(9, 22.5, -45.5).Years, 2);  // 1970 and 1975: a busy year counts once
    EXPECT_EQ(at(9, 22.5, -45.5).Storms, 3);
    EXPECT_EQ(at(9, 22.5, -45.5).HurricaneYears, 1);  // the 70-knot storm of 1975
    // The chance is the number of years with a passage over the 44 years counted, not storms over
    // years.
    EXPECT_DOUBLE_EQ(c.Chance(9, 22.5, -45.5), 2.0 / 44);
    EXPECT_EQ(at(9, 17.5, -45.5).Years, 1);  // 1980's track is 156 NM from 22.5 N, but 144 from 17.5 N
    // The tracks lie in September only. 25.5 N is 5.4 degrees (324 NM) from 20.1 N, well beyond
    // 150 NM.
    EXPECT_EQ(at(8, 22.5, -45.5).Years, 0);
    EXPECT_EQ(at(10, 22.5, -45.5).Years, 0);
    EXPECT_EQ(at(9, 25.5, -45.5).Years, 0);
    // The month's end: both months have the passage.
    EXPECT_EQ(at(8, 30.5, -60.5).Years, 1);
    // From 00Z on 1 September the track is at 60.5 W and moving east, so the 59.5 W cell gets a
    // September passage while the 60.5 W cell keeps its August one.
    EXPECT_EQ(at(9, 30.5, -59.5).Years, 1);
    // 1967 and 2012 are not counted; the 2011 part of the last storm is.
    EXPECT_EQ(at(12, -15.5, 170.5).Years, 1);
    EXPECT_EQ(at(1, -15.5, 171.5).Years, 0);
    // Month 13, and the cell index one past the grid's last cell, both give a chance of zero
    // rather than failing.
    EXPECT_DOUBLE_EQ(c.ChanceAt(13, Cell(22.5, -45.5)), 0.0);
    EXPECT_DOUBLE_EQ(c.ChanceAt(9, CycloneClimatology::kCells), 0.0);
}

TEST(CyclonePassages, SamplesJoinOnlyNeighbouringTropicalPointsAStormCouldTravel)
{
    CycloneTracks t;
    // A fast storm: 3 degrees of longitude (170 NM) in six hours at 20 N.
    AddTrack(t, CycloneBasin::WesternNorthPacific, StraightTrack(CycloneHours(1990, 8, 1, 0), 20, 130, 0, 3, 4));
    // Tropical, extratropical, tropical.
    auto mixed = StraightTrack(CycloneHours(1990, 8, 1, 0), 25, 140, 0, 1, 3);
    // Marking the middle point extratropical leaves its two tropical neighbours unjoined, so only
    // the two ends become samples.
    mixed[1].State = 'E';
    AddTrack(t, CycloneBasin::WesternNorthPacific, mixed);
    // A gap of 48 hours, and a jump of 20 degrees in six hours.
    auto gap = StraightTrack(CycloneHours(1990, 8, 1, 0), 30, 150, 0, 1, 2);
    // Hours counts in hours: 6 + 42 puts the second point 48 hours after the first.
    gap[1].Hours += 42;
    AddTrack(t, CycloneBasin::WesternNorthPacific, gap);
    AddTrack(t, CycloneBasin::WesternNorthPacific, StraightTrack(CycloneHours(1990, 8, 1, 0), 10, 150, 0, 20, 2));

    const CyclonePassageRules rules = Rules();
    std::vector<CycloneTrackSample> s;
    // Storm 0 moves 3 degrees (about 170 NM) per step. The samples between its points must be no
    // farther apart than SampleSpacingNm, which the loop below checks pair by pair.
    t.TrackSamples(0, rules, s);
    ASSERT_GT(s.size(), 50u);
    for (std::size_t i = 1; i < s.size(); ++i)
        EXPECT_LE(CycloneDistanceNm(s[i - 1].Lat, s[i - 1].Lon, s[i].Lat, s[i].Lon), rules.SampleSpacingNm + 1e-9);
    // The samples begin and end on the track's own points: 130 E, and 130 + 3 * 3 = 139 E.
    EXPECT_DOUBLE_EQ(s.front().Lon, 130.0);
    EXPECT_DOUBLE_EQ(s.back().Lon, 139.0);
    for (std::size_t storm : {1u, 2u, 3u}) {
        t.TrackSamples(storm, rules, s);
        EXPECT_EQ(s.size(), 2u) << "storm " << storm;  // the two ends alone
    }
    // Across the antimeridian the track goes the short way.
    CycloneTracks w;
    // The track runs from 179 E to 181 E, which is 179 W. Samples taken the long way round would
    // fall between 179 W and 179 E.
    AddTrack(w, CycloneBasin::SouthPacific, StraightTrack(CycloneHours(1990, 2, 1, 0), -15, 179, 0, 2, 2));
    w.TrackSamples(0, rules, s);
    for (const auto& x : s) EXPECT_TRUE(x.Lon >= 179 || x.Lon <= -179) << x.Lon;
}

TEST(CyclonePassages, HurricaneStrengthOnlyWhereTheWindIsKnown)
{
    CycloneTracks t;
    // There are two points, at 40 W and 36 W, both given 70 knots before the first one's wind is
    // cleared.
    auto a = StraightTrack(CycloneHours(1990, 9, 1, 0), 15, -40, 0, 4, 2, 70);
    a[0].WindKnots = 0;  // not known: between the points the wind is not interpolated
    AddTrack(t, CycloneBasin::NorthAtlantic, a);
    const CycloneClimatology c = CycloneClimatology::Count(t, Rules());
    // The cell centre at 41.5 W is 1.5 degrees from the first point, so the passage counts as a
    // year. Only the 36 W point is a known hurricane, and it is 5.5 degrees of longitude away.
    EXPECT_EQ(c.Counts(9, 15.5, -41.5).HurricaneYears, 0);  // the 70-knot point is 320 NM away
    EXPECT_EQ(c.Counts(9, 15.5, -41.5).Years, 1);
    // 34.5 W is 1.5 degrees from the 70-knot point at 36 W.
    EXPECT_EQ(c.Counts(9, 15.5, -34.5).HurricaneYears, 1);  // next to it
}

// The climatology and the per-place counts must agree: the map's figure and the one
// `tsr2 cyclones near` gives at a cell's centre are one number.
TEST(CyclonePassages, ClimatologyEqualsThePerPlaceCountsAtEveryCellCentre)
{
    CycloneTracks t;
    // One storm every third year in each basin, 15 years in all. Start days, hours, positions,
    // headings and winds all vary with the year. The South Pacific tracks start at 175 to 178 E,
    // move 0.9 degrees east per point, and so cross 180.
    for (int y = 1968; y <= 2011; y += 3) {
        AddTrack(t, CycloneBasin::NorthAtlantic,
                 StraightTrack(CycloneHours(y, 8, 20 + y % 7, 6 * (y % 4)), 12 + (y % 5) * 0.7, -30 - (y % 9), 0.4, -1.3,
                               40, 40 + y % 60));
        AddTrack(t, CycloneBasin::SouthPacific,
                 StraightTrack(CycloneHours(y, 1, 5 + y % 11, 0), -10 - (y % 6) * 0.9, 175 + (y % 4), -0.6, 0.9, 30, 0));
    }
    const CyclonePassageRules rules = Rules();
    const CycloneClimatology c = CycloneClimatology::Count(t, rules);
    int compared = 0;
    // Cell centres from 29.5 S to 29.5 N, on longitudes along both tracks' paths and on both sides
    // of the antimeridian.
    for (double lat = -29.5; lat <= 29.5; lat += 1)
        for (double lon : {-179.5, -170.5, -60.5, -55.5, -50.5, -45.5, -40.5, -35.5, -31.5, -28.5, 170.5, 176.5, 179.5}) {
            // The result is indexed by month minus one.
            const auto counts = CountCyclonePassages(t, lat, lon, rules);
            for (int m = 1; m <= 12; ++m) {
                const auto cell = c.Counts(m, lat, lon);
                ASSERT_EQ(counts[m - 1].Years, cell.Years) << lat << " " << lon << " month " << m;
                ASSERT_EQ(counts[m - 1].HurricaneYears, cell.HurricaneYears) << lat << " " << lon << " month " << m;
                ASSERT_EQ(counts[m - 1].Storms, cell.Storms) << lat << " " << lon << " month " << m;
                // Counts the compared cells that had a passage, so the check below fails if the
                // loop only ever compared empty cells.
                compared += cell.Years > 0;
            }
        }
    EXPECT_GT(compared, 100);
}

TEST(CyclonePassages, ReadoutTextSaysChanceRadiusMonthAndYears)
{
    CycloneTracks t;
    // The tracks run at 14.1 N from 70 W to 51 W, which is 0.4 degrees from the 14.5 N, 60.5 W
    // centre in every one of these years.
    for (int y : {1970, 1971, 1980, 1990, 2000, 2001, 2005, 2008, 2009, 2010, 2011})  // 11 of 44 years: 25 %
        AddTrack(t, CycloneBasin::NorthAtlantic, StraightTrack(CycloneHours(y, 9, 10, 0), 14.1, -70, 0, 1, 20));
    const CycloneClimatology c = CycloneClimatology::Count(t, Rules());
    EXPECT_EQ(CycloneReadoutText(c, 14.5, -60.5, 9), "Tropical cyclones: 25 % chance within 150 NM in September (1968\u20132011)");
    EXPECT_EQ(CycloneReadoutText(c, 14.5, -60.5, 10), "Tropical cyclones: none within 150 NM in October (1968\u20132011)");
    // Chances are rounded to whole percents: 1/44 is 2.27 % and prints as 2 %, while 43/44 is 97.7
    // % and prints as 98 %.
    EXPECT_EQ(CycloneChanceText(1.0 / 44), "2 %");
    EXPECT_EQ(CycloneChanceText(43.0 / 44), "98 %");
    // A latitude beyond 90 throws instead of giving text.
    EXPECT_THROW(CycloneReadoutText(c, 91, 0, 9), std::invalid_argument);
}

TEST(CycloneTracks, MonthWindowsReachAcrossTheNewYearAndKeepToTheirBasins)
{
    CycloneTracks t;
    // There are 32 points six hours apart, from 00Z on 28 December to 18Z on 5 January. 1 January
    // 00Z is 4 days, or 16 steps, after the start.
    AddTrack(t, CycloneBasin::SouthIndian, StraightTrack(CycloneHours(1990, 12, 28, 0), -12, 80, -0.5, -0.5, 32));  // to 5 Jan
    // Four points, on 20 February 1995 only. The month had 28 days, so the track ends a little
    // more than 8 days before March.
    AddTrack(t, CycloneBasin::NorthAtlantic, StraightTrack(CycloneHours(1995, 2, 20, 0), 15, -50, 0, -1, 4));
    AddTrack(t, CycloneBasin::NorthAtlantic, StraightTrack(CycloneHours(1995, 7, 1, 0), 15, -50, 0, -1, 4));
    std::vector<CycloneTrackRun> runs;
    // Collects the storm index of each run that TracksInWindow returns for a month, a margin in
    // days and a basin mask.
    auto storms = [&](int month, int margin, unsigned mask) {
        t.TracksInWindow(month, margin, mask, runs);
        std::vector<std::uint32_t> ids;
        for (const auto& r : runs) ids.push_back(r.Storm);
        return ids;
    };
    EXPECT_EQ(storms(1, 0, kAllCycloneBasins), std::vector<std::uint32_t>{0});
    EXPECT_EQ(storms(12, 0, kAllCycloneBasins), std::vector<std::uint32_t>{0});
    t.TracksInWindow(1, 0, kAllCycloneBasins, runs);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].FirstPoint, 16u);  // 1 January 00Z is the 17th point
    // The January run is the remaining points 16 to 31.
    EXPECT_EQ(runs[0].PointCount, 16u);
    EXPECT_EQ(storms(3, 15, kAllCycloneBasins), std::vector<std::uint32_t>{1});  // 20 February is within 15 days
    // A 5-day margin cannot bridge the 8 days to March.
    EXPECT_TRUE(storms(3, 5, kAllCycloneBasins).empty());
    EXPECT_EQ(storms(6, 15, kAllCycloneBasins), std::vector<std::uint32_t>{2});
    // The July storm is in the North Atlantic, so a mask with only the South Indian bit finds
    // nothing.
    EXPECT_TRUE(storms(7, 15, 1u << static_cast<unsigned>(CycloneBasin::SouthIndian)).empty());
    // Month 0 matches no window.
    EXPECT_TRUE(storms(0, 15, kAllCycloneBasins).empty());
}

// ---------------------------------------------------------------------------------

CycloneTracks SmallTracks()
{
    // Three storms with 5, 3 and 2 points, 10 points in all, in three basins. They mix a known
    // wind, an unknown wind (0) and a non-default state.
    CycloneTracks t;
    AddTrack(t, CycloneBasin::NorthAtlantic, StraightTrack(CycloneHours(1970, 9, 10, 0), 20.1, -50, 0.2, 1, 5, 65));
    // Longitudes 178 and 179, then 180, which is stored as -180. This is point 7 overall, after
    // storm 0's five points.
    AddTrack(t, CycloneBasin::SouthPacific, StraightTrack(CycloneHours(1971, 2, 1, 6), -15, 178, -0.3, 1, 3, 0));
    AddTrack(t, CycloneBasin::NorthIndian, StraightTrack(CycloneHours(1972, 5, 3, 12), 12, 88, 0.5, 0, 2, 45, 'S'));
    return t;
}

// One damage to apply to a copy of the good bytes, with a substring that the resulting error
// message must contain.
struct Damage {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> apply;
    const char* says;
};

// Writes v as four little-endian bytes. There is no bounds check, so at + 4 must not exceed the
// vector's size.
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

TEST(CycloneFiles, TracksRoundTripAndDamagedFilesAreRefusedWithWhereAndWhat)
{
    const CycloneTracks t = SmallTracks();
    const auto bytes = t.Serialise();
    // A 32-byte header, then 12 bytes per storm, then 12 bytes per point: 32 + 36 + 120 = 188
    // bytes.
    ASSERT_EQ(bytes.size(), 32u + 12 * 3 + 12 * 10);
    const CycloneTracks back = CycloneTracks::Parse(bytes.data(), bytes.size(), "tracks.bin");
    ASSERT_EQ(back.Storms().size(), 3u);
    ASSERT_EQ(back.Points().size(), 10u);
    // Serialising what was parsed must give back exactly the same bytes.
    EXPECT_EQ(back.Serialise(), bytes);
    EXPECT_EQ(back.Storms()[1].Basin, CycloneBasin::SouthPacific);
    EXPECT_EQ(back.Storms()[0].PeakWindKnots, 65);
    EXPECT_EQ(back.Points()[7].Lon10, -1800);  // 178 + 2 = 180 = -180

    // The offset of the first point record, right after the three storm records.
    const std::size_t points = 32 + 12 * 3;
    // Offsets within the storm records are counted from 32, and within the point records from
    // points. 32 + 12 is the second storm's first field, and points + 12 is the second point's
    // first field.
    const Damage damages[] = {
        {"cut to its header", [](auto& b) { b.resize(20); }, "too short for its header"},
        {"one byte short", [](auto& b) { b.pop_back(); }, "bytes, expected"},
        {"one byte long", [](auto& b) { b.push_back(0); }, "bytes, expected"},
        {"other mark", [](auto& b) { b[3] = 'X'; }, "wrong mark"},
        {"version 2", [](auto& b) { b[8] = 2; }, "version 2"},
        {"reserved bytes used", [](auto& b) { b[30] = 1; }, "reserved bytes 28-31 are not zero"},
        {"huge counts", [](auto& b) { Put32(b, 16, 0xFFFFFFFFu); Put32(b, 20, 0xFFFFFFFFu); }, "bytes, expected"},
        {"storms overlap", [](auto& b) { Put32(b, 32 + 12, 3); }, "does not continue"},
        {"basin 9", [](auto& b) { b[32 + 8] = 9; }, "basin 9"},
        {"state Q", [&](auto& b) { b[points + 9] = 'Q'; }, "out of range at byte"},
        {"latitude 95", [&](auto& b) { b[points + 4] = 0xB6; b[points + 5] = 0x03; }, "out of range at byte"},
        {"time backwards", [&](auto& b) { Put32(b, points + 12, 0); }, "out of time order"},
        {"wrong peak wind", [](auto& b) { b[32 + 9] = 99; }, "disagrees"},
        {"wrong year", [](auto& b) { b[32 + 6] = 0xB3; }, "disagrees"},
    };
    // Each damage is applied to a fresh copy, so the damages never combine.
    for (const Damage& d : damages) {
        auto b = bytes;
        d.apply(b);
        try {
            // The path has a folder in it, so the checks below see the path exactly as the caller
            // gave it.
            CycloneTracks::Parse(b.data(), b.size(), "/x/tracks.bin");
            // Reached only if Parse returned instead of throwing.
            ADD_FAILURE() << d.what << ": accepted";
        } catch (const CycloneDataError& e) {
            EXPECT_EQ(e.GetKind(), CycloneDataError::Kind::DamagedFile) << d.what;
            EXPECT_NE(std::string(e.what()).find("\"/x/tracks.bin\" is damaged"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(d.says), std::string::npos) << d.what << ": " << e.what();
        }
    }
}

TEST(CycloneFiles, ClimatologyRoundTripAndDamagedFilesAreRefusedWithWhereAndWhat)
{
    // Counted from the three small tracks with the 1968-2011 rules.
    const CycloneClimatology c = CycloneClimatology::Count(SmallTracks(), Rules());
    const auto bytes = c.Serialise();
    const CycloneClimatology back = CycloneClimatology::Parse(bytes.data(), bytes.size(), "climatology.bin");
    EXPECT_EQ(back.Serialise(), bytes);
    EXPECT_EQ(back.RadiusNm(), 150);
    EXPECT_EQ(back.YearsUsed(), 44);
    EXPECT_EQ(back.HurricaneKnots(), 64);
    // Every seventh cell of every month is compared.
    for (int m = 1; m <= 12; ++m)
        for (std::size_t cell = 0; cell < CycloneClimatology::kCells; cell += 7)
            ASSERT_EQ(back.ChanceAt(m, cell), c.ChanceAt(m, cell));
    // Room for the header and at least three 8-byte entries is needed, because the damages below
    // write into the first entries from byte 32 on.
    ASSERT_GE(bytes.size(), 32u + 3 * 8);

    const Damage damages[] = {
        {"cut to its header", [](auto& b) { b.resize(31); }, "too short for its header"},
        {"one entry short", [](auto& b) { b.resize(b.size() - 8); }, "bytes, expected"},
        {"other mark", [](auto& b) { b[0] = 'X'; }, "wrong mark"},
        {"version 3", [](auto& b) { b[8] = 3; }, "version 3"},
        {"reserved bytes used", [](auto& b) { b[31] = 1; }, "reserved bytes 28-31 are not zero"},
        {"grid 181 rows", [](auto& b) { b[18] = 181; }, "grid 181"},
        {"100 years", [](auto& b) { b[14] = 0x13; b[15] = 0x08; }, "out of range"},  // to 2067
        {"huge count", [](auto& b) { Put32(b, 24, 0xFFFFFFF0u); }, "bytes, expected"},
        {"keys out of order", [](auto& b) { Put32(b, 40, 0); }, "out of order"},
        {"key past the grid", [](auto& b) { Put32(b, b.size() - 8, 12u * 64800u); }, "past the grid"},
        {"more years than counted", [](auto& b) { b[36] = 45; b[38] = 45; }, "cannot be"},
        {"more hurricane years than years", [](auto& b) { b[37] = b[36] + 1; }, "cannot be"},
        {"fewer storms than years", [](auto& b) { b[36] = 2; b[38] = 1; b[39] = 0; }, "cannot be"},
    };
    for (const Damage& d : damages) {
        auto b = bytes;
        d.apply(b);
        try {
            CycloneClimatology::Parse(b.data(), b.size(), "/x/climatology.bin");
            ADD_FAILURE() << d.what << ": accepted";
        } catch (const CycloneDataError& e) {
            EXPECT_EQ(e.GetKind(), CycloneDataError::Kind::DamagedFile) << d.what;
            EXPECT_NE(std::string(e.what()).find("\"/x/climatology.bin\" is damaged"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(d.says), std::string::npos) << d.what << ": " << e.what();
        }
    }
}

TEST(CycloneFiles, LoadTellsMissingFromDamagedAndNeverHangsOnAPipe)
{
    // The process id makes the folder unique to this run.
    const fs::path dir = fs::temp_directory_path() / ("tsr2-cyclone-files-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string missing = (dir / "none.bin").string();
    try {
        // A path that does not exist must throw MissingFile, not DamagedFile, and name the path.
        CycloneClimatology::Load(missing);
        ADD_FAILURE() << "missing file accepted";
    } catch (const CycloneDataError& e) {
        EXPECT_EQ(e.GetKind(), CycloneDataError::Kind::MissingFile);
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
    }
    fs::create_directory(dir / "folder.bin");
    // Opening a FIFO for reading blocks until a writer appears. Load must refuse the pipe and the
    // folder with an error instead of waiting or reading them.
    mkfifo((dir / "pipe.bin").c_str(), 0600);
    for (const char* name : {"folder.bin", "pipe.bin"}) {
        EXPECT_THROW(CycloneTracks::Load((dir / name).string()), CycloneDataError) << name;
        EXPECT_THROW(CycloneClimatology::Load((dir / name).string()), CycloneDataError) << name;
    }
    // A saved file reads back; saving over it replaces it whole.
    const std::string path = (dir / "tracks.bin").string();
    SmallTracks().Save(path);
    EXPECT_EQ(CycloneTracks::Load(path).Storms().size(), 3u);
    // After saving, no temporary file is left beside the saved one.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    // Removes the folder, the pipe and the saved file.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tsr2
