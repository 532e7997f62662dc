// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The cyclone risk along a passage: each segment's exposure is its cell's chance for
// the month the vessel is there times the share of the month spent on it, the risk is
// 1 - the product of (1 - exposure), and without a climatology it is not known. The
// departure sweep carries it, and "least cyclone risk" ranks by it.
#include "climate/CycloneClimatology.h"
#include "climate/DepartureSweep.h"
#include "climate/PassageSimulator.h"
#include "passage/PassageFile.h"
#include "passage/VesselProfile.h"
#include "tests/cyclones/CycloneFixtures.h"
#include "tests/simulation/ChartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace tsr2 {
namespace {

using test::AddTrack;
using test::StraightTrack;
using test::Wp;

// Every September of 1968-2011 a storm sits at 15 N 40 W for a day: the cells whose
// centre lies within 150 NM have a chance of 100 % in September and none otherwise.
const CycloneClimatology& StormEverySeptember()
{
    static const CycloneClimatology c = [] {
        CycloneTracks t;
        for (int y = 1968; y <= 2011; ++y)
            AddTrack(t, CycloneBasin::NorthAtlantic, StraightTrack(CycloneHours(y, 9, 15, 0), 15, -40, 0, 0, 4));
        return CycloneClimatology::Count(t, CyclonePassageRules{});
    }();
    return c;
}

class CycloneRisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int m = 1; m <= 12; ++m) charts.WriteUniform(m, test::SeaCell(90, 15));  // a beam reach westward
        source = MakePilotChartSource(charts.Folder());
        SetDefaultVesselProfile(passage.Profile);
    }
    test::ChartFolder charts;
    std::unique_ptr<CellSource> source;
    PassageData passage;
    SimulationSettings settings;
};

TEST_F(CycloneRisk, ExposureIsTheChanceTimesTheShareOfTheMonthAndTheRiskCombinesThem)
{
    // Westward along 15.5 N through the cells 43 W - 37 W (centres within 150 NM of the storm).
    passage.Waypoints = {Wp(15.5, -34.5), Wp(15.5, -45.5)};
    settings.Month = 9;
    PassageSimulator sim(*source);
    sim.SetCycloneClimatology(&StormEverySeptember());
    ASSERT_EQ(sim.SimulatePassage(passage, settings), "");
    double inside = 0, survive = 1;
    for (std::size_t i = 0; i + 1 < sim.Count(); ++i) {
        const auto& p = sim.Points()[i];
        const double midLon = static_cast<double>(p.Lon + sim.Points()[i + 1].Lon) / 2;
        const bool near = midLon > -43 && midLon < -37;
        EXPECT_NEAR(p.CycloneExposure, near ? p.SegmentTime / 30.0 : 0.0, 1e-6) << "segment " << i;
        if (near) inside += p.SegmentTime;
        survive *= 1.0 - p.SegmentTime / 30.0 * near;
    }
    ASSERT_GT(inside, 0.5);  // six degrees of longitude: two days or so
    EXPECT_NEAR(sim.CycloneRisk(), 1.0 - survive, 1e-6);
    // Several short exposures combine to a little less than their sum.
    EXPECT_LT(sim.CycloneRisk(), inside / 30.0);
    EXPECT_GT(sim.CycloneRisk(), 1.0 - std::exp(-inside / 30.0) - 1e-3);

    // Another month, or a route clear of the storms: no risk at all.
    settings.Month = 10;
    ASSERT_EQ(sim.SimulatePassage(passage, settings), "");
    EXPECT_EQ(sim.CycloneRisk(), 0.0);
    settings.Month = 9;
    passage.Waypoints = {Wp(25.5, -34.5), Wp(25.5, -45.5)};
    ASSERT_EQ(sim.SimulatePassage(passage, settings), "");
    EXPECT_EQ(sim.CycloneRisk(), 0.0);
}

TEST_F(CycloneRisk, DateModeTakesTheMonthOfEachSegment)
{
    // Departing on 29 August: the storm cells are reached after the month has turned.
    passage.Waypoints = {Wp(15.5, -30.5, DT_Departure, EncodeDate(2027, 8, 29)), Wp(15.5, -45.5)};
    PassageSimulator sim(*source);
    sim.SetCycloneClimatology(&StormEverySeptember());
    ASSERT_EQ(sim.SimulatePassage(passage, settings), "");
    EXPECT_GT(sim.CycloneRisk(), 0.0);
    // Departing on 1 August, past the storm cells before September.
    passage.Waypoints.front().Date = EncodeDate(2027, 8, 1);
    ASSERT_EQ(sim.SimulatePassage(passage, settings), "");
    EXPECT_EQ(sim.CycloneRisk(), 0.0);
}

TEST_F(CycloneRisk, NotKnownWithoutAClimatologyOrAfterAFailedRun)
{
    passage.Waypoints = {Wp(15.5, -34.5), Wp(15.5, -45.5)};
    settings.Month = 9;
    PassageSimulator sim(*source);
    ASSERT_EQ(sim.SimulatePassage(passage, settings), "");
    EXPECT_TRUE(std::isnan(sim.CycloneRisk()));
    for (const auto& p : sim.Points()) EXPECT_EQ(p.CycloneExposure, 0.0f);

    sim.SetCycloneClimatology(&StormEverySeptember());
    ASSERT_EQ(sim.SimulatePassage(passage, settings), "");
    EXPECT_GT(sim.CycloneRisk(), 0.0);
    // A run that stops (here at a land cell) leaves the risk not known, not that of the run before.
    test::Grid1 g(test::SeaCell(90, 15));
    g.At(15.5, -40.5) = test::LandCell();
    test::Grid5 g5(test::SeaCell(90, 15));
    g5.At(15.5, -40.5) = test::LandCell();
    charts.Write(9, g);
    charts.Write(9, g5);
    auto fresh = MakePilotChartSource(charts.Folder());
    sim.SetCells(*fresh);
    EXPECT_NE(sim.SimulatePassage(passage, settings), "");
    EXPECT_TRUE(std::isnan(sim.CycloneRisk()));
    passage.Waypoints.pop_back();
    EXPECT_NE(sim.SimulatePassage(passage, settings), "");
    EXPECT_TRUE(std::isnan(sim.CycloneRisk()));
}

TEST(CycloneRiskRanking, LeastRiskFirstThenTheQuickerPassageAndUnknownLast)
{
    auto row = [](double day, double elapsed, double risk, std::string error = "") {
        DepartureResult r;
        r.Departure = day;
        r.ElapsedDays = elapsed;
        r.CycloneRisk = risk;
        r.Error = std::move(error);
        return r;
    };
    const double unknown = std::nan("");
    const std::vector<DepartureResult> rows = {row(1, 20, 0.05),    row(2, 19, unknown), row(3, 21, 0.0),
                                               row(4, 18, 0.0),     row(5, 17, 0.30),    row(6, 15, 0.0, "failed"),
                                               row(7, 22, 0.05)};
    EXPECT_EQ(RankDepartures(rows, DepartureCriterion::LeastCycloneRisk), (std::vector<std::size_t>{3, 2, 0, 6, 4, 1}));
    DepartureCriterion c;
    ASSERT_TRUE(ParseDepartureCriterion("least-cyclone-risk", c));
    EXPECT_EQ(c, DepartureCriterion::LeastCycloneRisk);
    EXPECT_STREQ(DepartureCriterionName(c), "least-cyclone-risk");
}

// A sweep's rows carry the same risk as single simulations on those dates, and the
// Caribbean end of the trade-wind crossing has its risk in the hurricane season only.
TEST(CycloneRiskSweep, RowsEqualSingleSimulationsAndFollowTheSeason)
{
    const std::string share = std::string(TSR2_SHARE_DIR) + "/";
    std::string error;
    auto passage = ReadPassageFile(share + "Sample Passages/Canaries to St Lucia.TR2", error, nullptr, share, NowDateTime());
    ASSERT_TRUE(passage) << error;
    const CycloneClimatology clim = CycloneClimatology::Load(share + "Tropical Cyclones/climatology.bin");
    auto source = MakePilotChartSource(share + "Pilot Chart Data/");
    DepartureSweepRequest request;
    request.From = EncodeDate(2027, 1, 1) + 0.5;
    request.To = EncodeDate(2027, 12, 31) + 0.5;
    request.EveryDays = 14;
    request.Workers = 2;
    request.Cyclones = &clim;
    SimulationSettings settings;
    const auto rows = SweepDepartures(*passage, settings, *source, request);
    ASSERT_EQ(rows.size(), 27u);
    PassageSimulator single(*source);
    single.SetCycloneClimatology(&clim);
    double april = 0, august = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_TRUE(rows[i].Ok()) << rows[i].Error;
        PassageData copy = *passage;
        copy.Waypoints.front().DateType = DT_Departure;
        copy.Waypoints.front().Date = rows[i].Departure;
        ASSERT_EQ(single.SimulatePassage(copy, settings), "");
        EXPECT_EQ(rows[i].CycloneRisk, single.CycloneRisk()) << DateTimeText(rows[i].Departure);
        int y, m, d;
        DecodeDate(rows[i].Departure, y, m, d);
        if (m == 4) april = std::max(april, rows[i].CycloneRisk);
        if (m == 8) august = std::max(august, rows[i].CycloneRisk);
    }
    EXPECT_EQ(april, 0.0);
    EXPECT_GT(august, 0.05);
    const auto ranked = RankDepartures(rows, DepartureCriterion::LeastCycloneRisk);
    ASSERT_EQ(ranked.size(), rows.size());
    for (std::size_t k = 1; k < ranked.size(); ++k) EXPECT_LE(rows[ranked[k - 1]].CycloneRisk, rows[ranked[k]].CycloneRisk);
}

}  // namespace
}  // namespace tsr2
