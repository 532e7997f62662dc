// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The shortcuts of the hot paths give exactly what the plain way gives: the optimiser on
// several threads the run of one thread, the simulation with the values grid splitting
// leaves in the points the results it works out without them.
#include "tests/optimiser/OptimiserWorld.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tsr2::test {
namespace {

// A function source that can be copied onto another thread.
class CloneableSource final : public CellSource {
public:
    using Fn = FunctionSource::Fn;
    explicit CloneableSource(Fn fn) : fn_(std::move(fn)) {}
    // The month is ignored and the cell comes from fn_ alone; it is stored in cell_, so the
    // returned reference stays valid until the next Read on this same object.
    const PilotChartCell& Read(int resolution, int month, double lon, double lat) override
    {
        cell_ = fn_(resolution, lon, lat);
        return cell_;
    }
    // The clone gets a copy of fn_ and its own empty cell_, so threads reading through separate
    // clones never overwrite each other's returned cell.
    std::unique_ptr<CellSource> Clone() const override { return std::make_unique<CloneableSource>(fn_); }

private:
    Fn fn_;
    PilotChartCell cell_{};
};

// Records every call the run makes, in order.
class RecordingObserver final : public FixedChoicesObserver {
public:
    // Holds the choices, best-improvement and progress calls in the order they happened;
    // ExpectSame compares the whole list, so a run on several threads must report the same events
    // in the same order.
    std::vector<std::string> calls;
    OptimiserChoices Choices() override
    {
        calls.push_back("choices");
        return choices;
    }
    // Both texts are joined by "|" into one entry, so a change in either one shows up as a
    // difference.
    void OnBestImproved(const std::string& a, const std::string& b) override { calls.push_back(a + "|" + b); }
    void OnProgress(int p) override { calls.push_back("progress " + std::to_string(p)); }
};

// Holds copies of the optimiser's state, taken before the optimiser goes out of scope in RunWith.
struct RunResult {
    std::vector<Gene> population, best;
    std::vector<FitnessEntry> fitness;
    std::vector<double> scores;
    double bestSoFar = 0;
    long evaluations = 0;
    std::vector<std::string> calls;
};

// Only Lat, Lon and WPNum are set; every other field keeps its default.
PassagePoint Waypoint(double lat, double lon, int number)
{
    PassagePoint w;
    w.Lat = lat;
    w.Lon = lon;
    w.WPNum = number;
    return w;
}

// Every parameter, including seed 99, is fixed, and only Workers varies between calls, so any
// difference between two results comes from the threading.
RunResult RunWith(CellSource& cells, int workers, const PassagePoint& a, const PassagePoint& b, const VesselProfile& profile,
                  const SimulationSettings& settings)
{
    PassageSimulator sim(cells);
    RouteOptimiser opt(sim);
    OptimiserParameters p;
    p.NewWaypoints = 4;
    p.Population = 11;
    p.Iterations = 6;
    p.Seed = 99;
    p.Workers = workers;
    RecordingObserver obs;
    obs.choices.Parameter1 = OP_PassageTime;
    obs.choices.Parameter2 = OP_WaveHeight;
    obs.choices.Slider = -20;
    // EXPECT rather than ASSERT, because this helper returns a value; a failed run still yields a
    // result, which ExpectSame then compares.
    EXPECT_EQ(opt.Run(a, b, p, profile, settings, obs), OptimiserOutcome::Finished);
    RunResult r;
    r.population.assign(opt.Population().begin(), opt.Population().end());
    r.best.assign(opt.BestRoute().begin(), opt.BestRoute().end());
    r.fitness.assign(opt.FitnessList().begin(), opt.FitnessList().end());
    // Scores are read one by one through Score(i) as well as through FitnessList, so both ways of
    // reaching a fitness are checked.
    for (int i = 0; i < opt.PopulationSize(); ++i) r.scores.push_back(opt.Score(i).Fitness);
    r.bestSoFar = opt.BestSoFar();
    r.evaluations = opt.Evaluations();
    r.calls = obs.calls;
    return r;
}

// Doubles are compared for exact equality, not closeness. Each size is asserted before its loop,
// so the loops never index past the shorter vector.
void ExpectSame(const RunResult& one, const RunResult& many)
{
    ASSERT_EQ(one.population.size(), many.population.size());
    for (std::size_t i = 0; i < one.population.size(); ++i) {
        EXPECT_EQ(one.population[i].Lat, many.population[i].Lat) << i;
        EXPECT_EQ(one.population[i].Lon, many.population[i].Lon) << i;
    }
    ASSERT_EQ(one.best.size(), many.best.size());
    for (std::size_t i = 0; i < one.best.size(); ++i) {
        EXPECT_EQ(one.best[i].Lat, many.best[i].Lat) << i;
        EXPECT_EQ(one.best[i].Lon, many.best[i].Lon) << i;
    }
    ASSERT_EQ(one.fitness.size(), many.fitness.size());
    for (std::size_t i = 0; i < one.fitness.size(); ++i) {
        EXPECT_EQ(one.fitness[i].Fitness, many.fitness[i].Fitness) << i;
        EXPECT_EQ(one.fitness[i].Index, many.fitness[i].Index) << i;
    }
    EXPECT_EQ(one.scores, many.scores);
    EXPECT_EQ(one.bestSoFar, many.bestSoFar);
    EXPECT_EQ(one.evaluations, many.evaluations);
    EXPECT_EQ(one.calls, many.calls);
}

TEST(OptimiserThreads, SyntheticWorldGivesTheRunOfOneThread)
{
    // Some cells without data, so that invalid candidates are scored too.
    CloneableSource cells([](int, double lon, double lat) {
        // A block of cells without data lies north of the leg, above latitude 2.5 between
        // longitudes -28 and -27, so some candidate routes cross it.
        if (lat > 2.5 && lon > -28 && lon < -27) return PilotChartCell{LandCell()};
        return BandCell(lat);
    });
    const PassagePoint a = Waypoint(0.5, -30, 1), b = Waypoint(0.5, -24, 2);
    const auto profile = ForceProfile();
    const RunResult one = RunWith(cells, 1, a, b, profile, TestSettings());
    // Each worker count here is checked against the single-thread result held in one.
    for (int workers : {2, 3, 0}) {
        SCOPED_TRACE(workers);
        ExpectSame(one, RunWith(cells, workers, a, b, profile, TestSettings()));
    }
    // Population is 11, so more than 11 evaluations shows that later iterations scored new
    // candidates beyond the first population.
    EXPECT_GT(one.evaluations, 11);
}

TEST(OptimiserThreads, RealChartsGiveTheRunOfOneThread)
{
    const std::string folder = std::string(TSR2_SHARE_DIR) + "/Pilot Chart Data/";
    // This test needs the built chart files and is skipped when the first one is absent.
    if (!std::filesystem::exists(folder + "0101.pch")) GTEST_SKIP() << "pilot chart data not built";
    auto cells = MakePilotChartSource(folder);
    VesselProfile profile;
    SetDefaultVesselProfile(profile);
    SimulationSettings s;
    s.Month = 1;
    const PassagePoint a = Waypoint(16.9, -25.0, 1), b = Waypoint(14.5, -56.0, 2);
    const RunResult one = RunWith(*cells, 1, a, b, profile, s);
    ExpectSame(one, RunWith(*cells, 2, a, b, profile, s));
}

TEST(OptimiserThreads, AReaderFailureOnAHelperReachesTheCaller)
{
    // Cells well south of the leg fail, as a damaged file would. The widest southern
    // candidate of the initial population (the last, sailed by the helper) meets them:
    // the run stops with the error whichever thread met it.
    CloneableSource cells([](int, double lon, double lat) -> PilotChartCell {
        // Every latitude below -1 throws, so any candidate that reaches that far south makes the
        // run fail.
        if (lat < -1.0) throw std::runtime_error("damaged chart");
        return BandCell(lat);
    });
    const PassagePoint a = Waypoint(0.5, -30, 1), b = Waypoint(0.5, -24, 2);
    // The error must reach the caller both with one worker and with two.
    for (int workers : {1, 2}) {
        PassageSimulator sim(cells);
        RouteOptimiser opt(sim);
        OptimiserParameters p;
        p.NewWaypoints = 3;
        p.Population = 6;
        p.Iterations = 2;
        p.Seed = 5;
        p.Workers = workers;
        FixedChoicesObserver obs;
        EXPECT_THROW(opt.Run(a, b, p, ForceProfile(), TestSettings(), obs), std::runtime_error) << workers;
    }
}

TEST(CarriedStretchedLatitudes, GiveTheRhumbCoursesWorkedOutWithoutThem)
{
    FunctionSource cells([](int, double, double lat) { return BandCell(lat); });
    PassageSimulator sim(cells);
    sim.SetSettings(TestSettings());
    // The fixed seed makes all 30 rounds the same on every run.
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> lat(-60, 60), lon(-180, 180), hop(-20, 20);
    for (int round = 0; round < 30; ++round) {
        std::vector<PassageSimulator::RoutePoint> route;
        double la = lat(rng), lo = lon(rng);
        for (int k = 0; k < 5; ++k) {
            // Some routes on whole degrees, where the table of parallels serves.
            if (round % 3 == 0) la = std::round(la), lo = std::round(lo);
            route.push_back({la, lo});
            // Latitude is clamped to between -70 and 70 after each hop of up to 20 degrees;
            // longitude is not clamped.
            la = std::clamp(la + hop(rng), -70.0, 70.0);
            lo += hop(rng);
        }
        sim.LoadRoute(route);
        // The split argument cycles through 0, 1 and 2 across the rounds.
        sim.SplitRoute(round % 3);
        sim.SetClock(0);
        ASSERT_EQ(sim.RunSegments(1, ForceProfile()), "");
        const std::vector<SimulationPoint> carried = sim.Points();
        std::size_t used = 0;
        for (SimulationPoint& p : sim.Points()) {
            // The comparison is bitwise, so a point counts only when StretchedFor holds exactly
            // its own latitude widened to double; a NaN never counts.
            used += std::bit_cast<std::uint64_t>(p.StretchedFor) == std::bit_cast<std::uint64_t>(double(p.Lat));
            // NaN matches no latitude, so the second run cannot use the carried values and must
            // work each point out again.
            p.StretchedFor = std::numeric_limits<double>::quiet_NaN();
        }
        EXPECT_EQ(used, carried.size()) << "every point should carry its values";
        sim.SetClock(0);
        ASSERT_EQ(sim.RunSegments(1, ForceProfile()), "");
        for (std::size_t i = 0; i < carried.size(); ++i) {
            // The recomputed values must be bit-for-bit equal to the values worked out with the
            // carried ones.
            EXPECT_EQ(carried[i].RhumbCourse, sim.Points()[i].RhumbCourse) << round << ":" << i;
            EXPECT_EQ(carried[i].RhumbDistance, sim.Points()[i].RhumbDistance) << round << ":" << i;
            EXPECT_EQ(carried[i].SegmentTime, sim.Points()[i].SegmentTime) << round << ":" << i;
        }
    }
}

}  // namespace
}  // namespace tsr2::test
