// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The rest of the program as the map sees it: the simulation of the active
// passage, the instant report's colouring choice and the message boxes.
#pragma once

#include "map/MapModes.h"

#include <functional>

namespace tsr2::locations {
class LocationCommands;
}

namespace tsr2::app {

class InstantReportWindow;
class UiPrompts;

class MainMapHost : public tsr2::MapHost {
public:
    MainMapHost(tsr2::PassageWorkspace& ws, InstantReportWindow& ir, UiPrompts& prompts);

    std::function<int()> month;  // the pilot chart month in force
    tsr2::locations::LocationCommands* locations = nullptr;  // the database, the browser and the selector
    // The wind and current overlays, drawn first in the map's render hook.
    std::function<void(QPainter&, tsr2::MapView&)> overlays;

    bool resultsCurrent() const override;
    bool simulating() const override;
    bool noonPositionsFound() const override;
    SimulationOutcome simulateActive() override;
    // The outcome of whichever simulation ran last, the instant report's or the map's.
    bool lastSimulationFailed() const override;
    std::vector<tsr2::TrackPoint> trackPoints() const override;
    std::vector<tsr2::NoonMark> noonPositions() const override;
    bool instantReportVisible() const override;
    tsr2::TrackScale trackScale() const override;
    std::vector<QRect> windowsOverMap() const override;
    void refreshInstantReport() override;
    bool locationsBrowserVisible() const override;
    std::vector<bool> wantedLocationClasses() const override;
    std::vector<tsr2::LocationMark> readLocations() override;
    void drawOverlays(QPainter& p, tsr2::MapView& map) override;
    void information(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;

private:
    tsr2::PassageWorkspace& ws_;
    InstantReportWindow& ir_;
    UiPrompts& prompts_;
};

}  // namespace tsr2::app
