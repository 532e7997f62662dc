// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "climate/RouteOptimiser.h"

#include "climate/LandCheck.h"

#include "navigation/Geodesy.h"
#include "navigation/Units.h"
#include "passage/Passage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace tsr2 {

namespace {

constexpr float kHalfPiF = 1.57079632679489661923f;

struct ParameterInfo {
    const char* name;
    const char* format;
};
constexpr ParameterInfo kParameters[OptimisationParameterCount] = {
    {"Passage Time", "%f Days"},
    {"Mean Wind Speed", "%f Knots"},
    {"Gales", "%f %"},
    {"Wave Height", "%f Feet"},
    {"Sea Temperature", "%f \u00B0F"},
    {"Air Temperature", "%f \u00B0F"},
    {"Dew Point", "%f \u00B0F"},
    {"Atmospheric Pressure", "%f mb"},
    {"Heavy Icing", "%f %"},
    {"Light Icing", "%f %"},
};

// Dew point and icing are measured when the simulation's point record carries them.
template <class P>
constexpr bool kHasDewPoint = requires(const P& p) { p.DewPoint; };
template <class P>
constexpr bool kHasIcing = requires(const P& p) {
    p.HeavyIcing;
    p.LightIcing;
};

template <class P>
float DewPointOf(const P& p)
{
    if constexpr (kHasDewPoint<P>)
        return static_cast<float>(p.DewPoint);
    else
        return 0;
}
template <class P>
float HeavyIcingOf(const P& p)
{
    if constexpr (kHasIcing<P>)
        return static_cast<float>(p.HeavyIcing);
    else
        return 0;
}
template <class P>
float LightIcingOf(const P& p)
{
    if constexpr (kHasIcing<P>)
        return static_cast<float>(p.LightIcing);
    else
        return 0;
}

// 100 / value: the value becomes a percentage of the unoptimised leg. The magnitude is
// used so that a negative reference (air temperature below 0 F) keeps the direction.
float NormalisationFactor(float value)
{
    if (value == 0) return ZeroReferenceFactor;
    return 100.0f / std::fabs(value);
}

// Longitude difference A -> B the short way round, as the ellipse and the mutation use it.
float WrappedDLon(float aLon, float bLon)
{
    float d = bLon - aLon;
    if (std::fabs(d) > 180) {
        if (bLon >= aLon)
            d -= 360;
        else
            d += 360;
    }
    return d;
}

bool UsablePosition(const Gene& g)
{
    return std::isfinite(g.Lat) && std::isfinite(g.Lon) && g.Lat >= -90 && g.Lat <= 90;
}

}  // namespace

// ---------------------------------------------------------------------------------

const char* OptimisationParameterName(int code)
{
    return code >= 0 && code < OptimisationParameterCount ? kParameters[code].name : "";
}

const char* OptimisationResultFormat(int code)
{
    return code >= 0 && code < OptimisationParameterCount ? kParameters[code].format : "";
}

int OptimisationParameterCode(std::string_view name)
{
    if (name == "Pressure") return OP_Pressure;
    for (int i = 0; i < OptimisationParameterCount; ++i)
        if (name == kParameters[i].name) return i;
    return -1;
}

bool HasMeasure(int code)
{
    switch (code) {
    case OP_DewPoint: return kHasDewPoint<SimulationPoint>;
    case OP_HeavyIcing:
    case OP_LightIcing: return kHasIcing<SimulationPoint>;
    default: return code >= 0 && code < OptimisationParameterCount;
    }
}

std::string FormatOptimisationValue(int code, float value)
{
    if (!HasMeasure(code)) return "No Data";
    // "%f" shows two decimals; the literal "%" of "%f %" is written as it stands.
    std::string format = OptimisationResultFormat(code);
    std::string out;
    const std::size_t at = format.find("%f");
    char number[64];
    std::snprintf(number, sizeof number, "%.2f", static_cast<double>(value));
    out = format.substr(0, at) + number + format.substr(at + 2);
    return out;
}

std::string FormatOptimisationValue(int code, float value, const UnitSettings& units)
{
    if (!HasMeasure(code)) return "No Data";
    auto text = [](float v, const char* unit) {
        char number[64];
        std::snprintf(number, sizeof number, "%.2f %s", static_cast<double>(v), unit);
        return std::string(number);
    };
    switch (code) {
    case OP_MeanWindSpeed: {
        static constexpr const char* kUnit[] = {"Knots", "m/s", "km/h"};
        const int u = units.SpeedUnits >= 0 && units.SpeedUnits <= 2 ? units.SpeedUnits : 0;
        return text(SpeedToDisplay(value, units), kUnit[u]);
    }
    case OP_WaveHeight:
        return text(LengthToDisplay(value, units), units.WaveHeightUnits == 1 ? "Meters" : "Feet");
    case OP_SeaTemperature:
    case OP_AirTemperature:
    case OP_DewPoint:
        return text(TemperatureToDisplay(value, units), TemperatureUnitText(units));
    case OP_Pressure:
        return text(PressureToDisplay(value, units), units.PressureUnits == 1 ? "hPa" : "mb");
    default:
        return FormatOptimisationValue(code, value);
    }
}

LegMeasures MeasureLeg(std::span<const SimulationPoint> points)
{
    LegMeasures m;
    if (points.size() < 2) return m;
    double T = 0, wind = 0, gales = 0, wave = 0, sea = 0, air = 0, dew = 0, pressure = 0, heavy = 0, light = 0;
    // A segment whose cells had no value of a scalar does not count in that mean.
    double waveT = 0, seaT = 0, airT = 0, pressureT = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const SimulationPoint& p = points[i];
        const double t = p.SegmentTime;
        T += t;
        wind += p.WindSpeed * t;
        gales += p.Gales * t;
        if (!(p.NoScalarData & SD_WaveHeight)) wave += p.WaveHeight * t, waveT += t;
        if (!(p.NoScalarData & SD_SeaTemperature)) sea += p.SeaTemperature * t, seaT += t;
        if (!(p.NoScalarData & SD_AirTemperature)) air += p.AirTemperature * t, airT += t;
        dew += DewPointOf(p) * t;
        if (!(p.NoScalarData & SD_Pressure)) pressure += p.Pressure * t, pressureT += t;
        heavy += HeavyIcingOf(p) * t;
        light += LightIcingOf(p) * t;
    }
    m.PassageTime = T;
    if (T > 0) {
        m.MeanWindSpeed = static_cast<float>(wind / T);
        m.Gales = static_cast<float>(gales / T);
        m.DewPoint = static_cast<float>(dew / T);
        m.HeavyIcing = static_cast<float>(heavy / T);
        m.LightIcing = static_cast<float>(light / T);
    }
    if (waveT > 0) m.WaveHeight = static_cast<float>(wave / waveT);
    if (seaT > 0) m.SeaTemperature = static_cast<float>(sea / seaT);
    if (airT > 0) m.AirTemperature = static_cast<float>(air / airT);
    if (pressureT > 0) m.Pressure = static_cast<float>(pressure / pressureT);
    return m;
}

float MeasureValue(const LegMeasures& m, int code)
{
    switch (code) {
    case OP_PassageTime: return static_cast<float>(m.PassageTime);
    case OP_MeanWindSpeed: return m.MeanWindSpeed;
    case OP_Gales: return m.Gales;
    case OP_WaveHeight: return m.WaveHeight;
    case OP_SeaTemperature: return m.SeaTemperature;
    case OP_AirTemperature: return m.AirTemperature;
    case OP_DewPoint: return m.DewPoint;
    case OP_Pressure: return m.Pressure;
    case OP_HeavyIcing: return m.HeavyIcing;
    case OP_LightIcing: return m.LightIcing;
    default: return 0;
    }
}

double OptimiserFitness(float p1, float p2, float w1, float w2, const OptimiserChoices& c)
{
    const double sign1 = c.Maximize1 ? -1.0 : 1.0;
    const double sign2 = c.Maximize2 ? -1.0 : 1.0;
    const double v = c.Slider;
    return sign1 * p1 * w1 * (100 - v) / 200 + sign2 * p2 * w2 * (100 + v) / 200;
}

// ---------------------------------------------------------------------------------

RouteOptimiser::RouteOptimiser(PassageSimulator& simulator) : sim_(simulator) {}

std::span<const Gene> RouteOptimiser::Candidate(int i) const
{
    if (i < 0 || i >= N_) return {};
    const std::size_t g = static_cast<std::size_t>(n_ + 2);
    return std::span<const Gene>(population_).subspan(static_cast<std::size_t>(i) * g, g);
}

std::span<const Gene> RouteOptimiser::Result() const
{
    if (N_ == 0) return {};
    return Candidate(0).subspan(1, static_cast<std::size_t>(n_));
}

std::span<const Gene> RouteOptimiser::Offered() const
{
    if (!foundBetter_ || bestRoute_.size() != static_cast<std::size_t>(n_ + 2)) return {};
    return std::span<const Gene>(bestRoute_).subspan(1, static_cast<std::size_t>(n_));
}

void RouteOptimiser::Conclude(const OptimiserChoices& c)
{
    // Both are scored again with the final choices, so that a change of slider or
    // parameter during the run cannot make a worse route look better.
    auto score = [&](const LegMeasures& m) {
        return OptimiserFitness(MeasureValue(m, c.Parameter1), MeasureValue(m, c.Parameter2), w1_, w2_, c);
    };
    const bool haveBest = bestRoute_.size() == static_cast<std::size_t>(n_ + 2);
    referenceScore_ = referenceValid_ ? score(referenceMeasures_) : InvalidScore;
    offeredScore_ = haveBest ? score(bestMeasures_) : InvalidScore;
    foundBetter_ = haveBest && (!referenceValid_ || offeredScore_ < referenceScore_);
}

void RouteOptimiser::Reseed()
{
    if (seed_) return;  // a seeded run draws from one stream, so that it repeats
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    rng_.seed(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

double RouteOptimiser::Uniform()
{
    // 53 random bits: the same draws on every platform for a given seed.
    return static_cast<double>(rng_() >> 11) * 0x1.0p-53;
}

void RouteOptimiser::Allocate(int n, int N)
{
    n_ = n;
    N_ = N;
    const std::size_t size = static_cast<std::size_t>(N) * static_cast<std::size_t>(n + 2);
    population_.assign(size, Gene{});
    scratch_.assign(size, Gene{});
    fitness_.assign(static_cast<std::size_t>(N), FitnessEntry{});
    scores_.assign(static_cast<std::size_t>(N), CandidateScore{});
}

bool RouteOptimiser::SimulateOn(PassageSimulator& sim, std::span<const Gene> route, LegMeasures& measures) const
{
    // Mutation does not clamp latitudes: a point pushed off the globe is no route.
    for (const Gene& g : route)
        if (!UsablePosition(g)) return false;
    if (land_) {
        // One track from the leg's start to its end: an inserted point on land, or land
        // crossed in short legs, makes the candidate unsailable too.
        thread_local std::vector<LandRoutePoint> track;
        track.clear();
        for (const Gene& g : route) track.push_back({g.Lat, g.Lon, static_cast<int>(track.size()) + 1});
        if (!CheckRouteForLand(track, *land_, settings_.GCResolution).empty()) return false;
    }
    if (timing_) {
        // A leg later in a dated passage: sailed when and in the month the passage gets there.
        sim.LoadRoute(route, DT_Departure, timing_->Left, 0);
        sim.SetMonth(timing_->Month);
    } else {
        sim.LoadRoute(route, a_.DateType, a_.Date, a_.Time);
    }
    sim.SplitRoute(settings_.GCResolution);
    const std::string error =
        sim.RunSegments(settings_.DataResolution, profile_, PassageSimulator::SegmentValues::WithoutGreatCircleDistance);
    if (!error.empty()) return false;
    measures = MeasureLeg(sim.Points());
    return true;
}

bool RouteOptimiser::Simulate(std::span<const Gene> route, LegMeasures& measures)
{
    ++evaluations_;
    return SimulateOn(sim_, route, measures);
}

CandidateScore RouteOptimiser::Evaluate(std::span<const Gene> route, OptimiserObserver& observer)
{
    LegMeasures m;
    const bool valid = Simulate(route, m);
    return ScoreRoute(route, valid, m, observer);
}

CandidateScore RouteOptimiser::ScoreRoute(std::span<const Gene> route, bool valid, const LegMeasures& m,
                                          OptimiserObserver& observer)
{
    CandidateScore s;
    if (!valid) return s;
    const OptimiserChoices c = observer.Choices();
    s.Valid = true;
    s.Value1 = MeasureValue(m, c.Parameter1);
    s.Value2 = MeasureValue(m, c.Parameter2);
    if (!normalised_) {
        // The unoptimised leg could not be sailed: the first route that can gives the
        // percentages instead, so that the two parameters still weigh as chosen.
        w1_ = NormalisationFactor(s.Value1);
        w2_ = NormalisationFactor(s.Value2);
        normalised_ = true;
    }
    s.Fitness = OptimiserFitness(s.Value1, s.Value2, w1_, w2_, c);
    if (s.Fitness < bestSoFar_) {
        bestSoFar_ = s.Fitness;
        best1_ = s.Value1;
        best2_ = s.Value2;
        bestRoute_.assign(route.begin(), route.end());
        bestMeasures_ = m;
        observer.OnBestImproved(FormatOptimisationValue(c.Parameter1, s.Value1),
                                FormatOptimisationValue(c.Parameter2, s.Value2));
    }
    return s;
}

void RouteOptimiser::StartHelpers(int workers)
{
    helpers_.clear();
    if (workers == 0) workers = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    for (int k = 1; k < workers; ++k) {
        Helper h;
        h.cells = sim_.Cells().Clone();
        if (!h.cells) {  // a source that cannot be copied: everything on this thread
            helpers_.clear();
            return;
        }
        h.sim = std::make_unique<PassageSimulator>(*h.cells);
        h.sim->SetSettings(settings_);
        helpers_.push_back(std::move(h));
    }
}

// Candidate i is sailed by worker i mod W (worker 0 is this thread, on the run's own
// simulator). A worker stops at its first exception; everything before the lowest
// failing candidate has been sailed, which is as far as the scoring goes.
void RouteOptimiser::SailPopulationInParallel()
{
    const std::size_t N = static_cast<std::size_t>(N_);
    sailed_.assign(N, LegMeasures{});
    sailedValid_.assign(N, 0);
    sailedError_.assign(N, nullptr);
    const int W = static_cast<int>(helpers_.size()) + 1;
    auto work = [this, W](PassageSimulator& sim, int first) {
        for (int i = first; i < N_; i += W) {
            const std::size_t k = static_cast<std::size_t>(i);
            try {
                sailedValid_[k] = SimulateOn(sim, Candidate(i), sailed_[k]) ? 1 : 0;
            } catch (...) {
                sailedError_[k] = std::current_exception();
                return;
            }
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(helpers_.size());
    for (int w = 1; w < W; ++w) threads.emplace_back(work, std::ref(*helpers_[static_cast<std::size_t>(w - 1)].sim), w);
    work(sim_, 0);
    for (auto& t : threads) t.join();
}

void RouteOptimiser::BuildInitialPopulation()
{
    // Single precision throughout, as the population has always been laid out.
    const float aLat = static_cast<float>(a_.Lat), aLon = static_cast<float>(a_.Lon);
    const float bLat = static_cast<float>(b_.Lat), bLon = static_cast<float>(b_.Lon);
    const float dLon = WrappedDLon(aLon, bLon);
    const float dLat = bLat - aLat;

    // The leg is the major axis of ellipses of falling width in the (lon, lat) plane.
    const float a = std::sqrt(dLon * dLon + dLat * dLat) / 2;
    const float cx = aLon + dLon / 2, cy = aLat + dLat / 2;
    const float slope = dLon == 0 ? 1000000000.0f : dLat / dLon;
    const float theta = std::atan(slope);
    const int half = N_ / 2;
    float b = 0.7f * a;
    const float step = 0.7f * a / static_cast<float>(half);
    const int genes = n_ + 2;

    for (int s = 0; s < half; ++s) {
        for (int k = 0; k < genes; ++k) {
            const float along = 2.0f * static_cast<float>(k) * a / static_cast<float>(genes);
            const float x = dLon >= 0 ? along - a : a - along;
            const float y = std::sqrt(std::max(0.0f, b * b * (1 - x * x / (a * a))));
            const float len = std::sqrt(x * x + y * y);
            const float r = x > 0 ? len : -len;
            const float hUpper = x == 0 ? -kHalfPiF : std::atan(y / x);
            const float hLower = x == 0 ? kHalfPiF : std::atan(-y / x);
            Gene& up = At(population_, s, k);
            up.Lon = cx + r * std::cos(hUpper + theta);
            up.Lat = cy + r * std::sin(hUpper + theta);
            Gene& low = At(population_, N_ - 1 - s, k);
            low.Lon = cx + r * std::cos(hLower + theta);
            low.Lat = cy + r * std::sin(hLower + theta);
        }
        b -= step;
    }

    // Candidate N/2 follows the great circle in n + 1 equal steps.
    {
        double course = 0, distance = 0;
        GreatCircleCourseDistance(aLat, aLon, bLat, bLon, course, distance);
        const float gcStep = static_cast<float>(distance) / static_cast<float>(n_ + 1);
        float c = static_cast<float>(course);
        float lat = aLat, lon = aLon;
        for (int k = 1; k <= n_; ++k) {
            double lat2 = 0, lon2 = 0;
            GreatCircleDestination(lat, lon, c, gcStep, lat2, lon2);
            lat = static_cast<float>(lat2);
            lon = static_cast<float>(lon2);
            At(population_, half, k) = Gene{lat, lon};
            double c2 = 0, unused = 0;
            GreatCircleCourseDistance(lat, lon, bLat, bLon, c2, unused);
            c = static_cast<float>(c2);
        }
    }

    for (int i = 0; i < N_; ++i) {
        At(population_, i, 0) = Gene{a_.Lat, a_.Lon};
        At(population_, i, n_ + 1) = Gene{b_.Lat, b_.Lon};
        for (int k = 1; k <= n_; ++k) {
            Gene& g = At(population_, i, k);
            if (g.Lat > 75)
                g.Lat = 75;
            else if (g.Lat < -75)
                g.Lat = -75;
            if (g.Lon > 180)
                g.Lon -= 360;
            else if (g.Lon < -180)
                g.Lon += 360;
        }
    }
}

void RouteOptimiser::EvaluatePopulation(OptimiserObserver& observer)
{
    if (helpers_.empty()) {
        for (int i = 0; i < N_; ++i) {
            scores_[static_cast<std::size_t>(i)] = Evaluate(Candidate(i), observer);
            fitness_[static_cast<std::size_t>(i)] =
                FitnessEntry{static_cast<float>(scores_[static_cast<std::size_t>(i)].Fitness), i};
        }
    } else {
        SailPopulationInParallel();
        // Scored here, in candidate order, exactly as one thread would.
        for (int i = 0; i < N_; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            ++evaluations_;
            if (sailedError_[k]) std::rethrow_exception(sailedError_[k]);
            scores_[k] = ScoreRoute(Candidate(i), sailedValid_[k] != 0, sailed_[k], observer);
            fitness_[k] = FitnessEntry{static_cast<float>(scores_[k].Fitness), i};
        }
    }
    // Stable insertion sort: equal scores keep candidate order.
    for (std::size_t i = 1; i < fitness_.size(); ++i) {
        const FitnessEntry e = fitness_[i];
        std::size_t j = i;
        while (j > 0 && fitness_[j - 1].Fitness > e.Fitness) {
            fitness_[j] = fitness_[j - 1];
            --j;
        }
        fitness_[j] = e;
    }
}

void RouteOptimiser::Breed()
{
    const int genes = n_ + 2;
    // Rank weights: the best gets N, the worst 1.
    double W = 0;
    for (int j = 0; j < N_; ++j) {
        fitness_[static_cast<std::size_t>(j)].Fitness = static_cast<float>(N_ - j);
        W += N_ - j;
    }
    Reseed();

    // Reorder by the ranking: candidate j becomes the j-th best. The scores follow, so
    // that Score(0) stays the survivor's until the next evaluation.
    std::vector<CandidateScore>& ranked = scoreScratch_;
    ranked.resize(scores_.size());
    for (int j = 0; j < N_; ++j) {
        const int from = fitness_[static_cast<std::size_t>(j)].Index;
        std::copy_n(&At(population_, from, 0), genes, &At(scratch_, j, 0));
        ranked[static_cast<std::size_t>(j)] = scores_[static_cast<std::size_t>(from)];
    }
    population_ = scratch_;
    scores_.swap(ranked);

    int t = static_cast<int>(N_ * crossoverFraction_);
    if (t % 2 != 0) --t;
    const int pairs = t / 2;
    auto roulette = [&]() {
        const double r = Uniform() * W;
        double sum = 0;
        for (int j = 0; j < N_; ++j) {
            sum += fitness_[static_cast<std::size_t>(j)].Fitness;
            if (sum > r) return j;
        }
        return N_ - 1;
    };
    for (int p = 0; p < pairs; ++p) {
        const int first = roulette();
        const int second = roulette();
        int cut = static_cast<int>(Uniform() * (n_ + 1));
        if (cut > n_) cut = n_;
        if (cut == 0) cut = 1;
        const int one = N_ - 2 * p - 2, two = N_ - 2 * p - 1;
        for (int k = 0; k < genes; ++k) {
            const bool head = k < cut;
            At(scratch_, one, k) = At(population_, head ? first : second, k);
            At(scratch_, two, k) = At(population_, head ? second : first, k);
        }
        scores_[static_cast<std::size_t>(one)] = CandidateScore{};
        scores_[static_cast<std::size_t>(two)] = CandidateScore{};
    }
    population_ = scratch_;
}

void RouteOptimiser::Mutate()
{
    const float dLon = WrappedDLon(static_cast<float>(a_.Lon), static_cast<float>(b_.Lon));
    const float dLat = static_cast<float>(b_.Lat) - static_cast<float>(a_.Lat);
    const double M = std::fabs(dLon) > std::fabs(dLat) ? std::fabs(dLon) : std::fabs(dLat);
    const double m = mutationScale_;
    Reseed();
    for (int i = 1; i < N_; ++i) {  // candidate 0, the best of the ranking, is kept
        for (int k = 1; k <= n_; ++k) {
            Gene& g = At(population_, i, k);
            g.Lat += (2 * Uniform() - 1) * M * m;
            g.Lon += (2 * Uniform() - 1) * M * m;
            if (g.Lon > 180)
                g.Lon -= 360;
            else if (g.Lon < -180)
                g.Lon += 360;
        }
        scores_[static_cast<std::size_t>(i)] = CandidateScore{};
    }
}

OptimiserOutcome RouteOptimiser::Run(const PassagePoint& a, const PassagePoint& b, const OptimiserParameters& parameters,
                                     const VesselProfile& profile, const SimulationSettings& settings,
                                     OptimiserObserver& observer)
{
    message_.clear();
    generations_ = 0;
    evaluations_ = 0;
    foundBetter_ = false;
    offeredScore_ = referenceScore_ = InvalidScore;
    // Helper simulators live for one run only.
    helpers_.clear();
    struct ReleaseHelpers {
        std::vector<Helper>& helpers;
        ~ReleaseHelpers() { helpers.clear(); }
    } release{helpers_};

    const int n = parameters.NewWaypoints;
    if (n < 1 || n > MaxNewWaypoints) {
        message_ = "The number of new waypoints must be between 1 and 20.";
        return OptimiserOutcome::Refused;
    }
    if (parameters.Population < 1 || parameters.Iterations < 0) {
        message_ = "The number of routes must be at least 1 and the iterations at least 0.";
        return OptimiserOutcome::Refused;
    }
    const Gene ga{a.Lat, a.Lon}, gb{b.Lat, b.Lon};
    if (!UsablePosition(ga) || !UsablePosition(gb) || std::fabs(a.Lon) > 360 || std::fabs(b.Lon) > 360) {
        message_ = "The leg's waypoints are not valid positions.";
        return OptimiserOutcome::Refused;
    }
    // Coincident ends (also after rounding to single precision) leave no ellipse to lay out.
    if ((a.Lat == b.Lat && a.Lon == b.Lon) ||
        (static_cast<float>(a.Lat) == static_cast<float>(b.Lat) &&
         WrappedDLon(static_cast<float>(a.Lon), static_cast<float>(b.Lon)) == 0)) {
        message_ = CoincidentWaypointsMessage(a.WPNum > 0 ? a.WPNum : 1);
        return OptimiserOutcome::Refused;
    }

    a_ = a;
    b_ = b;
    profile_ = profile;
    settings_ = settings;
    sim_.SetSettings(settings);
    mutationScale_ = parameters.MutationScale;
    crossoverFraction_ = parameters.CrossoverFraction;
    seed_ = parameters.Seed;
    timing_ = parameters.Timing;
    land_ = parameters.RejectLandCrossings;
    if (timing_ && (timing_->Month < 1 || timing_->Month > 12)) timing_.reset();
    if (seed_)
        rng_.seed(*seed_);
    else
        Reseed();

    // 1. The unoptimised leg sets the percentages.
    {
        const Gene reference[2] = {ga, gb};
        LegMeasures m;
        if (Simulate(reference, m)) {
            const OptimiserChoices c = observer.Choices();
            reference1_ = MeasureValue(m, c.Parameter1);
            reference2_ = MeasureValue(m, c.Parameter2);
            w1_ = NormalisationFactor(reference1_);
            w2_ = NormalisationFactor(reference2_);
            referenceValid_ = true;
            referenceMeasures_ = m;
            normalised_ = true;
            observer.OnReference(FormatOptimisationValue(c.Parameter1, reference1_),
                                 FormatOptimisationValue(c.Parameter2, reference2_), true);
        } else {
            referenceValid_ = false;
            referenceMeasures_ = LegMeasures{};
            normalised_ = false;
            reference1_ = reference2_ = 0;
            observer.OnReference(InvalidValueText, InvalidValueText, false);
        }
    }

    // Helper threads for the generations (none when Workers is 1).
    StartHelpers(std::max(0, parameters.Workers));

    // 2. Arrays, best-so-far.
    int N = parameters.Population;
    if (N % 2 != 0) ++N;
    Allocate(n, N);
    bestSoFar_ = InvalidScore;
    best1_ = best2_ = 0;
    bestRoute_.clear();
    bestMeasures_ = LegMeasures{};

    // 3. Initial population.
    BuildInitialPopulation();
    EvaluatePopulation(observer);

    // 4. Generations.
    const int iterations = parameters.Iterations;
    for (int g = 1; g <= iterations; ++g) {
        observer.ProcessEvents();
        if (observer.ShouldStop()) {
            Conclude(observer.Choices());
            return OptimiserOutcome::Stopped;
        }
        observer.OnProgress(static_cast<int>(100LL * g / iterations));
        display_ = true;
        observer.OnGeneration(g, *this);
        Breed();
        Mutate();
        EvaluatePopulation(observer);
        generations_ = g;
    }
    Conclude(observer.Choices());
    return OptimiserOutcome::Finished;
}

std::optional<LegTiming> PassageTimingAt(const PassageData& passage, std::size_t index, PassageSimulator& sim,
                                         const SimulationSettings& settings, std::string& error)
{
    error.clear();
    const auto& records = passage.Waypoints;
    if (index == 0 || index >= records.size() || records.front().DateType != DT_Departure) return std::nullopt;
    // The passage as far as the leg's first waypoint: its last point is reached at the
    // clock the leg starts from, and the month then in force is the one the passage
    // reads the leg's first segment in.
    PassageData head = passage;
    head.Waypoints.resize(index + 1);
    head.SyncCount();
    const std::string failure = sim.SimulatePassage(head, settings);
    sim.SimulationCurrent = false;  // these results are not the passage's
    if (!failure.empty()) {
        error = "The passage cannot be sailed as far as waypoint " + std::to_string(records[index].WPNum) +
                ", so the time it reaches the leg is not known: " + failure;
        return std::nullopt;
    }
    if (sim.Points().empty()) return std::nullopt;
    SerialDateTime clock = sim.Points().back().Reached;
    // The waypoint's own delay or wait, as the passage applies it before sailing on.
    const PassagePoint& a = records[index];
    if (a.DateType == DT_DelayTime)
        clock += a.Time;
    else if (a.DateType == DT_Departure && a.Date > clock)
        clock = a.Date;
    else if (a.DateType == DT_ActualNoon)
        clock = a.Date;
    return LegTiming{clock, sim.Month()};
}

// ---------------------------------------------------------------------------------

int LightenedColor(int color)
{
    int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    if (r <= 155) r += 100;
    if (g <= 155) g += 100;
    if (b <= 155) b += 100;
    return r + 256 * g + 65536 * b;
}

void DrawPopulation(const RouteOptimiser& optimiser, int gcLinesColor, const PopulationLineFn& line)
{
    const int best = LightenedColor(gcLinesColor);
    for (int i = optimiser.PopulationSize() - 1; i >= 0; --i) {
        const std::span<const Gene> genes = optimiser.Candidate(i);
        const int color = i == 0 ? best : gcLinesColor;
        const int pen = i == 0 ? 3 : 1;
        for (std::size_t k = 0; k + 1 < genes.size(); ++k) line(genes[k], genes[k + 1], color, pen);
    }
}

bool InsertOptimisedWaypoints(PassageWorkspace& workspace, int firstNumber, std::span<const Gene> result)
{
    const PassageData* passage = workspace.Active();
    if (!passage || firstNumber < 1 || IndexOfWaypoint(*passage, firstNumber + 1) < 0) return false;
    // All or nothing: a passage that cannot take every new point gets none of them.
    if (passage->Waypoints.size() + result.size() > static_cast<std::size_t>(MaxPassageRecords)) return false;
    for (std::size_t k = result.size(); k-- > 0;) {
        const double lat = MapUnitsToDegrees(DegreesToMapUnits(result[k].Lat));
        const double lon = MapUnitsToDegrees(DegreesToMapUnits(result[k].Lon));
        workspace.InsertWaypoint(lat, lon, firstNumber + 1);
    }
    return true;
}

}  // namespace tsr2
