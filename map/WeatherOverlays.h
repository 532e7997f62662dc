// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The wind and current overlays of the world map: a rose (or one arrow) for every
// pilot chart grid cell in view, drawn at the start of the map's render hook while
// their tool buttons are down. The box of a cell's rose spans the cell, with its
// top-left corner on the cell's north-west corner. Below a zoom where a cell is at
// least 10 pixels wide the overlay writes why it is not shown instead.
#pragma once

#include "map/MapProjection.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

namespace tsr2 {

class MapView;

inline constexpr const char* kWindOverlayDisabled = "Wind Overlay Disabled at this Zoom Level";
inline constexpr const char* kCurrentOverlayDisabled = "Current Overlay Disabled at this Zoom Level";
inline constexpr const char* kNoFiveDegreeCurrents = "No Current Data Exists at the 5 Degree Resolution";

struct WeatherOverlayOptions {
    int resolution = 1;  // pilot chart grid in degrees: 1 or 5
    int month = 1;
    bool windRoses = true;      // full roses; one arrow per cell when clear
    bool currentRoses = true;
    bool averageWind = true;    // arrow direction: weighted average, else most frequent
    bool averageCurrent = true;
    QColor windColour{255, 0, 0}, currentColour{0, 0, 255}, messageColour{255, 0, 0};
    // Read from the settings record.
    static WeatherOverlayOptions FromSettings(int month);
    bool operator==(const WeatherOverlayOptions&) const = default;
};

class WeatherOverlays {
public:
    bool windShown = false;
    bool currentShown = false;
    // The options in force at each repaint (month, settings); defaults when unset.
    std::function<WeatherOverlayOptions()> options;

    // Draws the shown overlays (wind, then current) onto the map's painter. The
    // drawing is kept as a picture and reused while the view, the options and the
    // shown overlays stay the same (repaints for the rubber band, hover, reports).
    void draw(QPainter& p, const MapView& map);
    // Whether the last draw reused the kept picture.
    bool lastDrawReused() const { return reused_; }

    // What the last draw did, for tests and benchmarks.
    struct Outcome {
        int windCells = 0, currentCells = 0;  // roses or arrows drawn
        QStringList messages;                 // texts written instead
        double pixelsPerDegree = 0;           // the scale measured at the centre
    };
    const Outcome& lastOutcome() const { return outcome_; }

    // Draws one overlay; returns the number of cells drawn.
    static int drawWind(QPainter& p, const MapView& map, const WeatherOverlayOptions& o, Outcome* out = nullptr);
    static int drawCurrent(QPainter& p, const MapView& map, const WeatherOverlayOptions& o, Outcome* out = nullptr);

private:
    Outcome outcome_;
    QImage picture_;
    MapViewport pictureView_;
    WeatherOverlayOptions pictureOptions_;
    bool pictureWind_ = false, pictureCurrent_ = false, reused_ = false;
};

}  // namespace tsr2
