// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/PassageLayers.h"

#include "map/MapView.h"

#include <QFileInfo>

namespace tsr2 {

// Subscribes before mirroring the passages already open, so a passage opened in between is not
// missed; an Opened event for a passage that already has a layer is ignored in OnEvent. Every
// layer starts with the active brush, and Recolour then gives the inactive ones their colour.
PassageLayers::PassageLayers(MapView* map, PassageWorkspace* ws, int noonPresenter, QObject* parent)
    : QObject(parent), map_(map), ws_(ws), noonPresenter_(noonPresenter)
{
    observer_ = ws_->Subscribe([this](const PassageEvent& e) { OnEvent(e); });
    for (int i = 0; i < ws_->PassageCount(); ++i) Create(*ws_->Passage(i));
    Recolour();
}

PassageLayers::~PassageLayers()
{
    // The token returned by Subscribe is what the workspace needs to drop this observer.
    if (ws_) ws_->Unsubscribe(observer_);
}

// Backslashes become slashes so that QFileInfo finds the folder on any platform, and
// completeBaseName drops only the last extension: "C:\trips\leg.a.tsp" gives "leg.a".
QString PassageLayers::Caption(const PassageData& p)
{
    if (p.FileName.empty()) return QStringLiteral("Untitled");
    QString name = QString::fromLocal8Bit(p.FileName.c_str());
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(name).completeBaseName();
}

void PassageLayers::setColours(const QColor& active, const QColor& inactive)
{
    active_ = active, inactive_ = inactive;
    Recolour();
}

// A linear search by pointer identity; nullptr when the passage has no layer. layerAt and
// activeLayer both go through it.
MapLayer* PassageLayers::layerOf(const PassageData* passage) const
{
    for (const auto& e : layers_)
        if (e.first == passage) return e.second;
    return nullptr;
}

MapLayer* PassageLayers::layerAt(int tab) const { return layerOf(ws_->Passage(tab)); }

// The tab is looked up in the workspace each time, so it follows tabs that have moved.
int PassageLayers::tabOfLayer(const MapLayer* layer) const
{
    for (const auto& e : layers_)
        if (e.second == layer) return ws_->IndexOf(e.first);
    return -1;
}

MapLayer* PassageLayers::activeLayer() const { return layerOf(ws_->Active()); }

MapLayer* PassageLayers::Create(const PassageData& passage)
{
    MapLayer* layer = map_->addLayer(Caption(passage));
    layer->setAnimated(true);
    MapPresenter wp;
    wp.number = 1;
    wp.kind = MapPresenter::Kind::Point;
    wp.shape = MapPresenter::Shape::Square;
    wp.size = 15;
    wp.sizeUnit = MapSizeUnit::Pixels;
    wp.pen = QPen(Qt::black);
    wp.brush = QBrush(active_);
    wp.titleAlign = MapPresenter::TitleAlign::Below;
    wp.titleOffset = -6;
    wp.titleFont = QFont(QStringLiteral("DejaVu Sans"));
    wp.titleSize = 10;
    wp.titleUnit = MapSizeUnit::Pixels;
    wp.titleColour = Qt::black;
    wp.outline = Qt::white;  // stays visible on dark water and the satellite texture
    layer->addPresenter(wp);
    // Registered before rebuild, which finds the layer through layerOf and would otherwise do
    // nothing.
    layers_.emplace_back(&passage, layer);
    rebuild(passage);
    return layer;
}

// Point index equals record index. Only waypoints are counted for titles, so records waypoint,
// noon, waypoint are titled "1", untitled, "2".
void PassageLayers::rebuild(const PassageData& passage)
{
    MapLayer* layer = layerOf(&passage);
    if (!layer) return;
    // The selection is read before clearPoints. It is restored only when its index is still within
    // the new point count.
    MapObjectRef sel = map_->selected();
    bool hadSelection = sel.layer == layer;
    layer->clearPoints();
    int number = 0;
    for (const PassagePoint& r : passage.Waypoints) {
        MapPointObject o;
        o.lat = r.Lat;
        o.lon = r.Lon;
        if (IsNoonPosition(r)) {
            o.presenter = noonPresenter_;
            o.tag = kNoonPositionTag;
        } else {
            o.presenter = 1;
            o.tag = kWaypointTag;
            o.title = QString::number(++number);
        }
        layer->addPoint(o);
    }
    // Keep the selection on the same place when it still exists (e.g. after a rebuild
    // that did not remove the selected object).
    if (hadSelection && sel.index < layer->pointCount()) map_->select({layer, sel.index});
}

// Only presenter 1, the waypoints, is recoloured; noon positions keep their own presenter's look.
void PassageLayers::Recolour()
{
    const PassageData* active = ws_->Active();
    for (const auto& e : layers_) e.second->setPresenterBrush(1, QBrush(e.first == active ? active_ : inactive_));
}

void PassageLayers::OnEvent(const PassageEvent& e)
{
    switch (e.change) {
    case PassageChange::Opened: {
        // An event without a passage, or for a passage already mirrored, adds nothing and emits
        // nothing.
        if (!e.passage || layerOf(e.passage)) break;
        MapLayer* l = Create(*e.passage);
        emit layerAdded(l, e.tabIndex);
        break;
    }
    case PassageChange::Closing: {
        // The loop stops right after erase, because the iterator is invalid from then on;
        // layerRemoved is emitted only when a layer existed.
        for (auto it = layers_.begin(); it != layers_.end(); ++it)
            if (it->first == e.passage) {
                map_->removeLayer(it->second);
                layers_.erase(it);
                emit layerRemoved(e.tabIndex);
                break;
            }
        break;
    }
    case PassageChange::Activated: {
        Recolour();
        // The active passage's layer is moved to the last index, after every other layer.
        if (MapLayer* l = activeLayer()) map_->moveLayer(l, map_->layerCount() - 1);
        break;
    }
    // Appends one point rather than rebuilding. The title is the record's WPNum when the index is
    // valid, otherwise the event's title or the next count: a layer with 4 points and no title
    // gives "5".
    case PassageChange::RecordAdded: {
        MapLayer* l = layerOf(e.passage);
        if (!l) break;
        MapPointObject o;
        o.lat = e.lat;
        o.lon = e.lon;
        o.presenter = 1;
        o.tag = kWaypointTag;
        if (e.recordIndex >= 0 && e.passage && std::size_t(e.recordIndex) < e.passage->Waypoints.size()) {
            const PassagePoint& r = e.passage->Waypoints[std::size_t(e.recordIndex)];
            o.title = QString::number(r.WPNum);
            if (IsNoonPosition(r)) {
                o.presenter = noonPresenter_;
                o.tag = kNoonPositionTag;
                o.title.clear();
            }
        } else {
            o.title = e.title.empty() ? QString::number(l->pointCount() + 1) : QString::fromStdString(e.title);
        }
        l->addPoint(o);
        break;
    }
    case PassageChange::RecordsChanged:
        // A selection made before deletes or reorders would point at other records.
        if (e.recordsRearranged) map_->clearSelection();
        if (e.passage) rebuild(*e.passage);
        break;
    // Only the position changes. The index must be valid both for the layer's points and for the
    // passage's records.
    case PassageChange::RecordMoved: {
        MapLayer* l = layerOf(e.passage);
        if (l && e.passage && e.recordIndex >= 0 && e.recordIndex < l->pointCount() &&
            std::size_t(e.recordIndex) < e.passage->Waypoints.size()) {
            const PassagePoint& r = e.passage->Waypoints[std::size_t(e.recordIndex)];
            l->setPointPosition(e.recordIndex, r.Lat, r.Lon);
        }
        break;
    }
    case PassageChange::FileChanged:
        // Renames the layer after a save-as or similar, using the same caption rule as the tab.
        if (MapLayer* l = layerOf(e.passage)) l->setName(Caption(*e.passage));
        break;
    default: break;
    }
}

}  // namespace tsr2
