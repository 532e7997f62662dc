// A GPS receiver's byte stream on any bytes, as the GPS window reads it: the sentence
// filter (line splitting, checksums, overlong and binary lines) fed in pieces of the
// size the first byte gives, and every sentence it passes given to Qt's position and
// satellite decoders, split into fields there. The pieces must not change what passes.
#include "gps/NmeaLineFilter.h"

#include <QGeoPositionInfo>
#include <QGeoSatelliteInfo>
#include <QNmeaPositionInfoSource>
#include <QNmeaSatelliteInfoSource>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tsr2;

namespace {

struct PositionDecoder : QNmeaPositionInfoSource {
    PositionDecoder() : QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode) {}
    using QNmeaPositionInfoSource::parsePosInfoFromNmeaData;
};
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
    static PositionDecoder position;
    static SatelliteDecoder satellites;
    const char* data = reinterpret_cast<const char*>(d + 1);
    const std::size_t size = n - 1;
    const std::size_t piece = 1 + d[0] % 64;

    const auto decode = [](std::string_view s) {
        if (s.size() > NmeaLineFilter::kMaxLine || !NmeaLineFilter::ChecksumValid(s)) std::abort();
        const int len = static_cast<int>(s.size());
        QGeoPositionInfo info;
        bool hasFix = false;
        if (position.parsePosInfoFromNmeaData(s.data(), len, &info, &hasFix) && info.coordinate().isValid()) {
            const double lat = info.coordinate().latitude(), lon = info.coordinate().longitude();
            if (!(lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180)) std::abort();
        }
        QList<QGeoSatelliteInfo> inView;
        QGeoSatelliteInfo::SatelliteSystem system = QGeoSatelliteInfo::Undefined;
        (void)satellites.parseSatelliteInfoFromNmea(s.data(), len, inView, system);
        QList<int> inUse;
        (void)satellites.parseSatellitesInUseFromNmea(s.data(), len, inUse);
    };
    const auto inPieces = Sentences(data, size, piece, decode);
    if (inPieces != Sentences(data, size, size ? size : 1)) std::abort();
    return 0;
}
