// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 segment: the route point list the simulation sails, after great-circle stepping
// and splitting at whole-degree parallels and meridians.
#include "cli/Command.h"
#include "navigation/CoordText.h"
#include "navigation/Geodesy.h"
#include "navigation/Segmentation.h"
#include "navigation/Units.h"

#include <cmath>
#include <cstdio>
#include <iostream>

namespace {

using tsr2::cli::Fixed;
using tsr2::cli::Pad;

using tsr2::cli::UsageError;



// Maps a point's kind byte to the label used in both the table and the JSON; any value other than
// the three known kinds shows as "?".
const char* KindName(std::uint8_t kind)
{
    switch (kind) {
    case tsr2::kPassagePoint: return "passage";
    case tsr2::kGreatCirclePoint: return "great-circle";
    case tsr2::kGridPoint: return "grid line";
    default: return "?";
    }
}

// Takes the level's name or its digit, case-sensitive, so "Medium" is refused. The result, 0 to 2,
// later indexes kAccuracy directly, so only these three values may be returned; anything else
// throws a UsageError that quotes the text.
int ParseAccuracy(const std::string& text)
{
    if (text == "low" || text == "0") return 0;
    if (text == "medium" || text == "1") return 1;
    if (text == "high" || text == "2") return 2;
    throw UsageError{"--accuracy must be low, medium or high, not '" + text + "'"};
}

// Needs exactly one comma: "28.13N" and "1,2,3" both fail. Each half goes to the coordinate
// parser, which fills error on failure. number is the point's 1-based place on the command line
// and appears only in messages. A parsed point is always marked as a passage point.
tsr2::RoutePoint ParsePoint(const std::string& text, std::size_t number)
{
    const auto comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
        throw UsageError{"point " + std::to_string(number) + " '" + text + "' must be LAT,LON"};
    std::string error;
    const auto lat = tsr2::ParseLatitude(text.substr(0, comma), &error);
    if (!lat) throw UsageError{"point " + std::to_string(number) + ": " + error};
    const auto lon = tsr2::ParseLongitude(text.substr(comma + 1), &error);
    if (!lon) throw UsageError{"point " + std::to_string(number) + ": " + error};
    return {*lat, *lon, tsr2::kPassagePoint};
}

int RunSegment(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p("tsr2 segment [--accuracy low|medium|high] LAT,LON LAT,LON [...] [--json]",
                           "The route point list a passage is sailed on: every leg stepped along its great circle "
                           "at the accuracy's step length, then every piece split where it crosses a whole-degree "
                           "parallel or meridian.");
    p.Option("accuracy", "LEVEL", "great-circle step: low, medium or high", "medium");
    p.Flag("json", "print the point list as JSON");
    p.Positional("LAT,LON", "two or more passage points", false, true);
    p.Epilog(
        "Coordinates take the forms of 'tsr2 course --help'; quote a point with blanks in it:\n"
        "  tsr2 segment --accuracy high 28.13N,15.43W \"14 04.8 N,60 57 W\"\n"
        "Kinds: passage = a point given, great-circle = a step along the great circle,\n"
        "grid line = where a segment crosses a whole-degree parallel or meridian.\n"
        "Longitudes of grid points past the 180th meridian continue (181, 182, ...) as the\n"
        "simulation holds them; the position text shows them within 180 W..180 E.");
    // When Parse returns false the command ends with status 0 and prints nothing more.
    if (!p.Parse(args)) return 0;

    const int accuracy = ParseAccuracy(p.Get("accuracy"));
    const auto& words = p.Args("LAT,LON");
    std::vector<tsr2::RoutePoint> points;
    // Points are numbered from 1 so that messages match the order on the command line.
    for (std::size_t i = 0; i < words.size(); ++i) points.push_back(ParsePoint(words[i], i + 1));
    if (points.size() < 2) throw UsageError{"a route needs at least two points"};
    // Only neighbouring points are compared, so A,B,A is accepted but A,A is not. The message
    // gives the pair's 1-based places, i and i+1.
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].Lat == points[i - 1].Lat && points[i].Lon == points[i - 1].Lon)
            throw UsageError{"points " + std::to_string(i) + " and " + std::to_string(i + 1) +
                             " are at the same position"};

    // Both splits share one cursor, starting at the first point. Great-circle stepping runs first,
    // so grid splitting cuts the stepped pieces rather than the whole legs.
    std::size_t cursor = 0;
    tsr2::SplitGreatCircleSteps(points, accuracy, cursor);
    tsr2::SplitAtGridLines(points, cursor);

    std::size_t counts[3] = {0, 0, 0};
    // counts is indexed by the kind value itself, and the output reads slot 0 as passage, 1 as
    // great-circle and 2 as grid. A kind of 3 or more is counted in slot 0.
    for (const auto& pt : points) ++counts[pt.Kind < 3 ? pt.Kind : 0];
    static const char* kAccuracy[] = {"low", "medium", "high"};

    // JSON gives the raw longitude, which is not wrapped, so grid points past 180 keep values such
    // as 181. Each point carries both the numeric kind and its name.
    if (p.Has("json")) {
        using tsr2::cli::JsonNumber;
        using tsr2::cli::JsonString;
        std::cout << "{\"accuracy\": " << JsonString(kAccuracy[accuracy]) << ", \"count\": " << points.size()
                  << ", \"passage_points\": " << counts[0] << ", \"great_circle_points\": " << counts[1]
                  << ", \"grid_points\": " << counts[2] << ", \"points\": [";
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto& pt = points[i];
            std::cout << (i ? ", " : "") << "{\"lat\": " << JsonNumber(static_cast<double>(pt.Lat), 9)
                      << ", \"lon\": " << JsonNumber(static_cast<double>(pt.Lon), 9) << ", \"kind\": " << int(pt.Kind)
                      << ", \"kind_name\": " << JsonString(KindName(pt.Kind)) << "}";
        }
        std::cout << "]}\n";
        return 0;
    }

    std::cout << points.size() << " points at " << kAccuracy[accuracy] << " accuracy: " << counts[0] << " passage, "
              << counts[1] << " great-circle, " << counts[2] << " grid line\n\n";
    std::cout << "    #  Kind            Latitude    Longitude        Position                        Run NM     Total NM\n";
    // Each row's run is the rhumb-line distance from the previous point, and total is their
    // running sum. The first row leaves both cells empty.
    double total = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& pt = points[i];
        const double lat = static_cast<double>(pt.Lat), lon = static_cast<double>(pt.Lon);
        std::string run, sum;
        if (i > 0) {
            double c, d;
            // Only the distance d is used; the course c is discarded.
            tsr2::RhumbCourseDistance(static_cast<double>(points[i - 1].Lat), static_cast<double>(points[i - 1].Lon),
                                      lat, lon, c, d);
            total += d;
            run = Fixed(d, 2);
            sum = Fixed(total, 2);
        }
        // Only this position text wraps the longitude. The Longitude column keeps the held value,
        // so a point at 181 shows 181 there but a western longitude here.
        const std::string position =
            Pad(tsr2::FormatMapAngle(tsr2::DegreesToMapUnits(lat), "N"), 14, true) + "  " +
            Pad(tsr2::FormatMapAngle(tsr2::DegreesToMapUnits(tsr2::WrapLongitude(lon)), "E"), 15, true);
        std::string line = Pad(std::to_string(i + 1), 5, true) + "  " + Pad(KindName(pt.Kind), 12) + "  " +
                           Pad(Fixed(lat, 6), 10, true) + "  " + Pad(Fixed(lon, 6), 11, true) + "  " + position + "  " +
                           Pad(run, 10, true) + "  " + Pad(sum, 11, true);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::cout << line << "\n";
    }
    return 0;
}

// Registers the command under the name "segment" when the program starts.
tsr2::cli::Registrar reg{"segment", "the route point list after great-circle stepping and grid splitting",
                         RunSegment};

}  // namespace
