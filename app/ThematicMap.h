// The thematic weather map: every 1-degree cell of the world coloured by one
// pilot chart value of the selected month (mean wind speed, gales, wave height,
// sea and air temperature, dew point, pressure, heavy and light icing), in ten
// equal-interval classes from the legend's minimum colour to its maximum colour.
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

class MapView;
class MapLayer;

struct ThematicParameter {
    int code;               // 1..9, the overlay menu's parameter number
    const char* itemName;   // the menu item's name ("Mwind")
    const char* itemText;   // "Mean Wind Speed"
    const char* title;      // the legend's title
    double noData;          // the value of a cell without data
};
// The nine parameters in menu order; nullptr for an unknown code.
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

// The colour of class i of n, running from `minColour` to `maxColour`.
QColor ThematicClassColour(const QColor& minColour, const QColor& maxColour, int index, int count);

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
    // Throws MapLayerError or PilotChartError naming the file that failed.
    void build(int code, int month, const std::function<void(int)>& progress = {});
    // Classes and colours again (after a colour change), then the legend lines.
    void classify();
    // Takes the layer off the map.
    void remove();

    void setColours(const QColor& minColour, const QColor& maxColour);
    QColor minColour() const { return minColour_; }
    QColor maxColour() const { return maxColour_; }
    void setUnits(const UnitSettings& u) { units_ = u; }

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
    QColor minColour_{Qt::blue}, maxColour_{Qt::red};
    UnitSettings units_;
    int code_ = 0, month_ = 0;
    std::vector<double> values_;
    ThematicClasses classes_;
    ThematicLegendLines legend_;
};

}  // namespace tsr2
