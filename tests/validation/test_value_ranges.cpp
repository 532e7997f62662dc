// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/SettingRanges.h"
#include "settings/Settings.h"
#include "fileio/Encoding.h"
#include "passage/PassageFile.h"
#include "passage/ValueRanges.h"
#include "passage/VesselProfile.h"
#include "passage/WaypointTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace tsr2 {
namespace {

// Quiet NaN and infinity are fed to the range checks below; each must be refused, and the messages
// print them as "nan", "inf" and "-inf".
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Bounds are inclusive: -90 and 90 pass for latitude. A value out of range gives "Name must be
// between min and max unit (got value)". Large values print in exponent form, so 1e308 shows as
// "1e+308" and a whole number like 91 shows without a decimal point.
TEST(ValueRanges, MessagesGiveTheRangeAndTheValue)
{
    struct Case {
        ValueRange range;
        double value;
        const char* says;  // "" when the value fits
    };
    const Case cases[] = {
        {ranges::Latitude, 90, ""},
        {ranges::Latitude, -90, ""},
        {ranges::Latitude, 91, "Latitude must be between -90 and 90 degrees (got 91)"},
        {ranges::Latitude, NaN, "Latitude must be between -90 and 90 degrees (got nan)"},
        {ranges::Longitude, 540, "Longitude must be between -360 and 360 degrees (got 540)"},
        {ranges::Longitude, -Inf, "(got -inf)"},
        {ranges::FuelRate, 1e308, "Fuel rate must be between 0 and 1000000 per hour (got 1e+308)"},
        {ranges::Delay, -0.5, "Delay must be between 0 and 36525 days (got -0.5)"},
        {ranges::Displacement, 5, ""},
    };
    for (const Case& c : cases) {
        const std::string problem = RangeProblem(c.range, c.value);
        // An empty expectation string means the value fits, so RangeProblem must return an empty
        // string rather than a message.
        if (*c.says == 0) EXPECT_EQ(problem, "") << c.range.name << " " << c.value;
        else EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
    std::string problem;
    // ParseRangedNumber is false on failure and fills `problem`. On success it equals the parsed
    // number, as the 2.5 check shows. Text that is not a number gets its own "is not a number"
    // message, with the text quoted.
    EXPECT_FALSE(ParseRangedNumber(ranges::FuelRate, "abc", problem));
    EXPECT_EQ(problem, "Fuel rate is not a number (got \"abc\")");
    // "1e999" does parse, but it overflows to infinity, so it is refused by the range check with
    // "(got inf)" rather than as text that is not a number.
    EXPECT_FALSE(ParseRangedNumber(ranges::FuelRate, "1e999", problem));
    EXPECT_NE(problem.find("(got inf)"), std::string::npos) << problem;
    EXPECT_EQ(ParseRangedNumber(ranges::FuelRate, "2.5", problem), 2.5);
}

// The smallest passage every case spoils. RenumberWaypoints and SyncCount follow the resize so the
// numbering and the stored count match the vector.
PassageData TwoWaypoints()
{
    PassageData p;
    p.Created = EncodeDate(2024, 3, 1);
    p.Waypoints.resize(2);
    p.Waypoints[0].Lat = 10;
    p.Waypoints[0].Lon = -20;
    p.Waypoints[1].Lat = 11;
    p.Waypoints[1].Lon = -21;
    RenumberWaypoints(p);
    p.SyncCount();
    return p;
}

// Every number of a passage record that no reader passes on, one field at a time:
// the .TR2 reader refuses it naming the waypoint and the allowed range, and the
// writer and the GPX export refuse to write it.
TEST(ValueRanges, PassageReaderRefusesEachBadNumber)
{
    // The spoilers are captureless lambdas, so they convert to plain function pointers and fit in
    // a constant table.
    struct Case {
        const char* name;
        void (*spoil)(PassageData&);
        const char* says;
    };
    const Case cases[] = {
        {"latitude past the pole", [](PassageData& p) { p.Waypoints[1].Lat = 91; },
         "Waypoint 2: Latitude must be between -90 and 90 degrees (got 91)"},
        {"NaN latitude", [](PassageData& p) { p.Waypoints[0].Lat = NaN; }, "Waypoint 1: Latitude"},
        {"longitude one turn too far", [](PassageData& p) { p.Waypoints[1].Lon = 540; },
         "Waypoint 2: Longitude must be between -360 and 360 degrees (got 540)"},
        {"infinite longitude", [](PassageData& p) { p.Waypoints[0].Lon = Inf; }, "(got inf)"},
        {"301-digit latitude", [](PassageData& p) { p.Waypoints[0].Lat = 1e300; }, "(got 1e+300)"},
        {"date", [](PassageData& p) { p.Waypoints[0].Date = 1e300; }, "Waypoint 1: Date must be between"},
        {"negative delay",
         [](PassageData& p) {
             // Time is judged against the Delay range only with this date type set. The message
             // then names the Delay range in days, not Time.
             p.Waypoints[1].DateType = DT_DelayTime;
             p.Waypoints[1].Time = -1;
         },
         "Waypoint 2: Delay must be between 0 and 36525 days (got -1)"},
        {"NaN time", [](PassageData& p) { p.Waypoints[0].Time = NaN; }, "Waypoint 1: Time"},
        {"noon position",
         [](PassageData& p) {
             // A noon record is named by its record number ("Noon position (record 2)"), not as a
             // waypoint. The vector grew, so numbering and count are synced again.
             PassagePoint noon;
             noon.DateType = DT_ActualNoon;
             noon.Lat = NaN;
             p.Waypoints.insert(p.Waypoints.begin() + 1, noon);
             RenumberWaypoints(p);
             p.SyncCount();
         },
         "Noon position (record 2): Latitude"},
        {"creation date", [](PassageData& p) { p.Created = NaN; }, "Creation date: Date"},
    };
    // The unspoiled passage must decode first, so a refusal in any case below can only come from
    // the one spoiled field.
    const std::string good = EncodeTR2(TwoWaypoints(), "");
    {
        PassageData p;
        std::string stored, error;
        ASSERT_TRUE(DecodeTR2(good, p, stored, error)) << error;
    }
    for (const Case& c : cases) {
        PassageData bad = TwoWaypoints();
        c.spoil(bad);
        PassageData read;
        // The marker checks that a failed DecodeTR2 leaves its output passage unchanged.
        read.Description = "untouched";
        std::string stored, error;
        EXPECT_FALSE(DecodeTR2(EncodeTR2(bad, ""), read, stored, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(read.Description, "untouched") << c.name;
        // The writer-side check gives exactly the reader's message, so a passage that would be
        // refused on reading is also caught before it is written.
        EXPECT_EQ(PassageValuesProblem(bad), error) << c.name;
    }
}

// The legacy layout stores single-precision positions: a NaN there is refused too.
TEST(ValueRanges, LegacyReaderRefusesANaNPosition)
{
    // Version, description, 50 bytes, 50 slots of 4+4+2+text+28 bytes, the count, ...
    std::string bytes;
    // Helpers append raw values in the host's byte order: 16-bit integers, 32-bit floats, and
    // texts stored as a 16-bit length followed by the bytes.
    auto s16 = [&](std::int16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
    auto f32 = [&](float v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    auto text = [&](const std::string& t) {
        s16(static_cast<std::int16_t>(t.size()));
        bytes += t;
    };
    // The version text comes first, then an empty description.
    text("1.03");
    text("");
    bytes.append(50, '\0');
    // Slot 1 holds the NaN latitude and every other slot gets 10+i. With two slots in use, the NaN
    // lies in waypoint 2.
    for (int i = 0; i < 50; ++i) {
        f32(i == 1 ? std::numeric_limits<float>::quiet_NaN() : 10.0f + i);
        f32(20.0f);
        bytes.append(2, '\0');
        text("");
        bytes.append(28, '\0');
    }
    // The in-use count of 2 puts slot 1 inside the read waypoints, so the NaN is actually checked.
    s16(2);  // in use
    s16(0);  // legacy word
    bytes.append(2, '\0');
    s16(0);  // no departure date
    bytes.append(2, '\0');
    text("");
    text("");
    s16(0);
    for (std::int16_t v : {30, 0, 1, 1, 100}) s16(v);  // feet, inches, displacement, type, percent
    // 4 * 5 * 14 = 280 zero bytes.
    bytes.append(4 * 5 * 14, '\0');
    f32(6);
    text("");
    f32(1);
    PassageData p;
    SetDefaultVesselProfile(p.Profile);
    std::string error;
    // A single-precision NaN must be refused just like the double-precision one in the .TR2
    // layout, naming the waypoint.
    EXPECT_FALSE(DecodePSG(bytes, p, 45000, error));
    EXPECT_NE(error.find("Waypoint 2: Latitude"), std::string::npos) << error;
}

TEST(ValueRanges, ProfileReaderRefusesEachBadNumber)
{
    struct Case {
        const char* name;
        void (*spoil)(VesselProfile&);
        const char* says;
    };
    const Case cases[] = {
        {"NaN fuel rate", [](VesselProfile& v) { v.FuelRate = std::numeric_limits<float>::quiet_NaN(); },
         "Fuel rate must be between 0 and 1000000 per hour (got nan)"},
        {"infinite cruising speed", [](VesselProfile& v) { v.CruisingSpeed = std::numeric_limits<float>::infinity(); },
         "Cruising speed must be between 0 and 1000 knots (got inf)"},
        {"negative waterline", [](VesselProfile& v) { v.WaterlineLength = -3; },
         "Waterline length must be between 0 and 2000 feet (got -3)"},
        {"minimum speed", [](VesselProfile& v) { v.MinimumSpeed = 5000; }, "Minimum speed"},
        {"negative percentage", [](VesselProfile& v) { v.SpeedPercent = -5; }, "Speed percent"},
        {"NaN in the table", [](VesselProfile& v) { v.SpeedTable[4][2] = std::numeric_limits<float>::quiet_NaN(); },
         "Speed table at force 3, Close Reach: Boat speed must be between 0 and 2000 knots (got nan)"},
        {"infinite extra value", [](VesselProfile& v) { v.ExtraValue = std::numeric_limits<float>::infinity(); },
         "Extra value"},
        {"creation date", [](VesselProfile& v) { v.Created = -1e9; }, "Creation date"},
    };
    // Each case spoils a fresh copy of the defaults, so only one field is ever out of range.
    VesselProfile good;
    SetDefaultVesselProfile(good);
    for (const Case& c : cases) {
        VesselProfile bad = good;
        c.spoil(bad);
        // Filling `read` with a marker name shows that a Damaged result leaves the caller's
        // profile unchanged.
        VesselProfile read = good;
        read.VesselName = "untouched";
        std::string error;
        EXPECT_EQ(DecodeVesselProfile(EncodeVesselProfile(bad), read, error), ProfileDecode::Damaged) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(read.VesselName, "untouched") << c.name;
    }
}

// What the program itself makes is never refused: the defaults, the fastest generated
// power table, an empty (zero-filled) profile, and unused table cells.
TEST(ValueRanges, ValuesTheProgramWritesAreAccepted)
{
    VesselProfile v;
    EXPECT_EQ(VesselProfileProblem(v), "");
    SetDefaultVesselProfile(v);
    EXPECT_EQ(VesselProfileProblem(v), "");
    v.VesselType = VT_Power;
    v.PowerLevel = PL_High;
    // Cruising speed is set to the very top of its range. The table generated from it must still
    // keep every cell inside the boat-speed range.
    v.CruisingSpeed = static_cast<float>(ranges::CruisingSpeed.max);
    GenerateSpeedTable(v);
    EXPECT_EQ(VesselProfileProblem(v), "");
    v.SpeedTable[0][0] = std::numeric_limits<float>::quiet_NaN();  // row 0 and column 0 are never read
    EXPECT_EQ(VesselProfileProblem(v), "");

    PassageData p = TwoWaypoints();
    p.Waypoints[1].Lon = 200;  // past the antimeridian, as a route drawn across it
    p.Waypoints[1].DateType = DT_DelayTime;
    // ParseDelayText gives an optional-like value; "3 d 4 h" is dereferenced into Time and must
    // pass the Delay range.
    p.Waypoints[1].Time = *ParseDelayText("3 d 4 h");
    EXPECT_EQ(PassageValuesProblem(p), "");
    // A delay the editor accepts is one the reader accepts, and no more.
    EXPECT_TRUE(ParseDelayText("36525"));
    // 36525 is the Delay maximum in days. The editor's parser accepts exactly that and refuses one
    // more, as well as huge values.
    EXPECT_FALSE(ParseDelayText("36526"));
    EXPECT_FALSE(ParseDelayText("1e300"));
    // An out-of-range delay is shown as text rather than as a formatted number.
    EXPECT_EQ(FormatDelayText(1e300), "invalid delay");
}

// Names match regardless of case ("month", "locationfontcolor13"), and messages use the canonical
// spelling. Unknown names return "" and are not checked, and neither is LocationFontColor14 or
// "Default Profile". Colours top out at 16777215 (0xFFFFFF), so 0x1000000 is one over.
TEST(SettingRanges, SetRefusesWhatTheReaderWouldIgnore)
{
    struct Case {
        const char* name;
        long long value;
        const char* says;
    };
    const Case cases[] = {
        {"Month", 99, "Month must be between 1 and 12 (got 99)"},
        {"month", 0, "Month must be between 1 and 12 (got 0)"},
        {"Month", 12, ""},
        {"GCResolution", 7, "GCResolution must be between 0 and 2 (got 7)"},
        {"SpeedUnits", -3, "SpeedUnits must be between 0 and 2 (got -3)"},
        {"DataResolution", 3, "DataResolution must be 1 or 5 (got 3)"},
        {"DataResolution", 5, ""},
        {"Projection", 3, "Projection must be between 0 and 2"},
        {"PressureUnits", 2, "PressureUnits must be between 0 and 1"},
        {"LandColor", 0x1000000, "LandColor must be between 0 and 16777215"},
        {"locationfontcolor13", -1, "LocationFontColor13 must be between 0 and 16777215"},
        {"LocationFontColor14", -1, ""},  // no such class: not a known setting
        {"LocationSymbolSizeNew0", 4, "LocationSymbolSizeNew0 must be between 5 and 200"},
        {"GPSPort", 70000, "GPSPort must be between 1 and 65535"},
        {"Default Profile", 5, ""},
        {"SomethingElse", -7, ""},
    };
    for (const Case& c : cases) {
        const std::string problem = SettingValueProblem(c.name, c.value);
        if (*c.says == 0) EXPECT_EQ(problem, "") << c.name;
        else EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
    // Every default of a ranged setting lies in its range.
    for (const auto& info : KnownSettings()) {
        // Only Integer settings with a default text are checked; stoll turns that text into the
        // value passed to SettingValueProblem.
        if (info.type != SettingType::Integer || info.defaultText.empty()) continue;
        EXPECT_EQ(SettingValueProblem(info.name, std::stoll(info.defaultText)), "") << info.name;
    }
}

TEST(TerminalText, ControlCharactersAreEscaped)
{
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain text, caf\xC3\xA9 \xC2\xB0", "plain text, caf\xC3\xA9 \xC2\xB0"},
        {"a\x1b[31mred", "a\\x1b[31mred"},
        {"bell\x07", "bell\\x07"},
        {"cr\rlf\ntab\t", "cr\\x0dlf\\x0atab\\x09"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7f"},
        {"csi\xC2\x9B" "2J", "csi\\u009b2J"},
        {"bad\xff", "bad\\xff"},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeControlCharacters(c.in), c.out);
    // Stored texts are Windows-1252: its unassigned 0x9D becomes a C1 control.
    EXPECT_EQ(ShownText("x\x9d\x1b"), "x\\u009d\\x1b");
    // With the second argument true, '\n' is kept as a line break, while '\r' is still escaped as
    // \x0d.
    EXPECT_EQ(EscapeControlCharacters("one\x07\ntwo\r\n", true), "one\\x07\ntwo\\x0d\n");
}

}  // namespace
}  // namespace tsr2
