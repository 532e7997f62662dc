// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "navigation/Units.h"

#include <cmath>

namespace tsr2 {

namespace {
// Conversions are worked in extended precision and rounded once to float.
inline float ToFloat(long double v) { return static_cast<float>(v); }
}  // namespace

float FeetToMetres(float feet) { return ToFloat(static_cast<long double>(feet) * 12.0L / 39.37L); }
float MetresToFeet(float metres) { return ToFloat(static_cast<long double>(metres) * 39.37L / 12.0L); }
float FahrenheitToCelsius(float f)
{
    return ToFloat((static_cast<long double>(f) - 32.0L) * 0.5555555555555555556L);
}
float KnotsToMetresPerSecond(float knots) { return ToFloat(static_cast<long double>(knots) * 0.514444L); }
float KnotsToKilometresPerHour(float knots) { return ToFloat(static_cast<long double>(knots) * 1.852L); }
float NauticalMilesToKilometres(float nm) { return ToFloat(static_cast<long double>(nm) * 1.852L); }
float KilometresPerHourToKnots(float kmh) { return ToFloat(static_cast<long double>(kmh) / 1.852L); }
float MetresPerSecondToKnots(float ms) { return ToFloat(static_cast<long double>(ms) / 0.514444L); }

int BeaufortForce(float knots)
{
    // Lower bounds of forces 1..12; a NaN speed falls through to force 0.
    static constexpr float kLower[] = {1, 4, 7, 11, 17, 22, 28, 34, 41, 48, 56, 63};
    int force = 0;
    for (float bound : kLower) {
        if (knots >= bound) ++force;
        else break;
    }
    return force;
}

int BeaufortForceRounded(float knots)
{
    if (!std::isfinite(knots)) return knots > 0 ? 12 : 0;
    // nearbyint rounds halves to even in the default rounding mode.
    const double v = std::nearbyint(static_cast<double>(knots));
    static constexpr double kLower[] = {1, 4, 7, 11, 17, 22, 28, 34, 41, 48, 56, 64};
    int force = 0;
    for (double bound : kLower) {
        if (v >= bound) ++force;
        else break;
    }
    return force;
}

int CurrentSpeedClass(float knots)
{
    if (!std::isfinite(knots)) return knots > 0 ? 12 : 0;
    // The product is taken in single precision, as the speed itself is: 2.3 knots gives
    // 11.5 and so class 12, where a wider product (11.4999998) would give 11.
    const float five = 5.0f * knots;
    const float n = std::nearbyint(five);
    if (n <= 0) return 0;
    if (n > 11) return 12;
    return static_cast<int>(n);
}

std::int32_t DegreesToMapUnits(double degrees)
{
    if (!std::isfinite(degrees)) return 0;
    const long double d = degrees;
    const long double whole = std::trunc(d);
    const long double m = (d - whole) * 60.0L;
    const long double mWhole = std::trunc(m);
    const long double s = (m - mWhole) * 60.0L;
    const long double sWhole = std::trunc(s);
    const long double n = std::nearbyint((s - sWhole) * 1500.0L);
    const long double deg = std::fmod(whole, 360.0L);  // keeps the sign, like an integer mod
    return static_cast<std::int32_t>(deg * kMapUnitsPerDegree + mWhole * kMapUnitsPerMinute +
                                     sWhole * kMapUnitsPerSecond + n);
}

double MapUnitsToDegrees(std::int32_t units)
{
    return static_cast<double>(static_cast<long double>(units) / kMapUnitsPerDegree);
}

float SpeedToDisplay(float knots, const UnitSettings& u)
{
    switch (u.SpeedUnits) {
    case 1: return KnotsToMetresPerSecond(knots);
    case 2: return KnotsToKilometresPerHour(knots);
    default: return knots;
    }
}

float SpeedFromDisplay(float value, const UnitSettings& u)
{
    switch (u.SpeedUnits) {
    case 1: return MetresPerSecondToKnots(value);
    case 2: return KilometresPerHourToKnots(value);
    default: return value;
    }
}

float DistanceToDisplay(float nm, const UnitSettings& u)
{
    return u.DistanceUnits == 1 ? NauticalMilesToKilometres(nm) : nm;
}

float LengthToDisplay(float feet, const UnitSettings& u)
{
    return u.WaveHeightUnits == 1 ? FeetToMetres(feet) : feet;
}

float LengthFromDisplay(float value, const UnitSettings& u)
{
    return u.WaveHeightUnits == 1 ? MetresToFeet(value) : value;
}

float TemperatureToDisplay(float f, const UnitSettings& u)
{
    return u.TemperatureUnits == 1 ? FahrenheitToCelsius(f) : f;
}

const char* TemperatureUnitText(const UnitSettings& u) { return u.TemperatureUnits == 1 ? "\u00B0C" : "\u00B0F"; }

}  // namespace tsr2
