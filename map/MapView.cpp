// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The map widget (see MapView.h). One file of about 1,370 lines: the painting, the picking
// and the dragging of its layers share the cached projection of every layer and the
// cached land picture, which the widget keeps private.
#include "map/MapView.h"

#include "map/MapOutline.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tsr2 {

namespace {

constexpr double kDeg = M_PI / 180.0;
// altitudeValue is kMapUnitsPerDegree / (kTan50 * pixelsPerDegree), so doubling the scale halves
// the altitude value.
constexpr double kTan50 = 1.19175359259421;  // tan 50 degrees
// A point closer than this to the previous one in both x and y is dropped, which keeps long
// coastlines cheap at small scales.
constexpr double kMinStep = 0.6;             // pixels: closer points are dropped

// Layer coordinates are integer map units; dividing by kMapUnitsPerDegree gives degrees.
inline double Deg(std::int32_t units) { return units / kMapUnitsPerDegree; }

// Fast orthographic projection for many points of one view.
struct Ortho {
    // The centre's sine and cosine are computed once per view. Rot is the same rotation as the
    // spherical branch of MapViewport::Forward.
    double cx, cy, R, s0, c0, lon0;
    explicit Ortho(const MapViewport& vp)
        : cx(vp.width / 2.0), cy(vp.height / 2.0), R(vp.Radius()), s0(std::sin(vp.centreLat * kDeg)),
          c0(std::cos(vp.centreLat * kDeg)), lon0(vp.centreLon)
    {
    }
    // Unit-sphere coordinates in the view frame: x right, y up, z towards the viewer.
    void Rot(double lat, double lon, double& x, double& y, double& z) const
    {
        double phi = lat * kDeg, dl = (lon - lon0) * kDeg;
        double cp = std::cos(phi), sp = std::sin(phi), cdl = std::cos(dl);
        x = cp * std::sin(dl);
        y = c0 * sp - s0 * cp * cdl;
        z = s0 * sp + c0 * cp * cdl;
    }
    QPointF Px(double x, double y) const { return QPointF(cx + R * x, cy - R * y); }
    // The direction (x, y) is scaled out to the rim; a zero direction picks the rim's rightmost
    // point.
    QPointF Rim(double x, double y) const
    {
        double len = std::hypot(x, y);
        if (len < 1e-12) return QPointF(cx + R, cy);
        return QPointF(cx + R * x / len, cy - R * y / len);
    }
};

// Planar point-in-ring test in longitude/latitude (rings are plain there).
bool RingContains(const MapRing& r, double lon, double lat)
{
    // This is an even-odd ray cast: every ring edge crossed by the horizontal line through (lon,
    // lat) to the right of the point flips `in`.
    bool in = false;
    std::size_t n = r.size();
    // j trails i, starting at the last vertex, so the closing edge from the last vertex to the
    // first is tested too.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        double xi = Deg(r.xy[2 * i]), yi = Deg(r.xy[2 * i + 1]);
        double xj = Deg(r.xy[2 * j]), yj = Deg(r.xy[2 * j + 1]);
        // The opposite-sides test also means yi differs from yj, so the division never divides by
        // zero.
        if ((yi > lat) != (yj > lat) && lon < (xj - xi) * (lat - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

void AddRimArc(QPolygonF& out, const Ortho& o, double a0, double a1)
{
    double d = a1 - a0;
    // Rim angles come from atan2; anything else (NaN from a damaged position) is no arc.
    if (!(std::fabs(d) <= 4 * M_PI)) return;
    while (d > M_PI) d -= 2 * M_PI;
    while (d < -M_PI) d += 2 * M_PI;
    // One rim point is placed about every 3 degrees, with both ends left out because the caller
    // appends them. For example, a 90-degree arc gives 30 points at steps of 90/31 degrees.
    int steps = int(std::abs(d) / (3 * kDeg));
    for (int k = 1; k <= steps; ++k) {
        // d was brought into [-pi, pi], so the arc runs the shorter way round.
        double a = a0 + d * k / (steps + 1);
        out.append(o.Px(std::cos(a), std::sin(a)));
    }
}

}  // namespace

// ---------------------------------------------------------------------------------
// MapLayer

void MapLayer::Changed(bool base)
{
    // A layer not attached to a view only records the change.
    if (view_) view_->LayerChanged(this, base);
}
void MapLayer::setName(const QString& n) { name_ = n; }
void MapLayer::setThinsTitles(bool on)
{
    // The setters return early when nothing changes, so no repaint is requested.
    if (thinTitles_ == on) return;
    thinTitles_ = on;
    Changed(false);
}
void MapLayer::setVisible(bool v)
{
    if (visible_ == v) return;
    visible_ = v;
    // Visibility touches the cached base picture only when the layer has polygons; points are
    // painted every frame anyway.
    Changed(polygons_ != nullptr);
}
int MapLayer::addPresenter(MapPresenter p)
{
    // A number of 0 or less asks for the next free number, one above the highest in this layer.
    if (p.number <= 0) {
        int mx = 0;
        for (const auto& q : presenters_) mx = std::max(mx, q.number);
        p.number = mx + 1;
    }
    // An existing number is replaced in place instead of being added twice.
    for (auto& q : presenters_)
        if (q.number == p.number) {
            q = p;
            Changed(polygons_ != nullptr);
            return p.number;
        }
    presenters_.push_back(p);
    Changed(polygons_ != nullptr);
    return p.number;
}
MapPresenter* MapLayer::presenter(int number)
{
    for (auto& q : presenters_)
        if (q.number == number) return &q;
    return nullptr;
}
void MapLayer::setPresenterBrush(int number, const QBrush& b)
{
    if (MapPresenter* p = presenter(number)) {
        p->brush = b;
        // The point brush is not part of the base picture, so the change is not a base change.
        Changed(false);
    }
}
int MapLayer::addPoint(const MapPointObject& p)
{
    points_.push_back(p);
    Changed(false);
    return int(points_.size()) - 1;
}
void MapLayer::insertPoint(int index, const MapPointObject& p)
{
    // An out-of-range index is clamped to an end.
    index = std::clamp(index, 0, pointCount());
    points_.insert(points_.begin() + index, p);
    // The selection index is shifted so it still names the same object after the insertion.
    if (view_ && view_->selected_.layer == this && view_->selected_.index >= index) ++view_->selected_.index;
    Changed(false);
}
void MapLayer::setPointPosition(int i, double lat, double lon)
{
    // at() throws std::out_of_range on a bad index.
    auto& o = points_.at(std::size_t(i));
    o.lat = lat, o.lon = lon;
    Changed(false);
}
void MapLayer::setPointTitle(int i, const QString& t)
{
    points_.at(std::size_t(i)).title = t;
    Changed(false);
}
void MapLayer::setPointPresenter(int i, int presenter)
{
    points_.at(std::size_t(i)).presenter = presenter;
    Changed(false);
}
// A value change asks for no repaint.
void MapLayer::setPointValue(int i, double v) { points_.at(std::size_t(i)).value = v; }
void MapLayer::removePoint(int i)
{
    points_.erase(points_.begin() + i);
    // The selection follows the removal: a removed selected object is unselected, and a later one
    // moves down one index.
    if (view_ && view_->selected_.layer == this) {
        if (view_->selected_.index == i) view_->selected_ = {};
        else if (view_->selected_.index > i) --view_->selected_.index;
    }
    Changed(false);
}
void MapLayer::clearPoints()
{
    points_.clear();
    if (view_ && view_->selected_.layer == this) view_->selected_ = {};
    Changed(false);
}
int MapLayer::addPolyline(const MapPolylineObject& p)
{
    polylines_.push_back(p);
    Changed(false);
    return int(polylines_.size()) - 1;
}
void MapLayer::clearPolylines()
{
    polylines_.clear();
    Changed(false);
}
// Polygon data is shared and held as const. Setting it marks the base dirty and resets this
// layer's projection cache.
void MapLayer::setPolygons(std::shared_ptr<const MapLayerData> data)
{
    polygons_ = std::move(data);
    Changed(true);
}
void MapLayer::setPolygonPresenter(int number)
{
    polygonPresenter_ = number;
    Changed(true);
}
void MapLayer::setPolygonColours(std::vector<QColor> colours)
{
    polygonColours_ = std::move(colours);
    Changed(true);
}

// ---------------------------------------------------------------------------------
// Projected polygon cache

struct MapView::Projected {
    // This cache stays valid while vp equals the view's viewport and data is still the layer's
    // polygons.
    MapViewport vp;
    const MapLayerData* data = nullptr;
    int level = -1;
    struct Fill {
        QPolygonF poly;
        QPainterPath path;
        bool usePath = false;
        // This is the polygon's index in its level, which DrawPolygonLayer uses for per-polygon
        // colours.
        int polygon = 0;  // index in the level (for per-polygon colours)
    };
    std::vector<Fill> fills;
    std::vector<QPolygonF> strokes;
};

void MapView::ProjectPolygons(const MapLayer& layer, Projected& out) const
{
    const MapLayerData* data = layer.polygons();
    out.fills.clear();
    out.strokes.clear();
    out.vp = vp_;
    out.data = data;
    if (!data || data->levels.empty()) return;
    // The chosen level is the highest-index one whose minPixelsPerDegree the current scale meets,
    // or level 0 if none does.
    int level = 0;
    for (std::size_t i = 0; i < data->levels.size(); ++i)
        if (data->levels[i].minPixelsPerDegree <= vp_.pixelsPerDegree) level = int(i);
    out.level = level;
    const auto& polys = data->levels[std::size_t(level)].polygons;
    // Polygons whose bounding box misses the visible box are skipped before any point is
    // projected.
    const GeoBox box = vp_.VisibleBox();

    // A point within kMinStep of the previous one is dropped unless `force` is set; forced points
    // at rim crossings and ring closures keep the ends exact.
    auto addStrokePoint = [](QPolygonF& line, QPointF p, bool force) {
        if (!line.isEmpty() && !force) {
            QPointF d = p - line.back();
            if (std::abs(d.x()) < kMinStep && std::abs(d.y()) < kMinStep) return;
        }
        line.append(p);
    };
    // A run of fewer than two points is discarded, and the line is reset for the next run.
    auto flushStroke = [&](QPolygonF& line) {
        if (line.size() >= 2) out.strokes.push_back(std::move(line));
        line = QPolygonF();
    };

    if (vp_.kind == MapProjectionKind::Spherical) {
        const Ortho o(vp_);
        std::vector<double> X, Y, Z;
        for (std::size_t pi = 0; pi < polys.size(); ++pi) {
            const MapPolygon& poly = polys[pi];
            if (!box.Intersects(Deg(poly.west), Deg(poly.south), Deg(poly.east), Deg(poly.north))) continue;
            Projected::Fill fill;
            fill.polygon = int(pi);
            std::vector<QPolygonF> rings;
            for (const MapRing& ring : poly.rings) {
                std::size_t n = ring.size();
                // The buffers are reused across rings and polygons.
                X.resize(n), Y.resize(n), Z.resize(n);
                bool anyVisible = false, anyHidden = false;
                for (std::size_t i = 0; i < n; ++i) {
                    o.Rot(Deg(ring.xy[2 * i + 1]), Deg(ring.xy[2 * i]), X[i], Y[i], Z[i]);
                    (Z[i] >= 0 ? anyVisible : anyHidden) = true;
                }
                // A ring wholly on the far side gives neither fill nor stroke.
                if (!anyVisible) continue;
                QPolygonF fp;
                fp.reserve(int(n) + 16);
                QPolygonF line;
                bool lastOnRim = false;
                double lastAngle = 0;
                // pushRim appends the rim point. If the previous point was also on the rim, it
                // first adds the arc between them, so the fill follows the globe's edge.
                auto pushRim = [&](double x, double y) {
                    double a = std::atan2(y, x);
                    if (lastOnRim) AddRimArc(fp, o, lastAngle, a);
                    fp.append(o.Rim(x, y));
                    lastOnRim = true;
                    lastAngle = a;
                };
                // Start at a visible point so that the stroke runs are not split needlessly.
                std::size_t start = 0;
                while (Z[start] < 0) ++start;
                // k runs to n inclusive so the edge back into the start point is checked for a
                // horizon crossing. The pass at k == n does nothing else.
                for (std::size_t k = 0; k <= n; ++k) {
                    std::size_t i = (start + k) % n;
                    std::size_t prev = (i + n - 1) % n;
                    // cut[prev] marks the edge from prev to i as a cut: it bounds the fill but is
                    // not stroked as coastline.
                    bool coast = !ring.cut[prev];
                    bool vis = Z[i] >= 0, pvis = Z[prev] >= 0;
                    if (k > 0 && vis != pvis) {
                        // t is where z reaches 0 along the edge, by linear interpolation. The
                        // signs of the two zs differ, so the denominator is not zero.
                        double t = Z[prev] / (Z[prev] - Z[i]);
                        double hx = X[prev] + t * (X[i] - X[prev]), hy = Y[prev] + t * (Y[i] - Y[prev]);
                        // Going from visible to hidden ends the coast stroke at the rim. Going
                        // from hidden to visible starts a new stroke at the rim.
                        if (pvis) {
                            if (coast) {
                                addStrokePoint(line, o.Rim(hx, hy), true);
                                flushStroke(line);
                            }
                            pushRim(hx, hy);
                        } else {
                            pushRim(hx, hy);
                            if (coast) addStrokePoint(line, o.Rim(hx, hy), true);
                        }
                    }
                    if (k == n) break;
                    if (vis) {
                        QPointF p = o.Px(X[i], Y[i]);
                        // Thinning applies only between two projected points; the first visible
                        // point after the rim is always kept. A tiny step is still kept where the
                        // cut status changes, so cut boundaries stay exact.
                        if (!(lastOnRim) && !fp.isEmpty()) {
                            QPointF d = p - fp.back();
                            bool tiny = std::abs(d.x()) < kMinStep && std::abs(d.y()) < kMinStep;
                            if (!tiny || ring.cut[prev] != ring.cut[i]) fp.append(p);
                        } else {
                            fp.append(p);
                        }
                        lastOnRim = false;
                        // A visible coastline edge extends the stroke, seeding it with the
                        // previous point if it is empty.
                        if (k > 0 && coast && pvis) {
                            if (line.isEmpty()) line.append(o.Px(X[prev], Y[prev]));
                            addStrokePoint(line, p, false);
                        } else if (k > 0 && !coast) {
                            flushStroke(line);
                        }
                    } else {
                        // Hidden points are pushed onto the rim, so the fill hugs the edge of the
                        // globe.
                        pushRim(X[i], Y[i]);
                    }
                }
                // close the stroke run that wraps past the start point
                if (!ring.cut[(start + n - 1) % n] && Z[(start + n - 1) % n] >= 0 && !line.isEmpty())
                    addStrokePoint(line, o.Px(X[start], Y[start]), true);
                flushStroke(line);
                // Fewer than three points cannot fill.
                if (fp.size() < 3) continue;
                // The winding number about the view centre is the sum of the angle steps between
                // consecutive fill points, each brought into [-pi, pi], divided by a full turn.
                if (anyHidden) {
                    // Pushing the far side onto the rim can wind the ring once around the
                    // view centre; undo that turn unless the centre really lies inside.
                    double turn = 0;
                    QPointF c(o.cx, o.cy);
                    double a0 = std::atan2(fp[0].y() - c.y(), fp[0].x() - c.x()), ap = a0;
                    for (int i = 1; i <= fp.size(); ++i) {
                        const QPointF& q = fp[i % fp.size()];
                        double a = std::atan2(q.y() - c.y(), q.x() - c.x());
                        double d = a - ap;
                        while (d > M_PI) d -= 2 * M_PI;
                        while (d < -M_PI) d += 2 * M_PI;
                        turn += d;
                        ap = a;
                    }
                    // Rounding absorbs drift. For example, a total turn of 0.98 of 2 pi gives w =
                    // 1.
                    int w = int(std::lround(turn / (2 * M_PI)));
                    // If the ring winds around the centre but the centre's position is not inside
                    // the ring in longitude and latitude, a full rim circle is added turning the
                    // other way. Under the winding fill rule it cancels the wrongly covered disc.
                    if (w != 0 && !RingContains(ring, WrapLongitude(vp_.centreLon), vp_.centreLat)) {
                        QPolygonF circle;
                        const int steps = 180;
                        for (int k = 0; k < steps; ++k) {
                            double a = -w * 2 * M_PI * k / steps;  // against the ring's turn
                            circle.append(QPointF(o.cx + o.R * std::cos(a), o.cy + o.R * std::sin(a)));
                        }
                        rings.push_back(std::move(fp));
                        rings.push_back(std::move(circle));
                        continue;
                    }
                }
                rings.push_back(std::move(fp));
            }
            if (rings.empty()) continue;
            // A single ring is drawn as a plain polygon. Several rings, or a ring plus its
            // cancelling circle, go into one path filled with the winding rule.
            if (rings.size() == 1) {
                fill.poly = std::move(rings[0]);
            } else {
                fill.usePath = true;
                fill.path.setFillRule(Qt::WindingFill);
                for (auto& r : rings) fill.path.addPolygon(r), fill.path.closeSubpath();
            }
            out.fills.push_back(std::move(fill));
        }
        return;
    }

    // Flat projections: one copy of the polygon per turn of the globe that the view shows.
    const double left = vp_.WorldLeft(), right = vp_.WorldRight();
    for (std::size_t pi = 0; pi < polys.size(); ++pi) {
        const MapPolygon& poly = polys[pi];
        if (!box.Intersects(Deg(poly.west), Deg(poly.south), Deg(poly.east), Deg(poly.north))) continue;
        // The polygon is tried shifted by -360, 0 and +360 degrees, and each copy that reaches the
        // window within the world band is projected on its own.
        for (int k = -1; k <= 1; ++k) {
            double shift = 360.0 * k;
            double x0 = vp_.FlatX(Deg(poly.west) + shift), x1 = vp_.FlatX(Deg(poly.east) + shift);
            // This is the horizontal cull against the window, narrowed to the world band's x
            // range.
            if (x1 < std::max(0.0, left) || x0 > std::min(double(vp_.width), right)) continue;
            double y0 = vp_.FlatY(Deg(poly.north)), y1 = vp_.FlatY(Deg(poly.south));
            if (y1 < 0 || y0 > vp_.height) continue;
            Projected::Fill fill;
            fill.polygon = int(pi);
            std::vector<QPolygonF> rings;
            for (const MapRing& ring : poly.rings) {
                std::size_t n = ring.size();
                QPolygonF fp;
                fp.reserve(int(n));
                QPolygonF line;
                std::vector<QPointF> pts(n);
                for (std::size_t i = 0; i < n; ++i)
                    pts[i] = QPointF(vp_.FlatX(Deg(ring.xy[2 * i]) + shift), vp_.FlatY(Deg(ring.xy[2 * i + 1])));
                for (std::size_t i = 0; i < n; ++i) {
                    std::size_t prev = (i + n - 1) % n;
                    const QPointF& p = pts[i];
                    // Thinning applies only where the incoming and outgoing edges have the same
                    // cut status, so points where a stroke starts or stops are kept.
                    if (!fp.isEmpty() && ring.cut[prev] == ring.cut[i]) {
                        QPointF d = p - fp.back();
                        if (std::abs(d.x()) < kMinStep && std::abs(d.y()) < kMinStep) continue;
                    }
                    fp.append(p);
                }
                // Strokes follow the edges i to j, and a cut edge breaks the run. The closing edge
                // (j == 0) is forced so the ring ends exactly on its start point.
                for (std::size_t i = 0; i < n; ++i) {
                    std::size_t j = (i + 1) % n;
                    if (ring.cut[i]) {
                        flushStroke(line);
                        continue;
                    }
                    if (line.isEmpty()) line.append(pts[i]);
                    addStrokePoint(line, pts[j], j == 0);
                }
                flushStroke(line);
                if (fp.size() >= 3) rings.push_back(std::move(fp));
            }
            if (rings.empty()) continue;
            if (rings.size() == 1) {
                fill.poly = std::move(rings[0]);
            } else {
                fill.usePath = true;
                fill.path.setFillRule(Qt::WindingFill);
                for (auto& r : rings) fill.path.addPolygon(r), fill.path.closeSubpath();
            }
            out.fills.push_back(std::move(fill));
        }
    }
}

// ---------------------------------------------------------------------------------
// MapView

MapView::MapView(QWidget* parent) : QWidget(parent)
{
    // The base picture covers the whole widget, so Qt need not clear it before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // The view starts at the widget's current size, at least 1x1, with the whole globe fitted.
    vp_.width = std::max(1, width());
    vp_.height = std::max(1, height());
    vp_.pixelsPerDegree = vp_.FitPixelsPerDegree();
}

MapView::~MapView() = default;

const MapViewport& MapView::viewport() const
{
    // viewport() is const but may first bring vp_ up to the widget's size.
    SyncSize();
    return vp_;
}

// A hidden widget gets its resize event only when shown; keep the view in step anyway.
void MapView::SyncSize() const
{
    int w = std::max(1, width()), h = std::max(1, height());
    if (vp_.width == w && vp_.height == h) return;
    vp_.width = w;
    vp_.height = h;
    // Only in fit-whole mode does the scale follow a resize; otherwise the scale stays and the
    // window shows more or less of the map.
    if (fitWhole_) vp_.pixelsPerDegree = vp_.FitPixelsPerDegree();
    baseDirty_ = true;
}

void MapView::ViewChanged()
{
    // This redraws the base but keeps the projection caches. DrawPolygonLayer compares each cache
    // with the viewport and reprojects when they differ.
    baseDirty_ = true;
    update();
}

void MapView::invalidateBase()
{
    baseDirty_ = true;
    // Dropping every projection cache as well forces every layer to be reprojected.
    projCache_.clear();
    update();
}

void MapView::LayerChanged(MapLayer* layer, bool base)
{
    // Only this layer's cache entry is reset; other layers keep theirs.
    if (base) {
        baseDirty_ = true;
        for (auto& e : projCache_)
            if (e.first == layer) e.second.reset();
    }
    update();
}

void MapView::setProjection(MapProjectionKind kind)
{
    SyncSize();
    if (vp_.kind == kind) return;
    double lat = vp_.centreLat, lon = vp_.centreLon;
    double oldFit = vp_.FitPixelsPerDegree();
    vp_.kind = kind;
    vp_.centreLat = lat, vp_.centreLon = lon;
    // A Mercator centre is kept within 80 degrees north or south, the same limit setCentre uses.
    if (kind == MapProjectionKind::Mercator)
        vp_.centreLat = std::clamp(lat, -80.0, 80.0);
    if (fitWhole_) vp_.pixelsPerDegree = vp_.FitPixelsPerDegree();
    else vp_.pixelsPerDegree = std::max(vp_.pixelsPerDegree, std::min(oldFit, vp_.FitPixelsPerDegree()) / 8);
    ViewChanged();
    emit projectionChanged();
}

bool MapView::setProjectionClass(const QString& name)
{
    MapProjectionKind k;
    if (!ProjectionFromClassName(name, &k)) return false;
    setProjection(k);
    return true;
}

void MapView::setCentre(double lat, double lon)
{
    // A non-finite position is ignored.
    if (!std::isfinite(lat) || !std::isfinite(lon)) return;
    double limit = vp_.kind == MapProjectionKind::Mercator ? 80.0 : 90.0;
    vp_.centreLat = std::clamp(lat, -limit, limit);
    vp_.centreLon = WrapLongitude(lon);
    ViewChanged();
}

int MapView::altitudeValue() const
{
    SyncSize();
    // This is the inverse of setAltitudeValue's conversion, rounded to a whole number.
    return int(std::lround(kMapUnitsPerDegree / (kTan50 * vp_.pixelsPerDegree)));
}

void MapView::setPixelsPerDegree(double ppd)
{
    SyncSize();
    double fit = vp_.FitPixelsPerDegree();
    // A non-finite or non-positive scale falls back to the whole-globe fit.
    if (!std::isfinite(ppd) || ppd <= 0) ppd = fit;
    // The zoom runs from an eighth of the fit up to 200000 px/deg.
    ppd = std::clamp(ppd, fit / 8, 200000.0);
    // Fit-whole mode is on exactly when the scale equals the fit, so later resizes keep fitting
    // the globe.
    fitWhole_ = std::abs(ppd - fit) < 1e-9;
    vp_.pixelsPerDegree = ppd;
    ViewChanged();
    emit zoomed();
}

void MapView::setAltitudeValue(int value)
{
    SyncSize();
    // A value of 0 or less means the whole globe; flat projections also recentre on the equator.
    if (value <= 0) {
        fitWhole_ = true;
        if (vp_.kind != MapProjectionKind::Spherical) vp_.centreLat = 0;
        vp_.pixelsPerDegree = vp_.FitPixelsPerDegree();
        ViewChanged();
        emit zoomed();
        return;
    }
    setPixelsPerDegree(kMapUnitsPerDegree / (kTan50 * value));
}

void MapView::zoomBy(double altitudeFactor)
{
    SyncSize();
    // For example, altitude 1000 and factor 0.95 give 950. At least 1 is passed, so zooming never
    // falls into the whole-globe case.
    int v = int(std::lround(altitudeValue() * altitudeFactor));
    setAltitudeValue(std::max(1, v));
}

bool MapView::pixelToPosition(QPointF pixel, double* lat, double* lon) const
{
    SyncSize();
    return vp_.Inverse(pixel, lat, lon);
}

bool MapView::positionToPixel(double lat, double lon, QPointF* pixel) const
{
    SyncSize();
    return vp_.Forward(lat, lon, pixel);
}

bool MapView::isBoxVisible(double west, double south, double east, double north) const
{
    SyncSize();
    return vp_.VisibleBox().Intersects(west, south, east, north);
}

void MapView::setColours(const QColor& surface, const QColor& background, const QColor& graticule,
                         const QColor& selectedFill)
{
    surface_ = surface, background_ = background, graticulePen_ = graticule, selectedFill_ = selectedFill;
    ViewChanged();
}

void MapView::setGraticule(double latStep, double lonStep, int drawMode)
{
    // A non-positive step keeps the previous step.
    if (latStep > 0) gratLat_ = latStep;
    if (lonStep > 0) gratLon_ = lonStep;
    gratMode_ = drawMode;
    ViewChanged();
}

void MapView::setGraticuleDrawMode(int mode)
{
    gratMode_ = mode;
    ViewChanged();
}

void MapView::setTexture(const QImage& image)
{
    // The texture is converted to RGB32 once, so DrawTexture can copy 32-bit pixels directly.
    texture_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    ViewChanged();
}

void MapView::setMapCursor(Qt::CursorShape shape)
{
    mapCursor_ = shape;
    // This becomes the cursor restoreMapCursor returns to; setTemporaryCursor leaves it unchanged.
    setCursor(shape);
}
void MapView::restoreMapCursor() { setCursor(mapCursor_); }
void MapView::setTemporaryCursor(Qt::CursorShape shape) { setCursor(shape); }

// --- layers ---

MapLayer* MapView::addLayer(const QString& name)
{
    // The view owns its layers; the returned pointer lives until removeLayer.
    layers_.push_back(std::unique_ptr<MapLayer>(new MapLayer(this, name)));
    update();
    emit layersChanged();
    return layers_.back().get();
}

MapLayer* MapView::loadLayer(const QString& path, const QString& name)
{
    auto data = std::make_shared<MapLayerData>(ReadMapLayerFile(path.toStdString()));
    // The layer is added first, so setPolygons reaches the view and marks the base dirty.
    MapLayer* l = addLayer(name);
    l->setPolygons(std::move(data));
    return l;
}

void MapView::removeLayer(MapLayer* layer)
{
    auto it = std::find_if(layers_.begin(), layers_.end(), [&](const auto& p) { return p.get() == layer; });
    if (it == layers_.end()) return;
    if (selected_.layer == layer) selected_ = {};
    // Only layers with polygons are painted into the base picture.
    bool base = layer->polygons() != nullptr;
    // The cache entry is erased before the layer is destroyed, so no entry stays keyed by a freed
    // pointer.
    projCache_.erase(std::remove_if(projCache_.begin(), projCache_.end(),
                                    [&](const auto& e) { return e.first == layer; }),
                     projCache_.end());
    layers_.erase(it);
    if (base) baseDirty_ = true;
    update();
    emit layersChanged();
}

MapLayer* MapView::layerByName(const QString& name) const
{
    // The match ignores case, and the first match in layer order wins.
    for (const auto& l : layers_)
        if (l->name().compare(name, Qt::CaseInsensitive) == 0) return l.get();
    return nullptr;
}

int MapView::indexOfLayer(const MapLayer* layer) const
{
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].get() == layer) return int(i);
    return -1;
}

void MapView::moveLayer(MapLayer* layer, int newIndex)
{
    int i = indexOfLayer(layer);
    if (i < 0) return;
    newIndex = std::clamp(newIndex, 0, layerCount() - 1);
    if (i == newIndex) return;
    auto p = std::move(layers_[std::size_t(i)]);
    layers_.erase(layers_.begin() + i);
    layers_.insert(layers_.begin() + newIndex, std::move(p));
    // Layer order decides which polygons paint over which, so the base is redrawn.
    baseDirty_ = true;
    update();
    emit layersChanged();
}

int MapView::addPresenter(MapPresenter p)
{
    if (p.number <= 0) {
        int mx = 100;  // view presenters from 101 so they do not shadow layer presenters
        for (const auto& q : presenters_) mx = std::max(mx, q.number);
        p.number = mx + 1;
    }
    for (auto& q : presenters_)
        if (q.number == p.number) {
            q = p;
            // View presenters can serve any layer's polygons, so every cache is dropped.
            invalidateBase();
            return p.number;
        }
    presenters_.push_back(p);
    invalidateBase();
    return p.number;
}

MapPresenter* MapView::presenter(int number)
{
    for (auto& q : presenters_)
        if (q.number == number) return &q;
    return nullptr;
}

MapPresenter* MapView::presenterByName(const QString& name)
{
    for (auto& q : presenters_)
        if (q.name == name) return &q;
    return nullptr;
}

// A layer's own presenter wins over a view presenter with the same number.
const MapPresenter* MapView::findPresenter(const MapLayer* layer, int number) const
{
    if (layer)
        for (const auto& q : layer->presenters())
            if (q.number == number) return &q;
    for (const auto& q : presenters_)
        if (q.number == number) return &q;
    return nullptr;
}

double MapView::sizeInPixels(double size, MapSizeUnit unit) const
{
    // One nautical mile is one minute of arc. For example, 6 NM at 10 px/deg is 1 px.
    if (unit == MapSizeUnit::NauticalMiles) return size / 60.0 * vp_.pixelsPerDegree;
    return size;
}

// --- selection ---

MapObjectRef MapView::objectAt(QPointF pixel) const
{
    SyncSize();
    // The search runs from the top layer and the last point downward, so the object drawn on top
    // is found first.
    for (int li = layerCount() - 1; li >= 0; --li) {
        MapLayer* l = layers_[std::size_t(li)].get();
        if (!l->isVisible() || !l->isEnabled()) continue;
        for (int i = l->pointCount() - 1; i >= 0; --i) {
            const MapPointObject& o = l->point(i);
            QPointF p;
            if (!vp_.Forward(o.lat, o.lon, &p)) continue;
            const MapPresenter* pr = findPresenter(l, o.presenter);
            // The hit half-size is half the presenter size, or 4 without a presenter. Symbols are
            // clamped to 2..12, then every half-size is raised to at least 4 and given 2 px slack.
            // For example, a 4-px square gets a half box of 6.
            double h = pr ? sizeInPixels(pr->size, pr->sizeUnit) / 2 : 4;
            if (pr && pr->shape == MapPresenter::Shape::FontSymbol) h = std::clamp(h, 2.0, 12.0);
            h = std::max(h, 4.0) + 2;
            if (std::abs(p.x() - pixel.x()) <= h && std::abs(p.y() - pixel.y()) <= h) return {l, i};
        }
    }
    return {};
}

void MapView::select(const MapObjectRef& ref)
{
    selected_ = ref.isValid() ? ref : MapObjectRef{};
    update();
}

void MapView::clearSelection()
{
    selected_ = {};
    update();
}

// --- drawing ---

void MapView::drawGeoPolyline(QPainter& p, const std::vector<QPointF>& ll) const
{
    if (ll.size() < 2) return;
    if (vp_.kind == MapProjectionKind::Spherical) {
        const Ortho o(vp_);
        QPolygonF line;
        double px = 0, py = 0, pz = -1;
        for (std::size_t i = 0; i < ll.size(); ++i) {
            double x, y, z;
            o.Rot(ll[i].x(), ll[i].y(), x, y, z);
            // Where a segment crosses the horizon the crossing goes on the rim. Leaving the
            // visible side draws the piece so far and starts a new one.
            if (i > 0 && (z >= 0) != (pz >= 0)) {
                double t = pz / (pz - z);
                QPointF h = o.Rim(px + t * (x - px), py + t * (y - py));
                line.append(h);
                if (pz >= 0) {
                    p.drawPolyline(line);
                    line.clear();
                }
            }
            if (z >= 0) line.append(o.Px(x, y));
            px = x, py = y, pz = z;
        }
        if (line.size() >= 2) p.drawPolyline(line);
        return;
    }
    // Flat: unwrap the longitudes, then draw the turn(s) of the globe the line touches.
    QPolygonF line;
    double prevLon = 0;
    for (std::size_t i = 0; i < ll.size(); ++i) {
        double lon = ll[i].y();
        // The first longitude is brought within half a turn of the centre, and each later one
        // within half a turn of its predecessor, so a line over the date line stays in one piece.
        // For example, 179 then -179 becomes 179 then 181.
        if (i == 0) lon = vp_.centreLon + WrapLongitude(lon - vp_.centreLon);
        else lon = prevLon + WrapLongitude(lon - prevLon);
        prevLon = lon;
        line.append(QPointF(vp_.FlatX(lon), vp_.FlatY(ll[i].x())));
    }
    p.save();
    // Drawing is clipped to the world band and the window. Copies shifted one turn each way draw
    // the parts that run past the band's edges.
    QRectF band(vp_.WorldLeft(), 0, vp_.WorldRight() - vp_.WorldLeft(), vp_.height);
    p.setClipRect(band.intersected(QRectF(0, 0, vp_.width, vp_.height)), Qt::IntersectClip);
    QRectF bounds = line.boundingRect();
    for (int k = -1; k <= 1; ++k) {
        double dx = 360.0 * k * vp_.pixelsPerDegree;
        if (bounds.right() + dx < band.left() || bounds.left() + dx > band.right()) continue;
        p.drawPolyline(line.translated(dx, 0));
    }
    p.restore();
}

// A position no passage reader passes on (NaN, infinite, past a pole) is not drawn: the
// step counts below are whole numbers made from the angles.
static bool Drawable(double lat1, double lon1, double lat2, double lon2)
{
    // A NaN latitude fails the <= tests, so it is rejected too.
    return std::fabs(lat1) <= 90 && std::fabs(lat2) <= 90 && std::isfinite(lon1) && std::isfinite(lon2);
}

void MapView::drawGreatCircle(QPainter& p, double lat1, double lon1, double lat2, double lon2) const
{
    if (!Drawable(lat1, lon1, lat2, lon2)) return;
    double f1 = lat1 * kDeg, l1 = lon1 * kDeg, f2 = lat2 * kDeg, l2 = lon2 * kDeg;
    double a[3] = {std::cos(f1) * std::cos(l1), std::cos(f1) * std::sin(l1), std::sin(f1)};
    double b[3] = {std::cos(f2) * std::cos(l2), std::cos(f2) * std::sin(l2), std::sin(f2)};
    // The endpoints become unit vectors, and the dot product is clamped so rounding cannot take
    // acos out of range.
    double dot = std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0);
    double d = std::acos(dot);
    // Coincident endpoints draw nothing.
    if (d < 1e-12) return;
    // The arc is split into about one piece per degree. For example, 45.6 degrees gives 45 pieces.
    int pieces = std::max(1, int(d / kDeg));
    std::vector<QPointF> ll;
    ll.reserve(std::size_t(pieces) + 1);
    double sd = std::sin(d);
    for (int k = 0; k <= pieces; ++k) {
        double t = double(k) / pieces;
        double wa, wb;
        if (sd < 1e-9) wa = 1 - t, wb = t;  // antipodes: no single great circle, go straight
        else wa = std::sin((1 - t) * d) / sd, wb = std::sin(t * d) / sd;
        double v[3] = {wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2]};
        // atan2 gives latitude and longitude without needing v to be of unit length, which the
        // straight antipodal blend does not keep.
        double lat = std::atan2(v[2], std::hypot(v[0], v[1])) / kDeg;
        double lon = std::atan2(v[1], v[0]) / kDeg;
        ll.emplace_back(lat, lon);
    }
    drawGeoPolyline(p, ll);
}

void MapView::drawStraightLine(QPainter& p, double lat1, double lon1, double lat2, double lon2) const
{
    if (!Drawable(lat1, lon1, lat2, lon2)) return;
    double dl = WrapLongitude(lon2 - lon1);
    std::vector<QPointF> ll;
    if (vp_.kind == MapProjectionKind::Spherical) {
        // A line straight in latitude and longitude is curved on the globe, so it is sampled at
        // about one point per degree of the larger difference.
        int n = std::max(1, int(std::max(std::abs(lat2 - lat1), std::abs(dl))));
        for (int k = 0; k <= n; ++k) {
            double t = double(k) / n;
            ll.emplace_back(lat1 + t * (lat2 - lat1), lon1 + t * dl);
        }
    } else {
        // Two points suffice on a flat map. Writing the end as lon1 + dl makes drawGeoPolyline
        // take the short way across.
        ll = {QPointF(lat1, lon1), QPointF(lat2, lon1 + dl)};
    }
    drawGeoPolyline(p, ll);
}

void MapView::DrawTexture(QImage& target)
{
    const int W = target.width(), H = target.height();
    const int TW = texture_.width(), TH = texture_.height();
    const QRgb* tex = reinterpret_cast<const QRgb*>(texture_.constBits());
    // Rows are addressed by the stride in pixels, because scan lines may be padded.
    const int tstride = int(texture_.bytesPerLine() / 4);
    auto texAt = [&](double lat, double lon) -> QRgb {
        int tx = int((WrapLongitude(lon) + 180.0) / 360.0 * TW);
        int ty = int((90.0 - lat) / 180.0 * TH);
        tx = std::clamp(tx, 0, TW - 1), ty = std::clamp(ty, 0, TH - 1);
        return tex[ty * tstride + tx];
    };
    if (vp_.kind != MapProjectionKind::Spherical) {
        // Each column's texture x is computed once, and -1 marks columns outside the turn. On a
        // flat map latitude depends only on y, so one Inverse call per row finds the texture row.
        std::vector<int> col(std::size_t(W), -1);
        for (int x = 0; x < W; ++x) {
            double dx = (x + 0.5 - W / 2.0) / vp_.pixelsPerDegree;
            if (std::abs(dx) > 180) continue;
            double lon = WrapLongitude(vp_.centreLon + dx);
            col[std::size_t(x)] = std::clamp(int((lon + 180.0) / 360.0 * TW), 0, TW - 1);
        }
        for (int y = 0; y < H; ++y) {
            double lat, lon;
            // Rows off the map, such as those past the Mercator limit, keep what was painted
            // before.
            if (!vp_.Inverse(QPointF(W / 2.0, y + 0.5), &lat, &lon)) continue;
            int ty = std::clamp(int((90.0 - lat) / 180.0 * TH), 0, TH - 1);
            const QRgb* src = tex + ty * tstride;
            QRgb* dst = reinterpret_cast<QRgb*>(target.scanLine(y));
            for (int x = 0; x < W; ++x)
                if (col[std::size_t(x)] >= 0) dst[x] = src[col[std::size_t(x)]];
        }
        return;
    }
    // Globe: exact texture coordinates on a grid of 4-pixel cells, interpolated inside.
    const int G = 4;
    const double R = vp_.Radius(), cx = W / 2.0, cy = H / 2.0;
    // This is a grid of sample corners every 4 px. The extra two make sure the last cell in each
    // direction has its far corners.
    const int gw = W / G + 2, gh = H / G + 2;
    std::vector<float> gu(std::size_t(gw * gh)), gv(std::size_t(gw * gh));
    const double s0 = std::sin(vp_.centreLat * kDeg), c0 = std::cos(vp_.centreLat * kDeg);
    for (int j = 0; j < gh; ++j)
        for (int i = 0; i < gw; ++i) {
            double x = (i * G - cx) / R, y = (cy - j * G) / R;
            double rho = std::hypot(x, y);
            // A sample beyond the rim is moved onto it, so z is defined and edge cells interpolate
            // toward rim values.
            if (rho > 1) x /= rho, y /= rho, rho = 1;
            double z = std::sqrt(std::max(0.0, 1 - rho * rho));
            // view frame -> earth frame (rotate about x by the centre latitude)
            double ey = y * c0 + z * s0;   // north component
            double ez = -y * s0 + z * c0;  // towards the centre meridian
            double lat = std::asin(std::clamp(ey, -1.0, 1.0)) / kDeg;
            // atan2(x, ez) is the longitude offset from the centre meridian.
            double lon = vp_.centreLon + std::atan2(x, ez) / kDeg;
            gu[std::size_t(j * gw + i)] = float((WrapLongitude(lon) + 180.0) / 360.0 * TW);
            gv[std::size_t(j * gw + i)] = float((90.0 - lat) / 180.0 * TH);
        }
    for (int y = 0; y < H; ++y) {
        double dy = y + 0.5 - cy;
        // Only pixels inside the globe's disc are written.
        if (std::abs(dy) > R) continue;
        double half = std::sqrt(R * R - dy * dy);
        int x0 = std::max(0, int(std::ceil(cx - half))), x1 = std::min(W - 1, int(std::floor(cx + half)));
        QRgb* dst = reinterpret_cast<QRgb*>(target.scanLine(y));
        int j = y / G;
        float fy = float(y % G) / G;
        for (int x = x0; x <= x1; ++x) {
            int i = x / G;
            float fx = float(x % G) / G;
            std::size_t k00 = std::size_t(j * gw + i), k10 = k00 + 1, k01 = k00 + std::size_t(gw),
                        k11 = k01 + 1;
            float u00 = gu[k00], u10 = gu[k10], u01 = gu[k01], u11 = gu[k11];
            // keep the four corners on one side of the date line
            float half = TW / 2.0f;
            // Without this unwrapping, a cell spanning the date line would interpolate across the
            // whole texture width.
            if (u10 - u00 > half) u10 -= TW; else if (u00 - u10 > half) u10 += TW;
            if (u01 - u00 > half) u01 -= TW; else if (u00 - u01 > half) u01 += TW;
            if (u11 - u00 > half) u11 -= TW; else if (u00 - u11 > half) u11 += TW;
            float u = (u00 * (1 - fx) + u10 * fx) * (1 - fy) + (u01 * (1 - fx) + u11 * fx) * fy;
            float v = (gv[k00] * (1 - fx) + gv[k10] * fx) * (1 - fy) + (gv[k01] * (1 - fx) + gv[k11] * fx) * fy;
            int tx = int(u);
            // The texture x is wrapped into [0, TW), since interpolated u may lie outside it.
            tx %= TW;
            if (tx < 0) tx += TW;
            int ty = std::clamp(int(v), 0, TH - 1);
            dst[x] = tex[ty * tstride + tx];
        }
    }
    (void)texAt;
}

void MapView::DrawGraticule(QPainter& p)
{
    // Mode 0 draws no grid. DrawBase draws mode 1 under the polygons and modes 2 and up over them.
    if (gratMode_ == 0) return;
    QPen pen(graticulePen_, 1);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const GeoBox box = vp_.VisibleBox();
    // Curved grid lines are sampled about every 20 px, between 0.02 and 2 degrees apart.
    const double sample = std::clamp(20.0 / vp_.pixelsPerDegree, 0.02, 2.0);
    double west = box.east - box.west >= 360 ? -180 : box.west, east = box.east - box.west >= 360 ? 180 : box.east;
    if (vp_.kind != MapProjectionKind::Spherical) {
        double top = std::max(0.0, vp_.FlatY(vp_.kind == MapProjectionKind::Mercator ? 85.05 : 90));
        double bottom = std::min(double(vp_.height), vp_.FlatY(vp_.kind == MapProjectionKind::Mercator ? -85.05 : -90));
        double left = std::max(0.0, vp_.WorldLeft()), right = std::min(double(vp_.width), vp_.WorldRight());
        // On a flat map parallels are straight lines, and the poles are left out. For example, a
        // step of 30 gives -60, -30, 0, 30 and 60.
        for (double lat = -90 + gratLat_; lat < 90 - 1e-9; lat += gratLat_) {
            if (vp_.kind == MapProjectionKind::Mercator && std::abs(lat) > 85.05) continue;
            double y = vp_.FlatY(lat);
            if (y >= 0 && y <= vp_.height) p.drawLine(QPointF(left, y), QPointF(right, y));
        }
        for (double lon = -180; lon < 180 - 1e-9; lon += gratLon_) {
            // Each meridian is placed relative to the centre, and only those inside the world band
            // are drawn.
            double dl = WrapLongitude(lon - vp_.centreLon);
            double x = vp_.width / 2.0 + dl * vp_.pixelsPerDegree;
            if (x >= left && x <= right) p.drawLine(QPointF(x, top), QPointF(x, bottom));
        }
        return;
    }
    for (double lat = -90 + gratLat_; lat < 90 - 1e-9; lat += gratLat_) {
        if (lat < box.south || lat > box.north) continue;
        std::vector<QPointF> ll;
        // Samples run from west to east, with the last one clamped to east exactly.
        for (double lon = west;; lon += sample) {
            ll.emplace_back(lat, std::min(lon, east));
            if (lon >= east) break;
        }
        drawGeoPolyline(p, ll);
    }
    double s = std::max(box.south, -90.0), n = std::min(box.north, 90.0);
    for (double lon = -180; lon < 180 - 1e-9; lon += gratLon_) {
        if (!box.Intersects(lon, s, lon, n)) continue;
        std::vector<QPointF> ll;
        for (double lat = s;; lat += sample) {
            ll.emplace_back(std::min(lat, n), lon);
            if (lat >= n) break;
        }
        drawGeoPolyline(p, ll);
    }
}

void MapView::DrawPolygonLayer(QPainter& p, const MapLayer& layer)
{
    if (!layer.polygons()) return;
    const MapPresenter* pr = findPresenter(&layer, layer.polygonPresenter());
    QBrush brush = pr ? pr->polygonBrush : QBrush(QColor(208, 255, 191));
    QPen pen = pr ? pr->polygonPen : QPen(QColor(128, 128, 0));
    std::unique_ptr<Projected>* slot = nullptr;
    // projCache_ holds (layer, cache) pairs searched linearly; a layer without one gets an empty
    // entry.
    for (auto& e : projCache_)
        if (e.first == &layer) slot = &e.second;
    if (!slot) {
        projCache_.emplace_back(&layer, nullptr);
        slot = &projCache_.back().second;
    }
    // The layer is reprojected when there is no cache, the viewport has changed or the layer's
    // data has changed.
    if (!*slot || !((*slot)->vp == vp_) || (*slot)->data != layer.polygons()) {
        if (!*slot) *slot = std::make_unique<Projected>();
        ProjectPolygons(layer, **slot);
    }
    const Projected& pj = **slot;
    const auto& colours = layer.polygonColours();
    // Per-polygon colours index level 0's polygons, so they apply only when level 0 is drawn.
    bool perPolygon = !colours.empty() && pj.level == 0;
    // Fill without antialiasing: neighbouring chunks then meet without a hairline.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    for (const auto& f : pj.fills) {
        if (perPolygon) {
            // A polygon with no colour, or a fully transparent one, is skipped.
            if (std::size_t(f.polygon) >= colours.size() || colours[std::size_t(f.polygon)].alpha() == 0) continue;
            p.setBrush(colours[std::size_t(f.polygon)]);
        } else if (brush.style() == Qt::NoBrush) {
            // With no brush and no per-polygon colours nothing can be filled.
            break;
        }
        if (f.usePath) p.drawPath(f.path);
        else p.drawPolygon(f.poly, Qt::WindingFill);
    }
    if (pen.style() != Qt::NoPen) {
        p.setRenderHint(QPainter::Antialiasing, true);
        // A cosmetic pen keeps the coastline width in device pixels.
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        for (const auto& s : pj.strokes) p.drawPolyline(s);
    }
}

void MapView::DrawBase(QPainter& p)
{
    p.fillRect(QRect(0, 0, vp_.width, vp_.height), background_);
    // The globe's surface.
    p.setPen(Qt::NoPen);
    p.setBrush(surface_);
    p.setRenderHint(QPainter::Antialiasing, true);
    QRectF world;
    if (vp_.kind == MapProjectionKind::Spherical) {
        double R = vp_.Radius();
        p.drawEllipse(QPointF(vp_.width / 2.0, vp_.height / 2.0), R, R);
    } else {
        // MercatorY clamps to the limit, so 90 gives the top of the Mercator map.
        double top = vp_.FlatY(vp_.kind == MapProjectionKind::Mercator ? 90 : 90);
        double bottom = vp_.FlatY(-90);
        world = QRectF(QPointF(vp_.WorldLeft(), top), QPointF(vp_.WorldRight(), bottom));
        p.drawRect(world);
    }
    if (!texture_.isNull()) {
        // The painter is ended while DrawTexture writes into base_ through its scan lines, and
        // begun again afterwards.
        p.end();
        // The texture is written pixel by pixel, so in the picture's device pixels.
        const MapViewport logical = vp_;
        // The viewport is scaled to device pixels for the texture and then restored. For example,
        // at ratio 2 an 800x600 view becomes 1600x1200 at twice the scale.
        const double dpr = base_.devicePixelRatio();
        vp_.width = base_.width();
        vp_.height = base_.height();
        vp_.pixelsPerDegree *= dpr;
        DrawTexture(base_);
        vp_ = logical;
        p.begin(&base_);
    }
    if (gratMode_ == 1) {
        p.setRenderHint(QPainter::Antialiasing, true);
        DrawGraticule(p);
    }
    // On a flat map polygon copies are clipped to the world rectangle.
    if (vp_.kind != MapProjectionKind::Spherical) p.setClipRect(world);
    for (const auto& l : layers_)
        if (l->isVisible() && l->polygons()) DrawPolygonLayer(p, *l);
    p.setClipping(false);
    if (gratMode_ >= 2) {
        p.setRenderHint(QPainter::Antialiasing, true);
        DrawGraticule(p);
    }
}

void MapView::EnsureBase()
{
    // At the screen's pixel ratio: on a high-DPI screen a picture made at 1x would be
    // scaled up and blurred.
    const qreal dpr = std::max<qreal>(1.0, devicePixelRatioF());
    const QSize sz = (QSizeF(vp_.width, vp_.height) * dpr).toSize();
    // The base is rebuilt only when it is dirty or its size, pixel ratio or viewport has changed.
    if (!baseDirty_ && base_.size() == sz && base_.devicePixelRatio() == dpr && baseVp_ == vp_) return;
    QElapsedTimer t;
    t.start();
    if (base_.size() != sz) base_ = QImage(sz, QImage::Format_RGB32);
    base_.setDevicePixelRatio(dpr);
    {
        // The painter is scoped so it finishes before the time is read.
        QPainter p(&base_);
        DrawBase(p);
    }
    baseVp_ = vp_;
    baseDirty_ = false;
    lastBaseMs_ = t.nsecsElapsed() / 1e6;
}

bool MapView::PointPlace(const MapLayer& layer, const MapPointObject& o, QPointF* centre, const MapPresenter** pr,
                         double* half) const
{
    // Points whose presenter is not found are drawn with a default-constructed presenter.
    static const MapPresenter kDefault;
    QPointF c;
    if (!vp_.Forward(o.lat, o.lon, &c)) return false;
    // Points well outside the window are not placed: up to 200 px to the left and 50 px on the
    // other sides are accepted.
    if (c.x() < -200 || c.y() < -50 || c.x() > vp_.width + 50 || c.y() > vp_.height + 50) return false;
    const MapPresenter* found = findPresenter(&layer, o.presenter);
    if (!found) found = &kDefault;
    const double size = sizeInPixels(found->size, found->sizeUnit);
    double h = size / 2;
    if (found->shape == MapPresenter::Shape::FontSymbol)
        // Symbols are text: kept between 4 and 24 pixels at any zoom.
        h = found->symbol == 0 || found->symbol == U' ' ? 0 : std::clamp(size, 4.0, 24.0) / 2;
    *centre = c;
    *pr = found;
    *half = h;
    return true;
}

QPointF MapView::TitleTopLeft(const MapPresenter& pr, QPointF c, double h, double tw, double tH)
{
    // The gap is 2 px plus the presenter's offset, never negative.
    const double gap = std::max(0.0, 2.0 + pr.titleOffset);
    switch (pr.titleAlign) {
    // For example, centre (100, 50), half 5, gap 2 and width 40 give a top-left of (80, 57).
    case MapPresenter::TitleAlign::Below: return QPointF(c.x() - tw / 2, c.y() + h + gap);
    case MapPresenter::TitleAlign::Above: return QPointF(c.x() - tw / 2, c.y() - h - gap - tH);
    case MapPresenter::TitleAlign::Left: return QPointF(c.x() - h - gap - tw, c.y() - tH / 2);
    case MapPresenter::TitleAlign::Centre: return QPointF(c.x() - tw / 2, c.y() - tH / 2);
    default: return QPointF(c.x() + h + gap, c.y() - tH / 2);
    }
}

bool MapView::TitleFont(const MapPresenter& pr, QFont* font) const
{
    // A non-positive title size means 11 px.
    double th = pr.titleSize <= 0 ? 11 : sizeInPixels(pr.titleSize, pr.titleUnit);
    th = std::min(th, 15.0);  // text height kept between 0 and 15 pixels
    // Titles under 4 px are not drawn at all.
    if (th < 4) return false;
    *font = pr.titleFont;
    font->setPixelSize(std::max(1, int(th)));
    return true;
}

bool MapView::TitleBox(const MapPresenter& pr, QPointF c, double h, const QString& title, QFont* font, QRectF* box,
                       double* ascent) const
{
    if (title.isEmpty() || !TitleFont(pr, font)) return false;
    const QFontMetricsF fm(*font);
    const double tw = fm.horizontalAdvance(title), tH = fm.height();
    *box = QRectF(TitleTopLeft(pr, c, h, tw, tH), QSizeF(tw, tH));
    *ascent = fm.ascent();
    return true;
}

void MapView::DrawSymbol(QPainter& p, const MapPresenter& pr, QPointF c, double h, bool selected)
{
    switch (pr.shape) {
    case MapPresenter::Shape::FontSymbol: {
        // h is 0 for an empty or blank symbol, which draws nothing.
        if (h == 0) break;
        const double px = 2 * h;
        QFont f(pr.symbolFont.isEmpty() ? QStringLiteral("Symbola") : pr.symbolFont);
        f.setPixelSize(std::max(1, int(px)));
        p.setFont(f);
        p.setPen(selected ? QColor(Qt::red) : pr.symbolColour);
        char32_t ch = pr.symbol;
        // The glyph is centred in a square twice the symbol size, so its overhang is not clipped.
        p.drawText(QRectF(c.x() - px, c.y() - px, 2 * px, 2 * px), Qt::AlignCenter, QString::fromUcs4(&ch, 1));
        break;
    }
    case MapPresenter::Shape::Square:
    case MapPresenter::Shape::Circle: {
        const double size = sizeInPixels(pr.size, pr.sizeUnit);
        QPen pen = selected ? QPen(Qt::red, 2) : pr.pen;
        QRectF r(c.x() - h, c.y() - h, size, size);
        if (pr.outline.isValid()) {
            // A wider stroke of the rim colour under the border leaves a ring either side of it.
            p.setPen(QPen(pr.outline, pen.widthF() + 4));
            p.setBrush(Qt::NoBrush);
            if (pr.shape == MapPresenter::Shape::Square) p.drawRect(r);
            else p.drawEllipse(r);
        }
        p.setPen(pen);
        p.setBrush(selected ? QBrush(selectedFill_) : pr.brush);
        if (pr.shape == MapPresenter::Shape::Square) p.drawRect(r);
        else p.drawEllipse(r);
        break;
    }
    }
}

void MapView::DrawTitle(QPainter& p, const MapPresenter& pr, const QString& title, const QFont& font,
                        const QRectF& box, double ascent)
{
    p.setFont(font);
    p.setPen(pr.titleColour);
    if (pr.outline.isValid())
        DrawOutlinedText(p, QPointF(box.left(), box.top() + ascent), title, pr.outline);
    else
        p.drawText(QRectF(box.topLeft(), QSizeF(box.width() + 2, box.height())), Qt::AlignLeft | Qt::AlignVCenter,
                   title);
}

void MapView::DrawPoint(QPainter& p, const MapLayer& layer, const MapPointObject& o, bool selected)
{
    QPointF c;
    const MapPresenter* pr = nullptr;
    double h = 0;
    if (!PointPlace(layer, o, &c, &pr, &h)) return;
    DrawSymbol(p, *pr, c, h, selected);
    QFont tf;
    QRectF box;
    double ascent = 0;
    if (TitleBox(*pr, c, h, o.title, &tf, &box, &ascent)) DrawTitle(p, *pr, o.title, tf, box, ascent);
}

void MapView::DrawPlacedPoint(QPainter& p, const MapPointObject& o, const PointGeometry& g, bool selected)
{
    if (!g.seen) return;
    DrawSymbol(p, *g.presenter, g.centre, g.half, selected);
    if (g.titled) DrawTitle(p, *g.presenter, o.title, g.titleFont, g.titleBox, g.ascent);
}

void MapView::DrawPoints(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Titles are placed before any point is drawn, because placement needs every candidate at
    // once.
    PlaceTitles();
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        const auto& l = layers_[li];
        if (!l->isVisible()) continue;
        for (int i = 0; i < l->polylineCount(); ++i) {
            const auto& pl = l->polyline(i);
            p.setPen(pl.pen);
            for (std::size_t k = 1; k < pl.points.size(); ++k) {
                const QPointF& a = pl.points[k - 1];
                const QPointF& b = pl.points[k];
                // Polyline points hold longitude as x and latitude as y, hence the swapped
                // arguments.
                if (pl.greatCircle) drawGreatCircle(p, a.y(), a.x(), b.y(), b.x());
                else drawStraightLine(p, a.y(), a.x(), b.y(), b.x());
            }
        }
        const std::vector<PointGeometry>& placed = placed_[li];
        for (int i = 0; i < l->pointCount(); ++i) {
            const bool selected = selected_.layer == l.get() && selected_.index == i;
            // Layers that do not thin titles have an empty placed_ entry and go through DrawPoint,
            // which draws every title.
            if (placed.empty()) DrawPoint(p, *l, l->point(i), selected);
            else DrawPlacedPoint(p, l->point(i), placed[std::size_t(i)], selected);
        }
    }
}

void MapView::RenderAll(QPainter& p)
{
    SyncSize();
    if (beforeRender_) beforeRender_();
    EnsureBase();
    // The drawing order is base, render hook, points, paint hook, then drawings. Each hook runs
    // inside save/restore, so its painter state does not leak into the next.
    p.drawImage(0, 0, base_);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (renderHook_) {
        p.save();
        renderHook_(p);
        p.restore();
    }
    DrawPoints(p);
    if (paintHook_) {
        p.save();
        paintHook_(p);
        p.restore();
    }
    for (MapDrawing* d : drawings_) {
        p.save();
        d->draw(p, *this);
        p.restore();
    }
}

void MapView::addDrawing(MapDrawing* drawing)
{
    // A drawing is added only once. The view stores a plain pointer to it.
    if (drawing && std::find(drawings_.begin(), drawings_.end(), drawing) == drawings_.end())
        drawings_.push_back(drawing);
    update();
}

void MapView::removeDrawing(MapDrawing* drawing)
{
    drawings_.erase(std::remove(drawings_.begin(), drawings_.end(), drawing), drawings_.end());
    update();
}

void MapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    RenderAll(p);
}

QImage MapView::renderToImage()
{
    SyncSize();
    // renderToImage paints the same layers as a repaint, into an image the size of the view.
    QImage img(QSize(vp_.width, vp_.height), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    RenderAll(p);
    return img;
}

void MapView::resizeEvent(QResizeEvent*)
{
    SyncSize();
    ViewChanged();
}

// --- mouse ---

MapMouseEvent MapView::MakeEvent(QMouseEvent* e) const
{
    MapMouseEvent m;
    m.pixel = e->position().toPoint();
    m.onGlobe = vp_.Inverse(e->position(), &m.lat, &m.lon);
    m.button = e->button();
    m.buttons = e->buttons();
    m.modifiers = e->modifiers();
    return m;
}

void MapView::mousePressEvent(QMouseEvent* e)
{
    // When not interactive, mouse events are ignored entirely.
    if (!interactive_) return;
    MapMouseEvent m = MakeEvent(e);
    MapObjectRef ref = objectAt(e->position());
    // A click on an object selects it, reports it and starts no drag.
    if (ref.isValid()) select(ref);
    emit mouseDown(m);
    if (ref.isValid()) {
        emit objectClicked(ref);
        return;
    }
    dragStart_ = dragLast_ = m.pixel;
    dragStartPpd_ = vp_.pixelsPerDegree;
    // A left drag pans unless Ctrl is held or left-button panning is off; a right drag zooms.
    if (e->button() == Qt::LeftButton && panWithLeft_ && !(e->modifiers() & Qt::ControlModifier))
        drag_ = Drag::Pan;
    else if (e->button() == Qt::RightButton)
        drag_ = Drag::Zoom;
}

void MapView::mouseMoveEvent(QMouseEvent* e)
{
    if (!interactive_) return;
    QPoint pos = e->position().toPoint();
    if (drag_ == Drag::Pan && (e->buttons() & Qt::LeftButton)) {
        QPoint d = pos - dragLast_;
        dragLast_ = pos;
        if (!d.isNull()) {
            double ppd = vp_.pixelsPerDegree;
            double lat = vp_.centreLat, lon = vp_.centreLon;
            // The drag is turned into degrees. On the globe the longitude change is divided by
            // cos(latitude), floored at 0.2 near the poles. For example, at 60 degrees, 10 px at 5
            // px/deg moves the centre 4 degrees in longitude.
            if (vp_.kind == MapProjectionKind::Spherical) {
                lat += d.y() / ppd;
                lon -= d.x() / (ppd * std::max(0.2, std::cos(vp_.centreLat * kDeg)));
            } else if (vp_.kind == MapProjectionKind::Mercator) {
                // In Mercator a vertical drag moves the centre by Mercator y, so the map follows
                // the pointer at any latitude.
                lat = InverseMercatorY(MercatorY(lat) + d.y() / ppd);
                lon -= d.x() / ppd;
            } else {
                lat += d.y() / ppd;
                lon -= d.x() / ppd;
            }
            // Panning leaves fit-whole mode, so a later resize keeps the scale.
            fitWhole_ = false;
            setCentre(lat, lon);
            emit panned();
        }
    } else if (drag_ == Drag::Zoom && (e->buttons() & Qt::RightButton)) {
        int dy = pos.y() - dragStart_.y();
        // There is a 3 px dead zone before a right drag zooms.
        if (std::abs(dy) > 3) {
            // The zoom is measured from the press point and is exponential. Each 150 px upward
            // multiplies the press-time scale by e (about 2.72), and downward divides it.
            double ppd = dragStartPpd_ * std::exp(-dy / 150.0);
            if (std::abs(ppd - vp_.pixelsPerDegree) > 1e-9) setPixelsPerDegree(ppd);
        }
    }
    emit mouseMove(MakeEvent(e));
}

void MapView::mouseReleaseEvent(QMouseEvent* e)
{
    if (!interactive_) return;
    drag_ = Drag::None;
    emit mouseUp(MakeEvent(e));
}

void MapView::wheelEvent(QWheelEvent* e)
{
    if (!interactive_) return;
    int steps = e->angleDelta().y() / 120;
    // A touchpad delta smaller than a full notch still counts as one step in its direction.
    if (steps == 0) steps = e->angleDelta().y() > 0 ? 1 : (e->angleDelta().y() < 0 ? -1 : 0);
    if (steps == 0) return;
    emit wheelTurned(steps);
    // Each notch away from the user multiplies the altitude by 0.95 (zoom in), and each notch
    // toward the user by 1.05. For example, two notches in give 0.9025.
    if (defaultWheelZoom_) zoomBy(std::pow(steps > 0 ? 0.95 : 1.05, std::abs(steps)));
    e->accept();
}

}  // namespace tsr2
