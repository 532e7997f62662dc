// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "navigation/Geodesy.h"
#include "tests/navigation/GeodesyReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace tsr2 {
namespace {

constexpr double kPiD = 3.14159265358979323846;

// Degrees between two courses the short way round: due north may come back as 0 on one
// processor and as 360 less a trace on another, and both are the same course.
double CourseDifference(double a, double b) { return std::remainder(a - b, 360.0); }

// The great-circle course is an arc cosine, which near due north or south turns an error
// of one unit in the last place of its extended-precision argument (2^-63) into about
// sqrt(2 * 2^-63) rad, 2.7e-8 degrees; processors differ by a few such units.
constexpr double kGreatCircleCourseSlack = 1e-6;

TEST(GeodesyHelpers, SafeInverseTrigTakesArgumentsJustOutsideTheRange)
{
    EXPECT_DOUBLE_EQ(SafeArcSin(0.5), kPiD / 6);
    EXPECT_DOUBLE_EQ(SafeArcSin(1.0000001), kPiD / 2);
    EXPECT_DOUBLE_EQ(SafeArcSin(-1.0000001), -kPiD / 2);
    EXPECT_DOUBLE_EQ(SafeArcSin(1.0), kPiD / 2);
    EXPECT_DOUBLE_EQ(SafeArcCos(0.5), kPiD / 3);
    EXPECT_DOUBLE_EQ(SafeArcCos(1.0000001), 0.0);
    EXPECT_DOUBLE_EQ(SafeArcCos(-1.0000001), kPiD);
    EXPECT_DOUBLE_EQ(SafeArcCos(1.0), 0.0);
    EXPECT_DOUBLE_EQ(SafeArcCos(-1.0), kPiD);
}

TEST(GeodesyHelpers, PositiveModAndAngleConversions)
{
    struct Case {
        double y, x, expected;
    };
    const Case cases[] = {
        {370, 360, 10}, {-10, 360, 350}, {0, 360, 0}, {720, 360, 0}, {359.5, 360, 359.5},
        {-360, 360, 360},  // an exact negative multiple gives x, not 0
        {-725, 360, 355},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(PositiveMod(c.y, c.x), c.expected) << c.y << " mod " << c.x;
    EXPECT_DOUBLE_EQ(DegToRad(180), kPiD);
    EXPECT_DOUBLE_EQ(RadToDeg(kPiD / 2), 90);
    EXPECT_DOUBLE_EQ(Midpoint(10, 20), 15);
    EXPECT_DOUBLE_EQ(Midpoint(-179, 179), 0);
}

// One wrap for every caller (commands, editor, land check, map): into [-180, 180),
// any number of turns, in one step (a loop would never finish for 1e300).
TEST(GeodesyHelpers, WrapLongitude)
{
    struct Case {
        double lon, expected;
    };
    const Case cases[] = {
        {0, 0},       {179.5, 179.5}, {-180, -180}, {180, -180},   {181, -179},  {-181, 179},
        {540, -180},  {-540, -180},   {725, 5},     {-725, -5},    {359.75, -0.25},
        {-1e-300, 0}, {std::nan(""), 0}, {INFINITY, 0},
    };
    for (const Case& c : cases) {
        const double w = WrapLongitude(c.lon);
        EXPECT_DOUBLE_EQ(w, c.expected) << c.lon;
        EXPECT_GE(w, -180.0) << c.lon;
        EXPECT_LT(w, 180.0) << c.lon;
    }
    // Huge values and a remainder a hair below zero (which must not round up to +180).
    for (double lon : {1e300, -1e300, 1e20 + 0.5, -180 - 1e-14, -540 - 1e-13}) {
        EXPECT_GE(WrapLongitude(lon), -180.0) << lon;
        EXPECT_LT(WrapLongitude(lon), 180.0) << lon;
    }
}

struct CourseCase {
    double lat1, lon1, lat2, lon2, course, distance;
};

TEST(GreatCircle, CourseAndDistanceOnTheCardinalDirections)
{
    const CourseCase cases[] = {
        {0, 0, 0, 10, 90, 600},
        {0, 10, 0, 0, 270, 600},
        {0, 0, 10, 0, 0, 600},     // due north: 360 comes back as 0
        {10, 0, 0, 0, 180, 600},
        {0, 179, 0, -179, 90, 120},  // the short way across the 180th meridian
        {0, -179, 0, 179, 270, 120},
        {-10, 30, -10, 30, 0, 0},   // one point twice: no course, no distance
    };
    for (const CourseCase& c : cases) {
        double course, distance;
        GreatCircleCourseDistance(c.lat1, c.lon1, c.lat2, c.lon2, course, distance);
        EXPECT_NEAR(CourseDifference(course, c.course), 0, kGreatCircleCourseSlack)
            << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        EXPECT_NEAR(distance, c.distance, 1e-9) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        EXPECT_GE(course, 0);
        EXPECT_LT(course, 360);
    }
}

TEST(GreatCircle, DestinationComesBackWithinTheLongitudeRange)
{
    double lat, lon;
    GreatCircleDestination(0, 179, 90, 120, lat, lon);  // 179 E plus 2 degrees east
    EXPECT_NEAR(lat, 0, 1e-12);
    EXPECT_NEAR(lon, -179, 1e-12);
    GreatCircleDestination(0, -179, 270, 120, lat, lon);
    EXPECT_NEAR(lon, 179, 1e-12);
    GreatCircleDestination(0, 0, 0, 5400, lat, lon);  // a quarter of the earth north: the pole
    EXPECT_NEAR(lat, 90, 1e-9);
    GreatCircleDestination(45, 10, 123, 0, lat, lon);
    EXPECT_NEAR(lat, 45, 1e-12);
    EXPECT_NEAR(lon, 10, 1e-12);
}

// The destination formula written out step by step in extended precision with the
// program's own trigonometry: the shortcuts inside (the start's sine and cosine worked
// out once) must not change a bit of the result.
TEST(GreatCircle, DestinationIsTheFormulaToTheBit)
{
    using namespace geo;
    auto literal = [](double lat1d, double lon1d, double courseD, double distNm, double& lat2, double& lon2) {
        const long double d = distNm * kRadiansPerNm;
        const long double tc = geo::DegToRad(static_cast<long double>(courseD));
        const long double lat1 = PoleSafe(geo::DegToRad(static_cast<long double>(lat1d)));
        const long double lon1w = -geo::DegToRad(static_cast<long double>(lon1d));
        const long double lat = geo::SafeArcSin(Sin(lat1) * Cos(d) + Cos(lat1) * Sin(d) * Cos(tc));
        const long double dlon = Atan2(Sin(tc) * Sin(d) * Cos(lat1), Cos(d) - Sin(lat1) * Sin(lat));
        const long double lonw = geo::PositiveMod(lon1w - dlon + kPi, kTwoPi) - kPi;
        lat2 = static_cast<double>(geo::RadToDeg(lat));
        lon2 = static_cast<double>(geo::RadToDeg(-lonw));
    };
    std::uint64_t state = 12345;
    auto next = [&state](double lo, double hi) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * static_cast<double>(state >> 11) * 0x1.0p-53;
    };
    for (int i = 0; i < 20000; ++i) {
        const double lat = next(-89, 89), lon = next(-180, 180), course = next(0, 360), dist = next(0, 3000);
        double a1, o1, a2, o2;
        GreatCircleDestination(lat, lon, course, dist, a1, o1);
        literal(lat, lon, course, dist, a2, o2);
        ASSERT_EQ(a1, a2) << lat << " " << lon << " " << course << " " << dist;
        ASSERT_EQ(o1, o2) << lat << " " << lon << " " << course << " " << dist;
    }
}

TEST(GreatCircle, AgreesWithGeographicLibOnRandomPairs)
{
    for (const auto& c : test::kInverse) {
        double course, distance;
        GreatCircleCourseDistance(c.lat1, c.lon1, c.lat2, c.lon2, course, distance);
        EXPECT_NEAR(distance, c.gcDistance, 1e-6) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        EXPECT_NEAR(std::remainder(course - c.gcCourse, 360.0), 0, 1e-7)
            << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
    }
    for (const auto& c : test::kDirect) {
        double lat, lon;
        GreatCircleDestination(c.lat1, c.lon1, c.course, c.distance, lat, lon);
        EXPECT_NEAR(lat, c.lat2, 1e-9) << c.lat1 << "," << c.lon1 << " " << c.course << " " << c.distance;
        EXPECT_NEAR(std::remainder(lon - c.lon2, 360.0), 0, 1e-9) << c.lat1 << "," << c.lon1;
        EXPECT_GE(lon, -180);
        EXPECT_LE(lon, 180);
    }
}

TEST(Rhumb, CourseTakesTheShorterWayInLongitudeAndEastOnATie)
{
    const CourseCase cases[] = {
        {0, 0, 0, -10, 270, 600},   // west is shorter
        {0, 0, 0, 10, 90, 600},
        {0, 0, 0, 180, 90, 10800},  // equally far both ways: east
        {0, 10, 0, -170, 90, 10800},
        {0, 0, 10, 0, 0, 600},
        {10, 0, 0, 0, 180, 600},
        {0, 179.5, 0, -179.5, 90, 60},  // across the 180th meridian
        {60, 0, 60, 2, 90, 60},         // along a parallel: departure shrinks with cos(latitude)
    };
    for (const CourseCase& c : cases) {
        double course, distance;
        RhumbCourseDistance(c.lat1, c.lon1, c.lat2, c.lon2, course, distance);
        EXPECT_NEAR(CourseDifference(course, c.course), 0, 1e-9)
            << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        EXPECT_NEAR(distance, c.distance, 1e-9) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
    }
}

TEST(Rhumb, AgreesWithGeographicLibOnRandomPairs)
{
    for (const auto& c : test::kInverse) {
        double course, distance;
        RhumbCourseDistance(c.lat1, c.lon1, c.lat2, c.lon2, course, distance);
        EXPECT_NEAR(distance, c.rhumbDistance, 1e-6) << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
        EXPECT_NEAR(std::remainder(course - c.rhumbCourse, 360.0), 0, 1e-7)
            << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
    }
}

TEST(Rhumb, MeetingAParallelAgreesWithTheInverse)
{
    struct Case {
        double lat1, lon1, lat2, course;
    };
    const Case cases[] = {{0, 0, 1, 45}, {10.3, -20.7, 11, 30}, {-35.2, 170.4, -36, 120}, {50, -4, 49, 250}};
    for (const Case& c : cases) {
        double lon, distance;
        RhumbLongitudeAtLatitude(c.lat1, c.lon1, c.lat2, c.course, lon, distance);
        double course, check;
        RhumbCourseDistance(c.lat1, c.lon1, c.lat2, lon, course, check);
        EXPECT_NEAR(CourseDifference(course, c.course), 0, 1e-9) << c.lat1 << "," << c.lon1 << " to parallel " << c.lat2;
        EXPECT_NEAR(distance, check, 1e-9) << c.lat1 << "," << c.lon1 << " to parallel " << c.lat2;
    }
    double lon, distance;
    RhumbLongitudeAtLatitude(12.25, -30, 12.25, 90, lon, distance);  // its own parallel
    EXPECT_DOUBLE_EQ(distance, kRhumbParallelNeverMet);
    EXPECT_NEAR(kRhumbParallelNeverMet, 9999999.0 * 10800 / kPiD, 1e-3);
}

TEST(Rhumb, MeetingAMeridianAgreesWithTheInverse)
{
    struct Case {
        double lat1, lon1, lon2, course;
    };
    const Case cases[] = {{0, 0, 1, 45}, {10.3, -20.7, -20, 80}, {-35.2, 179.4, 180, 120}, {50, -4, -5, 250}};
    for (const Case& c : cases) {
        double lat, distance;
        RhumbLatitudeAtLongitude(c.lat1, c.lon1, c.lon2, c.course, lat, distance);
        double course, check;
        RhumbCourseDistance(c.lat1, c.lon1, lat, c.lon2, course, check);
        EXPECT_NEAR(CourseDifference(course, c.course), 0, 1e-9) << c.lat1 << "," << c.lon1 << " to meridian " << c.lon2;
        EXPECT_NEAR(distance, check, 1e-9) << c.lat1 << "," << c.lon1 << " to meridian " << c.lon2;
    }
}

TEST(Rhumb, MeridianNeverMetGivesItsSentinels)
{
    double lat = -1, distance = 0;
    RhumbLatitudeAtLongitude(10, 20, 21, 180, lat, distance);  // due south
    EXPECT_EQ(lat, 0);
    EXPECT_DOUBLE_EQ(distance, kRhumbMeridianNeverMet);
    RhumbLatitudeAtLongitude(10, 20, 20, 45, lat, distance);  // its own meridian
    EXPECT_DOUBLE_EQ(distance, kRhumbMeridianNeverMet);
    // Due north toward another meridian: the arithmetic overflows and is caught.
    RhumbLatitudeAtLongitude(10, 20, 21, 0, lat, distance);
    EXPECT_EQ(lat, 0);
    EXPECT_EQ(distance, 999999999.0);
    RhumbLatitudeAtLongitude(10, 20, 21, 1e-12, lat, distance);
    EXPECT_EQ(distance, 999999999.0);
}

TEST(DeadReckoning, MidLatitudeStep)
{
    struct Case {
        double lat1, lon1, course, distance, lat2, lon2;
    };
    const Case cases[] = {
        {0, 0, 90, 60, 0, 1},
        {0, 0, 0, 60, 1, 0},
        {60, 0, 90, 60, 60, 2},
        {0, 179.5, 90, 60, 0, 180.5},  // not brought back into -180..180
        {0, 0, 180, 30, -0.5, 0},
    };
    for (const Case& c : cases) {
        double lat, lon;
        MidLatitudeDeadReckoning(c.lat1, c.lon1, c.course, c.distance, lat, lon);
        EXPECT_NEAR(lat, c.lat2, 1e-9);
        EXPECT_NEAR(lon, c.lon2, 1e-9);
    }
    // Going north the mean of the two latitudes' cosines stretches the departure.
    double lat, lon;
    MidLatitudeDeadReckoning(40, 0, 45, 100, lat, lon);
    const double dr = 100 * kPiD / 10800;
    const double lat2 = 40 * kPiD / 180 + dr * std::cos(kPiD / 4);
    EXPECT_NEAR(lat, lat2 * 180 / kPiD, 1e-12);
    EXPECT_NEAR(lon, dr * std::sin(kPiD / 4) / ((std::cos(40 * kPiD / 180) + std::cos(lat2)) / 2) * 180 / kPiD, 1e-12);
}

TEST(Geodesy, PolesGiveDefinedResults)
{
    double course, distance;
    // From the north pole on meridian 0 toward 30 E: south along that meridian's frame.
    GreatCircleCourseDistance(90, 0, 10, 30, course, distance);
    EXPECT_NEAR(course, 150, 1e-5);
    EXPECT_NEAR(distance, 4800, 1e-6);
    GreatCircleCourseDistance(-90, 0, 10, 30, course, distance);
    EXPECT_NEAR(course, 30, 1e-5);
    EXPECT_NEAR(distance, 6000, 1e-6);
    GreatCircleCourseDistance(10, 30, 90, 0, course, distance);
    EXPECT_NEAR(CourseDifference(course, 0), 0, kGreatCircleCourseSlack);
    EXPECT_NEAR(distance, 4800, 1e-6);

    RhumbCourseDistance(10, 0, 90, 0, course, distance);
    EXPECT_NEAR(CourseDifference(course, 0), 0, 1e-9);
    EXPECT_NEAR(distance, 4800, 1e-6);
    // Toward the pole on another meridian the rhumb line spirals in; it ends a hair off it.
    RhumbCourseDistance(10, 20, -90, 50, course, distance);
    EXPECT_NEAR(course, 180, 2);
    EXPECT_NEAR(distance, 6000, 2);
    RhumbCourseDistance(-90, 0, -90, 0, course, distance);
    EXPECT_EQ(distance, 0);
    EXPECT_TRUE(std::isfinite(course));

    double lat, lon;
    GreatCircleDestination(90, 0, 180, 600, lat, lon);
    EXPECT_NEAR(lat, 80, 1e-6);
    EXPECT_NEAR(lon, 0, 1e-6);
    RhumbLatitudeAtLongitude(90, 0, 1, 45, lat, distance);
    EXPECT_TRUE(std::isfinite(lat));
    EXPECT_TRUE(std::isfinite(distance));
    RhumbLongitudeAtLatitude(-90, 0, -89, 45, lon, distance);
    EXPECT_TRUE(std::isfinite(lon));
    EXPECT_TRUE(std::isfinite(distance));
}

}  // namespace
}  // namespace tsr2
