// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/ThematicMap.h"

#include "map/MapView.h"
#include "climate/CycloneClimatology.h"

#include <algorithm>
#include <stdexcept>

namespace tsr2 {

ThematicMap::ThematicMap(MapView* map, QString programFolder, std::string pilotChartFolder)
    : map_(map), folder_(std::move(programFolder)), reader_(std::make_unique<PilotChartReader>(std::move(pilotChartFolder)))
{
    // The trailing slash lets folder_ + "Maps/thematic.lyr" form a path. An empty folder stays
    // empty, which leaves that path relative.
    if (!folder_.isEmpty() && !folder_.endsWith(QLatin1Char('/'))) folder_ += QLatin1Char('/');
}

ThematicMap::~ThematicMap() = default;

// The layer is found by name on each call, so after remove() this returns null and the next build
// loads the layer again.
MapLayer* ThematicMap::layer() const { return map_ ? map_->layerByName(QStringLiteral("thematic")) : nullptr; }

bool ThematicMap::isShown() const
{
    const MapLayer* l = layer();
    return l && l->isVisible();
}

void ThematicMap::setColours(const QColor& minColour, const QColor& maxColour)
{
    colours_ = ThematicColours::Between(minColour, maxColour);
}

void ThematicMap::build(int code, int month, const std::function<void(int)>& progress)
{
    const ThematicParameter* param = FindThematicParameter(code);
    if (!param) return;
    const bool cyclone = code == kCycloneChanceParameter;
    // This check runs before any progress report or layer loading, so a cyclone request without a
    // climatology changes nothing.
    if (cyclone && !cyclones_)
        throw std::runtime_error("The tropical cyclone chance cannot be shown: the file \"Tropical Cyclones/climatology.bin\" "
                                 "is missing or damaged.");
    if (progress) progress(0);
    MapLayer* l = layer();
    // The layer is loaded hidden and disabled; classify makes it visible. Its presenter has no pen
    // and no brush, so only the per-polygon colours set later are drawn.
    if (!l) {
        l = map_->loadLayer(folder_ + QStringLiteral("Maps/thematic.lyr"), QStringLiteral("thematic"));
        l->setVisible(false);
        l->setEnabled(false);
        MapPresenter none;
        none.kind = MapPresenter::Kind::Polygon;
        none.polygonPen = QPen(Qt::NoPen);
        none.polygonBrush = QBrush(Qt::NoBrush);
        l->setPolygonPresenter(l->addPresenter(none));
        // Under the land, so coasts stay crisp over the coloured sea.
        map_->moveLayer(l, 0);
    }
    const MapLayerData* data = l->polygons();
    // Only the first level's polygons are taken as the cells. A layer without polygons gives zero
    // cells and empty values.
    const std::vector<MapPolygon>* cells = data && !data->levels.empty() ? &data->levels.front().polygons : nullptr;
    const std::size_t n = cells ? cells->size() : 0;
    // Cells start at the no-data value, so a cell whose centre latitude falls outside ±90 stays
    // unpainted.
    values_.assign(n, param->noData);
    const std::size_t tenth = std::max<std::size_t>(1, n / 10);
    for (std::size_t i = 0; i < n; ++i) {
        const MapPolygon& poly = (*cells)[i];
        // The centre of the cell's bounding box: each edge is halved before adding.
        const double lat = DegreesFromMapUnits(poly.south) / 2 + DegreesFromMapUnits(poly.north) / 2;
        const double lon = DegreesFromMapUnits(poly.west) / 2 + DegreesFromMapUnits(poly.east) / 2;
        if (lat >= -90 && lat <= 90)
            values_[i] = cyclone ? 100.0 * cyclones_->ChanceAt(month, CycloneClimatology::CellIndex(lat, lon))
                                 : ThematicValue(reader_->Read(1, month, lon, lat), code);
        // Progress example: for 25 cells, tenth is 2, so progress fires after cells 2, 4, …, 20
        // with 10 to 100. Cells 22 and 24 would give 110 and 120, which the cap of 10 tenths
        // stops.
        if (progress && (i + 1) % tenth == 0 && (i + 1) / tenth <= 10) progress(int((i + 1) / tenth) * 10);
    }
    // classify reads code_ to find the parameter, so code_ must be set before the call.
    code_ = code;
    month_ = month;
    classify();
}

void ThematicMap::classify()
{
    MapLayer* l = layer();
    const ThematicParameter* param = FindThematicParameter(code_);
    if (!l || !param) return;
    constexpr int kClasses = 10;
    classes_ = ClassifyEqualIntervals(values_, param->noData, kClasses);
    std::vector<QColor> classColours;
    for (int i = 0; i < kClasses; ++i) classColours.push_back(ThematicClassColour(colours_, i, kClasses));
    // Cells in class -1 (no data) keep the fully transparent default.
    std::vector<QColor> fill(values_.size(), QColor(0, 0, 0, 0));
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const int k = classes_.classOf(values_[i], param->noData);
        if (k >= 0) fill[i] = classColours[std::size_t(k)];
    }
    l->setPolygonColours(std::move(fill));
    l->setVisible(true);

    legend_ = {};
    legend_.title = QString::fromLatin1(param->title);
    // Each legend line runs from the previous class's upper limit, starting at the smallest value,
    // to its own upper limit.
    double lower = classes_.minimum;
    for (std::size_t i = 0; i < classes_.upperLimits.size(); ++i) {
        legend_.lines << ThematicClassText(code_, lower, classes_.upperLimits[i], units_);
        legend_.colours.push_back(classColours[i]);
        lower = classes_.upperLimits[i];
    }
    map_->update();
}

void ThematicMap::remove()
{
    if (MapLayer* l = layer()) map_->removeLayer(l);
    // After code_ is set to 0, classify finds no parameter and does nothing until the next build.
    code_ = 0;
    values_.clear();
    classes_ = {};
    legend_ = {};
    map_->update();
}

}  // namespace tsr2
