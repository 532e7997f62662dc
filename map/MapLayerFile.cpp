// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/MapLayerFile.h"

#include "fileio/SafeFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

namespace tsr2 {

namespace {

// The first eight bytes of every layer file; ParseMapLayer rejects any file without them.
constexpr char kMagic[8] = {'T', 'S', 'R', '2', 'L', 'Y', 'R', '1'};
// The parser accepts level counts from 1 up to this value.
constexpr std::uint32_t kMaxLevels = 16;
// MapUnitsFromDegrees gives 5400000 units per degree, so this bounds longitude at 180 degrees;
// latitude gets half, 90 degrees.
constexpr std::int64_t kMaxCoord = 180LL * 5400000;  // |lon| and |lat| bound, map units

// Reads little-endian values with a running position. Every read first checks that enough bytes
// remain, and a failure throws MapLayerError naming the file and byte offset. b_ is a reference,
// so the buffer must outlive the reader.
class Reader {
public:
    Reader(const std::vector<std::uint8_t>& b, const std::string& what) : b_(b), what_(what) {}
    std::uint32_t U32()
    {
        Need(4);
        std::uint32_t v = 0;
        // Byte i is shifted by 8*i, so the bytes 01 02 00 00 give 0x0201 = 513.
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(b_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return v;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32()
    {
        std::uint32_t u = U32();
        float f;
        // memcpy carries the 32 bits over into the float unchanged.
        std::memcpy(&f, &u, 4);
        return f;
    }
    std::uint16_t U16()
    {
        Need(2);
        std::uint16_t v = std::uint16_t(b_[pos_] | (b_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    const std::uint8_t* Bytes(std::size_t n)
    {
        Need(n);
        const std::uint8_t* p = b_.data() + pos_;
        pos_ += n;
        return p;
    }
    // Cannot wrap below zero, because Need keeps pos_ no greater than the size.
    std::size_t Remaining() const { return b_.size() - pos_; }
    // A count of items of at least itemBytes each must fit in what is left of the file.
    std::uint32_t Count(std::size_t itemBytes, const char* field)
    {
        std::uint32_t n = U32();
        // The 64-bit product keeps a count near 2^32 from wrapping. A count of 1000 with 24-byte
        // items needs 24000 bytes left. An itemBytes of 0 skips the check.
        if (itemBytes > 0 && std::uint64_t(n) * itemBytes > Remaining())
            Fail(std::string("the ") + field + " count " + std::to_string(n) + " runs past the end of the file");
        return n;
    }
    [[noreturn]] void Fail(const std::string& why) const
    {
        throw MapLayerError("Map layer file " + what_ + " is damaged: " + why + " (at byte " +
                            std::to_string(pos_) + ").");
    }

private:
    void Need(std::size_t n)
    {
        // Comparing n with size - pos_, rather than pos_ + n with size, keeps a huge n from
        // overflowing.
        if (n > b_.size() - pos_) Fail("it ends early");
    }
    const std::vector<std::uint8_t>& b_;
    std::string what_;
    std::size_t pos_ = 0;
};

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Writes the lowest byte first, the same order Reader reads.
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
void PutI32(std::vector<std::uint8_t>& out, std::int32_t v) { PutU32(out, static_cast<std::uint32_t>(v)); }

}  // namespace

std::int32_t MapUnitsFromDegrees(double d)
{
    // NaN and both infinities become 0.
    if (!std::isfinite(d)) return 0;
    // Whole turns change nothing (the degrees are taken modulo 360 below); fmod is exact,
    // and keeps a huge number from overflowing the integer conversion.
    if (std::fabs(d) >= 360) d = std::fmod(d, 360.0);
    // The value is split into whole degrees, minutes, seconds and 1/1500 of a second, each part
    // taken from the truncated remainder. For 1.5°: whole 1, m 30, s 0, rest 0, giving 5400000 +
    // 30 × 90000 = 8100000. Negative input gives negative parts.
    double whole = std::trunc(d);
    double m = (d - whole) * 60.0;
    double mWhole = std::trunc(m);
    double s = (m - mWhole) * 60.0;
    double sWhole = std::trunc(s);
    double rest = (s - sWhole) * 1500.0;
    double n = std::nearbyint(rest);  // default rounding mode: halves to even
    long long deg = static_cast<long long>(whole) % 360;
    long long v = deg * 5400000LL + static_cast<long long>(mWhole) * 90000LL +
                  static_cast<long long>(sWhole) * 1500LL + static_cast<long long>(n);
    // After the fmod the magnitude is at most 360 × 5400000 = 1944000000, which fits in int32.
    return static_cast<std::int32_t>(v);
}

// Sums the size of every ring over all levels and polygons.
std::size_t MapLayerData::pointCount() const
{
    std::size_t n = 0;
    for (const auto& l : levels)
        for (const auto& p : l.polygons)
            for (const auto& r : p.rings) n += r.size();
    return n;
}

// Takes even xy indices as x and odd ones as y for the box; a trailing unpaired value is ignored.
void UpdateBounds(MapPolygon& p)
{
    std::int32_t w = std::numeric_limits<std::int32_t>::max(), s = w;
    std::int32_t e = std::numeric_limits<std::int32_t>::min(), n = e;
    for (const auto& r : p.rings)
        for (std::size_t i = 0; i + 1 < r.xy.size(); i += 2) {
            w = std::min(w, r.xy[i]);
            e = std::max(e, r.xy[i]);
            s = std::min(s, r.xy[i + 1]);
            n = std::max(n, r.xy[i + 1]);
        }
    // With no points, w is still above e, and the box becomes all zeros.
    if (w > e) w = e = s = n = 0;
    p.west = w, p.east = e, p.south = s, p.north = n;
}

MapLayerData ParseMapLayer(const std::vector<std::uint8_t>& bytes, const std::string& what)
{
    Reader r(bytes, what);
    // Checked before any Reader call, so a foreign file gets its own message instead of a
    // "damaged" one.
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw MapLayerError("Map layer file " + what + " is not a map layer file of this program.");
    r.Bytes(sizeof kMagic);
    MapLayerData layer;
    // The name is a 16-bit length followed by that many bytes.
    std::uint16_t nameLen = r.U16();
    const std::uint8_t* name = r.Bytes(nameLen);
    layer.name.assign(reinterpret_cast<const char*>(name), nameLen);
    std::uint32_t levels = r.U32();
    if (levels == 0 || levels > kMaxLevels) r.Fail("bad level count " + std::to_string(levels));
    layer.levels.resize(levels);
    for (auto& level : layer.levels) {
        level.minPixelsPerDegree = r.F32();
        // A threshold that is negative, NaN or infinite is rejected.
        if (!std::isfinite(level.minPixelsPerDegree) || level.minPixelsPerDegree < 0)
            r.Fail("bad level threshold");
        // Each polygon takes at least 24 bytes: id, box and ring count.
        std::uint32_t polys = r.Count(24, "polygon");
        // Count has already bounded polys by the bytes left, so a damaged count cannot make this
        // resize larger than the file could fill.
        level.polygons.resize(polys);
        for (auto& poly : level.polygons) {
            poly.id = r.I32();
            poly.west = r.I32();
            poly.south = r.I32();
            poly.east = r.I32();
            poly.north = r.I32();
            // Each ring takes at least 29 bytes: its count, three points and their cut bits.
            // (A smaller bound let a short file ask for a dozen times its size in rings.)
            std::uint32_t rings = r.Count(4 + 3 * 8 + 1, "ring");
            // A polygon must have at least one ring.
            if (rings == 0) r.Fail("a polygon without rings");
            poly.rings.resize(rings);
            for (auto& ring : poly.rings) {
                std::uint32_t n = r.Count(8, "point");
                if (n < 3) r.Fail("a ring of fewer than three points");
                // Each point is two int32 values, 8 bytes.
                const std::uint8_t* p = r.Bytes(std::size_t(n) * 8);
                ring.xy.resize(std::size_t(n) * 2);
                for (std::size_t i = 0; i < ring.xy.size(); ++i) {
                    // Built by hand from the bytes in the same little-endian order as U32.
                    std::uint32_t u = std::uint32_t(p[4 * i]) | std::uint32_t(p[4 * i + 1]) << 8 |
                                      std::uint32_t(p[4 * i + 2]) << 16 | std::uint32_t(p[4 * i + 3]) << 24;
                    std::int32_t v = static_cast<std::int32_t>(u);
                    // Even indices are longitudes, bounded by 180 degrees; odd ones are latitudes,
                    // bounded by 90.
                    std::int64_t limit = (i % 2 == 0) ? kMaxCoord : kMaxCoord / 2;
                    if (v < -limit || v > limit) r.Fail("a coordinate outside the globe");
                    ring.xy[i] = v;
                }
                // Cut flags are packed eight per byte, lowest bit first. A 10-point ring takes 2
                // bytes, and point 9 is bit 1 of the second byte.
                const std::uint8_t* f = r.Bytes((n + 7) / 8);
                ring.cut.resize(n);
                for (std::uint32_t i = 0; i < n; ++i) ring.cut[i] = (f[i / 8] >> (i % 8)) & 1;
            }
            // The stored box is checked only for order; it is kept as read and not recomputed from
            // the points.
            if (poly.west > poly.east || poly.south > poly.north) r.Fail("a polygon with an empty box");
        }
    }
    // Any byte after the last polygon fails the parse, so the layout must account for the whole
    // file.
    if (r.Remaining() != 0) r.Fail("unexpected bytes after the last polygon");
    return layer;
}

MapLayerData ReadMapLayerFile(const std::string& path)
{
    std::string data, why;
    // Files over 1 GiB (1 << 30 bytes) are refused.
    if (!ReadWholeFile(path, std::size_t(1) << 30, data, why)) {
        // The start of the reader's message is matched to report a too-large file in a shorter
        // form.
        if (why.rfind("the file is too large", 0) == 0) throw MapLayerError("Map layer file " + path + " is too large.");
        throw MapLayerError("Cannot open the map layer file " + path + ": " + why + ".");
    }
    const std::vector<std::uint8_t> bytes(data.begin(), data.end());
    return ParseMapLayer(bytes, path);
}

std::vector<std::uint8_t> SerializeMapLayer(const MapLayerData& layer)
{
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    // The name is cut to 65535 bytes so its length fits the 16-bit field the parser reads.
    std::size_t nameLen = std::min<std::size_t>(layer.name.size(), 65535);
    out.push_back(std::uint8_t(nameLen));
    out.push_back(std::uint8_t(nameLen >> 8));
    out.insert(out.end(), layer.name.begin(), layer.name.begin() + nameLen);
    PutU32(out, std::uint32_t(layer.levels.size()));
    for (const auto& level : layer.levels) {
        std::uint32_t f;
        // The float's bits are written unchanged, matching F32 on reading.
        std::memcpy(&f, &level.minPixelsPerDegree, 4);
        PutU32(out, f);
        PutU32(out, std::uint32_t(level.polygons.size()));
        for (const auto& poly : level.polygons) {
            PutI32(out, poly.id);
            PutI32(out, poly.west);
            PutI32(out, poly.south);
            PutI32(out, poly.east);
            PutI32(out, poly.north);
            PutU32(out, std::uint32_t(poly.rings.size()));
            for (const auto& ring : poly.rings) {
                // The count comes from ring.size(). The parser expects exactly that many xy pairs
                // and (n + 7) / 8 cut bytes to follow it.
                std::uint32_t n = std::uint32_t(ring.size());
                PutU32(out, n);
                for (std::int32_t v : ring.xy) PutI32(out, v);
                std::vector<std::uint8_t> bits((n + 7) / 8, 0);
                // Missing cut flags are written as 0, and flags past n are dropped.
                for (std::uint32_t i = 0; i < n && i < ring.cut.size(); ++i)
                    if (ring.cut[i]) bits[i / 8] |= std::uint8_t(1u << (i % 8));
                out.insert(out.end(), bits.begin(), bits.end());
            }
        }
    }
    return out;
}

void WriteMapLayerFile(const std::string& path, const MapLayerData& layer)
{
    // The whole file is built in memory, then written with WriteFileAtomically; a failure throws
    // MapLayerError with the reason.
    std::vector<std::uint8_t> bytes = SerializeMapLayer(layer);
    std::string why;
    if (!WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), why))
        throw MapLayerError("Cannot write " + path + ": " + why + ".");
}

}  // namespace tsr2
