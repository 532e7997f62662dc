// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 route: the fastest route through the pilot charts from a start to a destination
// (or from a passage's first waypoint to its last), for a vessel and a departure date or
// a month, round land and within the limits given.
#include "map/LandPolygons.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "settings/SimulationSettings.h"
#include "cli/Command.h"
#include "cli/PassageInput.h"
#include "climate/CycloneClimatology.h"
#include "climate/LandCheck.h"
#include "climate/RouteFinder.h"
#include "navigation/CoordText.h"
#include "fileio/SafeFiles.h"
#include "fileio/Encoding.h"
#include "passage/PassageFile.h"
#include "passage/VesselProfile.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace {

using tsr2::cli::CommandError;
using tsr2::cli::DurationText;
using tsr2::cli::Fixed;
using tsr2::cli::JsonNumber;
using tsr2::cli::JsonString;
using tsr2::cli::UsageError;

// Unlike the report command's helper, this makes the path absolute without lexical normalisation.
// On a filesystem error, the path is returned as given.
std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    const auto abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.string();
}

// Strips spaces and tabs only, so "  14.08\t" becomes "14.08". A string of blanks becomes empty.
std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    const auto e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// "LAT,LON" in any of the coordinate forms `tsr2 course` takes ("14.08,-60.95",
// "14 04.8 N, 60 57 W"); without a comma, the latitude ends with its hemisphere letter
// ("14 04.8 N 60 57 W") or the two are single words ("14.08 -60.95").
tsr2::GeoPoint ParsePosition(const std::string& text, const std::string& option)
{
    // With a comma, everything before the first comma is the latitude and the rest is the
    // longitude.
    std::string lat, lon;
    if (const auto comma = text.find(','); comma != std::string::npos) {
        lat = text.substr(0, comma);
        lon = text.substr(comma + 1);
    } else {
        // Without a comma, the text is split into words. The latitude ends after the first word
        // whose last letter is N or S, in either case. Example: "14 04.8 N 60 57 W" cuts after
        // "N", giving "14 04.8 N" and "60 57 W".
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        std::size_t cut = 0;
        for (std::size_t i = 0; i < w.size(); ++i) {
            const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(w[i].back())));
            if (last == 'N' || last == 'S') {
                cut = i + 1;
                break;
            }
        }
        // If no word ends in N or S and there are exactly two words, as in "14.08 -60.95", the
        // first word is the latitude.
        if (cut == 0 && w.size() == 2) cut = 1;
        // Joins the words back with single spaces. Words before the cut go to the latitude and the
        // rest to the longitude; the check on `cut` keeps the longitude from starting with a
        // space.
        for (std::size_t i = 0; i < w.size(); ++i) (i < cut ? lat : lon) += (i == 0 || i == cut ? "" : " ") + w[i];
    }
    std::string error;
    // The error text from the parser is folded into a usage error that names the option and the
    // whole input.
    const auto la = tsr2::ParseLatitude(Trim(lat), &error);
    if (!la) throw UsageError{"--" + option + " \"" + text + "\": latitude: " + error};
    const auto lo = tsr2::ParseLongitude(Trim(lon), &error);
    if (!lo) throw UsageError{"--" + option + " \"" + text + "\": longitude: " + error};
    return {*la, *lo};
}

// "2027-11-20", "2027-11-20T08:30" or "2027-11-20 08:30" (local time; noon without a time).
tsr2::SerialDateTime ParseDeparture(const std::string& text)
{
    // The hour defaults to 12, so a date alone departs at noon.
    int y = 0, m = 0, d = 0, hh = 12, mm = 0;
    char sep = 0, tail = 0;
    // The trailing %c catches anything after HH:MM. It raises the count to 7, and the check
    // accepts only 3 or 6. "2027-11-20x" gives 4 and is rejected too.
    const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d%c", &y, &m, &d, &sep, &hh, &mm, &tail);
    const bool ok = (n == 3 || (n == 6 && (sep == 'T' || sep == ' '))) && y >= 1900 && y <= 9999 && m >= 1 && m <= 12 &&
                    d >= 1 && d <= 31 && hh >= 0 && hh < 24 && mm >= 0 && mm < 60;
    if (!ok) throw UsageError{"--depart must be a date YYYY-MM-DD, optionally with THH:MM: \"" + text + "\""};
    // The range check lets 2027-02-30 through. Encoding and then decoding the date gives a
    // different day for such inputs, and that mismatch rejects them.
    const tsr2::SerialDateTime day = tsr2::EncodeDate(y, m, d);
    int y2, m2, d2;
    tsr2::DecodeDate(day, y2, m2, d2);
    if (y2 != y || m2 != m || d2 != d) throw UsageError{"--depart: no such date \"" + text + "\""};
    // The time is added as a fraction of a day: 08:30 is 510/1440 ≈ 0.354.
    return day + (hh * 60 + mm) / 1440.0;
}

tsr2::VesselProfile LoadProfile(const std::string& path)
{
    std::string data, error;
    // Reads at most 16 << 20 bytes (16 MiB). A read failure and a decode failure give the same
    // message, with the detail appended.
    if (!tsr2::ReadWholeFile(path, 16u << 20, data, error))
        throw CommandError{"The vessel profile \"" + path + "\" can not be read: " + error + "."};
    tsr2::VesselProfile v;
    if (tsr2::DecodeVesselProfile(data, v, error) != tsr2::ProfileDecode::Ok)
        throw CommandError{"The vessel profile \"" + path + "\" can not be read: " + error + "."};
    // The profile records the path it came from. Callers pass it already made absolute.
    v.FileName = path;
    return v;
}

std::string JsonPoint(const tsr2::GeoPoint& p)
{
    // Coordinates are written with six decimals.
    return "{\"lat\": " + JsonNumber(p.Lat, 6) + ", \"lon\": " + JsonNumber(p.Lon, 6) + "}";
}

// One line for a message that may carry the simulation's "\n\r".
std::string OneLine(const std::string& text)
{
    std::string out;
    // Each newline and carriage return becomes a space. Runs of spaces are then collapsed, so
    // "a\n\rb" becomes "a  b" and then "a b".
    for (char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
    while (out.find("  ") != std::string::npos) out.replace(out.find("  "), 2, " ");
    return out;
}

// Builds a route request either from a passage file or from --from, --to and --profile. It applies
// the limits, runs the search over the pilot charts and land, writes the optional passage and
// GeoJSON files, then prints the result as text or JSON.
int RunRoute(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p(
        "tsr2 route --from LAT,LON --to LAT,LON [--via LAT,LON]... --profile FILE.VP "
        "(--depart YYYY-MM-DD[THH:MM] | --month M) [--max-gales PERCENT] [--max-cyclone-risk PERCENT] [--min-sea-temp F] "
        "[--lat-min D] "
        "[--lat-max D] [--resolution NM] [--out NEW.TR2] [--isochrones FILE.geojson] [--json] [--config FILE]\n"
        "       tsr2 route PASSAGE.TR2 [--keep-waypoints] [--out NEW.TR2] [--json] [limits as above]",
        "Finds the fastest route through the pilot charts: the route that is best on average over the years the "
        "charts summarise, not a forecast for next week. Every step is sailed as the passage simulation sails it "
        "(the same cells, wind, current, minimum speed, motoring and beating), round land and within the limits "
        "given. Prints the route's elapsed time and distance beside the great-circle passage's for the same "
        "departure, the waypoints and what the search covered. With a passage file, routes from its first "
        "waypoint to its last with its own vessel profile and departure (or month); --keep-waypoints makes the "
        "waypoints between them via points. Exits 1 with \"No sea route found\" and the reason when land or the "
        "limits close every way.");
    p.Positional("PASSAGE", "passage file (.tr2, or a legacy .psg) instead of --from and --to", true);
    p.Option("from", "LAT,LON", "start position");
    p.Option("to", "LAT,LON", "destination");
    p.Option("via", "LAT,LON", "a position the route must pass (repeat for more, in order)");
    p.Option("profile", "FILE.VP", "vessel profile");
    p.Option("depart", "DATE", "departure, YYYY-MM-DD or YYYY-MM-DDTHH:MM (date mode: the month follows the clock)");
    p.Option("month", "M", "pilot chart month 1-12 (month mode)");
    p.Option("max-gales", "PERCENT", "enter no cell with more gales than this (default: no limit)");
    p.Option("max-cyclone-risk", "PERCENT",
             "enter no cell whose chance of a tropical cyclone centre within 150 NM in the month is above this "
             "(from the 1968-2011 climatology; default: no limit)");
    p.Option("min-sea-temp", "F", "enter no cell with a colder mean sea, degrees F (ice; default: no limit)");
    p.Option("lat-min", "D", "stay north of this latitude");
    p.Option("lat-max", "D", "stay south of this latitude");
    p.Option("resolution", "NM", "lattice spacing of the search, 1-600 NM (default: chosen from the passage's size)");
    p.Flag("keep-waypoints", "with a passage: keep its waypoints between the first and the last as via points");
    p.Option("out", "NEW.TR2", "write the route as a passage file");
    p.Option("isochrones", "FILE.geojson", "write the isochrones (lines of equal time every 24 hours) as GeoJSON");
    p.Flag("json", "print JSON");
    p.Option("config", "FILE", "settings file (default: $TSR2_CONFIG or ~/.config/Kelpforge/TSR.ini)");
    p.Epilog("Positions: decimal degrees (north and east positive) or the forms sailors write, latitude first:\n"
             "  28.12,-15.36   \"28 07.2 N, 15 21.6 W\"   \"N28 07.2 W15 21.6\"\n"
             "Examples:\n"
             "  tsr2 route --from 28.12,-15.36 --to 14.08,-60.985 --profile Sloop.VP --depart 2027-11-23 --json\n"
             "  tsr2 route \"Canaries to St Lucia.TR2\" --out routed.TR2 --isochrones days.geojson\n"
             "  tsr2 route --from -33.03,-71.63 --to -38.0,-57.55 --profile Sloop.VP --month 1 --max-gales 10");
    if (!p.Parse(args)) return 0;

    // Must run before LoadSettings and the "Month" read, so both use the chosen settings file.
    if (p.Has("config")) tsr2::SetSettingsFile(p.Get("config"));
    if (p.Has("depart") && p.Has("month")) throw UsageError{"--depart and --month exclude each other"};
    const bool fromPassage = p.HasArg("PASSAGE");
    tsr2::SettingsRecord rec;
    tsr2::LoadSettings(rec);

    tsr2::RouteRequest request;
    std::unique_ptr<tsr2::PassageData> passage;
    std::vector<tsr2::PassagePoint> viaRecords;
    tsr2::PassagePoint firstRecord, lastRecord;
    // The month comes from the "Month" setting, replaced by --month (1 to 12) when given. It is
    // used when the route is not in date mode.
    int month = tsr2::ReadInteger("Month", 1);
    if (p.Has("month")) month = p.GetInt("month", 1, 12);
    if (fromPassage) {
        // A passage supplies the endpoints and the vessel, so options that would also give them
        // are refused.
        for (const char* o : {"from", "to", "via", "profile"})
            if (p.Has(o)) throw UsageError{std::string("--") + o + " cannot be used with a passage file"};
        passage = tsr2::cli::ReadPassageForCommand(AbsolutePath(p.Arg("PASSAGE")));
        // Collects the indices of waypoints that are not noon positions. The first and last of
        // these are the route's endpoints.
        std::vector<std::size_t> wps;
        for (std::size_t i = 0; i < passage->Waypoints.size(); ++i)
            if (!tsr2::IsNoonPosition(passage->Waypoints[i])) wps.push_back(i);
        if (wps.size() < 2) throw CommandError{"the passage needs at least two waypoints"};
        firstRecord = passage->Waypoints[wps.front()];
        lastRecord = passage->Waypoints[wps.back()];
        request.From = {firstRecord.Lat, firstRecord.Lon};
        request.To = {lastRecord.Lat, lastRecord.Lon};
        // Only the real waypoints strictly between the endpoints become via points. Each carries
        // its delay time if it has one, and its departure date if it has one, else 0. The records
        // are kept so that the written passage can take them back.
        if (p.Has("keep-waypoints"))
            for (std::size_t k = 1; k + 1 < wps.size(); ++k) {
                const auto& w = passage->Waypoints[wps[k]];
                viaRecords.push_back(w);
                request.Via.push_back({{w.Lat, w.Lon}, w.DateType == tsr2::DT_DelayTime ? w.Time : 0.0,
                                       w.DateType == tsr2::DT_Departure ? w.Date : 0.0});
            }
        request.Profile = passage->Profile;
        // The passage decides date mode from its first waypoint, unless --month asks for month
        // mode. --depart can still override this below.
        request.DateMode = firstRecord.DateType == tsr2::DT_Departure && !p.Has("month");
        request.Departure = firstRecord.Date;
    } else {
        if (p.Has("keep-waypoints")) throw UsageError{"--keep-waypoints needs a passage file"};
        if (!p.Has("from") || !p.Has("to")) throw UsageError{"give --from and --to, or a passage file"};
        if (!p.Has("profile")) throw UsageError{"missing --profile FILE.VP"};
        if (!p.Has("depart") && !p.Has("month")) throw UsageError{"give --depart DATE or --month M"};
        // In this mode the month or the departure must be given explicitly, and via points carry
        // no delay.
        request.From = ParsePosition(p.Get("from"), "from");
        request.To = ParsePosition(p.Get("to"), "to");
        for (const auto& v : p.GetAll("via")) request.Via.push_back({ParsePosition(v, "via"), 0.0});
        request.Profile = LoadProfile(AbsolutePath(p.Get("profile")));
        request.DateMode = false;
    }
    // --depart forces date mode in both modes and replaces the passage's own departure.
    if (p.Has("depart")) {
        request.DateMode = true;
        request.Departure = ParseDeparture(p.Get("depart"));
    }
    request.Settings = tsr2::SimulationSettingsFrom(rec, month);
    if (p.Has("max-gales")) request.Limits.MaxGalePercent = p.GetRanged("max-gales", {"--max-gales", 0, 100, "%"});
    std::unique_ptr<tsr2::CycloneClimatology> cyclones;
    // With this limit the climatology is required, so any load failure ends the command. The
    // reports would just leave the risk out. The unique_ptr lives until return, so the pointer in
    // the limits stays valid throughout the search.
    if (p.Has("max-cyclone-risk")) {
        request.Limits.MaxCycloneChancePercent = p.GetRanged("max-cyclone-risk", {"--max-cyclone-risk", 0, 100, "%"});
        try {
            cyclones = std::make_unique<tsr2::CycloneClimatology>(
                tsr2::CycloneClimatology::Load(tsr2::ProgramPath("Tropical Cyclones/climatology.bin")));
        } catch (const tsr2::CycloneDataError& e) {
            throw CommandError{std::string("--max-cyclone-risk needs the tropical cyclone climatology: ") + e.what()};
        }
        request.Limits.Cyclones = cyclones.get();
    }
    if (p.Has("min-sea-temp"))
        request.Limits.MinSeaTemperatureF = p.GetRanged("min-sea-temp", {"--min-sea-temp", -10, 110, "F"});
    if (p.Has("lat-min")) request.Limits.MinLatitude = p.GetRanged("lat-min", {"--lat-min", -90, 90, "degrees"});
    if (p.Has("lat-max")) request.Limits.MaxLatitude = p.GetRanged("lat-max", {"--lat-max", -90, 90, "degrees"});
    if (p.Has("resolution")) request.ResolutionNm = p.GetRanged("resolution", {"--resolution", 1, 600, "NM"});
    request.Isochrones = p.Has("isochrones");
    // A non-empty problem text means the request as a whole is rejected, and it is shown as a
    // usage error.
    if (auto problem = tsr2::RouteRequestProblem(request); !problem.empty()) throw UsageError{problem};
    const std::string outPath = p.Has("out") ? AbsolutePath(p.Get("out")) : std::string();
    // Checked before the search, so a wrong file name fails before the long search is run.
    if (!outPath.empty() && tsr2::LayoutForFileName(outPath) != tsr2::PassageLayout::TR2)
        throw UsageError{tsr2::msg::MustSaveAsTR2};
    const std::string isoPath = p.Has("isochrones") ? AbsolutePath(p.Get("isochrones")) : std::string();

    // The search needs land polygons; an empty index means the map files could not be read.
    const auto land = tsr2::ProgramLandIndex();
    if (land->Empty()) throw CommandError{"no land polygons could be read from " + tsr2::ProgramPath("Maps/")};
    tsr2::RouteResult result;
    // Chart errors may come from opening the chart source or from the search itself, and both end
    // the command.
    try {
        auto cells = tsr2::MakePilotChartSource(tsr2::ProgramPath("Pilot Chart Data/"));
        tsr2::RouteFinder finder(*cells, *land);
        result = finder.Find(request);
    } catch (const tsr2::PilotChartError& e) {
        throw CommandError{e.what()};
    }
    if (!result.Ok) throw CommandError{result.Error};

    // Files first, so that the printout can say what was written.
    if (!outPath.empty()) {
        // A passage input is copied as the template. Otherwise a new one is described, dated now
        // and given the request's profile, and the endpoint records are cleared.
        tsr2::PassageData tmpl;
        if (passage) {
            tmpl = *passage;
        } else {
            tmpl.Description = "Route found through the pilot charts";
            tmpl.Created = tsr2::NowDateTime();
            tmpl.Profile = request.Profile;
            firstRecord = {};
            if (request.DateMode) {
                firstRecord.DateType = tsr2::DT_Departure;
                firstRecord.Date = request.Departure;
                tmpl.DepartureDate = request.Departure;
            }
            lastRecord = {};
        }
        // In date mode the first record takes the request's departure. With a passage, this is how
        // --depart reaches the written file.
        if (request.DateMode) {
            firstRecord.DateType = tsr2::DT_Departure;
            firstRecord.Date = request.Departure;
        }
        const tsr2::PassageData routed = tsr2::PassageFromRoute(result, tmpl, firstRecord, viaRecords, lastRecord);
        std::string error;
        if (!tsr2::WriteTR2File(outPath, routed, error)) throw CommandError{error};
    }
    if (!isoPath.empty()) {
        std::string error;
        // The GeoJSON is written with WriteFileAtomically.
        if (!tsr2::WriteFileAtomically(isoPath, tsr2::IsochronesGeoJson(result.Isochrones), error))
            throw CommandError{"The isochrones could not be written to \"" + isoPath + "\": " + error + "."};
    }

    const auto& t = result.Report;
    const auto& c = result.Coverage;
    // In date mode the charts follow the departure's month, so 2027-11-23 gives 11. In month mode
    // the settings month is used.
    const int chartMonth = request.DateMode ? [&] {
        int y, m, d;
        tsr2::DecodeDate(request.Departure, y, m, d);
        return m;
    }()
                                            : request.Settings.Month;
    std::ostringstream o;
    // Absent values print as null: the great-circle time when it could not be sailed, the
    // departure in month mode, and either output file that was not asked for.
    if (p.Has("json")) {
        o << "{\n  \"from\": " << JsonPoint(request.From) << ",\n  \"to\": " << JsonPoint(request.To) << ",\n  \"via\": [";
        for (std::size_t i = 0; i < request.Via.size(); ++i) o << (i ? ", " : "") << JsonPoint(request.Via[i].Position);
        o << "],\n  \"profile\": " << JsonString(tsr2::Cp1252ToUtf8(request.Profile.VesselName))
          << ",\n  \"mode\": " << (request.DateMode ? "\"date\"" : "\"month\"") << ",\n  \"month\": " << chartMonth
          << ",\n  \"departure\": " << (request.DateMode ? JsonString(tsr2::DateTimeText(request.Departure)) : "null")
          << ",\n  \"elapsedDays\": " << JsonNumber(result.ElapsedDays, 4)
          << ",\n  \"distanceNM\": " << JsonNumber(result.DistanceNm, 2)
          << ",\n  \"greatCircleElapsedDays\": "
          << (result.GreatCircleSailed ? JsonNumber(result.GreatCircleElapsedDays, 4) : "null")
          << ",\n  \"greatCircleDistanceNM\": " << JsonNumber(result.GreatCircleDistanceNm, 2)
          << ",\n  \"greatCircleCrossesLand\": " << (result.GreatCircleCrossesLand ? "true" : "false")
          << ",\n  \"greatCircleBreaksLimits\": " << (result.GreatCircleBreaksLimits ? "true" : "false")
          << ",\n  \"isGreatCircle\": " << (result.IsGreatCircle ? "true" : "false")
          << ",\n  \"searchElapsedDays\": " << JsonNumber(result.SearchElapsedDays, 4)
          << ",\n  \"resolutionNM\": " << JsonNumber(c.ResolutionNm, 2)
          << ",\n  \"search\": {\"method\": \"lattice\", \"resolutionNM\": " << JsonNumber(c.ResolutionNm, 2)
          << ", \"linksPerNode\": " << c.Directions << ", \"areaSqNM\": " << JsonNumber(c.AreaSqNm, 0)
          << ", \"widthNM\": " << JsonNumber(c.WidthNm, 0) << ", \"nodes\": " << c.Nodes
          << ", \"nodesReached\": " << c.NodesReached << ", \"legsSailed\": " << c.LegsSailed
          << ", \"widenings\": " << c.Widenings << "}"
          << ",\n  \"report\": {\"greatCircleDistanceNM\": " << JsonNumber(t.GreatCircleDistance, 2)
          << ", \"distanceTraveledNM\": " << JsonNumber(t.DistanceTraveled, 2)
          << ", \"rhumblineDistanceNM\": " << JsonNumber(t.RhumblineDistance, 2)
          << ", \"elapsedDays\": " << JsonNumber(t.ElapsedTime, 4) << ", \"fuelConsumption\": " << JsonNumber(t.FuelConsumption, 2)
          << ", \"averageBoatSpeedKnots\": " << JsonNumber(t.AverageBoatSpeed, 3)
          << ", \"boatSpeedMadeGoodKnots\": " << JsonNumber(t.BoatSpeedMadeGood, 3)
          << ", \"averageWindDirection\": " << JsonNumber(t.AverageWindDirection, 1)
          << ", \"averageWindSpeedKnots\": " << JsonNumber(t.AverageWindSpeed, 2)
          << ", \"averageCurrentSet\": " << JsonNumber(t.AverageCurrentSet, 1)
          << ", \"averageCurrentDriftKnots\": " << JsonNumber(t.AverageCurrentDrift, 2)
          << ", \"averageWaveHeightFeet\": " << JsonNumber(t.AverageWaveHeight, 2)
          << ", \"averageSeaTemperatureF\": " << JsonNumber(t.AverageSeaTemperature, 1)
          << ", \"percentCalms\": " << JsonNumber(t.AverageCalms, 2) << ", \"percentGales\": " << JsonNumber(t.AverageGales, 2)
          << ", \"motoringDays\": " << JsonNumber(t.MotoringTime, 4) << "}"
          << ",\n  \"waypoints\": [";
        for (std::size_t i = 0; i < result.Waypoints.size(); ++i)
            o << (i ? "," : "") << "\n    " << JsonPoint(result.Waypoints[i]);
        // Only the number of isochrones is printed. Their lines go to the --isochrones file.
        o << "\n  ],\n  \"isochrones\": " << result.Isochrones.size()
          << ",\n  \"out\": " << (outPath.empty() ? "null" : JsonString(outPath))
          << ",\n  \"isochronesFile\": " << (isoPath.empty() ? "null" : JsonString(isoPath)) << "\n}\n";
    } else {
        o << "Route from " << tsr2::RoutePositionText(request.From) << " to " << tsr2::RoutePositionText(request.To);
        if (!request.Via.empty()) o << " via " << request.Via.size() << (request.Via.size() == 1 ? " point" : " points");
        o << "\n"
          << (request.DateMode ? "Departing " + tsr2::DateTimeText(request.Departure) + " (date mode)"
                               : "Month " + std::to_string(chartMonth) + " (month mode)")
          << ", vessel " << tsr2::Cp1252ToUtf8(request.Profile.VesselName) << "\n\n";
        o << "Elapsed time:   " << DurationText(result.ElapsedDays) << " (" << Fixed(result.ElapsedDays, 2) << " days)\n"
          << "Distance:       " << Fixed(result.DistanceNm, 1) << " NM\n"
          << "Great circle:   ";
        // When the great circle cannot be sailed, its error is flattened to one line, because the
        // simulator's text may hold line breaks.
        if (result.GreatCircleSailed)
            o << DurationText(result.GreatCircleElapsedDays) << " (" << Fixed(result.GreatCircleElapsedDays, 2) << " days), "
              << Fixed(result.GreatCircleDistanceNm, 1) << " NM";
        else
            o << "cannot be sailed: " << OneLine(result.GreatCircleError);
        if (result.GreatCircleCrossesLand) o << ", crosses land";
        if (result.GreatCircleBreaksLimits) o << ", breaks the limits";
        o << "\n";
        // A saving is stated only when the great circle was sailed without land or limit problems.
        // It is the great-circle time minus the route's, for example 20.5 - 18.25 = 2.25 days.
        if (result.IsGreatCircle) o << "The great circle is the fastest route.\n";
        else if (result.GreatCircleSailed && !result.GreatCircleCrossesLand && !result.GreatCircleBreaksLimits)
            o << "The route saves " << DurationText(result.GreatCircleElapsedDays - result.ElapsedDays) << ".\n";
        o << "Average speed:  " << Fixed(t.AverageBoatSpeed, 2) << " kn, gales " << Fixed(t.AverageGales, 1)
          << " %, calms " << Fixed(t.AverageCalms, 1) << " %, motoring " << DurationText(t.MotoringTime) << "\n\nWaypoints:\n";
        for (std::size_t i = 0; i < result.Waypoints.size(); ++i) {
            char num[32];
            // The index is right-aligned in four columns, followed by two spaces.
            std::snprintf(num, sizeof num, "%4zu  ", i + 1);
            o << num << tsr2::RoutePositionText(result.Waypoints[i]) << "\n";
        }
        // The area is shown in millions, so 3,400,000 square NM prints as 3.40.
        o << "\nSearch: lattice of " << Fixed(c.ResolutionNm, 1) << " NM, " << c.Directions << " links per node, "
          << Fixed(c.AreaSqNm / 1e6, 2) << " million square NM, " << c.NodesReached << " of " << c.Nodes
          << " positions reached, " << c.LegsSailed
          << " legs sailed";
        if (c.Widenings) o << ", area widened " << c.Widenings << (c.Widenings == 1 ? " time" : " times");
        o << "\n";
        if (!outPath.empty()) o << "Written: " << outPath << "\n";
        if (!isoPath.empty()) o << "Isochrones: " << isoPath << " (" << result.Isochrones.size() << " days)\n";
    }
    // All output is written at once, after the search and files have succeeded, so an error never
    // follows a partial printout.
    std::cout << o.str();
    return 0;
}

// Registers the route command under its name with its description and run function.
tsr2::cli::Registrar reg{"route", "find the fastest route through the pilot charts round land", RunRoute};

}  // namespace
