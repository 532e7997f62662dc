// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The simulation against synthetic pilot charts whose roses are known, so that
// speeds, distances and times can be worked out by hand.
#include "climate/PassageSimulator.h"
#include "navigation/Geodesy.h"
#include "passage/VesselProfile.h"
#include "tests/simulation/ChartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tsr2 {
namespace {

using test::AddCurrent;
using test::ChartFolder;
using test::Wp;
using test::Grid1;
using test::Grid5;
using test::LandCell;
using test::SeaCell;

constexpr double kDeg = 3.14159265358979323846 / 180;

// A sail boat whose speed depends only on the wind force: 0 in a calm (force 0),
// 5 knots in force 4, 10 knots in force 6, 6 knots otherwise, at every angle.
VesselProfile TestProfile(std::int16_t type = VT_Sail, float minimum = 0)
{
    VesselProfile p;
    SetDefaultVesselProfile(p);
    p.VesselType = type;
    p.SpeedPercent = 100;
    p.MinimumSpeed = minimum;
    p.FuelRate = 2;
    for (int force = 0; force <= 12; ++force) {
        const float v = force == 0 ? 0.0f : force == 4 ? 5.0f : force == 6 ? 10.0f : 6.0f;
        for (int c = 1; c < SpeedCols; ++c) p.SpeedTable[static_cast<std::size_t>(force + 1)][static_cast<std::size_t>(c)] = v;
    }
    return p;
}

PassageData Passage(std::vector<PassagePoint> wps, const VesselProfile& profile)
{
    PassageData p;
    p.Waypoints = std::move(wps);
    p.SyncCount();
    p.Profile = profile;
    return p;
}

// Records every lookup that reaches the files.
class RecordingSource final : public CellSource {
public:
    explicit RecordingSource(const std::string& folder) : inner_(MakePilotChartSource(folder)) {}
    const PilotChartCell& Read(int resolution, int month, double lon, double lat) override
    {
        reads.push_back({resolution, month, lon, lat});
        return inner_->Read(resolution, month, lon, lat);
    }
    struct Lookup {
        int resolution, month;
        double lon, lat;
    };
    std::vector<Lookup> reads;

private:
    std::unique_ptr<CellSource> inner_;
};

class Simulation : public ::testing::Test {
protected:
    void Open()
    {
        source = std::make_unique<RecordingSource>(charts.Folder());
        sim = std::make_unique<PassageSimulator>(*source);
    }
    std::string Run(const PassageData& p)
    {
        if (!sim) Open();
        return sim->SimulatePassage(p, settings);
    }
    // The segments, without the last point.
    std::vector<SimulationPoint> Segments() const
    {
        std::vector<SimulationPoint> s(sim->Points().begin(), sim->Points().end() - 1);
        return s;
    }

    ChartFolder charts;
    SimulationSettings settings{.GCResolution = 0, .DataResolution = 1, .DoNotUse5DegreeData = false,
                                .UseCurrents = false, .AvgWindFlag = true, .AvgCurrFlag = true, .Month = 1};
    std::unique_ptr<RecordingSource> source;
    std::unique_ptr<PassageSimulator> sim;
};

// A segment due east inside one cell on the parallel 0.5 N: 0.6 degrees of longitude.
const double kEastD = 0.6 * 60 * std::cos(0.5 * kDeg);

TEST_F(Simulation, BeatingLengthensTheDistanceOnlyInsideFortyFiveDegrees)
{
    struct Case {
        int windFrom;        // degrees
        double factor;       // distance sailed / rhumb distance
        const char* what;
    };
    const Case cases[] = {
        {90, std::sqrt(2.0), "dead to windward: 1/cos 45"},
        {45, 1.0, "wind exactly 45 off the bow: no extra"},
        {0, 1.0, "wind abeam"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        charts.WriteUniform(1, SeaCell(c.windFrom, 15));
        sim.reset();
        ASSERT_EQ(Run(Passage({Wp(0.5, 0.2), Wp(0.5, 0.8)}, TestProfile())), "");
        ASSERT_EQ(sim->Count(), 2u);
        const SimulationPoint& s = sim->Points()[0];
        EXPECT_NEAR(static_cast<double>(s.RhumbDistance), kEastD, 1e-6);
        EXPECT_NEAR(static_cast<double>(s.RhumbCourse), 90, 1e-9);
        EXPECT_NEAR(s.DistanceTravelled, kEastD * c.factor, 1e-4);
        EXPECT_NEAR(s.BeatingExtra, kEastD * (c.factor - 1), 1e-4);
        EXPECT_FLOAT_EQ(s.BoatSpeed, 5.0f);  // force 4
        EXPECT_NEAR(s.SegmentTime, kEastD * c.factor / 5 / 24, 1e-9);
    }
}

TEST_F(Simulation, ThirtyDegreesOffTheBowSailsOneOverCosFifteenFurther)
{
    // Wind from the east, course about 60: the relative angle is about 30 degrees.
    charts.WriteUniform(1, SeaCell(90, 15));
    ASSERT_EQ(Run(Passage({Wp(0.2, 0.2), Wp(0.5, 0.7)}, TestProfile())), "");
    const SimulationPoint& s = sim->Points()[0];
    const double W = s.RelativeWindAngle;
    ASSERT_NEAR(W, 30, 2);
    const double D = static_cast<double>(s.RhumbDistance);
    EXPECT_NEAR(s.DistanceTravelled, D / std::cos((45 - W) * kDeg), 1e-4);
    EXPECT_NEAR(s.DistanceTravelled / D, 1.035, 0.01);
    EXPECT_NEAR(s.BeatingExtra, s.DistanceTravelled - D, 1e-4);
}

TEST_F(Simulation, PowerBoatsNeverBeatAndAlwaysMotor)
{
    charts.WriteUniform(1, SeaCell(90, 15));
    ASSERT_EQ(Run(Passage({Wp(0.5, 0.2), Wp(0.5, 0.8)}, TestProfile(VT_Power))), "");
    const SimulationPoint& s = sim->Points()[0];
    EXPECT_EQ(s.BeatingExtra, 0);
    EXPECT_NEAR(s.DistanceTravelled, kEastD, 1e-4);
    EXPECT_FLOAT_EQ(s.MotoringTime, static_cast<float>(s.SegmentTime));
}

TEST_F(Simulation, CurrentsAddTheirComponentAlongTheCourse)
{
    struct Case {
        int setToward;
        float speed;
        const char* what;
    };
    const Case cases[] = {
        {90, 6.0f, "1 knot along the course"},
        {270, 4.0f, "1 knot against it"},
        {180, 5.0f, "1 knot across it adds nothing"},
    };
    settings.UseCurrents = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PilotChartCell cell = SeaCell(0, 15);  // wind abeam, force 4: 5 knots
        AddCurrent(cell, c.setToward, 1.0);
        charts.WriteUniform(1, cell);
        sim.reset();
        ASSERT_EQ(Run(Passage({Wp(0.5, 0.2), Wp(0.5, 0.8)}, TestProfile())), "");
        const SimulationPoint& s = sim->Points()[0];
        EXPECT_NEAR(s.BoatSpeed, c.speed, 1e-5);
        EXPECT_FLOAT_EQ(s.CurrentDrift, 1.0f);
        EXPECT_FLOAT_EQ(s.CurrentSet, static_cast<float>(c.setToward));
        EXPECT_NEAR(s.SegmentTime, kEastD / c.speed / 24, 1e-7);
    }
}

TEST_F(Simulation, NoCurrentAtFiveDegreesOrWhenCurrentsAreOff)
{
    PilotChartCell cell = SeaCell(0, 15);
    AddCurrent(cell, 90, 1.0);
    charts.WriteUniform(1, cell);
    const auto passage = Passage({Wp(0.5, 0.2), Wp(0.5, 0.8)}, TestProfile());

    settings.UseCurrents = true;
    settings.DataResolution = 5;
    ASSERT_EQ(Run(passage), "");
    EXPECT_FLOAT_EQ(sim->Points()[0].BoatSpeed, 5.0f);
    EXPECT_EQ(sim->Points()[0].CurrentDrift, 0);
    for (const auto& r : source->reads) EXPECT_EQ(r.resolution, 5);

    settings.UseCurrents = false;
    settings.DataResolution = 1;
    ASSERT_EQ(Run(passage), "");
    EXPECT_FLOAT_EQ(sim->Points()[0].BoatSpeed, 5.0f);
    EXPECT_EQ(sim->Points()[0].CurrentSet, 0);
}

TEST_F(Simulation, MinimumSpeedReplacesSlowerSpeedsAndCountsAsMotoring)
{
    charts.WriteUniform(1, SeaCell(0, 0.5));  // force 0: the table gives 0 knots
    const auto wps = std::vector<PassagePoint>{Wp(0.5, 0.2), Wp(0.5, 0.8)};

    ASSERT_EQ(Run(Passage(wps, TestProfile(VT_Sail, 2))), "");
    const SimulationPoint a = sim->Points()[0];
    EXPECT_FLOAT_EQ(a.BoatSpeed, 2.0f);
    EXPECT_NEAR(a.SegmentTime, kEastD / 2 / 24, 1e-9);
    EXPECT_FLOAT_EQ(a.MotoringTime, static_cast<float>(a.SegmentTime));

    // No minimum and no wind: a tenth of a knot rather than a division by zero.
    ASSERT_EQ(Run(Passage(wps, TestProfile(VT_Sail, 0))), "");
    const SimulationPoint b = sim->Points()[0];
    EXPECT_FLOAT_EQ(b.BoatSpeed, 0.1f);
    EXPECT_NEAR(b.SegmentTime, kEastD / 0.1f / 24, 1e-6);
    EXPECT_EQ(b.MotoringTime, 0);

    // Faster than the minimum: sailed.
    charts.WriteUniform(1, SeaCell(0, 15));
    sim.reset();
    ASSERT_EQ(Run(Passage(wps, TestProfile(VT_Sail, 2))), "");
    EXPECT_FLOAT_EQ(sim->Points()[0].BoatSpeed, 5.0f);
    EXPECT_EQ(sim->Points()[0].MotoringTime, 0);
}

TEST_F(Simulation, DateModeReadsTheMonthInWhichEachSegmentStarts)
{
    // January: force 4 (5 kn); February: force 6 (10 kn). Wind abeam.
    charts.WriteUniform(1, SeaCell(0, 15));
    charts.WriteUniform(2, SeaCell(0, 25));
    const SerialDateTime depart = EncodeDate(2024, 1, 31) + 20.0 / 24;
    // Grid points at 1, 2 and 3 E split the legs into half-degree pieces (about 30 NM, 6 h).
    ASSERT_EQ(Run(Passage({Wp(0.5, 0.5, DT_Departure, depart), Wp(0.5, 1.5), Wp(0.5, 3.5)}, TestProfile())),
              "");
    const auto seg = Segments();
    ASSERT_GE(seg.size(), 5u);
    EXPECT_FLOAT_EQ(seg[0].WindSpeed, 15);  // leaves 31 January 20:00
    EXPECT_LT(seg[0].Arrival, EncodeDate(2024, 2, 1) + 0.5);
    EXPECT_GT(seg[0].Arrival, EncodeDate(2024, 2, 1));
    for (std::size_t i = 1; i < seg.size(); ++i) EXPECT_FLOAT_EQ(seg[i].WindSpeed, 25) << i;
    EXPECT_EQ(source->reads.front().month, 1);
    EXPECT_EQ(source->reads.back().month, 2);
    EXPECT_EQ(sim->Month(), 2);
}

TEST_F(Simulation, ADelayOverMidnightChangesTheMonthFromTheNextSegmentOn)
{
    charts.WriteUniform(1, SeaCell(0, 15));
    charts.WriteUniform(2, SeaCell(0, 25));
    const SerialDateTime depart = EncodeDate(2024, 1, 31) + 12.0 / 24;
    // Point 2 is reached about 18:00 on 31 January and waits 10 hours there.
    ASSERT_EQ(Run(Passage({Wp(0.5, 0.5, DT_Departure, depart), Wp(0.5, 1.0, DT_DelayTime, 0, 10.0 / 24),
                           Wp(0.5, 1.5)},
                          TestProfile())),
              "");
    const auto seg = Segments();
    ASSERT_EQ(seg.size(), 2u);
    EXPECT_FLOAT_EQ(seg[0].WindSpeed, 15);
    EXPECT_FLOAT_EQ(seg[1].WindSpeed, 15);  // reached in January, leaves in February
    EXPECT_LT(seg[1].Reached, EncodeDate(2024, 2, 1));
    EXPECT_NEAR(seg[1].Left - seg[1].Reached, 10.0 / 24, 1e-9);
    EXPECT_GT(seg[1].Left, EncodeDate(2024, 2, 1));
}

TEST_F(Simulation, MonthModeUsesTheSelectedMonthWhateverTheClock)
{
    charts.WriteUniform(3, SeaCell(0, 25));
    settings.Month = 3;
    const SerialDateTime created = EncodeDate(2024, 1, 31) + 20.0 / 24;
    ASSERT_EQ(Run(Passage({Wp(0.5, 0.5, DT_None, created), Wp(0.5, 3.5)}, TestProfile())), "");
    for (const auto& r : source->reads) EXPECT_EQ(r.month, 3);
    for (const auto& s : Segments()) EXPECT_FLOAT_EQ(s.WindSpeed, 25);
    // The clock still runs from the first point's date-time value.
    EXPECT_DOUBLE_EQ(sim->Points()[0].Left, created);
}

TEST_F(Simulation, DepartureDatesOnLaterPointsMakeTheVesselWaitButNeverGoBack)
{
    charts.WriteUniform(1, SeaCell(0, 15));
    const SerialDateTime depart = EncodeDate(2024, 1, 10);
    const double leg = kEastD / 5 / 24;  // days per half-degree piece at 5 knots
    struct Case {
        SerialDateTime second;  // departure date on the second point
        SerialDateTime expectedLeft;
        const char* what;
    };
    const Case cases[] = {
        {depart + 2, depart + 2, "a later departure: wait"},
        {depart + leg / 2, depart + leg, "before the arrival: ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run(Passage({Wp(0.5, 0.2, DT_Departure, depart), Wp(0.5, 0.8, DT_Departure, c.second),
                               Wp(0.5, 0.9)},
                              TestProfile())),
                  "");
        const auto seg = Segments();  // the short last leg is stepped by the mile
        ASSERT_GE(seg.size(), 2u);
        EXPECT_NEAR(seg[1].Reached, depart + leg, 1e-9);
        EXPECT_NEAR(seg[1].Left, c.expectedLeft, 1e-9);
    }
}

TEST_F(Simulation, InsertedPointsNeverChangeTheClock)
{
    // The grid point at 1 E is a copy of the delayed point that follows it; only that
    // point's own delay counts.
    charts.WriteUniform(1, SeaCell(0, 15));
    ASSERT_EQ(Run(Passage({Wp(0.5, 0.5), Wp(0.5, 1.5, DT_DelayTime, 0, 2.0), Wp(0.5, 1.8)}, TestProfile())), "");
    const auto seg = Segments();
    ASSERT_EQ(seg.size(), 3u);
    EXPECT_EQ(seg[1].Kind, PK_GridLine);  // the grid point at 1 E
    EXPECT_DOUBLE_EQ(seg[1].Left, seg[1].Reached);
    EXPECT_EQ(seg[2].Kind, PK_Passage);
    EXPECT_NEAR(seg[2].Left - seg[2].Reached, 2.0, 1e-9);
}

TEST_F(Simulation, NoonPositionsStartFromTheLastActualNoonPosition)
{
    charts.WriteUniform(1, SeaCell(0, 25));  // force 6: 10 knots, wind abeam
    const SerialDateTime depart = EncodeDate(2024, 1, 10) + 8.0 / 24;
    const SerialDateTime noon = EncodeDate(2024, 1, 12) + 0.5;
    // Along the parallel 0.5 N from 0.5 E; an actual noon position at 2.5 E.
    ASSERT_EQ(Run(Passage({Wp(0.5, 0.5, DT_Departure, depart), Wp(0.5, 2.5, DT_ActualNoon, noon),
                           Wp(0.5, 9.5)},
                          TestProfile())),
              "");
    const auto& pts = sim->Points();
    std::size_t s = 0;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (pts[i].DateType == DT_ActualNoon && pts[i].Kind == PK_Passage) s = i;
    ASSERT_GT(s, 0u);
    for (std::size_t i = 0; i < s; ++i) EXPECT_TRUE(sim->NoonPositions(i).empty()) << i;
    // The clock is reset to the noon position's own time there.
    EXPECT_DOUBLE_EQ(pts[s].Left, noon);

    // 7 degrees east at 10 knots take about 42 hours from that noon: one noon on
    // 13 January, 240 NM on (the great circle bulges a mile north of the parallel).
    const auto all = sim->AllNoonPositions();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_DOUBLE_EQ(all[0].DateTime, noon + 1);
    const double lonExpected = 2.5 + 240.0 / 60 / std::cos(0.5 * kDeg);
    EXPECT_NEAR(all[0].Lat, 0.5, 2e-3);
    EXPECT_NEAR(all[0].Lon, lonExpected, 1e-3);
    EXPECT_TRUE(sim->NoonPositionsFound);
}

TEST_F(Simulation, NoonPositionsFollowTheClockAcrossSegmentsAndTheLastSegment)
{
    charts.WriteUniform(1, SeaCell(0, 25));  // 10 knots
    const SerialDateTime depart = EncodeDate(2024, 1, 10);  // midnight
    ASSERT_EQ(Run(Passage({Wp(0.5, 0.5, DT_Departure, depart), Wp(0.5, 20.5)}, TestProfile())), "");
    const auto all = sim->AllNoonPositions();
    // 20 degrees at 10 knots is five days: noons on days 0..4 after departure.
    ASSERT_EQ(all.size(), 5u);
    for (std::size_t k = 0; k < all.size(); ++k) {
        EXPECT_DOUBLE_EQ(all[k].DateTime, depart + 0.5 + static_cast<double>(k));
        const double run = 120 + 240.0 * static_cast<double>(k);  // NM at each noon
        EXPECT_NEAR(all[k].Lon, 0.5 + run / 60 / std::cos(0.5 * kDeg), 2e-3) << k;
    }
}

TEST_F(Simulation, NoonPositionsWhenBeatingAdvanceAtTheSpeedMadeGood)
{
    // Dead to windward at 10 knots through the water: 1/cos 45 more distance sailed, so
    // 10 / sqrt 2 knots made good along the rhumb line.
    charts.WriteUniform(1, SeaCell(90, 25));
    const SerialDateTime depart = EncodeDate(2024, 1, 10);  // midnight
    ASSERT_EQ(Run(Passage({Wp(0.5, 0.5, DT_Departure, depart), Wp(0.5, 9.5)}, TestProfile())), "");
    const double madeGood = 10 / std::sqrt(2.0);
    const auto& pts = sim->Points();
    std::size_t found = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const SimulationPoint& s = pts[i];
        ASSERT_GT(s.BeatingExtra, 0) << i;
        for (const NoonPosition& n : sim->NoonPositions(i)) {
            ++found;
            // Never past the point the segment sails to, and where the clock puts it.
            EXPECT_GE(n.Lon, static_cast<double>(s.Lon)) << i;
            EXPECT_LE(n.Lon, static_cast<double>(pts[i + 1].Lon)) << i;
            const double run = (n.DateTime - depart) * 24 * madeGood;  // NM from the departure
            // (The great circle's course drifts a few hundredths of a degree off the wind,
            // which changes the beating factor by under 0.1 %.)
            EXPECT_NEAR(n.Lon, 0.5 + run / 60 / std::cos(0.5 * kDeg), 1e-2) << i;
            EXPECT_NEAR(n.Lat, 0.5, 2e-3) << i;  // the great circle bulges 0.0016 degrees north
        }
    }
    // 9 degrees take 540 / 7.07 = 76 hours: noons on the first three days.
    EXPECT_EQ(found, 3u);
}

TEST_F(Simulation, TheLastSegmentGetsItsNoonPositionsToo)
{
    charts.WriteUniform(1, SeaCell(0, 15));  // 5 knots
    const SerialDateTime depart = EncodeDate(2024, 1, 10) + 0.25;  // 06:00
    ASSERT_EQ(Run(Passage({Wp(0.5, 0.2, DT_Departure, depart), Wp(0.5, 0.8)}, TestProfile())), "");
    ASSERT_EQ(sim->Count(), 2u);
    const auto noons = sim->NoonPositions(0);
    ASSERT_EQ(noons.size(), 1u);
    EXPECT_DOUBLE_EQ(noons[0].DateTime, depart + 0.25);
    EXPECT_NEAR(noons[0].Lon, 0.2 + 30.0 / 60 / std::cos(0.5 * kDeg), 1e-4);  // 6 h at 5 knots
}

TEST_F(Simulation, AntimeridianMidpointsLieOnTheNearSide)
{
    charts.WriteUniform(1, SeaCell(0, 15));
    Open();
    sim->SetSettings(settings);
    struct Case {
        double lon1, lon2, mid;
    };
    const Case cases[] = {{179.5, -179.5, 180}, {180, -179, -179.5}, {-179.5, 179.5, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lon1);
        const PassageSimulator::RoutePoint route[] = {{0.5, c.lon1}, {0.5, c.lon2}};
        sim->LoadRoute(route);
        source->reads.clear();
        ASSERT_EQ(sim->RunSegments(1, TestProfile()), "");
        ASSERT_FALSE(source->reads.empty());
        EXPECT_DOUBLE_EQ(source->reads.front().lon, c.mid);
        EXPECT_NEAR(static_cast<double>(sim->Points()[0].RhumbDistance), 60 * std::cos(0.5 * kDeg), 1e-6);
    }
}

TEST_F(Simulation, CrossingTheAntimeridianReadsCellsOnBothSides)
{
    Grid1 g(SeaCell(0, 15));
    g.At(0.5, 0.5) = LandCell();  // a midpoint taken at 0 would land here
    charts.Write(1, g);
    charts.Write(1, Grid5(SeaCell(0, 15)));
    ASSERT_EQ(Run(Passage({Wp(0.5, 178.5), Wp(0.5, -178.5)}, TestProfile())), "");
    for (const auto& r : source->reads) EXPECT_GT(std::fabs(r.lon), 178) << r.lon;
}

TEST_F(Simulation, NoDataNamesTheMidpointAndKeepsEarlierSegments)
{
    Grid1 g(SeaCell(0, 15));
    g.At(0.5, 2.5) = LandCell();
    Grid5 g5(SeaCell(0, 15));
    g5.At(0.5, 2.5) = LandCell();
    charts.Write(1, g);
    charts.Write(1, g5);
    const SerialDateTime depart = EncodeDate(2024, 1, 10);
    // Legs of one degree (under the 60 NM step): only grid points at 1, 2 and 3 E.
    const auto err = Run(Passage(
        {Wp(0.5, 0.5, DT_Departure, depart), Wp(0.5, 1.5), Wp(0.5, 2.5), Wp(0.5, 3.5)}, TestProfile()));
    EXPECT_EQ(err,
              "No valid Pilot Chart data for point 0\xC2\xB0 30.00' N  2\xC2\xB0 15.00' E\n\r"
              "Please move this portion of the passage further away from land prior to rerunning the report");
    const auto seg = Segments();
    ASSERT_EQ(seg.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(seg[i].BoatSpeed, 5) << i;
        EXPECT_GT(seg[i].SegmentTime, 0) << i;
    }
    // The failing segment (2 to 2.5 E) and those after it carry no results.
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(seg[i].SegmentTime, 0) << i;
        EXPECT_EQ(seg[i].BoatSpeed, 0) << i;
    }
    // The run still counts as current, so the message is shown once; noon positions exist
    // for the segments that were sailed.
    EXPECT_TRUE(sim->SimulationCurrent);
    EXPECT_FALSE(sim->Simulating);
    EXPECT_FALSE(sim->AllNoonPositions().empty());
}

TEST_F(Simulation, FiveDegreeDataStandInForMissingOneDegreeData)
{
    Grid1 g(SeaCell(0, 15));
    g.At(0.5, 0.5) = LandCell();
    charts.Write(1, g);
    Grid5 g5(SeaCell(0, 25));
    charts.Write(1, g5);
    const auto passage = Passage({Wp(0.5, 0.2), Wp(0.5, 0.8)}, TestProfile());

    ASSERT_EQ(Run(passage), "");
    EXPECT_FLOAT_EQ(sim->Points()[0].WindSpeed, 25);
    EXPECT_FLOAT_EQ(sim->Points()[0].BoatSpeed, 10);
    EXPECT_FLOAT_EQ(sim->Points()[0].SeaTemperature, 77);

    settings.DoNotUse5DegreeData = true;
    EXPECT_NE(Run(passage).find("No valid Pilot Chart data for point"), std::string::npos);
}

TEST_F(Simulation, ACellWithoutAWindRoseTakesTheWindFromFiveDegrees)
{
    PilotChartCell noRose = SeaCell(0, 15);
    noRose.WindSpeed[0] = noRose.WindSpeed[1] = noRose.WindSpeed[2] = kPilotChartNoRose;
    noRose.SeaTemperature = 6000;
    Grid1 g(SeaCell(0, 15));
    g.At(0.5, 0.5) = noRose;
    charts.Write(1, g);
    charts.Write(1, Grid5(SeaCell(0, 25)));
    ASSERT_EQ(Run(Passage({Wp(0.5, 0.2), Wp(0.5, 0.8)}, TestProfile())), "");
    const SimulationPoint& s = sim->Points()[0];
    EXPECT_FLOAT_EQ(s.WindSpeed, 25);        // wind from the 5-degree cell
    EXPECT_FLOAT_EQ(s.SeaTemperature, 60);   // scalars still from the 1-degree cell
}

TEST_F(Simulation, ScalarsComeFromTheCellWithTheirUnits)
{
    PilotChartCell c = SeaCell(0, 15);
    c.WindCalms = -1;     // none
    c.GalePercent = 255;  // no data
    charts.WriteUniform(1, c);
    ASSERT_EQ(Run(Passage({Wp(0.5, 0.2), Wp(0.5, 0.8)}, TestProfile())), "");
    const SimulationPoint& s = sim->Points()[0];
    EXPECT_FLOAT_EQ(s.SeaTemperature, 77);
    EXPECT_FLOAT_EQ(s.AirTemperature, 75);
    EXPECT_FLOAT_EQ(s.WaveHeight, 6);
    EXPECT_FLOAT_EQ(s.Pressure, 1015);
    EXPECT_EQ(s.Calms, 0);
    EXPECT_EQ(s.Gales, 0);
    EXPECT_FLOAT_EQ(s.WindDirection, 0);
    EXPECT_FLOAT_EQ(s.RelativeWindAngle, 90);
}

// A 1-degree cell with a mean wind but 32767 ("no data") in its other scalars: the
// values come from the 5-degree cell where that has them, and are otherwise 0 and
// marked, never 327.67 F or 3276.7 mb.
TEST_F(Simulation, ScalarsWithoutDataFallBackToFiveDegreesOrAreMarked)
{
    PilotChartCell gap = SeaCell(0, 15);
    gap.SeaTemperature = kPilotChartNoData;
    gap.AirTemperature = kPilotChartNoData;
    gap.Pressure = kPilotChartNoData;
    PilotChartCell coarse = SeaCell(0, 15);
    coarse.SeaTemperature = 6800;
    coarse.Pressure = 10100;
    coarse.AirTemperature = kPilotChartNoData;  // not there either
    Grid1 g(SeaCell(0, 15));
    g.At(0.5, 0.5) = gap;
    charts.Write(1, g);
    charts.Write(1, Grid5(coarse));
    const auto passage = Passage({Wp(0.5, 0.2), Wp(0.5, 0.8)}, TestProfile());

    struct Case {
        bool noFiveDegree;
        float sea, air, pressure;
        std::uint8_t missing;
    } cases[] = {
        {false, 68, 0, 1010, SD_AirTemperature},
        {true, 0, 0, 0, SD_SeaTemperature | SD_AirTemperature | SD_Pressure},
    };
    for (const Case& c : cases) {
        settings.DoNotUse5DegreeData = c.noFiveDegree;
        ASSERT_EQ(Run(passage), "");
        const SimulationPoint& s = sim->Points()[0];
        SCOPED_TRACE(c.noFiveDegree ? "without 5-degree data" : "with 5-degree data");
        EXPECT_FLOAT_EQ(s.SeaTemperature, c.sea);
        EXPECT_FLOAT_EQ(s.AirTemperature, c.air);
        EXPECT_FLOAT_EQ(s.Pressure, c.pressure);
        EXPECT_FLOAT_EQ(s.WaveHeight, 6);  // present in the 1-degree cell
        EXPECT_EQ(s.NoScalarData, c.missing);
    }
}

TEST_F(Simulation, PassagesThatCannotBeSailedSayWhy)
{
    charts.WriteUniform(1, SeaCell(0, 15));
    EXPECT_EQ(Run(Passage({Wp(0.5, 0.2)}, TestProfile())), "Passage must have at least two waypoints in it.");
    EXPECT_EQ(Run(Passage({}, TestProfile())), "Passage must have at least two waypoints in it.");
    EXPECT_EQ(Run(Passage({Wp(0.5, 0.2), Wp(0.5, 0.2), Wp(1, 1)}, TestProfile())),
              "Waypoints 1 and 2 are at the exact same location.  Please either delete or move one of them.");
    EXPECT_EQ(Run(Passage({Wp(0.5, 0.2), Wp(1, 1), Wp(2, 2), Wp(2, 2)}, TestProfile())),
              "Waypoints 3 and 4 are at the exact same location.  Please either delete or move one of them.");
    EXPECT_FALSE(sim->SimulationCurrent);
    EXPECT_FALSE(sim->Simulating);
}

TEST_F(Simulation, AMissingDataFileEndsTheRunWithTheReadersError)
{
    // Nothing written for June.
    settings.Month = 6;
    EXPECT_THROW(Run(Passage({Wp(0.5, 0.2), Wp(0.5, 0.8)}, TestProfile())), PilotChartError);
    EXPECT_FALSE(sim->Simulating);
}

TEST_F(Simulation, RerunningReusesTheListAndGivesTheSameResults)
{
    charts.WriteUniform(1, SeaCell(45, 15));
    settings.GCResolution = 2;
    const auto passage = Passage({Wp(10.3, -20.7), Wp(14.2, -40.1), Wp(12.0, -55.5)}, TestProfile());
    ASSERT_EQ(Run(passage), "");
    const auto first = sim->Points();
    const auto* data = sim->Points().data();
    ASSERT_EQ(Run(passage), "");
    EXPECT_EQ(sim->Points().data(), data);
    ASSERT_EQ(sim->Count(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(sim->Points()[i].Lat, first[i].Lat);
        EXPECT_EQ(sim->Points()[i].Arrival, first[i].Arrival);
    }
}

TEST_F(Simulation, TheStepsCalledDirectlyMatchTheWholeSimulation)
{
    // The optimiser's way: load a route, split it, sail it.
    charts.WriteUniform(1, SeaCell(45, 15));
    charts.WriteUniform(2, SeaCell(45, 25));
    const SerialDateTime depart = EncodeDate(2024, 1, 30);
    ASSERT_EQ(Run(Passage({Wp(0.5, 0.5, DT_Departure, depart), Wp(3.2, 9.7)}, TestProfile())), "");
    const std::vector<SimulationPoint> whole = sim->Points();

    const PassageSimulator::RoutePoint route[] = {{0.5, 0.5}, {3.2, 9.7}};
    sim->SetSettings(settings);
    sim->LoadRoute(route, DT_Departure, depart);
    EXPECT_EQ(sim->Month(), 1);
    EXPECT_DOUBLE_EQ(sim->Clock(), depart);
    sim->SplitRoute();
    ASSERT_EQ(sim->RunSegments(settings.DataResolution, TestProfile()), "");
    ASSERT_EQ(sim->Count(), whole.size());
    for (std::size_t i = 0; i + 1 < whole.size(); ++i) {
        EXPECT_EQ(sim->Points()[i].Lon, whole[i].Lon) << i;
        EXPECT_EQ(sim->Points()[i].SegmentTime, whole[i].SegmentTime) << i;
        EXPECT_EQ(sim->Points()[i].WindSpeed, whole[i].WindSpeed) << i;
    }
}

TEST_F(Simulation, DatesNoCalendarHoldsNeitherHangNorFail)
{
    charts.WriteUniform(1, SeaCell(0, 15));
    for (const SerialDateTime bad : {1e300, -1e300, std::nan("")}) {
        EXPECT_EQ(Run(Passage({Wp(0.5, 0.5, DT_Departure, bad), Wp(0.5, 3.5, DT_ActualNoon, bad)}, TestProfile())),
                  "");
        EXPECT_EQ(sim->Month(), 1);
    }
}

// Passages from damaged files: an error text, never a hang or a flood of noon positions.
TEST_F(Simulation, DamagedPassagesEndWithAMessage)
{
    charts.WriteUniform(1, SeaCell(0, 0.5));  // force 0: only the minimum speed moves the boat
    const double nan = std::nan("");
    const struct {
        const char* what;
        std::vector<PassagePoint> wps;
        float minimum;
        const char* expected;  // start of the message
    } cases[] = {
        {"longitude of 1e146", {Wp(0, -1.3), Wp(1e-321, 1.6235529571773847e146)}, 2, "Waypoint 2 has a position outside"},
        {"NaN latitude", {Wp(nan, 0.5), Wp(0.5, 0.8)}, 2, "Waypoint 1 has a position outside"},
        {"latitude beyond the pole", {Wp(0.5, 0.5), Wp(0.5, 0.8), Wp(156.09, 179.5)}, 2, "Waypoint 3 has a position outside"},
        {"infinite longitude", {Wp(0.5, 0.5), Wp(0.5, -INFINITY)}, 2, "Waypoint 2 has a position outside"},
        {"a profile that barely moves", {Wp(0.5, 0.2), Wp(0.5, 0.8)}, 1e-30f, "The passage would take more than 100 years"},
        {"a NaN minimum speed", {Wp(0.5, 0.2), Wp(0.5, 0.8)}, nan, ""},
    };
    for (const auto& c : cases) {
        const std::string error = Run(Passage(c.wps, TestProfile(VT_Sail, c.minimum)));
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.what << ": " << error;
        EXPECT_LT(sim->AllNoonPositions().size(), 100u) << c.what;
        EXPECT_FALSE(sim->Simulating) << c.what;
    }
}

TEST(VectorMeanDirection, AveragesDirectionsAsVectors)
{
    struct Case {
        std::vector<DirectionWeight> pairs;
        float direction, weight;
    };
    const Case cases[] = {
        {{{315, 1}, {45, 1}}, 0, 1},
        {{{90, 3}, {180, 3}}, 135, 3},
        {{{270, 1}}, 270, 1},
        {{{0, 1}, {90, 3}}, static_cast<float>(std::atan2(3.0, 1.0) / kDeg), 2},
        {{}, 0, 0},
    };
    for (const Case& c : cases) {
        const VectorMean m = VectorMeanDirection(c.pairs);
        float d = m.Direction >= 359.999f ? m.Direction - 360 : m.Direction;
        EXPECT_NEAR(d, c.direction, 1e-3);
        EXPECT_FLOAT_EQ(m.Weight, c.weight);
    }
}

}  // namespace
}  // namespace tsr2
