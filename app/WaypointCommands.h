// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Edit > Waypoint List (and the map's "Edit Waypoint"): opens the waypoint editor on
// the active passage, with the program's simulation for its predicted noon positions.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace tsr2 {
class PassageWorkspace;
}

namespace tsr2::app {

class UiPrompts;
class WaypointEditorDialog;

class WaypointCommands : public QObject {
    Q_OBJECT
public:
    WaypointCommands(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QWidget* window);

    // Window hooks (optional).
    std::function<void()> leaveAddMode;
    std::function<int()> month;             // the pilot chart month in force
    std::function<void()> resultsChanged;   // after a save: refresh the report and the map
    // Runs the opened dialog (default: modal); tests drive it instead.
    std::function<void(WaypointEditorDialog&)> runDialog;

    // Opens the editor focused on waypoint `focusWaypoint` (0: none). Nothing
    // happens when no passage is open. True when the passage was changed.
    bool EditWaypoints(int focusWaypoint);
    bool EditorOpen() const { return open_; }

private:
    tsr2::PassageWorkspace& ws_;
    UiPrompts& prompts_;
    QWidget* window_;
    bool open_ = false;
};

}  // namespace tsr2::app
