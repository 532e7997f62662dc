// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// tsr2::MapView: the program's map widget (world map and overview globe).
//
// Public API in short (positions in decimal degrees, north and east positive):
//
//  View
//   setProjection(kind) / projection() / projectionClassName()  "TSphericalPrj", "TMercatorPrj",
//       "TCartesianPrj"; setProjectionClass(name). Changing the projection keeps the centre.
//   setCentre(lat, lon), centreLatitude(), centreLongitude(): the centre of the view (the
//       globe's rotation in the spherical projection, the central meridian otherwise).
//   altitudeValue() / setAltitudeValue(v): the zoom as 1 / (tan 50 deg x pixels per map unit),
//       rounded; 0 fits the whole globe. altitudeNM() = altitudeValue() / 90000.
//   pixelsPerDegree() / setPixelsPerDegree(); zoomBy(factor) multiplies the altitude value.
//   viewport(): the current MapViewport (projection maths, visible box).
//   pixelToPosition(pixel, &lat, &lon) -> on-globe flag; positionToPixel(lat, lon, &pixel)
//       -> visible flag. isBoxVisible(west, south, east, north).
//   setColours(surface, background, graticule, selectedFill); setGraticule(latStep, lonStep,
//       drawMode: 0 none, 1 under the land, 2 over the land); setTexture(image or null).
//   setInteractive(bool): mouse and wheel; setPanWithLeftButton(bool) (off while adding waypoints).
//   setMapCursor(shape) / restoreMapCursor() / setTemporaryCursor(shape).
//   renderToImage(): the whole map as drawn on screen (hooks included) at the widget's size.
//
//  Layers (drawn in list order, the last on top; polygon layers below all point objects)
//   addLayer(name) -> MapLayer*; loadLayer(path, name) -> MapLayer* (throws MapLayerError);
//   removeLayer(layer); layerCount(), layerAt(i), layerByName(name), indexOfLayer(layer);
//   moveLayer(layer, newIndex).
//   MapLayer: name, visible, enabled (selectable), animated; its own presenters (addPresenter);
//   point objects (addPoint / insertPoint / setPointPosition / setPointTitle / setPointPresenter
//   / removePoint / clearPoints, point(i), pointCount()), polylines, polygon data with a
//   polygon presenter and optional per-polygon fill colours (thematic shading).
//   Presenters (MapPresenter): point (circle, square, font symbol; size in pixels or nautical
//   miles; pen, brush; title font, colour, alignment, offset) or polygon (pen, brush).
//   View-wide presenters: addPresenter(p) -> number; presenter numbers are looked up first in
//   the object's layer, then in the view.
//   Point objects carry title, presenter number, integer tag and a number value.
//
//  Selection and hit testing
//   objectAt(pixel) -> MapObjectRef {layer, index} (enabled, visible layers, topmost first);
//   select(ref), clearSelection(), selected(). Selected points: red outline, selected fill.
//
//  Drawing helpers for hooks (use the painter handed to the hook)
//   drawGreatCircle(painter, lat1, lon1, lat2, lon2): one straight piece per whole degree of
//       arc (a single piece under one degree); drawStraightLine(...): straight in lat/lon.
//
//  Hooks (one each; set to {} to remove)
//   setBeforeRenderHook(fn()): runs at every repaint before anything is drawn; may change layers.
//   setRenderHook(fn(QPainter&)): after the land, texture and graticule, before point objects.
//   setPaintHook(fn(QPainter&)): after everything.
//
//  Drawing units (addDrawing / removeDrawing): small painters of their own, drawn after the
//   paint hook in the order they were added (e.g. the optimiser's population). The view
//   does not own them; a unit removes itself before it goes.
//
//  Signals
//   mouseDown / mouseMove / mouseUp (MapMouseEvent: pixel, lat, lon, onGlobe, buttons,
//   modifiers); objectClicked(MapObjectRef) on a press over an object (after mouseDown);
//   wheelTurned(steps) (positive = away from the user); zoomed(); panned(); projectionChanged();
//   layersChanged().
//   With defaultWheelZoom (true unless switched off) the view zooms itself on the wheel
//   (altitude x 0.95 up, x 1.05 down) and emits zoomed().
//
// Map units (1/5,400,000 degree) are the layer files' unit: see map/MapLayerFile.h.
#pragma once

#include "map/MapLayerFile.h"
#include "map/MapProjection.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPolygonF>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace tsr2 {

class MapView;

// Something drawn over the map by a unit of its own (see MapView::addDrawing).
class MapDrawing {
public:
    virtual ~MapDrawing() = default;
    virtual void draw(QPainter& painter, const MapView& view) = 0;
};

enum class MapSizeUnit { Pixels, NauticalMiles };

struct MapPresenter {
    enum class Kind { Point, Polygon };
    enum class Shape { Circle, Square, FontSymbol };
    enum class TitleAlign { Right, Below, Above, Left, Centre };

    int number = 0;  // set by addPresenter when 0
    QString name;
    Kind kind = Kind::Point;
    // points
    Shape shape = Shape::Circle;
    double size = 8;
    MapSizeUnit sizeUnit = MapSizeUnit::Pixels;
    QPen pen{Qt::black};
    QBrush brush{Qt::black};
    QString symbolFont;      // FontSymbol: the family (see WingdingsToUnicode in MapSymbols.h)
    char32_t symbol = 0;     // FontSymbol: the Unicode character
    QColor symbolColour = Qt::black;
    QFont titleFont;         // point size ignored: titleSize/titleUnit give the height
    double titleSize = 8;    // 0 = the default small size
    MapSizeUnit titleUnit = MapSizeUnit::Pixels;
    QColor titleColour = Qt::black;
    TitleAlign titleAlign = TitleAlign::Right;
    int titleOffset = 0;     // pixels, away from the symbol (negative moves towards it)
    QColor outline;          // a rim around the shape and the title's glyphs (invalid: none)
    // polygons
    QPen polygonPen{Qt::NoPen};
    QBrush polygonBrush{Qt::NoBrush};
};

struct MapPointObject {
    double lat = 0, lon = 0;
    QString title;
    int presenter = 0;
    int tag = 0;
    double value = 0;
    double titleRank = 0;  // in a layer that thins its titles: the higher rank keeps its title
};

struct MapPolylineObject {
    std::vector<QPointF> points;  // (lon, lat)
    QPen pen;
    bool greatCircle = true;
    int tag = 0;
};

class MapLayer {
public:
    const QString& name() const { return name_; }
    void setName(const QString& n);
    bool isVisible() const { return visible_; }
    void setVisible(bool v);
    bool isEnabled() const { return enabled_; }  // selectable
    void setEnabled(bool e) { enabled_ = e; }
    bool isAnimated() const { return animated_; }
    void setAnimated(bool a) { animated_ = a; }
    // Titles that would cover another title (of any thinning layer, by rank) or a
    // reserved area of the view are left out; the symbols are all drawn.
    bool thinsTitles() const { return thinTitles_; }
    void setThinsTitles(bool on);

    // Layer presenters; returns the presenter's number (given or next free).
    int addPresenter(MapPresenter p);
    MapPresenter* presenter(int number);
    const std::vector<MapPresenter>& presenters() const { return presenters_; }
    void setPresenterBrush(int number, const QBrush& b);  // e.g. active/inactive passage fill

    // Point objects.
    int pointCount() const { return int(points_.size()); }
    const MapPointObject& point(int i) const { return points_.at(std::size_t(i)); }
    int addPoint(const MapPointObject& p);
    void insertPoint(int index, const MapPointObject& p);
    void setPointPosition(int i, double lat, double lon);
    void setPointTitle(int i, const QString& t);
    void setPointPresenter(int i, int presenter);
    void setPointValue(int i, double v);
    void removePoint(int i);
    void clearPoints();

    // Polylines.
    int polylineCount() const { return int(polylines_.size()); }
    const MapPolylineObject& polyline(int i) const { return polylines_.at(std::size_t(i)); }
    int addPolyline(const MapPolylineObject& p);
    void clearPolylines();

    // Polygons (from a layer file).
    const MapLayerData* polygons() const { return polygons_.get(); }
    void setPolygons(std::shared_ptr<const MapLayerData> data);
    int polygonPresenter() const { return polygonPresenter_; }
    void setPolygonPresenter(int number);
    // Per-polygon fill of the first level (thematic shading); a colour with alpha 0 is not painted.
    void setPolygonColours(std::vector<QColor> colours);
    const std::vector<QColor>& polygonColours() const { return polygonColours_; }

    MapView* view() const { return view_; }

private:
    friend class MapView;
    explicit MapLayer(MapView* v, QString name) : view_(v), name_(std::move(name)) {}
    void Changed(bool base);

    MapView* view_;
    QString name_;
    bool visible_ = true, enabled_ = true, animated_ = false, thinTitles_ = false;
    std::vector<MapPresenter> presenters_;
    std::vector<MapPointObject> points_;
    std::vector<MapPolylineObject> polylines_;
    std::shared_ptr<const MapLayerData> polygons_;
    int polygonPresenter_ = 0;
    std::vector<QColor> polygonColours_;
};

struct MapObjectRef {
    MapLayer* layer = nullptr;
    int index = -1;
    bool isValid() const { return layer && index >= 0 && index < layer->pointCount(); }
    const MapPointObject* object() const { return isValid() ? &layer->point(index) : nullptr; }
    bool operator==(const MapObjectRef&) const = default;
};

struct MapMouseEvent {
    QPoint pixel;
    double lat = 0, lon = 0;
    bool onGlobe = false;
    Qt::MouseButton button = Qt::NoButton;  // the button pressed or released
    Qt::MouseButtons buttons;               // held during the event
    Qt::KeyboardModifiers modifiers;
};

class MapView : public QWidget {
    Q_OBJECT
public:
    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;

    // --- view ---
    MapProjectionKind projection() const { return vp_.kind; }
    void setProjection(MapProjectionKind kind);
    QString projectionClassName() const { return ProjectionClassName(vp_.kind); }
    bool setProjectionClass(const QString& name);
    void setCentre(double lat, double lon);
    double centreLatitude() const { return vp_.centreLat; }
    double centreLongitude() const { return vp_.centreLon; }
    int altitudeValue() const;
    void setAltitudeValue(int value);
    double altitudeNM() const { return altitudeValue() / 90000.0; }
    double pixelsPerDegree() const { return vp_.pixelsPerDegree; }
    void setPixelsPerDegree(double ppd);
    void zoomBy(double altitudeFactor);
    bool isWholeGlobe() const { return fitWhole_; }
    const MapViewport& viewport() const;

    bool pixelToPosition(QPointF pixel, double* lat, double* lon) const;
    bool positionToPixel(double lat, double lon, QPointF* pixel) const;
    bool isBoxVisible(double west, double south, double east, double north) const;

    void setColours(const QColor& surface, const QColor& background, const QColor& graticule,
                    const QColor& selectedFill);
    QColor surfaceColour() const { return surface_; }
    QColor graticuleColour() const { return graticulePen_; }
    void setGraticule(double latStep, double lonStep, int drawMode);
    double graticuleLatStep() const { return gratLat_; }
    double graticuleLonStep() const { return gratLon_; }
    int graticuleDrawMode() const { return gratMode_; }
    void setGraticuleDrawMode(int mode);
    void setTexture(const QImage& image);  // null image: none
    bool hasTexture() const { return !texture_.isNull(); }

    void setInteractive(bool on) { interactive_ = on; }
    bool isInteractive() const { return interactive_; }
    void setPanWithLeftButton(bool on) { panWithLeft_ = on; }
    void setDefaultWheelZoom(bool on) { defaultWheelZoom_ = on; }
    void setMapCursor(Qt::CursorShape shape);
    Qt::CursorShape mapCursor() const { return mapCursor_; }
    void restoreMapCursor();
    void setTemporaryCursor(Qt::CursorShape shape);

    QImage renderToImage();
    // Draws the whole map as on screen into any painter (vector output, e.g. SVG).
    void renderTo(QPainter& painter) { RenderAll(painter); }

    // --- layers and presenters ---
    MapLayer* addLayer(const QString& name);
    MapLayer* loadLayer(const QString& path, const QString& name);  // throws MapLayerError
    void removeLayer(MapLayer* layer);
    int layerCount() const { return int(layers_.size()); }
    MapLayer* layerAt(int i) const { return layers_.at(std::size_t(i)).get(); }
    MapLayer* layerByName(const QString& name) const;
    int indexOfLayer(const MapLayer* layer) const;
    void moveLayer(MapLayer* layer, int newIndex);
    int addPresenter(MapPresenter p);
    MapPresenter* presenter(int number);
    MapPresenter* presenterByName(const QString& name);
    const MapPresenter* findPresenter(const MapLayer* layer, int number) const;

    // --- selection ---
    MapObjectRef objectAt(QPointF pixel) const;
    void select(const MapObjectRef& ref);
    void clearSelection();
    MapObjectRef selected() const { return selected_.isValid() ? selected_ : MapObjectRef{}; }

    // --- drawing helpers for hooks ---
    void drawGreatCircle(QPainter& p, double lat1, double lon1, double lat2, double lon2) const;
    void drawStraightLine(QPainter& p, double lat1, double lon1, double lat2, double lon2) const;
    // Draws a path of positions (lat, lon) already densified, splitting at the horizon and the
    // world's edge.
    void drawGeoPolyline(QPainter& p, const std::vector<QPointF>& latLon) const;

    // --- hooks ---
    void setBeforeRenderHook(std::function<void()> fn) { beforeRender_ = std::move(fn); }
    void setRenderHook(std::function<void(QPainter&)> fn) { renderHook_ = std::move(fn); }
    void setPaintHook(std::function<void(QPainter&)> fn) { paintHook_ = std::move(fn); }

    // --- titles ---
    // Areas that titles of thinning layers keep clear of (asked at every repaint).
    void setReservedTitleAreas(std::function<std::vector<QRectF>()> fn) { reservedTitles_ = std::move(fn); }
    struct PlacedTitle {
        const MapLayer* layer;
        int index;
        QRectF rect;  // the text without its leading blanks
    };
    // The titles of thinning layers drawn by the last repaint.
    const std::vector<PlacedTitle>& placedTitles() const { return placedTitles_; }

    // --- drawing units ---
    void addDrawing(MapDrawing* drawing);
    void removeDrawing(MapDrawing* drawing);

    // Pixels drawn for a size given in a presenter unit at the current scale.
    double sizeInPixels(double size, MapSizeUnit unit) const;

    // Timing figures of the last base redraw (for the benchmarks).
    double lastBaseMilliseconds() const { return lastBaseMs_; }
    // Forces the cached land, texture and graticule picture to be drawn again.
    void invalidateBase();

signals:
    void mouseDown(const tsr2::MapMouseEvent& e);
    void mouseMove(const tsr2::MapMouseEvent& e);
    void mouseUp(const tsr2::MapMouseEvent& e);
    void objectClicked(const tsr2::MapObjectRef& ref);
    void wheelTurned(int steps);
    void zoomed();
    void panned();
    void projectionChanged();
    void layersChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    friend class MapLayer;
    struct Projected;
    void LayerChanged(MapLayer* layer, bool base);
    void ViewChanged();
    void RenderAll(QPainter& p);
    void EnsureBase();
    void DrawBase(QPainter& p);
    void DrawPolygonLayer(QPainter& p, const MapLayer& layer);
    void DrawTexture(QImage& target);
    void DrawGraticule(QPainter& p);
    // A point as a repaint places it: where, with which presenter, and its title's box.
    struct PointGeometry {
        bool seen = false;  // on the view
        bool titled = false;  // its title is drawn
        QPointF centre;
        double half = 0;  // of the symbol
        const MapPresenter* presenter = nullptr;
        QRectF titleBox;  // leading blanks included
        double ascent = 0;
        QFont titleFont;
    };
    void DrawPoints(QPainter& p);
    void DrawPoint(QPainter& p, const MapLayer& layer, const MapPointObject& o, bool selected);
    void DrawPlacedPoint(QPainter& p, const MapPointObject& o, const PointGeometry& g, bool selected);
    void DrawSymbol(QPainter& p, const MapPresenter& pr, QPointF centre, double half, bool selected);
    void DrawTitle(QPainter& p, const MapPresenter& pr, const QString& title, const QFont& font, const QRectF& box,
                   double ascent);
    // Where a point is drawn: its centre and presenter, and the half size of its symbol.
    bool PointPlace(const MapLayer& layer, const MapPointObject& o, QPointF* centre, const MapPresenter** pr,
                    double* half) const;
    // The title's font (false when too small to draw), where a title of a given size
    // starts, and its box.
    bool TitleFont(const MapPresenter& pr, QFont* font) const;
    static QPointF TitleTopLeft(const MapPresenter& pr, QPointF centre, double half, double width, double height);
    bool TitleBox(const MapPresenter& pr, QPointF centre, double half, const QString& title, QFont* font,
                  QRectF* box, double* ascent) const;
    // Places the points of the thinning layers and chooses which titles are drawn
    // (placed_, placedTitles_).
    void PlaceTitles();
    MapMouseEvent MakeEvent(QMouseEvent* e) const;
    void ProjectPolygons(const MapLayer& layer, Projected& out) const;

    void SyncSize() const;

    mutable MapViewport vp_;
    mutable bool fitWhole_ = true;
    std::vector<std::unique_ptr<MapLayer>> layers_;
    std::vector<MapPresenter> presenters_;
    MapObjectRef selected_;
    QColor surface_{0, 255, 255}, background_{Qt::black}, graticulePen_{192, 192, 192},
        selectedFill_{255, 255, 0};
    double gratLat_ = 15, gratLon_ = 15;
    int gratMode_ = 0;
    QImage texture_;
    bool interactive_ = true, panWithLeft_ = true, defaultWheelZoom_ = true;
    Qt::CursorShape mapCursor_ = Qt::ArrowCursor;

    std::function<void()> beforeRender_;
    std::function<void(QPainter&)> renderHook_, paintHook_;
    std::function<std::vector<QRectF>()> reservedTitles_;
    std::vector<PlacedTitle> placedTitles_;
    std::vector<std::vector<PointGeometry>> placed_;  // per layer; empty for a layer drawn as is
    std::vector<MapDrawing*> drawings_;

    // backing store
    QImage base_;
    mutable bool baseDirty_ = true;
    MapViewport baseVp_;
    std::vector<std::pair<const MapLayer*, std::unique_ptr<Projected>>> projCache_;
    double lastBaseMs_ = 0;

    // mouse state
    enum class Drag { None, Pan, Zoom } drag_ = Drag::None;
    QPoint dragStart_, dragLast_;
    double dragStartPpd_ = 0;
};

}  // namespace tsr2
