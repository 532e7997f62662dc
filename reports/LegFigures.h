// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The figures the printed reports and the workbook print for each leg of a simulated
// passage (and for the whole passage): distances and courses, time, fuel, speeds, the
// time-weighted mean conditions and the time spent at each relative wind or current
// angle. Plain C++ over the simulation's point list, so that the report builders, the
// workbook and their commands share one set of sums.
#pragma once

#include "climate/PassageSimulator.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace tsr2 {

// Time (days) and speed x time summed into one of the four angle bins.
struct AngleBin {
    double Time = 0;
    double SpeedTime = 0;  // knots x days
    double MeanSpeed() const { return Time > 0 ? SpeedTime / Time : 0; }
};
using AngleBins = std::array<AngleBin, 4>;

// Bin 0..3 of a relative wind angle: the point of sail (climate/PointOfSail.h).
int WindAngleBin(double relativeAngle);
// Bin 0..3 of a relative current angle: up to 45, 90, 135, 180 (upper ends included).
int CurrentAngleBin(double relativeAngle);
// A bin's share of the time of all four, in percent (0 when no bin has time).
double BinPercent(const AngleBins& bins, int bin);

// Sums of one leg (or of the whole passage). Units are the program's own: NM, degrees
// true, days, knots, feet, degrees F, millibars, percent.
struct LegFigures {
    int Number = 0;              // 1, 2, ...
    std::size_t First = 0;       // index of the leg's first point in the point list
    std::size_t End = 0;         // index of its end point
    double GreatCircleDistance = 0, GreatCircleCourse = 0;
    double RhumbDistance = 0, RhumbCourse = 0;
    double DistanceTravelled = 0;  // rhumb distance plus beating extra
    double ElapsedTime = 0;        // sum of segment times (delays and waits excluded)
    double Fuel = 0;               // motoring hours x fuel rate
    double AverageBoatSpeed = 0;   // distance travelled / hours
    double SpeedMadeGood = 0;      // great-circle distance / hours
    double WindSpeed = 0, WindDirection = 0;
    double WaveHeight = 0, SeaTemperature = 0, AirTemperature = 0, Pressure = 0;
    // Whether some segment had a value of the scalar (cells without one are left out of its mean).
    bool HasWaveHeight = false, HasSeaTemperature = false, HasAirTemperature = false, HasPressure = false;
    double Calms = 0, Gales = 0;
    // Chance 0..1 of a tropical cyclone centre within the climatology's radius while under
    // way on the leg (0 when the simulation had no climatology).
    double CycloneRisk = 0;
    bool HasCurrent = false;       // some segment had a current (drift and set both non-zero)
    double CurrentDrift = 0, CurrentSet = 0;
    AngleBins WindBins{}, CurrentBins{};
};

// Where a leg ends: at every passage point (waypoints and actual noon positions), or
// only at waypoints (a passage point whose date class is below 100), as the Great
// Circle Route report cuts them.
enum class LegEnds { EveryPassagePoint, WaypointsOnly };

// The legs of a point list, in order. Empty for fewer than two points.
std::vector<LegFigures> CutLegs(std::span<const SimulationPoint> points, double fuelRate,
                                LegEnds ends = LegEnds::EveryPassagePoint);

// The whole passage as one leg: distances summed over consecutive passage points
// (rhumb course of the last pair), everything else over every segment.
LegFigures PassageFigures(std::span<const SimulationPoint> points, double fuelRate);

// Longitude brought into -180..180 for printing.
double NormalLongitude(double lon);

}  // namespace tsr2
