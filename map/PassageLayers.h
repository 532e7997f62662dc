// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// One map layer per open passage, mirroring its records: one point object per
// record in array order; waypoints titled with their number (tag 1, the layer's
// presenter 1), noon positions untitled (tag 3, the actual-noon-position presenter).
// Driven by the workspace's passage-changed notification.
#pragma once

#include "passage/Passage.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <vector>

namespace tsr2 {

class MapView;
class MapLayer;

constexpr int kWaypointTag = 1;
constexpr int kNoonPositionTag = 3;
constexpr int kLocationTagBase = 100;

class PassageLayers : public QObject {
    Q_OBJECT
public:
    // noonPresenter: the view presenter number of "ActualNPPresenter".
    PassageLayers(MapView* map, PassageWorkspace* workspace, int noonPresenter, QObject* parent = nullptr);
    ~PassageLayers() override;

    void setColours(const QColor& active, const QColor& inactive);
    MapLayer* layerOf(const PassageData* passage) const;
    MapLayer* layerAt(int tabIndex) const;
    int tabOfLayer(const MapLayer* layer) const;  // -1 when not a passage layer
    MapLayer* activeLayer() const;
    // Rebuilds a passage's layer from its records.
    void rebuild(const PassageData& passage);
    // The tab caption of a passage: file name without folder and extension, or "Untitled".
    static QString Caption(const PassageData& passage);

signals:
    void layerAdded(tsr2::MapLayer* layer, int tabIndex);
    void layerRemoved(int tabIndex);

private:
    void OnEvent(const PassageEvent& e);
    MapLayer* Create(const PassageData& passage);
    void Recolour();

    MapView* map_;
    PassageWorkspace* ws_;
    int noonPresenter_;
    int observer_ = 0;
    QColor active_{0, 255, 0}, inactive_{255, 255, 255};
    std::vector<std::pair<const PassageData*, MapLayer*>> layers_;
};

}  // namespace tsr2
