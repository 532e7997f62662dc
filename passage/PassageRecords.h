// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Record types of the passage data: route points, vessel profiles and open passages.
// Plain values, no Qt. Texts taken from files are kept as their single-byte
// (Windows-1252) bytes; see fileio/Encoding.h to show them.
#pragma once

#include "fileio/Float80.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tsr2 {

// Date-time: days since 1899-12-30, the time of day as the fraction.
using SerialDateTime = double;

// Date/time classes of a route point (PassagePoint::DateType).
constexpr std::int16_t DT_None = 0;
constexpr std::int16_t DT_DelayTime = 1;
constexpr std::int16_t DT_Departure = 2;
constexpr std::int16_t DT_ActualNoon = 100;
constexpr std::int16_t DT_PredictedNoon = 101;

// Waypoint number carried by every noon-position record.
constexpr std::int32_t NoonWPNum = -99;

// Texts of the date/time classes: "None", "Delay time", "Departure Date/Time",
// "Actual Noon Position", "Predicted Noon Position"; "" for any other value.
const char* DateTypeText(int dateType);

// One route point of a passage: a waypoint or a user-entered noon position.
struct PassagePoint {
    double Lat = 0;               // decimal degrees, north positive
    double Lon = 0;               // decimal degrees, east positive
    std::int32_t WPNum = 0;       // 1-based among waypoints; NoonWPNum for noon positions
    std::string Notes;
    double Time = 0;              // time of day (fraction), or the delay in days for DT_DelayTime
    SerialDateTime Date = 0;
    std::int16_t DateType = DT_None;
    std::string Reserved1;
    std::string Reserved2;
    std::int32_t Reserved3 = 0;
    std::int32_t Reserved4 = 0;
    Float80 Reserved5;
    Float80 Reserved6;

    bool operator==(const PassagePoint&) const = default;
};

// Any class above 49 is a noon position; everything else is a waypoint.
inline bool IsNoonPosition(const PassagePoint& r) { return r.DateType > 49; }

// Speed table: row = Beaufort force + 1 (row 0 unused), column = wind angle (column 0 unused).
constexpr int SpeedRows = 14;
constexpr int SpeedCols = 6;
using BoatSpeedTable = std::array<std::array<float, SpeedCols>, SpeedRows>;

// Vessel types and their options.
constexpr std::int16_t VT_Sail = 1;
constexpr std::int16_t VT_Power = 2;
constexpr std::int16_t DISP_Heavy = 0;
constexpr std::int16_t DISP_Light = 1;
constexpr std::int16_t DISP_Multihull = 2;
constexpr std::int16_t DISP_Racer = 3;
constexpr std::int16_t PL_Low = 0;
constexpr std::int16_t PL_Medium = 1;
constexpr std::int16_t PL_High = 2;

// The vessel profile. Speeds in knots, lengths in feet. Zero-filled when
// constructed; SetDefaultVesselProfile (passage/VesselProfile.h) gives the defaults.
struct VesselProfile {
    std::string FileName;          // the .VP file, "" when never saved
    std::string VesselName;
    std::string ExtraText1;
    SerialDateTime Created = 0;
    float WaterlineLength = 0;
    std::int16_t DisplacementType = 0;
    std::int16_t VesselType = 0;
    std::int16_t SpeedPercent = 0;
    BoatSpeedTable SpeedTable{};
    float CruisingSpeed = 0;
    std::string ExtraText2;
    float FuelRate = 0;
    std::int16_t PowerLevel = 0;
    float MinimumSpeed = 0;
    float ExtraValue = 0;
    float Displacement = 0;

    bool operator==(const VesselProfile&) const = default;
};

// Version text of every passage this program creates.
constexpr const char* PassageVersion = "0.0.2.0";

// One open passage. Count always equals Waypoints.size(); the workspace
// operations keep it so (call SyncCount after editing Waypoints directly).
struct PassageData {
    bool Saved = false;
    std::string FileName;          // path as given by the user; "" for a passage never saved
    std::string Version = PassageVersion;
    std::string Description;
    SerialDateTime Created = 0;
    std::vector<PassagePoint> Waypoints;
    std::int16_t Count = 0;
    std::int16_t LegacyWord = 0;
    SerialDateTime DepartureDate = 0;
    VesselProfile Profile;
    std::int32_t Serial = 0;

    void SyncCount() { Count = static_cast<std::int16_t>(Waypoints.size()); }
};

// Largest number of records a passage can hold (Count is a signed 16-bit value).
constexpr int MaxPassageRecords = 32767;

// Numbers the waypoints 1, 2, 3 ... in array order and gives noon positions NoonWPNum.
void RenumberWaypoints(PassageData& passage);

// Number of waypoints (records that are not noon positions).
int WaypointCount(const PassageData& passage);

// Index of the record carrying waypoint number `wpNum`, or -1.
int IndexOfWaypoint(const PassageData& passage, int wpNum);

// Tab caption of a passage: its file name without folder and extension (the text
// before the last "."), "Untitled" when it has no file.
std::string PassageCaption(const PassageData& passage);

// Current local time as a date-time.
SerialDateTime NowDateTime();

// Date-time from a calendar date and back (proleptic Gregorian, local time).
SerialDateTime EncodeDate(int year, int month, int day);
void DecodeDate(SerialDateTime value, int& year, int& month, int& day);

// "YYYY-MM-DD HH:MM" of a date-time (rounded to the minute).
std::string DateTimeText(SerialDateTime value);

}  // namespace tsr2
