#include "app/PlanningCommands.h"

#include "app/LandPolygons.h"
#include "app/core/Folders.h"
#include "app/core/Settings.h"
#include "app/core/SimulationSettings.h"
#include "dialogs/DeparturePlannerDialog.h"
#include "passage/Passage.h"
#include "passage/UserPrompts.h"

#include <QWidget>

namespace tsr2 {

PlanningCommands::PlanningCommands(PassageWorkspace& workspace, UserPrompts& prompts, QWidget* dialogParent)
    : QObject(dialogParent), workspace_(workspace), prompts_(prompts), parent_(dialogParent)
{
}

PlanningCommands::~PlanningCommands() = default;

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
