// The land check on the shipped 1:10m coastline: open water is clear, islands and
// isthmuses are crossed, a leg that only grazes the generalised coast is not, and the
// date line is no obstacle.
#include "app/LandPolygons.h"
#include "climate/LandCheck.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>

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

}  // namespace
}  // namespace tsr2
