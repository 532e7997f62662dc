// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/LandPolygons.h"

#include "map/MapLayerFile.h"
#include "settings/Folders.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace tsr2 {

// Reads every file in the folder whose name starts with "quad" and ends in ".lyr", and turns the
// polygons of each file's last level into rings in degrees. A tile that throws MapLayerError adds
// its message to warnings, and the other tiles still load.
LandIndex LoadLandIndex(const std::string& mapsFolder, std::string* warnings)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> tiles;
    std::error_code ec;
    // The error_code overloads end the walk at the first failure instead of throwing, and any
    // tiles already listed are still read.
    for (fs::directory_iterator it(mapsFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("quad", 0) == 0 && it->path().extension() == ".lyr") tiles.push_back(it->path());
    }
    if (ec && warnings) *warnings += "Cannot read the map folder \"" + mapsFolder + "\": " + ec.message() + "\n";
    // Sorting by path makes the order of the polygons independent of the order the directory is
    // listed in.
    std::sort(tiles.begin(), tiles.end());
    std::vector<LandPolygon> polygons;
    for (const auto& path : tiles) {
        try {
            const MapLayerData layer = ReadMapLayerFile(path.string());
            if (layer.levels.empty()) continue;
            // Only the last level is taken, which the header names as the most detailed one.
            for (const MapPolygon& mp : layer.levels.back().polygons) {
                LandPolygon p;
                for (const MapRing& r : mp.rings) {
                    std::vector<double> ring(r.xy.size());
                    // Each value of xy is converted on its own, so the ring in degrees keeps the
                    // same flat layout of alternating coordinates.
                    for (std::size_t i = 0; i < r.xy.size(); ++i) ring[i] = DegreesFromMapUnits(r.xy[i]);
                    p.rings.push_back(std::move(ring));
                }
                polygons.push_back(std::move(p));
            }
        } catch (const MapLayerError& e) {
            if (warnings) *warnings += std::string(e.what()) + "\n";
        }
    }
    if (tiles.empty() && warnings) *warnings += "No detail map tiles (quad*.lyr) in \"" + mapsFolder + "\"\n";
    return LandIndex(std::move(polygons));
}

std::shared_ptr<const LandIndex> ProgramLandIndex()
{
    static std::mutex mutex;
    static std::shared_ptr<const LandIndex> index;
    std::lock_guard lock(mutex);
    // The index is built once under the mutex: callers arriving together wait and share one index.
    // No warnings are collected on this path.
    if (!index) index = std::make_shared<const LandIndex>(LoadLandIndex(ProgramPath("Maps/")));
    return index;
}

}  // namespace tsr2
