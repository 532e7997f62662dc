// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/MapNavigation.h"

#include "passage/PassageRecords.h"

#include <QEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tsr2 {

namespace {
constexpr double kDeg = M_PI / 180.0;
constexpr double kMaxPixelsPerDegree = 200000.0;  // MapView's own upper limit

double ClampPixelsPerDegree(const MapViewport& vp, double ppd)
{
    double fit = vp.FitPixelsPerDegree();
    if (!std::isfinite(ppd) || ppd <= 0) return fit;
    return std::clamp(ppd, fit / 8, kMaxPixelsPerDegree);
}

// The globe's centre that puts (lat, lon) at the view-frame direction (x, y) (units of
// the radius, y up). False when no centre latitude in range can do it.
bool SphericalCentreFor(double lat, double lon, double x, double y, double oldCentreLat,
                        double* centreLat, double* centreLon)
{
    double rho2 = x * x + y * y;
    if (rho2 > 1.0) return false;
    double z = std::sqrt(1.0 - rho2);
    // sin(lat) = y cos(c) + z sin(c) = r sin(c + a), r = hypot(y, z), a = atan2(y, z)
    double r = std::hypot(y, z), a = std::atan2(y, z), s = std::sin(lat * kDeg) / r;
    if (std::abs(s) > 1.0) return false;
    double best = NAN;
    for (double c : {std::asin(s) - a, M_PI - std::asin(s) - a}) {
        c = std::remainder(c, 2 * M_PI);
        if (std::abs(c) > M_PI / 2 + 1e-12) continue;
        if (std::isnan(best) || std::abs(c / kDeg - oldCentreLat) < std::abs(best / kDeg - oldCentreLat))
            best = c;
    }
    if (std::isnan(best)) return false;
    double dl = std::atan2(x, z * std::cos(best) - y * std::sin(best));
    *centreLat = std::clamp(best / kDeg, -90.0, 90.0);
    *centreLon = WrapLongitude(lon - dl / kDeg);
    return true;
}
}  // namespace

MapViewport ZoomViewportAboutPixel(const MapViewport& vp, QPointF pixel, double pixelsPerDegree)
{
    MapViewport out = vp;
    out.pixelsPerDegree = ClampPixelsPerDegree(vp, pixelsPerDegree);
    double lat, lon;
    if (!vp.Inverse(pixel, &lat, &lon)) return out;
    const double dx = pixel.x() - vp.width / 2.0, dy = vp.height / 2.0 - pixel.y();
    const double ppd = out.pixelsPerDegree;
    switch (vp.kind) {
    case MapProjectionKind::Spherical: {
        double R = out.Radius(), cLat, cLon;
        if (SphericalCentreFor(lat, lon, dx / R, dy / R, vp.centreLat, &cLat, &cLon))
            out.centreLat = cLat, out.centreLon = cLon;
        break;
    }
    case MapProjectionKind::Mercator:
        out.centreLat = InverseMercatorY(MercatorY(lat) - dy / ppd);
        out.centreLon = WrapLongitude(lon - dx / ppd);
        break;
    case MapProjectionKind::Cartesian:
        out.centreLat = std::clamp(lat - dy / ppd, -90.0, 90.0);
        out.centreLon = WrapLongitude(lon - dx / ppd);
        break;
    }
    return out;
}

MapViewport FitViewportToPositions(const MapViewport& vp, const std::vector<QPointF>& latLon,
                                   double marginPixels)
{
    MapViewport out = vp;
    if (latLon.empty()) return out;
    // Centre: the middle of the shortest span of longitudes holding every position (so a
    // passage across the date line is not centred on the far side), and of the latitudes.
    std::vector<double> lons;
    double south = 90, north = -90;
    for (const QPointF& p : latLon) {
        lons.push_back(WrapLongitude(p.y()));
        south = std::min(south, p.x()), north = std::max(north, p.x());
    }
    std::sort(lons.begin(), lons.end());
    double gap = lons.front() + 360 - lons.back(), west = lons.front(), east = lons.back();
    for (std::size_t i = 1; i < lons.size(); ++i) {
        if (lons[i] - lons[i - 1] > gap) {
            gap = lons[i] - lons[i - 1];
            west = lons[i], east = lons[i - 1] + 360;
        }
    }
    out.centreLon = WrapLongitude((west + east) / 2);
    if (vp.kind == MapProjectionKind::Mercator) {
        double lim = 80.0;
        out.centreLat = std::clamp(InverseMercatorY((MercatorY(std::clamp(south, -lim, lim)) +
                                                     MercatorY(std::clamp(north, -lim, lim))) / 2),
                                   -lim, lim);
    } else {
        out.centreLat = (south + north) / 2;
    }

    const double margin = std::min(marginPixels, std::min(vp.width, vp.height) / 4.0);
    const QRectF inside(margin, margin, vp.width - 2 * margin, vp.height - 2 * margin);
    auto fits = [&](double ppd) {
        MapViewport t = out;
        t.pixelsPerDegree = ppd;
        for (const QPointF& p : latLon) {
            QPointF px;
            if (!t.Forward(p.x(), p.y(), &px) || !inside.contains(px)) return false;
        }
        return true;
    };
    const double fit = vp.FitPixelsPerDegree();
    // No closer than a view about 5 degrees across.
    double hi = std::max(fit, std::min(kMaxPixelsPerDegree, std::min(vp.width, vp.height) / 5.0));
    double lo = fit / 8;
    if (fits(hi)) {
        out.pixelsPerDegree = hi;
        return out;
    }
    if (!fits(lo)) {
        out.pixelsPerDegree = fit;
        return out;
    }
    for (int i = 0; i < 60 && hi / lo > 1.0001; ++i) {
        double mid = std::sqrt(lo * hi);
        (fits(mid) ? lo : hi) = mid;
    }
    out.pixelsPerDegree = lo;
    return out;
}

MapNavigation::MapNavigation(MapView* view, QObject* parent) : QObject(parent), view_(view)
{
    if (view_) view_->installEventFilter(this);
}

MapNavigation::~MapNavigation()
{
    if (view_) view_->removeEventFilter(this);
}

void MapNavigation::setWheelStep(int percent) { step_ = std::clamp(percent, 1, 90); }

void MapNavigation::Apply(const MapViewport& target)
{
    // The centre first: setPixelsPerDegree announces the zoom, and whoever listens
    // must see the finished view.
    QSignalBlocker block(view_);
    view_->setCentre(target.centreLat, target.centreLon);
    block.unblock();
    view_->setPixelsPerDegree(target.pixelsPerDegree);
    // setPixelsPerDegree's listeners may have nudged the centre; put it back.
    view_->setCentre(target.centreLat, target.centreLon);
    emit view_->panned();
    emit viewChanged();
}

void MapNavigation::zoomAboutPixel(QPointF pixel, double notches)
{
    if (!view_ || notches == 0) return;
    // Away from the user zooms in: the altitude shrinks by the step per notch.
    double altitudeFactor = std::pow(1.0 - step_ / 100.0, notches);
    const MapViewport& vp = view_->viewport();
    Apply(ZoomViewportAboutPixel(vp, pixel, vp.pixelsPerDegree / altitudeFactor));
}

bool MapNavigation::zoomToPassage(const PassageData& passage)
{
    if (!view_) return false;
    std::vector<QPointF> positions;
    for (const PassagePoint& r : passage.Waypoints)
        if (!IsNoonPosition(r) && std::isfinite(r.Lat) && std::isfinite(r.Lon)) positions.emplace_back(r.Lat, r.Lon);
    if (positions.empty()) return false;
    Apply(FitViewportToPositions(view_->viewport(), positions));
    return true;
}

void MapNavigation::panByKey(int dLat, int dLon)
{
    if (!view_ || (dLat == 0 && dLon == 0)) return;
    const double step = view_->altitudeValue() / 1736556.0 * 20.0;
    // The view clamps the latitude (Mercator stops short of the pole) and wraps the longitude.
    const double lat = std::clamp(view_->centreLatitude() + dLat * step, -90.0, 90.0);
    view_->setCentre(lat, view_->centreLongitude() + dLon * step);
    emit view_->panned();
    emit viewChanged();
}

bool MapNavigation::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the view also sends events while it is being destroyed, when it is
    // no longer a MapView and the guarded pointer must not be read.
    if (event->type() == QEvent::Wheel && watched == view_ && view_->isInteractive()) {
        auto* we = static_cast<QWheelEvent*>(event);
        // A touchpad gives pixel deltas: about 50 pixels make one notch, in small smooth steps.
        double notches = !we->pixelDelta().isNull() ? we->pixelDelta().y() / 50.0 : we->angleDelta().y() / 120.0;
        if (notches != 0) zoomAboutPixel(we->position(), notches);
        we->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tsr2
