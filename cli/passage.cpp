// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 passage show FILE [--json] | convert OLD NEW.TR2: passage files without the window.
#include "settings/Folders.h"
#include "cli/Command.h"
#include "cli/PassageInput.h"
#include "fileio/Encoding.h"
#include "passage/PassageRecords.h"
#include "passage/PassageFile.h"
#include "passage/UserPrompts.h"
#include "passage/VesselProfile.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace tsr2::cli {

namespace {

using tsr2::cli::Fixed;


// Runs the passage command, which reads a passage file through the shared CLI loader and either
// prints it or rewrites it as .TR2. RunPassage takes the first argument as the action and hands
// the rest to an ArgParser. The show action sends the loaded PassageData to PrintText or
// PrintJson, which both build record rows from Position, ClassText and WhenText. The convert
// action checks the target's extension before reading, then writes the file with or without the
// vessel profile.
std::string Position(double lat, double lon)
{
    // Formats one coordinate as zero-padded whole degrees, minutes to three decimals and a
    // hemisphere letter; for example, -33.5 at width 2 prints 33, a degree sign, then 30.000'S.
    auto part = [](double v, char pos, char neg, int width) {
        // A damaged file can hold any number; an int cast of it would be undefined.
        if (!std::isfinite(v) || std::fabs(v) > 360.0) {
            char text[40];
            std::snprintf(text, sizeof text, "invalid (%g)", v);
            return std::string(text);
        }
        const double a = std::fabs(v);
        int deg = static_cast<int>(a);
        double min = (a - deg) * 60.0;
        // Minutes at or above 59.9995 would print as 60.000, so they carry into the next degree:
        // 12.9999999 becomes 13 degrees 00.000 rather than 12 degrees 60.000.
        if (min >= 59.9995) {
            ++deg;
            min = 0;
        }
        char buf[48];
        std::snprintf(buf, sizeof buf, "%0*d\xC2\xB0%06.3f'%c", width, deg, min, v < 0 ? neg : pos);
        return std::string(buf);
    };
    return part(lat, 'N', 'S', 2) + " " + part(lon, 'E', 'W', 3);
}

std::string ClassText(int dateType)
{
    // When DateTypeText gives an empty string, the raw code is shown instead, e.g. 'class 9', so
    // the record still has a readable class.
    const std::string t = DateTypeText(dateType);
    return t.empty() ? "class " + std::to_string(dateType) : t;
}

// The date/time column: what the class makes of Date and Time.
std::string WhenText(const PassagePoint& r)
{
    // Each class reads a different field: a delay shows Time as days, a departure shows Date in
    // full, the noon classes keep only the day of Date, and any other class leaves the column
    // empty.
    switch (r.DateType) {
    case DT_DelayTime: return "delay " + Fixed(r.Time, 2) + " days";
    case DT_Departure: return DateTimeText(r.Date);
    case DT_ActualNoon:
    // Adds half a day to the whole-day part of Date, so any stored time of day is replaced:
    // 45000.83 becomes 45000.5.
    case DT_PredictedNoon: return DateTimeText(std::floor(r.Date) + 0.5);
    default: return "";
    }
}

std::string AbsoluteFileName(const std::string& path)
{
    std::error_code ec;
    const auto p = std::filesystem::absolute(path, ec);
    // On failure the path is kept as given; otherwise lexically_normal drops '.' and 'dir/..'
    // parts, so 'a/./b/../c.TR2' ends as 'a/c.TR2' under the current directory.
    return ec ? path : p.lexically_normal().string();
}

std::unique_ptr<PassageData> Load(const std::string& path)
{
    return cli::ReadPassageForCommand(path);
}

void PrintText(const PassageData& p)
{
    std::cout << "File:         " << cli::ShownValue(p.FileName) << "\n"
              << "Layout:       " << (LayoutForFileName(p.FileName) == PassageLayout::TR2 ? ".TR2" : "legacy .PSG")
              << "\n"
              << "Version:      " << cli::ShownValue(Cp1252ToUtf8(p.Version)) << "\n"
              << "Description:  " << cli::ShownValue(Cp1252ToUtf8(p.Description)) << "\n"
              << "Created:      " << DateTimeText(p.Created) << "\n";
    // A zero departure date is left out of the text listing, while the JSON output always carries
    // it.
    if (p.DepartureDate != 0) std::cout << "Departure:    " << DateTimeText(p.DepartureDate) << "\n";
    std::cout << "Records:      " << p.Count << " (" << WaypointCount(p) << " waypoints)\n\n";
    // Pads to a width in characters (the positions hold two-byte degree signs).
    auto pad = [](std::string s, std::size_t w) {
        // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx). Longer text is not
        // cut, and one space always follows as the column gap.
        std::size_t chars = 0;
        for (unsigned char ch : s) chars += (ch & 0xC0) != 0x80;
        if (chars < w) s += std::string(w - chars, ' ');
        return s + " ";
    };
    std::cout << "   #  " << pad("Position", 24) << pad("Class", 23) << pad("Date/time", 18) << "Notes\n";
    for (const auto& r : p.Waypoints) {
        char num[16];
        // Records whose WPNum is 0 or below show 'noon', right-aligned in the same four places as
        // the numbers.
        std::snprintf(num, sizeof num, "%4s", r.WPNum > 0 ? std::to_string(r.WPNum).c_str() : "noon");
        std::cout << num << "  " << pad(Position(r.Lat, r.Lon), 24) << pad(ClassText(r.DateType), 23)
                  << pad(WhenText(r), 18) << cli::ShownValue(Cp1252ToUtf8(r.Notes)) << "\n";
    }
    const auto& v = p.Profile;
    std::cout << "\nVessel profile: " << cli::ShownValue(Cp1252ToUtf8(v.VesselName))
              << (v.VesselType == VT_Power ? " (power boat" : " (sail boat") << ", waterline "
              << Fixed(v.WaterlineLength, 1) << " ft, " << v.SpeedPercent << " %)\n"
              << "Profile file:   " << (v.FileName.empty() ? "(never saved)" : cli::ShownValue(v.FileName)) << "\n";
}

void PrintJson(const PassageData& p)
{
    std::ostringstream o;
    o << "{\n  \"file\": " << JsonString(p.FileName)
      << ",\n  \"layout\": " << JsonString(LayoutForFileName(p.FileName) == PassageLayout::TR2 ? "TR2" : "PSG")
      << ",\n  \"version\": " << JsonString(Cp1252ToUtf8(p.Version))
      << ",\n  \"description\": " << JsonString(Cp1252ToUtf8(p.Description))
      << ",\n  \"created\": " << JsonNumber(p.Created, 8) << ",\n  \"createdText\": " << JsonString(DateTimeText(p.Created))
      << ",\n  \"departureDate\": " << JsonNumber(p.DepartureDate, 8) << ",\n  \"legacyWord\": " << p.LegacyWord
      << ",\n  \"count\": " << p.Count << ",\n  \"records\": [";
    for (std::size_t i = 0; i < p.Waypoints.size(); ++i) {
        const auto& r = p.Waypoints[i];
        // 'index' is the position in Waypoints, while 'number' is the stored WPNum, which is 0 or
        // below for the rows the text listing calls noon.
        o << (i ? "," : "") << "\n    {\"index\": " << i << ", \"number\": " << r.WPNum
          << ", \"lat\": " << JsonNumber(r.Lat, 8) << ", \"lon\": " << JsonNumber(r.Lon, 8)
          << ", \"dateType\": " << r.DateType << ", \"class\": " << JsonString(ClassText(r.DateType))
          << ", \"date\": " << JsonNumber(r.Date, 8) << ", \"time\": " << JsonNumber(r.Time, 8)
          << ", \"when\": " << JsonString(WhenText(r)) << ", \"notes\": " << JsonString(Cp1252ToUtf8(r.Notes)) << "}";
    }
    const auto& v = p.Profile;
    o << "\n  ],\n  \"profile\": {\"file\": " << JsonString(v.FileName)
      << ", \"vesselName\": " << JsonString(Cp1252ToUtf8(v.VesselName)) << ", \"vesselType\": " << v.VesselType
      << ", \"waterlineLength\": " << JsonNumber(v.WaterlineLength, 4) << ", \"speedPercent\": " << v.SpeedPercent
      << "}\n}\n";
    std::cout << o.str();
}

bool EndsWithTR2(const std::string& path)
{
    // Only a dot after the last '/' starts an extension, so 'old.dir/file' has none. The extension
    // is upper-cased before comparing, so '.tr2' passes too.
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".TR2";
}

int RunPassage(const std::vector<std::string>& args)
{
    const std::string action = args.empty() ? "" : args.front();
    const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (action == "show") {
        ArgParser p("tsr2 passage show FILE [--json]",
                    "Shows a passage file (.TR2, or a legacy .PSG): its version, description, creation time,\n"
                    "every record and its vessel profile.");
        p.Flag("json", "print JSON");
        p.Positional("FILE", "the passage file");
        if (!p.Parse(rest)) return 0;
        const auto passage = Load(p.Arg("FILE"));
        if (p.Has("json")) PrintJson(*passage);
        else PrintText(*passage);
        return 0;
    }
    if (action == "convert") {
        ArgParser p("tsr2 passage convert OLD NEW.TR2 [--save-profile FILE.VP]",
                    "Reads a passage file (a legacy .PSG or a .TR2) and writes it as a .TR2 file.");
        p.Option("save-profile", "FILE.VP", "also save the passage's vessel profile to this file and refer to it");
        p.Positional("OLD", "the passage file to read");
        p.Positional("NEW", "the .TR2 file to write");
        if (!p.Parse(rest)) return 0;
        const std::string out = p.Arg("NEW");
        // The output name is checked before the input is read, so a wrong extension fails without
        // loading anything.
        if (!EndsWithTR2(out)) throw UsageError{msg::MustSaveAsTR2};
        auto passage = Load(p.Arg("OLD"));
        std::string error;
        // Both files or neither: a passage that cannot be written leaves the profile alone.
        const bool saved = p.Has("save-profile")
                               ? WriteTR2FileWithProfile(AbsoluteFileName(out), AbsoluteFileName(p.Get("save-profile")),
                                                         *passage, error)
                               : WriteTR2File(out, *passage, error);
        // Only the two-file write gets absolute paths; a plain write uses NEW as typed, which is
        // also what the message below shows.
        if (!saved) throw CommandError{error};
        std::cout << "Wrote " << cli::ShownValue(out) << " (" << passage->Count << " records)\n";
        return 0;
    }
    if (action == "--help" || action == "-h" || action.empty()) {
        std::cout << "Usage: tsr2 passage show FILE [--json]\n"
                     "       tsr2 passage convert OLD.PSG NEW.TR2 [--save-profile FILE.VP]\n\n"
                     "Shows and converts passage files. Run 'tsr2 passage ACTION --help' for details.\n";
        // The usage text is printed first, so a bare 'tsr2 passage' shows it and then fails as a
        // usage error, while --help and -h succeed.
        if (action.empty()) throw UsageError{"missing action (show or convert)"};
        return 0;
    }
    throw UsageError{"unknown action '" + action + "' (show or convert)"};
}

// Namespace-scope Registrar built at static initialisation from the name 'passage', its summary
// and RunPassage.
Registrar reg{"passage", "show a passage file, or convert a legacy .PSG file to .TR2", RunPassage};

}  // namespace

}  // namespace tsr2::cli
