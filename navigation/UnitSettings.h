// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The user's display units. Values inside the program are always knots, nautical
// miles, feet, degrees Fahrenheit and millibars; these choose what is shown.
#pragma once

namespace tsr2 {

struct UnitSettings {
    int SpeedUnits = 0;        // 0 knots, 1 metres per second, 2 kilometres per hour
    int DistanceUnits = 0;     // 0 nautical miles, 1 kilometres
    int WaveHeightUnits = 0;   // 0 feet, 1 metres (also the vessel's waterline length)
    int TemperatureUnits = 0;  // 0 degrees Fahrenheit, 1 degrees Celsius
    int PressureUnits = 0;     // 0 millibars ("mb"), 1 hectopascals ("hPa"): same number
};

}  // namespace tsr2
