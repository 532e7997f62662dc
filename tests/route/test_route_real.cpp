// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The route finder on the shipped pilot charts and coastline: every sample passage's
// start, destination, departure and profile, in date mode and in several months; the
// route sailed again by the simulation from the passage file it makes; never slower
// than the great circle, never over land; round Cape Horn; no way through Panama.
#include "map/LandPolygons.h"
#include "climate/LandCheck.h"
#include "climate/RouteFinder.h"
#include "navigation/Geodesy.h"
#include "passage/PassageFile.h"
#include "passage/VesselProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace tsr2 {
namespace {

const std::string kShare = std::string(TSR2_SHARE_DIR) + "/";

const LandIndex& Land()
{
    static const LandIndex index = LoadLandIndex(kShare + "Maps/");
    return index;
}

std::unique_ptr<CellSource> Charts() { return MakePilotChartSource(kShare + "Pilot Chart Data/"); }

std::unique_ptr<PassageData> Sample(const std::string& name)
{
    std::string error;
    auto p = ReadPassageFile(kShare + "Sample Passages/" + name + ".TR2", error, nullptr, kShare, NowDateTime());
    EXPECT_TRUE(p) << error;
    return p;
}

RouteRequest RequestFor(const PassageData& p)
{
    RouteRequest r;
    r.From = {p.Waypoints.front().Lat, p.Waypoints.front().Lon};
    r.To = {p.Waypoints.back().Lat, p.Waypoints.back().Lon};
    r.Profile = p.Profile;
    r.DateMode = p.Waypoints.front().DateType == DT_Departure;
    r.Departure = p.Waypoints.front().Date;
    r.Settings.Month = 1;
    return r;
}

// The passage the route makes, written as a .TR2 file and read back, as a user gets it.
std::unique_ptr<PassageData> SavedRoutePassage(const RouteRequest& request, const RouteResult& r)
{
    PassageData tmpl;
    tmpl.Profile = request.Profile;
    PassagePoint first, last;
    if (request.DateMode) {
        first.DateType = DT_Departure;
        first.Date = request.Departure;
    }
    const PassageData passage = PassageFromRoute(r, tmpl, first, {}, last);
    auto back = std::make_unique<PassageData>();
    back->Profile = request.Profile;
    std::string stored, error;
    EXPECT_TRUE(DecodeTR2(EncodeTR2(passage, ""), *back, stored, error)) << error;
    back->Profile = request.Profile;
    return back;
}

// What every route must be: sailed again it takes its predicted time; it crosses no land;
// it is no slower than a great circle that can be sailed.
void ExpectSoundRoute(CellSource& cells, const RouteRequest& request, const RouteResult& r, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_TRUE(r.Ok) << r.Error;
    ASSERT_GE(r.Waypoints.size(), 2u);
    EXPECT_EQ(r.Waypoints.front().Lat, request.From.Lat);
    EXPECT_EQ(r.Waypoints.back().Lat, request.To.Lat);
    const auto passage = SavedRoutePassage(request, r);
    PassageSimulator sim(cells);
    const std::string error = sim.SimulatePassage(*passage, request.Settings);
    ASSERT_EQ(error, "");
    const double days = sim.Points().back().Arrival - sim.Points().front().Reached;
    EXPECT_NEAR(days, r.ElapsedDays, r.ElapsedDays * 0.01);
    const auto crossings = CheckPassageForLand(*passage, Land(), request.Settings.GCResolution);
    EXPECT_TRUE(crossings.empty()) << (crossings.empty() ? "" : LandCrossingText(crossings.front()));
    if (r.GreatCircleSailed && !r.GreatCircleCrossesLand && !r.GreatCircleBreaksLimits) {
        EXPECT_LE(r.ElapsedDays, r.GreatCircleElapsedDays);
    }
    // Thinning costs at most half a percent of the search's own time.
    if (!r.IsGreatCircle) {
        EXPECT_LE(r.SearchRouteElapsedDays, r.SearchElapsedDays * 1.005 + 1e-9);
    }
}

class SampleRoute : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleRoute, OnItsOwnDeparture)
{
    if (Land().Empty()) GTEST_SKIP() << "map tiles not built";
    const auto sample = Sample(GetParam());
    ASSERT_TRUE(sample);
    auto cells = Charts();
    const RouteRequest request = RequestFor(*sample);
    RouteFinder finder(*cells, Land());
    const RouteResult r = finder.Find(request);
    ExpectSoundRoute(*cells, request, r, "departure");
}

TEST_P(SampleRoute, InSeveralMonths)
{
    if (Land().Empty()) GTEST_SKIP() << "map tiles not built";
    const auto sample = Sample(GetParam());
    ASSERT_TRUE(sample);
    auto cells = Charts();
    RouteFinder finder(*cells, Land());
    for (int month : {2, 5, 8, 11}) {
        RouteRequest request = RequestFor(*sample);
        request.DateMode = false;
        request.Settings.Month = month;
        request.Isochrones = false;
        ExpectSoundRoute(*cells, request, finder.Find(request), "month " + std::to_string(month));
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleRoute,
                         ::testing::Values("Canaries to St Lucia", "Bermuda to the Azores", "Newport to Bermuda",
                                           "San Francisco to Hawaii", "Panama to the Marquesas",
                                           "Cape Town to St Helena to Salvador"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, ' ');
                             return name;
                         });

RouteRequest Between(GeoPoint from, GeoPoint to, int month)
{
    RouteRequest r;
    r.From = from;
    r.To = to;
    SetDefaultVesselProfile(r.Profile);
    r.Settings.Month = month;
    r.Isochrones = false;
    return r;
}

// The Andes are in the way: round the south of the continent, or through the Strait
// of Magellan.
TEST(RealRoute, ValparaisoToMarDelPlataGoesRoundTheSouth)
{
    if (Land().Empty()) GTEST_SKIP() << "map tiles not built";
    auto cells = Charts();
    RouteFinder finder(*cells, Land());
    const RouteRequest request = Between({-33.02, -71.65}, {-38.05, -57.52}, 1);
    const RouteResult r = finder.Find(request);
    ExpectSoundRoute(*cells, request, r, "Valparaiso");
    EXPECT_TRUE(r.GreatCircleCrossesLand);
    double south = 0;
    for (const auto& p : r.Waypoints) south = std::min(south, p.Lat);
    EXPECT_LT(south, -52.5);
    EXPECT_GE(r.Coverage.Widenings, 1);
}

// Without the canal the only way is round South America, far outside any sensible area.
TEST(RealRoute, BalboaToColonFindsNoSeaRoute)
{
    if (Land().Empty()) GTEST_SKIP() << "map tiles not built";
    auto cells = Charts();
    RouteFinder finder(*cells, Land());
    const RouteResult r = finder.Find(Between({8.87, -79.52}, {9.40, -79.92}, 3));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error.rfind("No sea route found: land closes every way from the start to the destination", 0), 0u)
        << r.Error;
    EXPECT_EQ(r.Coverage.Widenings, 2);
}

TEST(RealRoute, SuvaToApiaAcrossTheDateLine)
{
    if (Land().Empty()) GTEST_SKIP() << "map tiles not built";
    auto cells = Charts();
    RouteFinder finder(*cells, Land());
    const RouteRequest request = Between({-18.16, 178.42}, {-13.80, -171.76}, 7);
    ExpectSoundRoute(*cells, request, finder.Find(request), "Suva");
}

// Harbours that the generalised coast puts on land, up to 2 NM in: the route leaves and
// reaches them, and any land it meets lies within that distance of those ends. A harbour
// at sea gets no more than the land check's allowance (no cutting round Cap Estate into
// Rodney Bay).
TEST(RealRoute, HarboursInsideTheCoastAreAccepted)
{
    if (Land().Empty()) GTEST_SKIP() << "map tiles not built";
    struct Case {
        const char* name;
        GeoPoint from, to;
    };
    const Case cases[] = {
        {"Mindelo to Rodney Bay", {16.886, -24.988}, {14.08, -60.95}},
        {"Sydney Cove to Auckland", {-33.859, 151.211}, {-36.84, 174.77}},
        {"Rodney Bay to Mindelo", {14.08, -60.95}, {16.886, -24.988}},
        {"Rodney Bay to St George's", {14.08, -60.95}, {32.38, -64.68}},
        {"Las Palmas to Rodney Bay", {28.12, -15.36}, {14.08, -60.95}},
    };
    auto cells = Charts();
    RouteFinder finder(*cells, Land());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RouteRequest request = Between(c.from, c.to, 1);
        const RouteResult r = finder.Find(request);
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Waypoints.front().Lat, c.from.Lat);
        EXPECT_EQ(r.Waypoints.back().Lon, c.to.Lon);
        // Thinned: not the lattice path put back whole.
        EXPECT_LE(r.Waypoints.size(), 12u);
        const auto passage = SavedRoutePassage(request, r);
        const int legs = static_cast<int>(passage->Waypoints.size()) - 1;
        for (const auto& x : CheckPassageForLand(*passage, Land(), request.Settings.GCResolution)) {
            ASSERT_EQ(x.Kind, LandFinding::LegsCrossLand) << LandCrossingText(x);
            const bool nearStart = x.Leg == 1 && x.DistanceFromStart + x.LandDistance <= 2.0 + 0.3;
            double course = 0, toEnd = 0;
            GreatCircleCourseDistance(x.Lat, x.Lon, c.to.Lat, c.to.Lon, course, toEnd);
            const bool nearEnd = x.LastLeg == legs && toEnd <= 2.0 + 0.3;
            EXPECT_TRUE(nearStart || nearEnd) << LandCrossingText(x);
        }
    }
}

TEST(RealRoute, AStartOnLandIsNamed)
{
    if (Land().Empty()) GTEST_SKIP() << "map tiles not built";
    auto cells = Charts();
    RouteFinder finder(*cells, Land());
    const RouteResult r = finder.Find(Between({40.42, -3.70}, {36.0, -10.0}, 6));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, "The start (40\xC2\xB0 25.2' N 3\xC2\xB0 42.0' W) lies on land.");
}

}  // namespace
}  // namespace tsr2
