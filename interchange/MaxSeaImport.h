// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Import of a route saved as a MaxSea waypoint file (".wpt").
//
// Layout: "L008", the route name (length byte + single-byte characters), the
// creation time at offset 68, and from offset 512 one 32-byte record per point
// (10-byte name, latitude and longitude as radians in 32-bit floats, time at 20).
// Times are seconds since 1904-01-01 00:00.
#pragma once

#include "passage/PassageRecords.h"
#include "passage/Passage.h"

#include <string>
#include <string_view>

namespace tsr2 {

// Texts of the main window's import command.
inline constexpr const char* MaxSeaDialogTitle = "Import MaxSea Waypoint File";
inline constexpr const char* MaxSeaFileFilter = "MaxSea WPT Files|*.wpt";
inline constexpr const char* LastMaxSeaDirectorySetting = "LastMaxSeaDirectory";
inline constexpr const char* MaxSeaSignatureMessage = "L008 string missing from start of file";

inline constexpr std::size_t MaxSeaPointsOffset = 512;
inline constexpr std::size_t MaxSeaRecordSize = 32;

// Date-time value of a MaxSea time stamp: seconds / 86400 + 1462 (1904-01-01).
SerialDateTime MaxSeaTimeToDateTime(std::uint32_t seconds);

// Fills `passage` from the bytes of a waypoint file: `Description` = route name,
// `Created` = creation time, `Waypoints` = one waypoint per point record numbered
// 1, 2, 3 ... (notes = the record's 10 name bytes, padding included; `Date` = its
// time; everything else 0 or empty), and `Count`. The rest of the passage (its
// profile, version, file name) is left as the caller made it.
//
// Returns "" on success, otherwise the message to show; on failure `passage` is
// not touched. A file whose tail after the last whole record is shorter than a
// record keeps the whole records and describes the dropped tail in `*notice`
// (otherwise `*notice` is set to "").
std::string DecodeMaxSeaFile(std::string_view bytes, PassageData& passage,
                             std::string* notice = nullptr);

// Reads the file at `path` and decodes it as above.
std::string ReadMaxSeaFile(const std::string& path, PassageData& passage,
                           std::string* notice = nullptr);

// The import: reads and checks the whole file first, then opens a new passage in
// the workspace (New passage: default profile, no file name, unsaved, "Untitled")
// holding the route, and makes it active. Returns "" on success; otherwise the
// message for an error box, and the workspace is unchanged. `*notice` receives
// the note about a dropped incomplete record, for an information box.
std::string ImportMaxSeaFile(PassageWorkspace& workspace, const std::string& path,
                             std::string* notice = nullptr);

}  // namespace tsr2
