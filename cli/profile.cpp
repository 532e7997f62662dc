// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 profile show FILE.VP [--json] | new [options] OUT.VP | import-polar POLAR OUT.VP:
// vessel profile files.
#include "cli/Command.h"
#include "fileio/Encoding.h"
#include "fileio/FileIO.h"
#include "passage/PassageRecords.h"
#include "passage/PolarImport.h"
#include "passage/VesselProfile.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace tsr2::cli {

namespace {

using tsr2::cli::Fixed;


// Handles the profile command for vessel profile files. The show action decodes a file and prints
// its fields and speed table, new fills a default profile from command-line figures and generates
// its table, and import-polar builds a sail-boat profile from a polar diagram. RunProfile
// dispatches on the first argument and gives the rest to one ArgParser per action. PrintText and
// PrintJson serve both show and import-polar, and only import-polar passes extrapolation marks.
// Displacement and power codes are named from the two tables here through Name, so codes outside
// those tables still print.
const char* const DisplacementNames[] = {"Heavy", "Light", "Multihull", "Racer"};
const char* const PowerNames[] = {"Low", "Medium", "High"};

// Paths given by the user are made absolute where they enter.
std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    const auto abs = std::filesystem::absolute(path, ec);
    // Unlike the passage command's helper, the result is not normalised, and on failure the path
    // is returned unchanged.
    return ec ? path : abs.string();
}

std::string Name(const char* const* names, int count, int v)
{
    // Codes outside the table print as their number: Name(PowerNames, 3, 5) gives 'value 5'.
    return v >= 0 && v < count ? names[v] : "value " + std::to_string(v);
}

VesselProfile Load(const std::string& path)
{
    std::string data, error;
    // Read failures and decode failures give the same message shape, naming the path and the
    // reason.
    if (!ReadWholeFile(path, 16u << 20, data, error))
        throw CommandError{"The vessel profile \"" + path + "\" can not be read: " + error + "."};
    VesselProfile v;
    if (DecodeVesselProfile(data, v, error) != ProfileDecode::Ok)
        throw CommandError{"The vessel profile \"" + path + "\" can not be read: " + error + "."};
    // FileName is set after decoding, so the path shown is the one the user typed.
    v.FileName = path;
    return v;
}

int FileVersion(const std::string& path)
{
    std::string data, error;
    // An unreadable file, or one shorter than two bytes, reports version 0 rather than throwing;
    // show has already loaded the file through Load.
    if (!ReadWholeFile(path, 16u << 20, data, error) || data.size() < 2) return 0;
    // The first two bytes form a little-endian 16-bit number with the high byte taken as signed:
    // bytes 02 00 give 2.
    return static_cast<unsigned char>(data[0]) | (static_cast<signed char>(data[1]) << 8);
}

void PrintText(const VesselProfile& v, int version, const SpeedTableMarks* marks = nullptr)
{
    const bool power = v.VesselType == VT_Power;
    std::cout << "File:              " << ShownValue(v.FileName) << " (version " << version << ")\n"
              << "Vessel name:       " << ShownValue(Cp1252ToUtf8(v.VesselName)) << "\n"
              << "Vessel type:       " << (power ? "power boat" : v.VesselType == VT_Sail ? "sail boat" : "unknown")
              << " (" << v.VesselType << ")\n"
              << "Created:           " << DateTimeText(v.Created) << "\n"
              << "Waterline length:  " << Fixed(v.WaterlineLength, 2) << " ft\n"
              << "Displacement type: " << Name(DisplacementNames, 4, v.DisplacementType) << "\n"
              << "Displacement:      " << Fixed(v.Displacement, 2) << "\n"
              << "Speed percent:     " << v.SpeedPercent << " %\n"
              << "Cruising speed:    " << Fixed(v.CruisingSpeed, 2) << " kn\n"
              << "Power level:       " << Name(PowerNames, 3, v.PowerLevel) << "\n"
              << "Minimum speed:     " << Fixed(v.MinimumSpeed, 2) << " kn\n"
              << "Fuel rate:         " << Fixed(v.FuelRate, 2) << " per hour\n\n"
              << "Speed table (knots, before the speed percent):\n"
              << "Force";
    // A power boat uses five speed columns and a sail boat four. The fifth column is still printed
    // for sail, under '(unused)'.
    const int cols = power ? 5 : 4;
    for (int c = 1; c <= 5; ++c) {
        std::string head = c <= cols ? SpeedColumnName(v.VesselType, c) : "(unused)";
        // Headings are UTF-8 and may hold a degree sign: pad by characters.
        std::size_t chars = 0;
        for (unsigned char ch : head) chars += (ch & 0xC0) != 0x80;
        // Each heading is right-aligned in 12 characters, with at least one space before longer
        // ones. This matches the 11-wide number plus one mark character of each cell below.
        std::cout << std::string(chars < 12 ? 12 - chars : 1, ' ') << head;
    }
    std::cout << "\n";
    // Force f is printed from table row f + 1, and row 0 and column 0 are not shown, so forces 0
    // to 12 use rows 1 to 13.
    for (int f = 0; f <= 12; ++f) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%5d", f);
        std::cout << buf;
        for (int c = 1; c <= 5; ++c) {
            std::snprintf(buf, sizeof buf, "%11.2f%c", v.SpeedTable[f + 1][c],
                          marks && (*marks)[f + 1][c] ? '*' : ' ');
            std::cout << buf;
        }
        std::cout << "\n";
    }
    if (marks) std::cout << "\n* extrapolated beyond the polar's measured wind speeds or angles\n";
}

void PrintJson(const VesselProfile& v, int version, const SpeedTableMarks* marks = nullptr)
{
    std::ostringstream o;
    o << "{\n  \"file\": " << JsonString(v.FileName) << ",\n  \"version\": " << version
      << ",\n  \"vesselName\": " << JsonString(Cp1252ToUtf8(v.VesselName))
      << ",\n  \"extraText1\": " << JsonString(Cp1252ToUtf8(v.ExtraText1)) << ",\n  \"created\": " << JsonNumber(v.Created, 8)
      << ",\n  \"waterlineLength\": " << JsonNumber(v.WaterlineLength, 4)
      << ",\n  \"displacementType\": " << v.DisplacementType << ",\n  \"vesselType\": " << v.VesselType
      << ",\n  \"speedPercent\": " << v.SpeedPercent << ",\n  \"cruisingSpeed\": " << JsonNumber(v.CruisingSpeed, 4)
      << ",\n  \"extraText2\": " << JsonString(Cp1252ToUtf8(v.ExtraText2))
      << ",\n  \"fuelRate\": " << JsonNumber(v.FuelRate, 4) << ",\n  \"powerLevel\": " << v.PowerLevel
      << ",\n  \"minimumSpeed\": " << JsonNumber(v.MinimumSpeed, 4) << ",\n  \"extraValue\": " << JsonNumber(v.ExtraValue, 4)
      << ",\n  \"displacement\": " << JsonNumber(v.Displacement, 4) << ",\n  \"speedTable\": [";
    // The JSON carries the whole table, row 0 and column 0 included, unlike the text listing.
    for (int r = 0; r < SpeedRows; ++r) {
        o << (r ? "," : "") << "\n    [";
        for (int c = 0; c < SpeedCols; ++c) o << (c ? ", " : "") << JsonNumber(v.SpeedTable[r][c], 4);
        o << "]";
    }
    o << "\n  ]";
    if (marks) {
        o << ",\n  \"extrapolated\": [";
        bool first = true;
        // Marks are reported from row 1 and column 1, with the row turned back into a force: a
        // mark at [4][2] is listed as force 3, column 2.
        for (int r = 1; r < SpeedRows; ++r)
            for (int c = 1; c < SpeedCols; ++c)
                if ((*marks)[r][c]) {
                    o << (first ? "" : ",") << "\n    {\"force\": " << r - 1 << ", \"column\": " << c << "}";
                    first = false;
                }
        // An empty list closes on the same line as '[]'; a filled one closes on its own line.
        o << (first ? "]" : "\n  ]");
    }
    o << "\n}\n";
    std::cout << o.str();
}

int RunProfile(const std::vector<std::string>& args)
{
    const std::string action = args.empty() ? "" : args.front();
    const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (action == "show") {
        ArgParser p("tsr2 profile show FILE.VP [--json]",
                    "Shows a vessel profile file (version 1 or 2): its fields and the speed table\n"
                    "(rows: Beaufort force 0 to 12; columns: wind angles).");
        p.Flag("json", "print JSON (the full 14 x 6 table, row 0 and column 0 unused)");
        p.Positional("FILE.VP", "the profile file");
        if (!p.Parse(rest)) return 0;
        // Load and FileVersion each read the file; FileVersion only supplies the number shown
        // beside the path.
        const auto v = Load(p.Arg("FILE.VP"));
        const int version = FileVersion(p.Arg("FILE.VP"));
        if (p.Has("json")) PrintJson(v, version);
        else PrintText(v, version);
        return 0;
    }
    if (action == "new") {
        ArgParser p("tsr2 profile new [--sail|--power] [options] OUT.VP",
                    "Writes a new vessel profile (version 2) with a speed table generated from a few figures.");
        p.Flag("sail", "a sail boat (the default)");
        p.Flag("power", "a power boat");
        p.Option("name", "TEXT", "vessel name", "NoName");
        p.Option("length", "FT", "waterline length in feet", "50");
        p.Option("displacement", "TYPE", "sail boats: light, heavy, multihull or racer", "light");
        p.Option("power-level", "LEVEL", "power boats: low, medium or high", "medium");
        p.Option("cruising", "KN", "power boats: cruising speed in knots", "10");
        p.Option("speed-percent", "N", "percentage of the tabled speed used", "100");
        p.Option("minimum-speed", "KN", "speed below which the vessel motors", "1");
        p.Option("fuel-rate", "RATE", "fuel used per hour while motoring", "1");
        p.Positional("OUT.VP", "the file to write");
        if (!p.Parse(rest)) return 0;
        // Giving neither flag makes a sail boat.
        if (p.Has("sail") && p.Has("power")) throw UsageError{"choose one of --sail and --power"};
        VesselProfile v;
        // Starts from the defaults, so fields that no option sets still hold the values
        // SetDefaultVesselProfile gives them.
        SetDefaultVesselProfile(v);
        v.VesselType = p.Has("power") ? VT_Power : VT_Sail;
        // The name is stored as CP1252, the encoding the printers convert back from.
        v.VesselName = Utf8ToCp1252(p.Get("name"));
        const double length = p.GetRanged("length", ranges::WaterlineLength);
        // GetRanged checks the range, and this line also rejects zero or negative lengths.
        if (length <= 0) throw UsageError{"--length: Waterline length must be more than 0 feet."};
        v.WaterlineLength = static_cast<float>(length);
        // Displacement and power level are both checked and stored whatever the vessel type, so a
        // bad --power-level also fails a sail boat.
        const std::string disp = p.Get("displacement");
        if (disp == "heavy") v.DisplacementType = DISP_Heavy;
        else if (disp == "light") v.DisplacementType = DISP_Light;
        else if (disp == "multihull") v.DisplacementType = DISP_Multihull;
        else if (disp == "racer") v.DisplacementType = DISP_Racer;
        else throw UsageError{"--displacement must be light, heavy, multihull or racer"};
        const std::string level = p.Get("power-level");
        if (level == "low") v.PowerLevel = PL_Low;
        else if (level == "medium") v.PowerLevel = PL_Medium;
        else if (level == "high") v.PowerLevel = PL_High;
        else throw UsageError{"--power-level must be low, medium or high"};
        v.CruisingSpeed = static_cast<float>(p.GetRanged("cruising", ranges::CruisingSpeed));
        // The limits of 1 to 1000 keep the value inside the int16 field.
        v.SpeedPercent = static_cast<std::int16_t>(p.GetInt("speed-percent", 1, 1000));
        v.MinimumSpeed = static_cast<float>(p.GetRanged("minimum-speed", ranges::MinimumSpeed));
        v.FuelRate = static_cast<float>(p.GetRanged("fuel-rate", ranges::FuelRate));
        // Runs after every figure is set, since the table is generated from them.
        GenerateSpeedTable(v);
        std::string error;
        if (!WriteVesselProfileFile(p.Arg("OUT.VP"), v, error)) throw CommandError{error};
        std::cout << "Wrote " << ShownValue(p.Arg("OUT.VP")) << "\n";
        return 0;
    }
    if (action == "import-polar") {
        std::string forces;
        // Builds the force list for the help text as '0: S kn, 1: S kn, ...', with a line break
        // and indent before force 7 so the thirteen entries take two lines. %g prints each mean
        // speed without trailing zeros.
        for (int f = 0; f <= 12; ++f) {
            char item[32];
            std::snprintf(item, sizeof item, "%s%d: %g kn", f == 0 ? "" : f == 7 ? ",\n  " : ", ", f,
                          BeaufortMeanSpeed(f));
            forces += item;
        }
        ArgParser p("tsr2 profile import-polar POLAR OUT.VP [--name TEXT] [--json]",
                    "Makes a sail-boat profile (version 2) from a polar diagram: a grid of boat speeds\n"
                    "with the true wind speeds in knots across the first row and the true wind angles\n"
                    "down the first column (tab, semicolon, comma or blank separated; 0 = not measured),\n"
                    "optionally with Beat Angle / Beat VMG and Run Angle / Run VMG rows. A grid turned\n"
                    "round (angles across the first row) is refused.\n"
                    "Each Beaufort force takes the polar's speeds at the force's mean wind speed:\n  " +
                        forces +
                        ".\n"
                        "The 90 and 135 degree columns hold the speeds at those angles. The simulation sails\n"
                        "the 180 degree speed dead downwind and beats at 45 degrees, so the 180 column holds\n"
                        "the best speed made good downwind (the Run VMG row, else the best over the measured\n"
                        "angles), and without Beat rows the 45 column holds the best speed made good upwind\n"
                        "divided by cos 45 (the same progress to windward). Cells beyond the measured range\n"
                        "are extrapolated: above the strongest wind measured the speeds fall off force by\n"
                        "force as the program's generated sail tables do, never rising. They are marked '*'.");
        p.Flag("json", "print the profile written as JSON, with the extrapolated cells");
        p.Option("name", "TEXT", "vessel name; the polar's file name follows it in brackets");
        p.Positional("POLAR", "the polar file (.pol, .csv, .txt)");
        p.Positional("OUT.VP", "the profile file to write");
        if (!p.Parse(rest)) return 0;
        // Both paths are made absolute before use, and the absolute output path is also what the
        // messages show.
        const std::string out = AbsolutePath(p.Arg("OUT.VP"));
        VesselProfile v;
        SpeedTableMarks marks{};
        std::string error;
        if (!ImportPolarFile(AbsolutePath(p.Arg("POLAR")), p.Get("name"), v, marks, error))
            throw CommandError{error};
        // The profile is written before anything is printed, so a failed write prints no table.
        if (!WriteVesselProfileFile(out, v, error)) throw CommandError{error};
        if (p.Has("json")) {
            // Version 2 is passed directly, matching the version the help gives for imported
            // profiles. JSON mode prints no 'Wrote' line, so standard output holds a single JSON
            // document.
            PrintJson(v, 2, &marks);
        } else {
            std::cout << "Wrote " << ShownValue(out) << "\n\n";
            PrintText(v, 2, &marks);
        }
        return 0;
    }
    if (action == "--help" || action == "-h" || action.empty()) {
        std::cout << "Usage: tsr2 profile show FILE.VP [--json]\n"
                     "       tsr2 profile new [--sail|--power] [--length FT] [--displacement light|heavy|multihull|racer]\n"
                     "                        [--power-level low|medium|high] [--cruising KN] OUT.VP\n"
                     "       tsr2 profile import-polar POLAR OUT.VP [--name TEXT] [--json]\n\n"
                     "Shows and creates vessel profile files. Run 'tsr2 profile ACTION --help' for details.\n";
        // As with passage, the usage text comes first, and then a bare 'tsr2 profile' fails as a
        // usage error.
        if (action.empty()) throw UsageError{"missing action (show, new or import-polar)"};
        return 0;
    }
    throw UsageError{"unknown action '" + action + "' (show, new or import-polar)"};
}

// Namespace-scope Registrar built at static initialisation from the name 'profile', its summary
// and RunProfile.
Registrar reg{"profile", "show a vessel profile file, make a new one or import a polar", RunProfile};

}  // namespace

}  // namespace tsr2::cli
