// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The GPS commands of the main window: "GPS Interface" (the window, after the warning)
// and "Show/Hide GPS Location" (the vessel's marker on the map, moved every 10 seconds
// to the last position received).
#pragma once

#include "gps/GpsWindow.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace tsr2 {

class MapLayer;
class MapView;

class GpsController : public QObject {
    Q_OBJECT
public:
    GpsController(MapView* map, QWidget* windowParent);
    ~GpsController() override;

    // The warning before the window is first created; tests answer it themselves.
    std::function<GpsWarningAnswer()> askWarning;
    // Whether the speed shows in knots (the user's speed unit), asked each time the window is shown.
    std::function<bool()> speedInKnots = [] { return true; };

    // "GPS Interface": the warning (first time, unless turned off), then the window.
    bool OpenInterface();
    // "Show/Hide GPS Location" pressed down (true) or released.
    void SetLocationShown(bool shown);
    // Closing the main window stops the GPS.
    void Shutdown();

    GpsWindow* Window() const { return window_; }
    MapLayer* MarkerLayer() const { return layer_; }
    bool MarkerTimerRunning() const { return timer_.isActive(); }
    void MarkerTick();  // what the 10-second timer does

signals:
    // "I Disagree": the tool button goes back up.
    void locationButtonReleased();

private:
    bool EnsureWindow();
    void ShowWindow();

    QPointer<MapView> map_;
    QWidget* parent_;
    QPointer<GpsWindow> window_;
    MapLayer* layer_ = nullptr;
    QTimer timer_;
};

}  // namespace tsr2
