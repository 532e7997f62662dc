// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The route finder in fields made by hand, where the best route is known: one steady
// wind everywhere (a reach follows the great circle, dead upwind it beats at the best
// angle the simulation's rules allow), an island across the way with a fair current on
// one side, the date line and the pole, the limits, and the checks of the input.
#include "climate/LandCheck.h"
#include "climate/RouteFinder.h"
#include "navigation/Geodesy.h"
#include "navigation/Units.h"
#include "passage/VesselProfile.h"
#include "tests/simulation/ChartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <functional>

namespace tsr2 {
namespace {

using test::AddCurrent;
using test::LandCell;
using test::SeaCell;

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180;

// Every cell from a function of position and month.
class FieldSource final : public CellSource {
public:
    using Field = std::function<PilotChartCell(double lat, double lon, int month)>;
    explicit FieldSource(Field field) : field_(std::move(field)) {}
    const PilotChartCell& Read(int, int month, double lon, double lat) override
    {
        cell_ = field_(lat, lon, month);
        return cell_;
    }
    std::unique_ptr<CellSource> Clone() const override { return std::make_unique<FieldSource>(field_); }

private:
    Field field_;
    PilotChartCell cell_{};
};

FieldSource SteadyWind(int from, double knots)
{
    return FieldSource([=](double, double, int) { return SeaCell(from, knots); });
}

// A sail boat with the same speeds in every wind strength.
VesselProfile Boat(float beat, float closeReach, float broadReach, float run)
{
    VesselProfile p;
    SetDefaultVesselProfile(p);
    p.VesselType = VT_Sail;
    p.SpeedPercent = 100;
    p.MinimumSpeed = 0;
    for (int f = 1; f < SpeedRows; ++f) p.SpeedTable[static_cast<std::size_t>(f)] = {0, beat, closeReach, broadReach, run, run};
    return p;
}

RouteRequest Request(GeoPoint from, GeoPoint to, const VesselProfile& profile)
{
    RouteRequest r;
    r.From = from;
    r.To = to;
    r.Profile = profile;
    r.Settings.Month = 3;
    return r;
}

double DistanceNm(GeoPoint a, GeoPoint b)
{
    double c, d;
    GreatCircleCourseDistance(a.Lat, a.Lon, b.Lat, b.Lon, c, d);
    return d;
}

double CourseDeg(GeoPoint a, GeoPoint b)
{
    double c, d;
    GreatCircleCourseDistance(a.Lat, a.Lon, b.Lat, b.Lon, c, d);
    return c;
}

// Distance (NM) of p from the great circle through a and b.
double CrossTrackNm(GeoPoint a, GeoPoint b, GeoPoint p)
{
    auto v = [](GeoPoint g) {
        return std::array<double, 3>{std::cos(g.Lat * kRad) * std::cos(g.Lon * kRad), std::cos(g.Lat * kRad) * std::sin(g.Lon * kRad),
                                     std::sin(g.Lat * kRad)};
    };
    const auto va = v(a), vb = v(b), vp = v(p);
    std::array<double, 3> n{va[1] * vb[2] - va[2] * vb[1], va[2] * vb[0] - va[0] * vb[2], va[0] * vb[1] - va[1] * vb[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double s = (n[0] * vp[0] + n[1] * vp[1] + n[2] * vp[2]) / len;
    return std::fabs(std::asin(s)) * 10800 / kPi;
}

// The route as a passage of its own, sailed again by the simulation.
struct Resailed {
    std::string error;
    double days = 0;
    std::vector<SimulationPoint> points;
};
Resailed SailAgain(CellSource& cells, const RouteRequest& request, const RouteResult& result)
{
    const PassageData passage = RoutePassage(request, result);
    PassageSimulator sim(cells);
    Resailed r;
    r.error = sim.SimulatePassage(passage, request.Settings);
    if (r.error.empty()) r.days = sim.Points().back().Arrival - sim.Points().front().Reached;
    r.points = sim.Points();
    return r;
}

// The best speed made good straight into the wind by the simulation's rules: the speed
// of the speed table at the relative wind angle W, and below 45 degrees the beating
// allowance that lengthens the way by 1 / cos(45 - W).
double BestMadeGoodToWindward(const VesselProfile& p, double windKnots, double& bestAngle)
{
    const int force = BeaufortForce(static_cast<float>(windKnots));
    double best = 0;
    for (double w = 0; w <= 90; w += 0.05) {
        const double v = BoatSpeed(force, w, p);
        const double along = w < 45 ? v * std::cos((45 - w) * kRad) : v;
        const double vmg = along * std::cos(w * kRad);
        if (vmg > best) {
            best = vmg;
            bestAngle = w;
        }
    }
    return best;
}

const LandIndex& NoLand()
{
    static const LandIndex none;
    return none;
}

// ---------------------------------------------------------------------------------

TEST(RouteFinderField, OnABeamReachTheRouteIsTheGreatCircle)
{
    // Wind from the north; fastest with the wind abeam, so bearing off or up only costs.
    auto cells = SteadyWind(0, 15);
    const VesselProfile boat = Boat(4, 7, 5, 4);
    // Near the equator, where the great circle and the line of constant course (on which
    // the wind stays abeam) lie within a few miles of each other.
    for (const auto& [from, to] : {std::pair{GeoPoint{10, -40}, GeoPoint{10, -30}}, std::pair{GeoPoint{0, -40}, GeoPoint{0, -20}}}) {
        const RouteRequest request = Request(from, to, boat);
        RouteFinder finder(cells, NoLand());
        const RouteResult r = finder.Find(request);
        ASSERT_TRUE(r.Ok) << r.Error;
        ASSERT_FALSE(r.SearchRoute.empty());
        // The search's own route, not just the great circle it is compared with.
        for (const GeoPoint& p : r.SearchRoute)
            EXPECT_LE(CrossTrackNm(from, to, p), r.Coverage.ResolutionNm) << p.Lat << " " << p.Lon;
        EXPECT_LE(r.SearchRouteElapsedDays, r.GreatCircleElapsedDays * 1.005);
        EXPECT_LE(r.ElapsedDays, r.GreatCircleElapsedDays);
        EXPECT_NEAR(r.ElapsedDays, r.GreatCircleElapsedDays, r.GreatCircleElapsedDays * 0.01);
        EXPECT_EQ(r.Waypoints.front().Lat, from.Lat);
        EXPECT_EQ(r.Waypoints.back().Lon, to.Lon);
    }
}

TEST(RouteFinderField, DeadUpwindItBeatsAtTheBestAngle)
{
    auto cells = SteadyWind(0, 15);
    const VesselProfile boat = Boat(5, 7, 5, 4);
    double bestAngle = 0;
    const double vmg = BestMadeGoodToWindward(boat, 15, bestAngle);
    const GeoPoint from{0, -30}, to{10, -30};  // due north, into the wind
    const RouteRequest request = Request(from, to, boat);
    RouteFinder finder(cells, NoLand());
    const RouteResult r = finder.Find(request);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_FALSE(r.IsGreatCircle);
    const double expected = DistanceNm(from, to) / vmg / 24;
    EXPECT_NEAR(r.ElapsedDays, expected, expected * 0.02) << "best angle " << bestAngle;
    EXPECT_LT(r.ElapsedDays, r.GreatCircleElapsedDays);
    // Nearly all of the way is sailed close to the best angle off the wind, on both tacks.
    double near = 0, total = 0, port = 0, starboard = 0;
    for (std::size_t i = 0; i + 1 < r.Waypoints.size(); ++i) {
        const double d = DistanceNm(r.Waypoints[i], r.Waypoints[i + 1]);
        double w = std::fabs(CourseDeg(r.Waypoints[i], r.Waypoints[i + 1]));
        if (w > 180) w = 360 - w;
        total += d;
        if (std::fabs(w - bestAngle) <= 8) near += d;
        (CourseDeg(r.Waypoints[i], r.Waypoints[i + 1]) < 180 ? starboard : port) += d;
    }
    EXPECT_GE(near, 0.9 * total) << "best angle " << bestAngle;
    EXPECT_GT(port, 0.2 * total);
    EXPECT_GT(starboard, 0.2 * total);
}

struct IslandCase {
    const char* name;
    bool fairCurrentNorth;
};
void PrintTo(const IslandCase& c, std::ostream* os) { *os << c.name; }
class RouteRoundIsland : public ::testing::TestWithParam<IslandCase> {};

// A square island across the great circle; a fair current on one side makes that side
// the faster one.
TEST_P(RouteRoundIsland, PassesOnTheFasterSide)
{
    const bool north = GetParam().fairCurrentNorth;
    FieldSource cells([north](double lat, double, int) {
        PilotChartCell c = SeaCell(0, 15);
        if ((lat >= 0) == north) AddCurrent(c, 90, 2.0);
        return c;
    });
    const LandIndex island({LandPolygon{{{-36.0, -1.0, -34.0, -1.0, -34.0, 1.0, -36.0, 1.0}}}});
    const RouteRequest request = Request({0, -40}, {0, -30}, Boat(4, 7, 5, 4));
    RouteFinder finder(cells, island);
    const RouteResult r = finder.Find(request);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_TRUE(r.GreatCircleCrossesLand);
    EXPECT_FALSE(r.IsGreatCircle);
    PassageData passage;
    for (const auto& p : r.Waypoints) passage.Waypoints.push_back(test::Wp(p.Lat, p.Lon));
    EXPECT_TRUE(CheckPassageForLand(passage, island, request.Settings.GCResolution).empty());
    // Where the route passes the island's meridian.
    bool passed = false;
    for (std::size_t i = 0; i + 1 < r.Waypoints.size(); ++i) {
        const GeoPoint a = r.Waypoints[i], b = r.Waypoints[i + 1];
        if ((a.Lon - -35) * (b.Lon - -35) > 0 || a.Lon == b.Lon) continue;
        const double lat = a.Lat + (b.Lat - a.Lat) * (-35 - a.Lon) / (b.Lon - a.Lon);
        EXPECT_EQ(lat > 0, north) << lat;
        passed = true;
    }
    EXPECT_TRUE(passed);
    const Resailed again = SailAgain(cells, request, r);
    ASSERT_EQ(again.error, "");
    EXPECT_NEAR(again.days, r.ElapsedDays, r.ElapsedDays * 0.01);
}
INSTANTIATE_TEST_SUITE_P(Sides, RouteRoundIsland,
                         ::testing::Values(IslandCase{"CurrentNorth", true}, IslandCase{"CurrentSouth", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlaceCase {
    const char* name;
    GeoPoint from, to;
    int windFrom;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
class RouteAnywhere : public ::testing::TestWithParam<PlaceCase> {};

// The route reaches its destination exactly and takes the time the simulation gives it,
// across the date line and over the pole as anywhere else.
TEST_P(RouteAnywhere, ReachesTheDestinationInThePredictedTime)
{
    const PlaceCase& c = GetParam();
    auto cells = SteadyWind(c.windFrom, 15);
    RouteRequest request = Request(c.from, c.to, Boat(5, 7, 6, 5));
    RouteFinder finder(cells, NoLand());
    const RouteResult r = finder.Find(request);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Waypoints.front().Lat, c.from.Lat);
    EXPECT_EQ(r.Waypoints.front().Lon, c.from.Lon);
    EXPECT_EQ(r.Waypoints.back().Lat, c.to.Lat);
    EXPECT_EQ(r.Waypoints.back().Lon, c.to.Lon);
    for (const auto& p : r.Waypoints) {
        EXPECT_LE(std::fabs(p.Lat), 90.0);
        EXPECT_LE(std::fabs(p.Lon), 180.0);
    }
    EXPECT_LE(r.ElapsedDays, r.GreatCircleElapsedDays);
    const Resailed again = SailAgain(cells, request, r);
    ASSERT_EQ(again.error, "");
    EXPECT_NEAR(again.days, r.ElapsedDays, r.ElapsedDays * 0.01);
    // No way round: the route is no longer than the great circle by much.
    double length = 0;
    for (std::size_t i = 0; i + 1 < r.Waypoints.size(); ++i) length += DistanceNm(r.Waypoints[i], r.Waypoints[i + 1]);
    EXPECT_LT(length, DistanceNm(c.from, c.to) * 1.5);
}
INSTANTIATE_TEST_SUITE_P(
    Places, RouteAnywhere,
    ::testing::Values(PlaceCase{"EastAcrossTheDateLine", {-15, 175}, {-15, -175}, 0},
                      PlaceCase{"WestAcrossTheDateLineUpwind", {40, -170}, {42, 172}, 270},
                      PlaceCase{"OverTheNorthPole", {80, 0}, {80, 180}, 90},
                      PlaceCase{"NearTheSouthPole", {-75, -170}, {-72, 10}, 45},
                      PlaceCase{"Antipodes", {0, 0}, {0, 180}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A band across the way that breaks a limit, with a gap: the route goes through the gap,
// and every segment the simulation sails keeps the limit.
struct LimitCase {
    const char* name;
    std::function<void(PilotChartCell&)> spoil;  // what the band's cells get
    std::function<void(RouteLimits&)> limit;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
class RouteLimitsKept : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RouteLimitsKept, TheRouteGoesRoundAndKeepsTheLimit)
{
    const LimitCase& c = GetParam();
    // The band: longitudes -36..-34 everywhere but north of 4 N.
    auto band = [](double lat, double lon) {
        lon = std::fmod(lon + 540, 360) - 180;
        return lon > -36 && lon < -34 && lat < 4;
    };
    FieldSource cells([&](double lat, double lon, int) {
        PilotChartCell cell = SeaCell(0, 15);
        if (band(lat, lon)) c.spoil(cell);
        return cell;
    });
    RouteRequest request = Request({0, -40}, {0, -30}, Boat(4, 7, 5, 4));
    c.limit(request.Limits);
    RouteFinder finder(cells, NoLand());
    const RouteResult r = finder.Find(request);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_TRUE(r.GreatCircleBreaksLimits);
    const Resailed again = SailAgain(cells, request, r);
    ASSERT_EQ(again.error, "");
    for (std::size_t i = 0; i + 1 < again.points.size(); ++i) {
        const auto& p = again.points[i];
        const auto& q = again.points[i + 1];
        const double midLat = static_cast<double>((p.Lat + q.Lat) / 2), midLon = static_cast<double>((p.Lon + q.Lon) / 2);
        EXPECT_FALSE(band(midLat, midLon)) << c.name << " segment " << i << " at " << midLat << " " << midLon;
    }
    EXPECT_NEAR(again.days, r.ElapsedDays, r.ElapsedDays * 0.01);
}
INSTANTIATE_TEST_SUITE_P(
    Limits, RouteLimitsKept,
    ::testing::Values(
        LimitCase{"Gales", [](PilotChartCell& c) { c.GalePercent = 20; }, [](RouteLimits& l) { l.MaxGalePercent = 10; }},
        LimitCase{"Ice", [](PilotChartCell& c) { c.SeaTemperature = 3000; },
                  [](RouteLimits& l) { l.MinSeaTemperatureF = 35; }},
        LimitCase{"AvoidedArea", [](PilotChartCell& c) { c.Reserved = 1; },
                  [](RouteLimits& l) {
                      l.Avoid = [](double lat, double lon, int month) {
                          EXPECT_EQ(month, 3);
                          return lon > -36 && lon < -34 && lat < 4;
                      };
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RouteFinderField, LatitudeLimitsAreKept)
{
    auto cells = SteadyWind(0, 15);
    RouteRequest request = Request({20, -80}, {20, 0}, Boat(4, 7, 5, 4));  // the great circle bulges to 25 N
    request.Limits.MaxLatitude = 22;
    RouteFinder finder(cells, NoLand());
    const RouteResult r = finder.Find(request);
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_TRUE(r.GreatCircleBreaksLimits);
    const Resailed again = SailAgain(cells, request, r);
    for (const auto& p : again.points) EXPECT_LE(static_cast<double>(p.Lat), 22.0);
}

TEST(RouteFinderField, LimitsThatCloseEveryWaySayNoSeaRoute)
{
    // Gales everywhere north of 5 N: the destination at 10 N cannot be reached.
    FieldSource cells([](double lat, double, int) {
        PilotChartCell c = SeaCell(0, 15);
        if (lat > 5) c.GalePercent = 30;
        return c;
    });
    RouteRequest request = Request({0, -40}, {10, -40}, Boat(4, 7, 5, 4));
    request.Limits.MaxGalePercent = 10;
    RouteFinder finder(cells, NoLand());
    const RouteResult r = finder.Find(request);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error.rfind("No sea route found: the limits close every way", 0), 0u) << r.Error;
    EXPECT_NE(r.Error.find("gales above 10 %"), std::string::npos) << r.Error;
}

// Date mode: the month follows the clock along the route. Westerlies in January, the
// same wind from the east in February: a route leaving late on 31 January meets both,
// and the simulation sailing it again must agree with the search.
TEST(RouteFinderField, DateModeFollowsTheClock)
{
    FieldSource cells([](double, double, int month) { return SeaCell(month == 1 ? 270 : 90, 15); });
    RouteRequest request = Request({20, -60}, {20, -40}, Boat(5, 7, 6, 5));
    request.DateMode = true;
    request.Departure = EncodeDate(2027, 1, 30) + 20.0 / 24;
    RouteFinder finder(cells, NoLand());
    const RouteResult r = finder.Find(request);
    ASSERT_TRUE(r.Ok) << r.Error;
    const Resailed again = SailAgain(cells, request, r);
    ASSERT_EQ(again.error, "");
    EXPECT_NEAR(again.days, r.ElapsedDays, r.ElapsedDays * 0.01);
    EXPECT_LE(r.ElapsedDays, r.GreatCircleElapsedDays);
}

TEST(RouteFinderField, ViaPointsArePassedWithTheirDelays)
{
    auto cells = SteadyWind(0, 15);
    RouteRequest request = Request({0, -40}, {0, -20}, Boat(4, 7, 5, 4));
    request.Via = {{{5, -30}, 2.0}};
    RouteFinder finder(cells, NoLand());
    const RouteResult r = finder.Find(request);
    ASSERT_TRUE(r.Ok) << r.Error;
    ASSERT_EQ(r.ViaIndex.size(), 1u);
    const GeoPoint via = r.Waypoints[static_cast<std::size_t>(r.ViaIndex[0])];
    EXPECT_EQ(via.Lat, 5);
    EXPECT_EQ(via.Lon, -30);
    const Resailed again = SailAgain(cells, request, r);
    ASSERT_EQ(again.error, "");
    EXPECT_NEAR(again.days, r.ElapsedDays, r.ElapsedDays * 0.01);
    EXPECT_GT(r.ElapsedDays, 2.0);

    // In date mode a via point may instead hold the vessel until a time of its own.
    request.Via = {{{5, -30}, 0, EncodeDate(2027, 3, 20)}};
    request.DateMode = true;
    request.Departure = EncodeDate(2027, 3, 1);
    const RouteResult waiting = finder.Find(request);
    ASSERT_TRUE(waiting.Ok) << waiting.Error;
    const Resailed sailed = SailAgain(cells, request, waiting);
    ASSERT_EQ(sailed.error, "");
    EXPECT_NEAR(sailed.days, waiting.ElapsedDays, waiting.ElapsedDays * 0.01);
    EXPECT_GT(waiting.ElapsedDays, 19.0);
}

struct BadInput {
    const char* name;
    std::function<void(RouteRequest&)> spoil;
    const char* message;  // the start of the error
};
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }
class RouteInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(RouteInput, IsRefusedNamingTheProblem)
{
    // An island at 10..11 N 10..11 E, and no chart data at 20..22 N 20..22 E.
    FieldSource cells([](double lat, double lon, int) {
        if (lat > 20 && lat < 22 && lon > 20 && lon < 22) return LandCell();
        return SeaCell(0, 15);
    });
    const LandIndex island({LandPolygon{{{10.0, 10.0, 11.0, 10.0, 11.0, 11.0, 10.0, 11.0}}}});
    RouteRequest request = Request({0, 0}, {5, 5}, Boat(4, 7, 5, 4));
    GetParam().spoil(request);
    RouteFinder finder(cells, island);
    const RouteResult r = finder.Find(request);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error.rfind(GetParam().message, 0), 0u) << r.Error;
    EXPECT_EQ(RouteRequestProblem(request).empty(), r.Error.find("lies on land") != std::string::npos ||
                                                        r.Error.find("no pilot chart data") != std::string::npos);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, RouteInput,
    ::testing::Values(
        BadInput{"StartOnLand", [](RouteRequest& r) { r.From = {10.5, 10.5}; }, "The start (10\xC2\xB0 30.0' N 10\xC2\xB0 30.0' E) lies on land."},
        BadInput{"DestinationOnLand", [](RouteRequest& r) { r.To = {10.4, 10.6}; }, "The destination (10\xC2\xB0 24.0' N"},
        BadInput{"ViaOnLand", [](RouteRequest& r) { r.Via = {{{10.5, 10.5}, 0}}; }, "The via point 1 ("},
        BadInput{"DestinationWithoutData", [](RouteRequest& r) { r.To = {21, 21}; },
                 "There is no pilot chart data at the destination (21\xC2\xB0 00.0' N 21\xC2\xB0 00.0' E)."},
        BadInput{"LatitudeBeyondThePole", [](RouteRequest& r) { r.From.Lat = 91; }, "Start: Latitude must be between -90 and 90"},
        BadInput{"LongitudeNotANumber", [](RouteRequest& r) { r.To.Lon = std::nan(""); }, "Destination: Longitude must be"},
        BadInput{"SamePlace", [](RouteRequest& r) { r.To = r.From; }, "The start and the destination are the same place."},
        BadInput{"MonthThirteen", [](RouteRequest& r) { r.Settings.Month = 13; }, "The month must be from 1 to 12 (got 13)."},
        BadInput{"DepartureOutOfRange", [](RouteRequest& r) { r.DateMode = true; r.Departure = 1e9; }, "Departure: Date must be"},
        BadInput{"GalesAboveAHundred", [](RouteRequest& r) { r.Limits.MaxGalePercent = 101; }, "The largest gale percentage"},
        BadInput{"LatitudeLimitsCrossed", [](RouteRequest& r) { r.Limits.MinLatitude = 10; r.Limits.MaxLatitude = -10; },
                 "The southern latitude limit"},
        BadInput{"StartOutsideTheLimits", [](RouteRequest& r) { r.Limits.MinLatitude = 1; }, "The start (0\xC2\xB0 00.0' N"},
        BadInput{"ResolutionTooFine", [](RouteRequest& r) { r.ResolutionNm = 0.5; }, "The resolution must be from 1 to 600 NM"},
        BadInput{"NoSpeed", [](RouteRequest& r) { r.Profile = Boat(0, 0, 0, 0); }, "The vessel profile has no boat speed"},
        BadInput{"NegativeDelay", [](RouteRequest& r) { r.Via = {{{3, 3}, -1}}; }, "Via point 1: Delay must be"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RouteFinderField, StopsWhenAskedAndReportsAsItGoes)
{
    auto cells = SteadyWind(0, 15);
    const RouteRequest request = Request({0, -40}, {10, -20}, Boat(4, 7, 5, 4));
    RouteFinder finder(cells, NoLand());
    std::atomic<bool> stop{true};
    const RouteResult stopped = finder.Find(request, {}, &stop);
    EXPECT_FALSE(stopped.Ok);
    EXPECT_TRUE(stopped.Stopped);
    EXPECT_EQ(stopped.Error, "The search was stopped.");

    // Isochrones arrive as the search passes their time, in order; progress ends at 1.
    std::vector<double> hours, progress;
    RouteCallbacks callbacks;
    callbacks.Isochrone = [&](const RouteIsochrone& iso) {
        hours.push_back(iso.Hours);
        EXPECT_FALSE(iso.Lines.empty()) << iso.Hours;
    };
    callbacks.Progress = [&](double f) { progress.push_back(f); };
    const RouteResult r = finder.Find(request, callbacks);
    ASSERT_TRUE(r.Ok) << r.Error;
    ASSERT_FALSE(hours.empty());
    for (std::size_t i = 0; i < hours.size(); ++i) EXPECT_EQ(hours[i], 24.0 * static_cast<double>(i + 1));
    EXPECT_EQ(hours.size(), r.Isochrones.size());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    for (double f : progress) {
        EXPECT_GE(f, 0.0);
        EXPECT_LE(f, 1.0);
    }
    // A finder can be used again after a stop, and gives the same answer.
    const RouteResult again = finder.Find(request);
    ASSERT_TRUE(again.Ok);
    EXPECT_EQ(again.ElapsedDays, r.ElapsedDays);
}

// Each isochrone lies where the search says the vessel is that long after leaving:
// sailing from the start to a point of the line takes about that long.
TEST(RouteFinderField, IsochronesLieAtTheirTime)
{
    auto cells = SteadyWind(0, 15);
    VesselProfile motorboat = Boat(6, 6, 6, 6);  // the same speed every way, and no beating
    motorboat.VesselType = VT_Power;
    const RouteRequest request = Request({0, -40}, {0, -25}, motorboat);
    RouteFinder finder(cells, NoLand());
    const RouteResult r = finder.Find(request);
    ASSERT_TRUE(r.Ok) << r.Error;
    ASSERT_GE(r.Isochrones.size(), 3u);
    for (const auto& iso : r.Isochrones) {
        for (const auto& line : iso.Lines)
            for (const auto& p : line) {
                // 6 knots in every direction; a lattice path is at most a few percent longer.
                const double hours = DistanceNm(request.From, p) / 6;
                EXPECT_GT(hours, iso.Hours * 0.9);
                EXPECT_LT(hours, iso.Hours * 1.02);
            }
    }
}

TEST(RouteIsochroneText, IsGeoJsonCutAtTheDateLine)
{
    std::vector<RouteIsochrone> isos{{24, {{{-10, 179}, {-10.5, -179}, {-11, -178}}}}, {48, {}}};
    const std::string json = IsochronesGeoJson(isos);
    EXPECT_NE(json.find("\"type\": \"FeatureCollection\""), std::string::npos);
    EXPECT_NE(json.find("\"hours\": 24"), std::string::npos);
    EXPECT_EQ(json.find("\"hours\": 48"), std::string::npos);  // no line, no feature
    EXPECT_NE(json.find("[180.00000, -10.25000]"), std::string::npos) << json;
    EXPECT_NE(json.find("[[-180.00000, -10.25000]"), std::string::npos) << json;
    EXPECT_EQ(IsochronesGeoJson({}), "{\n  \"type\": \"FeatureCollection\",\n  \"features\": []\n}\n");
}

}  // namespace
}  // namespace tsr2
