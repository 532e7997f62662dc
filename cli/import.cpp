// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 import maxsea|gpx|table FILE OUT.tr2: another program's route as a new passage file.
#include "cli/Command.h"
#include "cli/PassageInput.h"

#include "settings/Folders.h"
#include "interchange/GpxImport.h"
#include "interchange/MaxSeaImport.h"
#include "interchange/TableImport.h"
#include "fileio/Encoding.h"
#include "fileio/FileIO.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "passage/UserPrompts.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <unistd.h>

namespace {

namespace cli = tsr2::cli;

// A date-time value (days since 1899-12-30) as "yyyy-MM-dd HH:mm:ss".
std::string DateTimeText(double value)
{
    // floor splits the whole days from the fraction of a day, and the fraction is rounded to whole
    // seconds. For example, 2.75 gives 1900-01-01 18:00:00, and -0.25 gives floor -1, so
    // 1899-12-29 18:00:00.
    const double days = std::floor(value);
    const QDateTime t(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)),
                      QTime(0, 0).addSecs(static_cast<int>(std::lround((value - days) * 86400.0)) % 86400));
    return t.toString("yyyy-MM-dd HH:mm:ss").toStdString();
}

// The test is case-insensitive on the last four characters: "a.tr2" and "B.Tr2" pass, and any name
// shorter than four characters fails.
bool EndsWithTR2(const std::string& name)
{
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".TR2";
}

// The description is stored in CP1252 and is converted to UTF-8 for both outputs. In JSON the
// notice is always present, empty when there is none. In text it goes to stderr prefixed "Note:",
// and an empty name reads "the route".
void PrintJsonOrText(const cli::ArgParser& p, const tsr2::PassageData& passage, const std::string& out,
                     const std::string& notice)
{
    using namespace tsr2;
    const std::string name = Cp1252ToUtf8(passage.Description);
    const size_t points = passage.Waypoints.size();
    if (p.Has("json")) {
        std::cout << "{\"input\": " << cli::JsonString(p.Arg("FILE")) << ", \"output\": "
                  << cli::JsonString(out) << ", \"name\": " << cli::JsonString(name)
                  << ", \"created\": " << cli::JsonString(DateTimeText(passage.Created))
                  << ", \"points\": " << points << ", \"notice\": " << cli::JsonString(notice) << "}\n";
    } else {
        if (!notice.empty()) std::cerr << "Note: " << cli::ShownMessage(notice) << "\n";
        std::cout << "Imported "
                  << (name.empty() ? std::string("the route") : "route \"" + cli::ShownValue(name) + "\"")
                  << " (created " << DateTimeText(passage.Created) << "), " << points
                  << (points == 1 ? " point" : " points") << ", into " << cli::ShownValue(out) << "\n";
    }
}

// Reads a table file for `import table`: at most this many bytes.
constexpr qint64 MaxTableFileBytes = 16 * 1024 * 1024;

int RunImport(const std::vector<std::string>& args)
{
    using namespace tsr2;
    // The format is read from the first raw argument before parsing, because the usage line, help
    // text and declared options depend on it. For a missing or unknown format a generic parser is
    // still built and Parse still runs; the usage error comes only afterwards.
    std::string format = args.empty() ? std::string() : args.front();
    for (char& c : format) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool known = format == "maxsea" || format == "gpx" || format == "table";

    cli::ArgParser p(known ? "tsr2 import " + format + " FILE OUT" : "tsr2 import FORMAT FILE OUT",
                     format == "gpx"     ? "Reads a route from a GPX file as a new passage and saves it as a passage file."
                     : format == "table" ? "Reads a table of positions (a text file as a spreadsheet saves it) as a new "
                                           "passage and saves it as a passage file."
                                         : "Reads a route from another program's file as a new passage and saves it "
                                           "as a passage file.\nFORMAT is maxsea (a MaxSea .wpt waypoint file), gpx "
                                           "(a GPX route, track or waypoints) or table (a text table of positions).");
    p.Flag("json", "print the result as JSON");
    // --route and --list are declared only for gpx, and --degmin and --datetime only for table.
    if (format == "gpx") {
        p.Option("route", "N", "the route (or track) to import, 1-based, when the file holds several");
        p.Flag("list", "list the routes (or tracks) the file offers and import nothing (OUT is then not needed)");
    }
    if (format == "table") {
        p.Flag("degmin", "four position columns: latitude degrees, minutes, longitude degrees, minutes");
        p.Flag("datetime", "a date/time column first: the first row departs, the others are noon positions");
    }
    p.Positional("FORMAT", "maxsea, gpx or table");
    p.Positional("FILE", format == "gpx" ? "GPX file" : format == "table" ? "text file of positions" : "file to read");
    // OUT gets a true third argument only for gpx, where --list needs no OUT. Its presence is
    // checked after the --list branch has returned.
    p.Positional("OUT", "passage file to write (.tr2)", format == "gpx");
    if (format == "gpx")
        p.Epilog("A file with routes offers its routes; without routes, its tracks; without either, its\n"
                 "waypoints in file order. A track is thinned to at most 250 points: the points that lie\n"
                 "farthest off the route are kept first, until every point of the track lies within 20 m\n"
                 "of the route or 250 are kept; the import says how far the farthest point dropped lies.\n"
                 "Point names and descriptions become the notes. The passage gets the default vessel profile.\n"
                 "Example: tsr2 import gpx plotter.gpx Crossing.tr2 --route 2");
    else if (format == "table")
        p.Epilog("One row per line; cells separated by tabs, commas, semicolons or blanks. Rows are read\n"
                 "up to the first row with an empty first cell; every cell is checked, and the first bad\n"
                 "one is named by row and column.\n"
                 "Example: tsr2 import table route.txt Route.tr2 --degmin");
    else
        p.Epilog("The passage gets the default vessel profile (the program folder's NoName.VP).\n"
                 "Example: tsr2 import maxsea route.wpt route.tr2");
    if (!p.Parse(args)) return 0;
    if (!known) throw cli::UsageError{"FORMAT must be maxsea, gpx or table"};

    // Prompts go to stderr, keeping stdout for the result. The workspace gets its program folder
    // before any import runs.
    cli::TerminalPrompts prompts(std::cerr);
    PassageWorkspace workspace(&prompts);
    workspace.SetProgramFolder(ProgramFolder());
    const std::string in = p.Arg("FILE");

    // Listing returns before OUT is checked. The numbers it prints are 1-based, matching --route.
    if (format == "gpx" && p.Has("list")) {
        GpxContent content;
        if (std::string err = ReadGpxFile(in, content); !err.empty()) throw cli::CommandError{err};
        const auto choices = GpxImportChoices(content);
        if (p.Has("json")) {
            std::cout << "{\"input\": " << cli::JsonString(in) << ", \"choices\": [";
            for (std::size_t i = 0; i < choices.size(); ++i)
                std::cout << (i ? ", " : "") << "{\"number\": " << i + 1 << ", \"name\": "
                          << cli::JsonString(choices[i]->name) << ", \"points\": " << choices[i]->points.size()
                          << "}";
            std::cout << "]}\n";
        } else {
            for (std::size_t i = 0; i < choices.size(); ++i)
                std::cout << cli::ShownValue(GpxChoiceCaption(*choices[i], static_cast<int>(i))) << "\n";
        }
        return 0;
    }
    if (!p.HasArg("OUT")) throw cli::UsageError{"OUT is missing"};
    const std::string& out = p.Arg("OUT");
    // OUT's extension is checked before the input is read, so a wrong name costs no import work.
    if (!EndsWithTR2(out)) throw cli::UsageError{msg::MustSaveAsTR2};

    std::string notice;
    if (format == "maxsea") {
        if (std::string err = ImportMaxSeaFile(workspace, in, &notice); !err.empty()) throw cli::CommandError{err};
    } else if (format == "gpx") {
        std::optional<int> route;
        // --route is 1-based on the command line and 0-based here: --route 2 becomes 1. When
        // --route is absent the value stays empty, and the chooser below may be asked instead.
        if (p.Has("route")) route = p.GetInt("route", 1, 1000000) - 1;
        std::string offered;
        // The chooser always answers index 0 and leaves a notice saying how many were offered. The
        // kind is the caption text before the first space, lowercased, with "waypoints" renamed so
        // the plural reads "waypoint lists". For example, two captions "Route 1: ..." and "Route
        // 2: ..." give "The file offers 2 routes; ...".
        const GpxChooser firstWithNote = [&offered](const std::vector<std::string>& captions) -> std::optional<int> {
            // Captions begin with the kind: "Route 1: ...", "Track 2 (...)".
            std::string kind = captions.front().substr(0, captions.front().find(' '));
            for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (kind == "waypoints") kind = "waypoint list";
            offered = "The file offers " + std::to_string(captions.size()) + " " + kind + "s; the first was imported "
                      "(choose another with --route N; --list shows them).";
            return 0;
        };
        std::string thinned;
        if (std::string err = ImportGpxFile(workspace, in, route, firstWithNote, nullptr, &thinned); !err.empty())
            throw cli::CommandError{err};
        // The two notes are joined with a space only when both are non-empty.
        notice = offered + (offered.empty() || thinned.empty() ? "" : " ") + thinned;
    } else {
        // Checked, then opened by its bytes: a name that is not UTF-8 would not survive QString.
        std::string why;
        int fd = -1;
        // The open runs only when the check passes; a negative descriptor means failure, with the
        // reason left in why.
        if (!CheckReadableFile(in, why) || (fd = OpenRegularFile(in, why)) < 0)
            throw cli::CommandError{"Cannot open " + in + ": " + why};
        QFile file;
        // With AutoCloseHandle, QFile closes the descriptor once it owns it. If the open fails,
        // QFile never took it over, so it is closed here by hand.
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw cli::CommandError{"Cannot open " + in + ": " + file.errorString().toStdString()};
        }
        // One byte beyond the cap is requested so that an oversized file reads more than
        // MaxTableFileBytes and is refused. A file of 16 MiB plus 10 bytes reads 16 MiB plus 1 and
        // fails; a file of exactly 16 MiB reads 16 MiB and passes.
        const QByteArray text = file.read(std::min(file.size(), static_cast<qint64>(MaxTableFileBytes)) + 1);
        if (text.size() > MaxTableFileBytes) throw cli::CommandError{in + " is too large for a table of positions"};
        TableLayout layout;
        // Positions are decimal degrees unless --degmin asks for degree and minute columns.
        layout.degrees = !p.Has("degmin");
        layout.dateTime = p.Has("datetime");
        // The raw bytes go to the splitter as a string_view, with no QString conversion.
        const TableRows rows = SplitTableFile(std::string_view(text.constData(), static_cast<size_t>(text.size())));
        if (std::string err = ImportTable(workspace, rows, layout); !err.empty())
            throw cli::CommandError{in + ": " + err};
    }
    // The imported passage is the workspace's active one; it is written as TR2 first and reported
    // only after the write succeeds.
    const PassageData& passage = *workspace.Active();
    std::string error;
    if (!WriteTR2File(out, passage, error)) throw cli::CommandError{error};
    PrintJsonOrText(p, passage, out, notice);
    return 0;
}

tsr2::cli::Registrar reg{"import", "read a MaxSea, GPX or table file into a new passage file", RunImport};

}  // namespace
