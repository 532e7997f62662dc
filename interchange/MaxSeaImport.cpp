// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "interchange/MaxSeaImport.h"

#include "fileio/FileIO.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unistd.h>
#include <vector>

namespace tsr2 {

namespace {

// Little-endian 32-bit value of the four bytes at `at`. The caller must have checked that `at + 3`
// lies within `b`.
std::uint32_t U32At(std::string_view b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

double RadiansToDegrees(float radians)
{
    // The multiplication and division run in long double before the result is narrowed to double.
    return static_cast<double>(static_cast<long double>(radians) * 180.0L /
                               std::numbers::pi_v<long double>);
}

// The largest file that can fit a passage: Count is a signed 16-bit number.
constexpr std::size_t MaxFileSize =
    MaxSeaPointsOffset + MaxSeaRecordSize * static_cast<std::size_t>(MaxPassageRecords) +
    (MaxSeaRecordSize - 1);

// float radians of ±π/2 and ±π come out a few millionths of a degree beyond the
// limits; anything further out is damage, not rounding.
constexpr double PositionSlack = 1e-4;

}  // namespace

SerialDateTime MaxSeaTimeToDateTime(std::uint32_t seconds)
{
    // Example: 86400 seconds gives 1463.0, one day after 1904-01-01.
    return static_cast<double>(seconds) / 86400.0 + 1462.0;
}

std::string DecodeMaxSeaFile(std::string_view bytes, PassageData& passage, std::string* notice)
{
    if (notice) notice->clear();
    if (bytes.size() < 4 || bytes.substr(0, 4) != "L008") return MaxSeaSignatureMessage;

    // Only a file of exactly the four signature bytes reaches this.
    if (bytes.size() < 5) return "The file ends before the route name: it is not a whole MaxSea waypoint file.";
    const std::size_t nameLength = static_cast<unsigned char>(bytes[4]);
    // A name is at most 255 bytes, so it always ends before byte 512. This check only gives a file
    // shorter than 512 bytes a more exact message before the size check below.
    if (5 + nameLength > bytes.size())
        return "The route name runs past the end of the file: it is not a whole MaxSea waypoint file.";
    if (bytes.size() < MaxSeaPointsOffset)
        return "The file is too short to be a MaxSea waypoint file (" + std::to_string(bytes.size()) +
               " bytes; the points start at byte 512).";
    // MaxFileSize allows a tail of up to 31 bytes after the largest whole number of records. A
    // file fails here only once it holds more than MaxPassageRecords whole records.
    if (bytes.size() > MaxFileSize)
        return "The file holds more points than a passage can take (at most " +
               std::to_string(MaxPassageRecords) + ").";

    // Example: a 600-byte file has 88 bytes of points, which gives 2 whole records and a 24-byte
    // tail.
    const std::size_t recordCount = (bytes.size() - MaxSeaPointsOffset) / MaxSeaRecordSize;
    const std::size_t tail = (bytes.size() - MaxSeaPointsOffset) % MaxSeaRecordSize;

    // Records are collected in a local vector, and `passage` is assigned only after every record
    // has passed, so a failure leaves it as it was.
    std::vector<PassagePoint> records;
    records.reserve(recordCount);
    for (std::size_t i = 0; i < recordCount; ++i) {
        const std::size_t at = MaxSeaPointsOffset + i * MaxSeaRecordSize;
        PassagePoint r;
        // The 10 name bytes are kept as they are. Bytes 10 and 11 of a record are not read.
        r.Notes = std::string(bytes.substr(at, 10));
        const float latRad = std::bit_cast<float>(U32At(bytes, at + 12));
        const float lonRad = std::bit_cast<float>(U32At(bytes, at + 16));
        r.Lat = RadiansToDegrees(latRad);
        r.Lon = RadiansToDegrees(lonRad);
        // Float bits that give NaN or infinity, or a position past the limits by more than
        // PositionSlack, reject the whole file.
        if (!std::isfinite(r.Lat) || !std::isfinite(r.Lon) || std::fabs(r.Lat) > 90 + PositionSlack ||
            std::fabs(r.Lon) > 180 + PositionSlack)
            return "Point " + std::to_string(i + 1) +
                   " of the file has an impossible position: it is not a valid MaxSea waypoint file.";
        // Values inside the slack are pulled back onto ±90 and ±180.
        r.Lat = std::clamp(r.Lat, -90.0, 90.0);
        r.Lon = std::clamp(r.Lon, -180.0, 180.0);
        r.Date = MaxSeaTimeToDateTime(U32At(bytes, at + 20));
        r.WPNum = static_cast<std::int32_t>(i + 1);
        records.push_back(std::move(r));
    }

    passage.Description = std::string(bytes.substr(5, nameLength));
    passage.Created = MaxSeaTimeToDateTime(U32At(bytes, 68));
    passage.Waypoints = std::move(records);
    passage.SyncCount();

    // When the records end exactly on a record boundary, the notice stays as cleared at the start.
    if (tail != 0 && notice)
        *notice = "The file ends in an incomplete point record (" + std::to_string(tail) +
                  " of 32 bytes), which was left out; the " + std::to_string(recordCount) +
                  " whole points before it were imported.";
    return {};
}

std::string ReadMaxSeaFile(const std::string& path, PassageData& passage, std::string* notice)
{
    if (notice) notice->clear();
    // Checked, then opened by its bytes: a name that is not UTF-8 would not survive QString.
    std::string why;
    int fd = -1;
    // OpenRegularFile runs only when the check has passed. `why` carries the reason from whichever
    // step failed.
    if (!CheckReadableFile(path, why) || (fd = OpenRegularFile(path, why)) < 0)
        return "Cannot open " + path + ": " + why;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return "Cannot open " + path + ": " + file.errorString().toStdString();
    }
    // Never read more than the largest file that could be a passage, plus one
    // byte to tell "too large" from "exactly full".
    const QByteArray data = file.read(std::min(file.size(), static_cast<qint64>(MaxFileSize)) + 1);
    if (file.error() != QFileDevice::NoError)
        return "Cannot read " + path + ": " + file.errorString().toStdString();
    return DecodeMaxSeaFile(std::string_view(data.constData(), static_cast<std::size_t>(data.size())),
                            passage, notice);
}

std::string ImportMaxSeaFile(PassageWorkspace& workspace, const std::string& path, std::string* notice)
{
    // The file is decoded into a scratch passage first, so a read or decode error returns before
    // the workspace gains a new passage.
    PassageData route;
    if (std::string error = ReadMaxSeaFile(path, route, notice); !error.empty()) return error;
    PassageData& passage = workspace.NewPassage();
    // Only the name, creation time and waypoints are taken over; the new passage keeps its own
    // profile, version and file name.
    passage.Description = std::move(route.Description);
    passage.Created = route.Created;
    workspace.ReplaceRecords(passage, std::move(route.Waypoints));
    return {};
}

}  // namespace tsr2
