// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2 cell LAT LON: the pilot chart cell of a position and month, as the
// read-out panel and the simulation see it.
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "cli/Command.h"
#include "climate/CurrentOrigin.h"
#include "climate/PilotChart.h"
#include "navigation/CoordText.h"
#include "navigation/Units.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <sstream>

namespace {

using tsr2::cli::Fixed;

using tsr2::cli::CommandError;
using tsr2::cli::JsonNumber;
using tsr2::cli::JsonString;
using tsr2::cli::UsageError;

// Names of the eight rose sectors; index k is the sector at 45*k degrees, matching the order of
// the chart's speed and frequency arrays.
const char* const kDirNames[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
// Indexed by month - 1.
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// Returns this month as 1-12 from local time: tm_mon counts from 0, so January (0) becomes 1.
int CurrentMonth()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_mon + 1;
}

// The option's index in `values`, or `fallback` (the user's setting) when it is not given.
int ChoiceOption(const tsr2::cli::ArgParser& p, const std::string& name, std::initializer_list<const char*> values,
                 int fallback)
{
    if (!p.Has(name)) return fallback;
    const std::string v = p.Get(name);
    int i = 0;
    for (const char* allowed : values) {
        // The returned index follows the order of `values`; for speed, kn is 0, m/s 1 and km/h 2,
        // the same numbering SpeedLabel reads.
        if (v == allowed) return i;
        ++i;
    }
    // The error names every allowed value, e.g. "--units-speed must be one of kn, m/s, km/h, not
    // "mph"".
    std::string list;
    for (const char* allowed : values) list += (list.empty() ? "" : ", ") + std::string(allowed);
    throw UsageError{"--" + name + " must be one of " + list + ", not \"" + v + "\""};
}

const char* SpeedLabel(const tsr2::UnitSettings& u)
{
    // A speed setting of 1 is m/s and 2 is km/h; any other value reads as knots.
    return u.SpeedUnits == 1 ? "m/s" : u.SpeedUnits == 2 ? "km/h" : "Knots";
}


// "17.0 Knots @ 045°" in the user's speed units.
std::string VectorText(double knots, int direction, const tsr2::UnitSettings& u)
{
    // The speed is converted from knots to the user's units and shown with one decimal.
    return Fixed(tsr2::SpeedToDisplay(static_cast<float>(knots), u), 1) + " " + SpeedLabel(u) + " @ " +
           tsr2::FormatZeroPadded(0, direction) + "\u00B0";
}

// Labels a cell's edges from its south-west corner and its size in degrees: south 15, west -40,
// size 1 gives "15° N to 16° N, 40° W to 39° W".
std::string BandText(double south, double west, int size)
{
    // Only negative latitudes read S, so the equator reads "0° N".
    auto lat = [](double v) { return Fixed(std::fabs(v), 0) + "\u00B0 " + (v < 0 ? "S" : "N"); };
    auto lon = [](double v) {
        // 0 and ±180 get no hemisphere letter; every other negative longitude reads W and every
        // other positive one reads E.
        if (v == 180 || v == -180 || v == 0) return Fixed(std::fabs(v), 0) + "\u00B0";
        return Fixed(std::fabs(v), 0) + "\u00B0 " + (v < 0 ? "W" : "E");
    };
    return lat(south) + " to " + lat(south + size) + ", " + lon(west) + " to " + lon(west + size);
}

// The chart's sentinel values become JSON null; scalars are stored as scaled integers, so 2150
// with scale 100 is 21.5 and 10135 with scale 10 is 1013.5.
std::string JsonPercent(std::uint8_t v) { return v == tsr2::kPilotChartNoPercent ? "null" : std::to_string(v); }
std::string JsonScalar(std::int16_t v, double scale)
{
    return v == tsr2::kPilotChartNoData ? "null" : JsonNumber(v / scale, 2);
}

// One representative vector of a rose: the direction chosen by WindDirection or CurrentDirection,
// and the speed in knots that the same rose gives for it.
struct Representative {
    int direction;
    double knots;
};

int RunCell(const std::vector<std::string>& args)
{
    tsr2::cli::ArgParser p("tsr2 cell LAT LON [--month 1-12] [--resolution 1|5] [--json]",
                           "Shows the pilot chart cell of a position: wind and current roses, their "
                           "representative directions and speeds, calms, gales, icing and the mean values.");
    p.Positional("LAT", "latitude: decimal degrees (north positive) or e.g. 15.5N, \"15 30 N\"");
    p.Positional("LON", "longitude: decimal degrees (east positive) or e.g. 39.5W");
    p.Option("month", "M", "month 1-12 (default: this month)");
    p.Option("resolution", "R", "grid: 1 (1-degree) or 5 (5-degree)", "1");
    p.Option("units-speed", "U", "kn, m/s or km/h (default: the user's setting)");
    p.Option("units-wave", "U", "ft or m (default: the user's setting)");
    p.Option("units-temperature", "U", "F or C (default: the user's setting)");
    p.Option("units-pressure", "U", "mb or hPa (default: the user's setting)");
    p.Option("config", "FILE", "settings file to use instead of the user's");
    p.Flag("json", "print JSON (values in knots, feet, degrees F and millibars, plus the display texts)");
    p.Epilog("Examples:\n  tsr2 cell 15.5 -39.5 --month 1\n  tsr2 cell 50.5N 30.5W --month 1 --resolution 5 --json");
    // A false Parse ends the command with exit code 0 before anything is read.
    if (!p.Parse(args)) return 0;

    std::string err;
    const auto lat = tsr2::ParseLatitude(p.Arg("LAT"), &err);
    if (!lat) throw UsageError{"LAT: " + err};
    const auto lon = tsr2::ParseLongitude(p.Arg("LON"), &err);
    if (!lon) throw UsageError{"LON: " + err};
    const int month = p.Has("month") ? p.GetInt("month", 1, 12) : CurrentMonth();
    // GetInt already limits the value to 1-5; values 2 to 4 get their own message below.
    const int resolution = p.GetInt("resolution", 1, 5);
    if (resolution != 1 && resolution != 5) throw UsageError{"--resolution must be 1 or 5"};

    // The settings file has to be chosen before LoadSettings reads it.
    if (p.Has("config")) tsr2::SetSettingsFile(p.Get("config"));
    tsr2::LoadSettings();
    // A copy, so the unit options change only this command's output and leave the loaded settings
    // alone.
    tsr2::UnitSettings units = tsr2::Settings.Units;
    units.SpeedUnits = ChoiceOption(p, "units-speed", {"kn", "m/s", "km/h"}, units.SpeedUnits);
    units.WaveHeightUnits = ChoiceOption(p, "units-wave", {"ft", "m"}, units.WaveHeightUnits);
    units.TemperatureUnits = ChoiceOption(p, "units-temperature", {"F", "C"}, units.TemperatureUnits);
    units.PressureUnits = ChoiceOption(p, "units-pressure", {"mb", "hPa"}, units.PressureUnits);

    tsr2::PilotChartReader reader(tsr2::ProgramPath("Pilot Chart Data/"));
    tsr2::PilotChartCell cell;
    // A failed read becomes a CommandError carrying the reader's message.
    try {
        cell = reader.Read(resolution, month, *lon, *lat);
    } catch (const tsr2::PilotChartError& e) {
        throw CommandError{e.what()};
    }
    // The record index of the cell: rows of 360 one-degree or 72 five-degree columns counted from
    // -90 and -180; e.g. index 37800 on the 1-degree grid is row 105, column 0, so south 15 and
    // west -180.
    const std::size_t index = resolution == 1 ? tsr2::PilotChartIndex1(*lon, *lat) : tsr2::PilotChartIndex5(*lon, *lat);
    const int cols = resolution == 1 ? 360 : 72;
    const int row = static_cast<int>(index / cols), col = static_cast<int>(index % cols);
    const double south = row * resolution - 90.0, west = col * resolution - 180.0;

    const bool noData = tsr2::CellHasNoData(cell);
    const bool windAbsent = tsr2::WindRoseAbsent(cell);
    const bool currentAbsent = tsr2::CurrentRoseAbsent(cell);
    // Mode 1 gives the direction printed as "Average All" and mode 0 the one printed as "Highest
    // Occurence"; the speed is then looked up in the same rose for that direction.
    auto rep = [&](bool wind, int mode) {
        const int d = wind ? tsr2::WindDirection(cell, mode) : tsr2::CurrentDirection(cell, mode);
        return Representative{d, wind ? tsr2::WindSpeedForDirection(cell, d) : tsr2::CurrentSpeedForDirection(cell, d)};
    };
    const Representative windAvg = rep(true, 1), windHigh = rep(true, 0);
    const Representative curAvg = rep(false, 1), curHigh = rep(false, 0);
    // FormatCellValues works on a copy, so the roses printed below are still the values read from
    // the file.
    tsr2::PilotChartCell shown = cell;  // FormatCellValues marks the roses of a no-data cell
    const tsr2::CellValueTexts texts = tsr2::FormatCellValues(shown, units);

    std::ostringstream out;
    tsr2::CellValueOrigins origins;
    // When the origin file cannot be read, haveOrigins is false, and every origin prints as null
    // in JSON and as nothing in text.
    const bool haveOrigins = tsr2::ReadCellValueOrigins(reader.FilePath(resolution, month), resolution, index, origins);
    // The current rose's origin (1-degree grid only): measured, or derived from the wind.
    tsr2::CurrentOrigin currentOrigin = tsr2::CurrentOrigin::None;
    // The && chain reads the current origin only on the 1-degree grid with a current rose present,
    // and treats a None origin the same as no origin.
    const bool haveCurrentOrigin = resolution == 1 && !currentAbsent &&
                                   tsr2::ReadCurrentOrigin(reader.FilePath(resolution, month), index, currentOrigin) &&
                                   currentOrigin != tsr2::CurrentOrigin::None;
    // null where the value itself is missing or the origin file is absent.
    auto originJson = [&](tsr2::ValueOrigin o, std::int16_t value) -> std::string {
        if (!haveOrigins || value == tsr2::kPilotChartNoData) return "null";
        return JsonString(tsr2::ValueOriginName(o));
    };
    // Text output marks only the values that were not measured.
    auto originText = [&](tsr2::ValueOrigin o, std::int16_t value) -> std::string {
        // Measured and None values get no marker, so only values of any other origin are flagged
        // in the text.
        if (!haveOrigins || value == tsr2::kPilotChartNoData || o == tsr2::ValueOrigin::Measured ||
            o == tsr2::ValueOrigin::None)
            return "";
        return std::string("  (") + tsr2::ValueOriginName(o) + ")";
    };
    // JSON gives values in the chart's own units (knots, feet, degrees F, millibars) and adds the
    // display texts in the user's units.
    if (p.Has("json")) {
        auto repJson = [&](const Representative& r, bool wind) {
            std::string s = "{\"direction\": " + std::to_string(r.direction) + ", \"speedKnots\": " + JsonNumber(r.knots, 2);
            // Only wind vectors carry a Beaufort force.
            if (wind) s += ", \"force\": " + std::to_string(tsr2::BeaufortForceRounded(static_cast<float>(r.knots)));
            return s + ", \"text\": " + JsonString(VectorText(r.knots, r.direction, units)) + "}";
        };
        auto roseJson = [&](const std::int16_t* speed, const std::int16_t* freq, bool wind) {
            std::string s = "[";
            for (int k = 0; k < 8; ++k) {
                // Frequencies and speeds are stored in hundredths: frequency 1250 is 12.50 % and
                // speed 1500 is 15 knots; the mean speed and force of a sector are null unless its
                // frequency is above zero.
                s += std::string(k ? ", " : "") + "{\"direction\": " + std::to_string(45 * k) + ", \"name\": \"" +
                     kDirNames[k] + "\", \"frequencyPercent\": " + JsonNumber(freq[k] / 100.0, 2) +
                     ", \"meanSpeedKnots\": " + (freq[k] > 0 ? JsonNumber(speed[k] / 100.0, 2) : "null");
                if (wind)
                    s += ", \"force\": " +
                         (freq[k] > 0 ? std::to_string(tsr2::BeaufortForceRounded(speed[k] / 100.0f)) : "null");
                s += "}";
            }
            return s + "]";
        };
        out << "{\n  \"latitude\": " << JsonNumber(*lat) << ",\n  \"longitude\": " << JsonNumber(*lon)
            << ",\n  \"month\": " << month << ",\n  \"resolution\": " << resolution << ",\n  \"file\": "
            << JsonString(reader.FilePath(resolution, month)) << ",\n  \"record\": " << index << ",\n  \"row\": " << row
            << ",\n  \"column\": " << col << ",\n  \"cell\": {\"south\": " << south << ", \"north\": " << south + resolution
            << ", \"west\": " << west << ", \"east\": " << west + resolution << "},\n  \"noData\": "
            << (noData ? "true" : "false") << ",\n  \"wind\": ";
        if (windAbsent) {
            out << "null";
        } else {
            // A negative WindCalms means missing and prints null; otherwise it is a whole percent,
            // unlike the hundredths used in the rose.
            out << "{\"rose\": " << roseJson(cell.WindSpeed, cell.WindFrequency, true)
                << ",\n    \"calmsPercent\": " << (cell.WindCalms < 0 ? "null" : std::to_string(cell.WindCalms))
                << ",\n    \"averageAll\": " << repJson(windAvg, true) << ",\n    \"highestOccurence\": "
                << repJson(windHigh, true) << "}";
        }
        out << ",\n  \"current\": ";
        if (currentAbsent) {
            out << "null";
        } else {
            // CurrentCalms is in hundredths of a percent and has no missing marker, so it is
            // always printed as a number.
            out << "{\"rose\": " << roseJson(cell.CurrentSpeed, cell.CurrentFrequency, false)
                << ",\n    \"calmsPercent\": " << JsonNumber(cell.CurrentCalms / 100.0, 2) << ",\n    \"averageAll\": "
                << repJson(curAvg, false) << ",\n    \"highestOccurence\": " << repJson(curHigh, false)
                << ",\n    \"origin\": " << (haveCurrentOrigin ? JsonString(tsr2::CurrentOriginName(currentOrigin)) : "null")
                << "}";
        }
        // Pressure is stored in tenths of a millibar, so it uses scale 10; the other scalars use
        // 100.
        out << ",\n  \"galesPercent\": " << JsonPercent(cell.GalePercent)
            << ",\n  \"heavyIcingPercent\": " << JsonPercent(cell.HeavyIcingPercent)
            << ",\n  \"lightIcingPercent\": " << JsonPercent(cell.LightIcingPercent)
            << ",\n  \"meanWindSpeedKnots\": " << JsonScalar(cell.MeanWindSpeed, 100)
            << ",\n  \"waveHeightFeet\": " << JsonScalar(cell.WaveHeight, 100)
            << ",\n  \"seaTemperatureF\": " << JsonScalar(cell.SeaTemperature, 100)
            << ",\n  \"seaTemperatureOrigin\": " << originJson(origins.SeaTemperature, cell.SeaTemperature)
            << ",\n  \"airTemperatureF\": " << JsonScalar(cell.AirTemperature, 100)
            << ",\n  \"airTemperatureOrigin\": " << originJson(origins.AirTemperature, cell.AirTemperature)
            << ",\n  \"dewPointF\": " << JsonScalar(cell.DewPoint, 100)
            << ",\n  \"dewPointOrigin\": " << originJson(origins.DewPoint, cell.DewPoint)
            << ",\n  \"pressureMb\": " << JsonScalar(cell.Pressure, 10)
            << ",\n  \"pressureOrigin\": " << originJson(origins.Pressure, cell.Pressure) << ",\n  \"texts\": {\"meanWindSpeed\": "
            << JsonString(texts.MeanWindSpeed) << ", \"gales\": " << JsonString(texts.Gales)
            << ", \"heavyIcing\": " << JsonString(texts.HeavyIcing) << ", \"lightIcing\": " << JsonString(texts.LightIcing)
            << ", \"waveHeight\": " << JsonString(texts.WaveHeight) << ", \"seaTemperature\": "
            << JsonString(texts.SeaTemperature) << ", \"airTemperature\": " << JsonString(texts.AirTemperature)
            << ", \"dewPoint\": " << JsonString(texts.DewPoint) << ", \"pressure\": " << JsonString(texts.Pressure)
            << "}\n}\n";
        // The JSON branch returns here, so none of the text output below is printed.
        std::cout << out.str();
        return 0;
    }

    out << "Pilot chart cell " << BandText(south, west, resolution) << " (" << resolution << "-degree grid, record "
        << index << "), " << kMonthNames[month - 1] << "\n";
    if (noData) {
        // The hint to try the 5-degree grid appears only on the 1-degree grid.
        out << "No Data: no wind observations in this cell (land or sea ice)."
            << (resolution == 1 ? " The 5-degree grid may have some: --resolution 5." : "") << "\n";
    }

    // Prints one row for each of the eight sectors; a sector with zero frequency shows 0.00 and a
    // dash for its speed, and no force.
    auto roseLines = [&](const std::int16_t* speed, const std::int16_t* freq, bool wind) {
        out << "  Dir   Freq %   Mean speed" << (wind ? "   Force" : "") << "\n";
        for (int k = 0; k < 8; ++k) {
            char line[128];
            if (freq[k] > 0) {
                const std::string v = Fixed(tsr2::SpeedToDisplay(speed[k] / 100.0f, units), 1) + " " + SpeedLabel(units);
                // Fixed-width columns, e.g. "  NE     12.50   15.0 Knots" followed by "  F4" for
                // wind.
                std::snprintf(line, sizeof line, "  %-3s %8.2f   %-12s", kDirNames[k], freq[k] / 100.0, v.c_str());
                out << line;
                if (wind) out << "  F" << tsr2::BeaufortForceRounded(speed[k] / 100.0f);
            } else {
                std::snprintf(line, sizeof line, "  %-3s %8.2f   -", kDirNames[k], 0.0);
                out << line;
            }
            out << "\n";
        }
    };

    if (!windAbsent) {
        out << "\nWind rose (direction the wind blows from)\n";
        roseLines(cell.WindSpeed, cell.WindFrequency, true);
        // Representative wind vectors are followed by their Beaufort force rounded from knots.
        out << "  Calms " << (cell.WindCalms < 0 ? std::string("No Data") : std::to_string(cell.WindCalms) + " %")
            << "\nRepresentative wind\n  Average All:       " << VectorText(windAvg.knots, windAvg.direction, units)
            << "  F" << tsr2::BeaufortForceRounded(static_cast<float>(windAvg.knots))
            << "\n  Highest Occurence: " << VectorText(windHigh.knots, windHigh.direction, units) << "  F"
            << tsr2::BeaufortForceRounded(static_cast<float>(windHigh.knots)) << "\n";
    } else if (!noData) {
        // A missing wind rose gets its own line only when the cell has data; for a no-data cell
        // the note under the header already says so.
        out << "\nWind rose: No Data\n";
    }
    if (!currentAbsent) {
        // The derived note appears only when the origin file marks this rose as derived from the
        // wind.
        out << "\nCurrent rose (direction the current sets toward)"
            << (haveCurrentOrigin && currentOrigin == tsr2::CurrentOrigin::Derived
                    ? "  (derived: the wind-driven drift where the source reads no current)"
                    : "")
            << "\n";
        roseLines(cell.CurrentSpeed, cell.CurrentFrequency, false);
        out << "  No current " << Fixed(cell.CurrentCalms / 100.0, 2) << " %\nRepresentative current\n"
            << "  Average All:       " << VectorText(curAvg.knots, curAvg.direction, units)
            << "\n  Highest Occurence: " << VectorText(curHigh.knots, curHigh.direction, units) << "\n";
    } else {
        // On the 5-degree grid there is never a current rose, and the line says why.
        out << "\nCurrent rose: No Data" << (resolution == 5 ? " (the 5-degree grid has no currents)" : "") << "\n";
    }

    // Each text comes from FormatCellValues in the user's units, with an origin marker added after
    // the four values that can have one.
    out << "\nMean wind speed:  " << texts.MeanWindSpeed << "\nGales:            " << texts.Gales
        << "\nHeavy icing:      " << texts.HeavyIcing << "\nLight icing:      " << texts.LightIcing
        << "\nWave height:      " << texts.WaveHeight << "\nSea temperature:  " << texts.SeaTemperature
        << originText(origins.SeaTemperature, cell.SeaTemperature) << "\nAir temperature:  " << texts.AirTemperature
        << originText(origins.AirTemperature, cell.AirTemperature) << "\nDew point:        " << texts.DewPoint
        << originText(origins.DewPoint, cell.DewPoint) << "\nPressure:         " << texts.Pressure
        << originText(origins.Pressure, cell.Pressure) << "\n";
    std::cout << out.str();
    return 0;
}

// Registers RunCell as the cell command, together with its one-line summary.
tsr2::cli::Registrar reg{"cell", "pilot chart cell of a position: wind and current roses, calms, gales, icing, means",
                         RunCell};

}  // namespace
