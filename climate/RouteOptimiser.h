// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Route optimiser: a genetic algorithm that improves one leg A -> B by inserting n new
// waypoints. Every candidate route A, P1 .. Pn, B is sailed with the passage simulation
// and condensed into one score from two chosen quantities (each minimised or maximised,
// weighted against each other by a slider). Lower scores are better. A run offers the
// best route it sailed only when that beats the leg as it is (FoundBetterRoute).
//
// The dialog and the map talk to a run through OptimiserObserver (choices read at every
// score, stop request and events once per generation, labels and progress out) and
// read the population, the fitness list and the result from RouteOptimiser afterwards.
// The observer is called on the caller's thread only; the run owns the simulator's point
// list. Candidates may be sailed on helper threads, each with its own simulator and
// cell source (see OptimiserParameters::Workers).
#pragma once

#include "climate/PassageSimulator.h"
#include "navigation/UnitSettings.h"
#include "passage/PassageRecords.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsr2 {

class LandIndex;

class PassageWorkspace;

// --- the quantities that can be optimised -------------------------------------------

// Parameter codes as stored in the settings ("OptimizationParameter1", "...2").
enum OptimisationParameter : int {
    OP_PassageTime = 0,
    OP_MeanWindSpeed = 1,
    OP_Gales = 2,
    OP_WaveHeight = 3,
    OP_SeaTemperature = 4,
    OP_AirTemperature = 5,
    OP_DewPoint = 6,
    OP_Pressure = 7,
    OP_HeavyIcing = 8,
    OP_LightIcing = 9,
};
inline constexpr int OptimisationParameterCount = 10;

// "Passage Time", "Mean Wind Speed", ... "Light Icing"; "" for an unknown code.
const char* OptimisationParameterName(int code);
// "%f Days", "%f Knots", "%f %", "%f Feet", "%f F", "%f mb"; "" for an unknown code.
const char* OptimisationResultFormat(int code);
// The code of a parameter name; "Pressure" (as the dialog's list offers it) and
// "Atmospheric Pressure" both give 7. -1 for any other text.
int OptimisationParameterCode(std::string_view name);
// True when the simulation gives a per-point value the code can be measured by. Dew
// point and icing are measured only when the simulation's point record carries them;
// a code without a measure counts 0 and so has no influence on the score.
bool HasMeasure(int code);
// A value in its result format ("%f" with two decimals): "12.34 Days". "No Data" for a
// code without a measure.
std::string FormatOptimisationValue(int code, float value);
// The same in the user's display units: wind speed in knots, m/s or km/h, wave height in
// feet or meters, temperatures in F or C, pressure in mb or hPa. Days, percent as above.
std::string FormatOptimisationValue(int code, float value, const UnitSettings& units);

// Said when no route of a run beats the leg as it is; the passage then stays as it was.
inline constexpr const char* NoBetterRouteMessage = "No better route was found.";
// Text of a reference value when the unoptimised leg cannot be simulated.
inline constexpr const char* InvalidValueText = "Invalid";
// Score of a route that cannot be simulated; also the start of the best-so-far.
inline constexpr double InvalidScore = 99999;
// Normalisation factor used when a reference value is exactly zero.
inline constexpr float ZeroReferenceFactor = 99999;

inline constexpr double DefaultMutationScale = 0.01;
inline constexpr double DefaultCrossoverFraction = 0.45;
inline constexpr int MaxNewWaypoints = 20;

// Time-weighted means of a simulated route: every point but the last weighs with the
// time of the segment it starts. Passage time is the sum of the segment times (days).
struct LegMeasures {
    double PassageTime = 0;
    float MeanWindSpeed = 0;  // knots
    float Gales = 0;          // percent
    float WaveHeight = 0;     // feet
    float SeaTemperature = 0; // F
    float AirTemperature = 0; // F
    float DewPoint = 0;       // F (0 unless the simulation gives it)
    float Pressure = 0;       // mb
    float HeavyIcing = 0;     // percent (0 unless the simulation gives it)
    float LightIcing = 0;     // percent (0 unless the simulation gives it)
};
LegMeasures MeasureLeg(std::span<const SimulationPoint> points);
// The measure of one code, in single precision (0 for an unknown code).
float MeasureValue(const LegMeasures& m, int code);

// What the dialog chooses; read again at every score so that changes during a run
// take effect at once.
struct OptimiserChoices {
    int Parameter1 = OP_PassageTime;
    int Parameter2 = OP_WaveHeight;
    bool Maximize1 = false;  // stored flag "MinMax1": 0 Minimize, 1 Maximize
    bool Maximize2 = false;
    int Slider = 0;          // -100 all weight on parameter 1 .. +100 all on parameter 2
};

// Score of a route's two measures: sign1*p1*w1*(100-v)/200 + sign2*p2*w2*(100+v)/200.
double OptimiserFitness(float p1, float p2, float w1, float w2, const OptimiserChoices& c);

// --- run parameters and the observer ------------------------------------------------

// When a leg later in a dated passage is sailed: the clock on leaving its first waypoint
// (after that waypoint's delay or wait) and the pilot chart month its first segment is
// read in, both as the passage's own simulation has them.
struct LegTiming {
    SerialDateTime Left = 0;
    int Month = 1;
};

// The timing of the leg that starts at record `index` of a dated passage, from a
// simulation of the passage up to that record on `sim`. nullopt with an empty `error`
// when the passage is not dated or the record is its first (the record's own date, or the
// month selected in the main window, then applies); nullopt with `error` set when the
// passage cannot be sailed as far as that record.
std::optional<LegTiming> PassageTimingAt(const PassageData& passage, std::size_t index, PassageSimulator& sim,
                                         const SimulationSettings& settings, std::string& error);

struct OptimiserParameters {
    int NewWaypoints = 5;   // n, 1..20
    int Population = 10;    // N, raised to even (and to at least 2)
    int Iterations = 25;    // generations after the initial one, >= 0
    double MutationScale = DefaultMutationScale;
    double CrossoverFraction = DefaultCrossoverFraction;
    // Without a seed the generator is re-seeded from the clock before every selection
    // and every mutation; with one it is seeded once at the start, so a run repeats.
    std::optional<std::uint64_t> Seed;
    // Threads that sail a generation's candidates: 0 one per core (at most 8), 1 only the
    // calling thread. The results are the same either way: every random draw, every
    // score and every call of the observer stay on the calling thread, in candidate order.
    // More than one needs a cell source that can make copies of itself (CellSource::Clone).
    int Workers = 0;
    // Set for a leg later in a dated passage (PassageTimingAt), so that the leg is sailed
    // when the passage reaches it rather than in the month selected in the main window.
    std::optional<LegTiming> Timing;
    // When set, a candidate whose route crosses this land (CheckRouteForLand, at the
    // simulation's accuracy) cannot be sailed. Off unless asked for: the plain genetic
    // search takes no account of land, and a seed then gives the same route as before.
    const LandIndex* RejectLandCrossings = nullptr;
};

class RouteOptimiser;

// The dialog's and the map's side of a run. Every member has a harmless default.
class OptimiserObserver {
public:
    virtual ~OptimiserObserver() = default;
    // The current choices; asked before every score.
    virtual OptimiserChoices Choices() { return {}; }
    // Once per generation, before the stop test: keep the window alive here.
    virtual void ProcessEvents() {}
    // Tested once per generation, at its start; a generation in progress always completes.
    virtual bool ShouldStop() { return false; }
    // The reference values of the unoptimised leg in their result formats, or
    // "Invalid" twice when it cannot be simulated (then `valid` is false).
    virtual void OnReference(const std::string& text1, const std::string& text2, bool valid) {}
    // The best score so far improved: the values of that route in their result formats.
    virtual void OnBestImproved(const std::string& text1, const std::string& text2) {}
    // Progress 0..100, once per generation.
    virtual void OnProgress(int position) {}
    // Start of generation `generation` (1-based): the population display flag has just
    // been set; the map repaints here, drawing the population as last evaluated.
    virtual void OnGeneration(int generation, const RouteOptimiser& optimiser) {}
};

// An observer with fixed choices and a stop flag, for callers without a dialog.
class FixedChoicesObserver : public OptimiserObserver {
public:
    OptimiserChoices choices;
    bool stop = false;
    OptimiserChoices Choices() override { return choices; }
    bool ShouldStop() override { return stop; }
};

// --- the engine ---------------------------------------------------------------------

// A point of a candidate route (decimal degrees, north and east positive).
using Gene = PassageSimulator::RoutePoint;

// One entry of the fitness list: after an evaluation the score (ascending, best first);
// after selection the rank weight N - j.
struct FitnessEntry {
    float Fitness = 0;
    std::int32_t Index = 0;
};

// The last evaluation of one candidate.
struct CandidateScore {
    double Fitness = InvalidScore;
    float Value1 = 0, Value2 = 0;  // the two measures (0 when invalid)
    bool Valid = false;
};

enum class OptimiserOutcome {
    Finished,  // all generations done
    Stopped,   // the stop request ended the run at the start of a generation
    Refused,   // nothing was run (see Message())
};

class RouteOptimiser {
public:
    explicit RouteOptimiser(PassageSimulator& simulator);

    // Runs the optimiser on the leg from `a` to `b` (copies of the two waypoint records,
    // `a` first; `a` gives the departure or month mode). `profile` is the active
    // passage's vessel profile; `settings` the simulation settings with the month
    // selected in the main window. Returns when every generation is done or the
    // observer asked to stop. Refuses coincident end points and parameters out of
    // range. Exceptions of the pilot chart reader (a missing or damaged file) pass
    // through; the arrays then hold the run as far as it got.
    OptimiserOutcome Run(const PassagePoint& a, const PassagePoint& b, const OptimiserParameters& parameters,
                         const VesselProfile& profile, const SimulationSettings& settings,
                         OptimiserObserver& observer);

    // --- what the dialog and the map read (kept until the next run) ---
    const std::string& Message() const { return message_; }  // why a run was refused
    int NewWaypoints() const { return n_; }
    int PopulationSize() const { return N_; }
    int GenesPerCandidate() const { return n_ + 2; }
    // Candidate i's genes 0..n+1 (gene 0 = A, gene n+1 = B).
    std::span<const Gene> Candidate(int i) const;
    std::span<const Gene> Population() const { return population_; }
    std::span<const FitnessEntry> FitnessList() const { return fitness_; }
    // Candidate i's last evaluation (all current when Run returns).
    const CandidateScore& Score(int i) const { return scores_.at(static_cast<std::size_t>(i)); }
    // Candidate 0's genes 1..n (the survivor of the last ranking).
    std::span<const Gene> Result() const;

    // What the run offers the user, decided when it returns with the choices then in
    // force: the best route evaluated in the run, if it scores strictly better than the
    // unoptimised leg (any valid route does when that leg cannot be sailed). Otherwise
    // nothing is offered and the passage is to stay as it was.
    bool FoundBetterRoute() const { return foundBetter_; }
    // The offered route's new waypoints (genes 1..n); empty when nothing is offered.
    std::span<const Gene> Offered() const;
    const LegMeasures& OfferedMeasures() const { return bestMeasures_; }
    const LegMeasures& ReferenceMeasures() const { return referenceMeasures_; }
    // Scores of the offered route and of the unoptimised leg under the final choices
    // (InvalidScore when not valid).
    double OfferedScore() const { return offeredScore_; }
    double ReferenceScore() const { return referenceScore_; }

    // Reference leg.
    bool ReferenceValid() const { return referenceValid_; }
    float ReferenceValue1() const { return reference1_; }
    float ReferenceValue2() const { return reference2_; }
    float Normalisation1() const { return w1_; }
    float Normalisation2() const { return w2_; }

    // Best score ever evaluated in the run and its values (InvalidScore before any valid route).
    double BestSoFar() const { return bestSoFar_; }
    float BestValue1() const { return best1_; }
    float BestValue2() const { return best2_; }
    std::span<const Gene> BestRoute() const { return bestRoute_; }

    int GenerationsDone() const { return generations_; }
    long Evaluations() const { return evaluations_; }

    // Population display flag: set at the start of every generation, cleared by the
    // dialog once the user has answered (the map draws the population while it is set).
    bool DisplayPopulation() const { return display_; }
    void SetDisplayPopulation(bool on) { display_ = on; }

    // --- steps, public so that they can be checked one by one ---
    // Sails one route with the run's settings; false when it cannot be simulated
    // (no pilot chart data on its track, or a position off the globe).
    bool Simulate(std::span<const Gene> route, LegMeasures& measures);
    // Scores one candidate route (n + 2 genes) with the current choices and updates the
    // best-so-far (and the observer's labels) when it improves.
    CandidateScore Evaluate(std::span<const Gene> route, OptimiserObserver& observer);
    // Builds the initial population for the current leg, n and N.
    void BuildInitialPopulation();
    // Evaluates the whole population in order and sorts the fitness list.
    void EvaluatePopulation(OptimiserObserver& observer);
    // Selection and crossover, then mutation.
    void Breed();
    void Mutate();

private:
    void Allocate(int n, int N);
    // Decides what the run offers (see FoundBetterRoute).
    void Conclude(const OptimiserChoices& choices);
    // Sails one route on the given simulator with the run's settings; no member changes.
    bool SimulateOn(PassageSimulator& sim, std::span<const Gene> route, LegMeasures& measures) const;
    // The score of a sailed route (or of one that could not be sailed), in candidate order.
    CandidateScore ScoreRoute(std::span<const Gene> route, bool valid, const LegMeasures& m,
                              OptimiserObserver& observer);
    void StartHelpers(int workers);
    void SailPopulationInParallel();
    void Reseed();
    double Uniform();  // [0, 1)
    Gene& At(std::vector<Gene>& v, int candidate, int gene)
    {
        return v[static_cast<std::size_t>(candidate) * static_cast<std::size_t>(n_ + 2) + static_cast<std::size_t>(gene)];
    }

    PassageSimulator& sim_;
    VesselProfile profile_;  // a copy: the steps stay usable after the passage changes
    SimulationSettings settings_;
    PassagePoint a_, b_;
    int n_ = 0, N_ = 0;
    double mutationScale_ = DefaultMutationScale;
    double crossoverFraction_ = DefaultCrossoverFraction;
    std::optional<std::uint64_t> seed_;
    std::mt19937_64 rng_;

    std::vector<Gene> population_, scratch_;
    std::vector<FitnessEntry> fitness_;
    std::vector<CandidateScore> scores_, scoreScratch_;
    std::vector<Gene> bestRoute_;
    LegMeasures bestMeasures_, referenceMeasures_;
    std::optional<LegTiming> timing_;
    const LandIndex* land_ = nullptr;
    bool foundBetter_ = false;
    double offeredScore_ = InvalidScore, referenceScore_ = InvalidScore;

    // Helper simulators of a run on several threads, and the results they hand back.
    struct Helper {
        std::unique_ptr<CellSource> cells;
        std::unique_ptr<PassageSimulator> sim;
    };
    std::vector<Helper> helpers_;
    std::vector<LegMeasures> sailed_;
    std::vector<unsigned char> sailedValid_;
    std::vector<std::exception_ptr> sailedError_;

    float w1_ = 0, w2_ = 0;  // kept from run to run, as a failed reference leaves them
    bool normalised_ = false;  // this run has its factors (from the reference or a route)
    bool referenceValid_ = false;
    float reference1_ = 0, reference2_ = 0;
    double bestSoFar_ = InvalidScore;
    float best1_ = 0, best2_ = 0;
    int generations_ = 0;
    long evaluations_ = 0;
    bool display_ = false;
    std::string message_;
};

// --- helpers for the dialog and the map ---------------------------------------------

// The colour of the best candidate: each of red, green and blue that is 155 or less is
// raised by 100 (colours as red + 256 green + 65536 blue).
int LightenedColor(int color);

// Draws the population as the map shows it: candidates N-1 down to 0, one line per pair
// of consecutive genes; candidates 1..N-1 in `gcLinesColor` with a 1-pixel pen,
// candidate 0 last in the lightened colour with a 3-pixel pen.
using PopulationLineFn = std::function<void(const Gene& from, const Gene& to, int color, int penWidth)>;
void DrawPopulation(const RouteOptimiser& optimiser, int gcLinesColor, const PopulationLineFn& line);

// Writes the new waypoints into the active passage of `workspace`: genes n .. 1, each
// inserted in front of waypoint number firstNumber + 1, so that they end up in gene
// order between waypoints firstNumber and firstNumber + 1. Positions pass through the
// map's unit (1/5,400,000 degree). Returns false, inserting nothing, when there is no
// active passage, it has no waypoint firstNumber + 1, or it cannot hold the new points.
bool InsertOptimisedWaypoints(PassageWorkspace& workspace, int firstNumber, std::span<const Gene> result);

}  // namespace tsr2
