// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 check-land PASSAGE: does any leg of the passage cross land?
#include "map/LandPolygons.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "cli/Command.h"
#include "cli/PassageInput.h"
#include "climate/LandCheck.h"

#include <iostream>
#include <sstream>

namespace {

using tsr2::cli::CommandError;
using tsr2::cli::JsonNumber;
using tsr2::cli::JsonString;
using tsr2::cli::UsageError;

// Reads the passage and the map's land, runs CheckPassageForLand and lists what it finds; the exit
// code is 1 when anything is found and 0 when the passage is clear.
int RunCheckLand(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p("tsr2 check-land PASSAGE.tr2 [--accuracy low|medium|high] [--json] [--config FILE]",
                           "Checks the route of a passage, as the simulation sails it, against the land of the "
                           "map's most detailed coastline, as one track across its waypoints, and names the legs "
                           "that cross land with the position where they first do, and every waypoint on land. "
                           "The first 0.5 NM after the start and the last 0.5 NM before the destination (ports on "
                           "the generalised coast) and stretches of land shorter than 0.3 NM (a headland grazed by "
                           "it) are allowed. "
                           "Exits 0 when the passage is clear, 1 when it crosses land.");
    p.Positional("PASSAGE", "passage file (.tr2, or a legacy .psg)");
    p.Option("accuracy", "LEVEL", "low, medium or high (default: the \"GCResolution\" setting)");
    p.Flag("json", "print JSON");
    p.Option("config", "FILE", "settings file (default: $TSR2_CONFIG or ~/.config/Kelpforge/TSR.ini)");
    p.Epilog("Example:\n  tsr2 check-land \"Bermuda to the Azores.tr2\" --json");
    if (!p.Parse(args)) return 0;

    // The settings file has to be chosen before LoadSettings reads it, since the default accuracy
    // comes from it.
    if (p.Has("config")) tsr2::SetSettingsFile(p.Get("config"));
    tsr2::SettingsRecord rec;
    tsr2::LoadSettings(rec);
    // The option overrides the GCResolution setting: low is 0, medium 1 and high 2.
    int accuracy = rec.GCResolution;
    if (p.Has("accuracy")) {
        const std::string a = p.Get("accuracy");
        if (a == "low") accuracy = 0;
        else if (a == "medium") accuracy = 1;
        else if (a == "high") accuracy = 2;
        else throw UsageError{"--accuracy must be low, medium or high"};
    }
    // The passage is read only after every option is checked, so usage errors come before file
    // errors; a file that cannot be read throws a CommandError naming it.
    const auto passage = tsr2::cli::ReadPassageForCommand(p.Arg("PASSAGE"));
    std::string warnings;
    const tsr2::LandIndex land = tsr2::LoadLandIndex(tsr2::ProgramPath("Maps/"), &warnings);
    // Land loading warnings go to the error stream and do not stop the command; it stops only when
    // no polygon at all was read.
    if (!warnings.empty()) std::cerr << tsr2::cli::ShownMessage(warnings);
    if (land.Empty()) throw CommandError{"no land polygons could be read from " + tsr2::ProgramPath("Maps/")};
    // Each finding is either a waypoint on land or a stretch of legs crossing land; an empty
    // result means the passage is clear.
    const auto crossings = tsr2::CheckPassageForLand(*passage, land, accuracy);

    std::ostringstream out;
    if (p.Has("json")) {
        out << "{\n  \"passage\": " << JsonString(p.Arg("PASSAGE")) << ",\n  \"clear\": "
            << (crossings.empty() ? "true" : "false") << ",\n  \"crossings\": [";
        for (std::size_t i = 0; i < crossings.size(); ++i) {
            const auto& c = crossings[i];
            // Only a waypoint finding carries a waypoint number; both kinds carry the leg range,
            // position and distances.
            const bool waypoint = c.Kind == tsr2::LandFinding::WaypointOnLand;
            out << (i ? "," : "") << "\n    {\"kind\": " << (waypoint ? "\"waypoint on land\"" : "\"legs cross land\"")
                << ", \"leg\": " << c.Leg << ", \"lastLeg\": " << c.LastLeg;
            if (waypoint) out << ", \"waypoint\": " << c.Waypoint;
            out << ", \"latitude\": " << JsonNumber(c.Lat, 5)
                << ", \"longitude\": " << JsonNumber(c.Lon, 5)
                << ", \"distanceFromStartNm\": " << JsonNumber(c.DistanceFromStart, 2)
                << ", \"landDistanceNm\": " << JsonNumber(c.LandDistance, 2)
                << ", \"text\": " << JsonString(tsr2::LandCrossingText(c)) << "}";
        }
        // The closing bracket goes on its own line only after entries, so an empty list prints as
        // [].
        out << (crossings.empty() ? "" : "\n  ") << "]\n}\n";
    } else if (crossings.empty()) {
        out << "No leg crosses land.\n";
    } else {
        for (const auto& c : crossings) {
            out << tsr2::LandCrossingText(c);
            // In text, the two distances are shown only for crossing legs; the JSON carries them
            // for both kinds.
            if (c.Kind == tsr2::LandFinding::LegsCrossLand)
                out << " (" << tsr2::cli::Fixed(c.DistanceFromStart, 1) << " NM from the start of leg " << c.Leg << ", "
                    << tsr2::cli::Fixed(c.LandDistance, 1) << " NM over land)";
            out << "\n";
        }
    }
    std::cout << out.str();
    // Exit code 1 signals land, as the help text states.
    return crossings.empty() ? 0 : 1;
}

tsr2::cli::Registrar reg{"check-land", "check whether any leg of a passage crosses land", RunCheckLand};

}  // namespace
