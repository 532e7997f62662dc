// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/MapModes.h"

#include "map/MapOutline.h"
#include "map/MapSymbols.h"
#include "map/PassageLayers.h"
#include "settings/SafeSave.h"
#include "passage/Passage.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tsr2 {

namespace {

// Builds an opaque QColor from a packed setting value by taking its red, green and blue parts
// through ColorRed, ColorGreen and ColorBlue.
QColor FromSetting(int c) { return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)); }

}  // namespace

// Reads dt as days counted from midnight at the start of 30 December 1899, with the fraction as
// the time of day. Example: 1.5 gives 31 December 1899 at 12:00. The result is the locale's short
// date and long time, joined by one space.
QString MapHost::dateTimeText(double dt) const
{
    // The day count is turned into milliseconds and rounded to the nearest one, so a fraction such
    // as 0.25 days adds exactly 21,600,000 ms (06:00).
    QDateTime t = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(std::llround(dt * 86400000.0)));
    QLocale l;
    return l.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') + l.toString(t.time(), QLocale::LongFormat);
}

// Uses the same day count as dateTimeText but keeps only the date, so 45000.75 and 45000.0 give
// the same text; noon labels on the map use this shorter form.
QString MapHost::dateText(double dt) const
{
    const QDateTime t = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(std::llround(dt * 86400000.0)));
    return QLocale().toString(t.date(), QLocale::ShortFormat);
}

// Builds every map colour from its own colour setting; the label halo is the only field taken from
// a boolean setting instead.
MapColours MapColours::FromSettings(const SettingsRecord& s)
{
    MapColours c;
    c.activePassage = FromSetting(s.Color(ActivePassageColor));
    c.inactivePassage = FromSetting(s.Color(InactivePassageColor));
    c.gcLines = FromSetting(s.Color(GCLinesColor));
    c.scale = FromSetting(s.Color(ScaleColor));
    c.land = FromSetting(s.Color(LandColor));
    c.water = FromSetting(s.Color(WaterColor));
    c.landOutline = FromSetting(s.Color(LandOutlineColor));
    c.grid = FromSetting(s.Color(GridColor));
    c.gridText = FromSetting(s.Color(GridTextColor));
    c.background = FromSetting(s.Color(MapBackgroundColor));
    c.selectedWaypoint = FromSetting(s.Color(SelectedWaypointColor));
    // A missing halo setting counts as off, so labels are drawn as plain text by default.
    c.labelHalo = ReadBool(kMapLabelHaloSetting, false);
    return c;
}

const std::vector<DetailTile>& DetailTiles()
{
    static const std::vector<DetailTile> tiles = {
        {"quad1_1", 90, 180, -90, -15},   {"quad1_2", 90, 180, -15, 0},    {"quad2_1", 0, 90, -90, -15},
        {"quad2_2", 0, 90, -15, 0},       {"quad3_1", -90, 0, -90, -30},   {"quad3_2", -90, 0, -30, 0},
        {"quad4_1", -180, -90, -90, -15}, {"quad4_2", -180, -90, -30, 0},  {"quad5_1", 90, 180, 0, 25},
        {"quad5_2", 90, 180, 25, 90},     {"quad6_11", 40, 90, 0, 45},     {"quad6_12", 0, 40, 0, 45},
        {"quad6_21", 20, 90, 45, 90},     {"quad6_22", 0, 20, 45, 90},     {"quad7_11", -65, 0, 0, 55},
        {"quad7_12", -90, -65, 0, 55},    {"quad7_21", -65, 0, 55, 90},    {"quad7_22", -90, -65, 55, 90},
        {"quad8_1", -180, -90, 0, 55},    {"quad8_21", -120, -90, 55, 90}, {"quad8_22", -180, -120, 55, 90},
    };
    return tiles;
}

double GraticuleStepForAltitude(double a)
{
    if (a >= 3) return 15;
    if (a >= 0.8) return 5;
    if (a >= 0.22) return 2;
    return 1;
}

// Formats a grid label as whole degrees plus a hemisphere letter. The letter comes from the sign
// of the full value, so -15 as a latitude gives "15 S", and 0 gives "0 N" or "0 E". The longitude
// -180 gives "180 W".
QString FormatGridLabel(double degrees, bool latitude)
{
    int d = int(degrees);  // whole degrees toward zero
    QChar h = latitude ? (degrees < 0 ? QLatin1Char('S') : QLatin1Char('N'))
                       : (degrees < 0 ? QLatin1Char('W') : QLatin1Char('E'));
    return QString::number(std::abs(d)) + QLatin1Char(' ') + h;
}

// ---------------------------------------------------------------------------------

MapModes::MapModes(MapView* world, MapView* overview, PassageWorkspace* ws, MapHost* host, QObject* parent)
    : QObject(parent), world_(world), overview_(overview), ws_(ws), host_(host)
{
    // A default host shared by every instance built without one, so host_ is never null and the
    // later calls through it need no checks; being static, it outlives every MapModes.
    static MapHost nobody;
    if (!host_) host_ = &nobody;
    // The location layers draw into the world view and are created before the callbacks below that
    // reach them.
    locations_ = std::make_unique<LocationLayers>(world_);
    // Location labels leave the grid's degree labels clear.
    world_->setReservedTitleAreas([this]() {
        // The grid labels worked out here are kept in gridLabelsAhead_, so DrawGridLabels in the
        // same paint draws exactly the set that location labels were told to avoid.
        std::vector<QRectF> areas;
        // Any earlier set is dropped first, so a stale set is never drawn when the grid has just
        // been hidden.
        gridLabelsAhead_.reset();
        if (!gridShown_) return areas;
        gridLabelsAhead_ = gridLabels(QFontMetricsF(world_->font()));
        for (const GridLabel& g : *gridLabelsAhead_) areas.push_back(g.rect);
        return areas;
    });

    // A presenter for a point marker: an 8-pixel black circle with a white outline and no title
    // size. Its number is passed to PassageLayers.
    MapPresenter np;
    np.name = QStringLiteral("ActualNPPresenter");
    np.shape = MapPresenter::Shape::Circle;
    np.size = 8;
    np.pen = QPen(Qt::black);
    np.brush = QBrush(Qt::black);
    np.titleFont = QFont(QStringLiteral("MS Sans Serif"));
    np.titleSize = 0;
    np.titleColour = Qt::black;
    np.outline = Qt::white;
    // The view returns the number under which it registered the presenter. PassageLayers needs
    // that number, so it is created after this line.
    actualNP_ = world_->addPresenter(np);

    passages_ = std::make_unique<PassageLayers>(world_, ws_, actualNP_);
    // Each workspace event with stale results clears the failure flag, so a changed passage may be
    // simulated again. Activating another passage ends any adding mode and rebuilds the noon
    // markers for it. The subscription is dropped in the destructor.
    observer_ = ws_->Subscribe([this](const PassageEvent& e) {
        if (e.resultsStale) noonSimulationFailed_ = false;
        if (e.change == PassageChange::Activated) {
            leaveAddingMode();
            rebuildNoonLayer();
        }
    });

    // The view's own wheel zoom is turned off; wheel turns arrive through OnWheel and go through
    // ZoomCommand instead.
    world_->setDefaultWheelZoom(false);
    world_->setProjection(MapProjectionKind::Spherical);
    world_->setBeforeRenderHook([this] {
        // Steps 3 and 4 of the render hook change layers, so they run before the
        // cached land picture is drawn.
        updateDetailLayers();
        // The flag check keeps this hook from starting a second rebuild while rebuildNoonLayer is
        // already running.
        if (!noonRebuilding_) rebuildNoonLayer();
    });
    // The render hook draws host overlays and the passage lines; the paint hook draws labels, the
    // rubber band and the scale bar on top.
    world_->setRenderHook([this](QPainter& p) { renderHook(p); });
    world_->setPaintHook([this](QPainter& p) { paintHook(p); });
    connect(world_, &MapView::mouseDown, this, &MapModes::OnMouseDown);
    connect(world_, &MapView::mouseUp, this, &MapModes::OnMouseUp);
    connect(world_, &MapView::mouseMove, this, &MapModes::OnMouseMove);
    connect(world_, &MapView::objectClicked, this, &MapModes::OnObjectClick);
    connect(world_, &MapView::zoomed, this, &MapModes::OnZoomed);
    // A pan only changes which tiles are in view, so it updates the tiles but not the graticule
    // step.
    connect(world_, &MapView::panned, this, &MapModes::updateDetailLayers);
    connect(world_, &MapView::wheelTurned, this, &MapModes::OnWheel);
    // The overview takes no input and is set to altitude 0, the same value zoomAll uses to show
    // the whole map; its frame for the world view is drawn by OverviewPaint.
    if (overview_) {
        overview_->setInteractive(false);
        overview_->setAltitudeValue(0);
        overview_->setPaintHook([this](QPainter& p) { OverviewPaint(p); });
    }
    // Registers the land presenters for both views, so startUp can attach them to the world and
    // overview layers.
    ApplyPresenters();
}

MapModes::~MapModes()
{
    // Unsubscribing and clearing the reserved-areas callback stop both lambdas that capture this
    // from running after the object is gone.
    if (ws_) ws_->Unsubscribe(observer_);
    if (world_) world_->setReservedTitleAreas({});
    // Pops a cursor still set by a drag in progress, so it does not stay on screen.
    ClearOverride();
}

QString MapModes::startUp(const QString& programFolder)
{
    // A slash is added unless the folder already ends in one. Example: "/opt/app" gives
    // "/opt/app/Maps/TGWorld.lyr". An empty folder stays empty, which leaves the path relative.
    folder_ = programFolder;
    if (!folder_.isEmpty() && !folder_.endsWith(QLatin1Char('/'))) folder_ += QLatin1Char('/');
    QString path = folder_ + QStringLiteral("Maps/TGWorld.lyr");
    try {
        // The world data is held once in a shared pointer, and both the world layer and the
        // overview layer draw from it.
        worldData_ = std::make_shared<MapLayerData>(ReadMapLayerFile(path.toStdString()));
    } catch (const MapLayerError& e) {
        // Returns the reader's message and adds no layers. An empty string means the start-up
        // succeeded.
        return QString::fromStdString(e.what());
    }
    MapLayer* w = world_->addLayer(QStringLiteral("tgworld"));
    w->setPolygons(worldData_);
    w->setEnabled(false);
    w->setPolygonPresenter(mapPresenter_);
    // Moved to index 0, as each detail tile is when it is loaded.
    world_->moveLayer(w, 0);
    if (overview_) {
        MapLayer* o = overview_->addLayer(QStringLiteral("MAP"));
        o->setPolygons(worldData_);
        o->setEnabled(false);
        o->setPolygonPresenter(overviewPresenter_);
    }
    // Decides at once, for the starting altitude and projection, whether the world layer or the
    // detail tiles are shown.
    updateDetailLayers();
    return {};
}

void MapModes::ApplyPresenters()
{
    // On each call the previous presenter number goes in land.number and the number returned
    // replaces it. setColours calls this again, so the brush and outline follow colours_.
    MapPresenter land;
    land.name = QStringLiteral("MapPresenter");
    land.kind = MapPresenter::Kind::Polygon;
    land.number = mapPresenter_;
    land.polygonBrush = QBrush(colours_.land);
    land.polygonPen = QPen(colours_.landOutline, 1);
    mapPresenter_ = world_->addPresenter(land);
    if (overview_) {
        // The same presenter is reused for the overview, with only its name and number changed, so
        // both views fill land alike.
        land.name = QStringLiteral("OverviewPresenter");
        land.number = overviewPresenter_;
        overviewPresenter_ = overview_->addPresenter(land);
    }
}

void MapModes::setColours(const MapColours& c)
{
    // colours_ is stored first because ApplyPresenters reads the land colours from it.
    colours_ = c;
    world_->setColours(c.water, c.background, c.grid, c.selectedWaypoint);
    if (overview_) overview_->setColours(c.water, c.background, c.grid, c.selectedWaypoint);
    ApplyPresenters();
    passages_->setColours(c.activePassage, c.inactivePassage);
    world_->update();
}

void MapModes::setLocationStyles(const std::array<LocationStyle, LocationClassCount>& styles)
{
    // Only passes the styles on; the location layers apply them.
    locations_->setStyles(styles);
}

MapLayer* MapModes::ActiveLayer() const { return passages_->activeLayer(); }

// --- modes ----------------------------------------------------------------------

void MapModes::addWaypoints()
{
    // Makes sure a passage exists, so the first click in adding mode has somewhere to put its
    // waypoint.
    if (ws_->PassageCount() == 0) ws_->NewPassage();
    adding_ = true;
    // 0 means new points are appended. insertCommand sets a waypoint number after calling this.
    insertBefore_ = 0;
    world_->setMapCursor(Qt::CrossCursor);
    // The left button stops panning, so a left click adds a waypoint instead.
    world_->setPanWithLeftButton(false);
    emit addingModeChanged(true);
}

void MapModes::stopAddingWaypoints()
{
    // A redraw is needed only when a mode was on, since it removes the rubber band. The signal is
    // sent in every case.
    bool was = adding_ || insertBefore_ != 0;
    adding_ = false;
    insertBefore_ = 0;
    rubberEnd_.reset();
    world_->setMapCursor(Qt::ArrowCursor);
    world_->setPanWithLeftButton(true);
    if (was) world_->update();
    emit addingModeChanged(false);
}

void MapModes::insertCommand()
{
    MapObjectRef sel = world_->selected();
    if (sel.isValid() && sel.object()->tag == kWaypointTag) {
        bool ok = false;
        // The waypoint's number is read from its title. A title that is not a number gives 0, so
        // the command falls back to appending.
        int n = sel.object()->title.toInt(&ok);
        addWaypoints();  // clears the number, so it is set afterwards
        insertBefore_ = ok ? n : 0;
        // Marks the active passage as unsaved.
        if (PassageData* p = ws_->Active()) ws_->SetSaved(*p, false);
        return;
    }
    // Without a selected waypoint, no mode is entered and only the message is shown.
    host_->information(QStringLiteral("You must select a waypoint for the new waypoint to be inserted in front of."));
    insertBefore_ = 0;
}

// --- zoom, projection, grid, texture ------------------------------------------------

void MapModes::ZoomCommand(double factor)
{
    // recentre_ is false while the view zooms. If the zoomed signal arrives during zoomBy,
    // OnZoomed leaves the centre alone; the flag is set back for zooms the view starts itself.
    recentre_ = false;
    world_->zoomBy(factor);
    if (overview_) overview_->update();
    recentre_ = true;
}

// Factors under 1 zoom in and factors over 1 zoom out, by a quarter of the current value each
// time.
void MapModes::zoomIn() { ZoomCommand(0.75); }
void MapModes::zoomOut() { ZoomCommand(1.25); }
void MapModes::zoomByKey(double factor) { ZoomCommand(factor); }

void MapModes::zoomAll()
{
    recentre_ = false;
    // Altitude 0 shows the whole map, as it does for the overview.
    world_->setAltitudeValue(0);
    if (overview_) overview_->update();
    recentre_ = true;
}

void MapModes::OnWheel(int steps)
{
    // Each wheel step scales the zoom by 5 percent. Example: 3 steps forward give 0.95³ ≈ 0.857,
    // and 2 steps back give 1.05² = 1.1025. Zero steps give a factor of 1.
    ZoomCommand(std::pow(steps > 0 ? 0.95 : 1.05, std::abs(steps)));
}

void MapModes::OnZoomed()
{
    if (recentre_) {
        // Re-centre on the position under the middle of the map itself.
        double lat, lon;
        // When the middle pixel is off the globe, pixelToPosition fails and the centre is kept.
        if (world_->pixelToPosition(QPointF(world_->width() / 2.0, world_->height() / 2.0), &lat, &lon))
            world_->setCentre(lat, lon);
    }
    // Altitude decides both tile loading and graticule spacing, so both are updated after every
    // zoom.
    updateDetailLayers();
    updateGraticuleStep();
}

void MapModes::updateGraticuleStep()
{
    double step = GraticuleStepForAltitude(world_->altitudeNM());
    // The graticule is reset only when the step changes, keeping its current draw mode.
    if (step != world_->graticuleLatStep() || step != world_->graticuleLonStep())
        world_->setGraticule(step, step, world_->graticuleDrawMode());
}

void MapModes::setProjection(MapProjectionKind kind)
{
    // The centre is read before the switch and put back after, so the same place stays in the
    // middle.
    double lat = world_->centreLatitude(), lon = world_->centreLongitude();
    world_->setProjection(kind);
    world_->setCentre(lat, lon);
    if (overview_) {
        overview_->setProjection(kind);
        overview_->setAltitudeValue(0);
    }
    emit projectionChanged(kind);
    updateDetailLayers();
}

void MapModes::setGridShown(bool on)
{
    gridShown_ = on;
    // The grid uses draw mode 1 on the overview and 2 on the world view; 0 hides it on both.
    if (overview_) overview_->setGraticuleDrawMode(on ? 1 : 0);
    world_->setGraticuleDrawMode(on ? 2 : 0);
    updateGraticuleStep();
}

void MapModes::setTextureShown(bool on)
{
    textureShown_ = on;
    if (on) {
        const QString file = folder_ + QStringLiteral("Maps/earthm.bmp");
        // An empty result means the file passed the check; otherwise it holds the reason shown to
        // the user.
        QString why = CheckFileToRead(file);  // a named pipe would hold the reader
        // The image is read only once and kept in texture_ for later toggles.
        if (texture_.isNull() && why.isEmpty()) texture_ = QImage(file);
        if (texture_.isNull()) {
            // A file that passed the check but did not decode still gets a reason in the message.
            if (why.isEmpty()) why = QStringLiteral("it is not a readable image");
            host_->error(QStringLiteral("Cannot read the texture map ") + file + QStringLiteral(": ") + why + QLatin1Char('.'));
            // On failure the texture stays off, and the view is given an empty image.
            textureShown_ = false;
        }
        world_->setTexture(textureShown_ ? texture_ : QImage());
    } else {
        world_->setTexture(QImage());
    }
    // A texture hides all land layers, so tile and world-layer visibility is worked out again.
    updateDetailLayers();
}

// --- detail tiles ------------------------------------------------------------------

void MapModes::updateDetailLayers()
{
    if (!world_) return;
    MapLayer* tg = world_->layerByName(QStringLiteral("tgworld"));
    auto removeAll = [&] {
        if (tilesRemoved_) return;
        for (const DetailTile& t : DetailTiles())
            if (MapLayer* l = world_->layerByName(QString::fromLatin1(t.name))) world_->removeLayer(l);
        loadedTiles_ = 0;
        tilesRemoved_ = true;
    };
    // With a texture the world layer is hidden too, so only the image shows land.
    if (world_->hasTexture()) {
        if (tg) tg->setVisible(false);
        removeAll();
        return;
    }
    // At an altitude of 1.75 or more, only the world layer is drawn and no tiles are kept loaded.
    if (world_->altitudeNM() >= 1.75) {
        removeAll();
        if (tg) tg->setVisible(true);
        return;
    }
    if (tg) tg->setVisible(false);
    for (const DetailTile& t : DetailTiles()) {
        QString name = QString::fromLatin1(t.name);
        MapLayer* l = world_->layerByName(name);
        bool visible = world_->isBoxVisible(t.west, t.south, t.east, t.north);
        if (visible) {
            tilesRemoved_ = false;
            // A tile is loaded at most once while in view. One that failed before is never tried
            // again, since nothing shown empties failedTiles_.
            if (l || std::find(failedTiles_.begin(), failedTiles_.end(), name) != failedTiles_.end()) continue;
            // A wait cursor is set only when the application is a QGuiApplication, because only
            // then does an override cursor exist.
            bool wait = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
            if (wait) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            try {
                // loadLayer throws MapLayerError for a missing or damaged file, which leads to the
                // catch below.
                MapLayer* nl = world_->loadLayer(folder_ + QStringLiteral("Maps/") + name + QStringLiteral(".lyr"), name);
                nl->setEnabled(false);
                nl->setPolygonPresenter(mapPresenter_);
                world_->moveLayer(nl, 0);
                ++loadedTiles_;
            } catch (const MapLayerError& e) {
                // Reported once; the world layer stands in for the missing tile.
                failedTiles_.push_back(name);
                if (tg) tg->setVisible(true);
                host_->error(QString::fromStdString(e.what()));
            }
            if (wait) QGuiApplication::restoreOverrideCursor();
        } else if (l) {
            world_->removeLayer(l);
            --loadedTiles_;
        }
    }
    if (!failedTiles_.empty() && tg) {
        for (const QString& f : failedTiles_) {
            const DetailTile* t = nullptr;
            for (const DetailTile& d : DetailTiles())
                if (QString::fromLatin1(d.name) == f) t = &d;
            if (t && world_->isBoxVisible(t->west, t->south, t->east, t->north)) tg->setVisible(true);
        }
    }
}

// --- noon positions -----------------------------------------------------------------

void MapModes::setNoonPositionsShown(bool on)
{
    noonShown_ = on;
    host_->refreshInstantReport();
    // The flag check avoids re-entering a rebuild that is already running.
    if (!noonRebuilding_) rebuildNoonLayer();
}

void MapModes::rebuildNoonLayer()
{
    // noonRebuilding_ blocks re-entry from hooks or events raised while this runs; the
    // before-render hook and setNoonPositionsShown check the same flag.
    if (noonRebuilding_ || !world_) return;
    noonRebuilding_ = true;
    // Clears the flag on every way out of the function, the early returns included.
    struct Guard {
        bool& b;
        ~Guard() { b = false; }
    } guard{noonRebuilding_};
    const QString name = QStringLiteral("noonpositions");
    MapLayer* layer = world_->layerByName(name);
    // Markers from results that are no longer current are removed, so they are built again below
    // from fresh results.
    if (!host_->resultsCurrent() && layer) {
        world_->removeLayer(layer);
        layer = nullptr;
    }
    if (!layer && noonShown_) {
        PassageData* active = ws_->Active();
        // Does nothing without an active passage, or when the host reports no noon positions.
        if (!active || !host_->noonPositionsFound()) return;
        // A simulation runs only for a passage with at least two waypoints, when the results are
        // stale and no simulation is already running.
        if (!host_->resultsCurrent() && !host_->simulating() && active->Waypoints.size() > 1) {
            if (noonSimulationFailed_) return;  // shown once until the passage changes
            MapHost::SimulationOutcome r = host_->simulateActive();
            if (!r.error.isEmpty()) {
                // Marks the failure, so the error appears once and is not repeated on every
                // render. The observer clears the flag when results go stale.
                noonSimulationFailed_ = true;
                host_->error(r.error);
                return;
            }
            // A warning is shown, but the markers are still built.
            if (!r.warning.isEmpty()) host_->warning(r.warning);
        }
        // Noon positions of a run that failed part-way belong to no passage.
        if (host_->lastSimulationFailed()) return;
        layer = world_->addLayer(name);
        layer->setAnimated(false);
        MapPresenter pr;
        // Presenter 1 is the number each marker refers to through o.presenter.
        pr.number = 1;
        pr.shape = MapPresenter::Shape::Circle;
        pr.size = 8;
        pr.pen = QPen(QColor(192, 192, 192));
        pr.brush = QBrush(Qt::black);
        layer->addPresenter(pr);
        // Markers only: their dates are written by the paint hook, which leaves out the
        // ones that would overlap (slow legs put many noons close together).
        for (const NoonMark& m : host_->noonPositions()) {
            MapPointObject o;
            o.lat = m.lat;
            o.lon = m.lon;
            // The marker carries its date and time in the same day count that dateText and
            // dateTimeText read.
            o.value = m.dateTime;
            o.presenter = 1;
            o.tag = kNoonPositionTag;
            layer->addPoint(o);
        }
        return;
    }
    // Reached when the layer already exists: it is removed once noon positions are hidden, and
    // kept as it is otherwise.
    if (layer && !noonShown_) world_->removeLayer(layer);
}

// --- locations ------------------------------------------------------------------------

void MapModes::showLocations(LocationSender sender, bool reload)
{
    bool wait = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (wait) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // A reload leaves the shown state as it is. The button toggles locations, and any other sender
    // only switches them on. Reading records is asked for only when locations are switched on.
    if (!reload) {
        if (sender == LocationSender::Button) {
            locationsShown_ = !locationsShown_;
            locationsReload_ = locationsShown_;
        } else if (!locationsShown_) {
            locationsShown_ = true;
            locationsReload_ = true;
        }
    }
    // When locations are hidden every class stays false, so the update clears all location
    // markers.
    std::vector<bool> wanted(LocationClassCount, false);
    if (locationsShown_) {
        std::vector<bool> w = host_->wantedLocationClasses();
        // Copies only as many flags as both lists hold, so a host list of another length is cut or
        // padded with false.
        for (std::size_t i = 0; i < w.size() && i < wanted.size(); ++i) wanted[i] = w[i];
    }
    // Skips the read when no class is wanted.
    if (locationsReload_) locationsReload_ = std::find(wanted.begin(), wanted.end(), true) != wanted.end();
    // The records are handed over as a callback instead of being read here.
    locations_->update(wanted, reload, locationsReload_, [this]() { return host_->readLocations(); });
    if (wait) QGuiApplication::restoreOverrideCursor();
}

// --- hooks -----------------------------------------------------------------------------

void MapModes::renderHook(QPainter& p)
{
    // The painter state is saved around the host overlays so their pen and brush do not carry into
    // the passage lines.
    p.save();
    host_->drawOverlays(p, *world_);
    p.restore();
    DrawPassages(p);
}

void MapModes::DrawPassages(QPainter& p)
{
    QPen gc(colours_.gcLines, 1);
    // Each line over a wider one of the contrasting colour, so legs and track stay
    // visible on any background, the satellite texture included.
    auto rim = [](const QColor& c, double width) {
        QColor r = ContrastingColour(c);
        r.setAlpha(170);
        return QPen(r, width + 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    };
    p.setPen(gc);
    p.setRenderHint(QPainter::Antialiasing, true);
    const PassageData* active = ws_->Active();
    for (int tab = 0; tab < ws_->PassageCount(); ++tab) {
        const PassageData* ps = ws_->Passage(tab);
        MapLayer* layer = passages_->layerOf(ps);
        // A passage needs at least two points to have a leg.
        if (!layer || layer->pointCount() < 2) continue;
        // Only the active passage can show a simulated track, and only while the instant report is
        // visible and the last simulation did not fail.
        bool track = ps == active && host_->instantReportVisible() && !host_->lastSimulationFailed();
        if (track) {
            // Stale results are simulated here first, and the check is repeated, so a failed run
            // falls back to great-circle legs.
            if (!host_->resultsCurrent() && !host_->simulating()) host_->simulateActive();
            track = !host_->lastSimulationFailed();
        }
        if (!track) {
            // Two passes over all legs, rims first and then lines, so no rim is drawn over a line
            // of the same passage.
            for (const QPen& pen : {rim(gc.color(), gc.widthF()), gc}) {
                p.setPen(pen);
                for (int j = 0; j + 1 < layer->pointCount(); ++j) {
                    const MapPointObject& a = layer->point(j);
                    const MapPointObject& b = layer->point(j + 1);
                    world_->drawGreatCircle(p, a.lat, a.lon, b.lat, b.lon);
                }
            }
            continue;
        }
        std::vector<TrackPoint> pts = host_->trackPoints();
        TrackColours tc = ComputeTrackColours(pts, host_->trackScale());
        // The number of segments drawn is limited by both the track points and the colours.
        // Example: 5 points with 3 colours draw 3 segments. With no points, n is 0 instead of
        // wrapping below zero.
        const std::size_t n = std::min(pts.size() ? pts.size() - 1 : 0, tc.segments.size());
        // The first pass draws every rim, and the loop after it draws the coloured lines over
        // them.
        for (std::size_t i = 0; i < n; ++i) {
            p.setPen(rim(tc.segments[i], 2));
            world_->drawStraightLine(p, pts[i].lat, pts[i].lon, pts[i + 1].lat, pts[i + 1].lon);
        }
        for (std::size_t i = 0; i < n; ++i) {
            p.setPen(QPen(tc.segments[i], 2));
            world_->drawStraightLine(p, pts[i].lat, pts[i].lon, pts[i + 1].lat, pts[i + 1].lon);
        }
    }
    // Leaves the painter with the great-circle pen for the code drawn after.
    p.setPen(gc);
}

void MapModes::paintHook(QPainter& p)
{
    // 1. the overview globe follows the world map
    if (overview_) {
        // On the globe the overview follows both latitude and longitude. In the other projections
        // it follows only the longitude, at latitude 0.
        if (world_->projection() == MapProjectionKind::Spherical) {
            if (overview_->centreLatitude() != world_->centreLatitude() ||
                overview_->centreLongitude() != world_->centreLongitude())
                overview_->setCentre(world_->centreLatitude(), world_->centreLongitude());
        } else if (overview_->centreLongitude() != world_->centreLongitude()) {
            overview_->setCentre(0, world_->centreLongitude());
        }
        overview_->update();
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(world_->font());
    std::vector<QRectF> labelled;
    // Grid labels are drawn first, and their boxes are passed on so noon labels keep clear of
    // them.
    if (gridShown_) labelled = DrawGridLabels(p);
    DrawNoonLabels(p, labelled);
    // DrawNoonLabels changes the font, so the map font is set again for the scale bar figures.
    p.setFont(world_->font());
    p.setPen(QPen(colours_.gcLines, 1));
    DrawRubberBand(p);
    DrawScaleBar(p);
    p.setPen(QPen(colours_.gcLines, 1));
}

std::vector<GridLabel> MapModes::gridLabels(const QFontMetricsF& fm) const
{
    const MapView& m = *world_;
    const double W = m.width(), H = m.height();
    double clat = 0, clon = 0;
    // south is true only when the middle of the map is on the globe and lies south of the equator.
    bool south = m.pixelToPosition(QPointF(W / 2, H / 2), &clat, &clon) && clat < 0;
    double la1, lo1, la2, lo2;
    // South of the equator the longitude is read at the top-left corner, otherwise at the
    // bottom-left corner, and in both cases also at the middle of the left edge.
    bool on1 = m.pixelToPosition(south ? QPointF(5, 5) : QPointF(5, H - 5), &la1, &lo1);
    bool on2 = m.pixelToPosition(QPointF(5, H / 2), &la2, &lo2);
    double labelLon;
    // When both points are known and more than 180 degrees apart, they straddle the date line, and
    // the smaller value is taken; otherwise the larger. Example: 179 and -179 give -179, while 10
    // and 12 give 12.
    if (on1 && on2) labelLon = std::abs(lo1 - lo2) > 180 ? std::min(lo1, lo2) : std::max(lo1, lo2);
    else if (on2) labelLon = lo2;
    else labelLon = 0;
    // Latitude labels sit along the top row. South of the equator the top middle is tried before
    // the top-left corner; otherwise the order is reversed. If neither is on the globe, latitude 0
    // is used.
    double labelLat = 0, la, lo;
    if (south) {
        if (m.pixelToPosition(QPointF(W / 2, 5), &la, &lo)) labelLat = la;
        else if (m.pixelToPosition(QPointF(5, 5), &la, &lo)) labelLat = la;
    } else {
        if (m.pixelToPosition(QPointF(5, 5), &la, &lo)) labelLat = la;
        else if (m.pixelToPosition(QPointF(W / 2, 5), &la, &lo)) labelLat = la;
    }

    // On the globe, a label near the rim sits where the surface is seen almost edge-on
    // and its neighbours crowd in on it: only labels on the face of the globe are drawn.
    const bool globe = m.projection() == MapProjectionKind::Spherical;
    const double rad = std::numbers::pi / 180.0;
    const double sinC = std::sin(m.centreLatitude() * rad), cosC = std::cos(m.centreLatitude() * rad);
    auto onFace = [&](double lat, double lon) {
        if (!globe) return true;
        // c is the cosine of the angle between the point and the map centre. Example: centre at
        // (0, 0) and a point at longitude 60 on the equator give c = 0.5.
        const double c = std::sin(lat * rad) * sinC +
                         std::cos(lat * rad) * cosC * std::cos((lon - m.centreLongitude()) * rad);
        return c >= kGridLabelMinFacing;
    };
    // Rejects positions more than 32767 pixels from the origin on either axis.
    auto inRange = [](QPointF q) { return std::abs(q.x()) <= 32767 && std::abs(q.y()) <= 32767; };

    // Candidates at their places: latitude labels 5 pixels below their point, longitude
    // labels 2 pixels to its right.
    struct Candidate {
        GridLabel label;
        double priority;  // distance from the middle of the map along the row or column
    };
    std::vector<Candidate> lats, lons;
    const double step = m.graticuleLatStep(), lstep = m.graticuleLonStep();
    // Latitudes from -90 upward in graticule steps, kept only from -79 up to below 80. Example: a
    // 15-degree step labels -75 to 75, and -90 is dropped.
    for (double lat = -90; lat < 86; lat += step) {
        if (lat < -79 || lat >= 80) continue;
        QPointF q;
        // Skipped when the point has no pixel, lies too far out, or is off the face of the globe.
        if (!m.positionToPixel(lat, labelLon, &q) || !inRange(q) || !onFace(lat, labelLon)) continue;
        const QString t = FormatGridLabel(lat, true);
        lats.push_back({{t, QRectF(q.x(), q.y() + 5, fm.horizontalAdvance(t), fm.height()), true, lat, labelLon},
                        std::abs(q.y() - H / 2)});
    }
    // Runs from -180 up to but not including 180, so the date line gets one label, "180 W".
    for (double lon = -180; lon < 180; lon += lstep) {
        QPointF q;
        if (!m.positionToPixel(labelLat, lon, &q) || !inRange(q) || !onFace(labelLat, lon)) continue;
        const QString t = FormatGridLabel(lon, false);
        lons.push_back({{t, QRectF(q.x() + 2, q.y(), fm.horizontalAdvance(t), fm.height()), false, labelLat, lon},
                        std::abs(q.x() - W / 2)});
    }
    // Where the labels of a row (or column) would run into each other, only every
    // second, third ... one is written, counted from 0 degrees, so the ones kept stay
    // evenly spaced. A label the map's edge would cut is left out, and where a latitude
    // and a longitude label meet, the one nearer the middle of the map wins (latitudes
    // are placed first, as they are written).
    const QRectF map(0, 0, W, H);
    // At least a blank between two labels, so neighbours never read as one.
    const double gap = std::max(3.0, fm.horizontalAdvance(QLatin1Char(' ')));
    // On the globe a label must lie on its face whole, clear of the rim: one that runs
    // over the rim is cut by it or crowds into the labels beside it.
    auto onGlobe = [&](const QRectF& r) {
        if (!globe) return true;
        // The box is grown by 2 pixels on every side, so a label touching the rim also fails.
        const QRectF box = r.adjusted(-2, -2, 2, 2);
        double a, b;
        for (const QPointF& corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
            if (!m.pixelToPosition(corner, &a, &b)) return false;
        return true;
    };
    // Padding is only horizontal; labels in a column are kept apart by their vertical spacing
    // alone.
    auto padded = [gap](const QRectF& r) { return r.adjusted(-gap, 0, gap, 0); };
    std::vector<GridLabel> placed;
    const std::vector<QRectF> covered = coveredAreas();
    auto place = [&](std::vector<Candidate>& list, double stepDegrees) {
        // Only labels seen whole: a cut label reads as another ("10 N" as "0 N").
        std::erase_if(list, [&](const Candidate& c) {
            return !map.contains(c.label.rect) || !onGlobe(c.label.rect) ||
                   std::any_of(covered.begin(), covered.end(), [&](const QRectF& r) { return r.intersects(c.label.rect); });
        });
        auto value = [&](const Candidate& c) { return c.label.latitude ? c.label.lat : c.label.lon; };
        auto kept = [&](const Candidate& c, int every) {
            // Keeps a label when its index in steps is a multiple of every. Example: with a
            // 5-degree step and every 3, the labels 15 and -15 stay, while 20 and -20 go.
            return std::lround(value(c) / stepDegrees) % every == 0;
        };
        // Tries every from 1 to 23 and stops at the first value where no two kept labels of the
        // list, padded, overlap. If all clash, the loop ends with 24. Example: 30-pixel labels 20
        // pixels apart need every 2.
        int every = 1;
        for (; every < 24; ++every) {
            bool clash = false;
            for (std::size_t i = 0; i < list.size() && !clash; ++i) {
                if (!kept(list[i], every)) continue;
                for (std::size_t j = i + 1; j < list.size() && !clash; ++j)
                    clash = kept(list[j], every) && padded(list[i].label.rect).intersects(list[j].label.rect);
            }
            if (!clash) break;
        }
        // Ordered by distance from the middle, so central labels claim their space first. The
        // stable sort keeps degree order among equal distances.
        std::stable_sort(list.begin(), list.end(),
                         [](const Candidate& a, const Candidate& b) { return a.priority < b.priority; });
        // Each kept label is checked against all placed ones, latitude labels included when
        // longitudes are placed; the first to claim a spot wins.
        for (const Candidate& c : list) {
            if (!kept(c, every)) continue;
            const bool clash = std::any_of(placed.begin(), placed.end(), [&](const GridLabel& g) {
                return padded(g.rect).intersects(c.label.rect);
            });
            if (!clash) placed.push_back(c.label);
        }
    };
    place(lats, step);
    place(lons, lstep);
    return placed;
}

std::vector<QRectF> MapModes::DrawGridLabels(QPainter& p)
{
    p.setPen(colours_.gridText);
    p.setBackgroundMode(Qt::TransparentMode);
    const QFontMetricsF fm(p.font());
    std::vector<QRectF> drawn;
    // Uses the set computed in the reserved-areas callback when there is one, moving it out, and
    // computes a fresh set otherwise.
    const std::vector<GridLabel> labels = gridLabelsAhead_ ? std::move(*gridLabelsAhead_) : gridLabels(fm);
    // The cached set is cleared, so a later paint never draws stale labels.
    gridLabelsAhead_.reset();
    for (const GridLabel& g : labels) {
        // The text is placed on its baseline, the font ascent below the top of its box.
        const QPointF at(g.rect.left(), g.rect.top() + fm.ascent());
        // Every label box is returned, so noon labels can keep clear of all of them.
        drawn.push_back(g.rect);
        if (colours_.labelHalo) {
            // A ring of the water colour keeps the label readable over land and lines.
            QPainterPath path;
            path.addText(at, p.font(), g.text);
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            // A 3-pixel stroke in the water colour is drawn first and then filled with the text
            // colour, leaving a halo round each glyph.
            p.strokePath(path, QPen(colours_.water, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.fillPath(path, colours_.gridText);
            p.restore();
            continue;
        }
        p.drawText(at, g.text);
    }
    return drawn;
}

QFont MapModes::noonLabelFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    // The sans-serif style hint lets font matching pick a similar face when the named family is
    // not installed.
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

std::vector<GridLabel> MapModes::noonLabels(const QFontMetricsF& fm, const std::vector<QRectF>& avoid) const
{
    std::vector<GridLabel> out;
    const MapLayer* layer = world_->layerByName(QStringLiteral("noonpositions"));
    // With no noon layer, or a hidden one, there are no labels.
    if (!layer || !layer->isVisible()) return out;
    const QRectF map(0, 0, world_->width(), world_->height());
    // The boxes to avoid combine grid labels, windows over the map and, below, every marker.
    std::vector<QRectF> taken = avoid;
    for (const QRectF& c : coveredAreas()) taken.push_back(c);
    // The markers (8 pixels) are never covered by a label; a label starts 3 pixels
    // right of its own marker.
    std::vector<QPointF> at(std::size_t(layer->pointCount()));
    std::vector<bool> seen(at.size(), false);
    // All markers are added before any label is placed, so a label never covers a marker that
    // comes later in the layer.
    for (int i = 0; i < layer->pointCount(); ++i) {
        const MapPointObject& o = layer->point(i);
        seen[std::size_t(i)] = world_->positionToPixel(o.lat, o.lon, &at[std::size_t(i)]);
        // An 8 by 8 box centred on the marker.
        if (seen[std::size_t(i)]) taken.push_back(QRectF(at[std::size_t(i)] - QPointF(4, 4), QSizeF(8, 8)));
    }
    for (int i = 0; i < layer->pointCount(); ++i) {
        if (!seen[std::size_t(i)]) continue;
        const MapPointObject& o = layer->point(i);
        const QString text = host_->dateText(o.value);
        const QPointF c = at[std::size_t(i)];
        // The label starts 7 pixels right of the marker centre, which is 3 pixels past the
        // marker's 4-pixel half width, and is centred on it vertically.
        const QRectF r(c.x() + 7, c.y() - fm.height() / 2, fm.horizontalAdvance(text), fm.height());
        if (!map.contains(r)) continue;
        // A label needs 2 pixels of room at each side and 1 above and below.
        const QRectF padded = r.adjusted(-2, -1, 2, 1);
        if (std::any_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(padded); })) continue;
        // The label's own box is added to the list, so later labels avoid it. Labels are placed
        // greedily, and earlier points in the layer win.
        taken.push_back(r);
        out.push_back({text, r, false, o.lat, o.lon});
    }
    return out;
}

void MapModes::DrawNoonLabels(QPainter& p, const std::vector<QRectF>& avoid)
{
    p.setFont(noonLabelFont());
    const QFontMetricsF fm(p.font());
    const std::vector<GridLabel> labels = noonLabels(fm, avoid);
    p.setPen(Qt::black);
    // Labels are drawn in black with DrawOutlinedText, in the noon font set above.
    for (const GridLabel& g : labels) DrawOutlinedText(p, QPointF(g.rect.left(), g.rect.top() + fm.ascent()), g.text);
}

QString MapModes::noonHintAt(QPointF pixel) const
{
    const MapLayer* layer = world_->layerByName(QStringLiteral("noonpositions"));
    if (!layer || !layer->isVisible()) return {};
    // The nearest marker within a few pixels: on a slow leg they lie close together.
    const MapPointObject* nearest = nullptr;
    // Only markers within 6.5 pixels count. The strict comparison keeps the earlier marker when
    // two are at the same distance.
    double best = 6.5;
    for (int i = 0; i < layer->pointCount(); ++i) {
        const MapPointObject& o = layer->point(i);
        QPointF c;
        if (!world_->positionToPixel(o.lat, o.lon, &c)) continue;
        const double d = std::hypot(c.x() - pixel.x(), c.y() - pixel.y());
        if (d < best) best = d, nearest = &o;
    }
    // The hint shows both date and time, while the label on the map shows only the date.
    return nearest ? host_->dateTimeText(nearest->value) : QString();
}

void MapModes::DrawRubberBand(QPainter& p)
{
    // Drawn only in adding mode after the mouse has moved over the globe.
    if (!rubberEnd_ || !adding_) return;
    const PassageData* active = ws_->Active();
    if (!active || active->Waypoints.empty()) return;
    const auto& recs = active->Waypoints;
    // rubberEnd_ holds latitude in x and longitude in y, as OnMouseMove stores them.
    const double lat = rubberEnd_->x(), lon = rubberEnd_->y();
    // When appending, the band joins the cursor to the last record.
    if (insertBefore_ == 0) {
        world_->drawGreatCircle(p, lat, lon, recs.back().Lat, recs.back().Lon);
        return;
    }
    // The new point goes in front of waypoint N: join it to that record and to the
    // record before it (found by number, so noon positions in between do not matter).
    for (std::size_t i = 0; i < recs.size(); ++i) {
        // Matching by waypoint number finds the record even when noon positions lie between
        // waypoints.
        if (recs[i].WPNum != insertBefore_) continue;
        // The first record has none before it, so only one band is drawn.
        if (i > 0) world_->drawGreatCircle(p, lat, lon, recs[i - 1].Lat, recs[i - 1].Lon);
        world_->drawGreatCircle(p, lat, lon, recs[i].Lat, recs[i].Lon);
        return;
    }
}

namespace {
// The scale bar spans one inch of the screen.
int ScaleBarInch(const MapView& m) { return m.logicalDpiX() > 0 ? m.logicalDpiX() : 96; }
QString ScaleBarFigure(const MapView& m)
{
    // The figure is the nautical miles across one inch: pixels divided by pixels per degree, times
    // 60 miles per degree. Example: 96 pixels at 48 pixels per degree gives 2 degrees, so "120
    // NM".
    return QString::number(std::lround(ScaleBarInch(m) / m.pixelsPerDegree() * 60.0)) + QStringLiteral(" NM");
}
}  // namespace

std::vector<QRectF> MapModes::coveredAreas() const
{
    std::vector<QRectF> out;
    const QRectF map(0, 0, world_->width(), world_->height());
    for (const QRect& g : host_->windowsOverMap()) {
        // Each window's screen rectangle is moved into map coordinates and cut to the map. Windows
        // entirely outside it leave an empty rectangle, which is dropped.
        const QRectF r = QRectF(QPointF(world_->mapFromGlobal(g.topLeft())), QSizeF(g.size())).intersected(map);
        if (!r.isEmpty()) out.push_back(r);
    }
    return out;
}

QRectF MapModes::scaleBarRect(const QFontMetricsF& fm) const
{
    const int P = ScaleBarInch(*world_);
    const double W = world_->width(), H = world_->height();
    // The bar from x0 to x0 + P with its figures centred over both ends.
    const double left = fm.horizontalAdvance(QStringLiteral("0")) / 2;
    const double right = fm.horizontalAdvance(ScaleBarFigure(*world_)) / 2;
    auto box = [&](double x0) { return QRectF(x0 - left, H - 50, P + left + right, 21); };
    const std::vector<QRectF> covered = coveredAreas();
    auto free = [&](const QRectF& r) {
        return std::none_of(covered.begin(), covered.end(), [&](const QRectF& c) { return c.intersects(r); });
    };
    // By default the bar ends 50 pixels from the right edge, with its box 50 pixels from the
    // bottom.
    QRectF r = box(W - P - 50);
    if (free(r)) return r;
    // Leftwards, just clear of each window in the way, until it fits.
    std::vector<QRectF> byRight = covered;
    // Windows are tried from the rightmost leftwards, so the bar moves only as far as it must.
    std::sort(byRight.begin(), byRight.end(), [](const QRectF& a, const QRectF& b) { return a.left() > b.left(); });
    for (const QRectF& c : byRight) {
        // Puts the box's right edge 10 pixels left of the window: x0 + P + right = c.left() - 10.
        const QRectF moved = box(c.left() - 10 - right - P);
        // A place is taken only if it stays at least 5 pixels from the left edge and clear of
        // every window.
        if (moved.left() >= 5 && free(moved)) return moved;
    }
    // When no place is clear, the default place is used even though it is covered.
    return r;
}

void MapModes::DrawScaleBar(QPainter& p)
{
    const int P = ScaleBarInch(*world_);
    p.setPen(QPen(colours_.scale, 1));
    p.setBackgroundMode(Qt::TransparentMode);
    const QFontMetricsF fm(p.font());
    const QRectF box = scaleBarRect(fm);
    // Gets back the start of the bar from the box, which begins half a "0" to its left.
    const double x0 = box.left() + fm.horizontalAdvance(QStringLiteral("0")) / 2, y = box.top();
    auto centred = [&](double x, const QString& s) {
        p.drawText(QPointF(x - fm.horizontalAdvance(s) / 2.0, y + fm.ascent()), s);
    };
    centred(x0, QStringLiteral("0"));
    centred(x0 + P, ScaleBarFigure(*world_));
    QPolygonF bracket;
    // A baseline with end ticks rising about 4 to 5 pixels from y + 20, below the figures.
    bracket << QPointF(x0, y + 16) << QPointF(x0, y + 20) << QPointF(x0 + P, y + 20) << QPointF(x0 + P, y + 15);
    p.drawPolyline(bracket);
}

void MapModes::OverviewPaint(QPainter& p)
{
    if (!overview_ || !world_) return;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::red, 2));
    p.setBrush(Qt::NoBrush);
    // The world view's size measured in overview pixels. Example: 2 against 20 pixels per degree
    // gives 0.1, so an 800 by 600 map shows as an 80 by 60 frame.
    double ratio = overview_->pixelsPerDegree() / world_->pixelsPerDegree();
    double w = world_->width() * ratio, h = world_->height() * ratio;
    QPointF c;
    // Nothing is drawn when the world centre is not visible on the overview.
    if (!overview_->positionToPixel(world_->centreLatitude(), world_->centreLongitude(), &c)) return;
    // A frame 5 pixels or smaller would be unreadable, so a crosshair of four 15-pixel arms with a
    // 10-pixel gap marks the centre instead.
    if (w > 5 && h > 5) {
        p.drawRect(QRectF(c.x() - w / 2, c.y() - h / 2, w, h));
    } else {
        p.drawLine(QPointF(c.x() - 20, c.y()), QPointF(c.x() - 5, c.y()));
        p.drawLine(QPointF(c.x() + 5, c.y()), QPointF(c.x() + 20, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - 20), QPointF(c.x(), c.y() - 5));
        p.drawLine(QPointF(c.x(), c.y() + 5), QPointF(c.x(), c.y() + 20));
    }
}

// --- mouse ----------------------------------------------------------------------------

void MapModes::SetOverride(Qt::CursorShape shape)
{
    // Override cursors need a QGuiApplication; without one this does nothing.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    // A second call changes the cursor already pushed instead of pushing another, so ClearOverride
    // needs only one restore.
    if (overrideCursor_) QGuiApplication::changeOverrideCursor(shape);
    else QGuiApplication::setOverrideCursor(shape);
    overrideCursor_ = true;
}

void MapModes::ClearOverride()
{
    if (overrideCursor_ && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
    overrideCursor_ = false;
}

void MapModes::OnMouseDown(const MapMouseEvent& e)
{
    // A click on an object selects it and starts no drag cursor.
    MapObjectRef ref = world_->objectAt(e.pixel);
    if (ref.isValid()) {
        world_->restoreMapCursor();
        world_->select(ref);
        return;
    }
    // In adding mode a left click adds a point on release, so no grab cursor is shown.
    if (adding_ && e.button == Qt::LeftButton) return;
    // Left drags show a closed hand, right drags a diagonal resize cursor, and any other button an
    // arrow.
    if (e.button == Qt::LeftButton) SetOverride(Qt::ClosedHandCursor);
    else if (e.button == Qt::RightButton) SetOverride(Qt::SizeFDiagCursor);
    else SetOverride(Qt::ArrowCursor);
}

void MapModes::OnMouseUp(const MapMouseEvent& e)
{
    // The override cursor from OnMouseDown is cleared on every release.
    ClearOverride();
    if (adding_ && e.button == Qt::LeftButton && e.onGlobe) {
        // insertBefore_ is copied and cleared before inserting. After one insertion, adding mode
        // ends and the selection is cleared.
        if (insertBefore_ > 0) {
            int n = insertBefore_;
            insertBefore_ = 0;
            ws_->InsertWaypoint(e.lat, e.lon, n);
            stopAddingWaypoints();
            world_->clearSelection();
        } else {
            // Appending keeps adding mode on, so each further click adds another waypoint.
            ws_->AddWaypoint(e.lat, e.lon, true, std::string());
        }
    }
    MapObjectRef sel = world_->selected();
    // With a selection outside adding mode, any insert number and cursor left over are reset.
    if (sel.isValid() && !adding_) {
        stopAddingWaypoints();
        MapObjectRef under = world_->objectAt(e.pixel);
        // Right-clicking a waypoint asks for the waypoint menu. Right-clicking a location record
        // asks for the location menu, but only while the locations browser is hidden.
        if (e.button == Qt::RightButton && under.isValid()) {
            int tag = under.object()->tag;
            QPoint global = world_->mapToGlobal(e.pixel);
            if (tag == kWaypointTag) emit waypointMenuRequested(global);
            else if (const auto record = LocationLayers::RecordIndex(under);
                     record && !host_->locationsBrowserVisible())
                emit locationMenuRequested(global, *record);
        }
    }
    // Refreshed after any release while the instant report or noon positions are shown.
    if (host_->instantReportVisible() || noonShown_) host_->refreshInstantReport();
}

void MapModes::OnObjectClick(const MapObjectRef& ref)
{
    // Any object click ends adding mode first.
    leaveAddingMode();
    if (!ref.isValid() || ref.object()->tag != kWaypointTag) return;
    world_->select(ref);
    int tab = passages_->tabOfLayer(ref.layer);
    // Clicking a waypoint of another passage activates that passage.
    if (tab >= 0 && tab != ws_->ActiveIndex()) {
        MapPointObject keep = *ref.object();
        ws_->ActivatePassage(tab);
        // Activation raises the layer; keep the clicked object selected.
        MapLayer* l = passages_->layerAt(tab);
        // The layer of that tab is looked up again, and the same index is selected if it is still
        // in range.
        if (l && ref.index < l->pointCount()) world_->select({l, ref.index});
        (void)keep;
    }
}

void MapModes::OnMouseMove(const MapMouseEvent& e)
{
    // Off the globe the readouts are cleared and the cursor falls back, with a cross kept in
    // adding mode.
    if (!e.onGlobe) {
        emit readoutsCleared();
        world_->setMapCursor(Qt::ArrowCursor);
        if (adding_) world_->setMapCursor(Qt::CrossCursor);
        world_->setTemporaryCursor(Qt::ArrowCursor);
        return;
    }
    MapObjectRef sel = world_->selected();
    // Control plus a left drag moves the selected waypoint, but only in the active passage and
    // outside adding mode. Both the map point and the workspace record are updated.
    if ((e.buttons & Qt::LeftButton) && (e.modifiers & Qt::ControlModifier) && !adding_ && sel.isValid() &&
        sel.object()->tag == kWaypointTag && sel.layer == passages_->activeLayer()) {
        int index = sel.index;
        sel.layer->setPointPosition(index, e.lat, e.lon);
        ws_->MoveWaypoint(index, e.lat, e.lon);
    }
    // The rubber band follows the mouse while appending to a passage with waypoints, or while an
    // insert number is set.
    if ((adding_ && ws_->Active() && !ws_->Active()->Waypoints.empty()) || insertBefore_ > 0) {
        rubberEnd_ = QPointF(e.lat, e.lon);
        world_->update();
    }
    const QString hint = noonHintAt(e.pixel);
    // The tooltip is set only when its text changes.
    if (world_->toolTip() != hint) world_->setToolTip(hint);
    MapObjectRef over = world_->objectAt(e.pixel);
    // An arrow over objects; elsewhere, a cross in adding mode.
    world_->setTemporaryCursor(over.isValid() ? Qt::ArrowCursor : (adding_ ? Qt::CrossCursor : Qt::ArrowCursor));
}

}  // namespace tsr2
