// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "climate/CycloneClimatology.h"

#include "climate/CycloneFile.h"
#include "climate/PilotChart.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace tsr2 {

namespace {

// The header is 32 bytes: this 8-byte mark, eight 16-bit fields and two 32-bit fields (entry
// count, then reserved zero). Each entry that follows is 8 bytes. There is one key for each month
// and cell.
constexpr char kMagic[8] = {'T', 'S', 'R', '2', 'C', 'Y', 'C', 'C'};
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kHeaderSize = 32, kEntrySize = 8;
constexpr std::uint32_t kKeys = 12u * CycloneClimatology::kCells;

constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

}  // namespace

// Months outside 1 to 12 get an empty name instead of indexing past the table.
const char* CycloneMonthName(int month) { return month >= 1 && month <= 12 ? kMonthNames[month - 1] : ""; }

// PilotChartIndex1 is given longitude first and latitude second, the reverse of this method's
// order.
std::size_t CycloneClimatology::CellIndex(double lat, double lon) { return PilotChartIndex1(lon, lat); }

CycloneClimatology::CellCounts CycloneClimatology::CountsAt(int month, std::size_t cell) const
{
    // Out-of-range months or cells give default-constructed counts instead of reading outside
    // cells_.
    if (month < 1 || month > 12 || cell >= kCells) return {};
    // The layout is month-major: month 3, cell 10 is at 2 × kCells + 10.
    return cells_[static_cast<std::size_t>(month - 1) * kCells + cell];
}

double CycloneClimatology::Chance(int month, double lat, double lon) const { return ChanceAt(month, CellIndex(lat, lon)); }

double CycloneClimatology::HurricaneChance(int month, double lat, double lon) const
{
    // The fraction of years with a hurricane-strength pass: 5 such years over a 40-year span give
    // 0.125.
    return CountsAt(month, CellIndex(lat, lon)).HurricaneYears * perYear_;
}

CycloneClimatology::CellCounts CycloneClimatology::Counts(int month, double lat, double lon) const
{
    return CountsAt(month, CellIndex(lat, lon));
}

// ---------------------------------------------------------------------------------

CycloneClimatology CycloneClimatology::Count(const CycloneTracks& tracks, const CyclonePassageRules& rules)
{
    const int years = rules.YearsUsed();
    // At most 64 years, because each key keeps its years as the bits of one 64-bit mask.
    if (years < 1 || years > 64) throw std::invalid_argument("cyclone climatology: 1 to 64 years, not " + std::to_string(years));
    if (!(rules.RadiusNm >= 1 && rules.RadiusNm <= 3000)) throw std::invalid_argument("cyclone climatology: radius out of range");
    if (rules.HurricaneKnots < 1 || rules.HurricaneKnots > 250) throw std::invalid_argument("cyclone climatology: hurricane wind out of range");

    CycloneClimatology c;
    c.radiusNm_ = static_cast<int>(std::lround(rules.RadiusNm));
    c.firstYear_ = rules.FirstYear;
    c.lastYear_ = rules.LastYear;
    c.hurricaneKnots_ = rules.HurricaneKnots;
    // This is a fraction of years. Multiplied by a year count, it gives the chance.
    c.perYear_ = 1.0 / years;

    // Every cell centre as a place, tested with the same rule as a single place.
    std::vector<CyclonePlace> centres;
    // Row R has its centre at latitude −89.5 + R, and column C at longitude −179.5 + C. Cell index
    // R × kColumns + C matches this emplace order.
    centres.reserve(kCells);
    for (int R = 0; R < kRows; ++R)
        for (int C = 0; C < kColumns; ++C) centres.emplace_back(-89.5 + R, -179.5 + C, rules.RadiusNm);

    // Kept for each key (month × cell): the years touched, the years touched at hurricane
    // strength, the last storm counted, and the storm count. lastStorm starts at the maximum so
    // that storm 0 still counts.
    std::vector<std::uint64_t> yearBits(12u * kCells, 0), hurricaneBits(12u * kCells, 0);
    std::vector<std::uint32_t> lastStorm(12u * kCells, std::numeric_limits<std::uint32_t>::max());
    std::vector<std::uint32_t> storms(12u * kCells, 0);
    std::vector<CycloneTrackSample> samples;
    std::vector<double> cosColumn(kColumns);
    // One degree of latitude is 60 NM. The sine of half the angular radius is the haversine bound
    // used for the columns.
    const double reachDeg = rules.RadiusNm / 60.0;
    const double sinHalfRadius = std::sin(reachDeg / 2 * CyclonePlace::kDegree);

    for (std::size_t si = 0; si < tracks.Storms().size(); ++si) {
        tracks.TrackSamples(si, rules, samples);
        for (const CycloneTrackSample& s : samples) {
            int y, m, d, h;
            // The sample's floored hour fixes its calendar year and month. Samples outside the
            // rules' years are dropped.
            CycloneCalendarDate(static_cast<std::int64_t>(std::floor(s.Hours)), y, m, d, h);
            if (y < rules.FirstYear || y > rules.LastYear) continue;
            // Year offset as a bit: first year 1980 and y = 1985 set bit 5.
            const std::uint64_t bit = std::uint64_t{1} << (y - rules.FirstYear);
            const bool hurricane = s.WindKnots >= rules.HurricaneKnots;
            const std::size_t monthBase = static_cast<std::size_t>(m - 1) * kCells;

            // Rows whose centre lies within reach in latitude alone.
            const int r0 = std::max(0, static_cast<int>(std::ceil(s.Lat - reachDeg + 89.5)));
            const int r1 = std::min(kRows - 1, static_cast<int>(std::floor(s.Lat + reachDeg + 89.5)));
            if (r0 > r1) continue;
            // Columns: sin^2(d/2) >= cos(lat1) cos(lat2) sin^2(dlon/2) bounds the longitude
            // difference; near a pole every column.
            const double cosFar = std::cos(std::min(90.0, std::fabs(s.Lat) + reachDeg + 0.5) * CyclonePlace::kDegree);
            const double q = s.CosLat * cosFar;
            int c0 = 0, c1 = kColumns - 1;
            // Near a pole q is tiny, and the bound would blow up, so every column is kept.
            if (q > 1e-6) {
                const double x = sinHalfRadius / std::sqrt(q);
                const double dlon = x >= 1 ? 180.0 : 2 * std::asin(x) / CyclonePlace::kDegree;
                // A half-width of 179° or more is treated as the whole circle.
                if (dlon < 179) {
                    // The range may run below 0 or past the last column. It is wrapped later:
                    // longitude 179.8 with dlon 3 gives 356 to 363, and 363 stands for column 3.
                    c0 = static_cast<int>(std::floor(s.Lon - dlon + 179.5));
                    c1 = static_cast<int>(std::ceil(s.Lon + dlon + 179.5));
                }
            }
            // The longitude-difference cosine depends only on the column, so it is computed once
            // per sample and shared by every row.
            for (int cc = c0; cc <= c1; ++cc) {
                const int C = ((cc % kColumns) + kColumns) % kColumns;
                cosColumn[static_cast<std::size_t>(C)] =
                    std::cos((s.Lon - centres[static_cast<std::size_t>(C)].Lon()) * CyclonePlace::kDegree);
            }
            for (int R = r0; R <= r1; ++R)
                for (int cc = c0; cc <= c1; ++cc) {
                    // Double modulo also wraps negative columns: −2 becomes kColumns − 2.
                    const int C = ((cc % kColumns) + kColumns) % kColumns;
                    const std::size_t cell = static_cast<std::size_t>(R) * kColumns + static_cast<std::size_t>(C);
                    // The exact distance test uses the same rule as a single place, fed the cached
                    // cosine.
                    if (!centres[cell].WithinGivenCos(s, cosColumn[static_cast<std::size_t>(C)])) continue;
                    const std::size_t k = monthBase + cell;
                    yearBits[k] |= bit;
                    if (hurricane) hurricaneBits[k] |= bit;
                    // One storm counts once for each key, however many of its samples fall in that
                    // month and cell.
                    if (lastStorm[k] != si) {
                        lastStorm[k] = static_cast<std::uint32_t>(si);
                        ++storms[k];
                    }
                }
        }
    }
    for (std::size_t k = 0; k < c.cells_.size(); ++k) {
        // Popcount turns the masks into distinct year counts, at most 64, so they fit in a byte.
        // Storms are capped at 0xFFFF to fit 16 bits.
        c.cells_[k].Years = static_cast<std::uint8_t>(std::popcount(yearBits[k]));
        c.cells_[k].HurricaneYears = static_cast<std::uint8_t>(std::popcount(hurricaneBits[k]));
        c.cells_[k].Storms = static_cast<std::uint16_t>(std::min<std::uint32_t>(storms[k], 0xFFFF));
    }
    return c;
}

// ---------------------------------------------------------------------------------

std::vector<unsigned char> CycloneClimatology::Serialise() const
{
    std::uint32_t entries = 0;
    // Only cells with storms are stored, and Parse rejects an entry with zero storms, so the file
    // is sparse.
    for (const CellCounts& e : cells_) entries += e.Storms > 0 ? 1 : 0;
    cyclonefile::Writer w;
    w.bytes.reserve(kHeaderSize + entries * kEntrySize);
    w.Bytes(kMagic, 8);
    w.U16(kVersion);
    w.U16(static_cast<std::uint16_t>(radiusNm_));
    w.U16(static_cast<std::uint16_t>(firstYear_));
    w.U16(static_cast<std::uint16_t>(lastYear_));
    w.U16(static_cast<std::uint16_t>(hurricaneKnots_));
    w.U16(kRows);
    w.U16(kColumns);
    w.U16(kEntrySize);
    w.U32(entries);
    w.U32(0);
    // Entries are written in ascending key order, which Parse requires strictly.
    for (std::uint32_t k = 0; k < cells_.size(); ++k) {
        const CellCounts& e = cells_[k];
        if (e.Storms == 0) continue;
        w.U32(k);
        w.U8(e.Years);
        w.U8(e.HurricaneYears);
        w.U16(e.Storms);
    }
    return std::move(w.bytes);
}

void CycloneClimatology::Save(const std::string& path) const { cyclonefile::WriteFileReplacing(path, Serialise()); }

CycloneClimatology CycloneClimatology::Load(const std::string& path)
{
    const std::vector<unsigned char> bytes = cyclonefile::ReadWholeFile(path, "Tropical cyclone climatology");
    return Parse(bytes.data(), bytes.size(), path);
}

CycloneClimatology CycloneClimatology::Parse(const unsigned char* data, std::size_t size, const std::string& name)
{
    // This builds the error but does not throw it; each caller throws the result.
    auto fail = [&](const std::string& what) {
        return CycloneDataError(CycloneDataError::Kind::DamagedFile, name,
                                "Tropical cyclone climatology \"" + name + "\" is damaged: " + what);
    };
    // The size and mark are checked before the Reader touches any field.
    if (size < kHeaderSize) throw fail(std::to_string(size) + " bytes, too short for its header");
    if (std::memcmp(data, kMagic, 8) != 0) throw fail("not a climatology file (wrong mark at byte 0)");
    cyclonefile::Reader r(data, size);
    r.Skip(8);
    const std::uint16_t version = r.U16(), radius = r.U16(), first = r.U16(), last = r.U16(), hurricane = r.U16(),
                        rows = r.U16(), columns = r.U16(), entrySize = r.U16();
    const std::uint32_t entries = r.U32(), reserved = r.U32();
    if (version != kVersion) throw fail("version " + std::to_string(version) + ", expected 1");
    if (reserved != 0) throw fail("reserved bytes 28-31 are not zero");
    if (rows != kRows || columns != kColumns || entrySize != kEntrySize)
        throw fail("grid " + std::to_string(rows) + " x " + std::to_string(columns) + " or entry size " +
                   std::to_string(entrySize) + ", expected 180 x 360 and 8");
    // These limits mirror the ones Count enforces, plus a first year of at least 1800. A span over
    // 64 years could not come from the bit masks.
    if (radius < 1 || radius > 3000 || hurricane < 1 || hurricane > 250 || first < 1800 || first > last ||
        last - first + 1 > 64)
        throw fail("radius, hurricane wind or years out of range in the header");
    // Computed in 64 bits so that a huge entry count cannot wrap. The file must be exactly header
    // plus entries, with no trailing bytes.
    const std::uint64_t expected = kHeaderSize + std::uint64_t{entries} * kEntrySize;
    if (entries > kKeys || expected != size)
        throw fail(std::to_string(size) + " bytes, expected " + std::to_string(expected) + " for " +
                   std::to_string(entries) + " cells");

    CycloneClimatology c;
    c.radiusNm_ = radius;
    c.firstYear_ = first;
    c.lastYear_ = last;
    c.hurricaneKnots_ = hurricane;
    const int years = last - first + 1;
    c.perYear_ = 1.0 / years;
    std::int64_t previous = -1;
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Byte offset of this entry, used only in the error messages.
        const std::size_t at = kHeaderSize + std::size_t{i} * kEntrySize;
        const std::uint32_t key = r.U32();
        CellCounts e;
        e.Years = r.U8();
        e.HurricaneYears = r.U8();
        e.Storms = r.U16();
        // Keys must strictly increase, which also rules out duplicates. previous starts at −1 so
        // that key 0 passes.
        if (key >= kKeys || static_cast<std::int64_t>(key) <= previous)
            throw fail("cell " + std::to_string(key) + " out of order or past the grid at byte " + std::to_string(at));
        // Every year counted needs at least one storm, and hurricane years are a subset of years.
        // Cells not listed keep default counts.
        if (e.Years > years || e.HurricaneYears > e.Years || e.Storms < e.Years || e.Storms == 0)
            throw fail("counts that cannot be (years " + std::to_string(e.Years) + ", at hurricane strength " +
                       std::to_string(e.HurricaneYears) + ", storms " + std::to_string(e.Storms) + ") at byte " +
                       std::to_string(at));
        previous = key;
        c.cells_[key] = e;
    }
    return c;
}

// ---------------------------------------------------------------------------------

std::string CycloneChanceText(double chance)
{
    // The chance is clamped to 0 to 1 and rounded to a whole percent: 0.126 gives "13 %".
    const long pct = std::lround(std::clamp(chance, 0.0, 1.0) * 100.0);
    return std::to_string(pct) + " %";
}

std::string PassageCycloneRiskText(double risk, const CycloneClimatology& climatology)
{
    if (std::isnan(risk)) return "not known";
    char number[32];
    // Positive risks below 0.05 % would print as 0.0 with "%.1f", so they read "< 0.1" instead. A
    // risk of 0.0234 gives "2.3".
    if (risk > 0 && risk < 0.0005) std::snprintf(number, sizeof number, "< 0.1");
    else std::snprintf(number, sizeof number, "%.1f", 100.0 * std::clamp(risk, 0.0, 1.0));
    return std::string(number) + " % (a tropical cyclone centre within " + std::to_string(climatology.RadiusNm()) +
           " NM while under way, " + std::to_string(climatology.FirstYear()) + "\u2013" +
           std::to_string(climatology.LastYear()) + ")";
}

std::string CycloneReadoutText(const CycloneClimatology& climatology, double lat, double lon, int month)
{
    const double chance = climatology.Chance(month, lat, lon);
    const std::string tail = " within " + std::to_string(climatology.RadiusNm()) + " NM in " + CycloneMonthName(month) +
                             " (" + std::to_string(climatology.FirstYear()) + "\u2013" +
                             std::to_string(climatology.LastYear()) + ")";
    // A cell with no year of record reads "none" instead of a percentage.
    if (climatology.CountsAt(month, CycloneClimatology::CellIndex(lat, lon)).Years == 0)
        return "Tropical cyclones: none" + tail;
    return "Tropical cyclones: " + CycloneChanceText(chance) + " chance" + tail;
}

}  // namespace tsr2
