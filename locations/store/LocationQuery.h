// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Questions asked of a loaded locations list: by name and by distance. Only sound
// records (a position on the globe, a known type) are answered.
#pragma once

#include "locations/store/Location.h"

#include <string>
#include <vector>

namespace tsr2 {

// Indices of the records whose name or country holds `text`, compared without
// regard to case (Latin-1), in file order.
std::vector<std::size_t> FindLocations(const std::vector<Location>& records, const std::string& latin1Text);

struct NearbyLocation {
    std::size_t index = 0;
    double distanceNM = 0;  // great-circle distance
    double bearing = 0;     // initial true course from the given position, degrees
};

// Records within `radiusNM` of (lat, lon), nearest first (ties in file order).
std::vector<NearbyLocation> NearLocations(const std::vector<Location>& records, double lat, double lon,
                                          double radiusNM);

// The population a record's notes give ("... Population 1234567 ..."), 0 when none.
long long LocationPopulation(const Location& record);

// Which label the map keeps where labels would cover each other: the higher rank.
// Larger ports first, then more populous places, then by type in list order.
double LocationLabelRank(const Location& record);

}  // namespace tsr2
