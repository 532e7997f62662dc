// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Editing on the map without modifiers: dragging a waypoint (one undo step, Escape puts
// it back), Ctrl-drag and plain clicks as before, the right-click menu's add and insert,
// the status hints, the wheel zoom step preference and arrow-key panning.
#include "app/MapDirectEditing.h"
#include "map/MapModes.h"
#include "map/MapNavigation.h"
#include "map/MapView.h"
#include "map/PassageLayers.h"
#include "app/PassageUndo.h"
#include "ui/UiPrompts.h"
#include "settings/Settings.h"
#include "dialogs/PreferencesDialog.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"

#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

using namespace tsr2;

namespace {

// MapHost whose instant report is always visible. It counts each refresh request so a test can
// check that a drag asked for at least one. It answers the locations-browser question from a flag.
struct FakeHost : MapHost {
    int refreshes = 0;
    // What locationsBrowserVisible returns; the tests here leave it false.
    bool browser = false;
    bool instantReportVisible() const override { return true; }
    void refreshInstantReport() override { ++refreshes; }
    bool locationsBrowserVisible() const override { return browser; }
};

// A map with a three-waypoint passage in view, saved to a file.
struct Rig {
    // Members are built in declaration order and later ones take pointers to earlier ones: ws
    // needs prompts, modes needs view, ws and host, and undo and editing need ws. Reordering these
    // fields would hand out pointers to members that are not built yet.
    QTemporaryDir dir;
    RecordingPrompts prompts;
    PassageWorkspace ws{&prompts};
    FakeHost host;
    MapView view;
    MapModes modes{&view, nullptr, &ws, &host};
    app::PassageUndo undo{ws};
    MapDirectEditing editing{&view, &modes, &ws};
    QString file;

    // Sets up an 800×600 view centred on the middle waypoint at an altitude value of 450000. With
    // withPassage false no passage is opened and file stays empty. Tests use that to check that
    // the map menu needs a passage.
    explicit Rig(MapProjectionKind kind = MapProjectionKind::Spherical, bool withPassage = true)
    {
        // Ends the undo recorder's gesture on each mouse-up. The tests expect a whole drag to
        // become one undo step, closed when the button is released.
        QObject::connect(&view, &MapView::mouseUp, &undo, &app::PassageUndo::endGesture);
        view.resize(800, 600);
        view.setProjection(kind);
        view.setCentre(45, -20);
        view.setAltitudeValue(int(5 * 90000));
        if (!withPassage) return;
        ws.NewPassage();
        ws.AddWaypoint(50, -10);
        ws.AddWaypoint(45, -20);
        ws.AddWaypoint(40, -30);
        // Writing the file gives FileBytes a baseline and leaves the passage in its saved state.
        // Several tests check that Saved turns false during a drag and true again after Escape.
        file = dir.filePath(QStringLiteral("Route.TR2"));
        // qFatal aborts the whole test run, because no test can work without this file.
        if (!WritePassageFile(ws, file.toStdString())) qFatal("cannot write the passage");
    }
    PassageData& Passage() { return *ws.Active(); }
    // Undo stack kept for the active passage. Tests record its count first, so they compare
    // differences rather than absolute counts.
    QUndoStack* Stack() { return undo.stackOf(ws.Active()); }
    // Map layer that draws the active passage. Tests compare its points with the passage data to
    // check that the two stay in step after each edit.
    MapLayer* Layer() { return modes.passageLayers()->activeLayer(); }
    // The bool from positionToPixel is ignored, so callers must pick positions that are on the
    // visible map.
    QPointF Pixel(double lat, double lon)
    {
        QPointF p;
        view.positionToPixel(lat, lon, &p);
        return p;
    }
    // The record index is zero-based, while the numbers in hints are one-based. Record 1 shows as
    // "waypoint 2".
    QPointF WaypointPixel(int record)
    {
        const PassagePoint& r = Passage().Waypoints[std::size_t(record)];
        return Pixel(r.Lat, r.Lon);
    }
    // The bytes the passage would be saved as now.
    QByteArray SavedBytes(const QString& name)
    {
        const QString path = dir.filePath(name);
        if (!WritePassageFile(ws, path.toStdString())) return {};
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Bytes of the file written by the constructor, read back as they are on disk.
    QByteArray FileBytes()
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Builds the move event by hand so that it carries the held buttons and modifiers. A drag only
    // counts as a drag if the moves report the left or right button as held.
    void Move(QPoint to, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
    {
        // The event's own button is NoButton because a move triggers no button; buttons is only
        // the held state.
        QMouseEvent e(QEvent::MouseMove, QPointF(to), view.mapToGlobal(QPointF(to)), Qt::NoButton, buttons, mods);
        QApplication::sendEvent(&view, &e);
    }
    // Press, a few moves and release with the left button.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}, bool release = true)
    {
        QTest::mousePress(&view, Qt::LeftButton, mods, from);
        for (int k = 1; k <= 4; ++k) Move(from + (to - from) * k / 4, Qt::LeftButton, mods);
        if (release) QTest::mouseRelease(&view, Qt::LeftButton, mods, to);
    }
    // A right click; returns the map menu it opened (owned by the caller) or null.
    std::unique_ptr<QMenu> RightClick(QPoint at, QPoint releaseAt = {})
    {
        std::unique_ptr<QMenu> shown;
        editing.showMenu = [&](QMenu* m, const QPoint&) { shown.reset(m); };
        QTest::mousePress(&view, Qt::RightButton, {}, at);
        // A move with the right button held turns the click into a right drag. rightClickMenu
        // expects a right drag to zoom and open no menu.
        if (!releaseAt.isNull()) Move(releaseAt, Qt::RightButton);
        QTest::mouseRelease(&view, Qt::RightButton, {}, releaseAt.isNull() ? at : releaseAt);
        editing.showMenu = [](QMenu* m, const QPoint&) { delete m; };
        return shown;
    }
};

// Finds a menu action by object name; returns null when the menu has no such action.
QAction* Action(QMenu& menu, const char* name)
{
    for (QAction* a : menu.actions())
        if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
}

// The middle of the great circle between two positions (lat, lon).
QPointF GreatCircleMiddle(double lat1, double lon1, double lat2, double lon2)
{
    const double k = M_PI / 180;
    const double x = std::cos(lat1 * k) * std::cos(lon1 * k) + std::cos(lat2 * k) * std::cos(lon2 * k);
    const double y = std::cos(lat1 * k) * std::sin(lon1 * k) + std::cos(lat2 * k) * std::sin(lon2 * k);
    const double z = std::sin(lat1 * k) + std::sin(lat2 * k);
    // The vector's length never matters, because atan2 only uses ratios. Latitude is the elevation
    // above the horizontal component hypot(x,y).
    return {std::atan2(z, std::hypot(x, y)) / k, std::atan2(y, x) / k};
}

// Row names, indexed by the value that the tests cast to MapProjectionKind. Index 1 must stay
// Mercator, because arrowKeysPan compares the index against int(MapProjectionKind::Mercator).
const char* kProjectionNames[] = {"globe", "mercator", "cartesian"};

}  // namespace

class MapEditingTest : public QObject {
    Q_OBJECT
private slots:
    void plainDragIsOneUndoStep_data();
    void plainDragIsOneUndoStep();
    void clickOnWaypointDoesNotMoveIt();
    void ctrlDragAsBefore();
    void escapePutsTheWaypointBack();
    void clickOnEmptyMapAsBefore();
    void cursorShowsWhatCanBeDragged();
    void rightClickMenu_data();
    void rightClickMenu();
    void rightClickKeepsOtherMenus();
    void legUnderPointer_data();
    void legUnderPointer();
    void hintTexts_data();
    void hintTexts();
    void hintFollowsPointer();
    void wheelStepPreference();
    void arrowKeysPan_data();
    void arrowKeysPan();
};

// One row per projection, because each projection turns pixels into positions differently.
void MapEditingTest::plainDragIsOneUndoStep_data()
{
    QTest::addColumn<int>("projection");
    for (int k = 0; k < 3; ++k) QTest::newRow(kProjectionNames[k]) << k;
}

void MapEditingTest::plainDragIsOneUndoStep()
{
    QFETCH(int, projection);
    Rig r{MapProjectionKind(projection)};
    const QByteArray saved = r.FileBytes();
    QVERIFY(!saved.isEmpty());
    // Recorded before the drag so that later checks count only the steps the drag adds.
    const int steps = r.Stack()->count();
    const double centreLat = r.view.centreLatitude(), centreLon = r.view.centreLongitude();

    // Picked up a little off its centre: the waypoint moves by the drag, not to the pointer.
    const QPointF start = r.WaypointPixel(1);
    // Grabbing 2 px right and 1 px up of the waypoint's centre tells the two behaviours apart. If
    // the waypoint jumped to the pointer it would end at start+(39,22), about 2.2 px from
    // start+(37,23), which is outside the 1 px tolerance.
    const QPoint grab = start.toPoint() + QPoint(2, -1);
    const QPoint drop = grab + QPoint(37, 23);
    r.Drag(grab, drop);
    const QPointF moved = r.WaypointPixel(1);
    QVERIFY2(QLineF(moved, start + QPointF(37, 23)).length() <= 1.0,
             qPrintable(QStringLiteral("waypoint at %1,%2").arg(moved.x()).arg(moved.y())));
    // Compared exactly: the layer must hold the same coordinates as the passage, not a rounded
    // copy.
    QCOMPARE(r.Layer()->point(1).lat, r.Passage().Waypoints[1].Lat);
    QCOMPARE(r.Layer()->point(1).lon, r.Passage().Waypoints[1].Lon);
    // The centre is compared exactly. A drag that starts on a waypoint must not also pan the map
    // the way a drag on empty map does.
    QCOMPARE(r.view.centreLatitude(), centreLat);  // no panning while dragging
    QCOMPARE(r.view.centreLongitude(), centreLon);
    QVERIFY(!r.Passage().Saved);
    QVERIFY(r.host.refreshes > 0);

    QCOMPARE(r.Stack()->count(), steps + 1);
    QCOMPARE(r.Stack()->undoText(), QStringLiteral("Move Waypoint"));
    // Snapshot of the moved state. The redo below must reproduce it byte for byte.
    const QByteArray changed = r.SavedBytes(QStringLiteral("changed.TR2"));
    r.Stack()->undo();  // (the save above made the moved state the clean one)
    // Undoing the one step must give back exactly the bytes of the constructor's file.
    QCOMPARE(r.SavedBytes(QStringLiteral("undone.TR2")), saved);
    r.Stack()->redo();
    QCOMPARE(r.SavedBytes(QStringLiteral("redone.TR2")), changed);

    // A second drag is a step of its own.
    r.Drag(r.WaypointPixel(1).toPoint(), r.WaypointPixel(1).toPoint() + QPoint(-20, 10));
    QCOMPARE(r.Stack()->count(), steps + 2);
}

// A 1 px wobble between press and release must count as a click. It selects record 2, leaves the
// coordinates unchanged, adds no undo step and keeps the passage saved.
void MapEditingTest::clickOnWaypointDoesNotMoveIt()
{
    Rig r;
    const int steps = r.Stack()->count();
    const PassagePoint before = r.Passage().Waypoints[2];
    const QPoint at = r.WaypointPixel(2).toPoint();
    QTest::mousePress(&r.view, Qt::LeftButton, {}, at);
    r.Move(at + QPoint(1, 1), Qt::LeftButton);  // a shaky hand
    QTest::mouseRelease(&r.view, Qt::LeftButton, {}, at + QPoint(1, 1));
    QCOMPARE(r.view.selected().index, 2);
    QCOMPARE(r.Passage().Waypoints[2].Lat, before.Lat);
    QCOMPARE(r.Passage().Waypoints[2].Lon, before.Lon);
    QCOMPARE(r.Stack()->count(), steps);
    QVERIFY(r.Passage().Saved);
}

// Unlike a plain drag, a Ctrl-drag puts the waypoint exactly on the drop position. The 1 px grab
// offset is therefore not kept.
void MapEditingTest::ctrlDragAsBefore()
{
    Rig r;
    const int steps = r.Stack()->count();
    const double centreLon = r.view.centreLongitude();
    // Ctrl-drag from the waypoint: it follows the pointer itself.
    const QPoint grab = r.WaypointPixel(0).toPoint() + QPoint(1, 1);
    const QPoint to = grab + QPoint(-40, 30);
    r.Drag(grab, to, Qt::ControlModifier);
    double lat, lon;
    QVERIFY(r.view.pixelToPosition(to, &lat, &lon));
    QCOMPARE(r.Passage().Waypoints[0].Lat, lat);
    QCOMPARE(r.Passage().Waypoints[0].Lon, lon);
    QCOMPARE(r.Stack()->count(), steps + 1);

    // Ctrl-drag starting on the empty map moves the selected waypoint there; no panning.
    const QPoint empty = r.Pixel(35, 0).toPoint(), there = empty + QPoint(10, 12);
    r.Drag(empty, there, Qt::ControlModifier);
    QVERIFY(r.view.pixelToPosition(there, &lat, &lon));
    QCOMPARE(r.Passage().Waypoints[0].Lat, lat);
    QCOMPARE(r.Passage().Waypoints[0].Lon, lon);
    // An unchanged centre longitude shows the empty-map Ctrl-drag did not pan.
    QCOMPARE(r.view.centreLongitude(), centreLon);
    QCOMPARE(r.Stack()->count(), steps + 2);
}

// Escape in the middle of a drag puts the waypoint back, leaves no undo step, restores the saved
// state, and makes the rest of that gesture do nothing.
void MapEditingTest::escapePutsTheWaypointBack()
{
    Rig r;
    const QByteArray saved = r.FileBytes();
    const int steps = r.Stack()->count();
    const QPoint from = r.WaypointPixel(1).toPoint(), to = from + QPoint(50, -30);
    // No release, so the drag is still in progress when Escape arrives.
    r.Drag(from, to, {}, false);
    QVERIFY(r.editing.isDragging());
    QCOMPARE(r.editing.hint(), QStringLiteral("Moving waypoint 2 (Esc puts it back)"));
    // The passage already counts as changed while the button is still down, not only on release.
    QVERIFY(!r.Passage().Saved);

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&r.view, &esc);
    QVERIFY(!r.editing.isDragging());
    QCOMPARE(r.Stack()->count(), steps);  // the drag left no step
    QVERIFY(r.Passage().Saved);           // and the passage is as in its file again
    QVERIFY(QLineF(r.WaypointPixel(1), QPointF(from)).length() <= 1.0);
    QCOMPARE(r.Layer()->point(1).lat, r.Passage().Waypoints[1].Lat);

    // The rest of the gesture does nothing.
    r.Move(to + QPoint(10, 10), Qt::LeftButton);
    QTest::mouseRelease(&r.view, Qt::LeftButton, {}, to + QPoint(10, 10));
    QCOMPARE(r.Stack()->count(), steps);
    QCOMPARE(r.SavedBytes(QStringLiteral("after.TR2")), saved);
    // cancelDrag returns false when no drag is in progress.
    QVERIFY(!r.editing.cancelDrag());  // nothing to cancel now
}

// Without modifiers an empty-map click or drag behaves as in each mode. Browsing changes nothing
// on a click and pans on a drag. Adding appends a waypoint, and inserting puts one in front of the
// selection.
void MapEditingTest::clickOnEmptyMapAsBefore()
{
    Rig r;
    const int steps = r.Stack()->count();
    const QPoint empty = r.Pixel(35, 0).toPoint();
    // Browsing: a click changes nothing, a drag pans.
    QTest::mouseClick(&r.view, Qt::LeftButton, {}, empty);
    QCOMPARE(r.Passage().Waypoints.size(), std::size_t(3));
    QCOMPARE(r.Stack()->count(), steps);
    const double lon0 = r.view.centreLongitude();
    r.Drag(empty, empty + QPoint(40, 0));
    // Dragging 40 px to the right must lower the centre longitude, so the map follows the pointer
    // eastwards on screen.
    QVERIFY(r.view.centreLongitude() < lon0);
    QCOMPARE(r.Stack()->count(), steps);

    // Adding: a click appends a waypoint there.
    r.modes.addWaypoints();
    const QPoint add = r.Pixel(35, -5).toPoint();
    QTest::mouseClick(&r.view, Qt::LeftButton, {}, add);
    QCOMPARE(r.Passage().Waypoints.size(), std::size_t(4));
    QVERIFY(QLineF(r.WaypointPixel(3), QPointF(add)).length() <= 1.0);
    // Inserting: a click puts the new waypoint in front of the selected one.
    r.view.select({r.Layer(), 1});
    r.modes.insertCommand();
    QTest::mouseClick(&r.view, Qt::LeftButton, {}, r.Pixel(48, -16).toPoint());
    QCOMPARE(r.Passage().Waypoints.size(), std::size_t(5));
    // A tolerance of 0.2° allows for the click landing on a whole pixel.
    QVERIFY(std::abs(r.Passage().Waypoints[1].Lat - 48) < 0.2);
    // Only the add and the insert made steps; the earlier click and pan made none.
    QCOMPARE(r.Stack()->count(), steps + 2);
}

void MapEditingTest::cursorShowsWhatCanBeDragged()
{
    Rig r;
    const QPoint at = r.WaypointPixel(0).toPoint();
    r.Move(at, Qt::NoButton);
    QCOMPARE(r.view.cursor().shape(), Qt::OpenHandCursor);
    // Ctrl is held with no button pressed. Over a waypoint the hand must go, since a Ctrl click
    // selects rather than drags.
    r.Move(at, Qt::NoButton, Qt::ControlModifier);  // Ctrl clicks select: no hand
    QCOMPARE(r.view.cursor().shape(), Qt::ArrowCursor);
    r.Move(r.Pixel(35, 0).toPoint(), Qt::NoButton);
    QCOMPARE(r.view.cursor().shape(), Qt::ArrowCursor);
    r.Drag(at, at + QPoint(20, 20), {}, false);
    // Closed hand while the left button is still held in the middle of the drag.
    QCOMPARE(r.view.cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(&r.view, Qt::LeftButton, {}, at + QPoint(20, 20));
    // The waypoint moved by the same 20,20 as the pointer, so after release the pointer is over it
    // again and the hand is open.
    QCOMPARE(r.view.cursor().shape(), Qt::OpenHandCursor);

    // A waypoint of a passage in the background is not dragged: a press brings its passage forward.
    const QPoint background = r.WaypointPixel(2).toPoint();
    // The new passage becomes the active one, which puts the first passage's waypoints in the
    // background.
    r.ws.NewPassage();
    r.ws.AddWaypoint(30, -40);
    r.Move(background, Qt::NoButton);
    QCOMPARE(r.view.cursor().shape(), Qt::ArrowCursor);
}

void MapEditingTest::rightClickMenu_data()
{
    QTest::addColumn<int>("projection");
    QTest::addColumn<bool>("onLeg");
    for (int k = 0; k < 3; ++k) {
        QTest::addRow("%s on leg 2", kProjectionNames[k]) << k << true;
        QTest::addRow("%s away from the legs", kProjectionNames[k]) << k << false;
    }
}

// Checks the menu in each projection both on a leg and away from the legs. It also checks that the
// menu entry chosen puts the waypoint exactly at the clicked position and that one undo brings
// back the file.
void MapEditingTest::rightClickMenu()
{
    QFETCH(int, projection);
    QFETCH(bool, onLeg);
    Rig r{MapProjectionKind(projection)};
    const QByteArray saved = r.FileBytes();
    const int steps = r.Stack()->count();
    const QPointF middle = GreatCircleMiddle(45, -20, 40, -30);
    // The midpoint of leg 2, from 45,-20 to 40,-30, nudged by 1,2 px so that the click is near the
    // line rather than exactly on it. The off-leg point is at 35,0.
    const QPoint at = onLeg ? r.Pixel(middle.x(), middle.y()).toPoint() + QPoint(1, 2) : r.Pixel(35, 0).toPoint();
    double lat, lon;
    // The position of the clicked pixel, which the new waypoint must take exactly.
    QVERIFY(r.view.pixelToPosition(at, &lat, &lon));

    // A right drag zooms: no menu.
    QVERIFY(!r.RightClick(at, at + QPoint(0, 30)));
    // The zoom changed the view, so altitude and centre are put back and the clicked position is
    // worked out again before the real click.
    r.view.setAltitudeValue(int(5 * 90000));
    r.view.setCentre(45, -20);
    QVERIFY(r.view.pixelToPosition(at, &lat, &lon));

    std::unique_ptr<QMenu> menu = r.RightClick(at);
    QVERIFY(menu);
    QAction* add = Action(*menu, "miAddWaypointHere");
    QAction* insert = Action(*menu, "miInsertWaypointHere");
    QVERIFY(add);
    // The insert entry must appear only when the click is near a leg.
    QCOMPARE(insert != nullptr, onLeg);
    QCOMPARE(add->text(), QStringLiteral("&Add Waypoint Here"));

    if (onLeg) {
        insert->trigger();
        const auto& w = r.Passage().Waypoints;
        QCOMPARE(w.size(), std::size_t(4));
        // Inserting into leg 2 puts the new waypoint at record 2. It takes number 3, and the old
        // third waypoint is renumbered to 4.
        QCOMPARE(w[2].Lat, lat);  // between waypoints 2 and 3, numbered 3
        QCOMPARE(w[2].Lon, lon);
        QCOMPARE(w[2].WPNum, 3);
        QCOMPARE(w[3].WPNum, 4);
        QCOMPARE(r.Stack()->undoText(), QStringLiteral("Insert Waypoint"));
    } else {
        add->trigger();
        const auto& w = r.Passage().Waypoints;
        QCOMPARE(w.size(), std::size_t(4));
        QCOMPARE(w.back().Lat, lat);
        QCOMPARE(w.back().Lon, lon);
        // An added waypoint goes after the last one and is numbered 4.
        QCOMPARE(w.back().WPNum, 4);
        QCOMPARE(r.Stack()->undoText(), QStringLiteral("Add Waypoint"));
    }
    QCOMPARE(r.Layer()->pointCount(), 4);
    QCOMPARE(r.Stack()->count(), steps + 1);
    r.Stack()->undo();
    // Undoing the add or insert must restore the original file bytes exactly.
    QCOMPARE(r.SavedBytes(QStringLiteral("undone.TR2")), saved);
}

void MapEditingTest::rightClickKeepsOtherMenus()
{
    Rig r;
    // Counts requests for a waypoint's own menu, which must still win over the map menu.
    QSignalSpy waypointMenu(&r.modes, &MapModes::waypointMenuRequested);
    // On a waypoint: its own menu, not the map's.
    QVERIFY(!r.RightClick(r.WaypointPixel(1).toPoint()));
    QCOMPARE(waypointMenu.count(), 1);
    // In adding mode the map's menu is there too.
    r.modes.addWaypoints();
    // Adding mode offers the map menu as well, and opening it must not end adding mode.
    QVERIFY(r.RightClick(r.Pixel(35, 0).toPoint()));
    QVERIFY(r.modes.isAdding());
    // With no passage open there is nothing to add to.
    Rig none{MapProjectionKind::Spherical, false};
    QVERIFY(!none.RightClick(none.Pixel(35, 0).toPoint()));
    // With no passage open there is no menu target at all.
    QVERIFY(!none.editing.menuTargetAt(none.Pixel(35, 0)));

    // Insert mode ends when the menu inserts (the numbers move up).
    r.modes.stopAddingWaypoints();
    r.view.select({r.Layer(), 2});
    r.modes.insertCommand();
    QCOMPARE(r.modes.insertBefore(), 3);
    // Midpoint of leg 1, from waypoint 1 at 50,-10 to waypoint 2 at 45,-20.
    const QPointF middle = GreatCircleMiddle(50, -10, 45, -20);
    const auto target = r.editing.menuTargetAt(r.Pixel(middle.x(), middle.y()));
    QVERIFY(target && target->leg);
    QCOMPARE(target->leg->legNumber, 1);
    QCOMPARE(target->leg->insertBefore, 2);
    // Inserting into leg 1 moves waypoint 3 up to 4, so the pending "before 3" target would no
    // longer be the same waypoint. Insert mode must end: insertBefore becomes 0 and adding is off.
    QVERIFY(r.editing.insertWaypointInLeg(*target->leg));
    QCOMPARE(r.modes.insertBefore(), 0);
    QVERIFY(!r.modes.isAdding());
    // The new waypoint is record 1, numbered 2, at the target's latitude.
    QCOMPARE(r.Passage().Waypoints[1].WPNum, 2);
    QCOMPARE(r.Passage().Waypoints[1].Lat, target->leg->lat);
    // Off the globe there is no menu.
    r.view.setAltitudeValue(0);
    QVERIFY(!r.editing.menuTargetAt(QPointF(2, 2)));
}

void MapEditingTest::legUnderPointer_data()
{
    QTest::addColumn<int>("projection");
    QTest::addColumn<double>("centreLon");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    struct Row { const char* name; int k; double centreLon; QPointF from, to; };
    const Row rows[] = {
        {"globe", 0, -20, {50, -10}, {40, -30}},
        {"mercator", 1, -20, {50, -10}, {40, -30}},
        {"cartesian", 2, -20, {50, -10}, {40, -30}},
        {"globe across the date line", 0, 178, {40, 172}, {50, -176}},
        {"mercator across the date line", 1, 178, {40, 172}, {50, -176}},
        {"cartesian across the date line", 2, 178, {40, 172}, {50, -176}},
    };
    for (const Row& r : rows) QTest::newRow(r.name) << r.k << r.centreLon << r.from << r.to;
}

// LegAtPixel is called on a bare view and passage data with no workspace. A noon position in the
// middle of the leg must not split it. Both halves report leg 1 with the insert going before
// waypoint 2.
void MapEditingTest::legUnderPointer()
{
    QFETCH(int, projection);
    QFETCH(double, centreLon);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    MapView view;
    view.resize(800, 600);
    view.setProjection(MapProjectionKind(projection));
    view.setCentre(45, centreLon);
    view.setAltitudeValue(int(5 * 90000));
    // Waypoint 1, a noon position, waypoint 2 beyond it: one leg in two pieces.
    PassageData p;
    const QPointF noon = GreatCircleMiddle(from.x(), from.y(), to.x(), to.y());
    const QPointF points[] = {from, noon, to};
    for (int i = 0; i < 3; ++i) {
        PassagePoint r;
        r.Lat = points[i].x(), r.Lon = points[i].y();
        // The noon record takes NoonWPNum instead of a waypoint number, so the two real waypoints
        // are numbered 1 and 2.
        r.WPNum = i == 1 ? NoonWPNum : (i == 0 ? 1 : 2);
        r.DateType = i == 1 ? DT_ActualNoon : DT_None;
        p.Waypoints.push_back(r);
    }
    // A quarter of the way along, on the first piece, and three quarters, on the second.
    for (const QPointF& on : {GreatCircleMiddle(from.x(), from.y(), noon.x(), noon.y()),
                              GreatCircleMiddle(noon.x(), noon.y(), to.x(), to.y())}) {
        QPointF px;
        QVERIFY(view.positionToPixel(on.x(), on.y(), &px));
        // 3 px below the line must still hit, with a measured distance under 3.5 px to allow for
        // the line's curve on screen.
        const auto hit = LegAtPixel(view, p, px + QPointF(0, 3));
        QVERIFY(hit);
        QCOMPARE(hit->legNumber, 1);
        QCOMPARE(hit->insertBefore, 2);
        QVERIFY(hit->distance < 3.5);
        // Well off the line: no leg.
        QVERIFY(!LegAtPixel(view, p, px + QPointF(0, 12)));
    }
}

void MapEditingTest::hintTexts_data()
{
    using O = MapHintState::Over;
    using M = MapHintState::Mode;
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("over");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("passage");
    QTest::addColumn<int>("dragging");
    QTest::addColumn<QString>("hint");
    struct Row { const char* name; M mode; O over; int number; bool ctrl, passage; int dragging; const char* hint; };
    // number is the waypoint, passage or leg number the pointer is over. For a location, -1 marks
    // the browser being open, which turns locationMenu off below. dragging is the number of the
    // waypoint being dragged, or 0. Every row shares insertBefore 4 and selected waypoint 5, which
    // is why those numbers appear in the inserting and Ctrl rows.
    const Row rows[] = {
        {"over a waypoint", M::Browse, O::Waypoint, 3, false, true, 0, "Drag to move waypoint 3"},
        {"over a waypoint while adding", M::Adding, O::Waypoint, 3, false, true, 0, "Drag to move waypoint 3"},
        {"over a waypoint with Ctrl", M::Browse, O::Waypoint, 3, true, true, 0, "Click to select waypoint 3"},
        {"dragging", M::Browse, O::Waypoint, 3, false, true, 3, "Moving waypoint 3 (Esc puts it back)"},
        {"another passage", M::Browse, O::OtherPassageWaypoint, 1, false, true, 0,
         "Click to bring this passage to the front"},
        {"location", M::Browse, O::Location, 0, false, true, 0, "Right-click for the location's menu"},
        {"location with the browser open", M::Browse, O::Location, -1, false, true, 0, "Drag to pan, right-drag to zoom"},
        {"adding", M::Adding, O::Nothing, 0, false, true, 0, "Click to add a waypoint, Esc to stop"},
        {"adding over a leg", M::Adding, O::Leg, 2, false, true, 0, "Click to add a waypoint, Esc to stop"},
        {"inserting", M::Inserting, O::Leg, 2, false, true, 0, "Click to insert a waypoint before waypoint 4"},
        {"leg", M::Browse, O::Leg, 2, false, true, 0, "Right-click to insert a waypoint in leg 2"},
        {"Ctrl with a selection", M::Browse, O::Leg, 2, true, true, 0, "Ctrl-drag to move waypoint 5 here"},
        {"empty map", M::Browse, O::Nothing, 0, false, true, 0, "Drag to pan, right-click to add a waypoint"},
        {"no passage", M::Browse, O::Nothing, 0, false, false, 0, "Drag to pan, right-drag to zoom"},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << int(r.mode) << int(r.over) << r.number << r.ctrl << r.passage << r.dragging
                              << QString::fromLatin1(r.hint);
}

void MapEditingTest::hintTexts()
{
    QFETCH(int, mode);
    QFETCH(int, over);
    QFETCH(int, number);
    QFETCH(bool, ctrl);
    QFETCH(bool, passage);
    QFETCH(int, dragging);
    QFETCH(QString, hint);
    MapHintState s;
    s.mode = MapHintState::Mode(mode);
    s.over = MapHintState::Over(over);
    s.number = number;
    s.controlHeld = ctrl;
    s.passageOpen = passage;
    s.dragging = dragging;
    s.insertBefore = 4;
    s.selectedWaypoint = 5;
    // Only the row with number -1 has no location menu. The test expects that row to fall back to
    // the pan and zoom hint.
    s.locationMenu = number >= 0;
    QCOMPARE(MapActionHint(s), hint);
    // Off the globe the hint must be empty, except during a drag, which keeps its hint.
    s.onGlobe = false;
    QCOMPARE(MapActionHint(s).isEmpty(), dragging == 0);
}

void MapEditingTest::hintFollowsPointer()
{
    Rig r;
    QSignalSpy spy(&r.editing, &MapDirectEditing::hintChanged);
    const QPointF leg = GreatCircleMiddle(45, -20, 40, -30);
    struct Case { QPointF pixel; const char* hint; };
    const Case cases[] = {
        {r.WaypointPixel(2), "Drag to move waypoint 3"},
        {r.Pixel(leg.x(), leg.y()), "Right-click to insert a waypoint in leg 2"},
        {r.Pixel(35, 0), "Drag to pan, right-click to add a waypoint"},
    };
    for (const Case& c : cases) {
        r.Move(c.pixel.toPoint(), Qt::NoButton);
        QCOMPARE(r.editing.hint(), QString::fromLatin1(c.hint));
    }
    // One hintChanged for each of the three different hints.
    QCOMPARE(spy.count(), 3);
    // The mode changing under a still pointer changes the hint.
    r.Move(r.Pixel(35, 0).toPoint(), Qt::NoButton);
    r.modes.addWaypoints();
    QCOMPARE(r.editing.hint(), QStringLiteral("Click to add a waypoint, Esc to stop"));
    r.modes.stopAddingWaypoints();
    QCOMPARE(r.editing.hint(), QStringLiteral("Drag to pan, right-click to add a waypoint"));
    // Leaving the view clears the hint.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&r.view, &leave);
    QCOMPARE(r.editing.hint(), QString());
    // Off the globe: nothing to say.
    r.view.setAltitudeValue(0);
    r.Move(r.Pixel(35, 0).toPoint(), Qt::NoButton);
    QVERIFY(!r.editing.hint().isEmpty());
    r.Move(QPoint(2, 2), Qt::NoButton);
    QCOMPARE(r.editing.hint(), QString());
}

void MapEditingTest::wheelStepPreference()
{
    QTemporaryDir dir;
    // Points the settings at a file in a temporary directory; the last line of the test points
    // them back with an empty name.
    SetSettingsFile(dir.filePath(QStringLiteral("TSR.ini")).toStdString());
    app::ScriptedPrompts prompts;
    SettingsRecord record;
    LoadSettings(record);
    // stored is the value written before the dialog opens, with -1 meaning the key is deleted.
    // shown is what the spin box starts at, set is what the test puts in, and written is read back
    // with a default of 20.
    struct Case { int stored; int shown; int set; int written; };
    const Case cases[] = {
        {-1, 20, 20, 20},   // missing: the default, not written while untouched
        {-1, 20, 35, 35},
        {35, 35, 5, 5},
        {90, 50, 50, 90},   // set by hand beyond the range: kept while the control is untouched
        {90, 50, 40, 40},
    };
    for (const Case& c : cases) {
        // With the key missing, the dialog shows 20. The first row expects Apply not to write it,
        // and ReadInteger then returns its own default of 20.
        if (c.stored < 0) DeleteSetting(kWheelZoomStepSetting);
        else QVERIFY(WriteSettings({{kWheelZoomStepSetting, c.stored}}));
        app::PreferencesDialog dialog(prompts);
        dialog.Load(record);
        QSpinBox* box = dialog.WheelZoomStep();
        QVERIFY(box);
        QCOMPARE(box->minimum(), 5);
        QCOMPARE(box->maximum(), 50);
        QCOMPARE(box->value(), c.shown);
        // A stored 90 shows as 50 because a QSpinBox clamps to its maximum. Setting 50 again
        // leaves the control unchanged, so the stored 90 is kept. Setting 40 is written as 40.
        box->setValue(c.set);
        QVERIFY(dialog.Apply(record));
        QCOMPARE(ReadInteger(kWheelZoomStepSetting, 20), c.written);
    }
    SetSettingsFile("");
}

void MapEditingTest::arrowKeysPan_data()
{
    QTest::addColumn<int>("projection");
    QTest::addColumn<int>("dLat");
    QTest::addColumn<int>("dLon");
    const char* keys[] = {"right", "left", "up", "down"};
    // Each pair is (dLat, dLon) for one arrow key: right and left step the longitude, up and down
    // the latitude.
    const int steps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i)
            QTest::addRow("%s %s", kProjectionNames[k], keys[i]) << k << steps[i][0] << steps[i][1];
}

void MapEditingTest::arrowKeysPan()
{
    QFETCH(int, projection);
    QFETCH(int, dLat);
    QFETCH(int, dLon);
    MapView view;
    view.resize(800, 600);
    view.setProjection(MapProjectionKind(projection));
    // Centred at longitude 170, so three eastward steps cross the date line and the check has to
    // wrap.
    view.setCentre(30, 170);
    view.setAltitudeValue(int(5 * 90000));
    MapNavigation nav(&view);
    QSignalSpy panned(&view, &MapView::panned);
    const QPointF middle(400, 300);
    double lat0, lon0;
    QVERIFY(view.pixelToPosition(middle, &lat0, &lon0));
    // Expected step in degrees per key press. At an altitude value of 450000 it is
    // 450000/1736556*20 ≈ 5.18°. Three presses east go from 170 to about 185.5, which wraps to
    // about -174.5.
    const double step = view.altitudeValue() / 1736556.0 * 20.0;
    for (int i = 0; i < 3; ++i) nav.panByKey(dLat, dLon);
    // One panned signal per key press.
    QCOMPARE(panned.count(), 3);
    QVERIFY(std::abs(view.centreLatitude() - (30 + 3 * dLat * step)) < 1e-9);
    QVERIFY(std::abs(WrapLongitude(view.centreLongitude() - (170 + 3 * dLon * step))) < 1e-9);
    // What was in the middle moved the other way across the screen.
    QPointF now;
    QVERIFY(view.positionToPixel(lat0, lon0, &now));
    // The position that was in the middle must move at least 10 px the opposite way from the pan:
    // left for east, down for north.
    if (dLon > 0) QVERIFY(now.x() < middle.x() - 10);
    if (dLon < 0) QVERIFY(now.x() > middle.x() + 10);
    if (dLat > 0) QVERIFY(now.y() > middle.y() + 10);
    if (dLat < 0) QVERIFY(now.y() < middle.y() - 10);
    // Northwards the Mercator map stops short of the pole; the others at it.
    for (int i = 0; i < 200; ++i) nav.panByKey(1, 0);
    QCOMPARE(view.centreLatitude(), projection == int(MapProjectionKind::Mercator) ? 80.0 : 90.0);
}

QTEST_MAIN(MapEditingTest)
#include "test_mapediting.moc"
