// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The allowed range of every number a passage or a vessel profile carries, shared by
// the file readers, the exports, the commands and the editors, so that a value one of
// them accepts is never refused by another (and none passes on NaN, an infinity or a
// position past a pole).
#pragma once

#include "passage/PassageRecords.h"

#include <optional>
#include <string>

namespace tsr2 {

struct ValueRange {
    const char* name;  // as shown in messages: "Latitude"
    double min;
    double max;
    const char* unit = "";  // shown after the bounds: "knots"; "" for none

    // False for NaN.
    bool Contains(double value) const { return value >= min && value <= max; }
};

namespace ranges {
inline constexpr ValueRange Latitude{"Latitude", -90, 90, "degrees"};
// A route drawn across the antimeridian may carry longitudes past 180 (the map and the
// simulation follow them round); one more turn than that is damage.
inline constexpr ValueRange Longitude{"Longitude", -360, 360, "degrees"};
// Date-times: 0001-01-01 to 9999-12-31, as days from 1899-12-30.
inline constexpr ValueRange DateTime{"Date", -693593, 2958466, "days from 1899-12-30"};
inline constexpr ValueRange Delay{"Delay", 0, 36525, "days"};
// Time of a waypoint that is not a delay: a time of day, or a date-time.
inline constexpr ValueRange TimeOfDay{"Time", -693593, 2958466, "days"};
inline constexpr ValueRange WaterlineLength{"Waterline length", 0, 2000, "feet"};
inline constexpr ValueRange CruisingSpeed{"Cruising speed", 0, 1000, "knots"};
inline constexpr ValueRange MinimumSpeed{"Minimum speed", 0, 1000, "knots"};
// A generated power table reaches 1.1 times the cruising speed.
inline constexpr ValueRange TableSpeed{"Boat speed", 0, 2000, "knots"};
inline constexpr ValueRange FuelRate{"Fuel rate", 0, 1e6, "per hour"};
inline constexpr ValueRange SpeedPercent{"Speed percent", 0, 32767, "%"};
inline constexpr ValueRange Displacement{"Displacement", 0, 1e7, ""};
// Kept for the file layout only; any finite single-precision number.
inline constexpr ValueRange ProfileExtraValue{"Extra value", -3.4028234663852886e38, 3.4028234663852886e38, ""};
}  // namespace ranges

// "" when `value` lies in `range`; otherwise the problem without a final full stop:
// "Latitude must be between -90 and 90 degrees (got 91)".
std::string RangeProblem(const ValueRange& range, double value);

// A number as the messages show it: the shortest text that reads back as the same
// double ("91", "0.1", "1e+308", "nan", "inf").
std::string MessageNumberText(double value);

// Reads a whole number text as a number in `range`; nullopt with `problem` set
// ("Fuel rate is not a number (got \"abc\")" or the range problem) otherwise.
std::optional<double> ParseRangedNumber(const ValueRange& range, const std::string& text, std::string& problem);

// The first number of a record outside its range, naming the field; "" when all fit.
std::string PassagePointProblem(const PassagePoint& point);
// How messages name record `index` of a passage: "Waypoint 3", "Noon position (record 7)".
std::string PassagePointName(const PassageData& passage, std::size_t index);
// The first bad number of a passage (its records, then its creation date), naming
// the record: "Waypoint 3: Latitude must be between -90 and 90 degrees (got 91)".
// The profile is left out (see VesselProfileProblem). "" when all fit.
std::string PassageValuesProblem(const PassageData& passage);
// The first bad number of a vessel profile (lengths, speeds, the table, fuel rate,
// dates), naming it; "" when all fit. Type and option codes are not checked: the
// editors show an unknown code as no choice.
std::string VesselProfileProblem(const VesselProfile& profile);

}  // namespace tsr2
