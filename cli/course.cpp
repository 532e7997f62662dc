// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 course: great-circle and rhumb-line course and distance between two positions.
#include "cli/Command.h"
#include "navigation/CoordText.h"
#include "navigation/Geodesy.h"
#include "navigation/Units.h"

#include <cctype>
#include <cstdio>
#include <iostream>

namespace {

using tsr2::cli::Fixed;
using tsr2::cli::Pad;

using tsr2::cli::UsageError;



// Formats both coordinates in map angle notation, padded to widths 14 and 15 so that the From and
// To lines line up.
std::string PositionText(double lat, double lon)
{
    return Pad(tsr2::FormatMapAngle(tsr2::DegreesToMapUnits(lat), "N"), 14, true) + "  " +
           Pad(tsr2::FormatMapAngle(tsr2::DegreesToMapUnits(lon), "E"), 15, true);
}

// The cast to unsigned char keeps isalpha defined for bytes above 127.
bool EndsWithLetter(const std::string& t) { return !t.empty() && std::isalpha(static_cast<unsigned char>(t.back())); }
bool StartsWithLetter(const std::string& t)
{
    return !t.empty() && std::isalpha(static_cast<unsigned char>(t.front()));
}

// Four arguments are four coordinates. Otherwise the words are grouped: a word that ends
// with a hemisphere letter closes a coordinate (a lone letter belongs to the words before
// it), and a word that begins with one and goes on ("N12") starts a new coordinate.
std::vector<std::string> GroupCoordinates(const std::vector<std::string>& words)
{
    // Exactly four words are taken as the four coordinates without grouping; fewer than four can
    // never be enough.
    if (words.size() == 4) return words;
    if (words.size() < 4)
        throw UsageError{"expected four coordinates LAT1 LON1 LAT2 LON2, got " + std::to_string(words.size())};
    std::vector<std::string> groups;
    std::string current;
    for (const std::string& w : words) {
        // A word of two or more characters beginning with a letter starts a new group: "N28 07.8
        // W15 25.8 N14 04.8 W60 57" splits at W15, N14 and W60 into four groups.
        if (StartsWithLetter(w) && w.size() > 1 && !current.empty()) {
            groups.push_back(current);
            current.clear();
        }
        if (!current.empty()) current += ' ';
        current += w;
        // A word ending with a letter closes its group: "28 07.8 N" is one coordinate; a lone "N"
        // has size 1, so it joins the current group and closes it instead of opening a new one.
        if (EndsWithLetter(w)) {
            groups.push_back(current);
            current.clear();
        }
    }
    // A trailing group with no closing letter, such as "W60 57", still counts as a coordinate.
    if (!current.empty()) groups.push_back(current);
    if (groups.size() != 4)
        throw UsageError{"expected four coordinates LAT1 LON1 LAT2 LON2, found " + std::to_string(groups.size()) +
                         " in " + std::to_string(words.size()) +
                         " words (quote a coordinate that has blanks in it, or give every coordinate its "
                         "hemisphere letter)"};
    return groups;
}

// Parses one coordinate for the given axis and turns a parse failure into a UsageError carrying
// the parser's message.
double Coordinate(const std::string& text, tsr2::CoordAxis axis)
{
    std::string error;
    const auto v = tsr2::ParseCoordinate(text, axis, &error);
    if (!v) throw UsageError{error};
    return *v;
}

int RunCourse(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p("tsr2 course LAT1 LON1 LAT2 LON2 [--json]",
                           "Great-circle initial course and distance, and rhumb-line course and distance, from the "
                           "first position to the second (sphere on which one nautical mile is one minute of arc).");
    p.Flag("json", "print the result as JSON");
    p.Positional("LAT1 LON1 LAT2 LON2", "start and end positions", false, true);
    p.Epilog(
        "Coordinates: decimal degrees (north and east positive) or the forms sailors write:\n"
        "  12.5   -61.5   12.5N   61W   \"12 30.5 N\"   \"12°30.5'N\"   \"N12 30.5\"   \"12 30 15 S\"\n"
        "A coordinate with blanks in it is best quoted. Unquoted, its words are grouped only when\n"
        "every coordinate carries its hemisphere letter, last (may stand apart) or first (attached):\n"
        "  tsr2 course 28 07.8 N 15 25.8 W 14 04.8 N 60 57 W\n"
        "  tsr2 course N28 07.8 W15 25.8 N14 04.8 W60 57\n"
        "\n"
        "Example: tsr2 course 28.13N 15.43W 14.08N 60.95W");
    if (!p.Parse(args)) return 0;

    // GroupCoordinates throws unless it finds exactly four coordinates, so indices 0 to 3 are
    // always present.
    const auto coords = GroupCoordinates(p.Args("LAT1 LON1 LAT2 LON2"));
    const double lat1 = Coordinate(coords[0], tsr2::CoordAxis::Latitude);
    const double lon1 = Coordinate(coords[1], tsr2::CoordAxis::Longitude);
    const double lat2 = Coordinate(coords[2], tsr2::CoordAxis::Latitude);
    const double lon2 = Coordinate(coords[3], tsr2::CoordAxis::Longitude);

    double gcCourse, gcDistance, rhCourse, rhDistance;
    // Both functions return their results through the reference arguments: courses in degrees true
    // and distances in nautical miles.
    tsr2::GreatCircleCourseDistance(lat1, lon1, lat2, lon2, gcCourse, gcDistance);
    tsr2::RhumbCourseDistance(lat1, lon1, lat2, lon2, rhCourse, rhDistance);
    // The positions count as the same only when they are exactly equal; then the text output
    // prints no course, while JSON still prints whatever the two functions returned.
    const bool same = lat1 == lat2 && lon1 == lon2;

    if (p.Has("json")) {
        using tsr2::cli::JsonNumber;
        std::cout << "{\"from\": {\"lat\": " << JsonNumber(lat1) << ", \"lon\": " << JsonNumber(lon1) << "}, "
                  << "\"to\": {\"lat\": " << JsonNumber(lat2) << ", \"lon\": " << JsonNumber(lon2) << "}, "
                  << "\"great_circle\": {\"initial_course\": " << JsonNumber(gcCourse, 4)
                  << ", \"distance_nm\": " << JsonNumber(gcDistance, 4) << "}, "
                  << "\"rhumb_line\": {\"course\": " << JsonNumber(rhCourse, 4)
                  << ", \"distance_nm\": " << JsonNumber(rhDistance, 4) << "}}\n";
        return 0;
    }

    std::cout << "From  " << PositionText(lat1, lon1) << "   (" << Fixed(lat1, 4) << ", " << Fixed(lon1, 4) << ")\n"
              << "To    " << PositionText(lat2, lon2) << "   (" << Fixed(lat2, 4) << ", " << Fixed(lon2, 4) << ")\n\n";
    if (same) {
        std::cout << "The two positions are the same: distance 0 NM, no course.\n";
        return 0;
    }
    std::cout << "                  Course      Distance\n"
              << "Great circle    " << Pad(Fixed(gcCourse, 1) + "° T", 8, true) << "  "
              << Pad(Fixed(gcDistance, 1) + " NM", 12, true) << "   initial course\n"
              << "Rhumb line      " << Pad(Fixed(rhCourse, 1) + "° T", 8, true) << "  "
              << Pad(Fixed(rhDistance, 1) + " NM", 12, true) << "   steady course\n";
    // The saving is shown only from 0.05 NM up, the smallest value that still shows as 0.1 with
    // one decimal; e.g. rhumb 2700 NM and great circle 2650 NM print "50.0 NM shorter (1.9 %)".
    const double saved = rhDistance - gcDistance;
    if (saved >= 0.05)
        std::cout << "\nThe great circle is " << Fixed(saved, 1) << " NM shorter (" << Fixed(100 * saved / rhDistance, 1)
                  << " %).\n";
    return 0;
}

// Registers RunCourse as the course command, together with its one-line summary.
tsr2::cli::Registrar reg{"course", "great-circle and rhumb-line course and distance between two positions",
                         RunCourse};

}  // namespace
