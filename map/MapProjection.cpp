// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/MapProjection.h"

#include <algorithm>
#include <cmath>

namespace tsr2 {

namespace {
// Radians per degree: multiplying degrees by it gives radians, and dividing radians by it gives
// degrees.
constexpr double kDeg = M_PI / 180.0;
}

// Spherical and any value outside the three kinds both give "TSphericalPrj", so each of the three
// kinds survives a round trip through ProjectionFromClassName.
QString ProjectionClassName(MapProjectionKind kind)
{
    switch (kind) {
    case MapProjectionKind::Mercator: return QStringLiteral("TMercatorPrj");
    case MapProjectionKind::Cartesian: return QStringLiteral("TCartesianPrj");
    default: return QStringLiteral("TSphericalPrj");
    }
}

// The comparison is case-sensitive, and *kind is left untouched when the name is not recognised.
bool ProjectionFromClassName(const QString& name, MapProjectionKind* kind)
{
    if (name == QLatin1String("TSphericalPrj")) *kind = MapProjectionKind::Spherical;
    else if (name == QLatin1String("TMercatorPrj")) *kind = MapProjectionKind::Mercator;
    else if (name == QLatin1String("TCartesianPrj")) *kind = MapProjectionKind::Cartesian;
    else return false;
    return true;
}

bool GeoBox::Intersects(double w, double s, double e, double n) const
{
    if (n < south || s > north) return false;
    // A box spanning a whole turn holds every longitude, so only the latitude test above can
    // reject.
    if (east - west >= 360) return true;
    // The other box is also tried shifted one turn each way. For example, w 170 and e 190 against
    // this box's -180..-170 misses at k = 0 but meets at k = -1, where it becomes -190..-170.
    for (int k = -1; k <= 1; ++k) {
        double ww = w + 360.0 * k, ee = e + 360.0 * k;
        if (ee >= west && ww <= east) return true;
    }
    return false;
}

double MercatorY(double lat)
{
    // Clamping keeps a pole from reaching tan 90 degrees and an infinite y.
    lat = std::clamp(lat, -MapViewport::kMercatorLimit, MapViewport::kMercatorLimit);
    // This is ln(tan(45 deg + lat/2)), returned in degrees so it can be scaled like a latitude; 0
    // gives 0.
    return std::log(std::tan(M_PI / 4 + lat * kDeg / 2)) / kDeg;
}

double InverseMercatorY(double y) { return (2 * std::atan(std::exp(y * kDeg)) - M_PI / 2) / kDeg; }

// The scale is measured along a great circle, so the radius is the scale times degrees per radian.
// For example, 5 px/deg gives about 286 px.
double MapViewport::Radius() const { return pixelsPerDegree / kDeg; }

double MapViewport::FlatY(double lat) const
{
    // In Mercator the offset is taken between Mercator ys, so the centre latitude always stays at
    // mid-height.
    if (kind == MapProjectionKind::Mercator)
        return height / 2.0 - (MercatorY(lat) - MercatorY(centreLat)) * pixelsPerDegree;
    return height / 2.0 - (lat - centreLat) * pixelsPerDegree;
}

bool MapViewport::Forward(double lat, double lon, QPointF* out) const
{
    const double cx = width / 2.0, cy = height / 2.0;
    // The point is rotated so that the view centre lies on +z, and then z is dropped
    // (orthographic).
    if (kind == MapProjectionKind::Spherical) {
        double phi = lat * kDeg, dl = (lon - centreLon) * kDeg, phi0 = centreLat * kDeg;
        double cp = std::cos(phi), sp = std::sin(phi), c0 = std::cos(phi0), s0 = std::sin(phi0);
        double cdl = std::cos(dl);
        double x = cp * std::sin(dl);
        double y = c0 * sp - s0 * cp * cdl;
        double z = s0 * sp + c0 * cp * cdl;  // towards the viewer
        double R = Radius();
        // A far-side point is pushed radially onto the rim; one exactly opposite the centre has no
        // direction and stays at the centre.
        if (z < 0) {
            double len = std::hypot(x, y);
            if (len > 1e-12) x /= len, y /= len;
        }
        *out = QPointF(cx + R * x, cy - R * y);
        return z >= 0;
    }
    // The offset is wrapped into [-180, 180), so the point falls in the one turn shown. For
    // example, centre 170 and lon -170 give +20.
    double dl = WrapLongitude(lon - centreLon);
    bool ok = true;
    // Only Mercator can fail on latitude; Cartesian accepts any latitude.
    if (kind == MapProjectionKind::Mercator && std::abs(lat) > kMercatorLimit) ok = false;
    *out = QPointF(cx + dl * pixelsPerDegree, FlatY(lat));
    return ok;
}

bool MapViewport::Inverse(QPointF p, double* lat, double* lon) const
{
    const double cx = width / 2.0, cy = height / 2.0;
    if (kind == MapProjectionKind::Spherical) {
        double R = Radius();
        // This is the offset in globe radii, with y flipped because screen y grows downward.
        double x = (p.x() - cx) / R, y = (cy - p.y()) / R;
        double rho = std::hypot(x, y);
        if (rho > 1.0) return false;
        double phi0 = centreLat * kDeg;
        // At the exact centre rho is zero and the formulas below would divide by it.
        if (rho < 1e-15) {
            *lat = centreLat;
            *lon = WrapLongitude(centreLon);
            return true;
        }
        double c = std::asin(rho);
        double sc = std::sin(c), cc = std::cos(c);
        // c is the angular distance from the centre. The clamp keeps rounding from taking asin out
        // of its domain.
        double phi = std::asin(std::clamp(cc * std::sin(phi0) + y * sc * std::cos(phi0) / rho, -1.0, 1.0));
        double lam = std::atan2(x * sc, rho * std::cos(phi0) * cc - y * std::sin(phi0) * sc);
        *lat = phi / kDeg;
        *lon = WrapLongitude(centreLon + lam / kDeg);
        return true;
    }
    double dx = (p.x() - cx) / pixelsPerDegree;
    // More than half a turn from the centre lies outside the turn shown.
    if (std::abs(dx) > 180.0) return false;
    double yd = (cy - p.y()) / pixelsPerDegree;
    double la;
    if (kind == MapProjectionKind::Mercator) {
        double y = MercatorY(centreLat) + yd;
        if (std::abs(y) > MercatorY(kMercatorLimit)) return false;
        la = InverseMercatorY(y);
    } else {
        la = centreLat + yd;
        if (std::abs(la) > 90.0) return false;
    }
    *lat = la;
    *lon = WrapLongitude(centreLon + dx);
    return true;
}

double MapViewport::FitPixelsPerDegree() const
{
    // Sizes are at least 1, so an unsized widget still gets a positive scale.
    double w = std::max(width, 1), h = std::max(height, 1);
    switch (kind) {
    // The globe's diameter is 96% of the smaller side. For example, 800x600 gives a radius of 288
    // px, about 5.03 px/deg.
    case MapProjectionKind::Spherical: return 0.5 * std::min(w, h) * 0.96 * kDeg;
    case MapProjectionKind::Mercator: return std::min(w / 360.0, h / (2 * MercatorY(kMercatorLimit)));
    default: return std::min(w / 360.0, h / 180.0);
    }
}

GeoBox MapViewport::VisibleBox() const
{
    GeoBox box;
    if (kind == MapProjectionKind::Spherical) {
        // Angular radius of the view: the farthest window corner, at most a quarter turn.
        double R = Radius();
        double hx = width / 2.0 / R, hy = height / 2.0 / R;
        double rho = std::hypot(hx, hy);
        // At rho >= 1 the corners reach past the rim, so the whole hemisphere may show. Otherwise
        // asin gives the angular radius plus half a degree.
        double r = rho >= 1 ? 90.0 : std::asin(rho) / kDeg + 0.5;
        r = std::min(r, 90.0);
        box.south = std::max(-90.0, centreLat - r);
        box.north = std::min(90.0, centreLat + r);
        // A cap that touches a pole can contain every longitude.
        if (centreLat + r >= 90 || centreLat - r <= -90) {
            box.west = -180, box.east = 180;
        } else {
            // The cap's half-width in longitude satisfies sin(dl) = sin(r)/cos(centreLat). At 1 or
            // more it is taken as 90 degrees.
            double s = std::sin(r * kDeg) / std::cos(centreLat * kDeg);
            double dl = s >= 1 ? 90.0 : std::asin(s) / kDeg;
            // Beyond the sides the visible cap reaches past 90 degrees of longitude
            // at high latitudes; stay generous.
            if (r >= 89.9) dl = 180;
            box.west = centreLon - dl;
            box.east = centreLon + dl;
        }
        return box;
    }
    // This is half the window width in degrees, with half a degree to spare.
    double half = width / 2.0 / pixelsPerDegree + 0.5;
    if (half >= 180) {
        box.west = centreLon - 180, box.east = centreLon + 180;
    } else {
        box.west = centreLon - half, box.east = centreLon + half;
    }
    double yTop = height / 2.0 / pixelsPerDegree, yBottom = -yTop;
    if (kind == MapProjectionKind::Mercator) {
        double c = MercatorY(centreLat);
        // The window's top and bottom go back through the inverse Mercator, each widened by half a
        // degree.
        box.north = std::min(90.0, InverseMercatorY(c + yTop) + 0.5);
        box.south = std::max(-90.0, InverseMercatorY(c + yBottom) - 0.5);
        // A box that reaches the projection limit is taken on to the pole.
        if (box.north >= kMercatorLimit) box.north = 90;
        if (box.south <= -kMercatorLimit) box.south = -90;
    } else {
        box.north = std::min(90.0, centreLat + yTop + 0.5);
        box.south = std::max(-90.0, centreLat + yBottom - 0.5);
    }
    return box;
}

}  // namespace tsr2
