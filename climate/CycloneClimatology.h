// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Tropical cyclone climatology: for each 1-degree cell and month, the chance in a year
// that a tropical cyclone centre passes within 150 NM of the cell's centre during that
// month, the same at hurricane strength, and the number of storms behind it. Counted
// from the best tracks of 1968-2011 (CycloneTracks.h); the program reads it from
// "<program folder>/Tropical Cyclones/climatology.bin" (tools/cyclones builds it).
//
// The chance is the share of the years in which at least one storm passed: with 44
// years, 11 years out of 44 read 25 %. It is a chance per year, never above 100 %.
#pragma once

#include "climate/CycloneTracks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tsr2 {

class CycloneClimatology {
public:
    // The grid of the 1-degree pilot charts: rows from 90 S, columns from 180 W.
    static constexpr int kRows = 180, kColumns = 360, kCells = kRows * kColumns;

    struct CellCounts {
        std::uint8_t Years = 0;           // years with a passage in the month
        std::uint8_t HurricaneYears = 0;  // years with a passage at hurricane strength
        std::uint16_t Storms = 0;         // distinct storms that passed, all years together
    };

    // Reads and checks the whole file. Throws CycloneDataError (missing, or damaged with
    // what and where); never returns a partly read climatology.
    static CycloneClimatology Load(const std::string& path);
    static CycloneClimatology Parse(const unsigned char* data, std::size_t size, const std::string& name);

    // Counts the climatology from the tracks (the builder's work). Throws
    // std::invalid_argument for rules it cannot store (more than 64 years, a radius
    // beyond 3,000 NM).
    static CycloneClimatology Count(const CycloneTracks& tracks, const CyclonePassageRules& rules);

    std::vector<unsigned char> Serialise() const;
    void Save(const std::string& path) const;  // temporary file + rename

    // The cell of a position (longitudes of any turn; latitude 90 and longitude 180 go
    // into the last row and column). Throws std::invalid_argument for a latitude
    // beyond +-90 or a value that is not finite.
    static std::size_t CellIndex(double lat, double lon);

    // The chance 0..1 for a month 1..12 and a position; 0 for any other month.
    // Throws like CellIndex.
    double Chance(int month, double lat, double lon) const;
    double HurricaneChance(int month, double lat, double lon) const;
    CellCounts Counts(int month, double lat, double lon) const;

    // The same by cell index, without the position checks: for callers that look up
    // many cells (the simulation, the route finder, the thematic map). 0 for a month
    // outside 1..12 or an index past the grid.
    double ChanceAt(int month, std::size_t cell) const
    {
        if (month < 1 || month > 12 || cell >= kCells) return 0.0;
        return cells_[static_cast<std::size_t>(month - 1) * kCells + cell].Years * perYear_;
    }
    CellCounts CountsAt(int month, std::size_t cell) const;

    int RadiusNm() const { return radiusNm_; }
    int FirstYear() const { return firstYear_; }
    int LastYear() const { return lastYear_; }
    int YearsUsed() const { return lastYear_ - firstYear_ + 1; }
    int HurricaneKnots() const { return hurricaneKnots_; }

private:
    int radiusNm_ = 150, firstYear_ = 1968, lastYear_ = 2011, hurricaneKnots_ = 64;
    double perYear_ = 1.0 / 44;
    std::vector<CellCounts> cells_ = std::vector<CellCounts>(12u * kCells);  // month-major
};

// "12 %" for a chance 0..1 (whole percent).
std::string CycloneChanceText(double chance);

// The read-out line of a position and month (1..12):
// "Tropical cyclones: 12 % chance within 150 NM in September (1968–2011)", or
// "Tropical cyclones: none within 150 NM in September (1968–2011)". Throws like CellIndex.
std::string CycloneReadoutText(const CycloneClimatology& climatology, double lat, double lon, int month);

// The risk of a passage (0..1, NaN when not known) as the reports say it:
// "0.2 % (a tropical cyclone centre within 150 NM while under way, 1968–2011)".
std::string PassageCycloneRiskText(double risk, const CycloneClimatology& climatology);

// The month's English name, "" outside 1..12.
const char* CycloneMonthName(int month);

}  // namespace tsr2
