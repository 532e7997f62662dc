// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Polar diagrams as sail makers, yacht designers and routing programs publish them,
// turned into a vessel profile's speed table.
//
// The file is a grid of boat speeds in knots: the first row holds the true wind
// speeds in knots, the first column the true wind angles in degrees (0..180); the
// top-left corner cell may hold a caption such as "TWA\TWS" or be left out. Cells are
// separated by tabs, semicolons, commas or blanks (the ".pol" and ".csv" forms); a
// semicolon, tab or blank file may write decimals with a comma. A speed of 0 means
// "not measured". Lines starting with '#' or '!' are comments.
//
// Certificate-style files may add rows labelled "Beat Angle", "Beat VMG", "Run Angle"
// (or "Gybe Angle") and "Run VMG", one value per wind speed: the optimum upwind and
// downwind angles and the velocity made good there. When an angle and its VMG are
// both present they add one point per wind speed (boat speed = VMG / |cos angle|).
#pragma once

#include "passage/PassageRecords.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tsr2 {

// One measured point of a polar.
struct PolarPoint {
    double angle = 0;  // true wind angle, degrees 0..180
    double speed = 0;  // boat speed, knots (> 0)
};

struct PolarDiagram {
    std::vector<double> windSpeeds;                // knots, strictly ascending
    std::vector<std::vector<PolarPoint>> columns;  // per wind speed: measured points by ascending angle
    bool hasBeatRows = false;                      // beat angle and VMG were used
    bool hasRunRows = false;                       // run angle and VMG were used
    std::vector<double> beatVmg, runVmg;           // per wind speed: the VMG rows' knots, 0 = not given
};

// Parses a polar file's text. False with `error` (which names the line and the
// problem, not the file) for anything that is not a readable polar, for negative
// speeds, for angles outside 0..180, for a grid turned round (angles across the
// first row, wind speeds down the first column) and for a grid without one non-zero
// speed.
bool ParsePolar(std::string_view text, PolarDiagram& polar, std::string& error);

// Mean wind speed in knots taken for Beaufort force 0..12 when a polar fills the
// speed table: the middle of the force's band on the scale the simulation uses
// (0.5, 2.5, 5.5, 9, 14, 19.5, 25, 31, 37.5, 44.5, 52, 59.5, and 63 for force 12,
// whose band has no upper end).
double BeaufortMeanSpeed(int force);

// Which speed-table cells [row][column] were extrapolated rather than interpolated.
using SpeedTableMarks = std::array<std::array<bool, SpeedCols>, SpeedRows>;

// Fills rows 1..13 (force 0..12), columns 1..4 (45, 90, 135 and 180 degrees) of
// `table` from the polar: at each wind speed a value per column, then interpolated
// linearly between the wind speeds at the force's mean speed.
//  - 90 and 135 degrees: the speed at that angle, interpolated between the measured
//    angles (outside them the nearest measured point, extrapolated).
//  - 180 degrees: the simulation sails this speed dead downwind, so it is the best
//    speed made good downwind (the Run VMG row, else the best of speed x -cos(angle)
//    over the measured angles past 90); a polar measured only up to 90 degrees holds
//    the nearest point, extrapolated.
//  - 45 degrees: the simulation beats at 45 degrees to the wind, so without Beat rows
//    it is the best speed made good upwind / cos 45 (the same progress to windward);
//    with Beat rows, the speed at 45 degrees as for 90 and 135.
// Above the highest wind speed the value there tapers as the program's generated
// sail tables do from force to force (never above it); below the lowest one it is
// scaled down in proportion to the wind (to 0 in no wind). Such cells are
// extrapolated and set in `marks`. Column 5 and row 0 are set to 0.
void PolarToSpeedTable(const PolarDiagram& polar, BoatSpeedTable& table, SpeedTableMarks& marks);

// Reads a polar file into a new sail-boat profile (the other fields take the
// defaults). The vessel name is `name` followed by " (" + the polar's file name
// without folder and extension + ")", or just the polar's name when `name` is empty
// (Windows-1252, as profiles store it). False with `error` naming the file and why.
bool ImportPolarFile(const std::string& path, const std::string& name, VesselProfile& profile,
                     SpeedTableMarks& marks, std::string& error);

// Refuses a speed table a profile must never be saved with: a negative or not finite
// speed, or no speed above 0 in the columns the vessel type uses. Empty when fine,
// else the message to show.
std::string CheckSpeedTable(const VesselProfile& profile);

}  // namespace tsr2
