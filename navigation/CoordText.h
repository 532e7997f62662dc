// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Text forms of angles and positions: the few forms that several windows and reports
// print, and the parser for the coordinates sailors type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tsr2 {

// "8° 30.00' S": degrees, minutes, then the hemisphere letter. `angle` is in map units
// (1/5,400,000 degree); the first letter of `hint` ("N" or "E", any case) picks the
// letters, any other hint gives no letter.
std::string FormatMapAngle(std::int32_t angle, std::string_view hint);

// "N12° 30.00'": hemisphere letter first, for decimal degrees.
std::string FormatDegreesPrefixed(std::string_view hint, double angle);

// Fixed point with `decimals` decimals, zero-padded to decimals + 4 characters
// ("045", "005.5"). A negative value keeps its minus sign in front: "-01.50".
std::string FormatZeroPadded(int decimals, double value);

enum class CoordAxis { Latitude, Longitude };

// Parses the forms sailors type, one coordinate per text:
//   "12.5"  "-61.5"  "12.5N"  "61W"  "12 30.5 N"  "12°30.5'N"  "N12 30.5"  "12 30 15 S"
// Degrees, optionally minutes and seconds, separated by blanks, ':' or the marks ° ' "
// (also º ′ ″ and ’). Only the last field may have decimals (with '.'); minutes and
// seconds lie below 60. A hemisphere letter (N/S for latitudes, E/W for longitudes, any
// case) may stand first or last; it excludes a sign. The value must lie within ±90 or ±180.
// On failure returns nullopt and, when `error` is given, a message naming the problem.
std::optional<double> ParseCoordinate(std::string_view text, CoordAxis axis, std::string* error = nullptr);
inline std::optional<double> ParseLatitude(std::string_view text, std::string* error = nullptr)
{
    return ParseCoordinate(text, CoordAxis::Latitude, error);
}
inline std::optional<double> ParseLongitude(std::string_view text, std::string* error = nullptr)
{
    return ParseCoordinate(text, CoordAxis::Longitude, error);
}

}  // namespace tsr2
