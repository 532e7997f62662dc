// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The locations commands of the main window: the browser, the map's location
// pop-up commands (edit, add to passage, hide), the class selector and the import
// of the previous generation's "loc.bin". The window only wires them.
#pragma once

#include "map/LocationLayers.h"
#include "locations/store/Location.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolButton;

namespace tsr2 {
class MapModes;
class PassageWorkspace;
}
namespace tsr2::app {
class UiPrompts;
}

namespace tsr2::locations {

class LocationClassSelector;
class LocationEditorDialog;
class LocationsBrowser;

class LocationCommands : public QObject {
    Q_OBJECT
public:
    LocationCommands(tsr2::PassageWorkspace& ws, tsr2::app::UiPrompts& prompts, QWidget* window);
    ~LocationCommands() override;

    // Where the user's database lives; by default "AppDataPath" + "LOC2.BIN".
    std::function<std::string()> databasePath;
    // Shows the editor modally; true when closed with "&Save". Tests replace it.
    std::function<bool(LocationEditorDialog&)> runEditor;
    // Leaves waypoint-adding mode (the window's Stop Adding Waypoints).
    std::function<void()> leaveAddMode;
    // The Show/Hide Locations button switched the display (the window keeps its button down).
    std::function<void(bool shown)> shownChanged;

    // Wires the window's commands: the map's location pop-up menu (filled here with
    // "&Edit Location", "&Add Location to Passage", "&Hide This Location"), Edit >
    // "&Locations", Tools > "Import TSR1.x Locations", the Show/Hide Locations button
    // and its drop-down arrow, which shows the class selector below the button.
    void attach(tsr2::MapModes* modes, QMenu* locationMenu, QAction* browse, QAction* importLegacy,
                QAction* showHide, QToolButton* showHideButton);

    // Edit > "&Locations": the browser, created once and shown without blocking.
    LocationsBrowser* openBrowser();
    LocationsBrowser* browser() const;
    bool browserVisible() const;

    // The map's location pop-up commands on record `index`.
    void editOnMap(int index);
    void addToPassage(int index);
    void hideOnMap(int index);

    // Tools > "Import TSR1.x Locations".
    void importLegacy();

    // The class selector, created once; its boxes are the live state of the overlay.
    LocationClassSelector* selector();
    std::vector<bool> wantedClasses();
    // Shows the selector below a tool button; true after OK.
    bool chooseClasses(const QPoint& globalPos);

    // The marks the map draws: every sound record of the database. A database that
    // cannot be read gives none (and says why once).
    std::vector<tsr2::LocationMark> readMarks();

signals:
    // The database changed or a reload was asked for: the map reads it again.
    void overlayReloadRequested();
    // The selector was closed with OK.
    void classesChosen();

private:
    std::string Path() const;
    void LeaveAddMode();

    tsr2::PassageWorkspace& ws_;
    tsr2::app::UiPrompts& prompts_;
    QPointer<QWidget> window_;
    QPointer<tsr2::MapModes> modes_;
    int menuRecord_ = -1;  // the record the location pop-up menu was opened on
    QPointer<LocationsBrowser> browser_;
    QPointer<LocationClassSelector> selector_;
    std::string lastReadError_;
};

}  // namespace tsr2::locations
