// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 optimise PASSAGE --leg N: runs the route optimiser on one leg of a passage, prints
// the unoptimised and the optimised values and the new waypoints, and with --out writes
// the passage with the new waypoints inserted.
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "settings/SimulationSettings.h"
#include "cli/Command.h"
#include "map/LandPolygons.h"
#include "cli/PassageInput.h"
#include "climate/RouteOptimiser.h"
#include "climate/PassageSimulator.h"
#include "navigation/CoordText.h"
#include "navigation/Geodesy.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "passage/UserPrompts.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

using tsr2::cli::CommandError;
using tsr2::cli::JsonNumber;
using tsr2::cli::JsonString;
using tsr2::cli::ShownValue;
using tsr2::cli::UsageError;

// Set only by OnInterrupt and read by ConsoleObserver::ShouldStop; volatile std::sig_atomic_t is
// the type the C++ standard lets a signal handler write.
volatile std::sig_atomic_t gInterrupted = 0;
// Only raises the flag; the optimiser sees it the next time it asks ShouldStop.
void OnInterrupt(int) { gInterrupted = 1; }

// Ctrl-C ends the run at the start of the next generation, as the dialog's Stop does.
class InterruptGuard {
public:
    // Clears any flag left from an earlier run before installing the handler, so a stale Ctrl-C
    // cannot stop a new run at once.
    InterruptGuard()
    {
        gInterrupted = 0;
        previous_ = std::signal(SIGINT, OnInterrupt);
    }
    // Restores the previous SIGINT handler; if installing ours failed, std::signal returned
    // SIG_ERR and the default handler is put back instead. The guard lives only around
    // optimiser.Run, so elsewhere Ctrl-C keeps its usual effect.
    ~InterruptGuard() { std::signal(SIGINT, previous_ == SIG_ERR ? SIG_DFL : previous_); }

private:
    // Handler in force before the guard, as returned by std::signal.
    void (*previous_)(int) = SIG_DFL;
};

std::string Lower(std::string s)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127, which would
    // otherwise be negative chars.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A parameter by its dialog name (any case), a short name or its code.
int ParameterCode(const std::string& text, const std::string& option)
{
    // Matching runs in three steps: the full dialog name, compared case-insensitively; then the
    // short names below, against the lowered text; then a whole number from 0 to
    // OptimisationParameterCount - 1. So "WAVES" gives OP_WaveHeight, as does "wave".
    const std::string t = Lower(text);
    for (int i = 0; i < tsr2::OptimisationParameterCount; ++i)
        if (t == Lower(tsr2::OptimisationParameterName(i))) return i;
    static const std::pair<const char*, int> kShort[] = {
        {"time", tsr2::OP_PassageTime},     {"wind", tsr2::OP_MeanWindSpeed},
        {"gales", tsr2::OP_Gales},          {"waves", tsr2::OP_WaveHeight},
        {"wave", tsr2::OP_WaveHeight},      {"sea", tsr2::OP_SeaTemperature},
        {"air", tsr2::OP_AirTemperature},   {"dew", tsr2::OP_DewPoint},
        {"pressure", tsr2::OP_Pressure},    {"heavy-icing", tsr2::OP_HeavyIcing},
        {"light-icing", tsr2::OP_LightIcing},
    };
    for (const auto& [name, code] : kShort)
        if (t == name) return code;
    // The number is parsed from the text as typed; a negative or too large code falls through to
    // the error, whose message names the option being read.
    if (auto n = tsr2::cli::ParseInteger(text); n && *n >= 0 && *n < tsr2::OptimisationParameterCount)
        return static_cast<int>(*n);
    throw UsageError{"--" + option + ": unknown parameter '" + text +
                     "' (Passage Time, Mean Wind Speed, Gales, Wave Height, Sea Temperature, Air Temperature, "
                     "Pressure, Dew Point, Heavy Icing, Light Icing; or time, wind, gales, waves, sea, air, "
                     "pressure, dew, heavy-icing, light-icing; or the code 0-9)"};
}

// The dialog's stored choices; any missing value gives all the defaults.
struct StoredChoices {
    // Values used when the stored settings are missing or out of range.
    int newWaypoints = 5, population = 10, iterations = 25;
    tsr2::OptimiserChoices choices;
};
StoredChoices ReadStoredChoices()
{
    StoredChoices s;
    const auto nw = tsr2::ReadSettingInteger("NewWPCount");
    const auto pc = tsr2::ReadSettingInteger("PopulationCount");
    const auto it = tsr2::ReadSettingInteger("Iterations");
    const auto m1 = tsr2::ReadSettingInteger("MinMax1");
    const auto m2 = tsr2::ReadSettingInteger("MinMax2");
    const auto p1 = tsr2::ReadSettingInteger("OptimizationParameter1");
    const auto p2 = tsr2::ReadSettingInteger("OptimizationParameter2");
    // With Iterations absent, for instance, the run uses 5, 10 and 25 and the stored choices'
    // defaults whatever the other six settings hold; with NewWPCount 0 but all present, only the
    // new-waypoint count stays at 5.
    if (!nw || !pc || !it || !m1 || !m2 || !p1 || !p2) return s;
    // Out-of-range numbers keep the defaults, as the dialog's links would.
    if (*nw >= 1 && *nw <= tsr2::MaxNewWaypoints) s.newWaypoints = *nw;
    if (*pc >= 1) s.population = *pc;
    if (*it >= 0) s.iterations = *it;
    // Direction codes are taken only as 0 (minimise) or 1 (maximise); any other number leaves the
    // default direction.
    if (*m1 == 0 || *m1 == 1) s.choices.Maximize1 = *m1 == 1;
    if (*m2 == 0 || *m2 == 1) s.choices.Maximize2 = *m2 == 1;
    if (*p1 >= 0 && *p1 < tsr2::OptimisationParameterCount) s.choices.Parameter1 = *p1;
    if (*p2 >= 0 && *p2 < tsr2::OptimisationParameterCount) s.choices.Parameter2 = *p2;
    return s;
}

std::string PositionText(double lat, double lon)
{
    // Longitude is wrapped before formatting; the two fields are separated by two spaces.
    return tsr2::FormatDegreesPrefixed("N", lat) + "  " + tsr2::FormatDegreesPrefixed("E", tsr2::WrapLongitude(lon));
}

std::string Pad(const std::string& s, std::size_t width)
{
    // Right-pads with spaces and never truncates: Pad("ab", 5) is "ab   ", and a longer string
    // comes back unchanged, widening its column.
    return s.size() < width ? s + std::string(width - s.size(), ' ') : s;
}

// Progress on a terminal: one line per generation, rewritten in place.
class ConsoleObserver : public tsr2::FixedChoicesObserver {
public:
    // With progress off OnGeneration returns at once, which keeps its division by iterations away
    // from zero: RunOptimise turns progress on only when Iterations is above 0.
    explicit ConsoleObserver(bool progress, int iterations) : progress_(progress), iterations_(iterations) {}
    // Stops on the inherited stop flag or on Ctrl-C.
    bool ShouldStop() override { return stop || gInterrupted != 0; }
    // Only remembers the two texts of the best route so far, for the next progress line.
    void OnBestImproved(const std::string& t1, const std::string& t2) override { best_ = t1 + ", " + t2; }
    void OnGeneration(int g, const tsr2::RouteOptimiser&) override
    {
        if (!progress_) return;
        // Computed in long long so 100 * g cannot overflow int; generation 5 of 25 gives 20%.
        const int percent = static_cast<int>(100LL * g / iterations_);
        std::string line = "Generation " + std::to_string(g) + "/" + std::to_string(iterations_) + "  " +
                           std::to_string(percent) + "%  best so far: " + (best_.empty() ? "-" : best_);
        // The carriage return goes back to the line start, and padding to the widest line so far
        // blanks what a longer earlier line left behind.
        std::cout << "\r" << Pad(line, width_) << std::flush;
        width_ = std::max(width_, line.size());
    }
    void Finish()
    {
        // Blanks the progress line and returns to its start so later output begins at column 0;
        // RunOptimise calls it on the normal path and in both catch blocks, before any error text
        // is printed.
        if (progress_ && width_ > 0) std::cout << "\r" << std::string(width_, ' ') << "\r" << std::flush;
    }

private:
    bool progress_;
    int iterations_;
    std::string best_;
    // Length of the widest progress line printed so far; zero means none was printed.
    std::size_t width_ = 0;
};

const char* Direction(bool maximize) { return maximize ? "Maximize" : "Minimize"; }

}  // namespace

// Options and settings are resolved first, then the passage is read and the leg found, the
// optimiser runs, the file is written only for a better route, and the report is printed as JSON
// or text.
int RunOptimise(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p(
        "tsr2 optimise PASSAGE.tr2 --leg N [--new-waypoints n] [--population N] [--iterations k] "
        "[--param1 NAME --min1|--max1] [--param2 NAME --min2|--max2] [--slider -100..100] [--seed S] "
        "[--month M] [--out NEW.tr2] [--json] [--config FILE]",
        "Optimises the leg from waypoint N to waypoint N+1 with the genetic route optimiser: candidate routes "
        "through n new waypoints are sailed through the pilot charts and scored by two quantities, each "
        "minimised or maximised, weighted by the slider. Prints the unoptimised and the optimised values and "
        "the new waypoints of the best route found; --out writes the passage with them inserted. When no route "
        "scores better than the leg as it is, says \"No better route was found.\" and writes nothing. A leg later "
        "in a dated passage is sailed when the passage reaches it. Ctrl-C stops the run after the "
        "generation in progress.");
    p.Positional("PASSAGE", "passage file (.tr2, or a legacy .psg)");
    p.Option("leg", "N", "number of the leg's first waypoint");
    p.Option("new-waypoints", "n", "new waypoints to insert, 1-20 (default: the stored choice, else 5)");
    p.Option("population", "N", "routes per iteration; odd numbers are raised by one (default: stored, else 10)");
    p.Option("iterations", "k", "generations after the initial one (default: stored, else 25)");
    p.Option("param1", "NAME", "first quantity (default: stored, else \"Passage Time\")");
    p.Flag("min1", "minimise the first quantity (default)");
    p.Flag("max1", "maximise the first quantity");
    p.Option("param2", "NAME", "second quantity (default: stored, else \"Wave Height\")");
    p.Flag("min2", "minimise the second quantity (default)");
    p.Flag("max2", "maximise the second quantity");
    p.Option("slider", "V", "-100 all weight on the first quantity .. 100 all on the second (default 0)");
    p.Option("seed", "S", "seed of the random generator, so that a run can be repeated (default: the clock)");
    p.Flag("avoid-land", "reject candidate routes with a leg that crosses land (off by default)");
    p.Option("month", "M", "pilot chart month 1-12 when the leg's first waypoint has no departure date "
                           "(default: the \"Month\" setting)");
    p.Option("out", "FILE", "write the passage with the new waypoints inserted (.tr2)");
    p.Flag("json", "print JSON");
    p.Option("config", "FILE", "settings file (default: $TSR2_CONFIG or ~/.config/Kelpforge/TSR.ini)");
    p.Epilog("Quantities: Passage Time, Mean Wind Speed, Gales, Wave Height, Sea Temperature, Air Temperature, "
             "Pressure (short: time, wind, gales, waves, sea, air, pressure). Dew Point, Heavy Icing and Light "
             "Icing have no measure in the simulation and count nothing.\n"
             "Examples:\n"
             "  tsr2 optimise crossing.tr2 --leg 2 --population 50 --iterations 100\n"
             "  tsr2 optimise crossing.tr2 --leg 1 --param2 waves --slider 50 --seed 7 --out better.tr2");
    if (!p.Parse(args)) return 0;

    // The settings file is chosen before any setting is read, so both ReadStoredChoices and
    // LoadSettings use it.
    if (p.Has("config")) tsr2::SetSettingsFile(p.Get("config"));
    const bool json = p.Has("json");
    if (!p.Has("leg")) throw UsageError{"missing --leg N"};
    if (p.Has("min1") && p.Has("max1")) throw UsageError{"--min1 and --max1 exclude each other"};
    if (p.Has("min2") && p.Has("max2")) throw UsageError{"--min2 and --max2 exclude each other"};
    // The leg is named by its first waypoint's number, limited to 1..MaxPassageRecords.
    const int leg = p.GetInt("leg", 1, tsr2::MaxPassageRecords);

    StoredChoices stored = ReadStoredChoices();
    tsr2::OptimiserParameters params;
    // Each command-line value replaces its stored counterpart within its own range: new waypoints
    // 1..MaxNewWaypoints, population 1..1000, iterations 0..100000.
    params.NewWaypoints = p.Has("new-waypoints") ? p.GetInt("new-waypoints", 1, tsr2::MaxNewWaypoints)
                                                 : stored.newWaypoints;
    params.Population = p.Has("population") ? p.GetInt("population", 1, 1000) : stored.population;
    params.Iterations = p.Has("iterations") ? p.GetInt("iterations", 0, 100000) : stored.iterations;
    if (p.Has("seed")) {
        const auto s = tsr2::cli::ParseInteger(p.Get("seed"));
        if (!s || *s < 0) throw UsageError{"--seed: expected a whole number of 0 or more"};
        // Only --seed sets params.Seed here; when it is unset the text omits the seed and JSON
        // prints null.
        params.Seed = static_cast<std::uint64_t>(*s);
    }
    // land owns the index while params.RejectLandCrossings only holds its raw pointer, so land
    // must outlive optimiser.Run; it lives to the end of the function.
    std::shared_ptr<const tsr2::LandIndex> land;
    if (p.Has("avoid-land")) {
        land = tsr2::ProgramLandIndex();
        // --avoid-land refuses to run when the program's Maps folder gives no land polygons.
        if (land->Empty()) throw CommandError{"--avoid-land: no land polygons in " + tsr2::ProgramPath("Maps/")};
        params.RejectLandCrossings = land.get();
    }
    // Stored choices come first, then each given option replaces one field; the checks above let
    // at most one flag of each min/max pair apply.
    tsr2::OptimiserChoices choices = stored.choices;
    if (p.Has("param1")) choices.Parameter1 = ParameterCode(p.Get("param1"), "param1");
    if (p.Has("param2")) choices.Parameter2 = ParameterCode(p.Get("param2"), "param2");
    if (p.Has("min1")) choices.Maximize1 = false;
    if (p.Has("max1")) choices.Maximize1 = true;
    if (p.Has("min2")) choices.Maximize2 = false;
    if (p.Has("max2")) choices.Maximize2 = true;
    if (p.Has("slider")) choices.Slider = p.GetInt("slider", -100, 100);

    // Settings, as the window would load them.
    tsr2::SettingsRecord rec;
    tsr2::LoadSettings(rec);
    // The month starts from the Month setting, 1 when absent, and --month replaces it.
    int month = tsr2::ReadInteger("Month", 1);
    if (p.Has("month")) month = p.GetInt("month", 1, 12);
    const tsr2::SimulationSettings settings = tsr2::SimulationSettingsFrom(rec, month);
    month = settings.Month;  // a stored month outside 1..12 means January

    const std::string path = p.Arg("PASSAGE");
    auto passage = tsr2::cli::ReadPassageForCommand(path);

    // The leg: the record that follows waypoint N, as the dialog finds it.
    const auto& records = passage->Waypoints;
    std::size_t second = 0;
    // The loop starts at 1, so second == 0 can only mean no record follows waypoint N. With
    // records numbered 1, 2, 3 and --leg 2, second is 2 and the leg runs from records[1] to
    // records[2].
    for (std::size_t i = 1; i < records.size(); ++i)
        if (records[i - 1].WPNum == leg) {
            second = i;
            break;
        }
    if (second == 0)
        throw UsageError{"--leg " + std::to_string(leg) + ": the passage has no leg starting at waypoint " +
                         std::to_string(leg) + " (it has " + std::to_string(tsr2::WaypointCount(*passage)) +
                         " waypoints)"};
    // Only the leg's end record is tested for a noon position.
    if (tsr2::IsNoonPosition(records[second]))
        throw CommandError{"Leg " + std::to_string(leg) +
                           " holds an actual noon position; only a leg between two waypoints can be optimised."};
    // a and b are copies, so they stay valid after passage is moved into the workspace below.
    const tsr2::PassagePoint a = records[second - 1];
    const tsr2::PassagePoint b = records[second];

    auto source = tsr2::MakePilotChartSource(tsr2::ProgramPath("Pilot Chart Data/"));
    tsr2::PassageSimulator sim(*source);
    tsr2::RouteOptimiser optimiser(sim);
    // A leg later in a dated passage is sailed when the passage reaches it.
    {
        std::string error;
        // Timing is worked out for waypoint N at index second - 1; failure is signalled by a
        // non-empty error text.
        params.Timing = tsr2::PassageTimingAt(*passage, second - 1, sim, settings, error);
        if (!error.empty()) throw CommandError{error};
    }
    // A progress line is drawn only for text output with generations to count and standard output
    // on a terminal, so piped output carries no carriage returns.
    const bool progress = !json && params.Iterations > 0 && isatty(STDOUT_FILENO);
    ConsoleObserver observer(progress, params.Iterations);
    // The two quantities, their directions and the slider reach the optimiser through the
    // observer; params carries none of them.
    observer.choices = choices;
    tsr2::OptimiserOutcome outcome;
    {
        // The guard covers only the run and is destroyed at the closing brace, after Finish.
        InterruptGuard guard;
        try {
            outcome = optimiser.Run(a, b, params, passage->Profile, settings, observer);
        } catch (const tsr2::PilotChartError& e) {
            observer.Finish();
            throw CommandError{e.what()};
        } catch (const std::invalid_argument& e) {
            observer.Finish();
            throw CommandError{std::string("a position is outside the globe (") + e.what() + ")"};
        }
        observer.Finish();
    }
    // Refused ends the command with the optimiser's own message; Stopped still goes on to report
    // the best route found so far.
    if (outcome == tsr2::OptimiserOutcome::Refused) throw CommandError{optimiser.Message()};

    // The result: the best route of the run, inserted in front of waypoint N+1, and only
    // when it beats the leg as it is.
    const bool better = optimiser.FoundBetterRoute();
    std::string written;
    // A file is written only when a better route exists, and then only under a name that gives the
    // TR2 layout; otherwise --out is reported as not written further down.
    if (p.Has("out") && better) {
        const std::string out = p.Get("out");
        if (tsr2::LayoutForFileName(out) != tsr2::PassageLayout::TR2) throw UsageError{tsr2::msg::MustSaveAsTR2};
        std::ostringstream wsText;
        // Workspace messages are captured in wsText and added to the error if insertion fails.
        tsr2::StreamPrompts wsPrompts(wsText);
        tsr2::PassageWorkspace ws(&wsPrompts);
        // passage is moved into the workspace here and must not be used after this point; target
        // is the workspace's passage that gets written.
        tsr2::PassageData& target = ws.AddPassage(std::move(passage));
        if (!tsr2::InsertOptimisedWaypoints(ws, leg, optimiser.Offered()))
            throw CommandError{"The new waypoints could not be inserted into the passage." +
                               (wsText.str().empty() ? std::string() : " " + wsText.str())};
        std::string error;
        if (!tsr2::WriteTR2File(out, target, error)) throw CommandError{error};
        written = out;
    }

    // Values of the offered and the unoptimised route are read by parameter code, so they line up
    // with the two printed columns.
    const int param1 = choices.Parameter1, param2 = choices.Parameter2;
    const auto result = optimiser.Offered();
    const tsr2::LegMeasures& offered = optimiser.OfferedMeasures();
    const float offered1 = tsr2::MeasureValue(offered, param1), offered2 = tsr2::MeasureValue(offered, param2);
    const bool refValid = optimiser.ReferenceValid();
    const tsr2::LegMeasures& reference = optimiser.ReferenceMeasures();
    const float reference1 = tsr2::MeasureValue(reference, param1), reference2 = tsr2::MeasureValue(reference, param2);
    std::string monthText = "month " + std::to_string(month);
    int monthUsed = month;
    // A dated leg shows when it is left and that leg's month; a departure date on waypoint N uses
    // the simulator's departure month; otherwise the settings month is shown.
    if (params.Timing) {
        int y = 0, mo = 0, d = 0;
        tsr2::DecodeDate(params.Timing->Left, y, mo, d);
        char when[64];
        std::snprintf(when, sizeof when, "%04d-%02d-%02d", y, mo, d);
        monthUsed = params.Timing->Month;
        monthText = "leg left " + std::string(when) + ", month " + std::to_string(monthUsed);
    } else if (a.DateType == tsr2::DT_Departure) {
        monthUsed = sim.DepartureMonth();
        monthText = "departure month " + std::to_string(monthUsed);
    }
    const bool stopped = outcome == tsr2::OptimiserOutcome::Stopped;
    double gcCourse = 0, gcDistance = 0;
    // Only the distance, in nautical miles, is used; the course is discarded.
    tsr2::GreatCircleCourseDistance(a.Lat, a.Lon, b.Lat, b.Lon, gcCourse, gcDistance);

    if (json) {
        // Invalid values become null rather than a number.
        auto value = [](bool valid, double v) { return valid ? JsonNumber(v, 4) : std::string("null"); };
        std::ostringstream o;
        o << "{\n  \"passage\": " << JsonString(path) << ",\n  \"leg\": {\"from\": " << leg
          << ", \"to\": " << leg + 1 << ", \"distance\": " << JsonNumber(gcDistance, 2) << "},\n"
          << "  \"newWaypoints\": " << optimiser.NewWaypoints() << ",\n  \"population\": "
          << optimiser.PopulationSize() << ",\n  \"iterations\": " << params.Iterations
          << ",\n  \"generations\": " << optimiser.GenerationsDone()
          << ",\n  \"simulations\": " << optimiser.Evaluations()
          << ",\n  \"stopped\": " << (stopped ? "true" : "false") << ",\n  \"seed\": "
          << (params.Seed ? std::to_string(*params.Seed) : std::string("null"))
          << ",\n  \"month\": " << monthUsed
          << ",\n  \"slider\": " << choices.Slider << ",\n  \"parameters\": [";
        for (int k = 0; k < 2; ++k) {
            const int code = k == 0 ? param1 : param2;
            const bool max = k == 0 ? choices.Maximize1 : choices.Maximize2;
            o << (k ? ", " : "") << "{\"code\": " << code << ", \"name\": "
              << JsonString(tsr2::OptimisationParameterName(code)) << ", \"direction\": "
              << JsonString(Direction(max)) << ", \"measured\": " << (tsr2::HasMeasure(code) ? "true" : "false")
              << "}";
        }
        // An optimised result counts as valid only when its score is below InvalidScore.
        const bool bestValid = optimiser.BestSoFar() < tsr2::InvalidScore;
        o << "],\n  \"reference\": {\"valid\": " << (refValid ? "true" : "false")
          << ", \"score\": " << value(refValid, optimiser.ReferenceScore())
          << ", \"values\": [" << value(refValid, reference1) << ", "
          << value(refValid, reference2) << "], \"texts\": ["
          << JsonString(refValid ? tsr2::FormatOptimisationValue(param1, reference1) : tsr2::InvalidValueText)
          << ", "
          << JsonString(refValid ? tsr2::FormatOptimisationValue(param2, reference2) : tsr2::InvalidValueText)
          << "]},\n  \"optimised\": {\"valid\": " << (bestValid ? "true" : "false")
          << ", \"score\": " << value(bestValid, optimiser.BestSoFar()) << ", \"values\": ["
          << value(bestValid, optimiser.BestValue1()) << ", " << value(bestValid, optimiser.BestValue2())
          << "]},\n  \"betterRouteFound\": " << (better ? "true" : "false")
          << ",\n  \"result\": {\"valid\": " << (better ? "true" : "false")
          << ", \"score\": " << value(better, optimiser.OfferedScore()) << ", \"values\": ["
          << value(better, offered1) << ", " << value(better, offered2)
          << "], \"waypoints\": [";
        // Waypoints are numbered as they stand after insertion: with --leg 2 and three new points
        // they are 3, 4 and 5.
        for (std::size_t k = 0; k < result.size(); ++k)
            o << (k ? ", " : "") << "\n    {\"number\": " << leg + 1 + static_cast<int>(k)
              << ", \"lat\": " << JsonNumber(result[k].Lat, 6) << ", \"lon\": " << JsonNumber(result[k].Lon, 6)
              << "}";
        o << "]},\n  \"out\": " << (written.empty() ? std::string("null") : JsonString(written)) << "\n}\n";
        std::cout << o.str();
        return 0;
    }

    std::ostringstream o;
    char distance[32];
    // The leg distance is rounded to whole nautical miles for the heading line.
    std::snprintf(distance, sizeof distance, "%.0f", gcDistance);
    o << "Between waypoints " << leg << " and " << leg + 1 << " (" << distance << " NM), "
      << Direction(choices.Maximize1) << " the " << tsr2::OptimisationParameterName(param1) << " and "
      << Direction(choices.Maximize2) << " the " << tsr2::OptimisationParameterName(param2) << ".\n";
    o << "Insert " << optimiser.NewWaypoints() << " new waypoints as part of the optimization.  Simulate "
      << optimiser.PopulationSize() << " routes during each of the " << params.Iterations << " iterations.\n";
    o << "Slider " << choices.Slider << ", "
      << monthText
      << (params.Seed ? ", seed " + std::to_string(*params.Seed) : std::string()) << "\n";
    if (stopped)
        o << "Stopped after " << optimiser.GenerationsDone() << " of " << params.Iterations << " iterations.\n";
    o << "\n";
    const std::size_t w = 24;
    // Label column 24 characters, first value 18; Pad never truncates, so longer text pushes the
    // second value right.
    auto row = [&](const std::string& label, const std::string& v1, const std::string& v2) {
        o << Pad(label, w) << Pad(v1, 18) << v2 << "\n";
    };
    row("", tsr2::OptimisationParameterName(param1), tsr2::OptimisationParameterName(param2));
    if (optimiser.ReferenceValid())
        row("Non-Optimized Result:", tsr2::FormatOptimisationValue(param1, optimiser.ReferenceValue1()),
            tsr2::FormatOptimisationValue(param2, optimiser.ReferenceValue2()));
    else
        row("Non-Optimized Result:", tsr2::InvalidValueText, tsr2::InvalidValueText);
    // Same validity rule as bestValid in the JSON branch; a dash stands for no valid result.
    if (optimiser.BestSoFar() < tsr2::InvalidScore)
        row("Optimized Result:", tsr2::FormatOptimisationValue(param1, optimiser.BestValue1()),
            tsr2::FormatOptimisationValue(param2, optimiser.BestValue2()));
    else
        row("Optimized Result:", "-", "-");
    if (better)
        row("Route offered:", tsr2::FormatOptimisationValue(param1, offered1),
            tsr2::FormatOptimisationValue(param2, offered2));
    auto scoreText = [](bool valid, double v) {
        char buf[64];
        if (!valid) return std::string(tsr2::InvalidValueText);
        std::snprintf(buf, sizeof buf, "%.2f", v);
        return std::string(buf);
    };
    o << "Score (lower is better): unoptimised " << scoreText(refValid, optimiser.ReferenceScore());
    if (better) o << ", route offered " << scoreText(true, optimiser.OfferedScore());
    o << "; " << optimiser.Evaluations() << " leg simulations.\n\n";
    // Without a better route the report ends with the message and the note on --out; no waypoints
    // are listed.
    if (!better) {
        o << tsr2::NoBetterRouteMessage << "\n";
        if (p.Has("out")) o << ShownValue(p.Get("out")) << " was not written; the passage stays as it was.\n";
        std::cout << o.str();
        return 0;
    }
    o << "New waypoints (numbered as inserted):\n";
    for (std::size_t k = 0; k < result.size(); ++k)
        o << "  " << Pad(std::to_string(leg + 1 + static_cast<int>(k)), 5) << PositionText(result[k].Lat, result[k].Lon)
          << "\n";
    if (!written.empty()) o << "\nWritten to " << ShownValue(written) << "\n";
    std::cout << o.str();
    return 0;
}

// Registers RunOptimise under the name optimise during static initialisation; static gives the
// object internal linkage, as it sits outside the anonymous namespace.
static tsr2::cli::Registrar reg{"optimise", "optimise one leg of a passage with the genetic route optimiser",
                                RunOptimise};
