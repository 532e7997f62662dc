// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "passage/ValueRanges.h"

#include "passage/VesselProfile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tsr2 {

// Formats numbers for messages and checks values against named ranges. RangeProblem gives an empty
// string for a value in range, else "<name> must be between <min> and <max> [unit] (got <value>)".
// ParseRangedNumber accepts only text that is a number from its first character to its last, and
// then applies the same range check. PassageValuesProblem and VesselProfileProblem check fields in
// a fixed order and return only the first problem found, prefixed with where it is. An empty
// result means every field passed.
std::string MessageNumberText(double value)
{
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buf[64];
    // Whole numbers in full ("1000000", not "1e+06") while they are short enough to read.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        // Mapping zero to 0.0 keeps negative zero from printing as "-0". For example, 1000000
        // prints as "1000000" rather than "1e+06".
        std::snprintf(buf, sizeof buf, "%.0f", value == 0 ? 0.0 : value);
        return buf;
    }
    // to_chars gives the shortest text that reads back to the same double, e.g. 0.1 prints as
    // "0.1".
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string RangeProblem(const ValueRange& range, double value)
{
    if (range.Contains(value)) return {};
    std::string text = std::string(range.name) + " must be between " + MessageNumberText(range.min) + " and " +
                       MessageNumberText(range.max);
    // The unit goes after the upper limit only when it is non-empty. For example, name "X", limits
    // 0 and 10, unit "kn" and value 12 give "X must be between 0 and 10 kn (got 12)".
    if (*range.unit) text += std::string(" ") + range.unit;
    return text + " (got " + MessageNumberText(value) + ")";
}

std::optional<double> ParseRangedNumber(const ValueRange& range, const std::string& text, std::string& problem)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // Leading whitespace is refused here because strtod would skip it. Empty text never reaches
    // strtod, so `end` stays null and the check below fails.
    const double v = text.empty() || std::isspace(static_cast<unsigned char>(text[0])) ? NAN : std::strtod(begin, &end);
    // The whole text must be used up, so "12abc" or a trailing blank is refused. A `end` equal to
    // `begin` means no digits were read.
    if (end != begin + text.size() || end == begin) {
        problem = std::string(range.name) + " is not a number (got \"" + text + "\")";
        return std::nullopt;
    }
    problem = RangeProblem(range, v);
    if (!problem.empty()) return std::nullopt;
    return v;
}

std::string PassagePointProblem(const PassagePoint& p)
{
    // The time field is checked as a delay or as a time of day, depending on DateType.
    for (const auto& [range, value] : {std::pair{ranges::Latitude, p.Lat}, std::pair{ranges::Longitude, p.Lon},
                                       std::pair{ranges::DateTime, p.Date},
                                       std::pair{p.DateType == DT_DelayTime ? ranges::Delay : ranges::TimeOfDay,
                                                 p.Time}}) {
        std::string problem = RangeProblem(range, value);
        if (!problem.empty()) return problem;
    }
    return {};
}

std::string PassagePointName(const PassageData& passage, std::size_t index)
{
    if (index < passage.Waypoints.size() && !IsNoonPosition(passage.Waypoints[index])) {
        // For example, with waypoints [waypoint, noon position, waypoint], index 2 is named
        // "Waypoint 2".
        int number = 0;  // as the waypoints are numbered: noon positions left out
        for (std::size_t i = 0; i <= index; ++i) number += IsNoonPosition(passage.Waypoints[i]) ? 0 : 1;
        return "Waypoint " + std::to_string(number);
    }
    // Noon positions, and indexes past the list, are named by their 1-based record number.
    return "Noon position (record " + std::to_string(index + 1) + ")";
}

std::string PassageValuesProblem(const PassageData& passage)
{
    for (std::size_t i = 0; i < passage.Waypoints.size(); ++i) {
        const std::string problem = PassagePointProblem(passage.Waypoints[i]);
        if (!problem.empty()) return PassagePointName(passage, i) + ": " + problem;
    }
    std::string problem = RangeProblem(ranges::DateTime, passage.Created);
    if (!problem.empty()) return "Creation date: " + problem;
    problem = RangeProblem(ranges::DateTime, passage.DepartureDate);
    if (!problem.empty()) return "Departure date: " + problem;
    return {};
}

std::string VesselProfileProblem(const VesselProfile& v)
{
    const std::pair<ValueRange, double> fields[] = {
        {ranges::WaterlineLength, v.WaterlineLength}, {ranges::CruisingSpeed, v.CruisingSpeed},
        {ranges::MinimumSpeed, v.MinimumSpeed},       {ranges::FuelRate, v.FuelRate},
        {ranges::SpeedPercent, v.SpeedPercent},       {ranges::Displacement, v.Displacement},
        {ranges::ProfileExtraValue, v.ExtraValue},
    };
    for (const auto& [range, value] : fields) {
        std::string problem = RangeProblem(range, value);
        if (!problem.empty()) return problem;
    }
    if (std::string problem = RangeProblem(ranges::DateTime, v.Created); !problem.empty())
        return "Creation date: " + problem;
    // The cells a speed lookup reads: forces 0..12 by the vessel's angle columns.
    const int columns = v.VesselType == VT_Power ? 5 : 4;
    for (int r = 1; r <= 13; ++r)
        for (int c = 1; c <= columns; ++c) {
            const double speed = v.SpeedTable[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            std::string problem = RangeProblem(ranges::TableSpeed, speed);
            if (!problem.empty())
                return "Speed table at force " + std::to_string(r - 1) + ", " + SpeedColumnName(v.VesselType, c) +
                       ": " + problem;
        }
    return {};
}

}  // namespace tsr2
