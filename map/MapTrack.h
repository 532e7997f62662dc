// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The colour-coded track of the active passage: one colour per simulated segment
// for the instant report's selected item.
#pragma once

#include <QColor>
#include <QString>

#include <vector>

namespace tsr2 {

// What the track needs of one simulated point (the simulation's point record);
// every quantity describes the segment from this point to the next.
struct TrackPoint {
    double lat = 0, lon = 0;
    double gcDistance = 0;         // NM
    double rhumbDistance = 0;      // NM
    double distanceTravelled = 0;  // NM
    double segmentTime = 0;        // days
    double motoringTime = 0;       // days
    double boatSpeed = 0;          // knots
    double windDirection = 0;      // degrees
    double windSpeed = 0;          // knots
    double currentSet = 0;         // degrees
    double currentDrift = 0;       // knots
    double waveHeight = 0;         // feet
    double seaTemperature = 0;     // degrees Fahrenheit
    double calms = 0;              // percent
    double gales = 0;              // percent
};

struct TrackScale {
    int item = 5;                 // the instant report's selected item, 0..14
    double reportTotal = 0;       // items 0..3: the instant report's figure, in display units
    double distanceFactor = 1;    // display distance units per nautical mile (1 or 1.852)
    QColor begin{Qt::blue};       // "MinColor"
    QColor end{Qt::red};          // "MaxColor"
    int temperatureUnits = 0;     // 1: labels of item 12 in degrees Celsius
};

struct TrackColours {
    std::vector<QColor> segments;  // one per point but the last
    QString bottomLabel, topLabel;
    double minimum = 0, maximum = 0;  // the scale
};

// True for the cumulative items 0..3.
inline bool IsCumulativeTrackItem(int item) { return item >= 0 && item <= 3; }
// The per-segment quantity of an item (cumulative items: the segment's share in
// the display unit).
double TrackItemValue(const TrackPoint& p, int item, double distanceFactor = 1);
TrackColours ComputeTrackColours(const std::vector<TrackPoint>& points, const TrackScale& scale);

}  // namespace tsr2
