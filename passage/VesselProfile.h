// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Vessel profiles: defaults, generated speed tables, the boat-speed lookup and the .VP file.
#pragma once

#include "passage/PassageRecords.h"

#include <string>
#include <string_view>

namespace tsr2 {

class UserPrompts;

// Column captions of the speed table editor: sail "Beat", "Close Reach", "Broad Reach",
// "Run"; power "Ahead", "From 45°", "From Abeam", "From 135°", "From Aft". Column 1..5.
const char* SpeedColumnName(int vesselType, int column);

// Defaults: "NoName", Light sail boat of 50 ft, 100 %, cruising 10 kn, fuel 1,
// Medium power, minimum 1 kn, displacement 100, created now; FileName and the
// extra texts empty. Rows 1..13 x columns 1..4 get the Light sail table for 50 ft;
// the other cells keep what they held.
void SetDefaultVesselProfile(VesselProfile& profile);

// Rebuilds the speed table from VesselType, DisplacementType, WaterlineLength,
// PowerLevel and CruisingSpeed (single precision throughout). Sail: rows 1..13,
// columns 1..4; power: rows 1..13, columns 1..5. Other cells are left alone.
void GenerateSpeedTable(VesselProfile& profile);

// Speed through the water in knots for Beaufort force 0..12 (clamped) and a
// relative wind angle in degrees (0..360), scaled by SpeedPercent / 100.
double BoatSpeed(int force, double angle, const VesselProfile& profile);

// The .VP file as bytes: always version 2. FileName is not stored.
std::string EncodeVesselProfile(const VesselProfile& profile);

// Result of decoding .VP bytes.
enum class ProfileDecode { Ok, BadVersion, Damaged };

// Decodes a version 1 or 2 file. On anything but Ok, `profile` is untouched and
// `error` says what is wrong (without the file name). FileName is left as it was.
ProfileDecode DecodeVesselProfile(std::string_view bytes, VesselProfile& profile, std::string& error);

// Message shown when a profile file has an unknown version.
constexpr const char* BadProfileVersionMessage =
    "There is an error in your Vessel profile.  TSR2 will revert to using default values for this profile.";

enum class ProfileLoad {
    Loaded,     // the file was read; FileName = path
    Defaulted,  // empty path or no such file: the built-in defaults, FileName empty
    Replaced,   // unknown version: the contents of the program's NoName.VP, FileName = path
    Failed,     // damaged or unreadable: message shown, the built-in defaults, FileName empty
};

// Reads a .VP file into `profile`. `programFolder` (ending in '/') holds the
// replacement "NoName.VP". Messages go to `prompts` when given. The file on disk
// is never changed.
ProfileLoad LoadVesselProfile(const std::string& path, VesselProfile& profile, UserPrompts* prompts,
                              const std::string& programFolder);

// Writes `profile` as a version 2 file through a temporary file in the same folder
// and a rename, so a failed save leaves any previous file intact. Sets FileName
// to `path` on success. On failure returns false with `error` naming the file.
bool WriteVesselProfileFile(const std::string& path, VesselProfile& profile, std::string& error);

}  // namespace tsr2
