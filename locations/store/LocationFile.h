// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The locations database file ("LOC2.BIN" in the user's data folder, "loc2.bin" as
// shipped in the program folder): whole-file load and save, single records read and
// written in place by index, and the conversion of the previous generation's
// "loc.bin". Every user of the file opens it, works and closes it; nothing is cached.
#pragma once

#include "locations/store/Location.h"

#include <string>
#include <vector>

namespace tsr2 {

// What a load found. `error` is set (with the file name) when the file could not be
// read at all; `notes` list what was cut or left off the map in a damaged file.
struct LocationLoad {
    std::vector<Location> records;  // every whole record, in file order
    std::vector<std::string> notes;
    std::string error;
    bool ok() const { return error.empty(); }
    std::size_t unsoundCount = 0;  // records whose position or type cannot be shown
};

// Reads every whole record of `path`. A trailing part shorter than a record is
// ignored and noted; a text length past its room is cut and noted; a record with a
// position off the globe or an unknown type is kept (so that indices and the file
// stay as they are) and noted, and IsSound() is false for it.
LocationLoad LoadLocations(const std::string& path);

// Writes `records` in their order as a new file through a temporary file and a rename:
// a failure leaves the previous file as it was. False with `error` naming the file.
bool SaveLocations(const std::string& path, const std::vector<Location>& records, std::string& error);

// Number of whole records in `path` (-1 with `error` when it cannot be read).
long CountLocations(const std::string& path, std::string& error);

// Record `index` of the file. False with `error` when the file cannot be read or
// holds no such record.
bool ReadLocation(const std::string& path, long index, Location& loc, std::string& error);
// Overwrites record `index` in place (it must exist).
bool WriteLocation(const std::string& path, long index, const Location& loc, std::string& error);
// Sets record `index`'s Display_Flag to 0; no other byte changes.
bool HideLocation(const std::string& path, long index, std::string& error);

// Appends `records` to the file (which must exist), keeping what is there: the
// new file is written aside and renamed over the old one.
bool AppendLocations(const std::string& path, const std::vector<Location>& records, std::string& error);

// --- the previous generation's "loc.bin" ---
// Records are counted by 304 bytes (integer division) and each is read from its
// start as name (30 bytes), latitude and longitude (32-bit floats), a 16-bit flag
// whose low byte is LRTB_Flag, a 16-bit type code, notes (250 bytes), a 16-bit
// display flag and three skipped 16-bit values: 300 bytes of fields in a 304-byte
// slot.
inline constexpr std::size_t kLegacyLocationRecordSize = 304;

// The legacy records of `path` converted to locations (name trimmed, upper-cased and
// cut to 25; type = legacy code + 4; a country's Country is its name; the port
// attributes at their "unknown" values). False with `error` when unreadable.
bool ReadLegacyLocations(const std::string& path, std::vector<Location>& out, std::string& error);

// The conversion of one legacy record (304 bytes, of which the first 300 are read).
Location ConvertLegacyLocation(const char* bytes);

// True when `path` names the legacy file: its last seven characters, upper-cased,
// are "LOC.BIN".
bool LooksLikeLegacyLocationFile(const std::string& path);

}  // namespace tsr2
