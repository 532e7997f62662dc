// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The locations on the world map: one layer "Location" + type (0..13) per shown
// type, drawn with that type's symbol and label style, each object tagged with 100 +
// its record index in the locations database so that a click finds the record. Every
// symbol is drawn; a label that would cover another (of any type) or a grid label is
// left out, the larger port and then the larger population keeping theirs.
#pragma once

#include "map/MapView.h"
#include "settings/Settings.h"

#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tsr2 {

struct LocationMark {
    int index = 0;      // record index in the locations database
    int classCode = 0;  // 0..13
    double lat = 0, lon = 0;
    QString name;
    bool display = true;  // Display_Flag == 1
    double labelRank = 0;  // where labels would overlap the higher rank keeps its label
};

class LocationLayers {
public:
    explicit LocationLayers(MapView* view);

    void setStyles(const std::array<LocationStyle, LocationClassCount>& styles) { styles_ = styles; }
    const std::array<LocationStyle, LocationClassCount>& styles() const { return styles_; }

    static QString LayerName(int type);

    // Brings the layers in line with `wanted` (one flag per type): a wanted type
    // without a layer gets a new, empty one; an unwanted layer goes. With
    // `removeAll`, every location layer is removed first. When `fill` is set, the
    // layers created now are filled with the marks `read` returns (read only when
    // some layer was created): the records drawn on the map of each new layer's type.
    void update(const std::vector<bool>& wanted, bool removeAll, bool fill,
                const std::function<std::vector<LocationMark>()>& read);

    // The record index of the location object `ref` points at, if it is one.
    static std::optional<int> RecordIndex(const MapObjectRef& ref);
    // The record index of the location drawn under `pixel`, if any.
    std::optional<int> recordAt(QPointF pixel) const;

    // Locations now on the map (all layers).
    int drawnCount() const;

private:
    QPointer<MapView> view_;
    std::array<LocationStyle, LocationClassCount> styles_;
};

}  // namespace tsr2
