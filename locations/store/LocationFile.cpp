// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "locations/store/LocationFile.h"

#include "fileio/FileIO.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tsr2 {

namespace {

// A database of a million records is 420 MB: far beyond any real one.
constexpr std::size_t kMaxFileBytes = kLocationRecordSize * 1'000'000;

// Each error and note built in this file goes through here, so every message begins with the
// quoted path.
std::string Named(const std::string& path, const std::string& what)
{
    return "\"" + path + "\": " + what;
}

// Closes the stream when a File leaves scope, so each early return below releases it without an
// explicit fclose.
struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads errno, so it has to be called straight after the failing call, before anything else can
// overwrite errno.
std::string SystemError()
{
    return std::strerror(errno);
}

// Opens `path` for reading and writing and checks that record `index` exists.
File OpenRecord(const std::string& path, long index, const char* mode, std::string& error)
{
    // Records are read and changed in place; only in a regular file (a named pipe
    // would hold the open forever, a device would take the bytes).
    if (std::string why; !CheckReadableFile(path, why)) {
        error = Named(path, "cannot open: " + why);
        return nullptr;
    }
    File f(std::fopen(path.c_str(), mode));
    if (!f) {
        error = Named(path, "cannot open: " + SystemError());
        return nullptr;
    }
    if (std::fseek(f.get(), 0, SEEK_END) != 0) {
        error = Named(path, "cannot read: " + SystemError());
        return nullptr;
    }
    const long size = std::ftell(f.get());
    // Integer division ignores a torn tail: a 1000-byte file holds 2 records, so index 2 is
    // refused. A negative ftell gives a count of 0, which refuses every index.
    const long count = size < 0 ? 0 : size / long(kLocationRecordSize);
    if (index < 0 || index >= count) {
        error = Named(path, "has no record " + std::to_string(index) + " (it holds " + std::to_string(count) + ")");
        return nullptr;
    }
    // Leaves the stream at the start of the record, where the caller's fread or fwrite acts.
    if (std::fseek(f.get(), index * long(kLocationRecordSize), SEEK_SET) != 0) {
        error = Named(path, "cannot read: " + SystemError());
        return nullptr;
    }
    return f;
}

// The text ends at the first NUL within `n` bytes. Bytes up to 32 (space and control characters)
// are then stripped at both ends, so "  ABC \0xx" with n = 9 gives "ABC". The unsigned cast keeps
// Latin-1 letters from 128 up.
std::string TrimmedText(const char* bytes, std::size_t n)
{
    std::size_t len = 0;
    while (len < n && bytes[len] != '\0') ++len;
    std::size_t b = 0, e = len;
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (b < e && blank(bytes[b])) ++b;
    while (e > b && blank(bytes[e - 1])) --e;
    return std::string(bytes + b, e - b);
}

}  // namespace

LocationLoad LoadLocations(const std::string& path)
{
    LocationLoad out;
    std::string data, error;
    if (!ReadWholeFile(path, kMaxFileBytes, data, error)) {
        out.error = Named(path, error);
        return out;
    }
    // 1300 bytes give 3 records and a note about the 40 bytes left over.
    const std::size_t n = data.size() / kLocationRecordSize;
    if (const std::size_t rest = data.size() % kLocationRecordSize; rest != 0)
        out.notes.push_back(Named(path, "the last " + std::to_string(rest) +
                                            " bytes do not make a whole record and were ignored"));
    out.records.reserve(n);
    std::string note;
    // The note is cleared for each record, so it holds only that record's cut texts and fault. An
    // unsound record is still pushed, so a record's index here is its position in the file.
    for (std::size_t i = 0; i < n; ++i) {
        note.clear();
        out.records.push_back(DecodeLocation(data.data() + i * kLocationRecordSize, &note));
        const std::string fault = out.records.back().Fault();
        if (!fault.empty()) {
            ++out.unsoundCount;
            note += (note.empty() ? "" : "; ") + fault + " (not shown on the map)";
        }
        if (!note.empty()) out.notes.push_back(Named(path, "record " + std::to_string(i) + ": " + note));
    }
    return out;
}

bool SaveLocations(const std::string& path, const std::vector<Location>& records, std::string& error)
{
    std::string data;
    // The whole file is built in memory first, so WriteFileAtomically gets it in one piece. An
    // empty list gives an empty buffer.
    data.reserve(records.size() * kLocationRecordSize);
    for (const Location& loc : records) {
        const auto bytes = EncodeLocation(loc);
        data.append(bytes.data(), bytes.size());
    }
    if (!WriteFileAtomically(path, data, error)) {
        error = Named(path, error);
        return false;
    }
    return true;
}

// Only the size is looked at, not the contents. Trailing bytes short of a record are not counted.
long CountLocations(const std::string& path, std::string& error)
{
    if (std::string why; !CheckReadableFile(path, why)) {
        error = Named(path, "cannot open: " + why);
        return -1;
    }
    File f(std::fopen(path.c_str(), "rb"));
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) {
        error = Named(path, "cannot open: " + SystemError());
        return -1;
    }
    const long size = std::ftell(f.get());
    return size < 0 ? -1 : size / long(kLocationRecordSize);
}

bool ReadLocation(const std::string& path, long index, Location& loc, std::string& error)
{
    File f = OpenRecord(path, index, "rb", error);
    if (!f) return false;
    char bytes[kLocationRecordSize];
    if (std::fread(bytes, 1, sizeof bytes, f.get()) != sizeof bytes) {
        error = Named(path, "cannot read record " + std::to_string(index));
        return false;
    }
    // No note pointer is passed, so a text length past its room is cut without any report.
    loc = DecodeLocation(bytes);
    return true;
}

bool WriteLocation(const std::string& path, long index, const Location& loc, std::string& error)
{
    // "r+b" neither creates nor truncates the file, so only the 420 bytes of this record change.
    // The fflush makes a write error show up here rather than at close.
    File f = OpenRecord(path, index, "r+b", error);
    if (!f) return false;
    const auto bytes = EncodeLocation(loc);
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() || std::fflush(f.get()) != 0) {
        error = Named(path, "cannot write record " + std::to_string(index) + ": " + SystemError());
        return false;
    }
    return true;
}

bool HideLocation(const std::string& path, long index, std::string& error)
{
    File f = OpenRecord(path, index, "r+b", error);
    if (!f) return false;
    // An absolute offset: record 2's flag is at 2 × 420 + 309 = 1149.
    const long at = index * long(kLocationRecordSize) + long(location_offset::Display_Flag);
    if (std::fseek(f.get(), at, SEEK_SET) != 0 || std::fputc(0, f.get()) == EOF || std::fflush(f.get()) != 0) {
        error = Named(path, "cannot write record " + std::to_string(index) + ": " + SystemError());
        return false;
    }
    return true;
}

bool AppendLocations(const std::string& path, const std::vector<Location>& records, std::string& error)
{
    std::string data, readError;
    if (!ReadWholeFile(path, kMaxFileBytes, data, readError)) {
        error = Named(path, readError);
        return false;
    }
    // A torn last record stays where it is: the appended records start at the next whole slot.
    data.resize(data.size() / kLocationRecordSize * kLocationRecordSize +
                (data.size() % kLocationRecordSize ? kLocationRecordSize : 0), '\0');
    for (const Location& loc : records) {
        const auto bytes = EncodeLocation(loc);
        data.append(bytes.data(), bytes.size());
    }
    if (!WriteFileAtomically(path, data, error)) {
        error = Named(path, error);
        return false;
    }
    return true;
}

Location ConvertLegacyLocation(const char* bytes)
{
    Location loc;
    loc.Name = UpperLatin1(TrimmedText(bytes, 30));
    if (loc.Name.size() > kLocationNameRoom) loc.Name.resize(kLocationNameRoom);
    // The four bytes are copied as they stand into the float, in the host's byte order.
    std::memcpy(&loc.Lat, bytes + 30, 4);
    std::memcpy(&loc.Lon, bytes + 34, 4);
    loc.LRTB_Flag = static_cast<std::uint8_t>(bytes[38]);  // low byte of a little-endian 16-bit value
    // Only the low byte of the 16-bit legacy code is read; legacy 0 becomes TypeCity (4) and
    // legacy 8 becomes TypeCountry (12).
    loc.WPType = static_cast<std::uint8_t>(static_cast<std::uint8_t>(bytes[40]) + 4);
    loc.Notes = TrimmedText(bytes + 42, 250);
    loc.Display_Flag = static_cast<std::uint8_t>(bytes[292]);
    loc.Dot_Flag = 0;
    // A country's name doubles as its Country, so FindLocations matches it by either field.
    if (loc.WPType == TypeCountry) loc.Country = loc.Name;
    // Indices 3 to 7 (TideRestrictions to OverheadLimits) and 14 to 60 (GoodHoldingGround to
    // SupplyEngine) get kUnknownYesNo (2). The rest get 0, among them HarborSize, Tide and Repair.
    for (int a = 0; a < kPortAttributeCount; ++a) {
        const bool restriction = a >= TideRestrictions && a <= OverheadLimits;
        const bool facility = a >= GoodHoldingGround && a <= SupplyEngine;
        loc.Port[std::size_t(a)] = restriction || facility ? kUnknownYesNo : 0;
    }
    return loc;
}

bool ReadLegacyLocations(const std::string& path, std::vector<Location>& out, std::string& error)
{
    std::string data, readError;
    if (!ReadWholeFile(path, kLegacyLocationRecordSize * 1'000'000, data, readError)) {
        error = Named(path, readError);
        return false;
    }
    // Records are counted by 304 with integer division, and a short tail is dropped without a
    // note. `out` is cleared only after a successful read.
    const std::size_t n = data.size() / kLegacyLocationRecordSize;
    out.clear();
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(ConvertLegacyLocation(data.data() + i * kLegacyLocationRecordSize));
    return true;
}

bool LooksLikeLegacyLocationFile(const std::string& path)
{
    // "/data/LOC2.BIN" does not match, since its last seven characters are "OC2.BIN"; "loc.bin" in
    // any case does.
    if (path.size() < 7) return false;
    return UpperLatin1(path.substr(path.size() - 7)) == "LOC.BIN";
}

}  // namespace tsr2
