// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The thematic weather map: every 1-degree cell of the world coloured by one
// pilot chart value of the selected month (mean wind speed, gales, wave height,
// sea and air temperature, dew point, pressure, heavy and light icing) or by the
// month's tropical cyclone chance (CycloneClimatology), in ten
// equal-interval classes coloured along a sequential scale (ThematicColours).
// The cells are the polygons of the map layer "thematic" ("Maps/thematic.lyr"),
// loaded once and reused for every parameter and month; cells without data stay
// unpainted.
#pragma once

#include "climate/PilotChart.h"
#include "navigation/UnitSettings.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace tsr2 {

class CycloneClimatology;
class MapView;
class MapLayer;

struct ThematicParameter {
    int code;               // 1..10, the overlay menu's parameter number
    const char* itemName;   // the menu item's name ("Mwind")
    const char* itemText;   // "Mean Wind Speed"
    const char* title;      // the legend's title
    double noData;          // the value of a cell without data
};
// The chance in percent that a tropical cyclone centre passes within 150 NM in the month.
inline constexpr int kCycloneChanceParameter = 10;

// The parameters in menu order; nullptr for an unknown code.
const ThematicParameter* FindThematicParameter(int code);
const std::vector<ThematicParameter>& ThematicParameters();

// The value of a cell for a parameter, in stored units (knots, %, feet, °F, mb);
// the parameter's no-data value when the cell has none.
double ThematicValue(const PilotChartCell& cell, int code);

// Ten classes between the smallest and largest value with data (equal intervals).
struct ThematicClasses {
    double minimum = 0;
    std::vector<double> upperLimits;  // one per class, ascending
    bool empty() const { return upperLimits.empty(); }
    // The class of a value (0..count-1), -1 for no data.
    int classOf(double value, double noData) const;
};
ThematicClasses ClassifyEqualIntervals(const std::vector<double>& values, double noData, int classCount = 10);

// The colours of the classes. Without colours of the user's own: a perceptually even
// sequential scale (viridis: dark violet through blue, teal and green to yellow), each
// step lighter by about as much as the one before, so the order reads at a glance, in
// grey and to colour-blind eyes. With the user's minimum and maximum colours: the run
// between those two. Both are interpolated in the Oklab colour space, where equal
// steps look equal.
struct ThematicColours {
    bool own = false;         // the user's minimum and maximum colours, not the default scale
    QColor minimum, maximum;  // when `own`

    static ThematicColours Between(const QColor& minimum, const QColor& maximum) { return {true, minimum, maximum}; }
    // The colour at t (0 the minimum, 1 the maximum).
    QColor at(double t) const;
    QColor low() const { return at(0); }
    QColor high() const { return at(1); }
    bool operator==(const ThematicColours& o) const
    {
        return own == o.own && (!own || (minimum == o.minimum && maximum == o.maximum));
    }
};

// The colour of class i of n along `colours`; along the run from `minColour` to `maxColour`.
QColor ThematicClassColour(const ThematicColours& colours, int index, int count);
QColor ThematicClassColour(const QColor& minColour, const QColor& maxColour, int index, int count);

// The perceptual lightness of a colour (Oklab L, 0 black .. 1 white).
double PerceptualLightness(const QColor& colour);

// One legend line: "12.0 - 15.5 Knots", converted to the user's units.
QString ThematicClassText(int code, double lower, double upper, const UnitSettings& units);

// What the legend shows.
struct ThematicLegendLines {
    QString title;
    QStringList lines;
    std::vector<QColor> colours;
};

class ThematicMap {
public:
    // `programFolder` holds "Maps/thematic.lyr"; the pilot chart files are read from
    // `pilotChartFolder` (one reader of its own, so the cursor's cell is left alone).
    ThematicMap(MapView* map, QString programFolder, std::string pilotChartFolder);
    ~ThematicMap();

    // Reads the parameter's value of every cell for the month into the layer (loading
    // it on first use), then classifies. `progress` is called with 0, 10, ... 100.
    // Throws MapLayerError or PilotChartError naming the file that failed, and
    // std::runtime_error for the cyclone chance without a climatology.
    void build(int code, int month, const std::function<void(int)>& progress = {});
    // Classes and colours again (after a colour change), then the legend lines.
    void classify();
    // Takes the layer off the map.
    void remove();

    void setColours(const ThematicColours& colours) { colours_ = colours; }
    void setColours(const QColor& minColour, const QColor& maxColour);
    const ThematicColours& colours() const { return colours_; }
    QColor minColour() const { return colours_.low(); }
    QColor maxColour() const { return colours_.high(); }
    void setUnits(const UnitSettings& u) { units_ = u; }
    // The climatology of the cyclone chance (not owned; null: that parameter fails).
    void setCycloneClimatology(const CycloneClimatology* c) { cyclones_ = c; }

    bool isShown() const;
    int parameter() const { return code_; }
    int month() const { return month_; }
    const std::vector<double>& values() const { return values_; }
    const ThematicClasses& classes() const { return classes_; }
    const ThematicLegendLines& legend() const { return legend_; }
    MapLayer* layer() const;

private:
    MapView* map_;
    QString folder_;
    std::unique_ptr<PilotChartReader> reader_;
    const CycloneClimatology* cyclones_ = nullptr;
    ThematicColours colours_;
    UnitSettings units_;
    int code_ = 0, month_ = 0;
    std::vector<double> values_;
    ThematicClasses classes_;
    ThematicLegendLines legend_;
};

}  // namespace tsr2
