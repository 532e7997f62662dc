// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 cyclones: the tropical cyclone climatology and best tracks from the command line:
// how often storms pass near a place (per month, or the storms of one month), and the
// tracks of a month for drawing (GeoJSON).
#include "settings/Folders.h"
#include "cli/Command.h"
#include "climate/CycloneClimatology.h"
#include "climate/CycloneFile.h"
#include "climate/CycloneTracks.h"
#include "navigation/CoordText.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

using tsr2::cli::CommandError;
using tsr2::cli::Fixed;
using tsr2::cli::JsonNumber;
using tsr2::cli::JsonString;
using tsr2::cli::Pad;
using tsr2::cli::UsageError;

// The source line printed by both actions, in the text headers and in the JSON "source" member.
constexpr const char* kSource = "NHC HURDAT and JTWC best tracks, via Unisys";

// Both data files live in the program's data folder. The tracks are required and the climatology
// is optional, so each path has its own loader below with a different failure policy.
std::string TracksPath() { return tsr2::ProgramPath("Tropical Cyclones/tracks.bin"); }
std::string ClimatologyPath() { return tsr2::ProgramPath("Tropical Cyclones/climatology.bin"); }

tsr2::CycloneTracks LoadTracks()
{
    // Both actions need the best tracks, so a data error becomes a CommandError, which ends the
    // command, instead of being noted and skipped as with the climatology.
    try {
        return tsr2::CycloneTracks::Load(TracksPath());
    } catch (const tsr2::CycloneDataError& e) {
        throw CommandError{e.what()};
    }
}

// The climatology when it can be read; otherwise nullptr and a note on stderr.
std::unique_ptr<tsr2::CycloneClimatology> LoadClimatologyIfAny()
{
    try {
        // The loaded climatology is moved into a heap object so that a null pointer can mean it is
        // absent. Every later use in RunNear tests `clim` first.
        return std::make_unique<tsr2::CycloneClimatology>(tsr2::CycloneClimatology::Load(ClimatologyPath()));
    } catch (const tsr2::CycloneDataError& e) {
        // Only the one-degree cell's figures depend on the climatology, so the command goes on and
        // still prints the passage counts from the tracks.
        std::cerr << "tsr2 cyclones: " << e.what() << "; the 1-degree cell's figure is left out\n";
        return nullptr;
    }
}

std::string Years(const tsr2::CyclonePassageRules& r)
{
    // Joins the year span with an en dash; for example, FirstYear 1968 and LastYear 2011 give
    // "1968–2011".
    return std::to_string(r.FirstYear) + "\u2013" + std::to_string(r.LastYear);
}

std::string StormName(const tsr2::CycloneStorm& s)
{
    // The data carry no storm names, so a storm is identified by its year, basin code and number
    // within that year, for example "1979 atl #4".
    return std::to_string(s.Year) + " " + tsr2::CycloneBasinCode(s.Basin) + " #" + std::to_string(s.Number);
}

std::string IsoTime(std::int64_t hours)
{
    int y, m, d, h;
    // The hour count is split into calendar fields by the shared cyclone calendar. The format then
    // writes the hour with ":00Z", because the input has no unit finer than an hour.
    tsr2::CycloneCalendarDate(hours, y, m, d, h);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:00Z", y, m, d, h);
    return buf;
}

std::string PositionText(double lat, double lon)
{
    return tsr2::FormatDegreesPrefixed("N", lat) + " " + tsr2::FormatDegreesPrefixed("E", lon);
}

std::string CellBand(std::size_t cell)
{
    // Cells are numbered row by row, 360 one-degree columns per row, with row 0 starting at 90°
    // south and column 0 at 180° west. For example, cell 37980 gives row 105 and column 180, so
    // south 15 and west 0, and the text is "15°N–16°N 0°–1°E".
    const int row = static_cast<int>(cell / 360), col = static_cast<int>(cell % 360);
    const int south = row - 90, west = col - 180;
    // The equator (v == 0) gets no hemisphere letter, so a band touching it reads "0°–1°N".
    auto lat = [](int v) { return std::to_string(std::abs(v)) + "\u00B0" + (v < 0 ? "S" : v > 0 ? "N" : ""); };
    // Both 0 and +180 get no letter, and -180 reads "180°W". The easternmost band (west 179)
    // therefore reads "179°E–180°".
    auto lon = [](int v) { return std::to_string(std::abs(v)) + "\u00B0" + (v < 0 ? "W" : v > 0 && v < 180 ? "E" : ""); };
    return lat(south) + "\u2013" + lat(south + 1) + " " + lon(west) + "\u2013" + lon(west + 1);
}

// ---------------------------------------------------------------------------------

int RunNear(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p("tsr2 cyclones near LAT LON [--month 1-12] [--radius NM] [--json]",
                           "How often a tropical cyclone centre passed within a radius of a position, 1968\u20132011: "
                           "for every month the share of the 44 years with at least one passage (the chance in a "
                           "year), the same at hurricane strength (64 kn or more, where the wind is known) and the "
                           "number of storms; or, for one month, the storms that passed with their dates. Counted "
                           "from the best tracks (tropical and subtropical stages only) the way the climatology is.");
    p.Positional("LAT", "latitude: decimal degrees (north positive) or e.g. 14.1N, \"14 05 N\"");
    p.Positional("LON", "longitude: decimal degrees (east positive) or e.g. 61W");
    p.Option("month", "M", "one month 1-12: its figures and the storms that passed");
    p.Option("radius", "NM", "radius in nautical miles, 10-600", "150");
    p.Flag("json", "print JSON (chances 0-1, distances in NM, winds in knots, times in UTC)");
    p.Epilog("The data carry no storm names: storms are named by year, basin and number within the year "
             "(\"1979 atl #4\").\nThe 1-degree cell's figure is the one the map and the simulation use: a "
             "passage within 150 NM of the cell's centre.\n\nExamples:\n"
             "  tsr2 cyclones near 14.1 -61 \n  tsr2 cyclones near 14.1N 61W --month 9 --json");
    // When Parse returns false the command ends at once with status 0, before any data file is
    // read.
    if (!p.Parse(args)) return 0;

    std::string err;
    // On failure the parser leaves its reason in `err`, and that reason is prefixed with the
    // argument's name in the usage error.
    const auto lat = tsr2::ParseLatitude(p.Arg("LAT"), &err);
    if (!lat) throw UsageError{"LAT: " + err};
    const auto lon = tsr2::ParseLongitude(p.Arg("LON"), &err);
    if (!lon) throw UsageError{"LON: " + err};
    // Month 0 stands for "every month" throughout this function: it selects the twelve-row table,
    // the full JSON month list, and no passage list.
    const int month = p.Has("month") ? p.GetInt("month", 1, 12) : 0;
    const double radius = p.GetDouble("radius");
    // The test is written negated so that a NaN radius, which fails every comparison, is rejected
    // as well.
    if (!(radius >= 10 && radius <= 600)) throw UsageError{"--radius must lie between 10 and 600 NM"};

    const tsr2::CycloneTracks tracks = LoadTracks();
    const auto clim = LoadClimatologyIfAny();
    tsr2::CyclonePassageRules rules;
    // The year span is taken from the loaded tracks, so the counts cover every year the file
    // holds. `YearsUsed()` below derives the chance denominator from these rules.
    rules.RadiusNm = radius;
    rules.FirstYear = tracks.FirstYear();
    rules.LastYear = tracks.LastYear();
    std::vector<tsr2::CyclonePassage> passages;
    // The per-storm passage list is requested only for a single month, since only then is it
    // printed.
    const auto counts = tsr2::CountCyclonePassages(tracks, *lat, *lon, rules, month ? &passages : nullptr);
    const int years = rules.YearsUsed();
    const std::size_t cell = tsr2::CycloneClimatology::CellIndex(*lat, *lon);
    // Each chance is a count of years over the years used; for example, 11 of 44 years gives 0.25.
    auto share = [&](int n) { return static_cast<double>(n) / years; };
    std::vector<tsr2::CyclonePassage> shown;
    // Keeps only the passages recorded in the chosen month. With month 0, `passages` was never
    // filled, so `shown` stays empty.
    for (const auto& ps : passages)
        if (ps.Month == month) shown.push_back(ps);

    std::ostringstream out;
    if (p.Has("json")) {
        out << "{\n  \"latitude\": " << JsonNumber(*lat) << ",\n  \"longitude\": " << JsonNumber(*lon)
            << ",\n  \"radiusNm\": " << JsonNumber(radius, 3) << ",\n  \"firstYear\": " << rules.FirstYear
            << ",\n  \"lastYear\": " << rules.LastYear << ",\n  \"years\": " << years
            << ",\n  \"source\": " << JsonString(kSource) << ",\n  \"cell\": {\"index\": " << cell
            << ", \"text\": " << JsonString(CellBand(cell))
            << ", \"radiusNm\": " << (clim ? std::to_string(clim->RadiusNm()) : "null") << "},\n  \"months\": [";
        bool first = true;
        for (int m = 1; m <= 12; ++m) {
            // With a month chosen, the array holds only that month's entry; otherwise it holds all
            // twelve in order.
            if (month && m != month) continue;
            // `counts` is indexed from 0, so month m is found at m - 1.
            const auto& c = counts[static_cast<std::size_t>(m - 1)];
            out << (first ? "\n" : ",\n") << "    {\"month\": " << m << ", \"name\": " << JsonString(tsr2::CycloneMonthName(m))
                << ", \"years\": " << c.Years << ", \"chance\": " << JsonNumber(share(c.Years), 4)
                << ", \"hurricaneYears\": " << c.HurricaneYears
                << ", \"hurricaneChance\": " << JsonNumber(share(c.HurricaneYears), 4) << ", \"storms\": " << c.Storms
                << ", \"cellChance\": " << (clim ? JsonNumber(clim->ChanceAt(m, cell), 4) : "null")
                << ", \"readout\": " << (clim ? JsonString(tsr2::CycloneReadoutText(*clim, *lat, *lon, m)) : "null") << "}";
            first = false;
        }
        out << "\n  ]";
        if (month) {
            out << ",\n  \"stormsNamed\": false,\n  \"storms\": [";
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const auto& ps = shown[i];
                const auto& s = tracks.Storms()[ps.Storm];
                out << (i ? ",\n" : "\n") << "    {\"storm\": " << ps.Storm << ", \"id\": " << JsonString(StormName(s))
                    << ", \"basin\": " << JsonString(tsr2::CycloneBasinCode(s.Basin)) << ", \"year\": " << s.Year
                    << ", \"number\": " << s.Number << ", \"from\": " << JsonString(IsoTime(std::llround(std::floor(ps.FirstHours))))
                    << ", \"to\": " << JsonString(IsoTime(std::llround(std::ceil(ps.LastHours))))
                    << ", \"closestNm\": " << JsonNumber(ps.ClosestNm, 1)
                    << ", \"closestAt\": " << JsonString(IsoTime(std::llround(ps.ClosestHours)))
                    << ", \"peakWindKnots\": " << (ps.PeakWindKnots > 0 ? JsonNumber(ps.PeakWindKnots, 0) : "null") << "}";
            }
            // An empty list closes on the same line, giving "[]". Otherwise the closing bracket
            // goes on its own indented line after the last entry.
            out << (shown.empty() ? "]" : "\n  ]");
        }
        out << "\n}\n";
        std::cout << out.str();
        return 0;
    }

    const std::string where = PositionText(*lat, *lon);
    // Text output without a month is a twelve-row table. The header and every row use the same Pad
    // widths (10, 8, 11, 8 and 9), so the columns line up.
    if (!month) {
        out << "Tropical cyclones within " << Fixed(radius, 0) << " NM of " << where << ", " << Years(rules) << " ("
            << years << " years)\n" << kSource << "; tropical and subtropical stages only.\n\n";
        out << Pad("Month", 10) << Pad("Chance", 8, true) << Pad("Hurricane", 11, true) << Pad("Storms", 8, true);
        // The cell column exists only when the climatology was read, and each row then adds its
        // own cell figure.
        if (clim) out << Pad("1\u00B0 cell", 9, true);
        out << "\n";
        for (int m = 1; m <= 12; ++m) {
            const auto& c = counts[static_cast<std::size_t>(m - 1)];
            out << Pad(tsr2::CycloneMonthName(m), 10) << Pad(tsr2::CycloneChanceText(share(c.Years)), 8, true)
                << Pad(tsr2::CycloneChanceText(share(c.HurricaneYears)), 11, true) << Pad(std::to_string(c.Storms), 8, true);
            if (clim) out << Pad(tsr2::CycloneChanceText(clim->ChanceAt(m, cell)), 9, true);
            out << "\n";
        }
        out << "\nChance: the share of the " << years << " years with at least one passage in the month. "
            << "Hurricane: the same at 64 kn or more.\n";
        if (clim)
            out << "1\u00B0 cell: " << CellBand(cell) << ", a passage within " << clim->RadiusNm()
                << " NM of its centre: the figure the map and the simulation use.\n";
        std::cout << out.str();
        return 0;
    }

    // Text output for one month gives the year counts behind each chance, for example "(11 of 44
    // years)", and then the storms that passed.
    const auto& c = counts[static_cast<std::size_t>(month - 1)];
    out << "Tropical cyclones within " << Fixed(radius, 0) << " NM of " << where << " in "
        << tsr2::CycloneMonthName(month) << ", " << Years(rules) << " (" << years << " years)\n"
        << kSource << "; tropical and subtropical stages only.\n\n"
        << "  Chance in a year:    " << tsr2::CycloneChanceText(share(c.Years)) << " (" << c.Years << " of " << years
        << " years)\n  Hurricane strength:  " << tsr2::CycloneChanceText(share(c.HurricaneYears)) << " ("
        << c.HurricaneYears << " of " << years << " years)\n  Storms:              " << c.Storms << "\n";
    if (clim)
        out << "  1\u00B0 cell " << CellBand(cell) << ": " << tsr2::CycloneReadoutText(*clim, *lat, *lon, month) << "\n";
    if (!shown.empty()) {
        // The closest distance is measured on the track sampled at the rules' spacing, and the
        // header states that spacing.
        out << "\nStorms that passed (the data carry no names; closest of the track sampled every "
            << Fixed(rules.SampleSpacingNm, 0) << " NM):\n  " << Pad("Storm", 14) << "  " << Pad("Within the radius (UTC)", 32)
            << "  " << Pad("Closest", 8, true) << "  " << Pad("Peak wind", 9, true) << "\n";
        for (const auto& ps : shown) {
            const auto& s = tracks.Storms()[ps.Storm];
            out << "  " << Pad(StormName(s), 14) << "  "
                << Pad(tsr2::CycloneTimeText(std::llround(std::floor(ps.FirstHours))) + " \u2013 " +
                           tsr2::CycloneTimeText(std::llround(std::ceil(ps.LastHours))),
                       32)
                << "  " << Pad(Fixed(ps.ClosestNm, 0) + " NM", 8, true) << "  "
                << Pad(ps.PeakWindKnots > 0 ? Fixed(ps.PeakWindKnots, 0) + " kn" : "-", 9, true) << "\n";
        }
    }
    std::cout << out.str();
    return 0;
}

// ---------------------------------------------------------------------------------

// A track as GeoJSON geometry: a Point for a single position, else a LineString, or a
// MultiLineString cut where it crosses the antimeridian (RFC 7946, 3.1.9).
std::string GeoJsonGeometry(const tsr2::CycloneTracks& tracks, const tsr2::CycloneTrackRun& run)
{
    // `p` points into the shared array of all track points at the run's first point. The run's
    // PointCount entries from there belong to this track.
    const auto* p = tracks.Points().data() + run.FirstPoint;
    auto coord = [](double lon, double lat) {
        std::string c(1, '[');
        c += JsonNumber(lon, 2);
        c += ", ";
        c += JsonNumber(lat, 2);
        c += ']';
        return c;
    };
    // A one-point run cannot form a line, so it becomes a GeoJSON Point.
    if (run.PointCount == 1) return "{\"type\": \"Point\", \"coordinates\": " + coord(p[0].Lon(), p[0].Lat()) + "}";
    std::vector<std::vector<std::string>> parts(1);
    for (std::uint32_t k = 0; k < run.PointCount; ++k) {
        if (k > 0) {
            const double lon0 = p[k - 1].Lon(), lon1 = p[k].Lon(), lat0 = p[k - 1].Lat(), lat1 = p[k].Lat();
            // Consecutive longitudes more than 180° apart are taken as a crossing of the
            // antimeridian, not a jump the long way round. For example, 170 to -170 is a
            // difference of 340, so it counts as a crossing.
            if (std::fabs(lon1 - lon0) > 180) {
                // Where the straight line (across the antimeridian) meets +-180.
                const double edge = lon0 > 0 ? 180.0 : -180.0;
                // `span` is the eastward or westward longitude distance across ±180. For 170 →
                // -170 it is (180 - 170) + (-170 + 180) = 20.
                const double span = lon0 > 0 ? (180 - lon0) + (lon1 + 180) : (lon0 + 180) + (180 - lon1);
                // `f` is the fraction of the step taken before reaching the edge. With lon0 170,
                // that is 10 / 20 = 0.5, so a step from 10°N to 12°N meets the edge at 11°N. A
                // zero span, as when stepping from 180 to -180, falls back to the midpoint.
                const double f = span > 0 ? std::fabs(edge - lon0) / span : 0.5;
                const double lat = lat0 + f * (lat1 - lat0);
                // The current part ends on the edge, and a new part starts at the opposite edge at
                // the same latitude. Each piece of the line then stays within -180..180.
                parts.back().push_back(coord(edge, lat));
                parts.emplace_back();
                parts.back().push_back(coord(-edge, lat));
            }
        }
        parts.back().push_back(coord(p[k].Lon(), p[k].Lat()));
    }
    auto line = [](const std::vector<std::string>& c) {
        std::string s = "[";
        for (std::size_t i = 0; i < c.size(); ++i) s += (i ? ", " : "") + c[i];
        return s + "]";
    };
    // Without any crossing there is one part and a LineString. Each crossing adds a part, giving a
    // MultiLineString.
    if (parts.size() == 1) return "{\"type\": \"LineString\", \"coordinates\": " + line(parts[0]) + "}";
    std::string s = "{\"type\": \"MultiLineString\", \"coordinates\": [";
    for (std::size_t i = 0; i < parts.size(); ++i) s += (i ? ", " : "") + line(parts[i]);
    return s + "]}";
}

int RunTracks(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p("tsr2 cyclones tracks [--month 1-12] [--margin DAYS] [--basin B] [--geojson FILE] [--json]",
                           "The tropical cyclone best tracks of 1968\u20132011: every storm, or the parts of the tracks "
                           "within a month widened by --margin days on either side (in any year), as the map draws "
                           "them. Lists one line per track, or writes them as GeoJSON.");
    p.Option("month", "M", "month 1-12 (default: every track, whole)");
    p.Option("margin", "DAYS", "days added before and after the month, 0-60", "15");
    p.Option("basin", "B",
             "only one basin: atl (North Atlantic), epa (eastern North Pacific), wpa (western North Pacific), "
             "nio (north Indian Ocean), she (south Indian Ocean and Australia), spa (South Pacific)");
    p.Option("geojson", "FILE", "write the tracks as a GeoJSON FeatureCollection (one feature per track, with "
                                "the wind, state and time of every point)");
    p.Flag("json", "print JSON (one object per track, without its points)");
    p.Epilog("Examples:\n  tsr2 cyclones tracks --month 9 --basin atl\n"
             "  tsr2 cyclones tracks --month 2 --basin spa --geojson spa-february.geojson");
    if (!p.Parse(args)) return 0;

    // With no month, every track is listed whole, and --margin is ignored.
    const int month = p.Has("month") ? p.GetInt("month", 1, 12) : 0;
    const int margin = p.GetInt("margin", 0, 60);
    // Basins are a bitmask with one bit per basin value. A --basin choice narrows the mask to that
    // basin's single bit.
    unsigned basins = tsr2::kAllCycloneBasins;
    tsr2::CycloneBasin b = tsr2::CycloneBasin::NorthAtlantic;
    if (p.Has("basin")) {
        if (!tsr2::ParseCycloneBasin(p.Get("basin"), b))
            throw UsageError{"--basin must be atl, epa, wpa, nio, she or spa, not \"" + p.Get("basin") + "\""};
        basins = 1u << static_cast<unsigned>(b);
    }
    std::string geojson;
    if (p.Has("geojson")) {
        if (p.Get("geojson").empty()) throw UsageError{"--geojson needs a file name"};
        // The path is made absolute before anything else runs. It is then printed and stored in
        // the JSON in full, whatever the working directory.
        geojson = std::filesystem::absolute(p.Get("geojson")).string();
    }

    const tsr2::CycloneTracks tracks = LoadTracks();
    std::vector<tsr2::CycloneTrackRun> runs;
    if (month) {
        // With a month, the track parts falling within the month widened by `margin` days are
        // collected into `runs`.
        tracks.TracksInWindow(month, margin, basins, runs);
    } else {
        for (std::uint32_t i = 0; i < tracks.Storms().size(); ++i) {
            const auto& s = tracks.Storms()[i];
            // `>>` binds tighter than `&`, so this shifts the storm's basin bit down to bit 0 and
            // tests it. Whole tracks are taken from the storm's own first point and count.
            if (basins >> static_cast<unsigned>(s.Basin) & 1u) runs.push_back({i, s.FirstPoint, s.PointCount});
        }
    }
    std::size_t points = 0;
    for (const auto& r : runs) points += r.PointCount;
    // The peak wind of a run starts at 0. A result of 0 therefore means no point had a positive
    // wind, and the text list shows it as "-".
    auto peak = [&](const tsr2::CycloneTrackRun& r) {
        int w = 0;
        for (std::uint32_t k = 0; k < r.PointCount; ++k) w = std::max<int>(w, tracks.Points()[r.FirstPoint + k].WindKnots);
        return w;
    };
    const std::string window = month ? std::string(tsr2::CycloneMonthName(month)) + " \u00B1 " + std::to_string(margin) +
                                           " days"
                                     : std::string("every month");

    // The GeoJSON file is written before anything goes to stdout. If writing fails, a CommandError
    // ends the command with nothing printed.
    if (!geojson.empty()) {
        std::ostringstream g;
        g << "{\"type\": \"FeatureCollection\", \"features\": [";
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const auto& r = runs[i];
            const auto& s = tracks.Storms()[r.Storm];
            const auto* pt = tracks.Points().data() + r.FirstPoint;
            std::string winds, times, states;
            // The wind and time arrays get one entry per point, in the same order as the
            // geometry's coordinates. The state values are joined with no separator.
            for (std::uint32_t k = 0; k < r.PointCount; ++k) {
                winds += (k ? ", " : "") + std::to_string(pt[k].WindKnots);
                times += std::string(k ? ", " : "") + "\"" + IsoTime(pt[k].Hours) + "\"";
                states += pt[k].State;
            }
            g << (i ? ",\n" : "\n") << "{\"type\": \"Feature\", \"properties\": {\"storm\": " << r.Storm
              << ", \"id\": " << JsonString(StormName(s)) << ", \"basin\": " << JsonString(tsr2::CycloneBasinCode(s.Basin))
              << ", \"year\": " << s.Year << ", \"number\": " << s.Number << ", \"from\": " << JsonString(IsoTime(pt[0].Hours))
              << ", \"to\": " << JsonString(IsoTime(pt[r.PointCount - 1].Hours)) << ", \"points\": " << r.PointCount
              << ", \"peakWindKnots\": " << peak(r) << ", \"states\": " << JsonString(states) << ", \"windKnots\": ["
              << winds << "], \"times\": [" << times << "]}, \"geometry\": " << GeoJsonGeometry(tracks, r) << "}";
        }
        g << "\n]}\n";
        const std::string text = g.str();
        try {
            // The text is handed over as bytes to the cyclone file writer, which writes `geojson`
            // through its replace-on-write routine. Any exception it throws becomes a
            // CommandError.
            tsr2::cyclonefile::WriteFileReplacing(geojson, std::vector<unsigned char>(text.begin(), text.end()));
        } catch (const std::exception& e) {
            throw CommandError{e.what()};
        }
    }

    std::ostringstream out;
    if (p.Has("json")) {
        // Month and margin are null when no month was given, because the margin had no effect
        // then.
        out << "{\n  \"month\": " << (month ? std::to_string(month) : "null") << ",\n  \"marginDays\": "
            << (month ? std::to_string(margin) : "null") << ",\n  \"basin\": "
            << (p.Has("basin") ? JsonString(p.Get("basin")) : "null") << ",\n  \"source\": " << JsonString(kSource)
            << ",\n  \"tracks\": " << runs.size() << ",\n  \"points\": " << points << ",\n  \"geojson\": "
            << (geojson.empty() ? "null" : JsonString(geojson)) << ",\n  \"list\": [";
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const auto& r = runs[i];
            const auto& s = tracks.Storms()[r.Storm];
            const auto* pt = tracks.Points().data() + r.FirstPoint;
            out << (i ? ",\n" : "\n") << "    {\"storm\": " << r.Storm << ", \"id\": " << JsonString(StormName(s))
                << ", \"basin\": " << JsonString(tsr2::CycloneBasinCode(s.Basin)) << ", \"from\": "
                << JsonString(IsoTime(pt[0].Hours)) << ", \"to\": " << JsonString(IsoTime(pt[r.PointCount - 1].Hours))
                << ", \"points\": " << r.PointCount << ", \"peakWindKnots\": " << peak(r) << "}";
        }
        // An empty list closes as "[]" on the same line, as in RunNear.
        out << (runs.empty() ? "]" : "\n  ]") << "\n}\n";
        std::cout << out.str();
        return 0;
    }
    out << "Tropical cyclone tracks, " << window << ", "
        << (p.Has("basin") ? tsr2::CycloneBasinName(b) : "all basins")
        << ", storms of " << tracks.FirstYear() << "\u2013" << tracks.LastYear() << ": " << runs.size() << " tracks, "
        << points << " points\n";
    // When a GeoJSON file was written, the text output is only the summary and the path, not the
    // per-track list.
    if (!geojson.empty()) {
        out << "Written to " << geojson << "\n";
    } else {
        out << "  " << Pad("Storm", 14) << "  " << Pad("From (UTC)", 14) << "  " << Pad("To (UTC)", 14) << "  "
            << Pad("Points", 6, true) << "  " << Pad("Peak wind", 9, true) << "\n";
        for (const auto& r : runs) {
            const auto& s = tracks.Storms()[r.Storm];
            const auto* pt = tracks.Points().data() + r.FirstPoint;
            const int w = peak(r);
            out << "  " << Pad(StormName(s), 14) << "  " << Pad(tsr2::CycloneTimeText(pt[0].Hours), 14) << "  "
                << Pad(tsr2::CycloneTimeText(pt[r.PointCount - 1].Hours), 14) << "  "
                << Pad(std::to_string(r.PointCount), 6, true) << "  " << Pad(w ? std::to_string(w) + " kn" : "-", 9, true)
                << "\n";
        }
    }
    std::cout << out.str();
    return 0;
}

int RunCyclones(const std::vector<std::string>& args)
{
    // The arguments after the action word go to the chosen action. With no arguments, `rest` is
    // built from `end()` to `end()` and is empty.
    const std::vector<std::string> rest(args.empty() ? args.end() : args.begin() + 1, args.end());
    if (!args.empty() && args[0] == "near") return RunNear(rest);
    if (!args.empty() && args[0] == "tracks") return RunTracks(rest);
    // Reached only when the first argument is neither action. Parsing here handles the command's
    // own options and missing arguments; any action word left after that is unknown.
    tsr2::cli::ArgParser p("tsr2 cyclones near|tracks ...",
                           "The tropical cyclone climatology and best tracks (NHC HURDAT and JTWC, 1968\u20132011): "
                           "how often storms pass near a place, and the tracks of a month. "
                           "'tsr2 cyclones near --help' and 'tsr2 cyclones tracks --help' tell more.");
    p.Positional("ACTION", "near: chance per month near a position, or one month's storms; tracks: the tracks of a month");
    p.Positional("ARGS", "the action's arguments", true, true);
    if (!p.Parse(args)) return 0;
    throw UsageError{"unknown action '" + p.Arg("ACTION") + "': use near or tracks"};
}

// A namespace-scope object, so it is constructed before main runs, with the command name, its
// one-line summary and its handler.
const tsr2::cli::Registrar kRegistrar("cyclones",
                                      "tropical cyclones: chance per month near a position, the storms, the tracks",
                                      RunCyclones);

}  // namespace
