// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Map handling beyond the buttons: the mouse wheel zooms about the position under the
// pointer (in steps the user sets, smooth with a touchpad's pixel deltas), the arrow
// keys pan, and the view can be fitted around a passage. Works on any MapView through an event filter, so
// the view's own wheel handling stays as it is when this is not installed.
#pragma once

#include "map/MapView.h"
#include "settings/MapSettings.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace tsr2 {

struct PassageData;

// The viewport after zooming `vp` to `pixelsPerDegree` so that the position under
// `pixel` stays under it. When the pixel is off the map the centre is kept.
MapViewport ZoomViewportAboutPixel(const MapViewport& vp, QPointF pixel, double pixelsPerDegree);

// The viewport (same projection and size) that shows every position (lat, lon) with a
// margin of `marginPixels`; one position gets a view about 5 degrees across.
MapViewport FitViewportToPositions(const MapViewport& vp, const std::vector<QPointF>& latLon,
                                   double marginPixels = 40);

class MapNavigation : public QObject {
    Q_OBJECT
public:
    explicit MapNavigation(MapView* view, QObject* parent = nullptr);
    ~MapNavigation() override;

    // Percentage of one wheel notch (clamped to 1..90).
    void setWheelStep(int percent);
    int wheelStep() const { return step_; }

    // Wheel notches (120ths of a notch / 120, positive away from the user) about a pixel.
    void zoomAboutPixel(QPointF pixel, double notches);
    // Fits the view around the waypoints of a passage; false when it has none.
    bool zoomToPassage(const PassageData& passage);
    // The arrow keys: moves the centre by (altitude value / 1736556) x 20 degrees per
    // step, north (dLat 1), south (-1), east (dLon 1) or west (-1).
    void panByKey(int dLat, int dLon);

signals:
    void viewChanged();  // zoomed or moved by this object

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply(const MapViewport& target);

    QPointer<MapView> view_;
    int step_ = kDefaultWheelZoomStep;
};

}  // namespace tsr2
