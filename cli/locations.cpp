// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 locations: the locations database from the command line (list, find, show, near).
#include "settings/Folders.h"
#include "cli/Command.h"
#include "locations/store/LocationFile.h"
#include "locations/store/LocationQuery.h"
#include "navigation/CoordText.h"
#include "fileio/Encoding.h"
#include "fileio/FileIO.h"

#include <filesystem>
#include <iostream>
#include <sstream>

namespace {

using tsr2::cli::CommandError;
using tsr2::cli::Fixed;
using tsr2::cli::JsonNumber;
using tsr2::cli::JsonString;
using tsr2::cli::Pad;
using tsr2::cli::UsageError;
using tsr2::Latin1ToUtf8;

// A stored text for the text output.
std::string Shown(const std::string& latin1) { return tsr2::cli::ShownValue(Latin1ToUtf8(latin1)); }

// The user's database; the shipped one when the user has none yet.
std::string DefaultDatabase()
{
    // The user's file wins when it exists. When neither file exists the user path is returned, so
    // the load error names the file the user would create.
    const std::string user = tsr2::AppDataPath() + "LOC2.BIN";
    if (std::filesystem::exists(user)) return user;
    const std::string shipped = tsr2::ProgramPath("loc2.bin");
    return std::filesystem::exists(shipped) ? shipped : user;
}

// The short form carries identity, type, position and visibility. full adds notes, publication,
// chart and the two flags, plus port attributes for port types. "visible" is true only when
// Display_Flag is exactly 1.
std::string JsonLocation(const tsr2::Location& l, std::size_t index, bool full)
{
    std::ostringstream o;
    o << "{\"index\": " << index << ", \"name\": " << JsonString(Latin1ToUtf8(l.Name))
      << ", \"country\": " << JsonString(Latin1ToUtf8(l.Country)) << ", \"type\": " << int(l.WPType)
      << ", \"type_text\": " << JsonString(tsr2::LocationTypeText(l.WPType))
      << ", \"latitude\": " << JsonNumber(l.Lat) << ", \"longitude\": " << JsonNumber(l.Lon)
      << ", \"visible\": " << (l.Display_Flag == 1 ? "true" : "false");
    if (full) {
        o << ", \"notes\": " << JsonString(Latin1ToUtf8(l.Notes))
          << ", \"publication\": " << JsonString(Latin1ToUtf8(l.Publication))
          << ", \"chart\": " << JsonString(Latin1ToUtf8(l.Chart)) << ", \"lrtb_flag\": " << int(l.LRTB_Flag)
          << ", \"dot_flag\": " << int(l.Dot_Flag);
        if (tsr2::IsPortType(l.WPType)) {
            o << ", \"port\": {";
            // Each port attribute becomes a member keyed by its field name, holding the stored
            // code and its text.
            for (int a = 0; a < tsr2::kPortAttributeCount; ++a) {
                const auto& info = tsr2::PortAttributeDetails(a);
                o << (a ? ", " : "") << JsonString(info.field) << ": {\"code\": " << int(l.port(a))
                  << ", \"text\": " << JsonString(tsr2::PortValueText(info.set, l.port(a))) << "}";
            }
            o << "}";
        }
    }
    o << "}";
    return o.str();
}

std::string Position(const tsr2::Location& l)
{
    return tsr2::FormatDegreesPrefixed("N", l.Lat) + "  " + tsr2::FormatDegreesPrefixed("E", l.Lon);
}

// which holds record indices in print order. When near is given it must run parallel to which,
// because entry k supplies the distance and bearing for record which[k].
void PrintTable(std::ostream& out, const std::vector<tsr2::Location>& records, const std::vector<std::size_t>& which,
                const std::vector<tsr2::NearbyLocation>* near = nullptr)
{
    out << Pad("Index", 6, true) << "  " << Pad("Name", 25) << "  " << Pad("Country", 25) << "  "
        << Pad("Type", 15) << "  " << Pad("Latitude", 10, true) << "  " << Pad("Longitude", 11, true);
    if (near) out << "  " << Pad("Distance", 9, true) << "  " << Pad("Bearing", 7, true);
    out << "\n";
    for (std::size_t k = 0; k < which.size(); ++k) {
        const tsr2::Location& l = records[which[k]];
        out << Pad(std::to_string(which[k]), 6, true) << "  " << Pad(Shown(l.Name), 25) << "  "
            << Pad(Shown(l.Country), 25) << "  " << Pad(tsr2::LocationTypeText(l.WPType), 15) << "  "
            << Pad(Fixed(l.Lat, 4), 10, true) << "  " << Pad(Fixed(l.Lon, 4), 11, true);
        if (near) out << "  " << Pad(Fixed((*near)[k].distanceNM, 1), 9, true) << "  " << Pad(Fixed((*near)[k].bearing, 0), 7, true);
        out << "\n";
    }
    out << which.size() << (which.size() == 1 ? " location\n" : " locations\n");
}

int RunLocations(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p("tsr2 locations list|find TEXT|show N|near LAT LON [--radius NM] [--file FILE] [--json]",
                           "The locations database: ports, cities, lights, countries and other places.");
    p.Positional("ACTION", "list: every location; find: names or countries holding TEXT (any case); "
                           "show: record N in full; near: locations within --radius of LAT LON, nearest first");
    p.Positional("ARGS", "TEXT, N, or LAT LON", true, true);
    p.Option("radius", "NM", "search radius of near, nautical miles", "50");
    p.Option("type", "CODE", "list, find and near: only locations of this type (0 Large Port ... 13 Other)");
    p.Option("file", "FILE", "locations file (default: LOC2.BIN in the user's data folder, else the shipped one)");
    p.Flag("json", "print JSON");
    p.Epilog("Indices are 0-based record numbers in the file, as the map uses them.\n"
             "Records whose position or type is damaged are listed by show only.\n\n"
             "Examples:\n  tsr2 locations find horta\n  tsr2 locations near 38.53 -28.63 --radius 20 --json");
    if (!p.Parse(args)) return 0;

    const std::string action = p.Arg("ACTION");
    const std::vector<std::string> rest = p.HasArg("ARGS") ? p.Args("ARGS") : std::vector<std::string>{};
    // The argument count must match exactly; extra arguments are refused as well as missing ones.
    auto expect = [&](std::size_t n, const char* what) {
        if (rest.size() != n) throw UsageError{"locations " + action + " needs " + what};
    };
    int type = -1;
    // The type code must lie in 0 to kLocationTypeCount-1; -1 means no type filter.
    if (p.Has("type")) type = p.GetInt("type", 0, tsr2::kLocationTypeCount - 1);

    if (p.Has("file") && p.Get("file").empty()) throw UsageError{"--file needs a file name"};
    // An explicit --file is made absolute, so messages and the JSON "file" field show the full
    // path.
    const std::string file = p.Has("file") ? std::filesystem::absolute(p.Get("file")).string() : DefaultDatabase();
    tsr2::LocationLoad db = tsr2::LoadLocations(file);
    if (!db.ok()) throw CommandError{db.error};
    // Load notes go to stderr, so stdout holds only the result.
    for (const std::string& note : db.notes) std::cerr << "tsr2 locations: " << note << "\n";
    const auto& records = db.records;
    const bool json = p.Has("json");
    auto typed = [&](std::size_t i) { return type < 0 || records[i].WPType == type; };

    // Output is collected in a stream and written at the end, so a usage or command error thrown
    // partway prints nothing to stdout.
    std::ostringstream out;
    if (action == "list" || action == "find") {
        std::vector<std::size_t> which;
        if (action == "list") {
            expect(0, "no further arguments");
            // list skips records that fail IsSound; show can still reach them by index.
            for (std::size_t i = 0; i < records.size(); ++i)
                if (records[i].IsSound() && typed(i)) which.push_back(i);
        } else {
            expect(1, "the TEXT to look for");
            // The search text is converted to Latin-1 to match how names are stored.
            for (std::size_t i : tsr2::FindLocations(records, tsr2::Utf8ToLatin1(rest[0])))
                if (typed(i)) which.push_back(i);
        }
        if (json) {
            out << "{\"file\": " << JsonString(file) << ", \"count\": " << which.size() << ", \"locations\": [";
            for (std::size_t k = 0; k < which.size(); ++k) out << (k ? ",\n  " : "\n  ") << JsonLocation(records[which[k]], which[k], false);
            out << "]}\n";
        } else {
            PrintTable(out, records, which);
        }
    } else if (action == "show") {
        expect(1, "the record index N");
        const auto n = tsr2::cli::ParseInteger(rest[0]);
        // Text that is not an integer, or a negative number, is a usage error. An index past the
        // end is a CommandError that also gives the record count.
        if (!n || *n < 0) throw UsageError{"N must be a record index from 0, not '" + rest[0] + "'"};
        if (std::size_t(*n) >= records.size())
            throw CommandError{"\"" + file + "\" has no record " + rest[0] + " (it holds " + std::to_string(records.size()) + ")"};
        const tsr2::Location& l = records[std::size_t(*n)];
        if (json) {
            out << JsonLocation(l, std::size_t(*n), true) << "\n";
        } else {
            out << "Record:       " << *n << "\nName:         " << Shown(l.Name)
                << "\nCountry:      " << Shown(l.Country) << "\nType:         "
                << tsr2::LocationTypeText(l.WPType) << "\nPosition:     " << Position(l)
                << "\nOn the map:   " << (l.Display_Flag == 1 ? "yes" : "no") << "\n";
            if (!l.IsSound()) out << "Damaged:      " << l.Fault() << "\n";
            if (!l.Publication.empty()) out << "Publication:  " << Shown(l.Publication) << "\n";
            if (!l.Chart.empty()) out << "Chart:        " << Shown(l.Chart) << "\n";
            if (!l.Notes.empty()) out << "Notes:        " << Shown(l.Notes) << "\n";
            if (tsr2::IsPortType(l.WPType)) {
                std::string group;
                for (int a = 0; a < tsr2::kPortAttributeCount; ++a) {
                    const auto& info = tsr2::PortAttributeDetails(a);
                    // A group heading is printed whenever the group changes. Ungrouped labels are
                    // indented 2 and padded to 22, grouped ones indented 4 and padded to 20, so
                    // both total 24 and the values start in the same column.
                    if (info.group != group) {
                        group = info.group;
                        if (!group.empty()) out << "  " << group << ":\n";
                    }
                    out << (group.empty() ? "  " : "    ") << Pad(std::string(info.label) + ":", group.empty() ? 22 : 20)
                        << tsr2::PortValueText(info.set, l.port(a)) << "\n";
                }
            }
        }
    } else if (action == "near") {
        expect(2, "LAT and LON");
        std::string err;
        const auto lat = tsr2::ParseLatitude(rest[0], &err);
        if (!lat) throw UsageError{"latitude '" + rest[0] + "': " + err};
        const auto lon = tsr2::ParseLongitude(rest[1], &err);
        if (!lon) throw UsageError{"longitude '" + rest[1] + "': " + err};
        const double radius = p.GetDouble("radius");
        // Written as a negated range test so that a NaN radius fails too.
        if (!(radius >= 0 && radius <= 10800)) throw UsageError{"--radius must lie between 0 and 10800 NM"};
        std::vector<tsr2::NearbyLocation> near;
        // The type filter runs after NearLocations, so its order is kept.
        for (const auto& n : tsr2::NearLocations(records, *lat, *lon, radius))
            if (typed(n.index)) near.push_back(n);
        if (json) {
            out << "{\"file\": " << JsonString(file) << ", \"latitude\": " << JsonNumber(*lat)
                << ", \"longitude\": " << JsonNumber(*lon) << ", \"radius_nm\": " << JsonNumber(radius, 3)
                << ", \"count\": " << near.size() << ", \"locations\": [";
            for (std::size_t k = 0; k < near.size(); ++k) {
                std::string item = JsonLocation(records[near[k].index], near[k].index, false);
                // The closing brace of JsonLocation's object is removed so distance and bearing
                // become members of the same object; the "}" after them closes it again.
                item.pop_back();
                out << (k ? ",\n  " : "\n  ") << item << ", \"distance_nm\": " << JsonNumber(near[k].distanceNM, 3)
                    << ", \"bearing\": " << JsonNumber(near[k].bearing, 1) << "}";
            }
            out << "]}\n";
        } else {
            std::vector<std::size_t> which;
            // which is built from near in the same order, keeping PrintTable's k-th distance
            // aligned with its record.
            for (const auto& n : near) which.push_back(n.index);
            PrintTable(out, records, which, &near);
        }
    } else {
        // Any other action is refused only after the database has been loaded.
        throw UsageError{"unknown action '" + action + "': use list, find, show or near"};
    }
    std::cout << out.str();
    return 0;
}

const tsr2::cli::Registrar kRegistrar("locations", "list, find, show and search near a position the locations database",
                                      RunLocations);

}  // namespace
