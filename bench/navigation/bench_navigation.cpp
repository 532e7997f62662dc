// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Segmenting an ocean passage, as every simulation (and every optimiser candidate) does,
// and the geodesy primitives underneath.
#include "navigation/Geodesy.h"
#include "navigation/Segmentation.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Shaped like the simulation's point record: the splitting copies whole records.
struct SimPoint {
    // Long double coordinates, the string and the vector make each copied element larger and
    // non-trivial to copy, which is what the SimPoint variant measures.
    long double Lat = 0;
    long double Lon = 0;
    std::uint8_t Kind = 0;
    std::string Notes;
    long double GcDistance = 0, RhumbDistance = 0, RhumbCourse = 0;
    float Travelled = 0, Beating = 0;
    double SegmentTime = 0, Arrival = 0, Departure = 0, Delay = 0;
    std::int16_t DateClass = 0;
    double Reached = 0, Left = 0;
    float Speeds[15] = {};
    std::vector<float> Noon;
};

// Gibraltar, Madeira, Canaries, Cape Verde, across to Barbados, up the islands, Bermuda,
// the Azores, Lisbon and Falmouth: 10 legs, about 8,300 NM.
const double kPassage[][2] = {
    {36.0, -5.6},  {32.6, -16.9}, {28.13, -15.43}, {16.9, -25.0}, {13.1, -59.6}, {17.0, -61.8},
    {18.4, -64.6}, {32.3, -64.8}, {38.5, -28.6},   {38.7, -9.2},  {50.1, -5.0},
};

// Copies the eleven fixed positions into value-initialised T records, each marked as a passage
// point. T needs Lat, Lon and Kind members.
template <class T>
std::vector<T> Passage()
{
    std::vector<T> list;
    for (const auto& p : kPassage) {
        T t{};
        t.Lat = p[0];
        t.Lon = p[1];
        t.Kind = tsr2::kPassagePoint;
        list.push_back(t);
    }
    return list;
}

template <class T>
void BM_SegmentPassage(benchmark::State& state)
{
    const int accuracy = static_cast<int>(state.range(0));
    const auto passage = Passage<T>();
    // Declared outside the loop so its capacity is reused, and re-assigned each iteration so every
    // split starts from the same eleven points.
    std::vector<T> work;
    std::size_t cursor = 0;
    for (auto _ : state) {
        work.assign(passage.begin(), passage.end());
        tsr2::SplitGreatCircleSteps(work, accuracy, cursor);
        // Runs after the great-circle steps, so the grid crossings are found on the
        // already-stepped list.
        tsr2::SplitAtGridLines(work, cursor);
        benchmark::DoNotOptimize(work.data());
    }
    // Reports the size of the last iteration's result, which is the same every time because the
    // input is reset each iteration.
    state.counters["points"] = static_cast<double>(work.size());
    double total = 0;
    // The total great-circle length of the unsplit passage, summed over its ten legs outside the
    // timed loop.
    for (std::size_t i = 1; i < passage.size(); ++i) {
        double c, d;
        tsr2::GreatCircleCourseDistance(double(passage[i - 1].Lat), double(passage[i - 1].Lon), double(passage[i].Lat),
                                        double(passage[i].Lon), c, d);
        total += d;
    }
    state.counters["passage_nm"] = total;
}
BENCHMARK(BM_SegmentPassage<tsr2::RoutePoint>)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
// The heavy record is run only at accuracy 2, to compare its copying cost against the route record
// at the same setting.
BENCHMARK(BM_SegmentPassage<SimPoint>)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_GreatCircleCourseDistance(benchmark::State& state)
{
    double c, d;
    // A variable rather than a literal, so together with ClobberMemory the call is treated as
    // fresh work each iteration and not folded to a constant.
    double lat = 28.13;
    for (auto _ : state) {
        tsr2::GreatCircleCourseDistance(lat, -15.43, 14.08, -60.95, c, d);
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(d);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GreatCircleCourseDistance);

void BM_GreatCircleDestination(benchmark::State& state)
{
    double lat, lon;
    for (auto _ : state) {
        tsr2::GreatCircleDestination(28.13, -15.43, 261.3, 300, lat, lon);
        benchmark::DoNotOptimize(lat);
        benchmark::DoNotOptimize(lon);
    }
}
BENCHMARK(BM_GreatCircleDestination);

void BM_RhumbCourseDistance(benchmark::State& state)
{
    double c, d;
    for (auto _ : state) {
        tsr2::RhumbCourseDistance(28.13, -15.43, 14.08, -60.95, c, d);
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_RhumbCourseDistance);

void BM_RhumbMeetsGridLines(benchmark::State& state)
{
    double lat, lon, r, s;
    for (auto _ : state) {
        // From 28.13, -15.43 on course 251.6, the meridian -16 lies to the west and the parallel
        // 28 to the south, the first grid lines this course meets. The r and s outputs are not
        // used.
        tsr2::RhumbLatitudeAtLongitude(28.13, -15.43, -16, 251.6, lat, r);
        tsr2::RhumbLongitudeAtLatitude(28.13, -15.43, 28, 251.6, lon, s);
        benchmark::DoNotOptimize(lat);
        benchmark::DoNotOptimize(lon);
    }
}
BENCHMARK(BM_RhumbMeetsGridLines);

}  // namespace
