// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The points of sail, by the angle between where the wind comes from and the course.
// One rule for the whole program: the simulation adds the longer way of beating on the
// first of them, and the reports, the workbook, the departure planner and
// `tsr2 simulate` count the time spent on each.
#pragma once

namespace tsr2 {

enum class PointOfSail { Beating = 0, CloseReaching = 1, BroadReaching = 2, Running = 3 };
inline constexpr int PointOfSailCount = 4;

// By the relative wind angle in degrees (0 the wind from dead ahead, 180 from astern):
// beating below 45, close reaching below 112.5, broad reaching below 157.5, running
// from there to 180.
PointOfSail PointOfSailFor(double relativeWindAngle);
inline bool IsBeating(double relativeWindAngle) { return PointOfSailFor(relativeWindAngle) == PointOfSail::Beating; }

// "Beating", "Close Reaching", "Broad Reaching", "Running".
const char* PointOfSailName(PointOfSail point);
// The same with its angles, as tables head their columns (UTF-8):
// "Beating (Apparent wind 0° to 45°)" ... "Running (Apparent wind 157.6° to 180°)".
const char* PointOfSailTitle(PointOfSail point);

}  // namespace tsr2
