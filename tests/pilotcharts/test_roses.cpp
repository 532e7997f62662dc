// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Representative direction and speed of a rose, and the read-out texts.
#include "climate/PilotChart.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>

using tsr2::PilotChartCell;

namespace {

// Rose gives the wind and current roses the same frequencies and speeds, so each case checks the
// wind and the current function against one expectation. MeanWindSpeed 1000 is 10 knots in
// hundredths, which keeps the cell from reading as land (32767).
PilotChartCell Rose(std::array<int, 8> freq, std::array<int, 8> speed)
{
    PilotChartCell c;
    // Zeroing the whole cell first leaves the calms and every scalar that is not set below at
    // zero.
    std::memset(&c, 0, sizeof c);
    for (int k = 0; k < 8; ++k) {
        c.WindFrequency[k] = static_cast<std::int16_t>(freq[k]);
        c.WindSpeed[k] = static_cast<std::int16_t>(speed[k]);
        c.CurrentFrequency[k] = static_cast<std::int16_t>(freq[k]);
        c.CurrentSpeed[k] = static_cast<std::int16_t>(speed[k]);
    }
    c.MeanWindSpeed = 1000;
    return c;
}

// As a frequency, 1000 is 10 % in hundredths of a percent; as a speed, 1000 is 10 knots.
constexpr std::array<int, 8> kFlat = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};

}  // namespace

TEST(PilotChartRose, RepresentativeDirection)
{
    // Mode 0 is Highest Occurence and mode 1 is Average All; expected is the direction in degrees,
    // with N at 0.
    struct Case {
        const char* what;
        std::array<int, 8> freq;
        int mode, expected;
    } cases[] = {
        // Tie at the top in Highest Occurence falls back to Average All: S(N) = S(NE) = 360 %, N first.
        {"tie at top", {2000, 2000, 1000, 1000, 1000, 1000, 1000, 1000}, 0, 0},
        {"tie at top, average", {2000, 2000, 1000, 1000, 1000, 1000, 1000, 1000}, 1, 0},
        {"NE alone largest", {1000, 3000, 1000, 1000, 1000, 1000, 1000, 1000}, 0, 45},
        {"trades: NE 48.5, E 51.5", {0, 4850, 5150, 0, 0, 0, 0, 0}, 1, 90},
        {"trades, highest", {0, 4850, 5150, 0, 0, 0, 0, 0}, 0, 90},
        // A lone peak loses to a broad shoulder under Average All.
        {"peak N vs shoulder around SE", {3000, 0, 1500, 2000, 1500, 0, 0, 0}, 0, 0},
        {"peak N vs shoulder, average", {3000, 0, 1500, 2000, 1500, 0, 0, 0}, 1, 90},
        {"all equal", {1250, 1250, 1250, 1250, 1250, 1250, 1250, 1250}, 1, 0},
        {"all equal, highest", {1250, 1250, 1250, 1250, 1250, 1250, 1250, 1250}, 0, 0},
        {"wraps: NW and N", {4000, 0, 0, 0, 0, 0, 0, 4500}, 1, 315},
        {"100 % calm", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
    };
    // Rose fills both roses alike, so the wind and current answers must agree for every case.
    for (const Case& c : cases) {
        const PilotChartCell cell = Rose(c.freq, kFlat);
        EXPECT_EQ(tsr2::WindDirection(cell, c.mode), c.expected) << c.what;
        EXPECT_EQ(tsr2::CurrentDirection(cell, c.mode), c.expected) << c.what;
    }
}

TEST(PilotChartRose, AbsentRoseGivesZero)
{
    // Speeds of -9999 at N, NE and E mark the wind rose absent, so direction and speed come back 0
    // whatever the frequencies say.
    PilotChartCell cell = Rose({0, 5000, 5000, 0, 0, 0, 0, 0}, {-9999, -9999, -9999, 500, 0, 0, 0, 0});
    EXPECT_TRUE(tsr2::WindRoseAbsent(cell));
    EXPECT_EQ(tsr2::WindDirection(cell, 0), 0);
    EXPECT_EQ(tsr2::WindDirection(cell, 1), 0);
    EXPECT_EQ(tsr2::WindSpeedForDirection(cell, 45), 0.0);
    EXPECT_EQ(tsr2::CurrentSpeedForDirection(cell, 135), 0.0);
    // Only N and NE marked: the rose counts as present.
    cell.WindSpeed[2] = 0;
    EXPECT_FALSE(tsr2::WindRoseAbsent(cell));
}

TEST(PilotChartRose, SpeedForDirection)
{
    // In knots these speeds are N 1, NE 17, E 18, SE 0, S 4, SW 5, W 6 and NW 7. With flat
    // frequencies, the SE zero counts as having no observations and takes a weighted blend of the
    // others: 9 + 2 + 4.25 + 1.25 + 0.1667 + 1 + 0.875 = 18.54 knots.
    const std::array<int, 8> speeds = {100, 1700, 1800, 0, 400, 500, 600, 700};
    const PilotChartCell cell = Rose(kFlat, speeds);
    struct Case {
        int direction;
        double knots;
    } cases[] = {
        {0, 1.0}, {360, 1.0}, {45, 17.0}, {90, 18.0}, {180, 4.0}, {-180, 4.0}, {225, 5.0}, {-135, 5.0},
        {270, 6.0}, {-90, 6.0}, {315, 7.0}, {-45, 7.0},
        // SE has no observations: 18/2 + 4/2 + 17/4 + 5/4 + 1/6 + 6/6 + 7/8.
        {135, 18.0 / 2 + 4.0 / 2 + 17.0 / 4 + 5.0 / 4 + 1.0 / 6 + 6.0 / 6 + 7.0 / 8},
        {40, 17.0},  // off the eight directions: the nearest one
        {765, 17.0},  // two turns and 45
        {std::numeric_limits<int>::max(), 18.0 / 2 + 4.0 / 2 + 17.0 / 4 + 5.0 / 4 + 1.0 / 6 + 6.0 / 6 + 7.0 / 8},
        {std::numeric_limits<int>::min(), 5.0},  // extremes reduce without overflow
    };
    // Directions reduce modulo 360. INT_MAX leaves 127, which is nearest SE at 135. INT_MIN leaves
    // -128, which becomes 232 and is nearest SW at 225.
    for (const Case& c : cases) {
        EXPECT_NEAR(tsr2::WindSpeedForDirection(cell, c.direction), c.knots, 1e-9) << c.direction;
        EXPECT_NEAR(tsr2::CurrentSpeedForDirection(cell, c.direction), c.knots, 1e-9) << c.direction;
    }
    // Neighbours of 10 knots all round: 10 x (2/2 + 2/4 + 2/6 + 1/8) = 19.58 knots.
    const PilotChartCell hole = Rose(kFlat, {0, 1000, 1000, 1000, 1000, 1000, 1000, 1000});
    EXPECT_NEAR(tsr2::WindSpeedForDirection(hole, 0), 19.583333333, 1e-6);
}

TEST(PilotChartTexts, ValuesInEachUnit)
{
    // The stored units follow from the expectations: wind in hundredths of a knot, wave height in
    // hundredths of a foot, temperatures in hundredths of a degree F, and pressure in tenths of a
    // millibar.
    PilotChartCell cell = Rose(kFlat, kFlat);
    cell.MeanWindSpeed = 1700;
    cell.GalePercent = 18;
    cell.HeavyIcingPercent = 0;
    // A percentage of 255 marks no data and reads "No Data"; a 0 % still prints.
    cell.LightIcingPercent = 255;
    cell.WaveHeight = 650;
    cell.SeaTemperature = 7664;
    cell.AirTemperature = 3200;
    cell.DewPoint = -400;
    cell.Pressure = 10161;

    // Default UnitSettings gives knots, feet, degrees F and millibars.
    tsr2::UnitSettings imperial;
    auto t = tsr2::FormatCellValues(cell, imperial);
    EXPECT_EQ(t.MeanWindSpeed, "17.0 Knots");
    EXPECT_EQ(t.Gales, "18 %");
    EXPECT_EQ(t.HeavyIcing, "0 %");
    EXPECT_EQ(t.LightIcing, "No Data");
    EXPECT_EQ(t.WaveHeight, "6.5 Feet");
    EXPECT_EQ(t.SeaTemperature, "76.6\u00B0F");
    EXPECT_EQ(t.AirTemperature, "32.0\u00B0F");
    EXPECT_EQ(t.DewPoint, "-4.0\u00B0F");
    EXPECT_EQ(t.Pressure, "1016.1 mb");

    tsr2::UnitSettings metric;
    metric.SpeedUnits = 1;
    metric.WaveHeightUnits = 1;
    metric.TemperatureUnits = 1;
    metric.PressureUnits = 1;
    t = tsr2::FormatCellValues(cell, metric);
    // 17 knots times 0.5144 is 8.745 m/s, shown as 8.7; 6.5 feet is 1.98 m, shown as 2.0; and
    // 76.64 F is (76.64 - 32) x 5/9 = 24.8 C.
    EXPECT_EQ(t.MeanWindSpeed, "8.7 m/s");
    EXPECT_EQ(t.WaveHeight, "2.0 Meters");
    EXPECT_EQ(t.SeaTemperature, "24.8\u00B0C");
    EXPECT_EQ(t.AirTemperature, "0.0\u00B0C");
    EXPECT_EQ(t.DewPoint, "-20.0\u00B0C");
    EXPECT_EQ(t.Pressure, "1016.1 hPa");  // same number as millibars

    metric.SpeedUnits = 2;
    // 17 knots times 1.852 is 31.48, shown as 31.5 km/h.
    EXPECT_EQ(tsr2::FormatCellValues(cell, metric).MeanWindSpeed, "31.5 km/h");

    // One scalar without data reads "No Data", not 3276.7.
    cell.SeaTemperature = 32767;
    cell.Pressure = 32767;
    t = tsr2::FormatCellValues(cell, imperial);
    EXPECT_EQ(t.SeaTemperature, "No Data");
    EXPECT_EQ(t.Pressure, "No Data");
    EXPECT_EQ(t.AirTemperature, "32.0\u00B0F");
}

TEST(PilotChartTexts, LandCellReadsNoDataAndMarksBothRoses)
{
    PilotChartCell cell = Rose(kFlat, kFlat);
    // A MeanWindSpeed of 32767 makes every field read "No Data", even with GalePercent and
    // SeaTemperature set to values.
    cell.MeanWindSpeed = 32767;
    cell.GalePercent = 3;
    cell.SeaTemperature = 7000;
    const auto t = tsr2::FormatCellValues(cell, tsr2::UnitSettings{});
    for (const std::string* s : {&t.MeanWindSpeed, &t.Gales, &t.HeavyIcing, &t.LightIcing, &t.WaveHeight,
                                 &t.SeaTemperature, &t.AirTemperature, &t.DewPoint, &t.Pressure})
        EXPECT_EQ(*s, "No Data");
    // After formatting, the cell itself holds -9999 in the N and NE speeds of both roses, and E
    // keeps its 1000.
    EXPECT_EQ(cell.WindSpeed[0], -9999);
    EXPECT_EQ(cell.WindSpeed[1], -9999);
    EXPECT_EQ(cell.CurrentSpeed[0], -9999);
    EXPECT_EQ(cell.CurrentSpeed[1], -9999);
    EXPECT_EQ(cell.WindSpeed[2], 1000);
}
