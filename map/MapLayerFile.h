// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Polygon layer files of the map ("Maps/*.lyr"): reading and writing.
// The format is described in tools/maplayers/LAYERS.md. Plain C++ so that the
// build-time layer builder shares it with the program.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tsr2 {

// Map units: 1/5,400,000 degree (90,000 per arc minute, 1,500 per arc second).
constexpr double kMapUnitsPerDegree = 5400000.0;

// Decimal degrees to map units: whole degrees (mod 360), minutes and seconds
// truncated toward zero, the rest of the second rounded to 1/1500 s, halves to even.
std::int32_t MapUnitsFromDegrees(double degrees);
inline double DegreesFromMapUnits(std::int32_t units) { return units / kMapUnitsPerDegree; }

struct MapRing {
    // Points as longitude, latitude pairs in map units; the ring closes on itself
    // (the last point is not repeated).
    std::vector<std::int32_t> xy;
    // One flag per segment i (point i to point i+1, the last to the first): 1 when
    // the segment is a cut (tile edge, date line, pole) rather than a coast, so it
    // is filled but never stroked.
    std::vector<std::uint8_t> cut;
    std::size_t size() const { return xy.size() / 2; }
};

struct MapPolygon {
    std::vector<MapRing> rings;  // first the outer ring, then holes
    std::int32_t west = 0, south = 0, east = 0, north = 0;  // bounding box, map units
    std::int32_t id = 0;  // free number (the cell index in the thematic layer)
};

// One level of detail: used while the view shows at least minPixelsPerDegree.
struct MapLayerLevel {
    float minPixelsPerDegree = 0;
    std::vector<MapPolygon> polygons;
};

struct MapLayerData {
    std::string name;
    std::vector<MapLayerLevel> levels;  // ascending minPixelsPerDegree
    std::size_t pointCount() const;
};

struct MapLayerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a layer file; throws MapLayerError with a readable message for a missing,
// truncated or otherwise damaged file. Never allocates more than the file's size warrants.
MapLayerData ReadMapLayerFile(const std::string& path);
MapLayerData ParseMapLayer(const std::vector<std::uint8_t>& bytes, const std::string& what);

// Writes through a temporary file in the same folder and a rename; throws MapLayerError.
void WriteMapLayerFile(const std::string& path, const MapLayerData& layer);
std::vector<std::uint8_t> SerializeMapLayer(const MapLayerData& layer);

// Recomputes a polygon's bounding box from its rings.
void UpdateBounds(MapPolygon& polygon);

}  // namespace tsr2
