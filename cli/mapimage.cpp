// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 map-image: draws the world map offscreen into a PNG, JPEG, SVG or BMP file.
#include "map/MapImageExport.h"
#include "map/MapModes.h"
#include "map/MapView.h"
#include "map/PassageLayers.h"
#include "settings/Folders.h"
#include "cli/Command.h"
#include "cli/OffscreenApplication.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"

#include <QElapsedTimer>

#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

using tsr2::cli::CommandError;
using tsr2::cli::UsageError;

// Splits text at the first sep and parses each half as a number: "20,-30" gives {20, -30} and
// "1000x700" gives {1000, 700}. With no separator, or with either half not a number, the usage
// message names the option passed in what.
std::pair<double, double> ParsePair(const std::string& text, const char* what, char sep)
{
    auto pos = text.find(sep);
    if (pos == std::string::npos) throw UsageError{std::string("--") + what + " needs two numbers separated by '" + sep + "'"};
    auto a = tsr2::cli::ParseNumber(text.substr(0, pos));
    auto b = tsr2::cli::ParseNumber(text.substr(pos + 1));
    if (!a || !b) throw UsageError{std::string("--") + what + " needs two numbers, not '" + text + "'"};
    return {*a, *b};
}

// The map's own complaints (a damaged detail tile, an unreadable texture) go to the
// error stream as warnings: the image is still drawn, with the world layer standing in.
class WarningHost : public tsr2::MapHost {
public:
    void warning(const QString& text) override { Say(text); }
    // Errors are reported the same way as warnings, so none of the map's complaints stops the
    // export.
    void error(const QString& text) override { Say(text); }

private:
    // Converts to the local 8-bit encoding for the terminal; every message goes out with the same
    // command prefix.
    static void Say(const QString& text)
    {
        std::fprintf(stderr, "tsr2 map-image: warning: %s\n", text.toLocal8Bit().constData());
    }
};

int RunMapImage(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p("tsr2 map-image OUT.png [options]",
                           "Draws the world map offscreen into an image file: PNG, JPEG, SVG or BMP by the\n"
                           "extension (.png, .jpg/.jpeg, .svg, .bmp) or --format; PNG for any other name.");
    p.Positional("OUT", "image file to write");
    p.Option("projection", "NAME", "spherical, mercator or cartesian", "spherical");
    p.Option("centre", "LAT,LON", "centre of the view in decimal degrees", "20,-30");
    p.Option("altitude", "A", "altitude in nautical miles (0 = whole globe)", "0");
    p.Option("size", "WxH", "image size in pixels", "1000x700");
    p.Option("passage", "FILE.tr2", "draw this passage with its legs");
    p.Option("waypoints", "LAT,LON;LAT,LON...", "draw a passage through these positions");
    p.Option("format", "FMT", "png, jpg, svg or bmp (default: by the extension)", "");
    p.Flag("grid", "draw the graticule and its labels");
    p.Flag("texture", "draw the surface texture");
    p.Flag("timing", "print the time of one full redraw");
    if (!p.Parse(args)) return 0;

    // Only the three lower-case names are accepted, exactly as typed.
    tsr2::MapProjectionKind kind;
    std::string proj = p.Get("projection");
    if (proj == "spherical") kind = tsr2::MapProjectionKind::Spherical;
    else if (proj == "mercator") kind = tsr2::MapProjectionKind::Mercator;
    else if (proj == "cartesian") kind = tsr2::MapProjectionKind::Cartesian;
    else throw UsageError{"--projection must be spherical, mercator or cartesian"};
    auto [lat, lon] = ParsePair(p.Get("centre"), "centre", ',');
    if (lat < -90 || lat > 90 || lon < -180 || lon > 180) throw UsageError{"--centre is off the globe"};
    // Width and height are range-checked as doubles and then truncated by int() when the view is
    // sized, so 1000.7x700 gives an image 1000 pixels wide.
    auto [w, h] = ParsePair(p.Get("size"), "size", 'x');
    if (w < 50 || h < 50 || w > 8000 || h > 8000) throw UsageError{"--size must be between 50x50 and 8000x8000"};
    const QString outName = QString::fromStdString(p.Arg("OUT"));
    // The format comes from OUT's extension; --format overrides it by passing the dummy name "x."
    // plus its value through the same lookup, so --format jpg is read as x.jpg. An unrecognised
    // extension on OUT leaves format empty, and PNG is chosen when saving.
    std::optional<tsr2::MapImageFormat> format = tsr2::MapImageFormatOfFile(outName);
    if (!p.Get("format").empty()) {
        format = tsr2::MapImageFormatOfFile(QStringLiteral("x.") + QString::fromStdString(p.Get("format")));
        if (!format) throw UsageError{"--format must be png, jpg, svg or bmp"};
    }
    double altitude = p.GetDouble("altitude");
    if (altitude < 0 || altitude > 1000) throw UsageError{"--altitude must be between 0 and 1000"};

    // Created before the view and kept until return, so every map object below is built and drawn
    // while it exists.
    const tsr2::cli::OffscreenApplication app;

    tsr2::MapView view;
    view.resize(int(w), int(h));
    // Messages from reading the passage are recorded rather than shown, then printed to the error
    // stream after the image is written.
    tsr2::RecordingPrompts prompts;
    tsr2::PassageWorkspace ws(&prompts);
    ws.SetProgramFolder(tsr2::ProgramFolder());
    WarningHost host;
    tsr2::MapModes modes(&view, nullptr, &ws, &host);
    modes.setColours(tsr2::MapColours{});
    // startUp returns an error text; any non-empty text ends the command before anything is drawn.
    QString err = modes.startUp(QString::fromStdString(tsr2::ProgramFolder()));
    if (!err.isEmpty()) throw CommandError{err.toStdString()};

    if (p.Has("passage")) {
        std::string error;
        auto passage = tsr2::ReadPassageFile(p.Get("passage"), error, &prompts, tsr2::ProgramFolder(), 0);
        // An empty reason or the missing-file message is replaced by one naming the path as given.
        if (!passage)
            throw CommandError{error.empty() || error == tsr2::msg::FileDoesNotExist
                                   ? "cannot read the passage " + p.Get("passage") + ": the file does not exist"
                                   : error};
        ws.AddPassage(std::move(passage));
    }
    if (p.Has("waypoints")) {
        std::stringstream in(p.Get("waypoints"));
        std::string item;
        // Without --passage an empty passage is created first, so the positions have a passage to
        // join.
        if (ws.PassageCount() == 0) ws.NewPassage();
        // Items are split on ';' and each is a LAT,LON pair, e.g. "50,-5;45,-10"; the first item
        // off the globe stops the command.
        while (std::getline(in, item, ';')) {
            auto [wlat, wlon] = ParsePair(item, "waypoints", ',');
            if (wlat < -90 || wlat > 90 || wlon < -180 || wlon > 180) throw UsageError{"--waypoints: position off the globe"};
            ws.AddWaypoint(wlat, wlon, true, {});
        }
    }
    modes.setProjection(kind);
    view.setCentre(lat, lon);
    // Zero is passed through unchanged; any other altitude is scaled by 90000 and rounded, so 2.5
    // NM becomes 225000.
    if (altitude == 0) view.setAltitudeValue(0);
    else view.setAltitudeValue(int(std::lround(altitude * 90000)));
    // The graticule step and detail layers are updated only after projection, centre and altitude
    // are set, so they see the final view.
    modes.updateGraticuleStep();
    if (p.Has("grid")) modes.setGridShown(true);
    if (p.Has("texture")) modes.setTextureShown(true);
    modes.updateDetailLayers();

    QElapsedTimer t;
    t.start();
    // The first render is timed on its own, before the file is saved.
    view.renderToImage();
    double ms = t.nsecsElapsed() / 1e6;
    // Written through a temporary file: a failure leaves an earlier image as it was.
    const QString error = tsr2::SaveMapImageFile(view, p.Arg("OUT"), format.value_or(tsr2::MapImageFormat::Png));
    if (!error.isEmpty()) throw CommandError{"cannot write " + p.Arg("OUT") + ": " + error.toStdString()};
    if (p.Has("timing")) {
        std::printf("first redraw %.1f ms (land %.1f ms), altitude %.3f NM, %d detail tiles\n", ms,
                    view.lastBaseMilliseconds(), view.altitudeNM(), modes.loadedTileCount());
        // Twenty more renders alternate the centre latitude by -0.01 (even i) and +0.01 (odd i),
        // so the centre is back at its start after the last one; the saved file is not touched.
        const int n = 20;
        t.restart();
        for (int i = 0; i < n; ++i) {
            view.setCentre(view.centreLatitude() + (i % 2 ? 0.01 : -0.01), view.centreLongitude());
            view.renderToImage();
        }
        // nsecsElapsed / 1e6 gives milliseconds, divided by n for the mean per render.
        std::printf("full redraw after a pan: %.2f ms average over %d\n", t.nsecsElapsed() / 1e6 / n, n);
    }
    for (const auto& e : prompts.entries) std::fprintf(stderr, "%s\n", e.text.c_str());
    return 0;
}

// Registers RunMapImage under the name map-image during static initialisation.
tsr2::cli::Registrar reg{"map-image", "draw the world map into an image file (offscreen)", RunMapImage};

}  // namespace
