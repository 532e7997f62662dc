// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2_buildlocations SOURCE_DIR OUTPUT_FILE
// Writes the shipped locations database from the public sources in SOURCE_DIR
// (data/locations): ports first, then cities, lights and countries, and prints how
// many records of each type it holds.
#include "locations/store/LocationFile.h"
#include "tools/locations/LocationSources.h"

#include <array>
#include <cstdio>
#include <exception>
#include <string>

// Builds the shipped locations file from four CSV sources under SOURCE_DIR and then prints a
// summary. Records are gathered into one vector in a fixed order: World Port Index ports, Natural
// Earth cities, lights from the OpenStreetMap and NGA lists, then country label points.
// SaveLocations writes them in that order. Any exception, such as an unreadable file or a missing
// column, ends the run with exit code 1, and so does a failed save. Wrong arguments give exit code
// 2.
int main(int argc, char** argv)
{
    using namespace tsr2::buildlocations;
    if (argc != 3) {
        std::fprintf(stderr, "usage: tsr2_buildlocations SOURCE_DIR OUTPUT_FILE\n");
        return 2;
    }
    const std::string src = std::string(argv[1]) + "/";
    try {
        SourceCounts counts;
        std::vector<tsr2::Location> all = PortsFromWorldPortIndex(ReadCsv(src + "wpi/UpdatedPub150.csv"), counts);
        auto add = [&all](std::vector<tsr2::Location> more) {
            all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        };
        add(CitiesFromNaturalEarth(ReadCsv(src + "cities/ne_10m_populated_places_simple.csv"), counts));
        std::vector<tsr2::Location> lights = LightsFromLists(
            ReadCsv(src + "lights/osm_lights_2017.csv"), ReadCsv(src + "lights/nga_pub114_partial_2022.csv"), counts);
        // Each light takes the country of the nearest port or city within 60 nautical miles. This
        // runs while `all` holds only ports and cities, so the country label points added
        // afterwards are never candidates.
        CountriesForLights(lights, all, 60);  // ports and cities
        add(std::move(lights));
        add(CountriesFromLabelPoints(ReadCsv(src + "country_labels/country_label_points_primary.csv"), counts));
        std::string error;
        if (!tsr2::SaveLocations(argv[2], all, error)) {
            std::fprintf(stderr, "tsr2_buildlocations: %s\n", error.c_str());
            return 1;
        }
        // Holds a count per location type for the summary. Each record's WPType must be below
        // kLocationTypeCount, because it indexes this array.
        std::array<int, tsr2::kLocationTypeCount> perType{};
        int shown = 0;
        for (const auto& l : all) {
            ++perType[l.WPType];
            shown += l.Display_Flag;
        }
        for (const auto& [source, n] : counts.read)
            std::printf("%-36s %6d read, %6d kept\n", source.c_str(), n, counts.kept[source]);
        for (int t = 0; t < tsr2::kLocationTypeCount; ++t)
            if (perType[std::size_t(t)]) std::printf("%-36s %6d\n", tsr2::LocationTypePlural(t), perType[std::size_t(t)]);
        std::printf("%zu locations (%d drawn on the map), %zu bytes\n", all.size(), shown,
                    all.size() * tsr2::kLocationRecordSize);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tsr2_buildlocations: %s\n", e.what());
        return 1;
    }
    return 0;
}
