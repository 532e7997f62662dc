// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/PlanningCommands.h"

#include "map/LandPolygons.h"
#include "map/MapView.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "settings/SimulationSettings.h"
#include "dialogs/DeparturePlannerDialog.h"
#include "dialogs/RouteFinderDialog.h"
#include "climate/PassageSimulator.h"
#include "passage/Passage.h"
#include "passage/UserPrompts.h"

#include <QWidget>

namespace tsr2 {

PlanningCommands::PlanningCommands(PassageWorkspace& workspace, UserPrompts& prompts, QWidget* dialogParent)
    : QObject(dialogParent), workspace_(workspace), prompts_(prompts), parent_(dialogParent)
{
    // A drag sends a change per mouse move: check once things have settled.
    recheck_.setSingleShot(true);
    recheck_.setInterval(150);
    connect(&recheck_, &QTimer::timeout, this, &PlanningCommands::UpdateCrossings);
    observer_ = workspace_.Subscribe([this](const PassageEvent& e) {
        switch (e.change) {
        case PassageChange::Opened:
        case PassageChange::Closing:
        case PassageChange::Activated:
        case PassageChange::RecordAdded:
        case PassageChange::RecordsChanged:
        case PassageChange::RecordMoved:
            if (map_) recheck_.start();
            break;
        default:
            break;
        }
    });
}

PlanningCommands::~PlanningCommands()
{
    workspace_.Unsubscribe(observer_);
    if (routeFinder_) {
        disconnect(routeFinder_, nullptr, this, nullptr);
        delete routeFinder_.data();  // waits for its search, which reads the land index
    }
    if (map_ && layer_) map_->removeLayer(layer_);
    if (map_ && routeLayer_) map_->removeLayer(routeLayer_);
}

void PlanningCommands::AttachMap(MapView* map)
{
    map_ = map;
    if (!map_) return;
    layer_ = map_->addLayer(QStringLiteral("Land Crossings"));
    layer_->setEnabled(false);
    routeLayer_ = map_->addLayer(QStringLiteral("Found Route"));
    routeLayer_->setEnabled(false);
    recheck_.start();
}

void PlanningCommands::UpdateCrossings()
{
    crossings_ = workspace_.Active() && workspace_.Active()->Waypoints.size() >= 2 ? CheckActivePassage()
                                                                                   : std::vector<LandCrossing>{};
    QStringList texts;
    if (layer_) {
        layer_->clearPolylines();
        for (const auto& c : crossings_) {
            // The leg in a warning style over the track, and the piece where it goes ashore.
            MapPolylineObject leg;
            leg.points = {QPointF(c.LegLon1, c.LegLat1), QPointF(c.LegLon2, c.LegLat2)};
            leg.pen = QPen(QColor(255, 140, 0), 2, Qt::DashLine);
            leg.greatCircle = true;
            leg.tag = c.Leg;
            layer_->addPolyline(leg);
            MapPolylineObject line;
            line.points = {QPointF(c.FromLon, c.FromLat), QPointF(c.ToLon, c.ToLat)};
            line.pen = QPen(QColor(220, 0, 0), 5, Qt::SolidLine, Qt::RoundCap);
            line.greatCircle = false;
            line.tag = c.Leg;
            layer_->addPolyline(line);
        }
    }
    for (const auto& c : crossings_) texts << QString::fromStdString(LandCrossingText(c));
    emit landWarningsChanged(texts);
}

DeparturePlannerDialog* PlanningCommands::Planner() const { return planner_.data(); }

void PlanningCommands::OpenDeparturePlanner()
{
    PassageData* p = workspace_.Active();
    if (!p || p->Waypoints.size() < 2) {
        prompts_.Information("The departure planner needs a passage with at least two waypoints.");
        return;
    }
    if (planner_) planner_->deleteLater();
    const SimulationSettings settings = SimulationSettingsFrom(Settings, ReadInteger("Month", 1));
    planner_ = new DeparturePlannerDialog(*p, settings, ProgramPath("Pilot Chart Data/"), Settings.Units,
                                          [this](SerialDateTime t) { SetDeparture(t); }, parent_);
    planner_->setAttribute(Qt::WA_DeleteOnClose);
    planner_->show();
    planner_->StartSweep();
}

void PlanningCommands::SetDeparture(SerialDateTime departure)
{
    PassageData* p = workspace_.Active();
    if (!p || p->Waypoints.empty()) return;
    p->Waypoints.front().DateType = DT_Departure;
    p->Waypoints.front().Date = departure;
    p->DepartureDate = departure;
    workspace_.PassageEdited(*p, PassageChange::RecordsChanged);
}

std::vector<LandCrossing> PlanningCommands::CheckActivePassage()
{
    const PassageData* p = workspace_.Active();
    if (!p) return {};
    return CheckPassageForLand(*p, *ProgramLandIndex(), Settings.GCResolution);
}

void PlanningCommands::ShowLandCheck()
{
    if (!workspace_.Active() || workspace_.Active()->Waypoints.size() < 2) {
        prompts_.Information("There is no passage with a leg to check.");
        return;
    }
    const auto crossings = CheckActivePassage();
    if (crossings.empty()) {
        prompts_.Information("No leg of this passage crosses land.");
        return;
    }
    std::string text;
    for (const auto& c : crossings) text += LandCrossingText(c) + ".\n";
    prompts_.Warning(text + "\nThe simulation sails these legs all the same: move or add waypoints to keep off the land.");
}

RouteFinderDialog* PlanningCommands::RouteFinderWindow() const { return routeFinder_.data(); }

void PlanningCommands::OpenRouteFinder()
{
    PassageData* p = workspace_.Active();
    if (!p || p->Waypoints.size() < 2) {
        prompts_.Information("The route finder needs a passage with at least two waypoints: its start and destination.");
        return;
    }
    if (routeFinder_) delete routeFinder_.data();
    const int month = ReadInteger("Month", 1);
    const SimulationSettings settings = SimulationSettingsFrom(Settings, month);
    RouteFinderDialog::Hooks hooks;
    hooks.showOnMap = [this](const std::vector<RouteIsochrone>& isochrones, const std::vector<GeoPoint>& route) {
        ShowRouteOnMap(isochrones, route);
    };
    hooks.useRoute = [this](const RouteResult& r, const RouteRequest& q) { UseRoute(r, q); };
    hooks.newPassage = [this](const RouteResult& r, const RouteRequest& q) { NewPassageFromRoute(r, q); };
    routeFinder_ = new RouteFinderDialog(*p, settings, month, ProgramPath("Pilot Chart Data/"), *ProgramLandIndex(),
                                         ProgramSimulator().Cyclones(), std::move(hooks), parent_);
    routeFinder_->setAttribute(Qt::WA_DeleteOnClose);
    routeFinder_->SetLocationsDatabase(AppDataPath() + "LOC2.BIN");
    connect(routeFinder_, &QObject::destroyed, this, [this] { ShowRouteOnMap({}, {}); });
    // "Pick on Map": the next left click on the globe places the start or the destination.
    if (map_) {
        RouteFinderDialog* dialog = routeFinder_;
        connect(map_, &MapView::mouseDown, dialog, [dialog](const MapMouseEvent& e) {
            if (e.button == Qt::LeftButton && e.onGlobe) dialog->MapClicked(e.lat, e.lon);
        });
    }
    routeFinder_->show();
}

void PlanningCommands::ShowRouteOnMap(const std::vector<RouteIsochrone>& isochrones, const std::vector<GeoPoint>& route)
{
    if (!map_ || !routeLayer_) return;
    routeLayer_->clearPolylines();
    // A line a day, thin and quiet, under the route.
    for (const RouteIsochrone& iso : isochrones)
        for (const auto& line : iso.Lines) {
            if (line.size() < 2) continue;
            MapPolylineObject o;
            for (const GeoPoint& g : line) o.points.push_back(QPointF(g.Lon, g.Lat));
            o.pen = QPen(QColor(0, 110, 160, 170), 1, Qt::SolidLine);
            o.greatCircle = false;
            routeLayer_->addPolyline(o);
        }
    if (route.size() >= 2) {
        MapPolylineObject o;
        for (const GeoPoint& g : route) o.points.push_back(QPointF(g.Lon, g.Lat));
        o.pen = QPen(QColor(200, 0, 160), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        o.greatCircle = true;
        routeLayer_->addPolyline(o);
    }
}

namespace {

// The passage's first and last waypoints (noon positions left out); false when it has
// fewer than two.
bool Ends(const PassageData& p, std::size_t& first, std::size_t& last)
{
    std::vector<std::size_t> wps;
    for (std::size_t i = 0; i < p.Waypoints.size(); ++i)
        if (!IsNoonPosition(p.Waypoints[i])) wps.push_back(i);
    if (wps.size() < 2) return false;
    first = wps.front();
    last = wps.back();
    return true;
}

}  // namespace

void PlanningCommands::UseRoute(const RouteResult& result, const RouteRequest& request)
{
    PassageData* p = workspace_.Active();
    std::size_t first = 0, last = 0;
    if (!p || !result.Ok || !Ends(*p, first, last)) return;
    PassagePoint start = p->Waypoints[first], end = p->Waypoints[last];
    if (request.DateMode) {
        start.DateType = DT_Departure;
        start.Date = request.Departure;
    }
    const PassageData routed = PassageFromRoute(result, *p, start, {}, end);
    workspace_.ReplaceRecords(*p, routed.Waypoints);
}

void PlanningCommands::NewPassageFromRoute(const RouteResult& result, const RouteRequest& request)
{
    const PassageData* p = workspace_.Active();
    if (!result.Ok) return;
    PassageData tmpl;
    PassagePoint start, end;
    std::size_t first = 0, last = 0;
    if (p && Ends(*p, first, last)) {
        start = p->Waypoints[first];
        end = p->Waypoints[last];
    }
    tmpl.Profile = p ? p->Profile : request.Profile;
    tmpl.Description = "Route found through the pilot charts";
    tmpl.Created = NowDateTime();
    start.DateType = DT_None;
    start.Date = 0;
    if (request.DateMode) {
        start.DateType = DT_Departure;
        start.Date = request.Departure;
        tmpl.DepartureDate = request.Departure;
    }
    auto passage = std::make_unique<PassageData>(PassageFromRoute(result, tmpl, start, {}, end));
    workspace_.AddPassage(std::move(passage));
}

}  // namespace tsr2
