// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the program puts on the world map and how the user works it: start-up
// layers and presenters, the render and paint hooks (passage legs, colour-coded
// track, detail tiles, noon positions, graticule labels, rubber band, scale bar),
// the overview globe, zoom/pan/projection/grid/texture
// commands, location display, and the mouse: selecting, adding, inserting and
// Ctrl-dragging waypoints and the pop-up menus. Testable without the main window:
// everything it needs of the rest of the program comes through MapHost.
#pragma once

#include "map/LocationLayers.h"
#include "map/MapTrack.h"
#include "map/MapView.h"
#include "settings/MapSettings.h"
#include "settings/Settings.h"

#include <QFontMetricsF>
#include <QObject>
#include <QRectF>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tsr2 {

class PassageLayers;
class PassageWorkspace;

struct NoonMark {
    double lat = 0, lon = 0;
    double dateTime = 0;  // days since 1899-12-30
};

// The rest of the program as the map sees it. Defaults: nothing shown, nothing simulated.
class MapHost {
public:
    virtual ~MapHost() = default;
    // simulation of the active passage
    virtual bool resultsCurrent() const { return false; }
    virtual bool simulating() const { return false; }
    virtual bool noonPositionsFound() const { return false; }
    struct SimulationOutcome {
        QString error, warning;
    };
    virtual SimulationOutcome simulateActive() { return {}; }
    virtual bool lastSimulationFailed() const { return false; }
    virtual std::vector<TrackPoint> trackPoints() const { return {}; }
    virtual std::vector<NoonMark> noonPositions() const { return {}; }
    // instant report
    virtual bool instantReportVisible() const { return false; }
    virtual TrackScale trackScale() const { return {}; }
    virtual void refreshInstantReport() {}
    // locations
    virtual bool locationsBrowserVisible() const { return false; }
    virtual std::vector<bool> wantedLocationClasses() const { return {}; }  // 14 entries
    virtual std::vector<LocationMark> readLocations() { return {}; }
    // windows floating over the map (the instant report), in global screen coordinates:
    // the scale bar and the labels keep out from under them
    virtual std::vector<QRect> windowsOverMap() const { return {}; }
    // first step of the render hook: the rose overlays
    virtual void drawOverlays(QPainter&, MapView&) {}
    // messages
    virtual void information(const QString&) {}
    virtual void warning(const QString&) {}
    virtual void error(const QString&) {}
    // short date and long time of a date-time value
    virtual QString dateTimeText(double dateTime) const;
    // short date of a date-time value
    virtual QString dateText(double dateTime) const;
};

struct MapColours {
    QColor activePassage{0, 255, 0}, inactivePassage{255, 255, 255}, gcLines{0, 0, 255}, scale{255, 0, 0},
        land{208, 255, 191}, water{0, 255, 255}, landOutline{128, 128, 0}, grid{192, 192, 192},
        gridText{192, 192, 192}, background{0, 0, 0}, selectedWaypoint{255, 255, 0};
    bool labelHalo = false;  // grid labels ringed with the water colour (the "MapLabelHalo" value)
    static MapColours FromSettings(const SettingsRecord& s);
};

// The 21 detail tiles: name and box (west, east, south, north).
struct DetailTile {
    const char* name;
    double west, east, south, north;
};
const std::vector<DetailTile>& DetailTiles();

// Graticule step in degrees for an altitude in nautical miles.
double GraticuleStepForAltitude(double altitudeNM);

// "%d %N" / "%d %E": whole degrees, a blank and the hemisphere letter.
QString FormatGridLabel(double degrees, bool latitude);

// One graticule label as the paint hook writes it: its text and box in map pixels.
struct GridLabel {
    QString text;
    QRectF rect;
    bool latitude = false;
    double lat = 0, lon = 0;  // the graticule point it names
};

// On the globe, labels are only written where the surface faces the viewer at least
// this much (the cosine of the angle from the view's centre, about 72 degrees: at Zoom All the
// 75-degree labels would crowd the rim).
inline constexpr double kGridLabelMinFacing = 0.3;

class MapModes : public QObject {
    Q_OBJECT
public:
    // overview may be null; workspace must outlive this object.
    MapModes(MapView* world, MapView* overview, PassageWorkspace* workspace, MapHost* host,
             QObject* parent = nullptr);
    ~MapModes() override;

    // --- start-up ---
    // Loads "Maps/TGWorld.lyr" below programFolder into both maps and creates the
    // presenters. Returns an error text (empty on success).
    QString startUp(const QString& programFolder);
    void setColours(const MapColours& colours);
    void setLocationStyles(const std::array<LocationStyle, LocationClassCount>& styles);
    PassageLayers* passageLayers() const { return passages_.get(); }
    MapHost* host() const { return host_; }
    int actualNoonPresenter() const { return actualNP_; }
    int mapPresenter() const { return mapPresenter_; }

    // --- modes ---
    bool isAdding() const { return adding_; }
    int insertBefore() const { return insertBefore_; }
    std::optional<QPointF> rubberBandEnd() const { return rubberEnd_; }  // (lat, lon)
    void addWaypoints();          // the Add Waypoints button
    void stopAddingWaypoints();   // the Stop Adding Waypoints button
    void leaveAddingMode() { stopAddingWaypoints(); }
    void insertCommand();         // Edit > Insert Waypoint

    // --- view commands ---
    void zoomIn();
    void zoomOut();
    void zoomAll();
    void zoomByKey(double factor);  // Page Up 1.25, Page Down 0.75
    void setProjection(MapProjectionKind kind);
    void setGridShown(bool on);
    bool gridShown() const { return gridShown_; }
    void setTextureShown(bool on);
    bool textureShown() const { return textureShown_; }
    void setNoonPositionsShown(bool on);
    bool noonPositionsShown() const { return noonShown_; }
    void rebuildNoonLayer();
    enum class LocationSender { Button, Selector, Other };
    void showLocations(LocationSender sender, bool reload);
    bool locationsShown() const { return locationsShown_; }
    LocationLayers& locationLayers() const { return *locations_; }

    // --- detail tiles and graticule ---
    void updateDetailLayers();
    void updateGraticuleStep();
    int loadedTileCount() const { return loadedTiles_; }
    bool tilesRemoved() const { return tilesRemoved_; }

    // The graticule labels of the current view, without the ones that would overlap
    // another label or sit near the globe's rim.
    std::vector<GridLabel> gridLabels(const QFontMetricsF& fm) const;

    // The labels of the predicted noon positions in view (their dates, right of the
    // markers), in passage order, leaving out each one that would overlap a label kept
    // before it, a marker, one of `avoid` or the map's edge. Every marker stays.
    std::vector<GridLabel> noonLabels(const QFontMetricsF& fm, const std::vector<QRectF>& avoid = {}) const;
    static QFont noonLabelFont();
    // The full date and time of the predicted noon position under `pixel`, or "".
    QString noonHintAt(QPointF pixel) const;

    // The scale bar's box in map pixels (its figures included): the lower right corner,
    // or, where a window floats over that corner, the nearest free place along the
    // bottom of the map.
    QRectF scaleBarRect(const QFontMetricsF& fm) const;
    // The parts of the map that windows floating over it hide, in map pixels.
    std::vector<QRectF> coveredAreas() const;

    // Draws the hooks into another painter (map images, tests).
    void renderHook(QPainter& p);
    void paintHook(QPainter& p);

signals:
    void addingModeChanged(bool adding);
    void projectionChanged(tsr2::MapProjectionKind kind);
    void waypointMenuRequested(const QPoint& globalPos);
    void locationMenuRequested(const QPoint& globalPos, int recordIndex);
    void readoutsCleared();  // the mouse left the globe

private:
    void OnMouseDown(const MapMouseEvent& e);
    void OnMouseUp(const MapMouseEvent& e);
    void OnMouseMove(const MapMouseEvent& e);
    void OnObjectClick(const MapObjectRef& ref);
    void OnZoomed();
    void OnWheel(int steps);
    void OverviewPaint(QPainter& p);
    void DrawPassages(QPainter& p);
    std::vector<QRectF> DrawGridLabels(QPainter& p);
    void DrawNoonLabels(QPainter& p, const std::vector<QRectF>& avoid);
    void DrawRubberBand(QPainter& p);
    void DrawScaleBar(QPainter& p);
    void ZoomCommand(double factor);
    void ApplyPresenters();
    void SetOverride(Qt::CursorShape shape);
    void ClearOverride();
    MapLayer* ActiveLayer() const;

    QPointer<MapView> world_, overview_;
    PassageWorkspace* ws_;
    MapHost* host_;
    std::unique_ptr<PassageLayers> passages_;
    int observer_ = 0;
    QString folder_;
    MapColours colours_;
    std::unique_ptr<LocationLayers> locations_;
    std::shared_ptr<const MapLayerData> worldData_;
    int mapPresenter_ = 0, overviewPresenter_ = 0, actualNP_ = 0;

    bool adding_ = false;
    int insertBefore_ = 0;
    std::optional<QPointF> rubberEnd_;
    // The grid labels of this repaint, worked out when the location labels asked to
    // keep clear of them and drawn by the paint hook.
    std::optional<std::vector<GridLabel>> gridLabelsAhead_;
    bool recentre_ = true;
    bool gridShown_ = false, textureShown_ = false, noonShown_ = false;
    bool locationsShown_ = false, locationsReload_ = false;
    bool tilesRemoved_ = true;
    int loadedTiles_ = 0;
    std::vector<QString> failedTiles_;
    QImage texture_;
    bool noonRebuilding_ = false, noonSimulationFailed_ = false;
    bool overrideCursor_ = false;
};

}  // namespace tsr2
