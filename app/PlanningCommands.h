// The planning commands of the Tools menu: the departure planner and the land check
// of the active passage. Kept out of the main window so that they can be tested alone.
#pragma once

#include "climate/LandCheck.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace tsr2 {

class PassageWorkspace;
class UserPrompts;
class DeparturePlannerDialog;

class PlanningCommands : public QObject {
    Q_OBJECT
public:
    // The planner window is a child of `dialogParent` (it goes with the main window).
    PlanningCommands(PassageWorkspace& workspace, UserPrompts& prompts, QWidget* dialogParent);
    ~PlanningCommands() override;

    // "Departure Planner...": a window over the active passage (one at a time).
    void OpenDeparturePlanner();
    // Gives the active passage a departure date (the first waypoint departs then).
    void SetDeparture(SerialDateTime departure);
    // "Check for Land": the legs of the active passage that cross land, shown in a
    // message; also what the map and the instant report show.
    std::vector<LandCrossing> CheckActivePassage();
    void ShowLandCheck();

    DeparturePlannerDialog* Planner() const;

private:
    PassageWorkspace& workspace_;
    UserPrompts& prompts_;
    QWidget* parent_;
    QPointer<DeparturePlannerDialog> planner_;
};

}  // namespace tsr2
