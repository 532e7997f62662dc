// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 simulate PASSAGE: sails a passage through the pilot charts with its vessel
// profile and the user's settings, and prints the instant report, optionally the
// legs and the predicted noon positions.
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "settings/SimulationSettings.h"
#include "cli/Command.h"
#include "cli/PassageInput.h"
#include "map/LandPolygons.h"
#include "climate/CycloneClimatology.h"
#include "climate/InstantReport.h"
#include "climate/LandCheck.h"
#include "climate/PassageSimulator.h"
#include "climate/PointOfSail.h"
#include "navigation/CoordText.h"
#include "navigation/Geodesy.h"
#include "navigation/Units.h"
#include "fileio/Encoding.h"
#include "passage/PassageFile.h"
#include "passage/UserPrompts.h"
#include "passage/VesselProfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

using tsr2::cli::DurationText;
using tsr2::cli::Fixed;
using tsr2::cli::Pad;
using tsr2::cli::ShownValue;
using tsr2::cli::ShownWidth;

using tsr2::cli::CommandError;
using tsr2::cli::JsonNumber;
using tsr2::cli::JsonString;
using tsr2::cli::UsageError;

// Indexed by month minus 1, so callers must pass a month from 1 to 12.
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};



// A date-time value as "2024-11-20 10:00" (to the minute).
std::string DateTimeText(tsr2::SerialDateTime t) { return tsr2::DateTimeText(t); }

// Appends one blank and a cell to a table row.
void Cell(std::string& row, const std::string& cell)
{
    row += ' ';
    row += cell;
}

// Formats the latitude in a 12-wide cell and the longitude, wrapped into 180 W..180 E, in a
// 13-wide cell. It is used for the noon table.
std::string PositionText(double lat, double lon)
{
    return Pad(tsr2::FormatDegreesPrefixed("N", lat), 12, true) + "  " +
           Pad(tsr2::FormatDegreesPrefixed("E", tsr2::WrapLongitude(lon)), 13, true);
}

// Display units from the settings. DistanceUnits 1 means km and any other value NM; SpeedUnits 1
// means m/s, 2 km/h and any other value knots; WaveHeightUnits 1 means metres and any other value
// feet. Dist, Spd, Len and Temp convert from nautical miles, knots, feet and degrees F.
struct Units {
    tsr2::UnitSettings u;
    const char* Distance() const { return u.DistanceUnits == 1 ? "KM" : "NM"; }
    const char* Speed() const { return u.SpeedUnits == 1 ? "m/s" : u.SpeedUnits == 2 ? "km/h" : "Kts"; }
    const char* Wave() const { return u.WaveHeightUnits == 1 ? "m" : "Ft"; }
    const char* Temperature() const { return tsr2::TemperatureUnitText(u); }
    double Dist(double nm) const { return tsr2::DistanceToDisplay(static_cast<float>(nm), u); }
    double Spd(double kn) const { return tsr2::SpeedToDisplay(static_cast<float>(kn), u); }
    double Len(double ft) const { return tsr2::LengthToDisplay(static_cast<float>(ft), u); }
    double Temp(double f) const { return tsr2::TemperatureToDisplay(static_cast<float>(f), u); }
};

// Any value other than 1 or 2 is shown as low.
const char* AccuracyName(int gc) { return gc == 2 ? "high" : gc == 1 ? "medium" : "low"; }

// One leg between consecutive passage points, summed over its segments.
struct Leg {
    // Indices into the simulator's points, not into the passage's waypoints.
    std::size_t first = 0, last = 0;  // point indices of its ends
    std::string from, to;
    // gc and rhumb are the straight distances between the leg's ends. course is the rhumb-line
    // course. traveled adds the beating extra to each segment's run. time and motoring are in
    // days.
    double gc = 0, rhumb = 0, course = 0, traveled = 0, time = 0, motoring = 0;
    // reached and left are the times at the leg's starting point; the gap between them is a wait.
    // arrival is the time the leg's last segment arrives.
    double reached = 0, left = 0, arrival = 0;
    // Time-weighted mean directions for wind and current.
    tsr2::VectorMean wind{}, current{};
    // These are first summed as value times segment time, then divided by the matching time in
    // SumLegs.
    double windSpeed = 0, drift = 0, currentTime = 0, wave = 0, sea = 0, air = 0, pressure = 0, calms = 0,
           gales = 0;
    // Time of the segments with a value of each scalar (cells without one are left out).
    double waveTime = 0, seaTime = 0, airTime = 0, pressureTime = 0;
    // Days on each point of sail (by the relative wind, motoring included), as the
    // reports and the workbook count them.
    std::array<double, tsr2::PointOfSailCount> sailTime{};
    double noCyclone = 1;              // product of (1 - exposure) over its segments
};

// Walks the simulator's points in order. Each passage point closes the current leg and opens the
// next. Every other point only adds the segment that starts at it. Closing a leg turns the
// weighted sums into means.
std::vector<Leg> SumLegs(const tsr2::PassageSimulator& sim, const tsr2::PassageData& passage)
{
    const auto& pts = sim.Points();
    // Labels of the passage's own points, in order: waypoint numbers, or "Noon".
    std::vector<std::string> labels;
    for (const auto& w : passage.Waypoints)
        labels.push_back(tsr2::IsNoonPosition(w) ? "Noon" : "WP" + std::to_string(w.WPNum));

    std::vector<Leg> legs;
    // After the increment, label(k - 1) names the passage point just met. This relies on the
    // simulator's passage points matching the file's waypoints one to one; an index past the
    // labels shows "?".
    std::size_t k = 0;  // passage points seen
    auto label = [&](std::size_t n) { return n < labels.size() ? labels[n] : std::string("?"); };
    Leg cur;
    tsr2::VectorMeanSum wind, current;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const auto& p = pts[i];
        if (p.Kind == tsr2::PK_Passage) {
            ++k;
            if (i > 0) {
                cur.last = i;
                cur.to = label(k - 1);
                // The arrival of the segment that ends at this point is read from that segment's
                // start point, i - 1, just as the report's Arrival line reads it.
                cur.arrival = pts[i - 1].Arrival;
                double c = 0, d = 0;
                const double lat1 = static_cast<double>(pts[cur.first].Lat),
                             lon1 = static_cast<double>(pts[cur.first].Lon);
                // The great-circle course goes into c and is discarded; only the rhumb-line course
                // is kept.
                tsr2::GreatCircleCourseDistance(lat1, lon1, static_cast<double>(p.Lat), static_cast<double>(p.Lon),
                                                c, cur.gc);
                tsr2::RhumbCourseDistance(lat1, lon1, static_cast<double>(p.Lat), static_cast<double>(p.Lon),
                                          cur.course, d);
                cur.rhumb = d;
                cur.wind = wind.Result();
                cur.current = current.Result();
                // With zero sailing time the sums stay as they are, which is zero.
                if (cur.time > 0) {
                    for (double* q : {&cur.windSpeed, &cur.calms, &cur.gales}) *q /= cur.time;
                }
                // Each scalar is averaged over its own time only. For example, 2 days of 6 ft
                // waves plus 1 day without wave data gives a mean of 6 ft, not 4.
                if (cur.waveTime > 0) cur.wave /= cur.waveTime;
                if (cur.seaTime > 0) cur.sea /= cur.seaTime;
                if (cur.airTime > 0) cur.air /= cur.airTime;
                if (cur.pressureTime > 0) cur.pressure /= cur.pressureTime;
                if (cur.currentTime > 0) cur.drift /= cur.currentTime;
                legs.push_back(cur);
            }
            // The final passage point opens no new leg.
            if (i + 1 == pts.size()) break;
            // Resets the leg and both direction sums before the next leg starts collecting.
            cur = Leg{};
            wind = {};
            current = {};
            cur.first = i;
            cur.from = label(k - 1);
            cur.reached = p.Reached;
            cur.left = p.Left;
        }
        // The last point has no segment after it.
        if (i + 1 == pts.size()) break;
        // A point's values describe the segment from that point to the next one.
        const double t = p.SegmentTime;
        cur.traveled += static_cast<double>(p.RhumbDistance) + p.BeatingExtra;
        cur.time += t;
        cur.motoring += p.MotoringTime;
        wind.Add(p.WindDirection, static_cast<float>(t));
        cur.windSpeed += p.WindSpeed * t;
        // A set NoScalarData bit marks a value the cell does not have, so that segment adds
        // neither value nor time.
        if (!(p.NoScalarData & tsr2::SD_WaveHeight)) cur.wave += p.WaveHeight * t, cur.waveTime += t;
        if (!(p.NoScalarData & tsr2::SD_SeaTemperature)) cur.sea += p.SeaTemperature * t, cur.seaTime += t;
        if (!(p.NoScalarData & tsr2::SD_AirTemperature)) cur.air += p.AirTemperature * t, cur.airTime += t;
        if (!(p.NoScalarData & tsr2::SD_Pressure)) cur.pressure += p.Pressure * t, cur.pressureTime += t;
        cur.calms += p.Calms * t;
        cur.gales += p.Gales * t;
        // For example, exposures of 0.1 and 0.2 leave 0.9 × 0.8 = 0.72, which is a 28% leg risk.
        cur.noCyclone *= 1.0 - p.CycloneExposure;
        // Current is averaged only over segments where both drift and set are non-zero.
        // currentTime > 0 later decides whether the leg shows a current at all.
        if (p.CurrentDrift != 0 && p.CurrentSet != 0) {
            current.Add(p.CurrentSet, static_cast<float>(t));
            cur.drift += p.CurrentDrift * t;
            cur.currentTime += t;
        }
        // Every segment counts toward a point of sail, motoring ones included.
        cur.sailTime[static_cast<std::size_t>(tsr2::PointOfSailFor(p.RelativeWindAngle))] += t;
    }
    return legs;
}

// A power boat shows its cruising speed. A sail boat shows its displacement kind for codes 0 to 3,
// otherwise plain "sail", and its waterline, whose unit label follows the wave-height unit. An
// empty vessel name shows as "NoName".
std::string ProfileSummary(const tsr2::VesselProfile& v, const Units& u)
{
    const bool power = v.VesselType == tsr2::VT_Power;
    static const char* kDisp[] = {"heavy", "light", "multihull", "racer"};
    std::string s = tsr2::Cp1252ToUtf8(v.VesselName.empty() ? "NoName" : v.VesselName) + " - ";
    if (power) {
        s += "power boat, cruising " + Fixed(u.Spd(v.CruisingSpeed), 1) + " " + u.Speed();
    } else {
        const int d = v.DisplacementType;
        s += std::string(d >= 0 && d <= 3 ? kDisp[d] : "sail") + " sail boat, " +
             Fixed(u.Len(v.WaterlineLength), 1) + " " + (u.u.WaveHeightUnits == 1 ? "m" : "ft") + " waterline";
    }
    s += ", " + std::to_string(v.SpeedPercent) + "% of table, minimum " + Fixed(u.Spd(v.MinimumSpeed), 1) + " " +
         u.Speed() + ", fuel " + Fixed(v.FuelRate, 1) + "/h";
    return s;
}

int RunSimulate(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p("tsr2 simulate PASSAGE.tr2 [--month 1-12] [--legs] [--noon] [--json] [--config FILE]",
                           "Sails a passage through the pilot charts with its vessel profile and prints the "
                           "instant report: distances, elapsed time, fuel, speeds and the mean conditions met. "
                           "Accuracy, data resolution, currents and units follow the settings.");
    p.Positional("PASSAGE", "passage file (.tr2, or a legacy .psg)");
    p.Option("month", "M",
             "pilot chart month 1-12 when the passage has no departure date (default: the \"Month\" setting)");
    p.Flag("legs", "also print one line per leg, and the time spent on each point of sail");
    p.Flag("noon", "also print the predicted noon positions");
    p.Flag("json", "print JSON (values in knots, nautical miles, feet and degrees F, plus the report's texts)");
    p.Option("config", "FILE", "settings file (default: $TSR2_CONFIG or ~/.config/Kelpforge/TSR.ini)");
    p.Epilog("Cyclone risk: the chance that a tropical cyclone centre passes within 150 NM while under way, "
             "from the 1968\u20132011 climatology: each segment adds its cell's chance for the month times the "
             "share of the month spent on it, and the risk is 1 - the product of (1 - each). JSON: "
             "\"cycloneRisk\" {percent, radiusNm, firstYear, lastYear}, null when not known.\n\n"
             "Examples:\n"
             "  tsr2 simulate \"Canaries to St Lucia.tr2\" --legs\n"
             "  tsr2 simulate crossing.tr2 --month 12 --noon --json");
    if (!p.Parse(args)) return 0;

    // The settings file must be chosen before LoadSettings and ReadInteger, which read from it.
    if (p.Has("config")) tsr2::SetSettingsFile(p.Get("config"));
    const bool json = p.Has("json");

    // Settings, as the window would load them.
    tsr2::SettingsRecord rec;
    tsr2::LoadSettings(rec);
    // The Month setting defaults to 1. --month overrides it, and GetInt holds it to 1..12.
    int month = tsr2::ReadInteger("Month", 1);
    if (p.Has("month")) month = p.GetInt("month", 1, 12);
    const tsr2::SimulationSettings settings = tsr2::SimulationSettingsFrom(rec, month);
    month = settings.Month;  // a stored month outside 1..12 means January
    const Units units{rec.Units};

    const std::string path = p.Arg("PASSAGE");
    auto passage = tsr2::cli::ReadPassageForCommand(path);

    // The simulator reads chart cells through the source, which wraps the reader for the program's
    // Pilot Chart Data folder.
    tsr2::PilotChartReader reader(tsr2::ProgramPath("Pilot Chart Data/"));
    tsr2::ReaderCellSource source(reader);
    tsr2::PassageSimulator sim(source);
    // The cyclone risk needs the climatology; without it the risk is not known.
    std::unique_ptr<tsr2::CycloneClimatology> cyclones;
    std::string cyclonesMissing;
    // A missing or unreadable climatology is not fatal: its message is kept for the report. Only a
    // damaged file also warns on stderr.
    try {
        cyclones = std::make_unique<tsr2::CycloneClimatology>(
            tsr2::CycloneClimatology::Load(tsr2::ProgramPath("Tropical Cyclones/climatology.bin")));
    } catch (const tsr2::CycloneDataError& e) {
        cyclonesMissing = e.what();
        if (e.GetKind() == tsr2::CycloneDataError::Kind::DamagedFile) std::cerr << "Warning: " << e.what() << "\n";
    }
    // Passes a null pointer when the climatology did not load.
    sim.SetCycloneClimatology(cyclones.get());
    std::string simError;
    // Chart errors and positions outside the globe become CommandErrors. A non-empty returned
    // string is the simulation's own failure message.
    try {
        simError = sim.SimulatePassage(*passage, settings);
    } catch (const tsr2::PilotChartError& e) {
        throw CommandError{e.what()};
    } catch (const std::invalid_argument& e) {
        throw CommandError{std::string("a position of the passage is outside the globe (") + e.what() + ")"};
    }
    if (!simError.empty()) {
        // The message's line break is "\n\r"; print it as one line break.
        std::string text;
        // Drops a '\r' that follows a '\n', so "a\n\rb" becomes "a\nb".
        for (std::size_t i = 0; i < simError.size(); ++i) {
            if (simError[i] == '\r' && i > 0 && simError[i - 1] == '\n') continue;
            text += simError[i];
        }
        throw CommandError{text};
    }

    const auto& profile = passage->Profile;
    const bool dateMode = sim.DateMode();
    // The totals, their order from the settings, and the formatted lines in the user's units make
    // up the instant report.
    const auto totals = tsr2::ComputeInstantReportTotals(sim.Points(), profile.FuelRate, settings.UseCurrents);
    const auto order = tsr2::InstantReportOrder(rec.IRParams);
    const auto lines = tsr2::FormatInstantReport(totals, order, rec.Units, settings.UseCurrents);
    // Legs are summed only when --legs asks for them.
    const auto legs = p.Has("legs") ? SumLegs(sim, *passage) : std::vector<Leg>{};
    const std::string name = tsr2::Cp1252ToUtf8(tsr2::PassageCaption(*passage));
    // In date mode the chart month comes from the departure date; otherwise it is the setting or
    // --month.
    const int chartMonth = dateMode ? sim.DepartureMonth() : month;
    // The first point's departure time is day zero for every day offset printed below.
    const tsr2::SerialDateTime start = sim.Points().front().Left;
    int waypoints = 0;
    // Noon positions stored in the file are not counted as waypoints.
    for (const auto& w : passage->Waypoints) waypoints += tsr2::IsNoonPosition(w) ? 0 : 1;

    // The cyclone risk: percent, with what it means; null when not known.
    const double risk = sim.CycloneRisk();
    // The risk is known only with a loaded climatology and a result that is not NaN.
    const bool riskKnown = cyclones && !std::isnan(risk);
    const std::string cycloneJson =
        riskKnown ? "{\"percent\": " + JsonNumber(100.0 * risk, 3) + ", \"radiusNm\": " +
                        std::to_string(cyclones->RadiusNm()) + ", \"firstYear\": " + std::to_string(cyclones->FirstYear()) +
                        ", \"lastYear\": " + std::to_string(cyclones->LastYear()) + "}"
                  : "null";
    const std::string cycloneText =
        riskKnown ? tsr2::PassageCycloneRiskText(risk, *cyclones) : "not known (" + cyclonesMissing + ")";

    // Legs over land: the simulation sails them all the same, so it only warns.
    const auto crossings = tsr2::CheckPassageForLand(*passage, *tsr2::ProgramLandIndex(), settings.GCResolution);

    // JSON keeps the internal units: knots, nautical miles, feet and degrees F.
    if (json) {
        std::ostringstream o;
        o << "{\n  \"passage\": " << JsonString(name) << ",\n  \"file\": " << JsonString(path)
          << ",\n  \"profile\": {\"name\": " << JsonString(tsr2::Cp1252ToUtf8(profile.VesselName))
          << ", \"file\": " << JsonString(profile.FileName) << ", \"vesselType\": " << profile.VesselType
          << ", \"minimumSpeed\": " << JsonNumber(profile.MinimumSpeed, 2)
          << ", \"fuelRate\": " << JsonNumber(profile.FuelRate, 2) << "}"
          << ",\n  \"mode\": " << (dateMode ? "\"date\"" : "\"month\"") << ",\n  \"month\": " << chartMonth
          << ",\n  \"departure\": " << (dateMode ? JsonString(DateTimeText(start)) : "null")
          << ",\n  \"settings\": {\"gcResolution\": " << settings.GCResolution
          << ", \"dataResolution\": " << settings.DataResolution
          << ", \"doNotUse5DegreeData\": " << (settings.DoNotUse5DegreeData ? "true" : "false")
          << ", \"useCurrents\": " << (settings.UseCurrents ? "true" : "false")
          << ", \"avgWind\": " << (settings.AvgWindFlag ? "true" : "false")
          << ", \"avgCurrent\": " << (settings.AvgCurrFlag ? "true" : "false") << "}"
          << ",\n  \"waypoints\": " << waypoints << ",\n  \"segments\": " << sim.Count() - 1
          << ",\n  \"cycloneRisk\": " << cycloneJson
          << ",\n  \"report\": [";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto& l = lines[i];
            // value is the raw total for the line's index, and text is the formatted string shown
            // in the table.
            o << (i ? ",\n" : "\n") << "    {\"index\": " << l.Index << ", \"name\": " << JsonString(l.Name)
              << ", \"value\": " << JsonNumber(totals.Value(l.Index), 4) << ", \"text\": " << JsonString(l.Value)
              << "}";
        }
        o << "\n  ]";
        if (p.Has("legs")) {
            o << ",\n  \"legs\": [";
            for (std::size_t i = 0; i < legs.size(); ++i) {
                const Leg& g = legs[i];
                o << (i ? ",\n" : "\n") << "    {\"from\": " << JsonString(g.from) << ", \"to\": " << JsonString(g.to)
                  << ", \"greatCircleNM\": " << JsonNumber(g.gc, 2) << ", \"rhumbNM\": " << JsonNumber(g.rhumb, 2)
                  << ", \"courseTrue\": " << JsonNumber(g.course, 1) << ", \"traveledNM\": " << JsonNumber(g.traveled, 2)
                  << ", \"sailingDays\": " << JsonNumber(g.time, 4) << ", \"reached\": " << JsonNumber(g.reached, 5)
                  << ", \"left\": " << JsonNumber(g.left, 5) << ", \"arrival\": " << JsonNumber(g.arrival, 5)
                  << ", \"windFrom\": " << JsonNumber(g.wind.Direction, 1)
                  << ", \"windKnots\": " << JsonNumber(g.windSpeed, 2)
                  << ", \"currentSet\": " << (g.currentTime > 0 ? JsonNumber(g.current.Direction, 1) : "null")
                  << ", \"currentKnots\": " << (g.currentTime > 0 ? JsonNumber(g.drift, 2) : "null")
                  << ", \"waveFeet\": " << (g.waveTime > 0 ? JsonNumber(g.wave, 2) : "null")
                  << ", \"seaF\": " << (g.seaTime > 0 ? JsonNumber(g.sea, 2) : "null")
                  << ", \"airF\": " << (g.airTime > 0 ? JsonNumber(g.air, 2) : "null")
                  << ", \"pressureMb\": " << (g.pressureTime > 0 ? JsonNumber(g.pressure, 1) : "null")
                  << ", \"calmsPercent\": " << JsonNumber(g.calms, 2) << ", \"galesPercent\": " << JsonNumber(g.gales, 2)
                  << ", \"motoringDays\": " << JsonNumber(g.motoring, 4)
                  << ", \"cycloneRiskPercent\": " << (riskKnown ? JsonNumber(100.0 * (1.0 - g.noCyclone), 3) : "null")
                  << ", \"pointsOfSailDays\": {";
                // Days on each point of sail, keyed by the point of sail's name.
                for (int c = 0; c < tsr2::PointOfSailCount; ++c)
                    o << (c > 0 ? ", " : "") << JsonString(tsr2::PointOfSailName(static_cast<tsr2::PointOfSail>(c)))
                      << ": " << JsonNumber(g.sailTime[static_cast<std::size_t>(c)], 4);
                o << "}}";
            }
            o << "\n  ]";
        }
        if (p.Has("noon")) {
            o << ",\n  \"noon\": [";
            bool firstNoon = true;
            // Noon positions are grouped by segment index, starting from 0. Their longitudes are
            // wrapped here, unlike the raw values held in the simulation.
            for (std::size_t i = 0; i + 1 < sim.Count(); ++i)
                for (const auto& n : sim.NoonPositions(i)) {
                    o << (firstNoon ? "\n" : ",\n") << "    {\"lat\": " << JsonNumber(n.Lat, 5)
                      << ", \"lon\": " << JsonNumber(tsr2::WrapLongitude(n.Lon), 5) << ", \"dateTime\": " << JsonNumber(n.DateTime, 5)
                      << ", \"date\": " << JsonString(DateTimeText(n.DateTime)) << ", \"segment\": " << i << "}";
                    firstNoon = false;
                }
            o << "\n  ]";
        }
        o << ",\n  \"landCrossings\": [";
        for (std::size_t i = 0; i < crossings.size(); ++i)
            o << (i ? "," : "") << "\n    {\"leg\": " << crossings[i].Leg << ", \"lastLeg\": " << crossings[i].LastLeg
              << (crossings[i].Kind == tsr2::LandFinding::WaypointOnLand
                      ? ", \"waypoint\": " + std::to_string(crossings[i].Waypoint)
                      : std::string())
              << ", \"lat\": " << JsonNumber(crossings[i].Lat, 5)
              << ", \"lon\": " << JsonNumber(crossings[i].Lon, 5)
              << ", \"text\": " << JsonString(tsr2::LandCrossingText(crossings[i])) << "}";
        // An empty list closes on the same line.
        o << (crossings.empty() ? "]" : "\n  ]");
        o << "\n}\n";
        std::cout << o.str();
        return 0;
    }

    // --- text ---
    std::ostringstream o;
    // Each text field's label is padded to 11 columns.
    auto field = [&](const char* label, const std::string& value) { o << Pad(label, 11) << value << "\n"; };
    field("Passage", ShownValue(name) + "  (" + ShownValue(path) + ")");
    field("Vessel", ShownValue(ProfileSummary(profile, units)));
    if (dateMode)
        field("Departure", DateTimeText(start) + ", pilot charts follow the clock (from " +
                               kMonthNames[chartMonth - 1] + ")");
    else
        field("Month", std::string(kMonthNames[month - 1]) + " pilot charts (no departure date set)");
    // The 5-degree fallback is mentioned only with 1-degree data and the fallback allowed.
    field("Settings", std::string(AccuracyName(settings.GCResolution)) + " accuracy, " +
                          std::to_string(settings.DataResolution) + "-degree data" +
                          (settings.DataResolution == 1 && !settings.DoNotUse5DegreeData ? " (5-degree fallback)" : "") +
                          ", currents " + (settings.UseCurrents ? "on" : "off") + ", wind by " +
                          (settings.AvgWindFlag ? "average of all directions" : "highest occurrence"));
    field("Route", std::to_string(waypoints) + " waypoints, " + std::to_string(sim.Count() - 1) + " segments");
    // The last segment's arrival is held on the second-to-last point.
    if (dateMode) field("Arrival", DateTimeText(sim.Points()[sim.Count() - 2].Arrival));

    o << "\nInstant Report\n";
    for (const auto& l : lines) o << "  " << Pad(l.Caption, 24) << Pad(l.Value, 12, true) << "\n";
    o << "\nCyclone risk: " << cycloneText << "\n";

    if (p.Has("legs")) {
        const std::string D = units.Distance(), S = units.Speed();
        o << "\nLegs (distances in " << D << ", speeds in " << S << ", waves in " << units.Wave()
          << ", temperatures in " << units.Temperature() << ")\n";
        // Column titles and widths; the first column is left-aligned and the rest right-aligned,
        // matching the rows below.
        const std::vector<std::pair<std::string, std::size_t>> cols = {
            {"Leg", 12},   {"Great C.", 9}, {"Rhumb", 8}, {"Sailed", 8},   {"Course", 7}, {"Sailing", 9},
            {"Arrives", 17}, {"Wind", 11},   {"Current", 11}, {"Waves", 6}, {"Sea/Air", 11}, {"Calms", 6},
            {"Gales", 6}};
        std::string head = "  ";
        for (std::size_t c = 0; c < cols.size(); ++c) {
            if (c > 0) head += ' ';
            head += Pad(cols[c].first, cols[c].second, c > 0);
        }
        o << head << "\n";
        for (const Leg& g : legs) {
            std::string row = "  " + Pad(g.from + "-" + g.to, 12) + " ";
            row += Pad(Fixed(units.Dist(g.gc), 1), 9, true) + " ";
            row += Pad(Fixed(units.Dist(g.rhumb), 1), 8, true) + " ";
            row += Pad(Fixed(units.Dist(g.traveled), 1), 8, true) + " ";
            // Rounding before the modulo keeps 359.6 from printing as 360: it rounds to 360 and
            // wraps to 0.
            row += Pad(tsr2::FormatZeroPadded(0, std::fmod(std::round(g.course), 360.0)) + "\u00B0", 7, true) + " ";
            row += Pad(DurationText(g.time), 9, true) + " ";
            // In month mode, a day count from departure stands in for the date.
            row += Pad(dateMode ? DateTimeText(g.arrival) : "day " + Fixed(g.arrival - start, 1), 17, true) + " ";
            row += Pad(tsr2::FormatZeroPadded(0, std::fmod(std::round(g.wind.Direction), 360.0)) + "\u00B0 " +
                           Fixed(units.Spd(g.windSpeed), 1),
                       11, true) + " ";
            // "-" marks a leg without any segment that has a current.
            row += Pad(g.currentTime > 0 ? tsr2::FormatZeroPadded(0, std::fmod(std::round(g.current.Direction), 360.0)) +
                                               "\u00B0 " + Fixed(units.Spd(g.drift), 1)
                                         : "-",
                       11, true) + " ";
            row += Pad(g.waveTime > 0 ? Fixed(units.Len(g.wave), 1) : "-", 6, true) + " ";
            // Sea and air temperatures are shown as sea/air, with "-" for each one that has no
            // data.
            row += Pad((g.seaTime > 0 ? Fixed(units.Temp(g.sea), 0) : "-") + "/" +
                           (g.airTime > 0 ? Fixed(units.Temp(g.air), 0) : "-"),
                       11, true) + " ";
            row += Pad(Fixed(g.calms, 1) + "%", 6, true) + " ";
            row += Pad(Fixed(g.gales, 1) + "%", 6, true);
            o << row << "\n";
            // A wait at the leg's start is printed when the leg leaves more than 1e-9 days after
            // it is reached.
            if (g.left - g.reached > 1e-9)
                o << "  " << Pad("", 12) << " waits " << DurationText(g.left - g.reached) << " at " << g.from << "\n";
        }

        // Days are shown as hours, that is days × 24.
        o << "\nTime on each point of sail (hours, by the relative wind; motoring hours are also counted in their "
             "point of sail)\n";
        std::string h = "  " + Pad("Leg", 12);
        for (int c = 0; c < tsr2::PointOfSailCount; ++c)
            Cell(h, Pad(tsr2::PointOfSailName(static_cast<tsr2::PointOfSail>(c)), 14, true));
        Cell(h, Pad("Motoring", 11, true));
        o << h << "\n";
        std::array<double, tsr2::PointOfSailCount> total{};
        double totalMotoring = 0;
        for (const Leg& g : legs) {
            std::string row = "  " + Pad(g.from + "-" + g.to, 12);
            for (std::size_t c = 0; c < total.size(); ++c) {
                Cell(row, Pad(Fixed(g.sailTime[c] * 24, 1), 14, true));
                total[c] += g.sailTime[c];
            }
            Cell(row, Pad(Fixed(g.motoring * 24, 1), 11, true));
            totalMotoring += g.motoring;
            o << row << "\n";
        }
        // A total row is printed only when there is more than one leg.
        if (legs.size() > 1) {
            std::string row = "  " + Pad("Total", 12);
            for (double t : total) Cell(row, Pad(Fixed(t * 24, 1), 14, true));
            Cell(row, Pad(Fixed(totalMotoring * 24, 1), 11, true));
            o << row << "\n";
        }
    }

    if (p.Has("noon")) {
        o << "\nPredicted noon positions\n";
        // The Day column gives days since departure. In month mode the Date column is left blank.
        if (sim.AllNoonPositions().empty()) {
            o << "  (none: the passage ends before its first noon)\n";
        } else {
            o << "  " << Pad("Day", 5, true) << "  " << Pad("Date", 16) << "  " << Pad("Latitude", 12, true) << "  "
              << Pad("Longitude", 13, true) << "\n";
            for (const auto& n : sim.AllNoonPositions())
                o << "  " << Pad(Fixed(n.DateTime - start, 1), 5, true) << "  "
                  << (dateMode ? DateTimeText(n.DateTime) : Pad("", 16)) << "  " << PositionText(n.Lat, n.Lon) << "\n";
        }
    }
    // Land warnings come last, after all the tables.
    for (const auto& c : crossings) o << "\nWarning: " << tsr2::LandCrossingText(c) << ".";
    if (!crossings.empty()) o << "\n";
    std::cout << o.str();
    return 0;
}

// Registers the command under the name "simulate" when the program starts.
tsr2::cli::Registrar reg{"simulate", "sail a passage through the pilot charts: instant report, legs, noon positions",
                         RunSimulate};

}  // namespace
