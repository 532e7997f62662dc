// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 export gpx|kml PASSAGE OUT: a passage file as a GPX route or a KML document.
#include "cli/Command.h"
#include "cli/PassageInput.h"

#include "settings/Folders.h"
#include "interchange/GpxKmlExport.h"
#include "passage/PassageFile.h"
#include "passage/UserPrompts.h"

#include <iostream>

namespace {

int RunExport(const std::vector<std::string>& args)
{
    using namespace tsr2;
    cli::ArgParser p("tsr2 export FORMAT PASSAGE OUT",
                     "Writes a passage as a GPX 1.1 route or a KML 2.2 document (placemarks and a track).");
    p.Flag("json", "print the result as JSON");
    p.Positional("FORMAT", "gpx or kml");
    p.Positional("PASSAGE", "passage file (.TR2, or a legacy .PSG)");
    p.Positional("OUT", "file to write; must end in .gpx or .kml to match FORMAT");
    p.Epilog("Example: tsr2 export kml Atlantic.tr2 Atlantic.kml");
    if (!p.Parse(args)) return 0;

    std::string format = p.Arg("FORMAT");
    // The format is lowercased byte by byte, passing each char through unsigned char so
    // std::tolower never gets a negative value. "GPX" and "Kml" are therefore accepted, and the
    // lowercased form is what the JSON "format" field reports.
    for (char& c : format) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (format != "gpx" && format != "kml") throw cli::UsageError{"FORMAT must be gpx or kml"};
    const ExportFormat fmt = format == "gpx" ? ExportFormat::Gpx : ExportFormat::Kml;
    const std::string& out = p.Arg("OUT");
    // OUT's extension is checked before the passage file is read, so a mismatch fails as a usage
    // error without touching the input.
    if (!HasExportExtension(out, fmt)) throw cli::UsageError{ExportExtensionMessage(fmt)};

    const auto passage = cli::ReadPassageForCommand(p.Arg("PASSAGE"));
    // ExportPassage reports failure as a non-empty message, which becomes a CommandError; an empty
    // string means the file was written.
    if (std::string err = ExportPassage(*passage, out, fmt); !err.empty()) throw cli::CommandError{err};

    // The count reported is the passage's waypoint count, and "point" is singular only for exactly
    // 1.
    const size_t points = passage->Waypoints.size();
    if (p.Has("json")) {
        std::cout << "{\"format\": " << cli::JsonString(format) << ", \"passage\": "
                  << cli::JsonString(p.Arg("PASSAGE")) << ", \"output\": " << cli::JsonString(out)
                  << ", \"name\": " << cli::JsonString(ExportPassageName(*passage))
                  << ", \"points\": " << points << "}\n";
    } else {
        std::cout << "Wrote " << points << (points == 1 ? " point" : " points") << " to " << cli::ShownValue(out) << "\n";
    }
    return 0;
}

// This namespace-scope object hands the name "export", its summary and RunExport to Registrar when
// it is constructed.
tsr2::cli::Registrar reg{"export", "write a passage as a GPX route or a KML document", RunExport};

}  // namespace
