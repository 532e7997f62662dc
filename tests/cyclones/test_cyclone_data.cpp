// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped tracks and climatology against what the sources are known to hold: the
// exact decodes and season shares of data/cyclones/PROVENANCE.md computed from the
// built track file, no chance where no storm ever goes, and a chance that falls off
// away from the storm belts.
#include "climate/CycloneClimatology.h"
#include "climate/CycloneTracks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace tsr2 {
namespace {

const std::string kFolder = std::string(TSR2_SHARE_DIR) + "/Tropical Cyclones/";

const CycloneTracks& Tracks()
{
    static const CycloneTracks t = CycloneTracks::Load(kFolder + "tracks.bin");
    return t;
}
const CycloneClimatology& Climatology()
{
    static const CycloneClimatology c = CycloneClimatology::Load(kFolder + "climatology.bin");
    return c;
}

std::size_t FirstStorm(CycloneBasin basin, int year)
{
    const auto& s = Tracks().Storms();
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].Basin == basin && s[i].Year == year) return i;
    return s.size();
}

TEST(CycloneData, ExactDecodesOfTheSources)
{
    const std::size_t atl = FirstStorm(CycloneBasin::NorthAtlantic, 1968);
    ASSERT_LT(atl, Tracks().Storms().size());
    EXPECT_EQ(Tracks().Storms()[atl].Number, 1);
    const auto a = Tracks().StormPoints(atl);
    ASSERT_EQ(a.size(), 51u);
    EXPECT_EQ(a[0].State, '*');
    EXPECT_EQ(a[0].Hours, CycloneHours(1968, 6, 1, 6));
    EXPECT_EQ(a[0].Lat10, 172);
    EXPECT_EQ(a[0].Lon10, -855);
    EXPECT_EQ(a[0].WindKnots, 30);
    EXPECT_EQ(a[0].PressureHpa, 0);

    const std::size_t spa = FirstStorm(CycloneBasin::SouthPacific, 1968);
    ASSERT_LT(spa, Tracks().Storms().size());
    const auto s = Tracks().StormPoints(spa);
    EXPECT_EQ(s[0].State, '*');
    EXPECT_EQ(s[0].Hours, CycloneHours(1968, 1, 14, 0));
    EXPECT_EQ(s[0].Lat10, -119);   // 11.9 S
    EXPECT_EQ(s[0].Lon10, 1657);   // 194.3 W = 165.7 E
    EXPECT_EQ(s[0].WindKnots, 0);  // not known
}

TEST(CycloneData, EveryPointSince1968ButTheErrorsAtLatitudeZero)
{
    // 15,730 + 18,687 + 40,579 + 6,651 + 25,588 + 11,572 points since 1968, less the five at 0.0.
    EXPECT_EQ(Tracks().Points().size(), 118807u - 5u);
    for (const auto& p : Tracks().Points()) ASSERT_NE(p.Lat10, 0);
    std::array<int, kCycloneBasinCount> storms{};
    for (const auto& s : Tracks().Storms()) {
        ASSERT_GE(s.Year, 1968);
        ASSERT_LE(s.Year, 2011);
        ++storms[static_cast<std::size_t>(s.Basin)];
    }
    // The Atlantic's 1851-1967 storms are left out.
    EXPECT_EQ(storms[0] + storms[1] + storms[2] + storms[3] + storms[4] + storms[5], static_cast<int>(Tracks().Storms().size()));
    EXPECT_EQ(storms[static_cast<std::size_t>(CycloneBasin::EasternNorthPacific)], 687);
    EXPECT_EQ(storms[static_cast<std::size_t>(CycloneBasin::WesternNorthPacific)], 1296);
}

TEST(CycloneData, SeasonSharesOfTheTropicalPoints)
{
    std::array<std::array<double, 12>, kCycloneBasinCount> byMonth{};
    std::array<double, kCycloneBasinCount> total{};
    for (std::size_t i = 0; i < Tracks().Storms().size(); ++i) {
        const auto b = static_cast<std::size_t>(Tracks().Storms()[i].Basin);
        for (const auto& p : Tracks().StormPoints(i)) {
            if (p.State != kCycloneTropical) continue;
            int y, m, d, h;
            CycloneCalendarDate(p.Hours, y, m, d, h);
            byMonth[b][static_cast<std::size_t>(m - 1)] += 1;
            total[b] += 1;
        }
    }
    auto share = [&](CycloneBasin basin, std::initializer_list<int> months) {
        const auto b = static_cast<std::size_t>(basin);
        double n = 0;
        for (int m : months) n += byMonth[b][static_cast<std::size_t>(m - 1)];
        return 100.0 * n / total[b];
    };
    struct Case {
        const char* what;
        CycloneBasin basin;
        std::initializer_list<int> months;
        double percent;
    };
    using B = CycloneBasin;
    const Case cases[] = {
        {"Atlantic September", B::NorthAtlantic, {9}, 41.7},
        {"Atlantic August-October", B::NorthAtlantic, {8, 9, 10}, 82.1},
        {"eastern North Pacific July-September", B::EasternNorthPacific, {7, 8, 9}, 71.5},
        {"South Pacific November-April", B::SouthPacific, {11, 12, 1, 2, 3, 4}, 95.1},
        {"South Pacific July-September", B::SouthPacific, {7, 8, 9}, 0.5},
        {"south Indian Ocean and Australia November-April", B::SouthIndian, {11, 12, 1, 2, 3, 4}, 93.0},
        {"north Indian Ocean May", B::NorthIndian, {5}, 12.8},
        {"north Indian Ocean October-November", B::NorthIndian, {10, 11}, 40.7},
        {"western North Pacific August-October", B::WesternNorthPacific, {8, 9, 10}, 53.3},
    };
    // The shares were written to one decimal, some rounded and some cut off.
    for (const Case& c : cases) EXPECT_NEAR(share(c.basin, c.months), c.percent, 0.11) << c.what;
    EXPECT_LT(share(B::NorthAtlantic, {12, 1, 2, 3, 4}), 1.5);
    for (int m = 1; m <= 12; ++m) EXPECT_GT(share(B::WesternNorthPacific, {m}), 0.4) << "every month: " << m;
    // The Atlantic's peak is September, and the north Indian Ocean has two peaks.
    for (int m = 1; m <= 12; ++m) {
        if (m != 9) {
            EXPECT_LT(share(B::NorthAtlantic, {m}), share(B::NorthAtlantic, {9}));
        }
    }
    EXPECT_GT(share(B::NorthIndian, {5}), share(B::NorthIndian, {7}) * 2);
    EXPECT_GT(share(B::NorthIndian, {11}), share(B::NorthIndian, {8}) * 2);
}

TEST(CycloneData, NoChanceInTheSouthAtlantic)
{
    const CycloneClimatology& c = Climatology();
    // From the coast of Brazil to that of Africa: no basin's storms ever get there.
    for (int m = 1; m <= 12; ++m)
        for (double lat = -49.5; lat <= -0.5; lat += 1)
            for (double lon = -44.5; lon <= 9.5; lon += 1)
                ASSERT_EQ(c.Chance(m, lat, lon), 0.0) << lat << " " << lon << " month " << m;
}

// Tropical cyclones need the earth's spin and hardly form or go within a few degrees
// of the equator. A few did (the north Indian Ocean's Agni of 2004 at 0.7 N, the
// South China Sea's Vamei of 2001 at 1.4 N), so the chance there is small, not nil.
TEST(CycloneData, TheEquatorHasHardlyAnyChance)
{
    for (const auto& p : Tracks().Points())
        if (IsTropicalCycloneState(p.State)) {
            ASSERT_GE(std::abs(p.Lat10), 5) << p.Lat10;
        }
    const CycloneClimatology& c = Climatology();
    double nearEquator = 0, trades = 0;
    for (int m = 1; m <= 12; ++m)
        for (double lon = -179.5; lon < 180; lon += 1) {
            for (double lat : {-2.5, -1.5, -0.5, 0.5, 1.5, 2.5}) {
                ASSERT_LE(c.Chance(m, lat, lon), 6.0 / 44) << lat << " " << lon << " month " << m;
                if (std::abs(lat) < 1) {
                    ASSERT_LE(c.Chance(m, lat, lon), 2.0 / 44) << lat << " " << lon << " month " << m;
                }
                nearEquator = std::max(nearEquator, c.Chance(m, lat, lon));
            }
            for (double lat = 10.5; lat < 20; lat += 1) trades = std::max({trades, c.Chance(m, lat, lon), c.Chance(m, -lat, lon)});
        }
    EXPECT_GT(trades, 0.9);
    EXPECT_LT(nearEquator, trades / 6);
}

// From the core of each basin's storm belt in its peak month, cell by cell toward the
// equator: the chance never rises, and it is gone before the equator.
TEST(CycloneData, TheChanceFallsOffAwayFromTheStormBelts)
{
    const CycloneClimatology& c = Climatology();
    struct Case {
        const char* basin;
        int month;
        double latFrom, latTo, lonFrom, lonTo;  // where the core is looked for
    };
    const Case cases[] = {
        {"North Atlantic", 9, 10, 40, -100, -10},   {"eastern North Pacific", 8, 5, 35, -140, -90},
        {"western North Pacific", 8, 5, 40, 100, 180}, {"north Indian Ocean", 11, 5, 25, 60, 100},
        {"south Indian Ocean", 2, -35, -5, 30, 130},  {"South Pacific", 2, -35, -5, 150, 180},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.basin);
        double best = 0, bestLat = 0, bestLon = 0;
        for (double lat = k.latFrom + 0.5; lat < k.latTo; lat += 1)
            for (double lon = k.lonFrom + 0.5; lon < k.lonTo; lon += 1)
                if (c.Chance(k.month, lat, lon) > best) best = c.Chance(k.month, lat, lon), bestLat = lat, bestLon = lon;
        ASSERT_GT(best, 0.3);
        const double step = bestLat > 0 ? -3 : 3;
        double previous = best;
        for (double lat = bestLat + step; bestLat > 0 ? lat > 0 : lat < 0; lat += step) {
            const double here = c.Chance(k.month, lat, bestLon);
            EXPECT_LE(here, previous) << lat << " " << bestLon;
            previous = here;
        }
        EXPECT_EQ(previous, 0.0) << "near the equator at " << bestLon;
    }
}

// The map's figure of a cell and the per-place count at its centre are one number.
TEST(CycloneData, ClimatologyAgreesWithTheTracksAtCellCentres)
{
    const CycloneClimatology& c = Climatology();
    CyclonePassageRules rules;
    std::mt19937 random(7);
    int withChance = 0;
    for (int n = 0; n < 60; ++n) {
        const double lat = -40.5 + static_cast<double>(random() % 81), lon = -179.5 + static_cast<double>(random() % 360);
        const auto counts = CountCyclonePassages(Tracks(), lat, lon, rules);
        for (int m = 1; m <= 12; ++m) {
            const auto cell = c.Counts(m, lat, lon);
            ASSERT_EQ(counts[m - 1].Years, cell.Years) << lat << " " << lon << " month " << m;
            ASSERT_EQ(counts[m - 1].HurricaneYears, cell.HurricaneYears) << lat << " " << lon << " month " << m;
            ASSERT_EQ(counts[m - 1].Storms, cell.Storms) << lat << " " << lon << " month " << m;
            withChance += cell.Years > 0;
        }
    }
    EXPECT_GT(withChance, 20);
    EXPECT_EQ(c.RadiusNm(), 150);
    EXPECT_EQ(c.FirstYear(), 1968);
    EXPECT_EQ(c.LastYear(), 2011);
}

}  // namespace
}  // namespace tsr2
