// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The land check on the shipped 1:10m coastline: open water is clear, islands and
// isthmuses are crossed, a leg that only grazes the generalised coast is not, and the
// date line is no obstacle.
#include "map/LandPolygons.h"
#include "climate/LandCheck.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "passage/VesselProfile.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace tsr2 {
namespace {

const std::string kShare = std::string(TSR2_SHARE_DIR) + "/";

const LandIndex& Land()
{
    static const LandIndex index = [] {
        std::string warnings;
        LandIndex i = LoadLandIndex(kShare + "Maps/", &warnings);
        EXPECT_EQ(warnings, "");
        return i;
    }();
    return index;
}

struct LegCase {
    const char* name;
    double lat1, lon1, lat2, lon2;
    bool crosses;
    double crossLatMin = 0, crossLatMax = 0, crossLonMin = 0, crossLonMax = 0;  // where it first goes over land
};

void PrintTo(const LegCase& c, std::ostream* os) { *os << c.name; }

class LandCheck : public ::testing::TestWithParam<LegCase> {};

TEST_P(LandCheck, LegsAgainstTheCoast)
{
    if (Land().Empty()) GTEST_SKIP() << "map tiles not built";
    const LegCase& c = GetParam();
    for (int accuracy : {0, 1, 2}) {
        SCOPED_TRACE(accuracy);
        LandCrossing x;
        const bool crosses = CheckLegForLand(c.lat1, c.lon1, c.lat2, c.lon2, Land(), accuracy, x);
        ASSERT_EQ(crosses, c.crosses) << c.name << ": " << (crosses ? LandCrossingText(x) : "clear");
        if (!crosses) continue;
        EXPECT_GE(x.Lat, c.crossLatMin) << c.name;
        EXPECT_LE(x.Lat, c.crossLatMax) << c.name;
        EXPECT_GE(x.Lon, c.crossLonMin) << c.name;
        EXPECT_LE(x.Lon, c.crossLonMax) << c.name;
        EXPECT_GT(x.LandDistance, kLandGrazeTolerance) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Legs, LandCheck,
    ::testing::Values(
        // From the port of Cadiz (on the generalised coast) to south of Funchal.
        LegCase{"Cadiz to Madeira", 36.5420, -6.2870, 32.60, -16.85, false},
        // Straight to Funchal from the north-east runs over the east end of Madeira.
        LegCase{"Cadiz to Funchal over Madeira", 36.5420, -6.2870, 32.645, -16.91, true, 32.65, 32.80, -16.80, -16.60},
        LegCase{"straight through Cuba", 19.5, -78.0, 23.5, -78.0, true, 20.0, 22.5, -78.2, -77.8},
        // Along the coast east of Colon, cutting a point of the generalised coast by about 140 m.
        LegCase{"Panama coast, grazing a headland", 9.5855, -79.70, 9.6855, -79.40, false},
        LegCase{"across the date line, clear of Fiji", -22.0, 179.0, -22.0, -179.0, false},
        LegCase{"across the date line through Vanua Levu", -16.6, 178.0, -16.6, -179.5, true, -16.7, -16.5, 178.3, 180.0}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(LandIndex, TheGrazingLegReallyTouchesLand)
{
    if (Land().Empty()) GTEST_SKIP() << "map tiles not built";
    // The case above is a graze, not open water: the straight piece does meet land.
    const auto spans = Land().LandSpans(9.5855, -79.70, 9.6855, -79.40);
    ASSERT_FALSE(spans.empty());
    double land = 0;
    for (const auto& s : spans) land += s.to - s.from;
    EXPECT_LT(land * 19.0, kLandGrazeTolerance);  // the piece is about 19 NM long
}

TEST(LandIndex, PointsOnLandAndAtSea)
{
    if (Land().Empty()) GTEST_SKIP() << "map tiles not built";
    EXPECT_TRUE(Land().OnLand(22.0, -79.0));    // Cuba
    EXPECT_TRUE(Land().OnLand(-17.8, 178.0));   // Viti Levu
    EXPECT_TRUE(Land().OnLand(-16.8, -179.95)); // Taveuni, east of the date line
    EXPECT_FALSE(Land().OnLand(30.0, -40.0));   // mid-Atlantic
    EXPECT_FALSE(Land().OnLand(-20.0, 180.0));
    EXPECT_FALSE(Land().OnLand(std::nan(""), 0));
    EXPECT_FALSE(LandIndex().OnLand(21.5, -79.0));  // no polygons: nothing is land
}

TEST(LandIndex, HandMadeSquare)
{
    // A 1-degree island; a piece across it has one land span, a piece beside it none.
    LandIndex land({LandPolygon{{{10, 10, 11, 10, 11, 11, 10, 11}}}});
    const auto spans = land.LandSpans(10.5, 9.5, 10.5, 11.5);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].from, 0.25, 1e-9);
    EXPECT_NEAR(spans[0].to, 0.75, 1e-9);
    EXPECT_TRUE(land.LandSpans(12, 9.5, 12, 11.5).empty());
    // Starting on the island.
    const auto inside = land.LandSpans(10.5, 10.5, 10.5, 12.5);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_NEAR(inside[0].from, 0, 1e-9);
    EXPECT_NEAR(inside[0].to, 0.25, 1e-9);
}

// A route as points 0.02 degree (about 1.2 NM) apart from one position to another:
// legs shorter than the tolerances at their ends.
std::vector<LandRoutePoint> ShortLegs(double lat1, double lon1, double lat2, double lon2, double step = 0.02)
{
    const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(lat2 - lat1, lon2 - lon1) / step)));
    std::vector<LandRoutePoint> route;
    for (int k = 0; k <= n; ++k)
        route.push_back({lat1 + (lat2 - lat1) * k / n, lon1 + (lon2 - lon1) * k / n, k + 1});
    return route;
}

std::string Texts(const std::vector<LandCrossing>& found)
{
    std::string s;
    for (const auto& c : found) s += LandCrossingText(c) + "\n";
    return s.empty() ? "clear" : s;
}

// The check on a hand-made island (1 degree square, 10..11 N, 10..11 E): land crossed in
// legs shorter than the allowances, a waypoint on land, ports on the coast.
TEST(LandCheckRoute, OneTrackAcrossTheWaypoints)
{
    const LandIndex island({LandPolygon{{{10, 10, 11, 10, 11, 11, 10, 11}}}});
    struct Case {
        const char* name;
        std::vector<LandRoutePoint> route;
        // The findings: kind, first and last leg, waypoint (on land), land NM (0: not checked).
        struct Found {
            LandFinding kind;
            int leg, lastLeg, waypoint;
            double landNm;
        };
        std::vector<Found> found;
    };
    constexpr auto Legs = LandFinding::LegsCrossLand;
    constexpr auto Point = LandFinding::WaypointOnLand;
    const double across = 60 * std::cos(10.5 * M_PI / 180);  // NM of one degree of longitude at 10.5 N
    std::vector<LandRoutePoint> withNoon{{10.5, 9.5, 1}, {10.5, 9.9, 0}, {10.5, 10.3, 0}, {10.5, 11.5, 2}, {10.5, 12, 3}};
    const Case cases[] = {
        {"short legs across the island", ShortLegs(10.5, 9.507, 10.5, 11.507), {{Legs, 25, 75, 0, across}}},
        {"one leg across it", {{10.5, 9.5, 1}, {10.5, 11.5, 2}}, {{Legs, 1, 1, 0, across}}},
        // 0.002 degree (0.12 NM) inside the coast and straight out again: too short a
        // stretch to be a crossing, but the waypoint itself is on land.
        {"a waypoint just inside the coast", {{10.5, 9.5, 1}, {10.5, 10.002, 2}, {10.6, 9.5, 3}}, {{Point, 1, 2, 2, 0}}},
        // Harbours on the coast: the passage's own ends are allowed on it.
        {"start and destination on the coast", {{10.5, 10.004, 1}, {10.5, 9.0, 2}, {10.2, 9.9965, 3}}, {}},
        {"a destination far inland", {{10.5, 9.5, 1}, {10.5, 10.5, 2}}, {{Legs, 1, 1, 0, across / 2 - 0.5}}},
        {"clear of the island", ShortLegs(9.5, 9.5, 9.5, 11.5), {}},
        // Noon positions are points of the route but start no leg.
        {"noon positions on the way", withNoon, {{Legs, 1, 1, 0, across}}},
    };
    for (const Case& c : cases) {
        const auto found = CheckRouteForLand(c.route, island, 1);
        ASSERT_EQ(found.size(), c.found.size()) << c.name << ":\n" << Texts(found);
        for (std::size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE(std::string(c.name) + ": " + LandCrossingText(found[i]));
            EXPECT_EQ(found[i].Kind, c.found[i].kind);
            EXPECT_EQ(found[i].Leg, c.found[i].leg);
            EXPECT_EQ(found[i].LastLeg, c.found[i].lastLeg);
            EXPECT_EQ(found[i].Waypoint, c.found[i].waypoint);
            if (c.found[i].landNm > 0) {
                EXPECT_NEAR(found[i].LandDistance, c.found[i].landNm, 0.05);
            }
        }
    }
    // The text of a crossing over several legs names the waypoints on land.
    const auto many = CheckRouteForLand(ShortLegs(10.5, 9.507, 10.5, 11.507), island, 1);
    ASSERT_EQ(many.size(), 1u);
    EXPECT_EQ(LandCrossingText(many[0]).substr(0, 19), "Legs 25 to 75 cross");
    EXPECT_NE(LandCrossingText(many[0]).find("; waypoints 26 to 75 are on land"), std::string::npos)
        << LandCrossingText(many[0]);
    // A single leg still reads as before.
    LandCrossing one;
    ASSERT_TRUE(CheckLegForLand(10.5, 9.5, 10.5, 11.5, island, 1, one));
    EXPECT_EQ(LandCrossingText(one).substr(0, 25), "Leg 1 crosses land near 1");
}

// Real places on the shipped coastline, each missed while every leg had its own
// allowance at both ends.
TEST(LandCheckRoute, RealPlacesInShortLegs)
{
    if (Land().Empty()) GTEST_SKIP() << "map tiles not built";
    // Across Florida from the Gulf to the Atlantic in legs of about a mile.
    // (The Peace River's mouth parts the land in two.)
    const auto florida = CheckRouteForLand(ShortLegs(27.0, -83.2, 27.0, -79.8), Land(), 1);
    ASSERT_FALSE(florida.empty()) << "Florida was not seen";
    double overLand = 0;
    for (const auto& c : florida) {
        EXPECT_EQ(c.Kind, LandFinding::LegsCrossLand) << Texts(florida);
        overLand += c.LandDistance;
    }
    EXPECT_NEAR(florida.front().Lon, -82.42, 0.1) << Texts(florida);  // the Gulf coast at Venice
    EXPECT_GT(florida.back().LastLeg, 150) << Texts(florida);          // on to the Atlantic coast
    EXPECT_GT(overLand, 110);
    EXPECT_LT(overLand, 160);
    LandCrossing oneLeg;
    ASSERT_TRUE(CheckLegForLand(27.0, -83.2, 27.0, -79.8, Land(), 1, oneLeg));
    EXPECT_NEAR(oneLeg.Lon, florida.front().Lon, 0.01);

    // A road route inland in France, Paris to Orleans, start and end on land.
    const auto road = CheckRouteForLand(ShortLegs(48.85, 2.35, 47.90, 1.90, 0.01), Land(), 1);
    ASSERT_EQ(road.size(), 1u) << Texts(road);
    EXPECT_EQ(road[0].Leg, 1);
    EXPECT_EQ(road[0].LastLeg, 106);
    EXPECT_NEAR(road[0].DistanceFromStart, kLandEndAllowance, 1e-6);

    // Out of the Bay of Gibraltar to a waypoint on the Rock and on east into the
    // Mediterranean: the waypoint is named.
    const LandRoutePoint rock[] = {{36.12, -5.40, 1}, {36.125, -5.345, 2}, {36.13, -5.30, 3}};
    ASSERT_TRUE(Land().OnLand(rock[1].Lat, rock[1].Lon));
    const auto gib = CheckRouteForLand(rock, Land(), 1);
    ASSERT_FALSE(gib.empty()) << "the Rock of Gibraltar was not seen";
    const bool named = std::any_of(gib.begin(), gib.end(), [](const LandCrossing& c) {
        return c.Waypoint == 2 || (c.FirstWaypointOnLand <= 2 && c.LastWaypointOnLand >= 2);
    });
    EXPECT_TRUE(named) << Texts(gib);
    EXPECT_NE(Texts(gib).find("aypoint 2"), std::string::npos) << Texts(gib);
}

TEST(CheckLandCommand, NamesTheLegAndExitsNonZero)
{
    if (Land().Empty()) GTEST_SKIP() << "map tiles not built";
    for (const char* sample : {"Canaries to St Lucia", "Bermuda to the Azores", "San Francisco to Hawaii"}) {
        const auto r = test::RunTsr2("check-land '" + kShare + "Sample Passages/" + sample + ".TR2'");
        EXPECT_EQ(r.status, 0) << sample << "\n" << r.out;
        EXPECT_NE(r.out.find("No leg crosses land."), std::string::npos) << r.out;
    }
    const auto json = test::RunTsr2("check-land '" + kShare + "Sample Passages/Newport to Bermuda.TR2' --json");
    EXPECT_NE(json.out.find("\"crossings\": ["), std::string::npos) << json.out;
    const auto bad = test::RunTsr2("check-land /nonexistent.TR2");
    EXPECT_NE(bad.status, 0);
}

// A passage file across Florida in legs of about a mile, as an imported track gives:
// the command sees the land (it said "No leg crosses land." while each leg had its own
// allowance at both ends).
TEST(CheckLandCommand, SeesLandCrossedInShortLegs)
{
    if (Land().Empty()) GTEST_SKIP() << "map tiles not built";
    PassageData p;
    SetDefaultVesselProfile(p.Profile);
    for (const auto& pt : ShortLegs(27.0, -83.2, 27.0, -79.8)) {
        PassagePoint w;
        w.Lat = pt.Lat;
        w.Lon = pt.Lon;
        p.Waypoints.push_back(w);
    }
    RenumberWaypoints(p);
    p.SyncCount();
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tsr2-florida-" + std::to_string(::getpid()) + ".tr2")).string();
    std::string error;
    ASSERT_TRUE(WriteTR2File(path, p, error)) << error;
    const auto r = test::RunTsr2("check-land '" + path + "'");
    std::filesystem::remove(path);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out.find("No leg crosses land."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("cross land near 27\u00B0 00.0' N 82\u00B0 2"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tsr2
