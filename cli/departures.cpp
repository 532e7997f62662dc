// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 departures PASSAGE: the passage sailed departing on every day (or every Nth
// day) of a span, one row per departure, and the best departures by a criterion.
#include "map/LandPolygons.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "settings/SimulationSettings.h"
#include "cli/Command.h"
#include "cli/PassageInput.h"
#include "climate/CycloneClimatology.h"
#include "climate/DepartureSweep.h"
#include "climate/LandCheck.h"
#include "climate/RouteDepartures.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

using tsr2::cli::CommandError;
using tsr2::cli::Fixed;
using tsr2::cli::JsonNumber;
using tsr2::cli::JsonString;
using tsr2::cli::UsageError;

// "2027-01-15" or "2027-01-15 08:30" (local time); the time of day comes from
// `defaultTime` (a fraction of a day) when the text has none.
tsr2::SerialDateTime ParseDate(const std::string& text, double defaultTime, const char* what)
{
    int y = 0, m = 0, d = 0, hh = -1, mm = 0;
    char tail = 0;
    // `sscanf` returns how many fields it filled. Three means a date alone and five means a date
    // and a time. Four (an hour without minutes) and six (text after the minutes, caught by
    // `tail`) both fail the check below.
    const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &y, &m, &d, &hh, &mm, &tail);
    const bool ok = (n == 3 || n == 5) && y >= 1900 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31 &&
                    (n == 3 || (hh >= 0 && hh < 24 && mm >= 0 && mm < 60));
    if (!ok) throw UsageError{std::string(what) + " must be a date YYYY-MM-DD (optionally with HH:MM): \"" + text + "\""};
    const tsr2::SerialDateTime day = tsr2::EncodeDate(y, m, d);
    int y2, m2, d2;
    tsr2::DecodeDate(day, y2, m2, d2);
    // The date is encoded and decoded again, and the fields must come back unchanged. The range
    // check above allows day 31 in every month, so this round trip is what decides whether the day
    // exists; otherwise the text is reported as no such date.
    if (y2 != y || m2 != m || d2 != d) throw UsageError{std::string(what) + ": no such date \"" + text + "\""};
    // An explicit time becomes a fraction of a day; for example, 08:30 gives 510 / 1440 ≈ 0.354.
    // Without a time, the caller's `defaultTime` fraction is added instead.
    return day + (n == 5 ? (hh * 60 + mm) / 1440.0 : defaultTime);
}

std::string DateText(tsr2::SerialDateTime t) { return tsr2::DateTimeText(t); }

// NaN marks a temperature that is not known. It prints as "-" in text and as null in JSON.
std::string Temperature(double f) { return std::isnan(f) ? "-" : Fixed(f, 1); }
std::string JsonTemperature(double f) { return std::isnan(f) ? "null" : JsonNumber(f, 1); }
// The cyclone risk (0..1) in percent; "-" or null when not known.
std::string Risk(double r, int decimals) { return std::isnan(r) ? "-" : Fixed(100.0 * r, decimals); }
// The JSON gives the risk in percent with three decimals; for example, 0.0125 becomes 1.25.
std::string JsonRisk(double r) { return std::isnan(r) ? "null" : JsonNumber(100.0 * r, 3); }

// The figures of one departure as JSON members (without braces).
std::string JsonFigures(const tsr2::DepartureResult& r)
{
    std::ostringstream out;
    // Used only for the routed output, where the same members appear for both the as-laid and the
    // routed result. Unlike the plain JSON rows, it has no cycloneRiskPercent member.
    out << "\"elapsedDays\": " << JsonNumber(r.ElapsedDays, 4) << ", \"distanceNm\": " << JsonNumber(r.DistanceTravelled, 2)
        << ", \"averageSpeedKnots\": " << JsonNumber(r.AverageBoatSpeed, 3) << ", \"beatingHours\": "
        << JsonNumber(r.BeatingHours, 2) << ", \"motoringHours\": " << JsonNumber(r.MotoringHours, 2)
        << ", \"galesPercent\": " << JsonNumber(r.GalePercent, 3) << ", \"calmsPercent\": " << JsonNumber(r.CalmPercent, 3)
        << ", \"meanWaveHeightFeet\": " << JsonNumber(r.MeanWaveHeight, 3)
        << ", \"minimumAirTemperatureF\": " << JsonTemperature(r.MinimumAirTemperature)
        << ", \"minimumSeaTemperatureF\": " << JsonTemperature(r.MinimumSeaTemperature)
        << ", \"worstSegmentGalesPercent\": " << JsonNumber(r.WorstSegmentGalePercent, 2);
    return out.str();
}

// --route: each departure along the passage as laid and along the route found for its date.
int PrintRouted(const tsr2::cli::ArgParser& p, const tsr2::PassageData& passage, const tsr2::SimulationSettings& settings,
                const tsr2::DepartureSweepRequest& request, tsr2::DepartureCriterion criterion,
                const tsr2::DepartureWeights& weights, int best)
{
    const auto land = tsr2::ProgramLandIndex();
    // Routing needs land to steer around, so an empty land index ends the command before any
    // departure is sailed.
    if (land->Empty()) throw CommandError{"--route: no land polygons could be read from " + tsr2::ProgramPath("Maps/")};
    std::vector<tsr2::RoutedDeparture> rows;
    try {
        auto cells = tsr2::MakePilotChartSource(tsr2::ProgramPath("Pilot Chart Data/"));
        // Both the pilot chart source and the sweep can throw. Their errors become CommandErrors,
        // so a missing data folder or a bad argument ends the command with its message.
        rows = tsr2::SweepRoutedDepartures(passage, settings, *cells, *land, {}, request, p.Has("keep-waypoints"));
    } catch (const tsr2::PilotChartError& e) {
        throw CommandError{e.what()};
    } catch (const std::invalid_argument& e) {
        throw CommandError{e.what()};
    }
    // The best departures by the routed figures: which way to go comes with when.
    std::vector<tsr2::DepartureResult> routed;
    for (const auto& r : rows) routed.push_back(r.Routed);
    // The routed results are copied in the same order as `rows`. Each index in `ranked` therefore
    // points to the matching row in `rows` as well.
    const auto ranked = tsr2::RankDepartures(routed, criterion, weights);
    // Error texts can span several lines, and the CSV and text outputs keep only the part before
    // the first line break.
    auto firstLine = [](const std::string& e) { return e.substr(0, e.find_first_of("\r\n")); };

    std::ostringstream out;
    if (p.Has("csv")) {
        out << "departure,elapsed_days,distance_nm,gales_percent,beating_hours,motoring_hours,error,"
               "routed_elapsed_days,routed_distance_nm,routed_gales_percent,routed_beating_hours,routed_motoring_hours,"
               "routed_waypoints,routed_error\n";
        // Each row has 14 fields, matching the header: the departure, five as-laid figures, the
        // as-laid error, five routed figures, the waypoint count and the routed error. A failed
        // result leaves its five figure fields empty and quotes its error.
        for (const auto& r : rows) {
            out << DateText(r.Fixed.Departure) << ',';
            auto figures = [&](const tsr2::DepartureResult& f) {
                if (f.Ok())
                    out << Fixed(f.ElapsedDays, 3) << ',' << Fixed(f.DistanceTravelled, 1) << ',' << Fixed(f.GalePercent, 2)
                        << ',' << Fixed(f.BeatingHours, 1) << ',' << Fixed(f.MotoringHours, 1) << ',';
                else
                    out << ",,,,,";
            };
            auto error = [&](const tsr2::DepartureResult& f) {
                if (!f.Ok()) out << '"' << firstLine(f.Error) << '"';
            };
            figures(r.Fixed);
            error(r.Fixed);
            out << ',';
            figures(r.Routed);
            // The waypoint count is written only for a routed result that succeeded; otherwise
            // that field stays empty.
            if (r.Routed.Ok()) out << r.Waypoints.size();
            out << ',';
            error(r.Routed);
            out << "\n";
        }
    } else if (p.Has("json")) {
        out << "{\n  \"passage\": " << JsonString(p.Arg("PASSAGE")) << ",\n  \"criterion\": "
            << JsonString(tsr2::DepartureCriterionName(criterion)) << ",\n  \"routed\": true,\n  \"departures\": [";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& r = rows[i];
            out << (i ? "," : "") << "\n    {\"departure\": " << JsonString(DateText(r.Fixed.Departure)) << ", ";
            out << (r.Fixed.Ok() ? JsonFigures(r.Fixed) : "\"error\": " + JsonString(r.Fixed.Error));
            out << ",\n     \"routed\": {";
            if (r.Routed.Ok()) {
                out << JsonFigures(r.Routed) << ", \"isGreatCircle\": " << (r.IsGreatCircle ? "true" : "false")
                    << ", \"waypoints\": [";
                for (std::size_t k = 0; k < r.Waypoints.size(); ++k)
                    out << (k ? ", " : "") << "{\"lat\": " << JsonNumber(r.Waypoints[k].Lat, 5)
                        << ", \"lon\": " << JsonNumber(r.Waypoints[k].Lon, 5) << "}";
                out << "]";
            } else {
                out << "\"error\": " << JsonString(r.Routed.Error);
            }
            out << "}}";
        }
        out << "\n  ],\n  \"best\": [";
        // At most `best` dates are listed. With --best 0 the array is empty.
        for (std::size_t i = 0; i < ranked.size() && static_cast<int>(i) < best; ++i)
            out << (i ? ", " : "") << JsonString(DateText(rows[ranked[i]].Routed.Departure));
        out << "]\n}\n";
    } else {
        out << "                    As laid                          Routed\n"
               "Departure          Days   Dist NM  Gales%  Beat h    Days   Dist NM  Gales%  Beat h  WPs  Saved h\n";
        char line[256];
        for (const auto& r : rows) {
            out << DateText(r.Fixed.Departure);
            if (r.Fixed.Ok()) {
                // The as-laid figures take 33 characters: "  %5.1f  %8.1f  %6.1f  %6.1f" is
                // 2+5+2+8+2+6+2+6. The error text in their place is padded to 2 + 31 characters so
                // the routed columns stay aligned.
                std::snprintf(line, sizeof line, "  %5.1f  %8.1f  %6.1f  %6.1f", r.Fixed.ElapsedDays, r.Fixed.DistanceTravelled,
                              r.Fixed.GalePercent, r.Fixed.BeatingHours);
                out << line;
            } else {
                out << "  " << tsr2::cli::Pad(firstLine(r.Fixed.Error).substr(0, 31), 31);
            }
            if (r.Routed.Ok()) {
                std::snprintf(line, sizeof line, "  %6.1f  %8.1f  %6.1f  %6.1f  %3zu", r.Routed.ElapsedDays,
                              r.Routed.DistanceTravelled, r.Routed.GalePercent, r.Routed.BeatingHours, r.Waypoints.size());
                out << line;
                if (r.Fixed.Ok()) {
                    // The hours saved by routing, shown only when both results exist. For example,
                    // 20.5 days as laid against 19.0 routed gives 36.0 h; a negative value means
                    // the route was slower.
                    std::snprintf(line, sizeof line, "  %7.1f", (r.Fixed.ElapsedDays - r.Routed.ElapsedDays) * 24);
                    out << line;
                }
            } else {
                out << "  " << firstLine(r.Routed.Error);
            }
            out << "\n";
        }
        // The best list uses the routed figures, and beside each gives the as-laid days, or "no
        // result" when that sail failed.
        if (best > 0 && !ranked.empty()) {
            out << "\nBest departures, each on its own route (" << tsr2::DepartureCriterionName(criterion) << "):\n";
            for (std::size_t i = 0; i < ranked.size() && static_cast<int>(i) < best; ++i) {
                const auto& r = rows[ranked[i]];
                out << "  " << DateText(r.Routed.Departure) << "  " << Fixed(r.Routed.ElapsedDays, 1) << " days ("
                    << (r.Fixed.Ok() ? Fixed(r.Fixed.ElapsedDays, 1) + " as laid" : std::string("as laid: no result"))
                    << "), gales " << Fixed(r.Routed.GalePercent, 1) << " %, " << r.Waypoints.size() << " waypoints\n";
            }
        }
    }
    std::cout << out.str();
    return 0;
}

int RunDepartures(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p(
        "tsr2 departures PASSAGE.tr2 [--from DATE] [--to DATE] [--every DAYS] [--best N] [--by CRITERION] "
        "[--route [--keep-waypoints]] [--json|--csv] [--config FILE]",
        "Sails the passage departing on every day (or every Nth day) of a span, in date mode, with the vessel "
        "profile and the user's settings, and prints one row per departure: elapsed days, distance sailed (NM), "
        "average boat speed (kn), hours beating and motoring, the chance of gales and calms met along the way (%), "
        "mean wave height (ft), the lowest air and sea temperature (\u00B0F), the worst segment's gale chance (%) and "
        "the cyclone risk (%: the chance of a tropical cyclone centre within 150 NM while under way, from the "
        "1968\u20132011 climatology; \"-\" when the climatology is missing). Then the best departures by a "
        "criterion. With --route every departure is also sailed along the fastest route found for its own date "
        "from the first waypoint to the last (see tsr2 route), and both are shown side by side: when to leave and "
        "which way to go.");
    p.Positional("PASSAGE", "passage file (.tr2, or a legacy .psg)");
    p.Option("from", "DATE", "first departure, YYYY-MM-DD [HH:MM] (default: the passage's departure, else today)");
    p.Option("to", "DATE", "last departure (default: a year after the first)");
    p.Option("every", "DAYS", "days between departures, 1-366", "1");
    p.Option("best", "N", "how many of the best departures to list", "5");
    p.Option("by", "CRITERION", "fastest, fewest-gales, least-beating, weighted or least-cyclone-risk", "fastest");
    p.Option("weights", "T,G,B,C,K",
             "weights of the weighted mix: time, gales, beating, calms, cold", "1,1,1,0,0");
    p.Flag("route", "also sail each departure along the route found for its date, and rank by that");
    p.Flag("keep-waypoints", "with --route: the waypoints between the first and the last are via points");
    p.Flag("json", "print JSON");
    p.Flag("csv", "print comma-separated values with a header line");
    p.Option("config", "FILE", "settings file (default: $TSR2_CONFIG or ~/.config/Kelpforge/TSR.ini)");
    p.Epilog("Examples:\n"
             "  tsr2 departures \"Canaries to St Lucia.tr2\" --from 2027-10-01 --to 2028-03-31 --every 7\n"
             "  tsr2 departures crossing.tr2 --by weighted --weights 1,3,1,0,0 --json\n"
             "  tsr2 departures crossing.tr2 --route --from 2027-10-01 --to 2028-03-31 --every 7");
    if (!p.Parse(args)) return 0;
    // Only one machine-readable format can be printed at a time.
    if (p.Has("json") && p.Has("csv")) throw UsageError{"--json and --csv cannot be used together"};

    // The settings file must be chosen before LoadSettings reads it.
    if (p.Has("config")) tsr2::SetSettingsFile(p.Get("config"));
    tsr2::SettingsRecord rec;
    tsr2::LoadSettings(rec);
    const tsr2::SimulationSettings settings = tsr2::SimulationSettingsFrom(rec, 1);
    const auto passage = tsr2::cli::ReadPassageForCommand(p.Arg("PASSAGE"));
    // A passage needs a start and an end, so fewer than two waypoints ends the command before any
    // sweep.
    if (passage->Waypoints.size() < 2) throw CommandError{"the passage needs at least two waypoints"};

    // The departure's time of day: the passage's own when it has a departure, else noon.
    const auto& first = passage->Waypoints.front();
    // The passage's own departure counts only if the first waypoint is dated as a departure with a
    // finite, positive serial date.
    const bool dated = first.DateType == tsr2::DT_Departure && std::isfinite(first.Date) && first.Date > 0;
    // Only the fraction of the serial date is kept as the time of day; for example, x.75 gives
    // 18:00. Undated passages default to noon (0.5).
    const double timeOfDay = dated ? first.Date - std::floor(first.Date) : 0.5;
    tsr2::DepartureSweepRequest request;
    request.From = p.Has("from") ? ParseDate(p.Get("from"), timeOfDay, "--from")
                                 : (dated ? first.Date : std::floor(tsr2::NowDateTime()) + timeOfDay);
    // With no --to, the span ends 364 days after the first departure, at the same time of day.
    request.To = p.Has("to") ? ParseDate(p.Get("to"), timeOfDay, "--to") : request.From + 364;
    request.EveryDays = p.GetInt("every", 1, 366);
    // This check comes after parsing both ends, because either one may come from a default.
    if (request.To < request.From) throw UsageError{"--to is before --from"};
    // Zero is allowed and turns the best list off: the text output skips it, and the JSON array
    // stays empty.
    const int best = p.GetInt("best", 0, 1000);
    tsr2::DepartureCriterion criterion;
    if (!tsr2::ParseDepartureCriterion(p.Get("by"), criterion))
        throw UsageError{"--by must be fastest, fewest-gales, least-beating, weighted or least-cyclone-risk"};
    tsr2::DepartureWeights weights;
    {
        double w[5];
        char tail = 0;
        // The trailing `%c` makes any text after the fifth number push the return count to 6.
        // Fewer numbers give less than 5, so only exactly five comma-separated numbers are
        // accepted.
        if (std::sscanf(p.Get("weights").c_str(), "%lf,%lf,%lf,%lf,%lf%c", &w[0], &w[1], &w[2], &w[3], &w[4], &tail) != 5)
            throw UsageError{"--weights takes five numbers: time,gales,beating,calms,cold"};
        for (double x : w)
            if (!(x >= 0 && x <= 1000)) throw UsageError{"--weights must be numbers from 0 to 1000"};
        weights = {w[0], w[1], w[2], w[3], w[4]};
    }

    if (p.Has("keep-waypoints") && !p.Has("route")) throw UsageError{"--keep-waypoints needs --route"};
    // The cyclone risk of each departure needs the climatology; ranking by it cannot do without.
    std::unique_ptr<tsr2::CycloneClimatology> cyclones;
    // The climatology is optional unless the ranking needs it. A damaged file is reported as a
    // warning, and any other kind of load failure passes silently, leaving the cyclone risk NaN
    // ("-").
    try {
        cyclones = std::make_unique<tsr2::CycloneClimatology>(
            tsr2::CycloneClimatology::Load(tsr2::ProgramPath("Tropical Cyclones/climatology.bin")));
    } catch (const tsr2::CycloneDataError& e) {
        if (criterion == tsr2::DepartureCriterion::LeastCycloneRisk)
            throw CommandError{std::string("--by least-cyclone-risk needs the tropical cyclone climatology: ") + e.what()};
        if (e.GetKind() == tsr2::CycloneDataError::Kind::DamagedFile) std::cerr << "Warning: " << e.what() << "\n";
    }
    // The request holds a non-owning pointer, which is null when the climatology is absent.
    // `cyclones` owns the object until this function returns, which covers both sweeps below,
    // including the one inside PrintRouted.
    request.Cyclones = cyclones.get();
    // With --route, the routed sweep and its output replace everything below.
    if (p.Has("route")) return PrintRouted(p, *passage, settings, request, criterion, weights, best);

    std::vector<tsr2::DepartureResult> rows;
    try {
        auto cells = tsr2::MakePilotChartSource(tsr2::ProgramPath("Pilot Chart Data/"));
        rows = tsr2::SweepDepartures(*passage, settings, *cells, request);
    } catch (const tsr2::PilotChartError& e) {
        throw CommandError{e.what()};
    } catch (const std::invalid_argument& e) {
        throw CommandError{e.what()};
    }
    // `ranked` holds indices into `rows`, best first, under the chosen criterion and weights.
    const auto ranked = tsr2::RankDepartures(rows, criterion, weights);

    std::ostringstream out;
    if (p.Has("csv")) {
        // Each row has 14 fields. A result that succeeded ends with a comma, leaving the error
        // field empty. A failed one has 12 empty figure fields and the first line of its error in
        // quotes.
        out << "departure,elapsed_days,distance_nm,average_speed_kn,beating_hours,motoring_hours,gales_percent,"
               "calms_percent,mean_wave_ft,min_air_f,min_sea_f,worst_segment_gales_percent,cyclone_risk_percent,error\n";
        for (const auto& r : rows) {
            out << DateText(r.Departure) << ',';
            if (r.Ok())
                out << Fixed(r.ElapsedDays, 3) << ',' << Fixed(r.DistanceTravelled, 1) << ',' << Fixed(r.AverageBoatSpeed, 2)
                    << ',' << Fixed(r.BeatingHours, 1) << ',' << Fixed(r.MotoringHours, 1) << ','
                    << Fixed(r.GalePercent, 2) << ',' << Fixed(r.CalmPercent, 2) << ',' << Fixed(r.MeanWaveHeight, 2) << ','
                    << (std::isnan(r.MinimumAirTemperature) ? "" : Fixed(r.MinimumAirTemperature, 1)) << ','
                    << (std::isnan(r.MinimumSeaTemperature) ? "" : Fixed(r.MinimumSeaTemperature, 1)) << ','
                    << Fixed(r.WorstSegmentGalePercent, 1) << ','
                    << (std::isnan(r.CycloneRisk) ? "" : Fixed(100.0 * r.CycloneRisk, 3)) << ",\n";
            else
                out << ",,,,,,,,,,,,\"" << r.Error.substr(0, r.Error.find_first_of("\r\n")) << "\"\n";
        }
    } else if (p.Has("json")) {
        out << "{\n  \"passage\": " << JsonString(p.Arg("PASSAGE")) << ",\n  \"criterion\": "
            << JsonString(tsr2::DepartureCriterionName(criterion)) << ",\n  \"departures\": [";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& r = rows[i];
            out << (i ? "," : "") << "\n    {\"departure\": " << JsonString(DateText(r.Departure));
            if (r.Ok())
                out << ", \"elapsedDays\": " << JsonNumber(r.ElapsedDays, 4) << ", \"distanceNm\": "
                    << JsonNumber(r.DistanceTravelled, 2) << ", \"averageSpeedKnots\": " << JsonNumber(r.AverageBoatSpeed, 3)
                    << ", \"beatingHours\": " << JsonNumber(r.BeatingHours, 2) << ", \"motoringHours\": "
                    << JsonNumber(r.MotoringHours, 2) << ", \"galesPercent\": " << JsonNumber(r.GalePercent, 3)
                    << ", \"calmsPercent\": " << JsonNumber(r.CalmPercent, 3) << ", \"meanWaveHeightFeet\": "
                    << JsonNumber(r.MeanWaveHeight, 3) << ", \"minimumAirTemperatureF\": "
                    << JsonTemperature(r.MinimumAirTemperature) << ", \"minimumSeaTemperatureF\": "
                    << JsonTemperature(r.MinimumSeaTemperature) << ", \"worstSegmentGalesPercent\": "
                    << JsonNumber(r.WorstSegmentGalePercent, 2) << ", \"cycloneRiskPercent\": " << JsonRisk(r.CycloneRisk)
                    << "}";
            else
                out << ", \"error\": " << JsonString(r.Error) << "}";
        }
        out << "\n  ],\n  \"best\": [";
        for (std::size_t i = 0; i < ranked.size() && static_cast<int>(i) < best; ++i)
            out << (i ? ", " : "") << JsonString(DateText(rows[ranked[i]].Departure));
        out << "]\n}\n";
    } else {
        out << "Departure          Days   Dist NM  Spd kn  Beat h  Motor h  Gales%  Calms%  Wave ft MinAir \u00B0F MinSea \u00B0F  "
               "WorstGale%  Cyclone%\n";
        char line[256];
        for (const auto& r : rows) {
            if (!r.Ok()) {
                // A failed departure prints its date and the first line of its error instead of
                // the figure columns.
                out << DateText(r.Departure) << "  " << r.Error.substr(0, r.Error.find_first_of("\r\n")) << "\n";
                continue;
            }
            // The format's widths follow the header's columns. Temperatures and risk go through
            // text helpers so that unknown values print as "-" in their column.
            std::snprintf(line, sizeof line,
                          "%s  %5.1f  %8.1f  %6.2f  %6.1f  %7.1f  %6.1f  %6.1f  %7.1f  %8s  %8s  %10.1f  %8s\n",
                          DateText(r.Departure).c_str(), r.ElapsedDays, r.DistanceTravelled, r.AverageBoatSpeed,
                          r.BeatingHours, r.MotoringHours, r.GalePercent, r.CalmPercent, r.MeanWaveHeight,
                          Temperature(r.MinimumAirTemperature).c_str(), Temperature(r.MinimumSeaTemperature).c_str(),
                          r.WorstSegmentGalePercent, Risk(r.CycloneRisk, 2).c_str());
            out << line;
        }
        if (best > 0 && !ranked.empty()) {
            out << "\nBest departures (" << tsr2::DepartureCriterionName(criterion) << "):\n";
            for (std::size_t i = 0; i < ranked.size() && static_cast<int>(i) < best; ++i) {
                const auto& r = rows[ranked[i]];
                out << "  " << DateText(r.Departure) << "  " << Fixed(r.ElapsedDays, 1) << " days, gales "
                    << Fixed(r.GalePercent, 1) << " %, beating " << Fixed(r.BeatingHours, 0) << " h";
                // The cyclone risk is added to a best-list line only when it is known for that
                // departure.
                if (!std::isnan(r.CycloneRisk)) out << ", cyclone risk " << Risk(r.CycloneRisk, 1) << " %";
                out << "\n";
            }
        }
    }
    std::cout << out.str();
    return 0;
}

// A namespace-scope object, so it is constructed before main runs, with the command name, its
// summary and its handler.
tsr2::cli::Registrar reg{"departures", "sail a passage departing on every day of a span and find the best departures",
                         RunDepartures};

}  // namespace
