// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 waypoints export PASSAGE OUT: the waypoint list as delimited text or a workbook.
#include "cli/Command.h"
#include "cli/PassageInput.h"

#include "interchange/WaypointExport.h"

#include <QLocale>

#include <iostream>
#include <sstream>

namespace {

namespace cli = tsr2::cli;

// Lowercases byte by byte; the cast to unsigned char keeps std::tolower defined for bytes above
// 127, and bytes that are not ASCII letters pass through unchanged in the default C locale.
std::string Lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int RunWaypoints(const std::vector<std::string>& args)
{
    using namespace tsr2;
    cli::ArgParser p("tsr2 waypoints export PASSAGE OUT",
                     "Writes the waypoints of a passage as comma, tab or space separated text, or as an .xlsx "
                     "workbook with one sheet.");
    p.Flag("json", "print the result as JSON");
    p.Option("separator", "SEP", "comma, tab or space (text files; default: comma for .csv, tab for .txt)");
    p.Option("form", "FORM", "decimal or degmin", "decimal");
    p.Option("signs", "SIGNS", "pm (+ / -) or nesw (N/E/S/W)", "pm");
    p.Option("places", "N", "decimal places, 0 to 7", "2");
    p.Option("items", "LIST",
             "comma-separated extra columns: number, class, date, time, notes (or all)", "");
    p.Positional("ACTION", "export");
    p.Positional("PASSAGE", "passage file (.TR2, or a legacy .PSG)");
    p.Positional("OUT", "file to write: .xlsx for a workbook, anything else for text");
    p.Epilog("Every record is written: waypoints with their numbers, noon positions with -1.\n"
             "Dates and times use this system's short date and long time formats.\n"
             "Example: tsr2 waypoints export Atlantic.tr2 Atlantic.csv --items number,notes --signs nesw");
    // When Parse reports false, the command ends with status 0 and exports nothing.
    if (!p.Parse(args)) return 0;
    // The action word is matched case-insensitively, so "Export" is accepted as well.
    if (Lower(p.Arg("ACTION")) != "export") throw cli::UsageError{"ACTION must be export"};

    WaypointExportOptions o;
    const std::string form = Lower(p.Get("form"));
    if (form != "decimal" && form != "degmin") throw cli::UsageError{"--form must be decimal or degmin"};
    o.decimal = form == "decimal";
    const std::string signs = Lower(p.Get("signs"));
    if (signs != "pm" && signs != "nesw") throw cli::UsageError{"--signs must be pm or nesw"};
    o.plusMinus = signs == "pm";
    // GetInt is given the same 0 to 7 range that the option's help text promises.
    o.places = p.GetInt("places", 0, 7);
    // An empty --items string, the default, gives no item, so no extra columns are added. Empty
    // pieces such as the middle of "number,,notes" are skipped rather than rejected. Repeating an
    // item, or combining it with "all", only sets the same flag again.
    std::stringstream items(Lower(p.Get("items")));
    for (std::string item; std::getline(items, item, ',');) {
        if (item == "number") o.waypointNumber = true;
        else if (item == "class") o.dateClass = true;
        else if (item == "date") o.date = true;
        else if (item == "time") o.time = true;
        else if (item == "notes") o.notes = true;
        else if (item == "all") o.waypointNumber = o.dateClass = o.date = o.time = o.notes = true;
        else if (!item.empty()) throw cli::UsageError{"--items: unknown item \"" + item + "\""};
    }

    const std::string& out = p.Arg("OUT");
    // Only the last five characters, lowercased, decide the kind of output: "Route.XLSX" becomes a
    // workbook. A name shorter than five characters is compared whole and so is always text.
    const std::string ext = Lower(out.size() >= 5 ? out.substr(out.size() - 5) : out);
    const bool workbook = ext == ".xlsx";
    if (workbook) {
        o.format = WaypointExportFormat::Spreadsheet;
        // A separator given with a workbook is a usage error rather than being ignored.
        if (p.Has("separator")) throw cli::UsageError{"--separator is for text files, not a workbook"};
    } else {
        std::string sep = Lower(p.Get("separator"));
        // With no separator value, a name ending in ".csv" (any case) gets commas and every other
        // name gets tabs: "a.CSV" gives comma, "a.dat" gives tab.
        if (sep.empty()) sep = Lower(out.size() >= 4 ? out.substr(out.size() - 4) : out) == ".csv" ? "comma" : "tab";
        // Both the words and the literal characters "," and " " are accepted.
        if (sep == "comma" || sep == ",") o.format = WaypointExportFormat::Comma;
        else if (sep == "tab") o.format = WaypointExportFormat::Tab;
        else if (sep == "space" || sep == " ") o.format = WaypointExportFormat::Space;
        else throw cli::UsageError{"--separator must be comma, tab or space"};
    }

    const auto passage = cli::ReadPassageForCommand(p.Arg("PASSAGE"));
    const std::vector<WaypointExportRow> rows = WaypointRowsFromPassage(*passage);
    // The workbook's sheet is named from the passage's own FileName, or from the PASSAGE argument
    // when that is empty. Text output takes its separator from the format and its decimal mark
    // from the first character of the current QLocale's decimal point, as a Latin-1 byte.
    const std::string error =
        workbook ? WriteWaypointWorkbook(out, WaypointSheetName(passage->FileName.empty() ? p.Arg("PASSAGE")
                                                                                          : passage->FileName),
                                         rows, o)
                 : WriteWaypointTextFile(out, rows, o, WaypointExportSeparator(o.format),
                                         QLocale().decimalPoint().at(0).toLatin1());
    // Both writers report failure through a non-empty message, which becomes a CommandError.
    if (!error.empty()) throw cli::CommandError{error};

    if (p.Has("json")) {
        std::cout << "{\"passage\": " << cli::JsonString(p.Arg("PASSAGE")) << ", \"output\": " << cli::JsonString(out)
                  << ", \"format\": " << cli::JsonString(WaypointExportFormatNames[static_cast<int>(o.format)])
                  << ", \"rows\": " << rows.size() << "}\n";
    } else {
        // The row count is reported with "row" for exactly one and "rows" for any other number,
        // including zero.
        std::cout << "Wrote " << rows.size() << (rows.size() == 1 ? " row" : " rows") << " to " << cli::ShownValue(out) << "\n";
    }
    return 0;
}

// A namespace-scope object, so the "waypoints" name, its summary and RunWaypoints are handed to
// Registrar during static initialisation.
tsr2::cli::Registrar reg{"waypoints", "export a passage's waypoint list as text or a workbook", RunWaypoints};

}  // namespace
