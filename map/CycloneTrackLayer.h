// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The "Tropical Cyclones" overlay of the world map: the best tracks of the chosen
// month and 15 days either side, in every year of the track file, each stretch of
// track coloured by the storm's strength there, with a legend of the strength
// classes in the map's lower left corner. Drawn in the map's render hook after the
// wind and current overlays, in every projection and across the date line.
#pragma once

#include "climate/CycloneTracks.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace tsr2 {

class MapView;

// The classes the tracks are coloured by, from the wind at a stretch of track.
enum class CycloneStrength {
    NotTropical,     // extratropical, remnant low, wave or disturbance
    WindNotKnown,
    Depression,      // under 34 kn
    Storm,           // 34 to 63 kn
    Hurricane,       // 64 to 95 kn
    MajorHurricane,  // 96 kn and more
};
inline constexpr int kCycloneStrengthCount = 6;

// The class of the stretch between two consecutive points of one track: not tropical
// when either end is not, else by the stronger known wind of the two ends.
CycloneStrength StretchStrength(const CycloneTrackPoint& a, const CycloneTrackPoint& b);
QColor CycloneStrengthColour(CycloneStrength s);
// "Tropical storm, 34-63 kn", as the legend says it.
QString CycloneStrengthText(CycloneStrength s);

class CycloneTrackLayer {
public:
    // Days either side of the month whose tracks are drawn.
    static constexpr int kMarginDays = 15;

    // The tracks drawn (not owned; null draws nothing).
    void setTracks(const CycloneTracks* tracks);
    const CycloneTracks* tracks() const { return tracks_; }
    void setMonth(int month);
    int month() const { return month_; }

    // Draws the month's tracks and the legend onto the map's painter.
    void draw(QPainter& p, const MapView& map);

    // "Tropical Cyclones, September ± 15 days, 1968–2011": the legend's title.
    QString legendTitle() const;

    // What the last draw did, for tests and benchmarks.
    struct Outcome {
        int runs = 0;      // runs of track in the month's window
        int stretches = 0; // stretches drawn (after leaving out the unseen side of the globe)
        QRectF legend;     // where the legend went
    };
    const Outcome& lastOutcome() const { return outcome_; }

private:
    void SelectRuns();
    void DrawLegend(QPainter& p, const MapView& map);

    const CycloneTracks* tracks_ = nullptr;
    int month_ = 1;
    bool runsValid_ = false;
    std::vector<CycloneTrackRun> runs_;
    Outcome outcome_;
};

}  // namespace tsr2
