// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Routes from GPX files written by chart plotters, phone apps and other planners:
// a route (rte/rtept) becomes a passage; a file without routes gives its track
// (thinned to a number of points a passage can be planned with) or its waypoints in
// file order. Point names and descriptions go into the notes.
#pragma once

#include "passage/PassageRecords.h"

#include <QByteArray>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tsr2 {

class PassageWorkspace;

inline constexpr const char* GpxImportDialogTitle = "Import GPX File";
inline constexpr const char* GpxImportFileFilter = "GPX Files (*.gpx)|*.GPX";
// Larger files are refused before they are read: a route for planning is far smaller.
inline constexpr std::size_t MaxGpxFileBytes = 64u * 1024u * 1024u;
// A track is thinned until it has at most this many points.
inline constexpr std::size_t MaxTrackPoints = 250;

struct GpxPoint {
    double lat = 0, lon = 0;
    std::string name, desc;  // UTF-8
};

// One route, one track (its segments joined) or the file's waypoints.
struct GpxPointList {
    enum class Kind { Route, Track, Waypoints } kind = Kind::Route;
    std::string name, desc;
    std::vector<GpxPoint> points;
};

struct GpxContent {
    std::vector<GpxPointList> routes;
    std::vector<GpxPointList> tracks;
    GpxPointList waypoints{GpxPointList::Kind::Waypoints, {}, {}, {}};
};

// Parses a GPX document (1.0 or 1.1; elements are matched by their local names).
// "" on success, else the reason (not XML, not GPX, bad coordinates, no points).
std::string ParseGpx(const QByteArray& bytes, GpxContent& content);

// Reads and parses a file; the error names the file.
std::string ReadGpxFile(const std::string& path, GpxContent& content);

// What the file offers for import, in choice order: its routes; without routes its
// tracks; without either its waypoints as one list.
std::vector<const GpxPointList*> GpxImportChoices(const GpxContent& content);

// A caption for the choice list: "Route 1: Name (12 points)".
std::string GpxChoiceCaption(const GpxPointList& list, int index);

// Keeps the points that shape a track: the ends, then one at a time the point that lies
// farthest off the great circles between the points kept so far (Douglas-Peucker), until
// `maxPoints` are kept or no point lies more than about 20 metres (0.01 NM) off. Every
// point of the track then lies within `*withinNm` NM of the route through the points
// kept (the distance of the farthest point dropped).
std::vector<GpxPoint> ThinTrack(const std::vector<GpxPoint>& points, std::size_t maxPoints = MaxTrackPoints,
                                double* withinNm = nullptr);

// The passage records of one list (tracks thinned): waypoints numbered 1, 2, 3 ...,
// notes "name - desc" in Windows-1252 (a name that is only a number, as our own
// export writes, is left out). `withinNm` as for ThinTrack.
std::vector<PassagePoint> GpxListToRecords(const GpxPointList& list, double* withinNm = nullptr);

// "route" or "routes", "track" or "tracks", "waypoint list" or "waypoint lists".
std::string GpxListNoun(const GpxPointList& list, bool plural);

// Picks one of several choices: given the captions, returns the 0-based index or
// nullopt for cancel.
using GpxChooser = std::function<std::optional<int>(const std::vector<std::string>& captions)>;

// The import: reads the file, picks the list (`choice` 0-based when given, else the
// chooser when there is more than one, else the only one), and opens a new passage
// with it (description = the list's name and description). "" on success; "cancel"
// is returned as the empty `*cancelled` flag. On error the workspace is unchanged.
// `notice` receives what the user should know of a track that was thinned: "The
// track's 3000 points were thinned to 250, all within 0.05 NM of the route."
std::string ImportGpxFile(PassageWorkspace& workspace, const std::string& path, std::optional<int> choice,
                          const GpxChooser& chooser = {}, bool* cancelled = nullptr, std::string* notice = nullptr);

}  // namespace tsr2
