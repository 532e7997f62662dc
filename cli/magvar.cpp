// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 magvar: magnetic variation, inclination and total intensity at a position and date.
#include "settings/Folders.h"
#include "cli/Command.h"
#include "navigation/CoordText.h"
#include "navigation/MagVar.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <sstream>

namespace {

using tsr2::cli::Fixed;

using tsr2::cli::CommandError;
using tsr2::cli::UsageError;

// Holds a calendar date as three numbers, zero until ParseDate or Today fills it; RunMagVar
// formats it as the date text and turns it into a decimal year.
struct Date {
    int year = 0, month = 0, day = 0;
};

// Gregorian rule: divisible by 4 and not by 100, unless divisible by 400, so 2024 and 2000 are
// leap years but 1900 is not.
bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

Date ParseDate(const std::string& text)
{
    Date d;
    char extra = 0;
    // The length must be 10, the dashes must sit at positions 4 and 7, and sscanf must fill
    // exactly three fields; the trailing %c would fill a fourth if anything followed the day. So
    // "2025-03-05" passes while "2025-3-5" fails the length test.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &d.year, &d.month, &d.day, &extra) != 3 ||
        text[4] != '-' || text[7] != '-')
        throw UsageError{"--date must be YYYY-MM-DD, not '" + text + "'"};
    // Days per month in a common year; February gets one more when IsLeap holds, so 2024-02-29 is
    // accepted and 2025-02-29 is refused (29 > 28).
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month bounds are tested before kDays is indexed, and || stops at the first failing test,
    // so kDays[d.month - 1] is only read for months 1 to 12. Year 0 and below are refused.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 ||
        d.day > kDays[d.month - 1] + (d.month == 2 && IsLeap(d.year) ? 1 : 0))
        throw UsageError{"--date '" + text + "' is not a calendar date"};
    return d;
}

Date Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // std::tm counts years from 1900 and months from 0, so these offsets give a plain local
    // calendar date; tm_year 125 with tm_mon 0 becomes year 2025, month 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}


int RunMagVar(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p("tsr2 magvar LAT LON [--date YYYY-MM-DD | --year DECIMAL-YEAR] [--altitude KM]",
                           "Magnetic variation (declination, east positive), inclination and total intensity "
                           "from the World Magnetic Model.");
    p.Positional("LAT", "latitude: decimal degrees (north positive) or e.g. \"43 30.5N\"");
    p.Positional("LON", "longitude: decimal degrees (east positive) or e.g. \"61 30W\"");
    p.Option("date", "YYYY-MM-DD", "date of the variation (default: today)");
    p.Option("year", "DECIMAL-YEAR", "time as a decimal year, e.g. 2027.5, instead of --date");
    p.Option("altitude", "KM", "height above the ellipsoid in kilometres", "0");
    p.Option("cof", "FILE", "coefficient file (default: WMM.COF in the program folder)");
    p.Flag("json", "print JSON");
    p.Epilog("A date becomes the decimal year Y + (date - 1 Jan Y) / (31 Dec Y - 1 Jan Y),\n"
             "so 1 January is Y and 31 December is Y + 1.\n\n"
             "Example: tsr2 magvar 43 93 --year 2025 --altitude 65");
    // When Parse returns false nothing is evaluated and the command ends with status 0.
    if (!p.Parse(args)) return 0;

    std::string err;
    // Each parser returns an empty result on failure and leaves the reason in err, which is quoted
    // with the text as typed.
    const auto lat = tsr2::ParseLatitude(p.Arg("LAT"), &err);
    if (!lat) throw UsageError{"latitude '" + p.Arg("LAT") + "': " + err};
    const auto lon = tsr2::ParseLongitude(p.Arg("LON"), &err);
    if (!lon) throw UsageError{"longitude '" + p.Arg("LON") + "': " + err};

    const double altitude = p.GetDouble("altitude");
    // The model is published for -1 km to 850 km; far outside that the geocentric
    // conversion itself breaks down.
    if (altitude < -10 || altitude > 1000) throw UsageError{"--altitude must lie between -10 and 1000 km"};

    if (p.Has("date") && p.Has("year")) throw UsageError{"give either --date or --year, not both"};
    double time = 0;
    std::string dateText;
    if (p.Has("year")) {
        // The negated range test also refuses NaN, since every comparison with NaN is false.
        time = p.GetDouble("year");
        // 0 would select the model's initialisation instead of an evaluation.
        if (!(time >= 1 && time <= 9999)) throw UsageError{"--year must lie between 1 and 9999"};
    } else {
        // Only this branch fills dateText, so with --year no date appears in either output form.
        // The text is zero-padded: year 987, month 3, day 5 prints as 0987-03-05.
        const Date d = p.Has("date") ? ParseDate(p.Get("date")) : Today();
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
        dateText = buf;
        time = tsr2::MagVarDecimalYear(d.year, d.month, d.day);
    }

    const std::string cof = p.Has("cof") ? p.Get("cof") : tsr2::ProgramPath("WMM.COF");
    tsr2::MagVar model(cof);
    tsr2::MagVarValues v;
    // Initialise must run before Evaluate; a MagVarError from either call becomes a CommandError
    // with the same text.
    try {
        model.Initialise();
        v = model.Evaluate(*lat, *lon, altitude, time);
    } catch (const tsr2::MagVarError& e) {
        throw CommandError{e.what()};
    }

    // The whole report is built in memory and written to standard output in one piece at the end.
    std::ostringstream out;
    if (p.Has("json")) {
        using tsr2::cli::JsonNumber;
        using tsr2::cli::JsonString;
        out << "{\"latitude\": " << JsonNumber(*lat) << ", \"longitude\": " << JsonNumber(*lon)
            << ", \"altitude_km\": " << JsonNumber(altitude);
        if (!dateText.empty()) out << ", \"date\": " << JsonString(dateText);
        out << ", \"decimal_year\": " << JsonNumber(time) << ", \"declination\": " << JsonNumber(v.declination)
            << ", \"inclination\": " << JsonNumber(v.inclination)
            << ", \"total_intensity_nt\": " << JsonNumber(v.totalIntensity, 1)
            << ", \"model\": " << JsonString(model.ModelName()) << ", \"epoch\": " << JsonNumber(model.Epoch())
            << "}\n";
    } else {
        // The sign chooses the letter: -12.3 is shown with its magnitude 12.3 and W, and 0 counts
        // as E.
        const double d = v.declination;
        out << "Position:        " << Fixed(*lat, 4) << ", " << Fixed(*lon, 4) << "\n"
            << "Time:            " << Fixed(time, 4);
        if (!dateText.empty()) out << " (" << dateText << ")";
        out << "\n"
            << "Altitude:        " << Fixed(altitude, 3) << " km\n"
            << "Declination:     " << Fixed(d, 2) << "° (" << Fixed(std::fabs(d), 2) << "° "
            << (d < 0 ? "W" : "E") << ")\n"
            << "Inclination:     " << Fixed(v.inclination, 2) << "°\n"
            << "Total intensity: " << Fixed(v.totalIntensity, 1) << " nT\n"
            << "Model:           " << model.ModelName() << ", epoch " << Fixed(model.Epoch(), 1) << "\n";
    }
    std::cout << out.str();
    return 0;
}

// A namespace-scope Registrar built from the command name, its one-line summary and RunMagVar,
// constructed during static initialisation.
const tsr2::cli::Registrar reg{"magvar", "magnetic variation, inclination and intensity at a position",
                               RunMagVar};

}  // namespace
