// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Unit conversions, Beaufort and current classes, and the map component's angle unit.
// Everything inside the program is knots, nautical miles, feet, degrees Fahrenheit and
// millibars; these functions convert at the edge, for display and entry.
#pragma once

#include "navigation/UnitSettings.h"

#include <cstdint>

namespace tsr2 {

// Single-precision conversions: computed wide, rounded to float.
float FeetToMetres(float feet);
float MetresToFeet(float metres);
float FahrenheitToCelsius(float fahrenheit);
float KnotsToMetresPerSecond(float knots);
float KnotsToKilometresPerHour(float knots);
float NauticalMilesToKilometres(float nauticalMiles);
float KilometresPerHourToKnots(float kmh);
float MetresPerSecondToKnots(float ms);

// Wind force 0..12 on the unrounded speed (half-open intervals); picks the speed-table row.
int BeaufortForce(float knots);
// Wind force 0..12 after rounding the speed to whole knots (halves to even); rose labels.
int BeaufortForceRounded(float knots);
// Current arrow class 0..12: nearest integer to 5 x speed (halves to even), clamped.
int CurrentSpeedClass(float knots);

// The map component measures angles in 1/1500 second of arc.
inline constexpr std::int32_t kMapUnitsPerDegree = 5400000;
inline constexpr std::int32_t kMapUnitsPerMinute = 90000;
inline constexpr std::int32_t kMapUnitsPerSecond = 1500;

// Decimal degrees to map units: whole degrees (mod 360, sign kept), minutes and seconds
// truncated toward zero, the rest of the second rounded to the nearest unit (halves to
// even). A value that is not finite gives 0.
std::int32_t DegreesToMapUnits(double degrees);
double MapUnitsToDegrees(std::int32_t units);

// Conversions for what the user sees and types, by the display unit settings.
float SpeedToDisplay(float knots, const UnitSettings& units);      // knots, m/s or km/h
float SpeedFromDisplay(float value, const UnitSettings& units);    // back to knots
float DistanceToDisplay(float nauticalMiles, const UnitSettings& units);  // NM or km
float LengthToDisplay(float feet, const UnitSettings& units);      // wave heights, waterline: ft or m
float LengthFromDisplay(float value, const UnitSettings& units);   // back to feet
float TemperatureToDisplay(float fahrenheit, const UnitSettings& units);  // °F or °C
// The unit of a shown temperature: "°F" or "°C" (UTF-8).
const char* TemperatureUnitText(const UnitSettings& units);
// Millibars and hectopascals are the same number; only the label differs.
inline float PressureToDisplay(float millibars, const UnitSettings&) { return millibars; }

}  // namespace tsr2
