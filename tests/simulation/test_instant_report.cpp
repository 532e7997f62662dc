// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The instant report's figures and their texts.
#include "climate/InstantReport.h"
#include "passage/VesselProfile.h"
#include "tests/simulation/ChartFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tsr2 {
namespace {

using test::ChartFolder;
using test::Wp;
using test::SeaCell;

// 6 knots in every wind but force 4 (5 knots) and a calm.
VesselProfile SixKnots()
{
    // Builds a profile whose table gives 0 knots in a calm, 5 knots in force 4 and 6 knots in
    // every other force, so hand-worked times come out round.
    VesselProfile p;
    SetDefaultVesselProfile(p);
    p.SpeedPercent = 100;
    p.MinimumSpeed = 0;
    // The rate of 2 is what the motoring test multiplies by its 100 hours to expect 200 units; the
    // sailing tests still expect 0.0 Units.
    p.FuelRate = 2;
    // Rows are written at force + 1 and columns from 1, so row 0 and column 0 keep what
    // SetDefaultVesselProfile put there.
    for (int force = 0; force <= 12; ++force)
        for (int c = 1; c < SpeedCols; ++c)
            p.SpeedTable[static_cast<std::size_t>(force + 1)][static_cast<std::size_t>(c)] =
                force == 0 ? 0.0f : force == 4 ? 5.0f : 6.0f;
    return p;
}

// Every item index from 0 to InstantReportItemCount - 1 in ascending order. It is used as the
// report layout, and as the result InstantReportOrder must give when handed every name in index
// order.
std::vector<int> DefaultOrder()
{
    std::vector<int> o;
    for (int i = 0; i < InstantReportItemCount; ++i) o.push_back(i);
    return o;
}

// SetUp writes the month-1 chart files before the source is made from the folder. The simulator is
// built from *source, and since `sim` is declared after `source` it is destroyed first.
class InstantReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Wind from 000 at 10 knots is what the report later shows as "000 Deg" and "10.0 Kts".
        charts.WriteUniform(1, SeaCell(0, 10));  // force 3 from the north: 6 knots on an easterly course
        source = MakePilotChartSource(charts.Folder());
        sim = std::make_unique<PassageSimulator>(*source);
    }
    // Runs one passage and totals its points. The totals get the profile's fuel rate and the
    // settings' currents flag, the same flag Texts later hands to the formatter.
    InstantReportTotals Simulate(std::vector<PassagePoint> wps, const VesselProfile& profile = SixKnots())
    {
        PassageData p;
        p.Waypoints = std::move(wps);
        p.SyncCount();
        p.Profile = profile;
        // EXPECT rather than ASSERT, so the totals are still computed and returned when the
        // simulation reports an error.
        EXPECT_EQ(sim->SimulatePassage(p, settings), "");
        return ComputeInstantReportTotals(sim->Points(), profile.FuelRate, settings.UseCurrents);
    }
    // Keeps only each line's Value in default order, so a vector index equals an IR_ item index,
    // as the v[IR_...] lookups rely on.
    std::vector<std::string> Texts(const InstantReportTotals& t, const UnitSettings& units = {})
    {
        std::vector<std::string> v;
        for (const auto& line : FormatInstantReport(t, DefaultOrder(), units, settings.UseCurrents))
            v.push_back(line.Value);
        return v;
    }

    ChartFolder charts;
    // Month 1 matches the files SetUp writes. With currents off, the two current items read "N/A"
    // in the first test.
    SimulationSettings settings{.GCResolution = 1, .DataResolution = 1, .DoNotUse5DegreeData = false,
                                .UseCurrents = false, .AvgWindFlag = true, .AvgCurrFlag = true, .Month = 1};
    std::unique_ptr<CellSource> source;
    std::unique_ptr<PassageSimulator> sim;
};

// Ten degrees of longitude on the equator at 60 NM a degree is 600 NM. At 6 knots that is 100
// hours, which is 4.1667 days and is shown as "4.2 Days".
TEST_F(InstantReport, SixHundredMilesAlongTheEquatorAtSixKnots)
{
    const auto t = Simulate({Wp(0, 0), Wp(0, 10)});
    const std::vector<std::string> expected = {
        "600.0 NM", "600.0 NM", "600.0 NM", "4.2 Days", "0.0 Units", "6.0 Kts", "6.0 Kts", "000 Deg",
        "10.0 Kts", "N/A",      "N/A",      "6.0 Ft",   "77.0 \u00B0F",    "3.0%",    "1.0%",
    };
    EXPECT_EQ(Texts(t), expected);
    EXPECT_NEAR(t.ElapsedTime, 600.0 / 6 / 24, 1e-9);
}

TEST_F(InstantReport, OtherUnitsConvertEveryShownValue)
{
    // 600 NM × 1.852 = 1111.2 km. 6 kts × 0.5144 ≈ 3.09 → "3.1 m/s". 10 kts → 5.14 → "5.1 m/s". 6
    // ft × 0.3048 ≈ 1.83 → "1.8 m". 77 °F → 25 °C.
    const auto t = Simulate({Wp(0, 0), Wp(0, 10)});
    UnitSettings metric;
    metric.DistanceUnits = 1;
    metric.SpeedUnits = 1;
    metric.WaveHeightUnits = 1;
    metric.TemperatureUnits = 1;
    const auto v = Texts(t, metric);
    EXPECT_EQ(v[IR_GreatCircleDistance], "1111.2 KM");
    EXPECT_EQ(v[IR_DistanceTraveled], "1111.2 KM");
    EXPECT_EQ(v[IR_RhumblineDistance], "1111.2 KM");
    EXPECT_EQ(v[IR_AverageBoatSpeed], "3.1 m/s");
    EXPECT_EQ(v[IR_AverageWindSpeed], "5.1 m/s");
    EXPECT_EQ(v[IR_AverageWaveHeight], "1.8 m");
    EXPECT_EQ(v[IR_AverageSeaTemperature], "25.0 \u00B0C");
    // Elapsed time stays in days whatever the units.
    EXPECT_EQ(v[IR_ElapsedTime], "4.2 Days");

    UnitSettings kmh;
    kmh.SpeedUnits = 2;
    // 6 kts × 1.852 ≈ 11.11 km/h.
    EXPECT_EQ(Texts(t, kmh)[IR_BoatSpeedMadeGood], "11.1 km/h");

    // The number beside the text is the shown one (the map colours by it).
    const auto line = FormatInstantReportItem(IR_GreatCircleDistance, t, metric, false);
    EXPECT_NEAR(line.Number, 1111.2, 1e-3);
    EXPECT_TRUE(line.Available);
}

TEST_F(InstantReport, BeatingMakesTheBoatFasterThanItsProgress)
{
    // Only the simulator is rebuilt after rewriting the files; the existing source is reused.
    charts.WriteUniform(1, SeaCell(90, 10));  // dead to windward on an easterly course
    sim = std::make_unique<PassageSimulator>(*source);
    const auto t = Simulate({Wp(0, 0), Wp(0, 10)});
    EXPECT_GT(t.DistanceTraveled, t.RhumblineDistance + 1);
    // Tacking 45° off the rhumb line gives 600 × √2 ≈ 848.5 NM sailed. Progress is then about 4.24
    // knots, while the boat itself keeps 6.
    EXPECT_NEAR(t.DistanceTraveled, 600 * std::sqrt(2.0), 0.01);
    EXPECT_GT(t.AverageBoatSpeed, t.BoatSpeedMadeGood);
    EXPECT_NEAR(t.AverageBoatSpeed, 6, 1e-6);
}

// The 2.0 delay shows up exactly as 2 days of ElapsedTime. Both speed averages stay equal, so the
// delay does not enter them.
TEST_F(InstantReport, ADelayLengthensTheElapsedTimeOnly)
{
    const auto plain = Simulate({Wp(0, 0), Wp(0, 5), Wp(0, 10)});
    const auto delayed = Simulate({Wp(0, 0), Wp(0, 5, DT_DelayTime, 0, 2.0), Wp(0, 10)});
    EXPECT_NEAR(delayed.ElapsedTime - plain.ElapsedTime, 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(delayed.AverageBoatSpeed, plain.AverageBoatSpeed);
    EXPECT_DOUBLE_EQ(delayed.BoatSpeedMadeGood, plain.BoatSpeedMadeGood);
}

TEST_F(InstantReport, MotoringBurnsFuelAtTheProfilesRate)
{
    auto power = SixKnots();
    power.VesselType = VT_Power;
    const auto t = Simulate({Wp(0, 0), Wp(0, 10)}, power);
    EXPECT_NEAR(t.FuelConsumption, 100 * 2.0, 1e-3);  // 100 hours at 2 units an hour
    EXPECT_EQ(FormatInstantReportItem(IR_FuelConsumption, t, {}, false).Value, "200.0 Units");
}

// Point lists made by hand for the averaging rules.
SimulationPoint Segment(float hours, float windFrom, float set = 0, float drift = 0)
{
    // SegmentTime is in days (hours / 24), and the wind speed is fixed at 10 knots. The lists
    // below each end in a default point after their segments.
    SimulationPoint p;
    p.Kind = PK_Passage;
    p.SegmentTime = hours / 24.0;
    p.WindDirection = windFrom;
    p.WindSpeed = 10;
    p.CurrentSet = set;
    p.CurrentDrift = drift;
    return p;
}

TEST(InstantReportTotals, WindDirectionsAverageAsVectors)
{
    // Unit vectors for 315° and 45° cancel east–west and add northward, giving 000. A plain mean
    // of the two angles would give 180.
    const std::vector<SimulationPoint> pts = {Segment(5, 315), Segment(5, 45), SimulationPoint{}};
    const auto t = ComputeInstantReportTotals(pts, 1, true);
    EXPECT_EQ(FormatInstantReportItem(IR_AverageWindDirection, t, {}, true).Value, "000 Deg");
}

TEST(InstantReportTotals, OnlySegmentsWithSetAndDriftCountAsCurrent)
{
    // A segment counts as current only when both set and drift are non-zero. That leaves 10 + 30 =
    // 40 hours, which is 1.667 days.
    const std::vector<SimulationPoint> pts = {
        Segment(10, 0, 90, 1.0f),  // a current
        Segment(10, 0, 0, 2.0f),   // setting due north: left out
        Segment(10, 0, 180, 0),    // no drift: left out
        Segment(30, 0, 135, 0.5f), // a current
        SimulationPoint{},
    };
    const auto t = ComputeInstantReportTotals(pts, 1, true);
    EXPECT_NEAR(t.CurrentTime, 40.0 / 24, 1e-9);
    // Drift weighted by hours: (10 × 1.0 + 30 × 0.5) / 40 = 0.625 knots.
    EXPECT_NEAR(t.AverageCurrentDrift, (10 * 1.0 + 30 * 0.5) / 40, 1e-6);
    // The set is weighted by hours only, not by drift. x = 10 + 30 sin 135° ≈ 31.21 and y = 30 cos
    // 135° ≈ −21.21, so the set is about 124.2°.
    const double expectedSet = std::atan2(10 + 30 * std::sin(135 * M_PI / 180), 30 * std::cos(135 * M_PI / 180)) *
                               180 / M_PI;
    EXPECT_NEAR(t.AverageCurrentSet, expectedSet, 1e-3);

    // Without currents the averages stay 0 and read "N/A".
    const auto off = ComputeInstantReportTotals(pts, 1, false);
    EXPECT_EQ(off.AverageCurrentDrift, 0);
    EXPECT_EQ(FormatInstantReportItem(IR_AverageCurrentSet, off, {}, false).Value, "N/A");
    EXPECT_EQ(FormatInstantReportItem(IR_AverageCurrentDrift, off, {}, false).Value, "N/A");
    EXPECT_FALSE(FormatInstantReportItem(IR_AverageCurrentDrift, off, {}, false).Available);

    // With currents but no current segment: 000 Deg and 0.0.
    const std::vector<SimulationPoint> none = {Segment(10, 0), SimulationPoint{}};
    // No current segment: the set reads "000 Deg" and the drift "0.0 Kts", unlike the "N/A" shown
    // when currents are off.
    const auto z = ComputeInstantReportTotals(none, 1, true);
    EXPECT_EQ(FormatInstantReportItem(IR_AverageCurrentSet, z, {}, true).Value, "000 Deg");
    EXPECT_EQ(FormatInstantReportItem(IR_AverageCurrentDrift, z, {}, true).Value, "0.0 Kts");
}

TEST(InstantReportTotals, CellsWithoutWavesOrSeaTemperatureAreLeftOutOfThoseMeans)
{
    std::vector<SimulationPoint> pts = {Segment(10, 0), Segment(10, 0), Segment(20, 0), SimulationPoint{}};
    for (auto& p : pts) p.WaveHeight = 4, p.SeaTemperature = 80;
    // The flag, not the 0, is what must exclude this 20-hour segment. Counting it would give (800
    // + 800 + 0) / 40 = 40 °F instead of 80.
    pts[2].SeaTemperature = 0;
    pts[2].NoScalarData = SD_SeaTemperature;
    const auto t = ComputeInstantReportTotals(pts, 1, true);
    EXPECT_NEAR(t.AverageSeaTemperature, 80, 1e-9);
    EXPECT_NEAR(t.AverageWaveHeight, 4, 1e-9);
    EXPECT_EQ(FormatInstantReportItem(IR_AverageSeaTemperature, t, {}, true).Value, "80.0 \u00B0F");

    // Not one segment with a sea temperature: "N/A", not 0.0 F.
    for (auto& p : pts) p.NoScalarData = SD_SeaTemperature | SD_WaveHeight;
    const auto none = ComputeInstantReportTotals(pts, 1, true);
    for (int item : {IR_AverageSeaTemperature, IR_AverageWaveHeight}) {
        const auto line = FormatInstantReportItem(item, none, {}, true);
        EXPECT_EQ(line.Value, "N/A") << item;
        EXPECT_FALSE(line.Available) << item;
    }
    // Wind speed has no flag here, so it still averages to 10 knots.
    EXPECT_EQ(FormatInstantReportItem(IR_AverageWindSpeed, none, {}, true).Value, "10.0 Kts");
}

TEST(InstantReportTotals, EmptyOrUnsailedListsGiveZeros)
{
    // An empty list, or points with no segment time, must give 0 rather than dividing by zero.
    EXPECT_EQ(ComputeInstantReportTotals({}, 1, true).AverageBoatSpeed, 0);
    const std::vector<SimulationPoint> unsailed = {SimulationPoint{}, SimulationPoint{}};
    const auto t = ComputeInstantReportTotals(unsailed, 1, true);
    EXPECT_EQ(t.AverageBoatSpeed, 0);
    EXPECT_EQ(FormatInstantReportItem(IR_AverageBoatSpeed, t, {}, true).Value, "0.0 Kts");
}

TEST(InstantReportLayout, OrderFollowsTheStoredNames)
{
    // The duplicate "Elapsed Time" and the unknown name are skipped. Unnamed items follow in index
    // order, still making all 15.
    const std::vector<std::string> names = {"Elapsed Time", "Percent Chance of Gales", "No Such Item",
                                            "Elapsed Time", "Great Circle Distance"};
    const auto order = InstantReportOrder(names);
    ASSERT_EQ(order.size(), 15u);
    EXPECT_EQ(order[0], IR_ElapsedTime);
    EXPECT_EQ(order[1], IR_PercentGales);
    EXPECT_EQ(order[2], IR_GreatCircleDistance);
    EXPECT_EQ(order[3], IR_DistanceTraveled);  // the rest in index order
    EXPECT_EQ(order[14], IR_PercentCalms);

    std::vector<std::string> all;
    for (int i = 0; i < InstantReportItemCount; ++i) all.push_back(InstantReportName(i));
    EXPECT_EQ(InstantReportOrder(all), DefaultOrder());
}

TEST(InstantReportLayout, CaptionsNamesAndClearing)
{
    // Captions can differ from stored names. InstantReportIndexOf matches names only, so the
    // caption text "Average Sea Temp" gives -1.
    struct Case {
        int index;
        const char* caption;
        const char* name;
    };
    const Case cases[] = {
        {IR_GreatCircleDistance, "Great Circle Distance:", "Great Circle Distance"},
        {IR_DistanceTraveled, "Distance Traveled:", "Distance Traveled"},
        {IR_BoatSpeedMadeGood, "Boat Speed Made Good:", "Boat Speed Made Good"},
        {IR_AverageSeaTemperature, "Average Sea Temp:", "Average Sea Temperature"},
        {IR_PercentCalms, "Average Percent Calms:", "Percent Chance of Calms"},
        {IR_PercentGales, "Average Percent Gales:", "Percent Chance of Gales"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(InstantReportCaption(c.index), c.caption);
        EXPECT_STREQ(InstantReportName(c.index), c.name);
        EXPECT_EQ(InstantReportIndexOf(c.name), c.index);
    }
    EXPECT_EQ(InstantReportIndexOf("Average Sea Temp"), -1);

    // Every cleared line is "N/A" and unavailable. Index 3 of the default order is the
    // elapsed-time item.
    const auto cleared = ClearedInstantReport(DefaultOrder());
    ASSERT_EQ(cleared.size(), 15u);
    for (const auto& line : cleared) {
        EXPECT_EQ(line.Value, "N/A");
        EXPECT_FALSE(line.Available);
    }
    EXPECT_EQ(cleared[3].Caption, "Elapsed Time:");
}

}  // namespace
}  // namespace tsr2
