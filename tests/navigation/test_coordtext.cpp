// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "navigation/CoordText.h"
#include "navigation/Units.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace tsr2 {
namespace {

TEST(CoordText, FormatMapAngle)
{
    struct Case {
        std::int32_t angle;
        const char* hint;
        const char* text;
    };
    const Case cases[] = {
        {-45900000, "N", "8° 30.00' S"},
        {-45900000, "n", "8° 30.00' S"},
        {45900000, "North", "8° 30.00' N"},
        {0, "E", "0° 0.00' E"},
        {-332100000, "E", "61° 30.00' W"},
        {-45000, "N", "0° 0.50' S"},        // under a degree keeps its hemisphere
        {45900000, "", "8° 30.00'"},        // no hint, no letter
        {45900000, "x", "8° 30.00'"},
        {5399999, "N", "1° 0.00' N"},       // minutes that print as 60.00 carry into the degrees
        {971999000, "E", "179° 59.99' E"},
        {971999995, "E", "180° 0.00' E"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatMapAngle(c.angle, c.hint), c.text) << c.angle << " " << c.hint;
}

TEST(CoordText, FormatDegreesPrefixed)
{
    struct Case {
        const char* hint;
        double angle;
        const char* text;
    };
    const Case cases[] = {
        {"N", 12.5, "N12° 30.00'"},
        {"E", -0.25, "W0° 15.00'"},
        {"N", -0.5, "S0° 30.00'"},
        {"e", 61.95, "E61° 57.00'"},
        {"", -61.95, "61° 57.00'"},
        {"N", 12.9999999, "N13° 0.00'"},  // not 12° 60.00'
        {"N", 0, "N0° 0.00'"},
        // Numbers no position can have (a damaged file) print as unknown.
        {"E", 1.45682e144, "E?"},
        {"N", -1e300, "S?"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDegreesPrefixed(c.hint, c.angle), c.text) << c.angle;
}

TEST(CoordText, FormatZeroPadded)
{
    struct Case {
        int decimals;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, 45, "045"},      {1, 5.5, "005.5"},   {0, 359.6, "360"},   {0, 7, "007"},   {2, 12.345, "012.35"},
        {1, 1234.5, "1234.5"},                                          // wider than the field: not cut
        {2, -1.5, "-01.50"}, {0, -5, "-05"},      {2, -0.001, "000.00"},  // negatives keep the sign in front
    };
    for (const Case& c : cases) EXPECT_EQ(FormatZeroPadded(c.decimals, c.value), c.text) << c.value;
}

TEST(CoordText, ParsesTheFormsSailorsType)
{
    struct Case {
        const char* text;
        CoordAxis axis;
        double value;
    };
    const auto lat = CoordAxis::Latitude, lon = CoordAxis::Longitude;
    const Case cases[] = {
        {"12.5", lat, 12.5},
        {"-61.5", lon, -61.5},
        {"+45", lat, 45},
        {"12.5N", lat, 12.5},
        {"12.5 s", lat, -12.5},
        {"61W", lon, -61},
        {"61 e", lon, 61},
        {"12 30.5 N", lat, 12 + 30.5 / 60},
        {"12°30.5'N", lat, 12 + 30.5 / 60},
        {"12° 30.5' N", lat, 12 + 30.5 / 60},
        {"12º30'S", lat, -12.5},
        {"N12 30.5", lat, 12 + 30.5 / 60},
        {"W061 57.00", lon, -(61 + 57.0 / 60)},
        {"12 30 15 S", lat, -(12 + 30 / 60.0 + 15 / 3600.0)},
        {"12°30′15″N", lat, 12 + 30 / 60.0 + 15 / 3600.0},
        {"12°30'15\"N", lat, 12 + 30 / 60.0 + 15 / 3600.0},
        {"12:30:15N", lat, 12 + 30 / 60.0 + 15 / 3600.0},
        {"-12 30", lat, -12.5},
        {"  90  ", lat, 90},
        {"-180", lon, -180},
        {"180 0.0 E", lon, 180},
        {"0 30 S", lat, -0.5},
        {".5", lat, 0.5},
        {"-0", lat, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto v = ParseCoordinate(c.text, c.axis, &error);
        ASSERT_TRUE(v.has_value()) << c.text << ": " << error;
        EXPECT_NEAR(*v, c.value, 1e-12) << c.text;
        EXPECT_FALSE(std::signbit(*v) && *v == 0) << c.text << " gives -0";
    }
}

// More digits than a double can hold.
const std::string kManyNinesText(400, '9');
const char* const kManyNines = kManyNinesText.c_str();

TEST(CoordText, RejectsWithAMessageThatNamesTheProblem)
{
    struct Case {
        const char* text;
        CoordAxis axis;
        const char* message;  // part of the error text
    };
    const auto lat = CoordAxis::Latitude, lon = CoordAxis::Longitude;
    const Case cases[] = {
        {"", lat, "empty latitude"},
        {"   ", lon, "empty longitude"},
        {"91", lat, "out of range"},
        {"90.0001N", lat, "out of range"},
        {"-180.5", lon, "out of range"},
        {"181 W", lon, "out of range"},
        {kManyNines, lat, "out of range"},
        {"12x", lat, "unexpected 'x'"},
        {"abc", lat, "unexpected 'a'"},
        {"12N30", lat, "unexpected 'N'"},
        {"12N", lon, "takes E or W"},
        {"61W", lat, "takes N or S"},
        {"N12S", lat, "two hemisphere letters"},
        {"-12S", lat, "sign or a hemisphere letter"},
        {"S-12", lat, "sign or a hemisphere letter"},
        {"- 12", lat, "a number must follow the sign"},
        {"N", lat, "no number"},
        {"12 60", lat, "minutes must be below 60"},
        {"12 30 60", lat, "seconds must be below 60"},
        {"12.5 30", lat, "only the last"},
        {"12 30.5 15", lat, "only the last"},
        {"1 2 3 4", lat, "more than degrees, minutes and seconds"},
        {"12'", lat, "minutes given without degrees"},
        {"12°30°", lat, "degrees mark is out of place"},
        {"1e5", lat, "unexpected 'e'"},
        {"nan", lat, "'nan'"},
        {"inf", lat, "unexpected 'i'"},
        {"12..5", lat, "unexpected '.'"},
        {"12,5", lat, "unexpected ','"},
        {"12.5.", lat, "unexpected '.'"},
        {".", lat, "lone '.'"},
        {"12 ° ° 30", lat, "unexpected '°'"},
        {"12°.5", lat, "unexpected '.'"},
        {"12°30'.5", lat, "unexpected '.'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseCoordinate(c.text, c.axis, &error).has_value()) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
    }
    EXPECT_FALSE(ParseLatitude("91").has_value());  // no error text asked for
}

// The window runs under the user's locale; a decimal comma there must not cut
// "12.5" to 12. Needs a locale with a decimal comma (skipped where none is installed).
TEST(CoordText, ParsesTheDecimalPointWhateverTheLocale)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
        GTEST_SKIP() << "no German locale installed";
    const auto lat = ParseLatitude("12.5");
    const auto lon = ParseLongitude("61 57.5 W");
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(lat.has_value());
    EXPECT_DOUBLE_EQ(*lat, 12.5);
    ASSERT_TRUE(lon.has_value());
    EXPECT_NEAR(*lon, -(61 + 57.5 / 60), 1e-12);
}

}  // namespace
}  // namespace tsr2
