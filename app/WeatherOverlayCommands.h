// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The weather overlay commands of the main window: the Weather Overlays button and
// its parameter menu (the thematic map with its legend and progress window), the
// month change that rebuilds it, the wind and current rose buttons and the tropical
// cyclone tracks, whose overlays are drawn while the map renders. Testable without the
// main window.
#pragma once

#include "map/CycloneTrackLayer.h"
#include "map/ThematicMap.h"
#include "map/WeatherOverlays.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QPainter;

namespace tsr2 {
class MapView;
}

namespace tsr2::app {

class OverlayWaitWindow;
class ThematicLegend;
class UiPrompts;

class WeatherOverlayCommands : public QObject {
    Q_OBJECT
public:
    // `owner` is the window the progress window centres on; `month` gives the
    // selected pilot chart month.
    WeatherOverlayCommands(tsr2::MapView* map, UiPrompts& prompts, QWidget* owner, std::function<int()> month,
                           const QString& programFolder, QObject* parent = nullptr);
    ~WeatherOverlayCommands() override;

    // The Weather Overlays button: switches the thematic map on (the ticked
    // parameter) or off. Returns whether it is on afterwards.
    bool toggleOverlay();
    // A parameter of the menu: switches the overlay on and shows that parameter.
    void chooseParameter(int code);
    // The month changed: the thematic map follows when it is on.
    void monthChanged();
    bool overlayOn() const { return on_; }
    int parameter() const { return code_; }

    // The rose buttons.
    void setWindShown(bool on);
    void setCurrentShown(bool on);

    // The "Tropical Cyclones" overlay. The tracks are read on the first switch on; when
    // they cannot be, the error is shown and the overlay stays off. Returns whether it
    // is on afterwards.
    bool setCyclonesShown(bool on);
    bool cyclonesShown() const { return cyclonesShown_; }
    tsr2::CycloneTrackLayer& cycloneTracks() { return cyclones_; }

    // The map's render hook calls this first.
    void drawOverlays(QPainter& p, tsr2::MapView& map);

    tsr2::WeatherOverlays& overlays() { return overlays_; }
    tsr2::ThematicMap& thematic() { return *thematic_; }
    ThematicLegend* legend() const;
    OverlayWaitWindow* waitWindow() const;
    // Whether the last build showed the progress window (it shows only when slow).
    bool waitShown() const { return waitShown_; }
    // The climatology of the cyclone chance parameter; the default asks the program's
    // simulator, which the window gives it.
    std::function<const tsr2::CycloneClimatology*()> cyclones;
    // Milliseconds a build may take before the progress window appears.
    int waitDelayMs = 250;

signals:
    void overlayChanged(bool on);

private:
    void Build();
    void Remove();

    QPointer<tsr2::MapView> map_;
    UiPrompts& prompts_;
    QPointer<QWidget> owner_;
    std::function<int()> month_;
    tsr2::WeatherOverlays overlays_;
    QString programFolder_;
    std::unique_ptr<tsr2::CycloneTracks> tracks_;
    tsr2::CycloneTrackLayer cyclones_;
    bool cyclonesShown_ = false;
    std::unique_ptr<tsr2::ThematicMap> thematic_;
    // Top-level windows parented to `owner`: whichever goes first deletes them.
    QPointer<ThematicLegend> legend_;
    QPointer<OverlayWaitWindow> wait_;
    bool on_ = false;
    int code_ = 1;
    bool waitShown_ = false;
};

}  // namespace tsr2::app
