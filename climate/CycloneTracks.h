// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Tropical cyclone best tracks: every storm of six basins since 1968 as six-hourly
// points (time, position, wind, state), the program's compact file of them
// ("<program folder>/Tropical Cyclones/tracks.bin", built by tools/cyclones from
// data/cyclones), and the rules by which a track counts as passing a place.
//
// The tracks serve three callers: the map draws a month's tracks, `tsr2 cyclones`
// lists the storms near a place, and the climatology (CycloneClimatology.h) is
// counted from them with the same sampling, so that all three agree.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tsr2 {

// The basins of the source files, in their file order.
enum class CycloneBasin : std::uint8_t {
    NorthAtlantic = 0,
    EasternNorthPacific = 1,
    WesternNorthPacific = 2,
    NorthIndian = 3,
    SouthIndian = 4,   // southern hemisphere, Indian Ocean and Australia (about 18 E - 145 E)
    SouthPacific = 5,  // west of about 124 W - 144 W to 160 E
};
inline constexpr int kCycloneBasinCount = 6;
inline constexpr unsigned kAllCycloneBasins = (1u << kCycloneBasinCount) - 1;

// "atl", "epa", "wpa", "nio", "she", "spa": the source files' names.
const char* CycloneBasinCode(CycloneBasin basin);
// "North Atlantic", "Eastern North Pacific", ...
const char* CycloneBasinName(CycloneBasin basin);
// A basin code, any case; false for anything else.
bool ParseCycloneBasin(std::string_view text, CycloneBasin& out);

// A cyclone data file that cannot be used; `what()` names the file and, for a damaged
// one, what is wrong and where.
class CycloneDataError : public std::runtime_error {
public:
    enum class Kind { MissingFile, DamagedFile };
    CycloneDataError(Kind kind, std::string path, const std::string& message)
        : std::runtime_error(message), kind_(kind), path_(std::move(path))
    {
    }
    Kind GetKind() const { return kind_; }
    const std::string& Path() const { return path_; }

private:
    Kind kind_;
    std::string path_;
};

// Times are whole hours since 1970-01-01 00:00 UTC (the best tracks are six-hourly).
void CycloneCalendarDate(std::int64_t hours, int& year, int& month, int& day, int& hour);
std::int64_t CycloneHours(int year, int month, int day, int hour);
// "1979-08-30 12Z".
std::string CycloneTimeText(std::int64_t hours);

// States of a best-track point, as the sources spell them.
inline constexpr char kCycloneTropical = '*';
inline constexpr char kCycloneSubtropical = 'S';
// True for the states that count as a tropical cyclone: tropical and subtropical.
// Extratropical ('E'), remnant low ('L'), wave ('W'), disturbance ('D') and unknown
// ('X') do not.
inline bool IsTropicalCycloneState(char state) { return state == kCycloneTropical || state == kCycloneSubtropical; }
bool IsKnownCycloneState(char state);

// One six-hourly point of a track.
struct CycloneTrackPoint {
    std::int32_t Hours = 0;        // since 1970-01-01 00:00 UTC
    std::int16_t Lat10 = 0;        // tenths of a degree, north positive
    std::int16_t Lon10 = 0;        // tenths of a degree, east positive, -1800..1799
    std::uint8_t WindKnots = 0;    // maximum sustained wind; 0 = not known
    char State = kCycloneTropical;
    std::uint16_t PressureHpa = 0; // central pressure; 0 = not known
    double Lat() const { return Lat10 / 10.0; }
    double Lon() const { return Lon10 / 10.0; }
};

// One storm: its points are Points()[FirstPoint .. FirstPoint + PointCount).
struct CycloneStorm {
    std::uint32_t FirstPoint = 0;
    std::uint16_t PointCount = 0;
    std::uint16_t Year = 0;          // year of its first point
    CycloneBasin Basin = CycloneBasin::NorthAtlantic;
    std::uint8_t PeakWindKnots = 0;  // highest known wind of the whole track; 0 = none known
    std::uint16_t Number = 0;        // 1, 2, ... within its basin and year, in the source's order
};

// Consecutive points of one storm (what the map draws as one line).
struct CycloneTrackRun {
    std::uint32_t Storm = 0;
    std::uint32_t FirstPoint = 0;  // index into Points()
    std::uint32_t PointCount = 0;
};

// How a track counts as passing a place. The defaults are those of the shipped
// climatology; both the climatology and the per-place counts use them.
struct CyclonePassageRules {
    double RadiusNm = 150;          // a storm centre within this distance passes the place
    int FirstYear = 1968;           // calendar years counted
    int LastYear = 2011;
    int HurricaneKnots = 64;        // hurricane strength: this wind or more (where known)
    double SampleSpacingNm = 10;    // track positions interpolated at most this far apart
    int MaxGapHours = 24;           // points further apart in time are not joined
    double MaxTrackSpeedKnots = 60; // nor points a storm could not have travelled between
    int YearsUsed() const { return LastYear - FirstYear + 1; }
};

// A position on a storm's tropical track: a best-track point or one interpolated
// (linearly in latitude, longitude, time and wind) between two of them.
struct CycloneTrackSample {
    double Lat = 0, Lon = 0;   // degrees, longitude -180..180
    double Hours = 0;          // since 1970-01-01 00:00 UTC
    double WindKnots = 0;      // 0 when the wind of either end is not known
    double SinLat = 0, CosLat = 1;  // of Lat, for the distance tests
};

// The tracks of every storm, as loaded from the program's file or put together by the
// builder. Storms are kept in file order; each storm's points are in time order.
class CycloneTracks {
public:
    // Reads and checks the whole file. Throws CycloneDataError (missing, or damaged
    // with what and where); never returns a partly read set.
    static CycloneTracks Load(const std::string& path);
    // The same from bytes in memory; `name` is what messages call the file.
    static CycloneTracks Parse(const unsigned char* data, std::size_t size, const std::string& name);

    // The file's bytes, and the file written beside itself under a temporary name and
    // renamed into place (throws std::runtime_error when it cannot be written).
    std::vector<unsigned char> Serialise() const;
    void Save(const std::string& path) const;

    // For the builder: appends a storm. Throws std::invalid_argument for an empty or
    // too long track, points out of time order or values out of range.
    void AddStorm(CycloneBasin basin, int year, int number, std::span<const CycloneTrackPoint> points);
    // The calendar years the file covers (storms that begin in them).
    void SetYears(int firstYear, int lastYear);
    int FirstYear() const { return firstYear_; }
    int LastYear() const { return lastYear_; }

    const std::vector<CycloneStorm>& Storms() const { return storms_; }
    const std::vector<CycloneTrackPoint>& Points() const { return points_; }
    std::span<const CycloneTrackPoint> StormPoints(std::size_t storm) const;

    // The runs of track whose points lie within the month (1..12) widened by
    // `marginDays` on either side, in any year, for the basins of `basinMask`
    // (bit 1 << basin). Replaces `out`; allocates only when `out` must grow.
    void TracksInWindow(int month, int marginDays, unsigned basinMask, std::vector<CycloneTrackRun>& out) const;

    // The positions of one storm's tropical and subtropical track under `rules`:
    // every such point, and between two of them (no more than MaxGapHours apart,
    // no faster than MaxTrackSpeedKnots) positions at most SampleSpacingNm apart, so
    // that a fast storm leaves no gap. Replaces `out`.
    void TrackSamples(std::size_t storm, const CyclonePassageRules& rules, std::vector<CycloneTrackSample>& out) const;

private:
    int firstYear_ = 1968, lastYear_ = 2011;
    std::vector<CycloneStorm> storms_;
    std::vector<CycloneTrackPoint> points_;
};

// Great-circle distance in nautical miles (one minute of arc) between two positions.
double CycloneDistanceNm(double lat1, double lon1, double lat2, double lon2);

// A place tested against many track positions: whether a position lies within the
// radius. The climatology and the per-place counts both decide with this one test.
class CyclonePlace {
public:
    CyclonePlace(double lat, double lon, double radiusNm);
    bool Within(const CycloneTrackSample& s) const { return WithinGivenCos(s, std::cos((s.Lon - lon_) * kDegree)); }
    // The same test for a caller that has worked out cos((s.Lon - Lon()) in radians)
    // itself (once for a whole column of places).
    bool WithinGivenCos(const CycloneTrackSample& s, double cosLonDifference) const
    {
        return sinLat_ * s.SinLat + cosLat_ * s.CosLat * cosLonDifference >= cosRadius_;
    }
    static constexpr double kDegree = 3.14159265358979323846 / 180.0;
    double Lat() const { return lat_; }
    double Lon() const { return lon_; }

private:
    double lat_, lon_, sinLat_, cosLat_, cosRadius_;
};

// What the tracks give for one place and month: in how many years a storm centre
// passed within the radius, in how many at hurricane strength, and how many storms.
struct CyclonePassageCounts {
    int Years = 0;
    int HurricaneYears = 0;
    int Storms = 0;
};

// One storm's passage of a place in one month.
struct CyclonePassage {
    std::uint32_t Storm = 0;
    int Month = 0;                  // 1..12
    double ClosestNm = 0;           // closest approach of the sampled track
    double ClosestHours = 0;        // when (hours since 1970)
    double FirstHours = 0, LastHours = 0;  // first and last time within the radius that month
    double PeakWindKnots = 0;       // highest known wind within the radius; 0 = none known
};

// Counts per month (index 0 = January) for one place, straight from the tracks.
// `passages`, when given, receives every storm's passage, in storm order.
std::array<CyclonePassageCounts, 12> CountCyclonePassages(const CycloneTracks& tracks, double lat, double lon,
                                                          const CyclonePassageRules& rules,
                                                          std::vector<CyclonePassage>* passages = nullptr);

}  // namespace tsr2
