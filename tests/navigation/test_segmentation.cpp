// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "navigation/Geodesy.h"
#include "navigation/Segmentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tsr2 {
namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180;

// A record shaped like the simulation's: the three fields the splitting uses plus
// others that an inserted point must copy from the point that follows it.
struct FullPoint {
    long double Lat = 0;
    long double Lon = 0;
    std::uint8_t Kind = 0;
    std::string Notes;
    int DateClass = 0;
    std::vector<int> Extra;
};

std::vector<RoutePoint> Route(std::initializer_list<std::pair<double, double>> pts)
{
    std::vector<RoutePoint> list;
    for (const auto& [lat, lon] : pts) list.push_back({lat, lon, kPassagePoint});
    return list;
}

double GcDistance(const RoutePoint& a, const RoutePoint& b)
{
    double c, d;
    GreatCircleCourseDistance(double(a.Lat), double(a.Lon), double(b.Lat), double(b.Lon), c, d);
    return d;
}

TEST(GreatCircleSteps, StepTableRowsIncludeTheirLowerBound)
{
    struct Case {
        double distance;
        double low, medium, high;
    };
    const Case cases[] = {
        {0, 1, 1, 1},          {9.999, 1, 1, 1},        {10, 60, 30, 10},      {599.999, 60, 30, 10},
        {600, 600, 300, 100},  {2999.9, 600, 300, 100}, {3000, 900, 600, 300}, {10800, 900, 600, 300},
        {30000, 1200, 900, 600},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GreatCircleStep(0, c.distance), c.low) << c.distance;
        EXPECT_EQ(GreatCircleStep(1, c.distance), c.medium) << c.distance;
        EXPECT_EQ(GreatCircleStep(2, c.distance), c.high) << c.distance;
    }
    EXPECT_EQ(GreatCircleStep(-1, 700), 600);  // taken as low
    EXPECT_EQ(GreatCircleStep(9, 700), 100);   // taken as high
}

// Distances from the start of a leg along the equator, one per inserted point.
std::vector<double> StepOffsets(double legNm, int accuracy)
{
    auto list = Route({{0, 0}, {0, legNm / 60}});
    std::size_t cursor = 99;
    SplitGreatCircleSteps(list, accuracy, cursor);
    EXPECT_EQ(cursor, list.size() - 1);
    EXPECT_EQ(list.front().Kind, kPassagePoint);
    EXPECT_EQ(list.back().Kind, kPassagePoint);
    std::vector<double> offsets;
    for (std::size_t i = 1; i + 1 < list.size(); ++i) {
        EXPECT_EQ(list[i].Kind, kGreatCirclePoint);
        offsets.push_back(GcDistance(list.front(), list[i]));
    }
    return offsets;
}

void ExpectOffsets(const std::vector<double>& got, const std::vector<double>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " point " << i;
}

TEST(GreatCircleSteps, PointsAtWholeStepsFromTheLegStart)
{
    for (int accuracy = 0; accuracy <= 2; ++accuracy)
        ExpectOffsets(StepOffsets(4.5, accuracy), {1, 2, 3, 4}, "4.5 NM at accuracy " + std::to_string(accuracy));
    ExpectOffsets(StepOffsets(700, 1), {300, 600}, "700 NM medium");
    ExpectOffsets(StepOffsets(700, 0), {600}, "700 NM low");
    // A whole number of steps: the last piece is a full step, with no second point on the end.
    ExpectOffsets(StepOffsets(700, 2), {100, 200, 300, 400, 500, 600}, "700 NM high");
    // Exactly 600 NM already takes the 600..3000 row (300 NM at medium, not 30).
    ExpectOffsets(StepOffsets(600, 1), {300}, "600 NM medium");
    ExpectOffsets(StepOffsets(600, 0), {}, "600 NM low: no longer than its step");
    ExpectOffsets(StepOffsets(0.5, 2), {}, "0.5 NM");
}

TEST(GreatCircleSteps, FollowTheGreatCircleWithTheCourseRecomputedFromEachPoint)
{
    // Las Palmas to Barbados: 2,600 NM, stepped at 300 NM (medium accuracy, 600..3000 row).
    auto list = Route({{28.13, -15.43}, {13.1, -59.6}});
    const double whole = GcDistance(list[0], list[1]);
    std::size_t cursor = 0;
    SplitGreatCircleSteps(list, 1, cursor);
    ASSERT_EQ(list.size(), 2u + static_cast<std::size_t>(whole / 300));
    for (std::size_t i = 1; i < list.size(); ++i) {
        const double piece = GcDistance(list[i - 1], list[i]);
        if (i + 1 < list.size()) EXPECT_NEAR(piece, 300, 1e-8) << i;
        else EXPECT_LE(piece, 300 + 1e-9);
        // On the great circle: the two parts add up to the whole.
        EXPECT_NEAR(GcDistance(list.front(), list[i]) + GcDistance(list[i], list.back()), whole, 1e-7) << i;
    }
}

TEST(GreatCircleSteps, EachLegTakesItsOwnStepAndOthersFieldsComeFromTheFollowingPoint)
{
    std::vector<FullPoint> list(3);
    list[0] = {0, 0, kPassagePoint, "start", 2, {1}};
    list[1] = {0, 700.0 / 60, kPassagePoint, "second", 1, {2, 2}};
    list[2] = {0, 700.0 / 60 + 4.5 / 60, kPassagePoint, "end", 0, {}};
    std::size_t cursor = 0;
    SplitGreatCircleSteps(list, 1, cursor);
    // 700 NM at 300 NM steps, then 4.5 NM at 1 NM steps.
    ASSERT_EQ(list.size(), 3u + 2 + 4);
    EXPECT_EQ(cursor, list.size() - 1);
    const char* notes[] = {"start", "second", "second", "second", "end", "end", "end", "end", "end"};
    const int kinds[] = {0, 1, 1, 0, 1, 1, 1, 1, 0};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].Notes, notes[i]) << i;
        EXPECT_EQ(list[i].Kind, kinds[i]) << i;
    }
    EXPECT_EQ(list[1].DateClass, 1);
    EXPECT_EQ(list[2].Extra, (std::vector<int>{2, 2}));
    EXPECT_EQ(list[0].Extra, (std::vector<int>{1}));
    EXPECT_NEAR(double(list[5].Lon), 700.0 / 60 + 2.0 / 60, 1e-12);
}

TEST(GreatCircleSteps, ShortListsAndCursor)
{
    std::vector<RoutePoint> empty;
    std::size_t cursor = 7;
    SplitGreatCircleSteps(empty, 2, cursor);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(cursor, 0u);
    auto one = Route({{10, 10}});
    SplitGreatCircleSteps(one, 2, cursor);
    SplitAtGridLines(one, cursor);
    EXPECT_EQ(one.size(), 1u);
    EXPECT_EQ(cursor, 0u);
    auto same = Route({{10.5, 10.5}, {10.5, 10.5}});  // the simulation refuses these; nothing is inserted
    SplitGreatCircleSteps(same, 2, cursor);
    SplitAtGridLines(same, cursor);
    EXPECT_EQ(same.size(), 2u);
    EXPECT_EQ(cursor, 1u);
}

std::vector<std::pair<double, double>> GridSplit(std::vector<RoutePoint> list)
{
    std::size_t cursor = 0;
    SplitAtGridLines(list, cursor);
    EXPECT_EQ(cursor, list.size() - 1);
    std::vector<std::pair<double, double>> inner;
    for (std::size_t i = 1; i + 1 < list.size(); ++i) {
        EXPECT_EQ(list[i].Kind, kGridPoint);
        inner.emplace_back(double(list[i].Lat), double(list[i].Lon));
    }
    return inner;
}

void ExpectPoints(const std::vector<std::pair<double, double>>& got,
                  const std::vector<std::pair<double, double>>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << what << " point " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << what << " point " << i;
    }
}

TEST(GridLines, StraightLinesMeetOnlyTheirOwnKindOfLine)
{
    // Heading north from a whole parallel: the first point is on the next parallel up.
    ExpectPoints(GridSplit(Route({{10, -20.5}, {13.5, -20.5}})), {{11, -20.5}, {12, -20.5}, {13, -20.5}},
                 "north from 10 N");
    ExpectPoints(GridSplit(Route({{12.5, 5.5}, {10.5, 5.5}})), {{12, 5.5}, {11, 5.5}}, "south");
    // Ending exactly on a grid line: no point there.
    ExpectPoints(GridSplit(Route({{10.5, -20.5}, {12, -20.5}})), {{11, -20.5}}, "ends on 12 N");
    ExpectPoints(GridSplit(Route({{10.5, -20.5}, {10.5, -18}})), {{10.5, -20}, {10.5, -19}}, "ends on 18 W");
    // Due east along a parallel: meridians only.
    ExpectPoints(GridSplit(Route({{10.5, -20.5}, {10.5, -17.5}})), {{10.5, -20}, {10.5, -19}, {10.5, -18}}, "east");
    ExpectPoints(GridSplit(Route({{-40.25, 3}, {-40.25, 0.5}})), {{-40.25, 2}, {-40.25, 1}}, "west from 3 E");
    // Inside one cell: nothing.
    ExpectPoints(GridSplit(Route({{10.1, 10.1}, {10.9, 10.8}})), {}, "one cell");
}

TEST(GridLines, LongitudesRunOnPastTheAntimeridian)
{
    ExpectPoints(GridSplit(Route({{0.5, 179.5}, {0.5, -177.5}})), {{0.5, 180}, {0.5, 181}, {0.5, 182}}, "eastward");
    ExpectPoints(GridSplit(Route({{0.5, -179.5}, {0.5, 177.5}})), {{0.5, -180}, {0.5, -181}, {0.5, -182}},
                 "westward");
}

TEST(GridLines, DiagonalSegmentCrossesTheNearerLineFirst)
{
    auto list = Route({{10.2, -20.1}, {12.6, -22.9}});
    const auto inner = GridSplit(list);
    // Two parallels (11, 12) and two meridians (-21, -22), in order along the track.
    ASSERT_EQ(inner.size(), 4u);
    double course, total;
    RhumbCourseDistance(10.2, -20.1, 12.6, -22.9, course, total);
    double last = 0;
    int parallels = 0, meridians = 0;
    for (const auto& [lat, lon] : inner) {
        if (lat == std::floor(lat)) ++parallels;
        if (lon == std::floor(lon)) ++meridians;
        double c, along, c2, rest;
        RhumbCourseDistance(10.2, -20.1, lat, lon, c, along);
        RhumbCourseDistance(lat, lon, 12.6, -22.9, c2, rest);
        EXPECT_NEAR(c, course, 1e-7);  // on the rhumb line
        EXPECT_NEAR(along + rest, total, 1e-7);
        EXPECT_GT(along, last);
        last = along;
    }
    EXPECT_EQ(parallels, 2);
    EXPECT_EQ(meridians, 2);
}

// The splitting written out literally with the public geodesy functions, inserting into
// the list one point at a time: the fast version must give the same records, bit for bit,
// in the same order.
template <class T>
void LiteralSteps(std::vector<T>& list, int accuracy)
{
    const std::size_t legs = list.size() - 1;
    std::size_t a = 0;
    for (std::size_t leg = 0; leg < legs; ++leg) {
        std::size_t b = a + 1;
        double course, remaining;
        GreatCircleCourseDistance(double(list[a].Lat), double(list[a].Lon), double(list[b].Lat), double(list[b].Lon),
                                  course, remaining);
        const double step = GreatCircleStep(accuracy, remaining);
        while (remaining > step + 1e-9) {
            double lat, lon;
            GreatCircleDestination(double(list[a].Lat), double(list[a].Lon), course, step, lat, lon);
            T p = list[b];
            p.Lat = lat, p.Lon = lon, p.Kind = kGreatCirclePoint;
            list.insert(list.begin() + b, p);
            a = b++;
            GreatCircleCourseDistance(lat, lon, double(list[b].Lat), double(list[b].Lon), course, remaining);
        }
        a = b;
    }
}

double Up(double v) { return v == std::floor(v) ? v + 1 : std::ceil(v); }
double Down(double v) { return v == std::floor(v) ? v - 1 : std::floor(v); }

template <class T>
void LiteralGrid(std::vector<T>& list)
{
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        const double lat2 = double(list[i + 1].Lat), lon2 = double(list[i + 1].Lon);
        double lat = double(list[i].Lat), lon = double(list[i].Lon);
        double c, g;
        RhumbCourseDistance(lat, lon, lat2, lon2, c, g);
        for (;;) {
            double a, b;
            if (c > 0 && c < 90) b = Up(lat), a = Up(lon);
            else if (c > 90 && c < 180) b = Down(lat), a = Up(lon);
            else if (c > 180 && c < 270) b = Down(lat), a = Down(lon);
            else if (c > 270 && c < 360) b = Up(lat), a = Down(lon);
            else if (c == 0 || c == 360) a = lon, b = Up(lat);
            else if (c == 180) a = lon, b = Down(lat);
            else if (c == 90) a = Up(lon), b = lat;
            else a = Down(lon), b = lat;
            double latA, r, lonB, s;
            RhumbLatitudeAtLongitude(lat, lon, a, c, latA, r);
            RhumbLongitudeAtLatitude(lat, lon, b, c, lonB, s);
            if ((r >= g || std::fabs(r - g) < 0.001) && (s >= g || std::fabs(s - g) < 0.001)) break;
            const double nLat = r > s ? b : latA, nLon = r > s ? lonB : a;
            if (nLat == lat2 && nLon == lon2) break;
            T p = list[i + 1];
            p.Lat = nLat, p.Lon = nLon, p.Kind = kGridPoint;
            list.insert(list.begin() + i + 1, p);
            ++i;
            lat = nLat, lon = nLon;
            double unused;
            RhumbCourseDistance(lat, lon, lat2, lon2, unused, g);
        }
    }
}

std::vector<FullPoint> RandomPassage(std::mt19937& rng, int legs)
{
    std::uniform_real_distribution<double> lat(-60, 60), lon(-180, 180), hop(-25, 25);
    std::vector<FullPoint> list;
    double la = lat(rng), lo = lon(rng);
    // Every third passage has its points on half degrees, so that segments start and end
    // on grid lines and some run due north, south, east or west.
    const bool onLines = rng() % 3 == 0;
    for (int i = 0; i <= legs; ++i) {
        FullPoint p;
        if (onLines) la = std::round(la * 2) / 2, lo = std::round(lo * 2) / 2;
        if (onLines && i % 2 == 1) {
            if (rng() % 2) la = double(list.back().Lat);
            else lo = double(list.back().Lon);
            if (la == double(list.back().Lat) && lo == double(list.back().Lon)) lo += lo < 0 ? 1.5 : -1.5;
        }
        p.Lat = la, p.Lon = lo, p.Notes = "waypoint " + std::to_string(i + 1), p.DateClass = i % 3;
        list.push_back(p);
        la = std::clamp(la + hop(rng), -70.0, 70.0);
        lo += hop(rng) * 2;
        if (lo > 180) lo -= 360;
        if (lo < -180) lo += 360;
    }
    return list;
}

TEST(Segmentation, MatchesOneByOneInsertionOnRandomPassages)
{
    std::mt19937 rng(424242);
    for (int round = 0; round < 40; ++round) {
        const auto original = RandomPassage(rng, 1 + round % 9);
        const int accuracy = round % 3;
        auto fast = original;
        auto literal = original;
        std::size_t cursor = 0;
        SplitGreatCircleSteps(fast, accuracy, cursor);
        SplitAtGridLines(fast, cursor);
        LiteralSteps(literal, accuracy);
        LiteralGrid(literal);
        ASSERT_EQ(fast.size(), literal.size()) << "round " << round;
        EXPECT_EQ(cursor, fast.size() - 1);
        for (std::size_t i = 0; i < fast.size(); ++i) {
            EXPECT_EQ(fast[i].Lat, literal[i].Lat) << round << ":" << i;
            EXPECT_EQ(fast[i].Lon, literal[i].Lon) << round << ":" << i;
            EXPECT_EQ(fast[i].Kind, literal[i].Kind) << round << ":" << i;
            EXPECT_EQ(fast[i].Notes, literal[i].Notes) << round << ":" << i;
            EXPECT_EQ(fast[i].DateClass, literal[i].DateClass) << round << ":" << i;
        }
    }
}

TEST(Segmentation, EveryPieceLiesInOneGridCell)
{
    std::mt19937 rng(777);
    for (int round = 0; round < 30; ++round) {
        auto list = RandomPassage(rng, 10);
        const std::size_t passagePoints = list.size();
        std::size_t cursor = 0;
        SplitGreatCircleSteps(list, round % 3, cursor);
        SplitAtGridLines(list, cursor);
        std::size_t kindZero = 0;
        for (const auto& p : list) kindZero += p.Kind == kPassagePoint;
        EXPECT_EQ(kindZero, passagePoints);
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
            double lat1 = double(list[i].Lat), lon1 = double(list[i].Lon);
            double lat2 = double(list[i + 1].Lat), lon2 = double(list[i + 1].Lon);
            double c, d;
            RhumbCourseDistance(lat1, lon1, lat2, lon2, c, d);
            EXPECT_GT(d, 0) << round << ":" << i;
            // Bring the second point next to the first in longitude, then both ends must lie
            // in the closed cell of the midpoint; a rhumb line between them stays inside it.
            while (lon2 - lon1 > 180) lon2 -= 360;
            while (lon1 - lon2 > 180) lon2 += 360;
            const double cellLat = std::floor((lat1 + lat2) / 2), cellLon = std::floor((lon1 + lon2) / 2);
            // How far past a line a piece may reach by the splitting's own rules: a line within
            // 0.001 NM of the segment's end is not split off, and a meridian within 1e-8 rad of
            // the current one counts as the current one (a leg due north picks up a trace of
            // longitude from great-circle stepping, differently on different processors).
            const double endSlackNm = 0.001;
            const double latSlack = endSlackNm / 60;
            const double highest = std::max(std::fabs(lat1), std::fabs(lat2));
            const double lonSlack = std::max(endSlackNm / 60 / std::cos(highest * kDegToRad), 1e-8 / kDegToRad);
            for (double lat : {lat1, lat2}) {
                EXPECT_GE(lat, cellLat - latSlack) << round << ":" << i;
                EXPECT_LE(lat, cellLat + 1 + latSlack) << round << ":" << i;
            }
            for (double lon : {lon1, lon2}) {
                EXPECT_GE(lon, cellLon - lonSlack) << round << ":" << i;
                EXPECT_LE(lon, cellLon + 1 + lonSlack) << round << ":" << i;
            }
        }
    }
}

TEST(Segmentation, RepeatedRunsGiveTheSameList)
{
    std::mt19937 rng(99);
    const auto big = RandomPassage(rng, 10);
    const auto small = RandomPassage(rng, 2);
    std::vector<std::vector<FullPoint>> results;
    for (const auto* src : {&big, &small, &big}) {
        auto list = *src;
        std::size_t cursor = 0;
        SplitGreatCircleSteps(list, 2, cursor);
        SplitAtGridLines(list, cursor);
        results.push_back(list);
    }
    ASSERT_EQ(results[0].size(), results[2].size());
    for (std::size_t i = 0; i < results[0].size(); ++i) {
        EXPECT_EQ(results[0][i].Lat, results[2][i].Lat);
        EXPECT_EQ(results[0][i].Lon, results[2][i].Lon);
    }
    EXPECT_LT(results[1].size(), results[0].size());
}

}  // namespace
}  // namespace tsr2
