// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 report KIND PASSAGE OUT and tsr2 workbook PASSAGE OUT.xlsx: the printed reports
// and the passage workbook, made headless. The passage is simulated with the user's
// settings first, as the window does before every report.
#include "map/MapModes.h"
#include "map/MapView.h"
#include "map/PassageLayers.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "settings/SimulationSettings.h"
#include "cli/Command.h"
#include "cli/OffscreenApplication.h"
#include "cli/PassageInput.h"
#include "climate/CycloneClimatology.h"
#include "climate/CycloneTracks.h"
#include "climate/PassageSimulator.h"
#include "fileio/Encoding.h"
#include "passage/Passage.h"
#include "reports/LegFigures.h"
#include "reports/PassageWorkbook.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportContext.h"
#include "reports/ReportWriters.h"

#include <QDesktopServices>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {

using tsr2::cli::CommandError;
using tsr2::cli::UsageError;

// Makes the path absolute against the current directory and lexically normalised, so "a/../b.pdf"
// becomes "<cwd>/b.pdf". If the filesystem call reports an error, the path is returned as given
// rather than failing the command.
std::string Absolute(const std::string& path)
{
    std::error_code ec;
    const auto p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// What both commands read before simulating: the passage (owned here), the user's settings record,
// and the pilot chart month. Load keeps the month in 1 to 12.
struct Loaded {
    std::unique_ptr<tsr2::PassageData> passage;
    tsr2::SettingsRecord record;
    int month = 1;
};

// Reads the settings, the month and the passage for both commands. A --config file must be named
// before LoadSettings and ReadInteger run, so that both read from that file and not from the
// default one.
Loaded Load(const tsr2::cli::ArgParser& p)
{
    if (p.Has("config")) tsr2::SetSettingsFile(p.Get("config"));
    Loaded l;
    tsr2::LoadSettings(l.record);
    // The "Month" setting is the default, and 1 is used when the setting is absent. A --month
    // option, bounded to 1 to 12 by GetInt, replaces it.
    l.month = tsr2::ReadInteger("Month", 1);
    if (p.Has("month")) l.month = p.GetInt("month", 1, 12);
    // A stored setting outside 1 to 12 (say 13) falls back to 1, because only the option is
    // range-checked.
    if (l.month < 1 || l.month > 12) l.month = 1;
    l.passage = tsr2::cli::ReadPassageForCommand(p.Arg("PASSAGE"));
    return l;
}

// Simulates as the window does before a report; a failure ends the command with its message.
// The climatology for the cyclone risk, when it can be read: without it the reports
// leave the risk out; a damaged file is said.
std::unique_ptr<tsr2::CycloneClimatology> OptionalCyclones()
{
    try {
        return std::make_unique<tsr2::CycloneClimatology>(
            tsr2::CycloneClimatology::Load(tsr2::ProgramPath("Tropical Cyclones/climatology.bin")));
    } catch (const tsr2::CycloneDataError& e) {
        // Every failure returns nullptr, so the reports omit the cyclone risk. Only a damaged file
        // prints a warning; other kinds of failure pass silently.
        if (e.GetKind() == tsr2::CycloneDataError::Kind::DamagedFile)
            std::cerr << "Warning: " << tsr2::cli::ShownMessage(e.what()) << "\n";
    }
    return nullptr;
}

// Simulates the passage with settings built from the record and month. Pilot chart errors, and
// positions rejected with std::invalid_argument, end the command as a CommandError. A non-empty
// string returned by the simulator is also a failure.
void Simulate(tsr2::PassageSimulator& sim, const Loaded& l)
{
    std::string error;
    try {
        error = sim.SimulatePassage(*l.passage, tsr2::SimulationSettingsFrom(l.record, l.month));
    } catch (const tsr2::PilotChartError& e) {
        throw CommandError{e.what()};
    } catch (const std::invalid_argument& e) {
        throw CommandError{std::string("a position of the passage is outside the globe (") + e.what() + ")"};
    }
    if (error.empty()) return;
    std::string text;
    // The simulator's message may separate lines with "\n\r". A '\r' directly after a '\n' is
    // dropped, so "a\n\rb" prints as "a\nb". Other '\r' characters are kept.
    for (std::size_t i = 0; i < error.size(); ++i)
        if (!(error[i] == '\r' && i > 0 && error[i - 1] == '\n')) text += error[i];
    throw CommandError{text};
}

// The passage drawn on the world map, centred on it, at `size` pixels.
QImage PassageMap(const tsr2::PassageData& passage, QSize size, tsr2::MapProjectionKind projection)
{
    // Builds an off-screen map with its own workspace. Prompts are recorded rather than shown, so
    // nothing waits for a user.
    tsr2::MapView view;
    view.resize(size);
    tsr2::RecordingPrompts prompts;
    tsr2::PassageWorkspace ws(&prompts);
    ws.SetProgramFolder(tsr2::ProgramFolder());
    tsr2::MapModes modes(&view, nullptr, &ws, nullptr);
    modes.setColours(tsr2::MapColours{});
    // startUp loads the map data from the program folder. A non-empty message means the map cannot
    // be drawn, and the command ends with it.
    const QString err = modes.startUp(QString::fromStdString(tsr2::ProgramFolder()));
    if (!err.isEmpty()) throw CommandError{err.toStdString()};
    // The workspace takes ownership of a copy, so the caller's passage is not changed.
    ws.AddPassage(std::make_unique<tsr2::PassageData>(passage));
    modes.setProjection(projection);

    // Centre on the middle of the passage's extent; zoom to show all of it with a margin.
    double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
    // The starting extremes are inverted (min 90, max -90), so the first waypoint replaces all
    // four.
    for (const auto& w : passage.Waypoints) {
        minLat = std::min(minLat, w.Lat), maxLat = std::max(maxLat, w.Lat);
        minLon = std::min(minLon, w.Lon), maxLon = std::max(maxLon, w.Lon);
    }
    // With no waypoints the extremes would stay inverted. They are set to 0 instead, which centres
    // on 0,0 and leaves both spans at the five-degree minimum.
    if (passage.Waypoints.empty()) minLat = maxLat = minLon = maxLon = 0;
    const double lat = (minLat + maxLat) / 2, lon = (minLon + maxLon) / 2;
    view.setCentre(lat, lon);
    // The view is altitude x 50.4 / pixels degrees across (one pixel is altitude x tan 50°
    // map units): fit the larger of the two spans with a margin, at least five degrees.
    const double spanLon = std::max(5.0, (maxLon - minLon) * std::cos(lat * M_PI / 180));
    const double spanLat = std::max(5.0, maxLat - minLat);
    const double altitude = 1.4 * 50.4 * std::max(spanLon / size.width(), spanLat / size.height());
    // An altitude above 1000 is passed as 0; otherwise it is scaled by 90000 and rounded to an
    // integer.
    view.setAltitudeValue(altitude > 1000 ? 0 : int(std::lround(altitude * 90000)));
    // Runs after the altitude and projection are set, followed by the grid and detail layers,
    // before the image is rendered.
    modes.updateGraticuleStep();
    modes.setGridShown(true);
    modes.updateDetailLayers();
    return view.renderToImage();
}

// Splits at the first lowercase 'x'. Both sides must be integers from 100 to 8000. So "1600x1100"
// gives {1600, 1100}, while "1600X1100", "1600" and "50x50" are usage errors.
std::pair<int, int> ParseSize(const std::string& text)
{
    const auto x = text.find('x');
    const auto w = x == std::string::npos ? std::nullopt : tsr2::cli::ParseInteger(text.substr(0, x));
    const auto h = x == std::string::npos ? std::nullopt : tsr2::cli::ParseInteger(text.substr(x + 1));
    if (!w || !h || *w < 100 || *h < 100 || *w > 8000 || *h > 8000)
        throw UsageError{"--size must be WxH between 100x100 and 8000x8000, not '" + text + "'"};
    return {int(*w), int(*h)};
}

// Checks every option before anything is read, so a usage mistake fails before the settings,
// passage or chart data are loaded. It then simulates when the kind needs it, gathers the report
// inputs, and streams the report to stdout or to the saver.
int RunReport(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p("tsr2 report KIND PASSAGE.tr2 OUT [--month 1-12] [--format FORMAT] [--json] [--config FILE]",
                           "Builds one printed report of a passage, after simulating it with the user's settings, "
                           "and saves it. KIND is passage-summary, weather, vessel-performance, great-circle, "
                           "vessel-profile or map.");
    p.Positional("KIND", "the report: passage-summary, weather, vessel-performance, great-circle, vessel-profile, map");
    p.Positional("PASSAGE", "passage file (.tr2, or a legacy .psg)");
    p.Positional("OUT", "file to write: .pdf, .htm/.html, .rtf or .txt (plain text); '-' prints the plain text");
    p.Option("month", "M", "pilot chart month 1-12 when the passage has no departure date (default: the \"Month\" setting)");
    p.Option("format", "FORMAT",
             "pdf, html, dhtml, paged-html, paged-dhtml, rtf or txt (default: by OUT's extension); the paged forms "
             "write OUT as an index and OUT_page1, OUT_page2 ... beside it");
    p.Option("size", "WxH", "map report: picture size in pixels", "1600x1100");
    p.Option("projection", "NAME", "map report: spherical, mercator or cartesian", "mercator");
    p.Option("config", "FILE", "settings file (default: $TSR2_CONFIG or ~/.config/Kelpforge/TSR.ini)");
    p.Flag("json", "print what was written as JSON: the report, the form, the files and the pages");
    p.Epilog("Examples:\n"
             "  tsr2 report weather \"Canaries to St Lucia.tr2\" weather.pdf\n"
             "  tsr2 report passage-summary crossing.tr2 summary.htm --format dhtml --month 11\n"
             "  tsr2 report vessel-profile crossing.tr2 -");
    // A false return ends the command with status 0 and builds no report.
    if (!p.Parse(args)) return 0;

    const auto kind = tsr2::ReportKindFromCommandName(p.Arg("KIND"));
    if (!kind)
        throw UsageError{"unknown report '" + p.Arg("KIND") +
                         "': use passage-summary, weather, vessel-performance, great-circle, vessel-profile or map"};
    const std::string outArg = p.Arg("OUT");
    const bool toStdout = outArg == "-";
    std::optional<tsr2::ReportFormat> format;
    if (p.Has("format")) {
        format = tsr2::ReportFormatFromName(p.Get("format"));
        if (!format) throw UsageError{"unknown --format '" + p.Get("format") + "'"};
    } else {
        // Output to '-' is always plain text. Otherwise the extension of OUT decides the format,
        // and an unknown extension needs --format.
        format = toStdout ? tsr2::ReportFormat::Text : tsr2::ReportFormatFromPath(outArg);
        if (!format) throw UsageError{"cannot tell the format of '" + outArg + "': name it .pdf, .htm, .rtf or .txt, or give --format"};
    }
    if (toStdout && *format != tsr2::ReportFormat::Text) throw UsageError{"only the plain text can go to '-'"};
    // --size is parsed for every kind, even though only the map report uses it, so a malformed
    // value fails any report.
    const auto [width, height] = ParseSize(p.Get("size"));
    tsr2::MapProjectionKind projection;
    const std::string proj = p.Get("projection");
    if (proj == "spherical") projection = tsr2::MapProjectionKind::Spherical;
    else if (proj == "mercator") projection = tsr2::MapProjectionKind::Mercator;
    else if (proj == "cartesian") projection = tsr2::MapProjectionKind::Cartesian;
    else throw UsageError{"--projection must be spherical, mercator or cartesian"};

    Loaded l = Load(p);
    const tsr2::cli::OffscreenApplication app;  // ends before the program's static objects
    // The pilot chart reader feeds the simulator through a cell source. The climatology stays
    // owned by `cyclones` until the function returns, so the pointers held by sim and the inputs
    // stay valid.
    tsr2::PilotChartReader reader(tsr2::ProgramPath("Pilot Chart Data/"));
    tsr2::ReaderCellSource source(reader);
    tsr2::PassageSimulator sim(source);
    const auto cyclones = OptionalCyclones();
    sim.SetCycloneClimatology(cyclones.get());
    // Kinds that do not need a simulation skip it. Their inputs then take the points of an
    // unsimulated simulator.
    if (tsr2::ReportNeedsSimulation(*kind)) Simulate(sim, l);

    tsr2::ReportInputs in;
    in.Passage = l.passage.get();
    in.Points = sim.Points();
    in.Cyclones = cyclones.get();
    in.Settings = tsr2::ReportSettingsFrom(l.record, l.month);
    in.Today = tsr2::TodayDate();
    in.ShortDate = tsr2::LocaleShortDate();
    in.ShortDateTime = tsr2::LocaleShortDateTime();
    in.Page = tsr2::LocalePageSetup();
    // The map picture is rendered only for the map kind, after the off-screen application exists.
    if (*kind == tsr2::ReportKind::MapView) in.MapPicture = tsr2::MapPictureFrom(PassageMap(*l.passage, QSize(width, height), projection));
    // The report is written while it is built, part by part (a leg of a leg report),
    // so that a passage of thousands of legs never has its whole report in memory.
    tsr2::ReportDocument doc;
    // Each part is printed as soon as it is built. `first` tells ReportPlainTextPart whether it is
    // writing the opening part.
    if (toStdout) {
        bool first = true;
        doc.StreamParts([&](const tsr2::ReportDocument& part) {
            std::cout << tsr2::EscapeControlCharacters(tsr2::ReportPlainTextPart(part, first), true);
            first = false;
        });
        tsr2::BuildReport(*kind, in, doc);
        // If the builder streamed no parts, the finished document is printed whole, as the first
        // part.
        if (first) std::cout << tsr2::EscapeControlCharacters(tsr2::ReportPlainTextPart(doc, true), true);
        return 0;
    }
    const std::string out = Absolute(outArg);
    tsr2::ReportSaver saver(*format, out);
    // Pages are counted only when --json will report them.
    saver.CountPages(p.Has("json"));
    doc.StreamParts([&](const tsr2::ReportDocument& part) { saver.Part(part); });
    tsr2::BuildReport(*kind, in, doc);
    // Replaces the saver callback with an empty one before Finish, so Part is not called again.
    doc.StreamParts({});
    if (!saver.Finish(doc)) throw CommandError{saver.Error()};
    if (p.Has("json")) {
        const int pages = saver.Pages();
        std::string files = tsr2::cli::JsonString(out);
        // The paged forms list the index file, then one file per page. Three pages give four
        // names: OUT, then PagedFileName(OUT, 1) to PagedFileName(OUT, 3).
        if (*format == tsr2::ReportFormat::PagedHtml || *format == tsr2::ReportFormat::PagedDhtml)
            for (int i = 1; i <= pages; ++i) files += ", " + tsr2::cli::JsonString(tsr2::PagedFileName(out, i));
        std::cout << "{\"report\": " << tsr2::cli::JsonString(tsr2::ReportMenuName(*kind))
                  << ", \"title\": " << tsr2::cli::JsonString(doc.Title())
                  << ", \"format\": " << tsr2::cli::JsonString(tsr2::ReportFormatName(*format))
                  << ", \"pages\": " << pages << ", \"files\": [" << files << "]}\n";
    }
    return 0;
}

// Always simulates, because the workbook rows come from the simulated points. No map is drawn, and
// no off-screen application is created before writing.
int RunWorkbook(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p("tsr2 workbook PASSAGE.tr2 OUT.xlsx [--month 1-12] [--open] [--json] [--config FILE]",
                           "Simulates a passage with the user's settings and writes its workbook: a \"Summary\" "
                           "sheet of the settings, a \"Weather\" sheet and a \"Vessel\" sheet with one row per leg.");
    p.Positional("PASSAGE", "passage file (.tr2, or a legacy .psg)");
    p.Positional("OUT", "workbook file to write (.xlsx)");
    p.Option("month", "M", "pilot chart month 1-12 when the passage has no departure date (default: the \"Month\" setting)");
    p.Flag("open", "open the workbook with the desktop's spreadsheet application afterwards");
    p.Flag("json", "print what was written as JSON: the file, its sheets and the number of legs");
    p.Option("config", "FILE", "settings file (default: $TSR2_CONFIG or ~/.config/Kelpforge/TSR.ini)");
    p.Epilog("Example:\n  tsr2 workbook \"Canaries to St Lucia.tr2\" crossing.xlsx --month 12");
    if (!p.Parse(args)) return 0;

    // Made absolute before loading, so the JSON and the --open link name the full path.
    const std::string out = Absolute(p.Arg("OUT"));
    Loaded l = Load(p);
    tsr2::PilotChartReader reader(tsr2::ProgramPath("Pilot Chart Data/"));
    tsr2::ReaderCellSource source(reader);
    tsr2::PassageSimulator sim(source);
    const auto cyclones = OptionalCyclones();
    sim.SetCycloneClimatology(cyclones.get());
    Simulate(sim, l);
    tsr2::ReportInputs in;
    in.Passage = l.passage.get();
    in.Points = sim.Points();
    in.Cyclones = cyclones.get();
    in.Settings = tsr2::ReportSettingsFrom(l.record, l.month);
    std::string error;
    if (!tsr2::WritePassageWorkbook(in, out, error)) throw CommandError{error};
    // The leg count is worked out again with CutLegs from the simulated points and the profile's
    // fuel rate.
    if (p.Has("json"))
        std::cout << "{\"file\": " << tsr2::cli::JsonString(out)
                  << ", \"sheets\": [\"Summary\", \"Weather\", \"Vessel\"], \"legs\": "
                  << tsr2::CutLegs(in.Points, l.passage->Profile.FuelRate).size() << "}\n";
    if (p.Has("open")) {
        // A GUI application is created only for --open, after the workbook is saved. argc and argv
        // are static because the application keeps references to them for as long as it lives.
        static int argc = 1;
        static char name[] = "tsr2";
        static char* argv[] = {name, nullptr};
        QGuiApplication app(argc, argv);
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(out))))
            throw CommandError{"the workbook was saved to " + out + ", but no application could open it"};
    }
    return 0;
}

// Built at namespace scope, so each command's name, one-line description and run function are
// registered during static initialisation.
tsr2::cli::Registrar regReport{"report", "build a printed report of a passage as PDF, HTML, RTF or text", RunReport};
tsr2::cli::Registrar regWorkbook{"workbook", "write a passage's workbook (.xlsx): summary, weather and vessel sheets",
                                 RunWorkbook};

}  // namespace
