// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "passage/PassageRecords.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

namespace tsr2 {

const char* DateTypeText(int dateType)
{
    switch (dateType) {
    case DT_None: return "None";
    case DT_DelayTime: return "Delay time";
    case DT_Departure: return "Departure Date/Time";
    case DT_ActualNoon: return "Actual Noon Position";
    case DT_PredictedNoon: return "Predicted Noon Position";
    default: return "";
    }
}

// The counter advances only for waypoints, so noon positions take no number: records waypoint,
// noon, waypoint become 1, NoonWPNum, 2.
void RenumberWaypoints(PassageData& passage)
{
    std::int32_t n = 0;
    for (auto& r : passage.Waypoints) r.WPNum = IsNoonPosition(r) ? NoonWPNum : ++n;
}

int WaypointCount(const PassageData& passage)
{
    int n = 0;
    for (const auto& r : passage.Waypoints)
        if (!IsNoonPosition(r)) ++n;
    return n;
}

int IndexOfWaypoint(const PassageData& passage, int wpNum)
{
    // Numbers of zero or below return -1 at once, so asking for NoonWPNum never finds a noon
    // position.
    if (wpNum <= 0) return -1;
    for (std::size_t i = 0; i < passage.Waypoints.size(); ++i)
        if (passage.Waypoints[i].WPNum == wpNum) return static_cast<int>(i);
    return -1;
}

std::string PassageCaption(const PassageData& passage)
{
    // The name is cut after the last "/" or "\" and before the last "."; "trips/Bermuda.v2.TR2"
    // gives "Bermuda.v2", a name without a dot stays whole, and ".TR2" gives "".
    if (passage.FileName.empty()) return "Untitled";
    std::string name = passage.FileName;
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    return name;
}

namespace {
// Days from 1970-01-01 to a civil date (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // January and February count as months of the year before, so each year runs from March and a
    // leap day falls at its end; the 400-year era of a negative year is rounded down through y -
    // 399.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The month is shifted so that March is 0 and February 11, and (153 * month + 2) / 5 gives the
    // days of the months before it in that March-based year.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

constexpr long long UnixEpochDay = 25569;  // 1970-01-01 as a date-time
}  // namespace

SerialDateTime EncodeDate(int year, int month, int day)
{
    // The day count from 1970-01-01 is moved to the 1899-12-30 origin; 1970-01-01 gives 0 + 25569
    // = 25569.
    return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                               UnixEpochDay);
}

void DecodeDate(SerialDateTime value, int& year, int& month, int& day)
{
    // floor takes the whole day below, so negative values land on the right date: -0.5 becomes day
    // -1, 1899-12-29.
    CivilFromDays(static_cast<long long>(std::floor(value)) - UnixEpochDay, year, month, day);
}

std::string DateTimeText(SerialDateTime value)
{
    // Values that are not finite, or are more than three million days from the origin, are
    // rejected before they are turned into a whole number of minutes.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return "invalid date";
    // Rounding to the minute comes before the split into day and time, so 1.9999 becomes 2880
    // minutes, day 2 at 00:00, and never "24:00"; for negative minutes the day is rounded down, so
    // -1 minute gives day -1 at 23:59.
    long long minutes = std::llround(value * 1440.0);
    long long day = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    const long long minuteOfDay = minutes - day * 1440;
    int y, m, d;
    DecodeDate(static_cast<double>(day), y, m, d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02lld:%02lld", y, m, d, minuteOfDay / 60, minuteOfDay % 60);
    return buf;
}

SerialDateTime NowDateTime()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r is the POSIX thread-safe form that fills `tm` with the local time.
    localtime_r(&t, &tm);
    return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
           (tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec) / 86400.0;
}

}  // namespace tsr2
