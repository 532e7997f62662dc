// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the public place lists in data/locations into location records: the World
// Port Index (ports), Natural Earth populated places (cities) and admin-0 label
// points (countries), and the lights lists of OpenStreetMap and NGA Pub. 114
// (lighthouses and light ships).
#pragma once

#include "locations/store/Location.h"

#include <map>
#include <string>
#include <vector>

namespace tsr2::buildlocations {

// One table of a comma-separated file with a header row (RFC 4180 quoting, fields
// may hold line breaks; a leading byte-order mark is dropped).
struct CsvTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    // The column whose header, without case, blanks and dashes, equals `name`'s; -1 when none.
    int Column(const std::string& name) const;
};
// Throws std::runtime_error naming the file when it cannot be read.
CsvTable ReadCsv(const std::string& path);

// Depth in metres as one of the depth classes in feet (0 unknown for no depth).
std::uint8_t DepthClass(double metres);

// What was read and kept from each source.
struct SourceCounts {
    std::map<std::string, int> read, kept;
};

std::vector<Location> PortsFromWorldPortIndex(const CsvTable& wpi, SourceCounts& counts);
std::vector<Location> CitiesFromNaturalEarth(const CsvTable& places, SourceCounts& counts);
std::vector<Location> CountriesFromLabelPoints(const CsvTable& labels, SourceCounts& counts);
// Lighthouses and light ships: OpenStreetMap first, then NGA lights that are not
// already there (same international number, or the same kind within half a mile).
std::vector<Location> LightsFromLists(const CsvTable& osm, const CsvTable& nga, SourceCounts& counts);

// Gives each light without a country the country of the nearest place in `places`
// within `radiusNM` (the lights lists name no country).
void CountriesForLights(std::vector<Location>& lights, const std::vector<Location>& places, double radiusNM);

}  // namespace tsr2::buildlocations
