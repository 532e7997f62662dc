// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "climate/CycloneTracks.h"

#include "climate/CycloneFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tsr2 {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

constexpr char kTracksMagic[8] = {'T', 'S', 'R', '2', 'C', 'Y', 'T', 'K'};
constexpr std::uint16_t kTracksVersion = 1;
constexpr std::size_t kHeaderSize = 32, kStormSize = 12, kPointSize = 12;

constexpr const char* kBasinCodes[kCycloneBasinCount] = {"atl", "epa", "wpa", "nio", "she", "spa"};
constexpr const char* kBasinNames[kCycloneBasinCount] = {"North Atlantic", "Eastern North Pacific",
                                                         "Western North Pacific", "North Indian Ocean",
                                                         "South Indian Ocean and Australia", "South Pacific"};

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

double NormaliseLon(double lon)
{
    if (lon >= 180.0) lon -= 360.0;
    if (lon < -180.0) lon += 360.0;
    return lon;
}

bool PointValuesValid(const CycloneTrackPoint& p)
{
    return p.Lat10 >= -900 && p.Lat10 <= 900 && p.Lon10 >= -1800 && p.Lon10 < 1800 && IsKnownCycloneState(p.State) &&
           p.WindKnots <= 250 && (p.PressureHpa == 0 || (p.PressureHpa >= 800 && p.PressureHpa <= 1100));
}

std::string Damaged(const std::string& name, const std::string& what)
{
    return "Tropical cyclone track file \"" + name + "\" is damaged: " + what;
}

}  // namespace

const char* CycloneBasinCode(CycloneBasin basin)
{
    const auto i = static_cast<unsigned>(basin);
    return i < kCycloneBasinCount ? kBasinCodes[i] : "?";
}

const char* CycloneBasinName(CycloneBasin basin)
{
    const auto i = static_cast<unsigned>(basin);
    return i < kCycloneBasinCount ? kBasinNames[i] : "?";
}

bool ParseCycloneBasin(std::string_view text, CycloneBasin& out)
{
    if (text.size() != 3) return false;
    for (int i = 0; i < kCycloneBasinCount; ++i) {
        bool same = true;
        for (int k = 0; k < 3; ++k)
            same = same && std::tolower(static_cast<unsigned char>(text[static_cast<std::size_t>(k)])) == kBasinCodes[i][k];
        if (same) {
            out = static_cast<CycloneBasin>(i);
            return true;
        }
    }
    return false;
}

bool IsKnownCycloneState(char state)
{
    return std::strchr("*SELWDX", state) != nullptr && state != '\0';
}

void CycloneCalendarDate(std::int64_t hours, int& year, int& month, int& day, int& hour)
{
    const std::int64_t days = FloorDiv(hours, 24);
    hour = static_cast<int>(hours - days * 24);
    CivilFromDays(days, year, month, day);
}

std::int64_t CycloneHours(int year, int month, int day, int hour)
{
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 24 + hour;
}

std::string CycloneTimeText(std::int64_t hours)
{
    int y, m, d, h;
    CycloneCalendarDate(hours, y, m, d, h);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02dZ", y, m, d, h);
    return buf;
}

double CycloneDistanceNm(double lat1, double lon1, double lat2, double lon2)
{
    const double p1 = lat1 * kDeg, p2 = lat2 * kDeg;
    const double dp = p2 - p1, dl = (lon2 - lon1) * kDeg;
    const double a = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2 * std::asin(std::min(1.0, std::sqrt(a))) / kDeg * 60.0;
}

CyclonePlace::CyclonePlace(double lat, double lon, double radiusNm)
    : lat_(lat), lon_(lon), sinLat_(std::sin(lat * kDeg)), cosLat_(std::cos(lat * kDeg)),
      cosRadius_(std::cos(radiusNm / 60.0 * kDeg))
{
}


// ---------------------------------------------------------------------------------

std::span<const CycloneTrackPoint> CycloneTracks::StormPoints(std::size_t storm) const
{
    if (storm >= storms_.size()) return {};
    const CycloneStorm& s = storms_[storm];
    return std::span<const CycloneTrackPoint>(points_).subspan(s.FirstPoint, s.PointCount);
}

void CycloneTracks::SetYears(int firstYear, int lastYear)
{
    if (firstYear < 1800 || lastYear > 2200 || firstYear > lastYear)
        throw std::invalid_argument("cyclone tracks: years " + std::to_string(firstYear) + "-" + std::to_string(lastYear));
    firstYear_ = firstYear;
    lastYear_ = lastYear;
}

void CycloneTracks::AddStorm(CycloneBasin basin, int year, int number, std::span<const CycloneTrackPoint> points)
{
    if (points.empty() || points.size() > 0xFFFF) throw std::invalid_argument("cyclone track: empty or too long");
    if (static_cast<unsigned>(basin) >= kCycloneBasinCount) throw std::invalid_argument("cyclone track: no such basin");
    if (year < 1800 || year > 2200 || number < 1 || number > 0xFFFF)
        throw std::invalid_argument("cyclone track: year or number out of range");
    if (points_.size() + points.size() > 0xFFFFFFFFu) throw std::invalid_argument("cyclone tracks: too many points");
    std::uint8_t peak = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!PointValuesValid(points[i])) throw std::invalid_argument("cyclone track: a point out of range");
        if (i > 0 && points[i].Hours < points[i - 1].Hours)
            throw std::invalid_argument("cyclone track: points out of time order");
        peak = std::max(peak, points[i].WindKnots);
    }
    CycloneStorm s;
    s.FirstPoint = static_cast<std::uint32_t>(points_.size());
    s.PointCount = static_cast<std::uint16_t>(points.size());
    s.Year = static_cast<std::uint16_t>(year);
    s.Basin = basin;
    s.PeakWindKnots = peak;
    s.Number = static_cast<std::uint16_t>(number);
    storms_.push_back(s);
    points_.insert(points_.end(), points.begin(), points.end());
}

std::vector<unsigned char> CycloneTracks::Serialise() const
{
    cyclonefile::Writer w;
    w.Bytes(kTracksMagic, 8);
    w.U16(kTracksVersion);
    w.U16(kCycloneBasinCount);
    w.U16(static_cast<std::uint16_t>(firstYear_));
    w.U16(static_cast<std::uint16_t>(lastYear_));
    w.U32(static_cast<std::uint32_t>(storms_.size()));
    w.U32(static_cast<std::uint32_t>(points_.size()));
    w.U16(kStormSize);
    w.U16(kPointSize);
    w.U32(0);
    for (const CycloneStorm& s : storms_) {
        w.U32(s.FirstPoint);
        w.U16(s.PointCount);
        w.U16(s.Year);
        w.U8(static_cast<std::uint8_t>(s.Basin));
        w.U8(s.PeakWindKnots);
        w.U16(s.Number);
    }
    for (const CycloneTrackPoint& p : points_) {
        w.U32(static_cast<std::uint32_t>(p.Hours));
        w.U16(static_cast<std::uint16_t>(p.Lat10));
        w.U16(static_cast<std::uint16_t>(p.Lon10));
        w.U8(p.WindKnots);
        w.U8(static_cast<std::uint8_t>(p.State));
        w.U16(p.PressureHpa);
    }
    return std::move(w.bytes);
}

void CycloneTracks::Save(const std::string& path) const { cyclonefile::WriteFileReplacing(path, Serialise()); }

CycloneTracks CycloneTracks::Load(const std::string& path)
{
    const std::vector<unsigned char> bytes = cyclonefile::ReadWholeFile(path, "Tropical cyclone track file");
    return Parse(bytes.data(), bytes.size(), path);
}

CycloneTracks CycloneTracks::Parse(const unsigned char* data, std::size_t size, const std::string& name)
{
    auto fail = [&](const std::string& what) -> CycloneDataError {
        return CycloneDataError(CycloneDataError::Kind::DamagedFile, name, Damaged(name, what));
    };
    if (size < kHeaderSize) throw fail(std::to_string(size) + " bytes, too short for its header");
    if (std::memcmp(data, kTracksMagic, 8) != 0) throw fail("not a track file (wrong mark at byte 0)");
    cyclonefile::Reader r(data, size);
    r.Skip(8);
    const std::uint16_t version = r.U16(), basins = r.U16(), first = r.U16(), last = r.U16();
    const std::uint32_t stormCount = r.U32(), pointCount = r.U32();
    const std::uint16_t stormSize = r.U16(), pointSize = r.U16();
    const std::uint32_t reserved = r.U32();
    if (version != kTracksVersion) throw fail("version " + std::to_string(version) + ", expected 1");
    if (reserved != 0) throw fail("reserved bytes 28-31 are not zero");
    if (basins != kCycloneBasinCount || stormSize != kStormSize || pointSize != kPointSize)
        throw fail("unexpected basin count or record sizes in the header");
    if (first < 1800 || last > 2200 || first > last)
        throw fail("years " + std::to_string(first) + "-" + std::to_string(last) + " in the header");
    const std::uint64_t expected = kHeaderSize + std::uint64_t{stormCount} * kStormSize + std::uint64_t{pointCount} * kPointSize;
    if (expected != size)
        throw fail(std::to_string(size) + " bytes, expected " + std::to_string(expected) + " for " +
                   std::to_string(stormCount) + " storms and " + std::to_string(pointCount) + " points");

    CycloneTracks t;
    t.firstYear_ = first;
    t.lastYear_ = last;
    t.storms_.resize(stormCount);
    t.points_.resize(pointCount);
    for (CycloneStorm& s : t.storms_) {
        s.FirstPoint = r.U32();
        s.PointCount = r.U16();
        s.Year = r.U16();
        const std::uint8_t basin = r.U8();
        s.PeakWindKnots = r.U8();
        s.Number = r.U16();
        if (basin >= kCycloneBasinCount) throw fail("basin " + std::to_string(basin) + " at byte " + std::to_string(r.Offset() - 4));
        s.Basin = static_cast<CycloneBasin>(basin);
    }
    for (CycloneTrackPoint& p : t.points_) {
        p.Hours = static_cast<std::int32_t>(r.U32());
        p.Lat10 = static_cast<std::int16_t>(r.U16());
        p.Lon10 = static_cast<std::int16_t>(r.U16());
        p.WindKnots = r.U8();
        p.State = static_cast<char>(r.U8());
        p.PressureHpa = r.U16();
    }

    // The storms must share out the points in order, each in time order and in its year.
    const std::int64_t earliest = CycloneHours(first, 1, 1, 0), latest = CycloneHours(last + 2, 1, 1, 0);
    std::uint64_t next = 0;
    for (std::size_t i = 0; i < t.storms_.size(); ++i) {
        const CycloneStorm& s = t.storms_[i];
        const std::string which = "storm " + std::to_string(i + 1);
        if (s.FirstPoint != next || s.PointCount == 0 || next + s.PointCount > pointCount)
            throw fail(which + " does not continue the points where the one before ends");
        if (s.Year < first || s.Year > last || s.Number == 0) throw fail(which + " has year " + std::to_string(s.Year) + " or number 0");
        next += s.PointCount;
        std::uint8_t peak = 0;
        for (std::uint32_t k = s.FirstPoint; k < s.FirstPoint + s.PointCount; ++k) {
            const CycloneTrackPoint& p = t.points_[k];
            const std::size_t at = kHeaderSize + std::size_t{stormCount} * kStormSize + std::size_t{k} * kPointSize;
            if (!PointValuesValid(p)) throw fail("point " + std::to_string(k + 1) + " out of range at byte " + std::to_string(at));
            if (p.Hours < earliest || p.Hours >= latest || (k > s.FirstPoint && p.Hours < t.points_[k - 1].Hours))
                throw fail("point " + std::to_string(k + 1) + " out of time order at byte " + std::to_string(at));
            peak = std::max(peak, p.WindKnots);
        }
        int y, m, d, h;
        CycloneCalendarDate(t.points_[s.FirstPoint].Hours, y, m, d, h);
        if (y != s.Year || peak != s.PeakWindKnots) throw fail(which + " disagrees with its points (year or peak wind)");
    }
    if (next != pointCount) throw fail("points left over after the last storm");
    return t;
}

// ---------------------------------------------------------------------------------

void CycloneTracks::TracksInWindow(int month, int marginDays, unsigned basinMask,
                                   std::vector<CycloneTrackRun>& out) const
{
    out.clear();
    if (month < 1 || month > 12) return;
    marginDays = std::clamp(marginDays, 0, 180);
    for (std::uint32_t si = 0; si < storms_.size(); ++si) {
        const CycloneStorm& s = storms_[si];
        if (!(basinMask >> static_cast<unsigned>(s.Basin) & 1u)) continue;
        const CycloneTrackPoint* p = points_.data() + s.FirstPoint;
        const std::int64_t start = p[0].Hours, end = p[s.PointCount - 1].Hours;
        int y0, y1, m, d, h;
        CycloneCalendarDate(start, y0, m, d, h);
        CycloneCalendarDate(end, y1, m, d, h);
        // The month's windows in the years around the storm (a December window reaches
        // into January and the other way round).
        std::int64_t windows[8][2];
        int nw = 0;
        for (int y = y0 - 1; y <= y1 + 1 && nw < 8; ++y) {
            const std::int64_t from = CycloneHours(y, month, 1, 0) - 24LL * marginDays;
            const std::int64_t to = (month == 12 ? CycloneHours(y + 1, 1, 1, 0) : CycloneHours(y, month + 1, 1, 0)) +
                                    24LL * marginDays;
            if (to > start && from <= end) {
                windows[nw][0] = from;
                windows[nw][1] = to;
                ++nw;
            }
        }
        if (nw == 0) continue;
        std::uint32_t runStart = 0, runLength = 0;
        for (std::uint32_t k = 0; k < s.PointCount; ++k) {
            bool inside = false;
            for (int w = 0; w < nw && !inside; ++w) inside = p[k].Hours >= windows[w][0] && p[k].Hours < windows[w][1];
            if (inside) {
                if (runLength == 0) runStart = s.FirstPoint + k;
                ++runLength;
            } else if (runLength) {
                out.push_back({si, runStart, runLength});
                runLength = 0;
            }
        }
        if (runLength) out.push_back({si, runStart, runLength});
    }
}

void CycloneTracks::TrackSamples(std::size_t storm, const CyclonePassageRules& rules,
                                 std::vector<CycloneTrackSample>& out) const
{
    out.clear();
    const std::span<const CycloneTrackPoint> pts = StormPoints(storm);
    const double spacing = rules.SampleSpacingNm > 0.5 ? rules.SampleSpacingNm : 0.5;
    auto sample = [&](double lat, double lon, double hours, double wind) {
        CycloneTrackSample s;
        s.Lat = lat;
        s.Lon = NormaliseLon(lon);
        s.Hours = hours;
        s.WindKnots = wind;
        s.SinLat = std::sin(lat * kDeg);
        s.CosLat = std::cos(lat * kDeg);
        out.push_back(s);
    };
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const CycloneTrackPoint& a = pts[i];
        if (!IsTropicalCycloneState(a.State)) continue;
        sample(a.Lat(), a.Lon(), a.Hours, a.WindKnots);
        if (i + 1 >= pts.size()) continue;
        const CycloneTrackPoint& b = pts[i + 1];
        const int gap = b.Hours - a.Hours;
        if (!IsTropicalCycloneState(b.State) || gap <= 0 || gap > rules.MaxGapHours) continue;
        const double dist = CycloneDistanceNm(a.Lat(), a.Lon(), b.Lat(), b.Lon());
        if (dist / gap > rules.MaxTrackSpeedKnots) continue;
        const int steps = static_cast<int>(std::ceil(dist / spacing));
        double dlon = b.Lon() - a.Lon();
        if (dlon > 180) dlon -= 360;
        if (dlon < -180) dlon += 360;
        const bool windKnown = a.WindKnots > 0 && b.WindKnots > 0;
        for (int k = 1; k < steps; ++k) {
            const double f = static_cast<double>(k) / steps;
            sample(a.Lat() + f * (b.Lat() - a.Lat()), a.Lon() + f * dlon, a.Hours + f * gap,
                   windKnown ? a.WindKnots + f * (b.WindKnots - a.WindKnots) : 0.0);
        }
    }
}

// ---------------------------------------------------------------------------------

std::array<CyclonePassageCounts, 12> CountCyclonePassages(const CycloneTracks& tracks, double lat, double lon,
                                                          const CyclonePassageRules& rules,
                                                          std::vector<CyclonePassage>* passages)
{
    std::array<CyclonePassageCounts, 12> counts{};
    if (passages) passages->clear();
    const int years = rules.YearsUsed();
    if (years < 1 || years > 1000) return counts;
    std::vector<std::uint8_t> yearSeen(12u * static_cast<unsigned>(years), 0);  // bit 0 any, bit 1 hurricane
    const CyclonePlace place(lat, lon, rules.RadiusNm);
    const double reachDeg = rules.RadiusNm / 60.0 + 1.0;
    std::vector<CycloneTrackSample> samples;
    for (std::size_t si = 0; si < tracks.Storms().size(); ++si) {
        // Storms that never come within reach in latitude are left out without sampling.
        const auto pts = tracks.StormPoints(si);
        double minLat = 90, maxLat = -90;
        for (const auto& p : pts) {
            minLat = std::min(minLat, p.Lat());
            maxLat = std::max(maxLat, p.Lat());
        }
        if (lat < minLat - reachDeg || lat > maxLat + reachDeg) continue;
        tracks.TrackSamples(si, rules, samples);
        std::array<CyclonePassage, 12> byMonth{};
        std::array<bool, 12> seen{};
        for (const CycloneTrackSample& s : samples) {
            if (!place.Within(s)) continue;
            int y, m, d, h;
            CycloneCalendarDate(static_cast<std::int64_t>(std::floor(s.Hours)), y, m, d, h);
            if (y < rules.FirstYear || y > rules.LastYear) continue;
            const std::size_t mi = static_cast<std::size_t>(m - 1);
            std::uint8_t& flags = yearSeen[mi * static_cast<unsigned>(years) + static_cast<unsigned>(y - rules.FirstYear)];
            flags |= 1;
            if (s.WindKnots >= rules.HurricaneKnots) flags |= 2;
            const double dist = CycloneDistanceNm(lat, lon, s.Lat, s.Lon);
            CyclonePassage& p = byMonth[mi];
            if (!seen[mi]) {
                seen[mi] = true;
                ++counts[mi].Storms;
                p.Storm = static_cast<std::uint32_t>(si);
                p.Month = m;
                p.ClosestNm = dist;
                p.ClosestHours = p.FirstHours = s.Hours;
            } else if (dist < p.ClosestNm) {
                p.ClosestNm = dist;
                p.ClosestHours = s.Hours;
            }
            p.LastHours = s.Hours;
            p.PeakWindKnots = std::max(p.PeakWindKnots, s.WindKnots);
        }
        if (passages)
            for (std::size_t m = 0; m < 12; ++m)
                if (seen[m]) passages->push_back(byMonth[m]);
    }
    for (std::size_t m = 0; m < 12; ++m)
        for (int y = 0; y < years; ++y) {
            const std::uint8_t f = yearSeen[m * static_cast<unsigned>(years) + static_cast<unsigned>(y)];
            counts[m].Years += f & 1;
            counts[m].HurricaneYears += (f >> 1) & 1;
        }
    return counts;
}

}  // namespace tsr2
