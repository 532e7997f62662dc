// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "navigation/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tsr2 {
namespace {

// Every case compares exactly: the float result must equal the expected double rounded to float,
// not merely lie near it. Fahrenheit 212, 32 and -40 fix both the offset and the factor.
TEST(Units, ConversionsRoundToSinglePrecision)
{
    struct Case {
        const char* name;
        std::function<float(float)> f;
        float in;
        double expected;
    };
    const Case cases[] = {
        {"FeetToMetres", FeetToMetres, 10, 3.048006096},
        {"MetresToFeet", MetresToFeet, 1, 3.280833333},
        {"FahrenheitToCelsius", FahrenheitToCelsius, 212, 100},
        {"FahrenheitToCelsius", FahrenheitToCelsius, 32, 0},
        {"FahrenheitToCelsius", FahrenheitToCelsius, -40, -40},
        {"KnotsToMetresPerSecond", KnotsToMetresPerSecond, 10, 5.14444},
        {"KnotsToKilometresPerHour", KnotsToKilometresPerHour, 10, 18.52},
        {"NauticalMilesToKilometres", NauticalMilesToKilometres, 100, 185.2},
        {"KilometresPerHourToKnots", KilometresPerHourToKnots, 18.52f, 10},
        {"MetresPerSecondToKnots", MetresPerSecondToKnots, 5.14444f, 10},
    };
    for (const Case& c : cases) {
        const float got = c.f(c.in);
        EXPECT_EQ(got, static_cast<float>(c.expected)) << c.name << "(" << c.in << ")";
    }
    // There and back within single precision.
    EXPECT_FLOAT_EQ(MetresToFeet(FeetToMetres(10)), 10.0f);
    EXPECT_FLOAT_EQ(KilometresPerHourToKnots(KnotsToKilometresPerHour(7.3f)), 7.3f);
    EXPECT_FLOAT_EQ(MetresPerSecondToKnots(KnotsToMetresPerSecond(7.3f)), 7.3f);
}

// BeaufortForce rises exactly at each lower bound (0.99 kn is 0, 1 kn is 1, 63 kn is 12).
// BeaufortForceRounded reaches most forces a knot earlier (0.99 kn gives 1, 3.5 kn gives 2), keeps
// 0.5 kn at 0, and gives 12 only from 63.5 kn.
TEST(Units, BeaufortScalesAtTheirBounds)
{
    struct Case {
        float knots;
        int force, rounded;
    };
    const Case cases[] = {
        {-3, 0, 0},  {0, 0, 0},     {0.49f, 0, 0}, {0.5f, 0, 0},  // 0.5 rounds to 0
        {0.99f, 0, 1}, {1, 1, 1},   {2.5f, 1, 1},  {3.5f, 1, 2},  {3.99f, 1, 2}, {4, 2, 2},
        {6.99f, 2, 3}, {7, 3, 3},   {10.99f, 3, 4}, {11, 4, 4},  {16.99f, 4, 5}, {17, 5, 5},
        {21.99f, 5, 6}, {22, 6, 6}, {27.99f, 6, 7}, {28, 7, 7},  {33.99f, 7, 8}, {34, 8, 8},
        {40.99f, 8, 9}, {41, 9, 9}, {47.99f, 9, 10}, {48, 10, 10}, {55.99f, 10, 11}, {56, 11, 11},
        {62.99f, 11, 11}, {63, 12, 11}, {63.4f, 12, 11}, {63.5f, 12, 12}, {64, 12, 12}, {150, 12, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BeaufortForce(c.knots), c.force) << c.knots << " kn";
        EXPECT_EQ(BeaufortForceRounded(c.knots), c.rounded) << c.knots << " kn";
    }
    // A NaN speed gives force 0 in both scales, as a negative speed does.
    EXPECT_EQ(BeaufortForce(std::nanf("")), 0);
    EXPECT_EQ(BeaufortForceRounded(std::nanf("")), 0);
}

TEST(Units, CurrentSpeedClasses)
{
    struct Case {
        float knots;
        int cls;
    };
    // Negative speeds and anything up to 0.1 kn are class 0. The class stops rising at 12 from 2.3
    // kn, while 2.25 kn is still 11.
    const Case cases[] = {
        {-1, 0}, {0, 0}, {0.09f, 0}, {0.1f, 0},  // 0.5 rounds to 0
        {0.25f, 1}, {0.5f, 2}, {0.7f, 4}, {1.5f, 8}, {2.2f, 11}, {2.25f, 11}, {2.3f, 12}, {5, 12},
    };
    for (const Case& c : cases) EXPECT_EQ(CurrentSpeedClass(c.knots), c.cls) << c.knots << " kn";
}

TEST(Units, DegreesToMapUnits)
{
    struct Case {
        double degrees;
        std::int32_t units;
    };
    // At 5,400,000 units a degree, a second of arc is 1,500 units, so half a second is 750. Whole
    // turns drop with the sign kept: -370.25 becomes -10.25 degrees, which is -55,350,000.
    // 179.999999 degrees is 971,999,994.6 units and rounds to 971,999,995.
    const Case cases[] = {
        {0, 0},
        {1, 5400000},
        {-8.5, -45900000},
        {12.5, 67500000},
        {0.5 / 3600, 750},                // half a second
        {-61.5, -332100000},
        {360, 0},                         // whole turns drop
        {-370.25, -10 * 5400000 - 1350000},
        {179.999999, 971999995},          // fraction of a second rounds to the nearest unit
    };
    for (const Case& c : cases) EXPECT_EQ(DegreesToMapUnits(c.degrees), c.units) << c.degrees;
    EXPECT_EQ(DegreesToMapUnits(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(MapUnitsToDegrees(-45900000), -8.5);
}

TEST(Units, DisplayUnitsFollowTheSettings)
{
    // A default UnitSettings shows knots unchanged. Later fields are set on this same object, so
    // earlier choices stay in force.
    UnitSettings u;
    EXPECT_EQ(SpeedToDisplay(10, u), 10.0f);
    u.SpeedUnits = 1;
    // Each display value must equal the matching conversion bit for bit, and the From function
    // must undo it within float precision.
    EXPECT_EQ(SpeedToDisplay(10, u), KnotsToMetresPerSecond(10));
    EXPECT_FLOAT_EQ(SpeedFromDisplay(SpeedToDisplay(6.5f, u), u), 6.5f);
    u.SpeedUnits = 2;
    EXPECT_EQ(SpeedToDisplay(10, u), KnotsToKilometresPerHour(10));
    EXPECT_FLOAT_EQ(SpeedFromDisplay(SpeedToDisplay(6.5f, u), u), 6.5f);
    u.DistanceUnits = 1;
    EXPECT_EQ(DistanceToDisplay(100, u), NauticalMilesToKilometres(100));
    u.WaveHeightUnits = 1;
    EXPECT_EQ(LengthToDisplay(10, u), FeetToMetres(10));
    EXPECT_FLOAT_EQ(LengthFromDisplay(LengthToDisplay(38, u), u), 38.0f);
    u.TemperatureUnits = 1;
    EXPECT_EQ(TemperatureToDisplay(212, u), 100.0f);
    // A pressure shows the same number in millibars and hectopascals.
    UnitSettings mb, hpa;
    hpa.PressureUnits = 1;
    // The two settings differ only in PressureUnits, and both choices must show the same number.
    EXPECT_EQ(PressureToDisplay(1013.2f, mb), PressureToDisplay(1013.2f, hpa));
}

}  // namespace
}  // namespace tsr2
