// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Editing a passage straight on the map, beside the modes of MapModes: a waypoint of the
// passage in view is dragged by the mouse without a modifier (Ctrl-drag stays as it
// is), Escape during the drag puts it back; a right click on the open map offers
// "Add Waypoint Here" and, near a leg, "Insert Waypoint Here"; and a short hint says
// what a click or drag under the pointer will do. Everything goes through the
// workspace's own operations, so each change is one undo step with its usual
// questions and re-simulation.
#pragma once

#include "map/MapView.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QMenu;

namespace tsr2 {

class MapModes;
class PassageWorkspace;
struct PassageData;

// A leg of a passage under a pixel: from one waypoint to the next (noon positions in
// between belong to it).
struct LegHit {
    int legNumber = 0;     // 1 for the leg from the first waypoint to the second
    int insertBefore = 0;  // the number of the waypoint that ends the leg
    double lat = 0, lon = 0;  // the position under the pixel
    double distance = 0;      // pixels from the drawn line
};

// The leg of `passage` drawn within `tolerance` pixels of `pixel` (the nearest one), or
// none. The legs are the great circles the map draws between the records.
std::optional<LegHit> LegAtPixel(const MapView& view, const PassageData& passage, QPointF pixel,
                                 double tolerance = 5.0);

// What the pointer is over and the state of the map, as the hint needs them.
struct MapHintState {
    enum class Mode { Browse, Adding, Inserting };
    enum class Over { Nothing, Waypoint, OtherPassageWaypoint, Location, Leg };
    Mode mode = Mode::Browse;
    Over over = Over::Nothing;
    int number = 0;            // the waypoint (Waypoint) or leg (Leg) under the pointer
    int insertBefore = 0;      // Inserting: the waypoint the new one goes in front of
    int selectedWaypoint = 0;  // of the passage in view, 0 when none
    bool onGlobe = true;
    bool passageOpen = false;
    bool controlHeld = false;
    bool locationMenu = true;  // a right click on a location opens its menu
    int dragging = 0;          // the waypoint being dragged, 0 when none
};

// The status bar's hint for a state ("Drag to move waypoint 3", "Click to add a
// waypoint", ...); empty off the globe.
QString MapActionHint(const MapHintState& state);

class MapDirectEditing : public QObject {
    Q_OBJECT
public:
    // Connect after `modes` (its handlers of the same mouse events run first).
    MapDirectEditing(MapView* view, MapModes* modes, PassageWorkspace* workspace, QObject* parent = nullptr);
    ~MapDirectEditing() override;

    // --- dragging ---
    bool isDragging() const { return drag_ && drag_->moved && !drag_->cancelled; }
    // Escape: the dragged waypoint goes back where it was (the drag leaves no undo
    // step). False when no drag is going on.
    bool cancelDrag();

    // --- right-click menu ---
    struct MenuTarget {
        double lat = 0, lon = 0;
        std::optional<LegHit> leg;
    };
    // What a right click at `pixel` offers: nothing off the globe, with no passage open
    // or over a waypoint or location (those have menus of their own).
    std::optional<MenuTarget> menuTargetAt(QPointF pixel) const;
    // Fills `menu` with the commands for `target`.
    void fillMenu(QMenu& menu, const MenuTarget& target);
    // The menu's commands.
    bool addWaypointAt(double lat, double lon);
    bool insertWaypointInLeg(const LegHit& leg);
    // Shows a filled menu at a global position; tests replace it. By default a pop-up
    // that deletes itself.
    std::function<void(QMenu* menu, const QPoint& globalPos)> showMenu;

    // --- hint ---
    MapHintState hintStateAt(QPointF pixel, Qt::KeyboardModifiers modifiers) const;
    QString hint() const { return hint_; }

signals:
    void hintChanged(const QString& hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnMouseDown(const MapMouseEvent& e);
    void OnObjectClicked(const MapObjectRef& ref);
    void OnMouseMove(const MapMouseEvent& e);
    void OnMouseUp(const MapMouseEvent& e);
    void UpdateHint(QPointF pixel, Qt::KeyboardModifiers modifiers);
    void SetHint(const QString& text);
    bool OverDraggableWaypoint(QPointF pixel) const;

    QPointer<MapView> view_;
    QPointer<MapModes> modes_;
    PassageWorkspace* ws_;
    QString hint_;
    QPointF lastPointer_{-1, -1};

    struct Press {
        QPoint pixel;
        Qt::MouseButton button = Qt::NoButton;
        Qt::KeyboardModifiers modifiers;
    } press_;
    struct Drag {
        const PassageData* passage = nullptr;
        int record = -1;
        int number = 0;
        double lat = 0, lon = 0;  // where the waypoint was
        QPointF startPixel;       // its pixel then
        bool moved = false, cancelled = false;
    };
    std::optional<Drag> drag_;
};

}  // namespace tsr2
