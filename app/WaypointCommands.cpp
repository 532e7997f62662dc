// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/WaypointCommands.h"

#include "ui/UiPrompts.h"
#include "climate/PassageSimulator.h"
#include "dialogs/WaypointEditorDialog.h"
#include "passage/Passage.h"
#include "settings/SimulationSettings.h"

#include <QApplication>

namespace tsr2::app {

WaypointCommands::WaypointCommands(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QWidget* window)
    : QObject(window), ws_(ws), prompts_(prompts), window_(window)
{
    runDialog = [](WaypointEditorDialog& d) { d.exec(); };
}

bool WaypointCommands::EditWaypoints(int focusWaypoint)
{
    if (!ws_.Active() || open_) return false;
    if (leaveAddMode) leaveAddMode();
    WaypointEditorDialog dialog(ws_, prompts_, window_);
    dialog.simulate = [this]() -> const tsr2::PassageSimulator* {
        const tsr2::PassageData* p = ws_.Active();
        if (!p) return nullptr;
        tsr2::PassageSimulator& sim = tsr2::ProgramSimulator();
        std::string error;
        try {
            error = sim.SimulatePassage(*p, tsr2::SimulationSettingsFrom(tsr2::Settings, month ? month() : 1));
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!error.empty()) {
            prompts_.Plain(error);
            return nullptr;
        }
        return &sim;
    };
    bool saved = false;
    dialog.saved = [this, &saved]() {
        saved = true;
        tsr2::ProgramSimulator().SimulationCurrent = false;
        if (resultsChanged) resultsChanged();
    };
    open_ = true;
    dialog.Open(focusWaypoint);
    if (runDialog) runDialog(dialog);
    open_ = false;
    return saved;
}

}  // namespace tsr2::app
