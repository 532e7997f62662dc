// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PilotChartSources.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace fs = std::filesystem;

namespace tsr2::pilotcharts {

std::vector<std::uint8_t> ReadGzip(const fs::path& path, std::size_t expected)
{
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) throw BuildError("cannot open " + path.string());
    // One byte more than expected, so that a file that decompresses to too much data fills past
    // `expected` and is caught below instead of being cut short without notice.
    std::vector<std::uint8_t> out(expected + 1);
    std::size_t got = 0;
    for (;;) {
        // Reads in chunks of at most 1 MiB so the count fits gzread's unsigned length. want
        // reaches 0 only when the whole buffer, expected plus one, is full.
        const std::size_t want = std::min<std::size_t>(out.size() - got, 1u << 20);
        if (want == 0) break;
        const int n = gzread(f, out.data() + got, static_cast<unsigned>(want));
        if (n < 0) {
            int err = 0;
            const std::string msg = gzerror(f, &err);
            gzclose(f);
            throw BuildError(path.string() + " is damaged: " + msg);
        }
        // Zero from gzread marks the end of the decompressed stream.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    gzclose(f);
    // A short result and one that filled the extra byte are both rejected. When the file is too
    // long, the message says only that it exceeded `expected`.
    if (got != expected)
        throw BuildError(path.string() + " is damaged: " + (got > expected ? "more than " : "") +
                         std::to_string(got > expected ? expected : got) + " bytes decompressed, expected " +
                         std::to_string(expected));
    out.resize(expected);
    return out;
}

// Little-endian 16-bit read at byte offset `at`. The caller must make sure at + 1 lies inside b.
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

WindMonth DecodeWind(const fs::path& path)
{
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) throw BuildError("cannot open " + path.string());
    // Upper bound: header, status, 16 full planes.
    const std::size_t cap = 14 + 17u * kWindCells;
    // cap + 1 works as in ReadGzip: a buffer filled to cap + 1 bytes means the file is too long.
    std::vector<std::uint8_t> b(cap + 1);
    std::size_t got = 0;
    for (;;) {
        const int n = gzread(f, b.data() + got, static_cast<unsigned>(std::min<std::size_t>(b.size() - got, 1u << 20)));
        if (n < 0) {
            int err = 0;
            const std::string msg = gzerror(f, &err);
            gzclose(f);
            throw BuildError(path.string() + " is damaged: " + msg);
        }
        // Stops at the end of the stream or once the buffer is full, so got never exceeds cap + 1.
        if (n == 0 || (got += static_cast<std::size_t>(n)) == b.size()) break;
    }
    gzclose(f);
    if (got > cap) throw BuildError(path.string() + " is damaged: too long");
    b.resize(got);
    // The length test comes first, so the U16 reads of the seven-word header stay inside b. Each
    // header word must match its fixed value exactly.
    if (got < 14 + kWindCells || U16(b, 0) != 0xFEFE || U16(b, 2) != kWindRows || U16(b, 4) != kWindCols ||
        U16(b, 6) != 8 || U16(b, 8) != 50 || U16(b, 10) != 1 || U16(b, 12) != 1)
        throw BuildError(path.string() + " is not a 0.5-degree 8-sector wind rose file");

    WindMonth w;
    w.status.assign(b.begin() + 14, b.begin() + 14 + kWindCells);
    std::vector<int> valid;
    valid.reserve(kWindCells);
    // A status byte of at most 200 marks a cell that carries a rose. Only those cells appear in
    // the planes that follow.
    for (int i = 0; i < kWindCells; ++i)
        if (w.status[i] <= 200) valid.push_back(i);
    const std::size_t nv = valid.size();
    std::size_t at = 14 + kWindCells;
    // Each of the eight frequency planes holds one byte per valid cell, in cell order, so together
    // they need 8 * nv bytes.
    if (b.size() < at + 8 * nv) throw BuildError(path.string() + " is damaged: frequency planes cut short");
    for (int k = 0; k < 8; ++k) {
        w.freq[k].assign(kWindCells, 0);
        for (std::size_t j = 0; j < nv; ++j) w.freq[k][valid[j]] = b[at + j];
        at += nv;
    }
    for (int k = 0; k < 8; ++k) {
        w.speed[k].assign(kWindCells, 0);
        // Speed planes are packed tighter: a byte is stored only where that sector's frequency is
        // non-zero. For example, three valid cells with sector-0 frequencies 5, 0 and 7 give a
        // sector-0 speed plane of two bytes.
        for (std::size_t j = 0; j < nv; ++j) {
            if (w.freq[k][valid[j]] == 0) continue;
            if (at >= b.size()) throw BuildError(path.string() + " is damaged: speed planes cut short");
            w.speed[k][valid[j]] = b[at++];
        }
    }
    // Every byte must be consumed; any trailing data means the layout was misread.
    if (at != b.size()) throw BuildError(path.string() + " is damaged: " + std::to_string(b.size() - at) + " bytes left over");
    return w;
}

CurrentMonth DecodeCurrent(const fs::path& path)
{
    const std::size_t plane = static_cast<std::size_t>(kCurRows) * kCurCols;
    // Fixed size: a three-word header, then the u and v planes with one signed byte per point, 481
    // * 1080 = 519480 points each.
    const auto b = ReadGzip(path, 6 + 2 * plane);
    if (U16(b, 0) != kCurRows || U16(b, 2) != kCurCols || U16(b, 4) != 20)
        throw BuildError(path.string() + " is not a 1/3-degree current file");
    CurrentMonth c;
    // The bytes are reinterpreted as signed, so stored values above 127 become negative.
    c.u.assign(reinterpret_cast<const std::int8_t*>(b.data() + 6), reinterpret_cast<const std::int8_t*>(b.data() + 6 + plane));
    c.v.assign(reinterpret_cast<const std::int8_t*>(b.data() + 6 + plane),
               reinterpret_cast<const std::int8_t*>(b.data() + 6 + 2 * plane));
    return c;
}

}  // namespace tsr2::pilotcharts
