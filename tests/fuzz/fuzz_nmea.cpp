// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A GPS receiver's byte stream on any bytes, as the GPS window reads it: the sentence
// filter (line splitting, checksums, overlong and binary lines) fed in pieces of the
// size the first byte gives, every sentence it passes given to the fix assembler and to
// Qt's satellite decoder. The pieces must not change what passes, and every fix must
// hold values within their ranges.
#include "gps/NmeaFixAssembler.h"
#include "gps/NmeaLineFilter.h"

#include <QGeoSatelliteInfo>
#include <QNmeaSatelliteInfoSource>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tsr2;

namespace {

void CheckFix(const NmeaFix& f)
{
    const bool ok = f.lat >= -90 && f.lat <= 90 && f.lon >= -180 && f.lon <= 180 && f.msOfDay >= 0 &&
                    f.msOfDay <= 86401000 && (std::isnan(f.speedKnots) || (f.speedKnots >= 0 && f.speedKnots <= 1000)) &&
                    (std::isnan(f.course) || (f.course >= 0 && f.course < 360)) &&
                    (!f.hasDate || (f.year >= 1980 && f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= 31));
    if (!ok) std::abort();
}
struct SatelliteDecoder : QNmeaSatelliteInfoSource {
    SatelliteDecoder() : QNmeaSatelliteInfoSource(QNmeaSatelliteInfoSource::UpdateMode::RealTimeMode) {}
    using QNmeaSatelliteInfoSource::parseSatelliteInfoFromNmea;
    using QNmeaSatelliteInfoSource::parseSatellitesInUseFromNmea;
};

std::vector<std::string> Sentences(const char* data, std::size_t n, std::size_t piece, NmeaLineFilter::Sink extra = {})
{
    std::vector<std::string> out;
    NmeaLineFilter filter([&](std::string_view s) {
        out.emplace_back(s);
        if (extra) extra(s);
    });
    for (std::size_t at = 0; at < n; at += piece) filter.Feed(data + at, std::min(piece, n - at));
    filter.Feed("\n");
    if (filter.Good() != out.size()) std::abort();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n)
{
    if (n < 1) return 0;
    static SatelliteDecoder satellites;
    NmeaFixAssembler fixes(CheckFix);
    const char* data = reinterpret_cast<const char*>(d + 1);
    const std::size_t size = n - 1;
    const std::size_t piece = 1 + d[0] % 64;

    const auto decode = [&fixes](std::string_view s) {
        if (s.size() > NmeaLineFilter::kMaxLine || !NmeaLineFilter::ChecksumValid(s)) std::abort();
        const int len = static_cast<int>(s.size());
        fixes.Sentence(s);
        QList<QGeoSatelliteInfo> inView;
        QGeoSatelliteInfo::SatelliteSystem system = QGeoSatelliteInfo::Undefined;
        (void)satellites.parseSatelliteInfoFromNmea(s.data(), len, inView, system);
        QList<int> inUse;
        (void)satellites.parseSatellitesInUseFromNmea(s.data(), len, inUse);
    };
    const auto inPieces = Sentences(data, size, piece, decode);
    fixes.Flush();
    // The assembler on every line as it is, checksum or not.
    NmeaFixAssembler raw(CheckFix);
    for (std::size_t at = 0; at < size;) {
        std::size_t end = at;
        while (end < size && data[end] != '\n') ++end;
        raw.Sentence(std::string_view(data + at, end - at));
        at = end + 1;
    }
    raw.Flush();
    if (inPieces != Sentences(data, size, size ? size : 1)) std::abort();
    return 0;
}
