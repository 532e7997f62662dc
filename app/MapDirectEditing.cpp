// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MapDirectEditing.h"

#include "map/LocationLayers.h"
#include "map/MapModes.h"
#include "map/PassageLayers.h"
#include "passage/Passage.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace tsr2 {

namespace {

constexpr double kDeg = M_PI / 180.0;
// A press that moves less than this is a click, not a drag (and a right click, not a zoom).
constexpr int kClickSlop = 3;

// Projects p onto the segment and clamps the parameter to [0, 1], so the nearest point never
// leaves the segment; a zero-length segment measures to a. Example: a (0,0), b (10,0), p (15,3)
// gives t 1.5, clamped to 1, so the distance is to (10,0), about 5.83.
double DistanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return QLineF(p, a + t * ab).length();
}

// The great circle from one record to the next as the map draws it: one straight
// piece per whole degree of arc, as positions (lat, lon).
std::vector<QPointF> GreatCirclePoints(double lat1, double lon1, double lat2, double lon2)
{
    const double f1 = lat1 * kDeg, l1 = lon1 * kDeg, f2 = lat2 * kDeg, l2 = lon2 * kDeg;
    // Both ends become unit vectors on the sphere, so the arc is interpolated in 3D and not in
    // latitude and longitude.
    const double a[3] = {std::cos(f1) * std::cos(l1), std::cos(f1) * std::sin(l1), std::sin(f1)};
    const double b[3] = {std::cos(f2) * std::cos(l2), std::cos(f2) * std::sin(l2), std::sin(f2)};
    // The clamp keeps rounding from pushing the dot product past ±1, where acos would return NaN.
    const double d = std::acos(std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0));
    // Coinciding ends give no points, and callers then treat the leg as never hit.
    if (d < 1e-12) return {};
    // One piece per whole degree and at least one: an arc of 2.5° gives 2 pieces, so 3 points.
    const int pieces = std::max(1, int(d / kDeg));
    const double sd = std::sin(d);
    std::vector<QPointF> out;
    out.reserve(std::size_t(pieces) + 1);
    for (int k = 0; k <= pieces; ++k) {
        const double t = double(k) / pieces;
        double wa, wb;
        // When sin(d) is near zero, the slerp weights would divide by almost nothing, so plain
        // linear weights are used instead.
        if (sd < 1e-9) wa = 1 - t, wb = t;
        else wa = std::sin((1 - t) * d) / sd, wb = std::sin(t * d) / sd;
        const double v[3] = {wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2]};
        // Back to degrees, with x() holding the latitude and y() the longitude, the order the rest
        // of this code reads them in.
        out.emplace_back(std::atan2(v[2], std::hypot(v[0], v[1])) / kDeg, std::atan2(v[1], v[0]) / kDeg);
    }
    return out;
}

// Pixels from `pixel` to the drawn great circle between two positions (infinite when
// no visible part of it is near).
double DistanceToLeg(const MapViewport& vp, const PassagePoint& from, const PassagePoint& to, QPointF pixel)
{
    const std::vector<QPointF> ll = GreatCirclePoints(from.Lat, from.Lon, to.Lat, to.Lon);
    double best = INFINITY;
    // Fewer than two points means coinciding ends, so the distance stays infinite and the leg
    // cannot be picked.
    if (ll.size() < 2) return best;
    if (vp.kind == MapProjectionKind::Spherical) {
        QPointF prev;
        bool prevSeen = false;
        for (const QPointF& p : ll) {
            QPointF px;
            // Forward reports whether a point is visible. Only pairs of visible neighbours make
            // segments, so the line breaks where it passes behind the globe.
            const bool seen = vp.Forward(p.x(), p.y(), &px);
            if (seen && prevSeen) best = std::min(best, DistanceToSegment(pixel, prev, px));
            prev = px, prevSeen = seen;
        }
        return best;
    }
    // Flat: the longitudes unwrapped as the map draws them, on each turn of the globe in view.
    std::vector<QPointF> line;
    double prevLon = 0;
    for (std::size_t i = 0; i < ll.size(); ++i) {
        double lon = ll[i].y();
        // The first longitude is placed relative to the view's centre and each later one relative
        // to the one before. A leg crossing the date line therefore stays one continuous line
        // instead of jumping a whole turn.
        lon = i == 0 ? vp.centreLon + WrapLongitude(lon - vp.centreLon) : prevLon + WrapLongitude(lon - prevLon);
        prevLon = lon;
        // The latitude is clamped to the Mercator limit so FlatY stays finite near the poles.
        line.emplace_back(vp.FlatX(lon), vp.FlatY(std::clamp(ll[i].x(), -MapViewport::kMercatorLimit,
                                                             MapViewport::kMercatorLimit)));
    }
    // The line is also tested shifted one whole turn (360 degrees in pixels) left and right, to
    // match copies of the world drawn beside the centre one.
    for (int turn = -1; turn <= 1; ++turn) {
        const QPointF shift(360.0 * turn * vp.pixelsPerDegree, 0);
        for (std::size_t i = 1; i < line.size(); ++i)
            best = std::min(best, DistanceToSegment(pixel, line[i - 1] + shift, line[i] + shift));
    }
    return best;
}

}  // namespace

std::optional<LegHit> LegAtPixel(const MapView& view, const PassageData& passage, QPointF pixel, double tolerance)
{
    const MapViewport& vp = view.viewport();
    double lat, lon;
    // A pixel off the globe has no position, so no leg can be reported.
    if (!vp.Inverse(pixel, &lat, &lon)) return std::nullopt;
    const auto& recs = passage.Waypoints;
    std::optional<LegHit> best;
    int waypointsMet = 0;
    for (std::size_t i = 0; i + 1 < recs.size(); ++i) {
        // waypointsMet counts the non-noon records up to and including i. It is thus the number of
        // the leg that this record-to-record piece belongs to.
        if (!IsNoonPosition(recs[i])) ++waypointsMet;
        // Legs run between waypoints: skip noon positions before the first or after the last.
        std::size_t end = i + 1;
        while (end < recs.size() && IsNoonPosition(recs[end])) ++end;
        // Pieces before the first waypoint (none met yet) or after the last (no waypoint ahead)
        // belong to no leg. Example: records W1, N, W2 give the pieces W1–N and N–W2, both leg 1,
        // inserting before W2.
        if (waypointsMet == 0 || end == recs.size()) continue;
        const double d = DistanceToLeg(vp, recs[i], recs[i + 1], pixel);
        // Each piece is tested on its own, and only a strictly closer piece replaces the best, so
        // of equal distances the earlier one wins. The stored lat and lon are the pixel's
        // position, not the nearest point on the line.
        if (d <= tolerance && (!best || d < best->distance))
            best = LegHit{waypointsMet, recs[end].WPNum, lat, lon, d};
    }
    return best;
}

QString MapActionHint(const MapHintState& s)
{
    using Over = MapHintState::Over;
    using Mode = MapHintState::Mode;
    // A drag's hint comes first, even with the pointer off the globe.
    if (s.dragging > 0) return QStringLiteral("Moving waypoint %1 (Esc puts it back)").arg(s.dragging);
    if (!s.onGlobe) return {};
    // Next comes the object under the pointer, then the mode, then a Ctrl move of the selection,
    // then a leg, and last the default.
    switch (s.over) {
    case Over::Waypoint:
        if (s.controlHeld) return QStringLiteral("Click to select waypoint %1").arg(s.number);
        return QStringLiteral("Drag to move waypoint %1").arg(s.number);
    case Over::OtherPassageWaypoint:
        return QStringLiteral("Click to bring this passage to the front");
    case Over::Location:
        // A location has a menu of its own (not while the locations browser is open), never the map's.
        if (s.mode == Mode::Browse)
            return s.locationMenu ? QStringLiteral("Right-click for the location's menu")
                                  : QStringLiteral("Drag to pan, right-drag to zoom");
        // In the adding and inserting modes a location gives no hint of its own, and the mode's
        // hint follows.
        break;
    default:
        break;
    }
    if (s.mode == Mode::Inserting)
        return QStringLiteral("Click to insert a waypoint before waypoint %1").arg(s.insertBefore);
    if (s.mode == Mode::Adding) return QStringLiteral("Click to add a waypoint, Esc to stop");
    if (s.controlHeld && s.selectedWaypoint > 0)
        return QStringLiteral("Ctrl-drag to move waypoint %1 here").arg(s.selectedWaypoint);
    if (s.over == Over::Leg) return QStringLiteral("Right-click to insert a waypoint in leg %1").arg(s.number);
    if (s.passageOpen) return QStringLiteral("Drag to pan, right-click to add a waypoint");
    return QStringLiteral("Drag to pan, right-drag to zoom");
}

// ---------------------------------------------------------------------------------

MapDirectEditing::MapDirectEditing(MapView* view, MapModes* modes, PassageWorkspace* ws, QObject* parent)
    : QObject(parent), view_(view), modes_(modes), ws_(ws)
{
    // The default pop-up does not block, and WA_DeleteOnClose frees the menu once it closes.
    showMenu = [](QMenu* menu, const QPoint& at) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    };
    connect(view_, &MapView::mouseDown, this, &MapDirectEditing::OnMouseDown);
    connect(view_, &MapView::objectClicked, this, &MapDirectEditing::OnObjectClicked);
    connect(view_, &MapView::mouseMove, this, &MapDirectEditing::OnMouseMove);
    connect(view_, &MapView::mouseUp, this, &MapDirectEditing::OnMouseUp);
    // When the adding mode changes, the hint is refreshed, but only while the pointer is inside
    // the view (Leave sets lastPointer_ to -1).
    connect(modes_, &MapModes::addingModeChanged, this, [this]() {
        if (lastPointer_.x() >= 0) UpdateHint(lastPointer_, Qt::NoModifier);
    });
    // The filter catches Escape, to cancel a drag, and Leave, to clear the hint.
    view_->installEventFilter(this);
}

MapDirectEditing::~MapDirectEditing()
{
    // view_ is a QPointer and is null when the view was destroyed first.
    if (view_) view_->removeEventFilter(this);
}

bool MapDirectEditing::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: a view being destroyed still sends events, and then the guarded
    // pointer must not be read.
    if (event->type() == QEvent::KeyPress && watched == view_ &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && cancelDrag())
        return true;
    // Leaving the view forgets the pointer so that later refreshes do not show a hint for a spot
    // outside it.
    if (event->type() == QEvent::Leave && watched == view_) {
        lastPointer_ = QPointF(-1, -1);
        SetHint({});
    }
    return QObject::eventFilter(watched, event);
}

// --- dragging -----------------------------------------------------------------------

void MapDirectEditing::OnMouseDown(const MapMouseEvent& e)
{
    // Every press is recorded and any earlier drag dropped. A drag is armed only when
    // objectClicked follows this press.
    press_ = {e.pixel, e.button, e.modifiers};
    drag_.reset();
}

void MapDirectEditing::OnObjectClicked(const MapObjectRef&)
{
    if (!modes_) return;
    // By now the map has selected the object and brought its passage to the front.
    if (press_.button != Qt::LeftButton || (press_.modifiers & Qt::ControlModifier)) return;
    const MapObjectRef sel = view_->selected();
    const PassageData* active = ws_->Active();
    // The clicked object must be a waypoint on the active passage's layer, with an index inside
    // its records.
    if (!active || !sel.isValid() || sel.object()->tag != kWaypointTag ||
        sel.layer != modes_->passageLayers()->activeLayer() || sel.index >= int(active->Waypoints.size()))
        return;
    Drag d;
    d.passage = active;
    d.record = sel.index;
    // The original position and pixel are kept for Escape and for the pointer offset while
    // dragging.
    d.number = active->Waypoints[std::size_t(sel.index)].WPNum;
    d.lat = active->Waypoints[std::size_t(sel.index)].Lat;
    d.lon = active->Waypoints[std::size_t(sel.index)].Lon;
    // If the waypoint's pixel cannot be found, no drag is armed.
    if (!view_->positionToPixel(d.lat, d.lon, &d.startPixel)) return;
    drag_ = d;
}

void MapDirectEditing::OnMouseMove(const MapMouseEvent& e)
{
    if (!modes_) return;
    lastPointer_ = e.pixel;
    // The move applies only while the armed drag is live, the left button is held without Ctrl,
    // and the same passage is still active.
    if (drag_ && !drag_->cancelled && (e.buttons & Qt::LeftButton) && !(e.modifiers & Qt::ControlModifier) &&
        ws_->Active() == drag_->passage) {
        // Until the first real move, a motion under kClickSlop is ignored. Example: a press at
        // (100,100) and a move to (101,101) give 2, which is still a click.
        if (!drag_->moved && (e.pixel - press_.pixel).manhattanLength() < kClickSlop) return;
        // The waypoint keeps its place under the pointer where it was picked up.
        const QPointF target = drag_->startPixel + QPointF(e.pixel - press_.pixel);
        double lat, lon;
        if (view_->pixelToPosition(target, &lat, &lon)) {
            drag_->moved = true;
            // The layer's point is moved at once so the drawing follows, and then the workspace
            // records the move. A target off the globe leaves the waypoint where it last was.
            if (MapLayer* layer = modes_->passageLayers()->activeLayer(); layer && drag_->record < layer->pointCount())
                layer->setPointPosition(drag_->record, lat, lon);
            ws_->MoveWaypoint(drag_->record, lat, lon);
        }
        if (drag_->moved) view_->setTemporaryCursor(Qt::ClosedHandCursor);
    }
    UpdateHint(e.pixel, e.modifiers);
}

void MapDirectEditing::OnMouseUp(const MapMouseEvent& e)
{
    if (!modes_) return;
    // Releasing the left button ends any drag, moved or only armed.
    if (e.button == Qt::LeftButton && drag_) {
        drag_.reset();
        UpdateHint(e.pixel, e.modifiers);
    }
    if (e.button != Qt::RightButton || press_.button != Qt::RightButton) return;
    // A right drag zooms; only a click opens the menu.
    if ((e.pixel - press_.pixel).manhattanLength() > kClickSlop) return;
    const std::optional<MenuTarget> target = menuTargetAt(e.pixel);
    if (!target) return;
    // The menu's parent is the view, so it is freed with the view even if showMenu is empty and
    // never shows it.
    auto* menu = new QMenu(view_);
    menu->setObjectName(QStringLiteral("pmMap"));
    fillMenu(*menu, *target);
    if (showMenu) showMenu(menu, view_->mapToGlobal(e.pixel));
}

bool MapDirectEditing::cancelDrag()
{
    // A drag that is armed but has not moved is not cancelled, and Escape then passes on to the
    // view.
    if (!isDragging() || !modes_) return false;
    // Once marked cancelled, the drag ignores further moves until the next press replaces it.
    drag_->cancelled = true;
    PassageData* active = ws_->Active();
    // The waypoint is restored only when the same passage is still active and the record still
    // exists.
    if (active == drag_->passage && drag_->record < int(active->Waypoints.size())) {
        if (MapLayer* layer = modes_->passageLayers()->activeLayer(); layer && drag_->record < layer->pointCount())
            layer->setPointPosition(drag_->record, drag_->lat, drag_->lon);
        // Back to the very same position: the drag's undo step falls away with it.
        ws_->MoveWaypoint(drag_->record, drag_->lat, drag_->lon);
    }
    view_->restoreMapCursor();
    if (lastPointer_.x() >= 0) UpdateHint(lastPointer_, Qt::NoModifier);
    return true;
}

// --- menu ---------------------------------------------------------------------------

std::optional<MapDirectEditing::MenuTarget> MapDirectEditing::menuTargetAt(QPointF pixel) const
{
    const PassageData* active = ws_->Active();
    if (!active) return std::nullopt;
    const MapObjectRef over = view_->objectAt(pixel);
    // A waypoint or location under the pointer has its own menu, so the map's menu is not offered
    // there.
    if (over.isValid() && (over.object()->tag == kWaypointTag || LocationLayers::RecordIndex(over)))
        return std::nullopt;
    MenuTarget t;
    if (!view_->pixelToPosition(pixel, &t.lat, &t.lon)) return std::nullopt;
    t.leg = LegAtPixel(*view_, *active, pixel);
    return t;
}

void MapDirectEditing::fillMenu(QMenu& menu, const MenuTarget& t)
{
    QAction* add = menu.addAction(QStringLiteral("&Add Waypoint Here"));
    add->setObjectName(QStringLiteral("miAddWaypointHere"));
    // The target is captured by value, so the command uses the click's position whenever it is
    // triggered.
    connect(add, &QAction::triggered, this, [this, t]() { addWaypointAt(t.lat, t.lon); });
    if (t.leg) {
        QAction* insert = menu.addAction(QStringLiteral("&Insert Waypoint Here"));
        insert->setObjectName(QStringLiteral("miInsertWaypointHere"));
        const LegHit leg = *t.leg;
        connect(insert, &QAction::triggered, this, [this, leg]() { insertWaypointInLeg(leg); });
    }
}

bool MapDirectEditing::addWaypointAt(double lat, double lon)
{
    if (!ws_->Active()) return false;
    return ws_->AddWaypoint(lat, lon, true, std::string());
}

bool MapDirectEditing::insertWaypointInLeg(const LegHit& leg)
{
    if (!ws_->Active()) return false;
    // Numbers after the new waypoint move up: a pending insert would aim at the wrong one.
    if (modes_->insertBefore() > 0) modes_->stopAddingWaypoints();
    if (!ws_->InsertWaypoint(leg.lat, leg.lon, leg.insertBefore)) return false;
    // The selection is cleared after the insert.
    view_->clearSelection();
    return true;
}

// --- hint -----------------------------------------------------------------------------

MapHintState MapDirectEditing::hintStateAt(QPointF pixel, Qt::KeyboardModifiers modifiers) const
{
    MapHintState s;
    double lat, lon;
    s.onGlobe = view_->pixelToPosition(pixel, &lat, &lon);
    // A pending insert takes precedence over the adding mode.
    s.mode = modes_->insertBefore() > 0 ? MapHintState::Mode::Inserting
             : modes_->isAdding()       ? MapHintState::Mode::Adding
                                        : MapHintState::Mode::Browse;
    s.insertBefore = modes_->insertBefore();
    s.controlHeld = modifiers & Qt::ControlModifier;
    s.locationMenu = !modes_->host()->locationsBrowserVisible();
    const PassageData* active = ws_->Active();
    s.passageOpen = active != nullptr;
    // A drag counts only once it has moved and while it is not cancelled.
    if (isDragging()) s.dragging = drag_->number;
    MapLayer* activeLayer = modes_->passageLayers()->activeLayer();
    const MapObjectRef sel = view_->selected();
    if (sel.isValid() && sel.object()->tag == kWaypointTag && sel.layer == activeLayer)
        s.selectedWaypoint = sel.object()->title.toInt();
    const MapObjectRef over = view_->objectAt(pixel);
    if (over.isValid() && over.object()->tag == kWaypointTag) {
        s.over = over.layer == activeLayer ? MapHintState::Over::Waypoint : MapHintState::Over::OtherPassageWaypoint;
        s.number = over.object()->title.toInt();
    } else if (over.isValid() && LocationLayers::RecordIndex(over)) {
        s.over = MapHintState::Over::Location;
    } else if (active && s.onGlobe) {
        if (const auto leg = LegAtPixel(*view_, *active, pixel)) {
            s.over = MapHintState::Over::Leg;
            s.number = leg->legNumber;
        }
    }
    return s;
}

bool MapDirectEditing::OverDraggableWaypoint(QPointF pixel) const
{
    const MapObjectRef over = view_->objectAt(pixel);
    return over.isValid() && over.object()->tag == kWaypointTag &&
           over.layer == modes_->passageLayers()->activeLayer();
}

void MapDirectEditing::UpdateHint(QPointF pixel, Qt::KeyboardModifiers modifiers)
{
    const MapHintState s = hintStateAt(pixel, modifiers);
    SetHint(MapActionHint(s));
    // An open hand over a waypoint that a drag would move, a closed one while it moves.
    if (s.dragging) view_->setTemporaryCursor(Qt::ClosedHandCursor);
    else if (!s.controlHeld && s.onGlobe && OverDraggableWaypoint(pixel)) view_->setTemporaryCursor(Qt::OpenHandCursor);
}

void MapDirectEditing::SetHint(const QString& text)
{
    // hintChanged is emitted only when the text really changes.
    if (text == hint_) return;
    hint_ = text;
    emit hintChanged(hint_);
}

}  // namespace tsr2
