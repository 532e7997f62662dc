// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the program's two tropical cyclone files from the best tracks in data/cyclones:
//
//   tsr2_build_cyclones SOURCE_DIR OUTPUT_DIR [--notes NOTES.txt]
//
// reads SOURCE_DIR/cyclone-{atl,epa,wpa,nio,she,spa}.gz and writes into OUTPUT_DIR
//   tracks.bin       every storm that began in 1968-2011, six-hourly points
//   climatology.bin  per 1-degree cell and month, the years with a passage within 150 NM
//   DATA.txt         the notes file followed by this build's counts
// Both binary files are written under temporary names and renamed into place only when
// both are complete. A damaged or truncated source stops the build with the file's name
// and the byte where it goes wrong. The formats are described in data/cyclones/FORMAT.md.
#include "climate/CycloneClimatology.h"
#include "climate/CycloneFile.h"
#include "climate/CycloneTracks.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tsr2;

namespace {

// Every build failure is thrown as this type. main catches it as std::exception, prints the
// message after "cyclones:" and exits with status 1.
struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The first and last years kept, inclusive. They are handed to both CycloneTracks::SetYears and
// CyclonePassageRules. They also size BasinStats::stormsByYear, which has 44 entries.
constexpr int kFirstYear = 1968, kLastYear = 2011;
// 16 << 20 is 16,777,216 bytes, the "16 MB" named in Inflate's error message.
constexpr std::size_t kLargestSource = 16u << 20;  // decompressed; the largest file holds 0.4 MB

// The whole decompressed content of a gzip file.
std::vector<unsigned char> Inflate(const fs::path& path)
{
    const std::string name = path.filename().string();
    // The gzip handle is closed by hand on every path out of the loop, before each throw and at
    // the end.
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) throw BuildError(name + ": cannot open " + path.string());
    std::vector<unsigned char> out;
    std::array<unsigned char, 1 << 16> buf;
    for (;;) {
        // Reads at most 65,536 decompressed bytes per call. It returns 0 at the end of the data
        // and a negative count on an error.
        const int n = gzread(f, buf.data(), static_cast<unsigned>(buf.size()));
        int err = Z_OK;
        // err is read on every pass. A return of 0 alone cannot tell the true end from a file cut
        // short.
        const char* msg = gzerror(f, &err);
        // A file cut short ends the reads with Z_BUF_ERROR; a bad check or bad data with -1.
        if (n < 0 || (n == 0 && err != Z_OK)) {
            const std::string what = msg ? msg : "unreadable";
            // gzoffset gives the position in the compressed file, not in the decompressed data, as
            // the message says.
            const long at = static_cast<long>(gzoffset(f));
            gzclose(f);
            throw BuildError(name + " is damaged near byte " + std::to_string(at) + " of the compressed file (" + what +
                             ")");
        }
        if (n == 0) break;
        out.insert(out.end(), buf.begin(), buf.begin() + n);
        // The check runs after each append, so the build stops within one 64 KB read of passing
        // the limit.
        if (out.size() > kLargestSource) {
            gzclose(f);
            throw BuildError(name + " is damaged: more than 16 MB of track data");
        }
    }
    // gzclose reports whether the gzip trailer check passed. A file can read through and still
    // fail here.
    const int closed = gzclose(f);
    if (closed != Z_OK) throw BuildError(name + " is damaged: its gzip check fails at the end of the file");
    return out;
}

// One storm as the source stores it.
struct SourceRecord {
    char state;
    int day, slot, month, lat10, lon10, wind, pressure;
    // Used only to name the failing byte when AddBasin rejects a record's day or order.
    std::size_t at;  // byte of the record in the decompressed data
};
struct SourceStorm {
    int year;
    // The offset of the storm's year field, quoted when a storm has no end mark or is a year 0
    // storm with records.
    std::size_t at;
    std::vector<SourceRecord> records;
};

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// m must be 1 to 12. ParseSource rejects any other month before AddBasin calls this.
int DaysInMonth(int y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && LeapYear(y) ? 29 : days[m - 1];
}

// Storms follow each other to the end: a uint16 year, then 10-byte records
// (int8 state, int8 day*4+slot, int8 month, int16 lat, int16 lon, uint8 wind,
// uint16 pressure) until a byte 0x80 where the next record's state would be.
std::vector<SourceStorm> ParseSource(const std::vector<unsigned char>& b, const std::string& name)
{
    auto fail = [&](std::size_t at, const std::string& what) {
        return BuildError(name + " is damaged at byte " + std::to_string(at) + " of its data: " + what);
    };
    // A little-endian two-byte signed value. For example, bytes 0x38 0xFF give 0xFF38, which is
    // -200.
    auto i16 = [&](std::size_t at) { return static_cast<int>(static_cast<std::int16_t>(b[at] | (b[at + 1] << 8))); };
    std::vector<SourceStorm> storms;
    std::size_t at = 0;
    // Each pass reads one storm. The loop ends only when a storm's end mark is the last byte of
    // the data.
    while (at < b.size()) {
        if (b.size() - at < 2) throw fail(at, "cut short where a storm's year begins");
        SourceStorm s;
        s.at = at;
        s.year = b[at] | (b[at + 1] << 8);
        // Year 0 passes here but is allowed only for a storm with no records, which is checked
        // after its loop.
        if (s.year != 0 && (s.year < 1800 || s.year > 2100)) throw fail(at, "year " + std::to_string(s.year));
        at += 2;
        for (;;) {
            if (at >= b.size())
                throw fail(at, "cut short: the storm that begins at byte " + std::to_string(s.at) + " has no end mark");
            // 0x80 is taken as the end mark only where a record's first byte would be, so it never
            // cuts a record in half.
            if (b[at] == 0x80) {
                ++at;
                break;
            }
            if (b.size() - at < 10) throw fail(at, "cut short inside a track record");
            SourceRecord r;
            r.at = at;
            r.state = static_cast<char>(b[at]);
            // The signed day and slot byte. For example, 62 is day 15, slot 2, which is 12:00 once
            // CycloneHours gets 6 * slot.
            const int dayhour = static_cast<std::int8_t>(b[at + 1]);
            r.day = dayhour / 4;
            r.slot = dayhour % 4;
            r.month = static_cast<std::int8_t>(b[at + 2]);
            r.lat10 = i16(at + 3);
            r.lon10 = i16(at + 5);
            r.wind = b[at + 7];
            r.pressure = b[at + 8] | (b[at + 9] << 8);
            if (!IsKnownCycloneState(r.state)) throw fail(at, "unknown state byte " + std::to_string(b[at]));
            if (r.month < 1 || r.month > 12) throw fail(at + 2, "month " + std::to_string(r.month));
            // Checking dayhour < 4 rejects day 0 and any negative byte. The day against its
            // month's true length is checked later, in AddBasin, once the year is known.
            if (dayhour < 4 || r.day > 31) throw fail(at + 1, "day " + std::to_string(r.day));
            if (r.lat10 < -900 || r.lat10 > 900) throw fail(at + 3, "latitude " + std::to_string(r.lat10 / 10.0));
            if (r.lon10 < -3600 || r.lon10 > 3600) throw fail(at + 5, "longitude " + std::to_string(r.lon10 / 10.0));
            if (r.wind > 250) throw fail(at + 7, "wind " + std::to_string(r.wind) + " kn");
            // 9999 is how a few eastern Pacific points mark a pressure not known.
            if (r.pressure == 9999) r.pressure = 0;
            // Known pressures must lie in 800..1100 hPa. Zero means unknown, whether it was stored
            // as 0 or as 9999.
            if (r.pressure != 0 && (r.pressure < 800 || r.pressure > 1100))
                throw fail(at + 8, "pressure " + std::to_string(r.pressure) + " hPa");
            s.records.push_back(r);
            at += 10;
        }
        // A year 0 entry with no records is kept in the list. AddBasin then skips it.
        if (s.year == 0 && !s.records.empty()) throw fail(s.at, "a storm of year 0 with track records");
        storms.push_back(std::move(s));
    }
    return storms;
}

struct BasinStats {
    int storms = 0, points = 0, droppedPoints = 0, droppedStorms = 0, tropicalPoints = 0;
    // Only points that are kept count here. Points at latitude 0.0 are dropped before the tally.
    std::array<int, 12> tropicalByMonth{};  // '*' points by month, 1968-2011
    // Indexed by year - kFirstYear. Notes lists the years whose entry stays 0.
    std::array<int, kLastYear - kFirstYear + 1> stormsByYear{};
};

// The storms of one basin that began in 1968-2011, into `tracks`.
BasinStats AddBasin(CycloneTracks& tracks, CycloneBasin basin, const std::vector<SourceStorm>& storms,
                    const std::string& name)
{
    BasinStats st;
    const bool south = basin == CycloneBasin::SouthIndian || basin == CycloneBasin::SouthPacific;
    // A per-year counter indexed by the year itself. ParseSource bounds years to 1800..2100 or 0,
    // so 2200 entries are enough.
    std::array<int, 2200> numbers{};
    std::vector<CycloneTrackPoint> points;
    for (const SourceStorm& s : storms) {
        if (s.year == 0 || s.records.empty()) continue;
        // The number is taken before the year filter. A storm's number is its place among all
        // storms of that year in the source, counting those outside 1968-2011.
        const int number = ++numbers[static_cast<std::size_t>(s.year)];
        if (s.year < kFirstYear || s.year > kLastYear) continue;
        points.clear();
        // year starts at the storm's own year and may grow by one. The storm is still filed under
        // s.year.
        int year = s.year, lastMonth = 0;
        std::int64_t lastHours = 0;
        for (const SourceRecord& r : s.records) {
            // A storm that runs over the new year goes on into January of the next one.
            if (r.month < lastMonth) ++year;
            lastMonth = r.month;
            // Only now is the year known for a storm that crosses the new year. February 29 is
            // therefore checked against the year the point actually falls in.
            if (r.day > DaysInMonth(year, r.month))
                throw BuildError(name + " is damaged at byte " + std::to_string(r.at + 1) + " of its data: day " +
                                 std::to_string(r.day) + " of month " + std::to_string(r.month) + " in " + std::to_string(year));
            // Points of one storm must never go back in time. Equal times are allowed.
            const std::int64_t hours = CycloneHours(year, r.month, r.day, 6 * r.slot);
            if (!points.empty() && hours < lastHours)
                throw BuildError(name + " is damaged at byte " + std::to_string(r.at) + " of its data: a point earlier "
                                 "than the one before it");
            lastHours = hours;
            // st.points counts every dated point, including those dropped for latitude 0.0 just
            // below.
            ++st.points;
            // Latitude 0.0 is an error of the source, not an equator crossing.
            if (r.lat10 == 0) {
                ++st.droppedPoints;
                continue;
            }
            if (r.state == kCycloneTropical) {
                ++st.tropicalPoints;
                ++st.tropicalByMonth[static_cast<std::size_t>(r.month - 1)];
            }
            CycloneTrackPoint p;
            p.Hours = static_cast<std::int32_t>(hours);
            // The southern files store the southern latitude as a positive number.
            p.Lat10 = static_cast<std::int16_t>(south ? -r.lat10 : r.lat10);
            // Longitudes count westward to -360.0: bring them into -180.0 .. 179.9.
            int lon = r.lon10;
            while (lon < -1800) lon += 3600;
            while (lon >= 1800) lon -= 3600;
            // For example, -2000 becomes 1600 (160.0 E), and 1800 becomes -1800 (180.0 W).
            p.Lon10 = static_cast<std::int16_t>(lon);
            p.WindKnots = static_cast<std::uint8_t>(r.wind);
            p.State = r.state;
            p.PressureHpa = static_cast<std::uint16_t>(r.pressure);
            points.push_back(p);
        }
        // A storm whose points all lay at latitude 0.0 is counted as dropped but still used up its
        // number above.
        if (points.empty()) {
            ++st.droppedStorms;
            continue;
        }
        tracks.AddStorm(basin, s.year, number, points);
        ++st.storms;
        ++st.stormsByYear[static_cast<std::size_t>(s.year - kFirstYear)];
    }
    return st;
}

// Joins of neighbouring tropical points that the sampling leaves out, and why.
struct JoinStats {
    int gaps = 0, tooFast = 0;
};
JoinStats CountSkippedJoins(const CycloneTracks& tracks, const CyclonePassageRules& rules)
{
    JoinStats j;
    // Works on the stored tracks, so the points are already after the latitude drop and longitude
    // wrap done in AddBasin.
    for (std::size_t si = 0; si < tracks.Storms().size(); ++si) {
        const auto pts = tracks.StormPoints(si);
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const auto &a = pts[i], &b = pts[i + 1];
            if (!IsTropicalCycloneState(a.State) || !IsTropicalCycloneState(b.State)) continue;
            const int gap = b.Hours - a.Hours;
            // A gap of zero or less, meaning two points at the same time, is counted with the
            // over-long gaps.
            if (gap <= 0 || gap > rules.MaxGapHours)
                ++j.gaps;
            else if (CycloneDistanceNm(a.Lat(), a.Lon(), b.Lat(), b.Lon()) / gap > rules.MaxTrackSpeedKnots)
                ++j.tooFast;
        }
    }
    return j;
}

std::string Notes(const fs::path& notes, const std::array<BasinStats, kCycloneBasinCount>& stats,
                  const CycloneTracks& tracks, const CycloneClimatology& clim, const CyclonePassageRules& rules)
{
    std::string text;
    // With no --notes option the path is empty. DATA.txt then starts directly with the build's own
    // section.
    if (!notes.empty()) {
        std::ifstream f(notes, std::ios::binary);
        if (!f) throw BuildError("cannot read " + notes.string());
        text.assign(std::istreambuf_iterator<char>(f), {});
    }
    char line[256];
    // Every count below is appended to the notes text as it stands, byte for byte.
    text += "\nThis build\n----------\n";
    std::snprintf(line, sizeof line, "%zu storms and %zu six-hourly points in tracks.bin (storms that began in %d-%d).\n",
                  tracks.Storms().size(), tracks.Points().size(), kFirstYear, kLastYear);
    text += line;
    text += "\n  basin  storms  points  dropped (latitude 0.0)  tropical '*' points\n";
    for (int b = 0; b < kCycloneBasinCount; ++b) {
        const BasinStats& s = stats[static_cast<std::size_t>(b)];
        std::snprintf(line, sizeof line, "  %-5s  %6d  %6d  %22d  %19d\n", CycloneBasinCode(static_cast<CycloneBasin>(b)),
                      s.storms, s.points, s.droppedPoints, s.tropicalPoints);
        text += line;
    }
    for (int b = 0; b < kCycloneBasinCount; ++b) {
        const BasinStats& s = stats[static_cast<std::size_t>(b)];
        std::string missing;
        for (int y = kFirstYear; y <= kLastYear; ++y)
            if (s.stormsByYear[static_cast<std::size_t>(y - kFirstYear)] == 0) missing += " " + std::to_string(y);
        if (!missing.empty())
            text += std::string("  Years without a storm in ") + CycloneBasinCode(static_cast<CycloneBasin>(b)) + ":" +
                    missing + "\n";
    }
    text += "\nShare of the tropical ('*') points by month, percent:\n  basin    Jan   Feb   Mar   Apr   May   Jun"
            "   Jul   Aug   Sep   Oct   Nov   Dec\n";
    for (int b = 0; b < kCycloneBasinCount; ++b) {
        const BasinStats& s = stats[static_cast<std::size_t>(b)];
        std::string row = std::string("  ") + CycloneBasinCode(static_cast<CycloneBasin>(b)) + "  ";
        for (int m = 0; m < 12; ++m) {
            // A basin with no tropical points prints 0.0 for every month rather than dividing by
            // zero.
            std::snprintf(line, sizeof line, "%6.1f",
                          s.tropicalPoints ? 100.0 * s.tropicalByMonth[static_cast<std::size_t>(m)] / s.tropicalPoints : 0.0);
            row += line;
        }
        text += row + "\n";
    }
    const JoinStats j = CountSkippedJoins(tracks, rules);
    std::snprintf(line, sizeof line,
                  "\nNeighbouring tropical points not joined: %d more than %d hours apart, %d further apart than a "
                  "storm\nmoves at %.0f knots (each point still counts on its own).\n",
                  j.gaps, rules.MaxGapHours, j.tooFast, rules.MaxTrackSpeedKnots);
    text += line;
    text += "\nCells with a chance, per month (of 64,800 1-degree cells), and the highest chance:\n"
            "  month  cells  25% or more  highest  at (cell centre)\n";
    for (int m = 1; m <= 12; ++m) {
        int cells = 0, quarter = 0, best = 0;
        std::size_t bestCell = 0;
        // Cells are indexed row by row from the south, 360 to a row. 180 rows times 360 gives the
        // 64,800 cells named in the heading.
        for (std::size_t c = 0; c < CycloneClimatology::kCells; ++c) {
            const int y = clim.CountsAt(m, c).Years;
            cells += y > 0;
            // A cell counts when its years are at least a quarter of the years used. With 44 years
            // used, 11 years is enough.
            quarter += 4 * y >= clim.YearsUsed();
            // The test is strictly greater, so when two cells tie, the lower index wins.
            if (y > best) best = y, bestCell = c;
        }
        // Cell 0 maps to 89.5 S 179.5 W, and cell 64,799 to 89.5 N 179.5 E.
        const double lat = -89.5 + static_cast<double>(bestCell / 360), lon = -179.5 + static_cast<double>(bestCell % 360);
        std::snprintf(line, sizeof line, "  %5d  %5d  %11d  %5.0f %%  %.1f%c %.1f%c\n", m, cells, quarter,
                      100.0 * best / clim.YearsUsed(), std::fabs(lat), lat < 0 ? 'S' : 'N', std::fabs(lon),
                      lon < 0 ? 'W' : 'E');
        text += line;
    }
    return text;
}

void WriteAll(const fs::path& dir, const std::vector<std::pair<std::string, std::vector<unsigned char>>>& files)
{
    std::vector<fs::path> written;
    auto removeTemps = [&] {
        for (const auto& t : written) {
            std::error_code ec;
            fs::remove(t, ec);
        }
    };
    for (const auto& [name, bytes] : files) {
        const fs::path tmp = dir / (name + ".tmp");
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        // The temporary name is recorded before the write, so a file that fails is removed along
        // with the earlier ones.
        written.push_back(tmp);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        f.close();
        // close sets the failbit if the file never opened, so a failed open is caught here as
        // well.
        if (!f) {
            removeTemps();
            throw BuildError("cannot write " + tmp.string());
        }
    }
    // Renames start only after every temporary file was written in full. A failed write leaves no
    // new file under its final name.
    for (const auto& [name, bytes] : files) fs::rename(dir / (name + ".tmp"), dir / name);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SOURCE_DIR OUTPUT_DIR [--notes FILE]\n", argv[0]);
        return 2;
    }
    fs::path notes;
    // Only --notes with a following argument is accepted. Anything else ends the run with status
    // 2, like a missing argument.
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--notes") == 0 && i + 1 < argc) {
            notes = argv[++i];
        } else {
            std::fprintf(stderr, "cyclones: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // The timer covers reading, counting and writing. It does not cover argument checking.
    const auto start = std::chrono::steady_clock::now();
    try {
        const fs::path src = argv[1], out = argv[2];
        CycloneTracks tracks;
        tracks.SetYears(kFirstYear, kLastYear);
        std::array<BasinStats, kCycloneBasinCount> stats;
        for (int b = 0; b < kCycloneBasinCount; ++b) {
            const auto basin = static_cast<CycloneBasin>(b);
            const std::string name = std::string("cyclone-") + CycloneBasinCode(basin) + ".gz";
            // Basins are read in enum order. The first bad file stops the build before anything is
            // written.
            const auto storms = ParseSource(Inflate(src / name), name);
            stats[static_cast<std::size_t>(b)] = AddBasin(tracks, basin, storms, name);
        }
        CyclonePassageRules rules;
        rules.FirstYear = kFirstYear;
        rules.LastYear = kLastYear;
        // Counted from the finished tracks, so it must come after all the basins have been added.
        const CycloneClimatology clim = CycloneClimatology::Count(tracks, rules);

        fs::create_directories(out);
        // The notes are built before any output is written, so an unreadable notes file stops the
        // build without leaving temporary files.
        const std::string text = Notes(notes, stats, tracks, clim, rules);
        WriteAll(out, {{"tracks.bin", tracks.Serialise()},
                       {"climatology.bin", clim.Serialise()},
                       {"DATA.txt", std::vector<unsigned char>(text.begin(), text.end())}});
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("cyclones: %zu storms, %zu points, climatology of %d years in %.2f s\n", tracks.Storms().size(),
                    tracks.Points().size(), clim.YearsUsed(), secs);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cyclones: %s\n", e.what());
        return 1;
    }
}
