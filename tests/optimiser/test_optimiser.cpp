// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The route optimiser on synthetic pilot charts (where the better route is known) and,
// for plausibility, on the program's real pilot charts when they have been built.
#include "climate/LandCheck.h"
#include "climate/RouteOptimiser.h"
#include "navigation/Geodesy.h"
#include "navigation/Units.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "tests/optimiser/OptimiserWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace tsr2 {
namespace {

using test::BandCell;
using test::ForceProfile;
using test::FunctionSource;
using test::LandCell;
using test::SeaCell;
using test::TestSettings;
using test::Waypoint;

constexpr int RGBColor(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Records what the engine tells the dialog; stops when asked to at generation `stopAt`.
class RecordingObserver : public OptimiserObserver {
public:
    OptimiserChoices choices;
    int stopAt = -1;  // ShouldStop() answers true on this call (1-based); 0 = at once
    int stopCalls = 0;
    std::vector<std::string> reference;
    bool referenceValid = false;
    std::vector<std::pair<std::string, std::string>> improvements;
    std::vector<int> progress;
    std::vector<int> generations;
    std::vector<float> bestAtGeneration;   // fitness list head at the start of each generation
    std::vector<bool> displayAtGeneration;

    OptimiserChoices Choices() override { return choices; }
    bool ShouldStop() override
    {
        ++stopCalls;
        return stopAt == 0 || stopCalls == stopAt;
    }
    void OnReference(const std::string& t1, const std::string& t2, bool valid) override
    {
        reference = {t1, t2};
        referenceValid = valid;
    }
    void OnBestImproved(const std::string& t1, const std::string& t2) override { improvements.emplace_back(t1, t2); }
    void OnProgress(int p) override { progress.push_back(p); }
    void OnGeneration(int g, const RouteOptimiser& o) override
    {
        generations.push_back(g);
        bestAtGeneration.push_back(o.FitnessList()[0].Fitness);
        displayAtGeneration.push_back(o.DisplayPopulation());
    }
};

OptimiserParameters Params(int n, int N, int iterations, std::optional<std::uint64_t> seed = 1)
{
    OptimiserParameters p;
    p.NewWaypoints = n;
    p.Population = N;
    p.Iterations = iterations;
    p.Seed = seed;
    return p;
}

std::vector<Gene> Copy(std::span<const Gene> s) { return {s.begin(), s.end()}; }

bool SameGenes(std::span<const Gene> a, std::span<const Gene> b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].Lat != b[i].Lat || a[i].Lon != b[i].Lon) return false;
    return true;
}

// A world of two bands (see BandCell) and one optimiser over it.
struct BandWorld {
    FunctionSource source{[](int, double, double lat) { return BandCell(lat); }};
    PassageSimulator sim{source};
    RouteOptimiser opt{sim};
    VesselProfile profile = ForceProfile();
    SimulationSettings settings = TestSettings();
    PassagePoint a = Waypoint(0, -40, 1), b = Waypoint(0, -30, 2);

    OptimiserOutcome Run(const OptimiserParameters& p, OptimiserObserver& obs)
    {
        return opt.Run(a, b, p, profile, settings, obs);
    }
};

// ------------------------------------------------------------------------------------
// Parameters, measures and the score

TEST(OptimiserParameters, NamesFormatsAndCodes)
{
    struct Case {
        int code;
        const char* name;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0, "Passage Time", 12.5f, "12.50 Days"},  {1, "Mean Wind Speed", 14.25f, "14.25 Knots"},
        {2, "Gales", 3, "3.00 %"},                  {3, "Wave Height", 6.1f, "6.10 Feet"},
        {4, "Sea Temperature", 77, "77.00 \u00B0F"},      {5, "Air Temperature", -3.5f, "-3.50 \u00B0F"},
        {7, "Atmospheric Pressure", 1015.2f, "1015.20 mb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(OptimisationParameterName(c.code), c.name);
        EXPECT_EQ(OptimisationParameterCode(c.name), c.code);
        EXPECT_TRUE(HasMeasure(c.code));
        EXPECT_EQ(FormatOptimisationValue(c.code, c.value), c.text);
    }
    EXPECT_EQ(OptimisationParameterCode("Pressure"), OP_Pressure);
    EXPECT_EQ(OptimisationParameterCode("Heavy Icing"), OP_HeavyIcing);
    EXPECT_EQ(OptimisationParameterCode("Barometer"), -1);
    EXPECT_STREQ(OptimisationParameterName(10), "");
    EXPECT_STREQ(OptimisationResultFormat(OP_DewPoint), "%f \u00B0F");
    EXPECT_STREQ(OptimisationResultFormat(OP_LightIcing), "%f %");
    // The simulation's point record has no dew point or icing: those codes count nothing.
    for (int code : {OP_DewPoint, OP_HeavyIcing, OP_LightIcing}) {
        EXPECT_FALSE(HasMeasure(code));
        EXPECT_EQ(FormatOptimisationValue(code, 0), "No Data");
    }
}

TEST(OptimiserParameters, FiguresInTheUsersUnits)
{
    UnitSettings metric;
    metric.SpeedUnits = 2;
    metric.WaveHeightUnits = 1;
    metric.TemperatureUnits = 1;
    metric.PressureUnits = 1;
    UnitSettings ms;
    ms.SpeedUnits = 1;
    struct Case {
        int code;
        float value;
        const UnitSettings& units;
        const char* text;
    };
    const UnitSettings plain;
    const Case cases[] = {
        {OP_PassageTime, 4.5f, metric, "4.50 Days"},     {OP_MeanWindSpeed, 10, metric, "18.52 km/h"},
        {OP_MeanWindSpeed, 10, ms, "5.14 m/s"},          {OP_MeanWindSpeed, 10, plain, "10.00 Knots"},
        {OP_WaveHeight, 10, metric, "3.05 Meters"},      {OP_WaveHeight, 10, plain, "10.00 Feet"},
        {OP_SeaTemperature, 212, metric, "100.00 \u00B0C"},    {OP_AirTemperature, 50, plain, "50.00 \u00B0F"},
        {OP_Pressure, 1013.25f, metric, "1013.25 hPa"},  {OP_Gales, 2.5f, metric, "2.50 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatOptimisationValue(c.code, c.value, c.units), c.text);
    }
}

TEST(OptimiserMeasures, TimeWeightedMeansLeaveOutTheLastPoint)
{
    std::vector<SimulationPoint> pts(3);
    pts[0].SegmentTime = 1;
    pts[0].WindSpeed = 10;
    pts[0].WaveHeight = 4;
    pts[0].Gales = 2;
    pts[0].Pressure = 1000;
    pts[0].SeaTemperature = 70;
    pts[0].AirTemperature = 60;
    pts[1].SegmentTime = 3;
    pts[1].WindSpeed = 20;
    pts[1].WaveHeight = 8;
    pts[1].Gales = 6;
    pts[1].Pressure = 1020;
    pts[1].SeaTemperature = 74;
    pts[1].AirTemperature = 64;
    pts[2].SegmentTime = 50;  // the last point has no segment
    pts[2].WindSpeed = 500;
    const LegMeasures m = MeasureLeg(pts);
    EXPECT_DOUBLE_EQ(m.PassageTime, 4);
    EXPECT_FLOAT_EQ(m.MeanWindSpeed, 17.5f);
    EXPECT_FLOAT_EQ(m.WaveHeight, 7);
    EXPECT_FLOAT_EQ(m.Gales, 5);
    EXPECT_FLOAT_EQ(m.Pressure, 1015);
    EXPECT_FLOAT_EQ(m.SeaTemperature, 73);
    EXPECT_FLOAT_EQ(m.AirTemperature, 63);
    EXPECT_FLOAT_EQ(MeasureValue(m, OP_PassageTime), 4);
    EXPECT_FLOAT_EQ(MeasureValue(m, OP_MeanWindSpeed), 17.5f);
    EXPECT_FLOAT_EQ(MeasureValue(m, 42), 0);
    // No time at all: means of zero rather than a division by zero.
    std::vector<SimulationPoint> still(2);
    EXPECT_EQ(MeasureLeg(still).WaveHeight, 0);
}

TEST(OptimiserMeasures, SegmentsWithoutAScalarAreLeftOutOfItsMean)
{
    std::vector<SimulationPoint> pts(4);
    for (auto& p : pts) {
        p.SegmentTime = 1;
        p.WindSpeed = 10;
        p.WaveHeight = 5;
        p.Pressure = 1010;
        p.SeaTemperature = 70;
        p.AirTemperature = 60;
    }
    // The middle segment's cells had no sea temperature and no pressure (stored as 0).
    pts[1].SeaTemperature = 0;
    pts[1].Pressure = 0;
    pts[1].NoScalarData = SD_SeaTemperature | SD_Pressure;
    const LegMeasures m = MeasureLeg(pts);
    EXPECT_DOUBLE_EQ(m.PassageTime, 3);
    EXPECT_FLOAT_EQ(m.SeaTemperature, 70);
    EXPECT_FLOAT_EQ(m.Pressure, 1010);
    EXPECT_FLOAT_EQ(m.AirTemperature, 60);
    EXPECT_FLOAT_EQ(m.WaveHeight, 5);
    // No segment with the value at all: 0, not a division by zero.
    for (auto& p : pts) p.NoScalarData = SD_AirTemperature;
    EXPECT_EQ(MeasureLeg(pts).AirTemperature, 0);
}

TEST(OptimiserScore, SliderAndDirections)
{
    // p1 = 5 days against a reference of 4 (w1 = 25); p2 = 3 ft against 6 (w2 = 100/6).
    const float w1 = 25, w2 = 100.0f / 6;
    struct Case {
        int slider;
        bool max1, max2;
        double expected;
    };
    const Case cases[] = {
        {0, false, false, 0.5 * 125 + 0.5 * 50},
        {-100, false, false, 125},   // parameter 2 has no influence
        {100, false, false, 50},     // parameter 1 has none
        {-100, true, false, -125},
        {100, false, true, -50},
        {50, false, false, 0.25 * 125 + 0.75 * 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        OptimiserChoices ch;
        ch.Slider = c.slider;
        ch.Maximize1 = c.max1;
        ch.Maximize2 = c.max2;
        EXPECT_NEAR(OptimiserFitness(5, 3, w1, w2, ch), c.expected, 1e-4);
    }
    // At the extremes the other value may be anything.
    OptimiserChoices left;
    left.Slider = -100;
    EXPECT_EQ(OptimiserFitness(5, 3, w1, w2, left), OptimiserFitness(5, 3000, w1, w2, left));
    OptimiserChoices right;
    right.Slider = 100;
    EXPECT_EQ(OptimiserFitness(5, 3, w1, w2, right), OptimiserFitness(500, 3, w1, w2, right));
}

// ------------------------------------------------------------------------------------
// Reference leg and normalisation

TEST(OptimiserRun, ReferenceLegScoresOneHundredAndSetsTheLabels)
{
    BandWorld w;
    RecordingObserver obs;
    ASSERT_EQ(w.Run(Params(3, 10, 0), obs), OptimiserOutcome::Finished);
    ASSERT_TRUE(obs.referenceValid);
    // 600 NM at 5 knots; the whole leg lies south of the line.
    EXPECT_NEAR(w.opt.ReferenceValue1(), 5.0, 1e-3);
    EXPECT_FLOAT_EQ(w.opt.ReferenceValue2(), 4);
    EXPECT_EQ(obs.reference, (std::vector<std::string>{"5.00 Days", "4.00 Feet"}));
    EXPECT_NEAR(OptimiserFitness(w.opt.ReferenceValue1(), w.opt.ReferenceValue2(), w.opt.Normalisation1(),
                                 w.opt.Normalisation2(), obs.choices),
                100, 1e-3);
    // Gales are 0 south of the line: the factor is 99999, not a division by zero.
    obs.choices.Parameter2 = OP_Gales;
    w.Run(Params(3, 10, 0), obs);
    EXPECT_EQ(w.opt.Normalisation2(), ZeroReferenceFactor);
    EXPECT_EQ(obs.reference[1], "0.00 %");
}

TEST(OptimiserRun, NegativeReferenceKeepsTheDirection)
{
    // Air at -10 F everywhere south of 50 N, colder further north; minimising the air
    // temperature must still prefer the colder route.
    FunctionSource source([](int, double, double lat) {
        PilotChartCell c = SeaCell(0, 14);
        c.AirTemperature = static_cast<std::int16_t>(lat >= 61 ? -3000 : -1000);
        return c;
    });
    PassageSimulator sim(source);
    RouteOptimiser opt(sim);
    RecordingObserver obs;
    obs.choices.Parameter1 = OP_AirTemperature;
    obs.choices.Slider = -100;
    ASSERT_EQ(opt.Run(Waypoint(60, -30), Waypoint(60, -20), Params(3, 10, 10, 5), ForceProfile(), TestSettings(),
                      obs),
              OptimiserOutcome::Finished);
    EXPECT_FLOAT_EQ(opt.ReferenceValue1(), -10);
    EXPECT_GT(opt.Normalisation1(), 0);
    EXPECT_LT(opt.BestValue1(), -10);  // found colder air
}

TEST(OptimiserRun, InvalidReferenceLegStillRuns)
{
    // Land on the straight leg only: the reference fails, routes around it are valid.
    FunctionSource source([](int, double lon, double lat) {
        if (lat > -1 && lat < 1 && lon > -36 && lon < -34) return LandCell();
        return BandCell(lat);
    });
    PassageSimulator sim(source);
    RouteOptimiser opt(sim);
    RecordingObserver obs;
    ASSERT_EQ(opt.Run(Waypoint(0, -40), Waypoint(0, -30), Params(3, 10, 5), ForceProfile(), TestSettings(), obs),
              OptimiserOutcome::Finished);
    EXPECT_FALSE(obs.referenceValid);
    EXPECT_EQ(obs.reference, (std::vector<std::string>{"Invalid", "Invalid"}));
    EXPECT_FALSE(opt.ReferenceValid());
    // Percentages come from the first route that could be sailed.
    EXPECT_GT(opt.Normalisation1(), 0);
    EXPECT_FALSE(obs.improvements.empty());
    EXPECT_TRUE(opt.Score(0).Valid);
}

// ------------------------------------------------------------------------------------
// Initial population

TEST(OptimiserPopulation, OddPopulationRaisedEllipsePairsAndGreatCircle)
{
    BandWorld w;
    RecordingObserver obs;
    w.Run(Params(4, 5, 0), obs);
    ASSERT_EQ(w.opt.PopulationSize(), 6);
    ASSERT_EQ(w.opt.GenesPerCandidate(), 6);
    EXPECT_EQ(w.opt.Evaluations(), 6 + 1);
    for (int i = 0; i < 6; ++i) {
        const auto c = w.opt.Candidate(i);
        EXPECT_EQ(c.front().Lat, 0);
        EXPECT_EQ(c.front().Lon, -40);
        EXPECT_EQ(c.back().Lat, 0);
        EXPECT_EQ(c.back().Lon, -30);
    }
    // Along the equator the pairs (s, 5 - s) mirror each other, widest first.
    double previous = 1e9;
    for (int s = 0; s < 3; ++s) {
        const auto up = w.opt.Candidate(s), low = w.opt.Candidate(5 - s);
        for (int k = 1; k <= 4 && s < 2; ++k) {  // candidate 3 is the great circle (below)
            EXPECT_NEAR(up[static_cast<std::size_t>(k)].Lon, low[static_cast<std::size_t>(k)].Lon, 1e-4);
            EXPECT_NEAR(up[static_cast<std::size_t>(k)].Lat, -low[static_cast<std::size_t>(k)].Lat, 1e-4);
        }
        const double width = std::fabs(up[3].Lat);
        EXPECT_LT(width, previous);
        previous = width;
    }
    // Gene spacing 2a/(n+2) along the axis, starting at A: 10 degrees / 6 apart.
    EXPECT_NEAR(w.opt.Candidate(0)[1].Lon, -40 + 10.0 / 6, 1e-4);
    EXPECT_NEAR(w.opt.Candidate(0)[4].Lon, -40 + 4 * 10.0 / 6, 1e-4);
    // The widest ellipse reaches 0.7 a = 3.5 degrees at the centre of the leg.
    EXPECT_NEAR(w.opt.Candidate(0)[3].Lat, 3.5, 1e-4);
    EXPECT_NEAR(w.opt.Candidate(0)[2].Lat, 3.5 * std::sqrt(1 - (1.0 / 3) * (1.0 / 3)), 1e-4);
    // Candidate 3 (N/2) follows the great circle in five equal steps.
    const auto gc = w.opt.Candidate(3);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_NEAR(gc[static_cast<std::size_t>(k)].Lat, 0, 1e-4);
        EXPECT_NEAR(gc[static_cast<std::size_t>(k)].Lon, -40 + 2.0 * k, 1e-3);
    }
}

TEST(OptimiserPopulation, AntimeridianLegIsTwoDegreesWide)
{
    FunctionSource source([](int, double, double lat) { return BandCell(lat, 30); });
    PassageSimulator sim(source);
    RouteOptimiser opt(sim);
    RecordingObserver obs;
    ASSERT_EQ(opt.Run(Waypoint(20, 179), Waypoint(20, -179), Params(5, 10, 3), ForceProfile(), TestSettings(), obs),
              OptimiserOutcome::Finished);
    EXPECT_TRUE(obs.referenceValid);
    EXPECT_NEAR(opt.ReferenceValue1(), 112.7 / 5 / 24, 0.01);  // 2 degrees of longitude at 20 N, at 5 knots
    for (int i = 0; i < opt.PopulationSize(); ++i)
        for (const Gene& g : opt.Candidate(i)) {
            EXPECT_LE(std::fabs(g.Lon), 180);
            EXPECT_GE(std::fabs(g.Lon), 178.9) << "candidate " << i;  // never the long way round
        }
    for (int i = 0; i < opt.PopulationSize(); ++i) EXPECT_TRUE(opt.Score(i).Valid);
}

TEST(OptimiserPopulation, NorthSouthLegBuildsFromTheSouthEnd)
{
    FunctionSource source([](int, double, double lat) { return BandCell(lat, 50); });
    PassageSimulator sim(source);
    RouteOptimiser opt(sim);
    RecordingObserver obs;
    // Due south: the ellipse axis points north, so genes run from B's end towards A's.
    opt.Run(Waypoint(10, -30), Waypoint(0, -30), Params(3, 6, 0), ForceProfile(), TestSettings(), obs);
    const auto c = opt.Candidate(0);
    EXPECT_EQ(c[0].Lat, 10);  // ends reset to A and B
    EXPECT_EQ(c[4].Lat, 0);
    EXPECT_NEAR(c[1].Lat, 0 + 10.0 / 5, 1e-3);
    EXPECT_NEAR(c[3].Lat, 0 + 3 * 10.0 / 5, 1e-3);
    EXPECT_LT(c[1].Lat, c[3].Lat);
    // Upper and lower halves lie on either side of the meridian.
    EXPECT_NEAR(c[2].Lon - -30, -(opt.Candidate(5)[2].Lon - -30), 1e-4);
    EXPECT_GT(std::fabs(c[2].Lon - -30), 1);
    // The great-circle candidate runs due south from A in equal steps.
    const auto gc = opt.Candidate(3);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_NEAR(gc[static_cast<std::size_t>(k)].Lon, -30, 1e-4);
        EXPECT_NEAR(gc[static_cast<std::size_t>(k)].Lat, 10 - 2.5 * k, 1e-3);
    }
}

TEST(OptimiserPopulation, HighLatitudePointsClampedAtSeventyFive)
{
    FunctionSource source([](int, double, double lat) { return BandCell(lat, 90); });
    PassageSimulator sim(source);
    RouteOptimiser opt(sim);
    RecordingObserver obs;
    opt.Run(Waypoint(72, -20), Waypoint(72, 20), Params(5, 10, 0), ForceProfile(), TestSettings(), obs);
    int clamped = 0;
    for (int i = 0; i < opt.PopulationSize(); ++i)
        for (int k = 1; k <= 5; ++k) {
            const double lat = opt.Candidate(i)[static_cast<std::size_t>(k)].Lat;
            EXPECT_LE(lat, 75);
            clamped += lat == 75 ? 1 : 0;
        }
    EXPECT_GT(clamped, 0);
}

// ------------------------------------------------------------------------------------
// Breeding

TEST(OptimiserBreeding, SurvivorsAreTheBestInRankOrder)
{
    // Survivors = N - 2 * pairs, pairs = (N * 0.45 rounded down to even) / 2.
    const std::pair<int, int> cases[] = {{5, 4}, {10, 6}, {20, 12}, {40, 22}, {50, 28}};
    for (const auto& [requested, survivors] : cases) {
        SCOPED_TRACE(requested);
        BandWorld w;
        RecordingObserver obs;
        w.Run(Params(3, requested, 0), obs);
        const int N = w.opt.PopulationSize();
        std::vector<std::vector<Gene>> before;
        for (int i = 0; i < N; ++i) before.push_back(Copy(w.opt.Candidate(i)));
        const std::vector<FitnessEntry> ranking(w.opt.FitnessList().begin(), w.opt.FitnessList().end());
        for (std::size_t j = 1; j < ranking.size(); ++j) EXPECT_LE(ranking[j - 1].Fitness, ranking[j].Fitness);
        w.opt.Breed();
        for (int j = 0; j < survivors; ++j)
            EXPECT_TRUE(SameGenes(w.opt.Candidate(j), before[static_cast<std::size_t>(ranking[j].Index)])) << j;
        // After selection the list holds the rank weights N .. 1.
        for (int j = 0; j < N; ++j) EXPECT_EQ(w.opt.FitnessList()[static_cast<std::size_t>(j)].Fitness, N - j);
    }
}

TEST(OptimiserBreeding, ChildrenCombineTheirParentsAtOneCut)
{
    BandWorld w;
    RecordingObserver obs;
    w.Run(Params(6, 10, 0, 11), obs);
    w.opt.Breed();
    const int N = w.opt.PopulationSize();
    std::vector<std::vector<Gene>> ranked;
    for (int i = 0; i < 6; ++i) ranked.push_back(Copy(w.opt.Candidate(i)));
    // Every child's genes come from survivors, switching parent at most once.
    for (int c = 6; c < N; ++c) {
        const auto child = w.opt.Candidate(c);
        bool explained = false;
        for (const auto& p : ranked)
            for (const auto& q : ranked)
                for (std::size_t cut = 1; cut <= 6 && !explained; ++cut) {
                    bool ok = true;
                    for (std::size_t k = 0; k < child.size() && ok; ++k) {
                        const Gene& g = (k < cut ? p : q)[k];
                        ok = g.Lat == child[k].Lat && g.Lon == child[k].Lon;
                    }
                    explained = ok;
                }
        EXPECT_TRUE(explained) << "child " << c;
    }
}

TEST(OptimiserBreeding, OneNewWaypointChildrenAreCopies)
{
    BandWorld w;
    RecordingObserver obs;
    w.Run(Params(1, 10, 0, 3), obs);
    std::vector<std::vector<Gene>> before;
    for (int i = 0; i < 10; ++i) before.push_back(Copy(w.opt.Candidate(i)));
    w.opt.Breed();
    for (int c = 0; c < 10; ++c) {
        bool copy = false;
        for (const auto& b : before) copy = copy || SameGenes(w.opt.Candidate(c), b);
        EXPECT_TRUE(copy) << "candidate " << c;
    }
}

TEST(OptimiserBreeding, MutationSparesCandidateZeroAndTheEnds)
{
    BandWorld w;
    RecordingObserver obs;
    w.Run(Params(4, 10, 0, 9), obs);
    std::vector<std::vector<Gene>> before;
    for (int i = 0; i < 10; ++i) before.push_back(Copy(w.opt.Candidate(i)));
    w.opt.Mutate();
    EXPECT_TRUE(SameGenes(w.opt.Candidate(0), before[0]));
    const double amplitude = 10 * 0.01;  // larger extent 10 degrees, scale 0.01
    for (int i = 1; i < 10; ++i) {
        const auto c = w.opt.Candidate(i);
        EXPECT_EQ(c.front().Lon, -40);
        EXPECT_EQ(c.back().Lon, -30);
        for (int k = 1; k <= 4; ++k) {
            const Gene& g = c[static_cast<std::size_t>(k)];
            const Gene& o = before[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
            EXPECT_NE(g.Lat, o.Lat);
            EXPECT_LE(std::fabs(g.Lat - o.Lat), amplitude);
            EXPECT_LE(std::fabs(g.Lon - o.Lon), amplitude);
        }
    }
}

TEST(OptimiserBreeding, PointsPushedOffTheGlobeAreInvalidNotFatal)
{
    BandWorld w;
    RecordingObserver obs;
    w.Run(Params(2, 4, 0), obs);
    const std::vector<Gene> route = {{0, -40}, {91, -35}, {0, -32}, {0, -30}};
    const CandidateScore s = w.opt.Evaluate(route, obs);
    EXPECT_FALSE(s.Valid);
    EXPECT_EQ(s.Fitness, InvalidScore);
}

// ------------------------------------------------------------------------------------
// The run

TEST(OptimiserRun, BestSurvivesEveryGenerationAndIsWrittenBack)
{
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        BandWorld initial;
        RecordingObserver first;
        first.choices.Slider = -100;
        initial.Run(Params(4, 12, 0), first);
        const double bestInitial = initial.opt.FitnessList()[0].Fitness;

        BandWorld w;
        RecordingObserver obs;
        obs.choices.Slider = -100;  // time only
        ASSERT_EQ(w.Run(Params(4, 12, 15, seed), obs), OptimiserOutcome::Finished);
        EXPECT_EQ(w.opt.GenerationsDone(), 15);
        EXPECT_EQ(w.opt.Evaluations(), 12 * 16 + 1);
        ASSERT_EQ(obs.bestAtGeneration.size(), 15u);
        EXPECT_FLOAT_EQ(obs.bestAtGeneration[0], static_cast<float>(bestInitial));
        for (std::size_t g = 1; g < obs.bestAtGeneration.size(); ++g)
            EXPECT_LE(obs.bestAtGeneration[g], obs.bestAtGeneration[g - 1]);
        // Candidate 0, re-evaluated unmutated in the last pass, is never worse.
        EXPECT_TRUE(w.opt.Score(0).Valid);
        EXPECT_LE(w.opt.Score(0).Fitness, bestInitial);
        EXPECT_LE(w.opt.BestSoFar(), w.opt.Score(0).Fitness);
        // The fast band lies north of the line: the route found is faster than the leg.
        EXPECT_LT(w.opt.Score(0).Value1, w.opt.ReferenceValue1());
        EXPECT_EQ(w.opt.Result().size(), 4u);
        // Progress once per generation, display flag set at each generation's start.
        EXPECT_EQ(obs.progress.front(), 6);  // 100 * 1 / 15
        EXPECT_EQ(obs.progress.back(), 100);
        for (bool d : obs.displayAtGeneration) EXPECT_TRUE(d);
    }
}

TEST(OptimiserRun, SameSeedSameRun)
{
    BandWorld w1, w2;
    RecordingObserver o1, o2;
    w1.Run(Params(5, 10, 8, 77), o1);
    w2.Run(Params(5, 10, 8, 77), o2);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(SameGenes(w1.opt.Candidate(i), w2.opt.Candidate(i)));
    EXPECT_EQ(w1.opt.BestSoFar(), w2.opt.BestSoFar());
    // Without a seed the clock decides; the run still works.
    BandWorld w3;
    RecordingObserver o3;
    EXPECT_EQ(w3.Run(Params(5, 10, 3, std::nullopt), o3), OptimiserOutcome::Finished);
    EXPECT_TRUE(w3.opt.Score(0).Valid);
}

TEST(OptimiserRun, SliderExtremesPickTheQuantity)
{
    // Time favours the windy north band, wave height the calm south.
    BandWorld fast, smooth;
    RecordingObserver of, os;
    of.choices.Slider = -100;
    os.choices.Slider = 100;
    fast.Run(Params(3, 20, 20, 5), of);
    smooth.Run(Params(3, 20, 20, 5), os);
    EXPECT_LT(fast.opt.Score(0).Value1, smooth.opt.Score(0).Value1);
    EXPECT_GT(fast.opt.Score(0).Value2, smooth.opt.Score(0).Value2);
    EXPECT_FLOAT_EQ(smooth.opt.Score(0).Value2, 4);  // all south of the line
    double north = 0;
    for (const Gene& g : fast.opt.Result()) north = std::max(north, g.Lat);
    EXPECT_GE(north, 1);

    // At -100 parameter 2 has no influence: another second quantity gives the same run.
    BandWorld other;
    RecordingObserver oo;
    oo.choices.Slider = -100;
    oo.choices.Parameter2 = OP_SeaTemperature;
    other.Run(Params(3, 20, 20, 5), oo);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(SameGenes(fast.opt.Candidate(i), other.opt.Candidate(i)));
    // Maximising the waves at +100 heads north again.
    BandWorld rough;
    RecordingObserver orr;
    orr.choices.Slider = 100;
    orr.choices.Maximize2 = true;
    rough.Run(Params(3, 20, 20, 5), orr);
    EXPECT_GT(rough.opt.BestValue2(), 8);
}

TEST(OptimiserRun, AllInvalidPopulationKeepsOrderAndOffersCandidateZero)
{
    FunctionSource source([](int, double, double) { return LandCell(); });
    PassageSimulator sim(source);
    RouteOptimiser opt(sim);
    RecordingObserver obs;
    ASSERT_EQ(opt.Run(Waypoint(0, -40), Waypoint(0, -30), Params(3, 8, 4), ForceProfile(), TestSettings(), obs),
              OptimiserOutcome::Finished);
    EXPECT_FALSE(obs.referenceValid);
    EXPECT_TRUE(obs.improvements.empty());
    EXPECT_EQ(opt.BestSoFar(), InvalidScore);
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(opt.FitnessList()[static_cast<std::size_t>(j)].Index, j);
        EXPECT_EQ(opt.FitnessList()[static_cast<std::size_t>(j)].Fitness, static_cast<float>(InvalidScore));
        EXPECT_FALSE(opt.Score(j).Valid);
    }
    EXPECT_EQ(opt.Result().size(), 3u);
}

TEST(OptimiserRun, StopBeforeTheFirstGenerationOffersTheWidestUpperHalf)
{
    BandWorld plain;
    RecordingObserver p;
    plain.Run(Params(4, 10, 0), p);

    BandWorld w;
    RecordingObserver obs;
    obs.stopAt = 0;
    ASSERT_EQ(w.Run(Params(4, 10, 50), obs), OptimiserOutcome::Stopped);
    EXPECT_EQ(w.opt.GenerationsDone(), 0);
    EXPECT_EQ(w.opt.Evaluations(), 11);
    EXPECT_TRUE(obs.generations.empty());
    EXPECT_TRUE(obs.progress.empty());
    EXPECT_TRUE(SameGenes(w.opt.Candidate(0), plain.opt.Candidate(0)));
    EXPECT_NEAR(w.opt.Result()[1].Lat, 0.7 * 5 * std::sqrt(1 - (1.0 / 3) * (1.0 / 3)), 1e-4);
}

TEST(OptimiserRun, StopDuringARunEndsAtTheNextGeneration)
{
    BandWorld w;
    RecordingObserver obs;
    obs.stopAt = 3;  // asked at the start of generation 3
    ASSERT_EQ(w.Run(Params(3, 10, 20, 8), obs), OptimiserOutcome::Stopped);
    EXPECT_EQ(w.opt.GenerationsDone(), 2);
    EXPECT_EQ(w.opt.Evaluations(), 10 * 3 + 1);
    EXPECT_EQ(obs.generations, (std::vector<int>{1, 2}));
    EXPECT_TRUE(w.opt.Score(0).Valid);
}

TEST(OptimiserRun, RefusesCoincidentEndsAndBadParameters)
{
    BandWorld w;
    RecordingObserver obs;
    w.a = Waypoint(0, -40, 3);
    w.b = Waypoint(0, -40, 4);
    EXPECT_EQ(w.Run(Params(3, 10, 5), obs), OptimiserOutcome::Refused);
    EXPECT_EQ(w.opt.Message(), CoincidentWaypointsMessage(3));
    EXPECT_EQ(w.opt.Evaluations(), 0);
    w.b = Waypoint(0, -30, 4);
    EXPECT_EQ(w.Run(Params(0, 10, 5), obs), OptimiserOutcome::Refused);
    EXPECT_EQ(w.Run(Params(21, 10, 5), obs), OptimiserOutcome::Refused);
    EXPECT_EQ(w.Run(Params(3, 0, 5), obs), OptimiserOutcome::Refused);
    EXPECT_EQ(w.Run(Params(3, 1, 2), obs), OptimiserOutcome::Finished);  // raised to 2; no children
    EXPECT_EQ(w.opt.PopulationSize(), 2);
}

TEST(OptimiserRun, DepartureDateSetsTheMonth)
{
    BandWorld w;
    RecordingObserver obs;
    w.a.DateType = DT_Departure;
    w.a.Date = EncodeDate(2025, 7, 14) + 0.5;
    w.settings.Month = 2;
    w.Run(Params(2, 4, 1), obs);
    EXPECT_EQ(w.source.lastMonth, 7);
    w.a.DateType = DT_None;
    w.Run(Params(2, 4, 1), obs);
    EXPECT_EQ(w.source.lastMonth, 2);
}

// ------------------------------------------------------------------------------------
// Helpers for the map and the dialog

TEST(OptimiserDisplay, PopulationDrawnWorstFirstBestLastAndLightened)
{
    EXPECT_EQ(LightenedColor(0x000000), 0x646464);
    EXPECT_EQ(LightenedColor(RGBColor(200, 155, 156)), RGBColor(200, 255, 156));
    EXPECT_EQ(LightenedColor(RGBColor(255, 0, 100)), RGBColor(255, 100, 200));

    BandWorld w;
    RecordingObserver obs;
    w.Run(Params(2, 4, 0), obs);
    struct Line {
        Gene from, to;
        int color, pen;
    };
    std::vector<Line> lines;
    DrawPopulation(w.opt, RGBColor(0, 0, 255),
                   [&](const Gene& f, const Gene& t, int c, int p) { lines.push_back({f, t, c, p}); });
    ASSERT_EQ(lines.size(), 4u * 3u);
    EXPECT_EQ(lines.front().from.Lat, w.opt.Candidate(3)[0].Lat);
    EXPECT_EQ(lines.front().to.Lat, w.opt.Candidate(3)[1].Lat);
    EXPECT_EQ(lines.front().pen, 1);
    EXPECT_EQ(lines.front().color, RGBColor(0, 0, 255));
    EXPECT_EQ(lines.back().to.Lon, -30);
    EXPECT_EQ(lines.back().pen, 3);
    EXPECT_EQ(lines.back().color, RGBColor(100, 100, 255));
    EXPECT_EQ(lines[lines.size() - 3].from.Lat, w.opt.Candidate(0)[0].Lat);
}

TEST(OptimiserWriteBack, NewWaypointsInGeneOrderBetweenTheLegsEnds)
{
    BandWorld w;
    RecordingObserver obs;
    w.Run(Params(3, 6, 2, 4), obs);
    const std::vector<Gene> result = Copy(w.opt.Result());

    PassageWorkspace ws;
    ws.NewPassage();
    ws.AddWaypoint(5, -50);
    ws.AddWaypoint(0, -40);
    ws.AddWaypoint(0, -30);
    ws.AddWaypoint(5, -20);
    ASSERT_TRUE(InsertOptimisedWaypoints(ws, 2, result));
    const PassageData& p = *ws.Active();
    ASSERT_EQ(p.Waypoints.size(), 7u);
    EXPECT_EQ(p.Count, 7);
    EXPECT_EQ(p.Waypoints[1].Lon, -40);
    for (std::size_t k = 0; k < 3; ++k) {
        const PassagePoint& r = p.Waypoints[2 + k];
        EXPECT_EQ(r.WPNum, static_cast<int>(3 + k));
        EXPECT_EQ(r.Lat, MapUnitsToDegrees(DegreesToMapUnits(result[k].Lat)));
        EXPECT_EQ(r.Lon, MapUnitsToDegrees(DegreesToMapUnits(result[k].Lon)));
        EXPECT_NEAR(r.Lat, result[k].Lat, 1e-6);
    }
    EXPECT_EQ(p.Waypoints[5].Lon, -30);
    EXPECT_EQ(p.Waypoints[5].WPNum, 6);
    EXPECT_EQ(p.Waypoints[6].WPNum, 7);
    // No waypoint after the leg: nothing is inserted.
    EXPECT_FALSE(InsertOptimisedWaypoints(ws, 7, result));
    EXPECT_EQ(ws.Active()->Waypoints.size(), 7u);
}

// ------------------------------------------------------------------------------------
// What a run offers: never a route that scores worse than the leg as it is

TEST(OptimiserOffer, NothingWorseThanTheUnoptimisedLegIsOffered)
{
    struct Case {
        const char* name;
        int slider;
        int iterations;
        bool better;  // known in advance in the band world
    };
    // On the equator the leg is already as smooth as any route: all weight on the wave
    // height leaves nothing better (every route scores 100 or more), whatever the run.
    // All weight on the time: the fast band north of 1 N beats the leg.
    const Case cases[] = {
        {"waves only, no generations", 100, 0, false},
        {"waves only", 100, 4, false},
        {"time only", -100, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BandWorld w;
        RecordingObserver obs;
        obs.choices.Slider = c.slider;
        ASSERT_EQ(w.Run(Params(3, 6, c.iterations, 2), obs), OptimiserOutcome::Finished);
        EXPECT_NEAR(w.opt.ReferenceScore(), 100, 1e-3);
        EXPECT_EQ(w.opt.FoundBetterRoute(), c.better);
        if (!c.better) {
            EXPECT_TRUE(w.opt.Offered().empty());
            EXPECT_GE(w.opt.OfferedScore(), w.opt.ReferenceScore());
            // Candidate 0 of the first generation is the widest ellipse, far worse.
            continue;
        }
        ASSERT_EQ(w.opt.Offered().size(), 3u);
        EXPECT_LT(w.opt.OfferedScore(), w.opt.ReferenceScore());
        // The offered figures are those of the offered route sailed again.
        LegMeasures again;
        ASSERT_TRUE(w.opt.Simulate(w.opt.BestRoute(), again));
        EXPECT_EQ(again.PassageTime, w.opt.OfferedMeasures().PassageTime);
        EXPECT_EQ(again.WaveHeight, w.opt.OfferedMeasures().WaveHeight);
        EXPECT_EQ(w.opt.BestRoute().front().Lon, -40);
        EXPECT_EQ(w.opt.BestRoute().back().Lon, -30);
    }
}

TEST(OptimiserOffer, StoppedRunOffersOnlyABetterRoute)
{
    BandWorld w;
    RecordingObserver obs;
    obs.choices.Slider = 100;
    obs.stopAt = 0;  // before the first generation: only the initial population was sailed
    ASSERT_EQ(w.Run(Params(2, 10, 5, 3), obs), OptimiserOutcome::Stopped);
    EXPECT_FALSE(w.opt.FoundBetterRoute());
    EXPECT_TRUE(w.opt.Offered().empty());
}

// ------------------------------------------------------------------------------------
// A leg later in a dated passage is sailed when the passage reaches it

// January: 14 kn everywhere (5 knots for the force profile), 2 ft seas. Later months: the
// band world, fast north of 1 N. The month decides the result.
class MonthlySource final : public CellSource {
public:
    const PilotChartCell& Read(int, int month, double lon, double lat) override
    {
        (void)lon;
        if (month == 1) {
            cell_ = SeaCell(0, 14);
            cell_.WaveHeight = 200;
        } else {
            cell_ = BandCell(lat);
        }
        return cell_;
    }

private:
    PilotChartCell cell_{};
};

// The leg of records [first, last] in the simulator's point list, as the optimiser measures it.
LegMeasures MeasurePassageLeg(const PassageSimulator& sim, std::size_t first, std::size_t last)
{
    std::vector<std::size_t> passagePoints;
    for (std::size_t i = 0; i < sim.Count(); ++i)
        if (sim.Points()[i].Kind == PK_Passage) passagePoints.push_back(i);
    EXPECT_GT(passagePoints.size(), last);
    const auto& pts = sim.Points();
    return MeasureLeg(std::span<const SimulationPoint>(pts).subspan(
        passagePoints[first], passagePoints[last] - passagePoints[first] + 1));
}

TEST(OptimiserDatedPassage, LaterLegSailedWhenThePassageReachesIt)
{
    MonthlySource source;
    PassageSimulator sim(source);
    RouteOptimiser opt(sim);
    const SimulationSettings settings = TestSettings(1);  // the main window shows January
    PassageData passage;
    passage.Profile = ForceProfile();
    passage.Waypoints = {Waypoint(0, -50, 1), Waypoint(0, -40, 2), Waypoint(0, -30, 3)};
    // Leaves 20 January; 600 NM at 5 knots reach waypoint 2 on 25 January, which holds
    // the boat 10 days: the leg from it starts on 4 February. Its first segment is still
    // read in January (the month in force on arrival), the rest in February.
    passage.Waypoints[0].DateType = DT_Departure;
    passage.Waypoints[0].Date = EncodeDate(2025, 1, 20);
    passage.Waypoints[1].DateType = DT_DelayTime;
    passage.Waypoints[1].Time = 10;
    passage.SyncCount();

    std::string error;
    const auto timing = PassageTimingAt(passage, 1, sim, settings, error);
    ASSERT_TRUE(timing) << error;
    EXPECT_EQ(timing->Month, 1);
    EXPECT_NEAR(timing->Left, EncodeDate(2025, 2, 4), 1e-6);
    // The first record, a passage without a date: nothing to set.
    EXPECT_FALSE(PassageTimingAt(passage, 0, sim, settings, error));
    PassageData undated = passage;
    undated.Waypoints[0].DateType = DT_None;
    EXPECT_FALSE(PassageTimingAt(undated, 1, sim, settings, error));
    EXPECT_TRUE(error.empty());

    ASSERT_TRUE(sim.SimulatePassage(passage, settings).empty());
    const LegMeasures before = MeasurePassageLeg(sim, 1, 2);

    RecordingObserver obs;
    obs.choices.Slider = -100;  // time only
    OptimiserParameters params = Params(2, 10, 5, 7);
    params.Timing = timing;
    ASSERT_EQ(opt.Run(passage.Waypoints[1], passage.Waypoints[2], params, passage.Profile, settings, obs),
              OptimiserOutcome::Finished);
    // The unoptimised leg as the passage sails it, not in January throughout.
    EXPECT_NEAR(opt.ReferenceMeasures().PassageTime, before.PassageTime, 1e-9);
    EXPECT_FLOAT_EQ(opt.ReferenceMeasures().WaveHeight, before.WaveHeight);
    EXPECT_GT(before.WaveHeight, 2.5f);  // mostly February seas
    ASSERT_TRUE(opt.FoundBetterRoute());

    // Written into the passage, the leg sails in the time the optimiser showed.
    PassageWorkspace ws;
    ws.AddPassage(std::make_unique<PassageData>(passage));
    ASSERT_TRUE(InsertOptimisedWaypoints(ws, 2, opt.Offered()));
    ASSERT_TRUE(sim.SimulatePassage(*ws.Active(), settings).empty());
    const LegMeasures after = MeasurePassageLeg(sim, 1, 4);
    // Positions pass through the map's unit (1/5,400,000 degree) on the way in.
    EXPECT_NEAR(after.PassageTime, opt.OfferedMeasures().PassageTime, 1e-6);
    EXPECT_NEAR(after.WaveHeight, opt.OfferedMeasures().WaveHeight, 1e-4);
    EXPECT_LT(after.PassageTime, before.PassageTime);
}

TEST(OptimiserDatedPassage, PassageThatCannotReachTheLegIsReported)
{
    FunctionSource source{[](int, double lon, double lat) { return lon < -45 ? LandCell() : BandCell(lat); }};
    PassageSimulator sim(source);
    PassageData passage;
    passage.Profile = ForceProfile();
    passage.Waypoints = {Waypoint(0, -50, 1), Waypoint(0, -40, 2), Waypoint(0, -30, 3)};
    passage.Waypoints[0].DateType = DT_Departure;
    passage.Waypoints[0].Date = EncodeDate(2025, 1, 20);
    passage.SyncCount();
    std::string error;
    EXPECT_FALSE(PassageTimingAt(passage, 1, sim, TestSettings(1), error));
    EXPECT_NE(error.find("as far as waypoint 2"), std::string::npos) << error;
}

// ------------------------------------------------------------------------------------
// Real pilot charts, when built

TEST(OptimiserRealData, TradeWindLegIsPlausible)
{
    const std::string folder = std::string(TSR2_SHARE_DIR) + "/Pilot Chart Data/";
    if (!std::filesystem::exists(folder + "0101.pch")) GTEST_SKIP() << "pilot charts not built";
    auto source = MakePilotChartSource(folder);
    PassageSimulator sim(*source);
    RouteOptimiser opt(sim);
    RecordingObserver obs;
    VesselProfile profile;
    SetDefaultVesselProfile(profile);
    SimulationSettings s = TestSettings(1);
    s.UseCurrents = true;
    // Cape Verde to Barbados in January, about 2,000 NM of trade winds.
    ASSERT_EQ(opt.Run(Waypoint(16.9, -25.0), Waypoint(13.1, -59.6), Params(5, 20, 10, 42), profile, s, obs),
              OptimiserOutcome::Finished);
    ASSERT_TRUE(opt.ReferenceValid());
    EXPECT_GT(opt.ReferenceValue1(), 8);   // days at a cruising boat's speed
    EXPECT_LT(opt.ReferenceValue1(), 25);
    EXPECT_GT(opt.ReferenceValue2(), 3);   // feet of trade-wind sea
    EXPECT_LT(opt.ReferenceValue2(), 15);
    EXPECT_TRUE(opt.Score(0).Valid);
    EXPECT_LT(opt.BestSoFar(), 103);
    for (const Gene& g : opt.Result()) {
        EXPECT_GT(g.Lat, 0);
        EXPECT_LT(g.Lat, 35);
        EXPECT_GT(g.Lon, -62);
        EXPECT_LT(g.Lon, -22);
    }
}

TEST(OptimiserRealData, PanamaToMarquesasLegSixSailsInMarch)
{
    const std::string share = TSR2_SHARE_DIR;
    const std::string folder = share + "/Pilot Chart Data/";
    const std::string file = share + "/Sample Passages/Panama to the Marquesas.TR2";
    if (!std::filesystem::exists(folder + "0101.pch") || !std::filesystem::exists(file))
        GTEST_SKIP() << "pilot charts or sample passages not built";
    std::string error;
    auto passage = ReadPassageFile(file, error, nullptr, share, 0);
    ASSERT_TRUE(passage) << error;
    auto source = MakePilotChartSource(folder);
    PassageSimulator sim(*source);
    SimulationSettings s = TestSettings(1);  // the main window on January
    s.UseCurrents = true;
    ASSERT_TRUE(sim.SimulatePassage(*passage, s).empty());
    const std::size_t first = static_cast<std::size_t>(IndexOfWaypoint(*passage, 6));
    const LegMeasures leg = MeasurePassageLeg(sim, first, first + 1);

    const auto timing = PassageTimingAt(*passage, first, sim, s, error);
    ASSERT_TRUE(timing) << error;
    EXPECT_EQ(timing->Month, 3);
    RouteOptimiser opt(sim);
    RecordingObserver obs;
    OptimiserParameters params = Params(2, 2, 0, 1);
    params.Timing = timing;
    ASSERT_EQ(opt.Run(passage->Waypoints[first], passage->Waypoints[first + 1], params, passage->Profile, s, obs),
              OptimiserOutcome::Finished);
    EXPECT_NEAR(opt.ReferenceMeasures().PassageTime, leg.PassageTime, 1e-9);
    EXPECT_FLOAT_EQ(opt.ReferenceMeasures().WaveHeight, leg.WaveHeight);
}

// With the land option, no route that crosses land is ever scored or offered: here an
// island lies across the straight leg, so the leg as it is cannot be sailed either.
TEST(OptimiserLand, CandidatesThatCrossLandAreNeverSailable)
{
    const LandIndex island({LandPolygon{{{-36.0, -0.6, -34.0, -0.6, -34.0, 0.6, -36.0, 0.6}}}});
    BandWorld w;
    FixedChoicesObserver obs;
    OptimiserParameters p = Params(3, 20, 8, 5);
    p.RejectLandCrossings = &island;
    ASSERT_EQ(w.Run(p, obs), OptimiserOutcome::Finished);
    auto crosses = [&](std::span<const Gene> genes) {
        LandCrossing c;
        for (std::size_t i = 0; i + 1 < genes.size(); ++i)
            if (CheckLegForLand(genes[i].Lat, genes[i].Lon, genes[i + 1].Lat, genes[i + 1].Lon, island,
                                w.settings.GCResolution, c))
                return true;
        return false;
    };
    int valid = 0;
    for (int i = 0; i < w.opt.PopulationSize(); ++i) {
        if (!w.opt.Score(i).Valid) continue;
        ++valid;
        EXPECT_FALSE(crosses(w.opt.Candidate(i))) << "candidate " << i;
    }
    EXPECT_GT(valid, 0);
    ASSERT_TRUE(w.opt.FoundBetterRoute());  // any sailable route beats an unsailable leg
    std::vector<Gene> offered;
    offered.push_back({w.a.Lat, w.a.Lon});
    for (const Gene& g : w.opt.Offered()) offered.push_back(g);
    offered.push_back({w.b.Lat, w.b.Lon});
    EXPECT_FALSE(crosses(offered));

    // The same run without the option is free to keep the straight line's neighbourhood.
    OptimiserParameters off = Params(3, 20, 8, 5);
    ASSERT_EQ(w.Run(off, obs), OptimiserOutcome::Finished);
    EXPECT_TRUE(w.opt.Score(0).Valid);
}

}  // namespace
}  // namespace tsr2
