// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The planning commands of the Tools menu: the route finder, the departure planner and
// the land check of the active passage. Kept out of the main window so that they can be tested alone.
#pragma once

#include "climate/LandCheck.h"
#include "climate/RouteFinder.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace tsr2 {

class PassageWorkspace;
class UserPrompts;
class DeparturePlannerDialog;
class RouteFinderDialog;
class MapLayer;
class MapView;

class PlanningCommands : public QObject {
    Q_OBJECT
public:
    // The planner window is a child of `dialogParent` (it goes with the main window).
    // Must be destroyed before the workspace (it listens to it).
    PlanningCommands(PassageWorkspace& workspace, UserPrompts& prompts, QWidget* dialogParent);
    ~PlanningCommands() override;

    // Draws the legs of the active passage that cross land on this map, in a layer of
    // its own, and keeps them up to date as the passage changes.
    void AttachMap(MapView* map);
    MapLayer* CrossingLayer() const { return layer_; }
    // The crossings of the active passage as last checked.
    const std::vector<LandCrossing>& Crossings() const { return crossings_; }
    void UpdateCrossings();

    // "Departure Planner...": a window over the active passage (one at a time).
    void OpenDeparturePlanner();
    // Gives the active passage a departure date (the first waypoint departs then).
    void SetDeparture(SerialDateTime departure);
    // "Check for Land": the legs of the active passage that cross land, shown in a
    // message; also what the map and the instant report show.
    std::vector<LandCrossing> CheckActivePassage();
    void ShowLandCheck();

    DeparturePlannerDialog* Planner() const;

    // "Find Route...": the route finder over the active passage (one at a time). Its
    // isochrones and route are drawn in a map layer of their own.
    void OpenRouteFinder();
    RouteFinderDialog* RouteFinderWindow() const;
    MapLayer* RouteLayer() const { return routeLayer_; }
    // "Use This Route": the active passage's waypoints between its first and last become
    // the route's, as one undo step (its first and last keep their notes and dates).
    void UseRoute(const RouteResult& result, const RouteRequest& request);
    // "New Passage from Route": a new passage of the route, with the active one's profile.
    void NewPassageFromRoute(const RouteResult& result, const RouteRequest& request);
    void ShowRouteOnMap(const std::vector<RouteIsochrone>& isochrones, const std::vector<GeoPoint>& route);

signals:
    // The texts of the crossings ("Leg 3 crosses land near ..."), empty when clear.
    void landWarningsChanged(const QStringList& warnings);

private:
    PassageWorkspace& workspace_;
    UserPrompts& prompts_;
    QWidget* parent_;
    QPointer<DeparturePlannerDialog> planner_;
    QPointer<RouteFinderDialog> routeFinder_;
    MapLayer* routeLayer_ = nullptr;
    QPointer<MapView> map_;
    MapLayer* layer_ = nullptr;
    std::vector<LandCrossing> crossings_;
    QTimer recheck_;
    int observer_ = -1;
};

}  // namespace tsr2
