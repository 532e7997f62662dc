// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A departure sweep is a row of ordinary simulations, and the best departures are
// chosen by the criterion asked for.
#include "climate/DepartureSweep.h"
#include "climate/InstantReport.h"
#include "passage/PassageFile.h"
#include "tests/support/RunTsr2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace tsr2 {
namespace {

namespace fs = std::filesystem;
const std::string kShare = std::string(TSR2_SHARE_DIR) + "/";

// Each test starts with the sample passage read from the share folder and one pilot chart cell
// source, which both the sweep and the single simulations below read.
class DepartureSweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only one chart file is looked for, as the sign that the pilot chart data was built at
        // all; without it every test in this fixture is skipped rather than failed.
        if (!fs::exists(kShare + "Pilot Chart Data/0101.pch"))
            GTEST_SKIP() << "pilot chart data not built";
        std::string error;
        passage = ReadPassageFile(kShare + "Sample Passages/Canaries to St Lucia.TR2", error, nullptr, kShare,
                                  NowDateTime());
        ASSERT_TRUE(passage) << error;
        source = MakePilotChartSource(kShare + "Pilot Chart Data/");
    }
    std::unique_ptr<PassageData> passage;
    std::unique_ptr<CellSource> source;
    SimulationSettings settings;
};

TEST_F(DepartureSweep, RowsEqualSingleSimulationsOnThoseDates)
{
    DepartureSweepRequest request;
    // Noon on 1 January to noon on 31 December is 364 days; every 7 days gives 52 steps, so 53
    // departures with both ends included.
    request.From = EncodeDate(2027, 1, 1) + 0.5;
    request.To = EncodeDate(2027, 12, 31) + 0.5;
    request.EveryDays = 7;
    // Two workers here and one worker later must give the same rows, so splitting the work cannot
    // change the figures.
    request.Workers = 2;
    const auto rows = SweepDepartures(*passage, settings, *source, request);
    ASSERT_EQ(rows.size(), 53u);
    PassageSimulator single(*source);
    // The first, last and some middle rows are checked; row i departs i weeks after From, so row
    // 26 departs at From + 182.
    for (std::size_t i : {0u, 9u, 26u, 47u, 52u}) {
        SCOPED_TRACE(DateTimeText(rows[i].Departure));
        EXPECT_DOUBLE_EQ(rows[i].Departure, request.From + 7.0 * static_cast<double>(i));
        // A copy with its first waypoint made a fixed departure on the row's date is what one
        // ordinary simulation of that departure looks like; the fixture's passage stays untouched
        // for the next rows.
        PassageData copy = *passage;
        copy.Waypoints.front().DateType = DT_Departure;
        copy.Waypoints.front().Date = rows[i].Departure;
        ASSERT_EQ(single.SimulatePassage(copy, settings), "");
        const auto t = ComputeInstantReportTotals(single.Points(), copy.Profile.FuelRate, true);
        ASSERT_TRUE(rows[i].Ok()) << rows[i].Error;
        // Same code on the same machine: equal to the bit.
        EXPECT_EQ(rows[i].ElapsedDays, t.ElapsedTime);
        EXPECT_EQ(rows[i].DistanceTravelled, t.DistanceTraveled);
        EXPECT_EQ(rows[i].GalePercent, t.AverageGales);
        // The totals give motoring time in days and the row keeps it in hours, hence the factor of
        // 24.
        EXPECT_EQ(rows[i].MotoringHours, t.MotoringTime * 24);
        // Beating hours, the worst segment's gales and the coldest sea are not in the totals, so
        // they come from DepartureFigures on the same simulator.
        const DepartureResult figures = DepartureFigures(single, copy, true);
        EXPECT_EQ(rows[i].BeatingHours, figures.BeatingHours);
        EXPECT_EQ(rows[i].WorstSegmentGalePercent, figures.WorstSegmentGalePercent);
        EXPECT_EQ(rows[i].MinimumSeaTemperature, figures.MinimumSeaTemperature);
        // A trade-wind crossing: two to four weeks, warm water.
        EXPECT_GT(rows[i].ElapsedDays, 10);
        EXPECT_LT(rows[i].ElapsedDays, 40);
        EXPECT_GT(rows[i].MinimumSeaTemperature, 55);
    }
    // One worker or two: the same rows.
    request.Workers = 1;
    const auto serial = SweepDepartures(*passage, settings, *source, request);
    ASSERT_EQ(serial.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(serial[i].ElapsedDays, rows[i].ElapsedDays) << i;
}

TEST_F(DepartureSweep, CancelStopsEarlyAndProgressCounts)
{
    DepartureSweepRequest request;
    // No step is set: the default gives 365 departures over this span, as lastTotal shows, which
    // is one a day.
    request.From = EncodeDate(2027, 1, 1);
    request.To = EncodeDate(2027, 12, 31);
    std::atomic<bool> cancel{false};
    int calls = 0, lastDone = 0, lastTotal = 0;
    const auto rows = SweepDepartures(*passage, settings, *source, request, [&](int done, int total) {
        ++calls;
        lastDone = done;
        lastTotal = total;
        // The flag is raised in the first progress call; the sweep then stops, and the rows
        // returned are exactly as many as that call said were done.
        cancel = true;  // stop after the first chunk
    }, &cancel);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastTotal, 365);
    EXPECT_EQ(static_cast<int>(rows.size()), lastDone);
    EXPECT_LT(rows.size(), 365u);
}

TEST(DepartureDates, SpanStepAndLimits)
{
    DepartureSweepRequest r;
    r.From = 1000.25;
    r.To = 1010.25;
    r.EveryDays = 5;
    // To is inclusive: 1000.25 plus two steps of 5 lands on 1010.25 and is kept.
    EXPECT_EQ(DepartureDates(r), (std::vector<SerialDateTime>{1000.25, 1005.25, 1010.25}));
    r.To = 1009.9;
    // With To at 1009.9 the third date, 1010.25, falls past the end and is dropped.
    EXPECT_EQ(DepartureDates(r).size(), 2u);
    r.To = 999;  // before the first
    EXPECT_TRUE(DepartureDates(r).empty());
    r.To = 1010;
    // A step of zero yields no dates rather than an endless list.
    r.EveryDays = 0;
    EXPECT_TRUE(DepartureDates(r).empty());
    r.EveryDays = 1;
    r.To = r.From + kMaxDepartures + 10;
    // A span of more than kMaxDepartures dates throws instead of returning a shortened list.
    EXPECT_THROW(DepartureDates(r), std::invalid_argument);
}

TEST(RankDepartures, EachCriterionOnAHandMadeSweep)
{
    auto row = [](double day, double days, double gales, double beating, double calms, double air) {
        DepartureResult r;
        r.Departure = day;
        r.ElapsedDays = days;
        r.GalePercent = gales;
        r.BeatingHours = beating;
        r.CalmPercent = calms;
        r.MinimumAirTemperature = air;
        return r;
    };
    std::vector<DepartureResult> rows = {
        row(1, 20, 5.0, 10, 2, 60),  // 0: fast but windy
        row(2, 22, 0.5, 40, 3, 65),  // 1: calm seas, lots of beating
        row(3, 24, 1.0, 0, 8, 70),   // 2: slow, no beating
        row(4, 20, 5.0, 10, 2, 60),  // 3: same as 0, later
    };
    // The failed row has the best figures of all, a 1-day passage with no gales, yet it appears in
    // no ranking.
    rows.push_back(row(5, 1, 0, 0, 0, 0));
    rows.back().Error = "No valid Pilot Chart data";  // failed rows are never chosen

    // Rows 0 and 3 tie on every figure, and the earlier one comes first; for fewest gales the
    // order is 0.5, 1.0, then both 5.0 rows.
    EXPECT_EQ(RankDepartures(rows, DepartureCriterion::Fastest), (std::vector<std::size_t>{0, 3, 1, 2}));
    EXPECT_EQ(RankDepartures(rows, DepartureCriterion::FewestGales), (std::vector<std::size_t>{1, 2, 0, 3}));
    EXPECT_EQ(RankDepartures(rows, DepartureCriterion::LeastBeating), (std::vector<std::size_t>{2, 0, 3, 1}));
    // Only time counts: the fastest first.
    EXPECT_EQ(RankDepartures(rows, DepartureCriterion::Weighted, {1, 0, 0, 0, 0}).front(), 0u);
    // Gales weigh most: the calm-sea departure wins.
    EXPECT_EQ(RankDepartures(rows, DepartureCriterion::Weighted, {1, 5, 1, 0, 0}).front(), 1u);
    // Beating and cold weigh most: the slow warm one wins.
    EXPECT_EQ(RankDepartures(rows, DepartureCriterion::Weighted, {0, 0, 3, 0, 3}).front(), 2u);
    // Nothing sailed: nothing to rank.
    EXPECT_TRUE(RankDepartures({rows.back()}, DepartureCriterion::Fastest).empty());
}

TEST(DeparturesCommand, RowsJsonCsvAndBadInput)
{
    const std::string passage = "'" + kShare + "Sample Passages/Canaries to St Lucia.TR2'";
    // From 1 to 30 November every 7 days gives the 1st, 8th, 15th, 22nd and 29th, so a header and
    // five rows make six lines.
    auto r = test::RunTsr2("departures " + passage + " --from 2027-11-01 --to 2027-11-30 --every 7 --csv");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 6) << r.out;  // header + 5 rows
    EXPECT_NE(r.out.find("2027-11-29"), std::string::npos) << r.out;
    r = test::RunTsr2("departures " + passage + " --from 2027-11-01 --to 2027-11-10 --json --by fewest-gales --best 2");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"criterion\": \"fewest-gales\""), std::string::npos);
    EXPECT_NE(r.out.find("\"best\": [\""), std::string::npos) << r.out;
    // Each of these bad inputs must exit with status 2: an impossible date, a word instead of a
    // date, a zero step, an unknown criterion, a span that ends before it starts, too few weights,
    // and asking for both JSON and CSV.
    for (const char* bad : {"--from 2027-02-30", "--from tomorrow", "--every 0", "--by prettiest",
                            "--from 2027-05-01 --to 2027-04-01", "--weights 1,2", "--json --csv"}) {
        r = test::RunTsr2("departures " + passage + " " + bad);
        EXPECT_EQ(r.status, 2) << bad << "\n" << r.out;
    }
}

}  // namespace
}  // namespace tsr2
