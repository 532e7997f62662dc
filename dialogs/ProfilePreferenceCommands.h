// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's vessel profile and preferences commands: each leaves
// waypoint-adding mode, runs its dialog modally and then brings the rest of the
// program up to date (results out of date, re-simulation, map colours and styles).
// Testable without the main window: what it needs of the window comes as hooks.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QDialog;
class QWidget;

namespace tsr2 {
class MapModes;
class PassageWorkspace;
}  // namespace tsr2

namespace tsr2::app {

class UiPrompts;

namespace profilemsg {
constexpr const char* NoPassageForProfile = "There is no open passage to edit the Vessel Profile of.";
}

class ProfilePreferenceCommands : public QObject {
    Q_OBJECT
public:
    ProfilePreferenceCommands(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QWidget* window,
                              QObject* parent = nullptr);

    // Window hooks (all optional).
    std::function<void()> leaveAddMode;          // back to the map's pointer mode
    std::function<void()> resultsStale;          // clear the simulation's results-current flag
    std::function<void()> refreshInstantReport;  // re-simulate the active passage where shown
    std::function<void()> settingsApplied;       // weather panel and anything else that follows the settings
    QPointer<tsr2::MapModes> modes;              // the world map and overview globe
    // Runs a modal dialog; tests replace it to work the dialog. Default: exec().
    std::function<int(QDialog&)> runDialog;

    // Edit > Vessel Speed Profile.
    void VesselProfile();
    // Options > Preferences. True when OK applied the values.
    bool Preferences();

private:
    int Run(QDialog& dialog);

    tsr2::PassageWorkspace& ws_;
    UiPrompts& prompts_;
    QWidget* window_;
};

}  // namespace tsr2::app
