// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Passages and MaxSea files built in memory for the interchange tests.
#pragma once

#include "passage/PassageRecords.h"

#include <QDir>
#include <QTemporaryDir>

#include <bit>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace tsr2::test {

// Builds a waypoint with only position, number, notes and date type set; the date type is stored
// in a 16-bit field.
inline PassagePoint Point(double lat, double lon, int num, std::string notes = {}, int dateType = DT_None)
{
    PassagePoint r;
    r.Lat = lat;
    r.Lon = lon;
    r.WPNum = num;
    r.Notes = std::move(notes);
    r.DateType = static_cast<std::int16_t>(dateType);
    return r;
}

inline PassageData MakePassage(std::string fileName, std::string description, std::vector<PassagePoint> points)
{
    PassageData p;
    p.FileName = std::move(fileName);
    p.Description = std::move(description);
    p.Waypoints = std::move(points);
    p.SyncCount();
    return p;
}

// Two waypoints with an actual noon position between them.
inline PassageData PassageWithNoon()
{
    // The description keeps leading and trailing spaces. The middle point carries NoonWPNum and
    // DT_ActualNoon instead of a running number, which places it between waypoints 1 and 2.
    return MakePassage("/home/sailor/My Passages/GRENADA.TR2", "  Bequia to Grenada  ",
                       {Point(12.5, -61.0004, 1, "Admiralty Bay"),
                        Point(12.25, -61.5, NoonWPNum, "", DT_ActualNoon),
                        Point(12.0483, -61.7519, 2, "St. George's")});
}

// A MaxSea waypoint file, laid out byte by byte.
struct WptPoint {
    std::string name;  // up to 10 bytes; padded with NULs
    float latRad = 0;
    float lonRad = 0;
    std::uint32_t time = 0;
};

// Writes v little-endian into four existing bytes from at, so 0x01020304 becomes 04 03 02 01; b
// must already hold at+4 bytes.
inline void PutU32(std::string& b, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string WptFile(const std::string& routeName, std::uint32_t created,
                           const std::vector<WptPoint>& points)
{
    // The 512-byte header holds "L008" at 0, the name length in one byte at 4 and the name from 5,
    // so a name of up to 59 bytes ends before the filler word at 64; the creation time sits at 68
    // between two filler words.
    std::string b(512, '\0');
    b.replace(0, 4, "L008");
    b[4] = static_cast<char>(routeName.size());
    b.replace(5, routeName.size(), routeName);
    PutU32(b, 64, 0xDEADBEEF);  // fields the reader must skip
    PutU32(b, 68, created);
    PutU32(b, 72, 0xDEADBEEF);
    for (const WptPoint& p : points) {
        // Each point appends a 32-byte record, so record k starts at 512 + 32k. The floats are
        // stored as their raw bits, and bytes 24 to 31 are 0x7F filler.
        std::string r(32, '\0');
        r.replace(0, p.name.size(), p.name);
        r[10] = 'x';
        r[11] = 'y';
        PutU32(r, 12, std::bit_cast<std::uint32_t>(p.latRad));
        PutU32(r, 16, std::bit_cast<std::uint32_t>(p.lonRad));
        PutU32(r, 20, p.time);
        for (int i = 24; i < 32; ++i) r[static_cast<size_t>(i)] = '\x7F';
        b += r;
    }
    return b;
}

inline std::string WriteBytes(const QTemporaryDir& dir, const std::string& name, const std::string& bytes)
{
    const std::string path = QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
    // The temporary stream is flushed and closed before the path is returned; a failed write is
    // not reported.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tsr2::test
