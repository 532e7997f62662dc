// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/PlanningCommands.h"

#include "map/LandPolygons.h"
#include "map/MapView.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "settings/SimulationSettings.h"
#include "dialogs/DeparturePlannerDialog.h"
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
    if (map_ && layer_) map_->removeLayer(layer_);
}

void PlanningCommands::AttachMap(MapView* map)
{
    map_ = map;
    if (!map_) return;
    layer_ = map_->addLayer(QStringLiteral("Land Crossings"));
    layer_->setEnabled(false);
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

}  // namespace tsr2
