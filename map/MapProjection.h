// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The map's three projections: pixel <-> latitude/longitude for one view.
#pragma once

#include "navigation/Geodesy.h"

#include <QPointF>
#include <QSize>
#include <QString>

namespace tsr2 {

enum class MapProjectionKind { Spherical, Mercator, Cartesian };

// "TSphericalPrj", "TMercatorPrj", "TCartesianPrj".
QString ProjectionClassName(MapProjectionKind kind);
// Accepts the class names above; false for anything else.
bool ProjectionFromClassName(const QString& name, MapProjectionKind* kind);

// A latitude/longitude box; longitudes may run past ±180 (west < -180 or east > 180)
// and cover every longitude when east - west >= 360.
struct GeoBox {
    double west = -180, south = -90, east = 180, north = 90;
    bool Intersects(double w, double s, double e, double n) const;
};

// One view: projection, centre, scale and window size. Spherical is the
// orthographic globe seen from above its centre; Mercator and Cartesian
// (equirectangular) put the centre longitude (central meridian) in the middle
// of the window and show one turn of the globe, from 180 degrees west to 180
// degrees east of it.
struct MapViewport {
    MapProjectionKind kind = MapProjectionKind::Spherical;
    double centreLat = 0, centreLon = 0;
    double pixelsPerDegree = 5;  // along a great circle at the centre of the view
    int width = 800, height = 600;

    static constexpr double kMercatorLimit = 85.0511287798;

    // Projects a position. Returns false when it lies on the far side of the globe
    // (spherical) or outside the projection's range; *out is set either way (the far
    // side lands on the rim, beyond the range is clamped).
    bool Forward(double lat, double lon, QPointF* out) const;
    // Pixel to position: false when the pixel is off the globe.
    bool Inverse(QPointF pixel, double* lat, double* lon) const;

    // Flat projections only: x of a longitude taken as given (no wrapping), so a
    // polygon that runs past the edge stays in one piece.
    double FlatX(double lon) const { return width / 2.0 + (lon - centreLon) * pixelsPerDegree; }
    double FlatY(double lat) const;

    // The part of the globe that the window can show (a little generous).
    GeoBox VisibleBox() const;
    // Whole-globe radius in pixels (spherical).
    double Radius() const;
    // Pixels per degree that fit the whole globe into the window.
    double FitPixelsPerDegree() const;
    // x range of the one turn of the globe (flat projections).
    double WorldLeft() const { return width / 2.0 - 180.0 * pixelsPerDegree; }
    double WorldRight() const { return width / 2.0 + 180.0 * pixelsPerDegree; }

    bool operator==(const MapViewport&) const = default;
};

double MercatorY(double latDegrees);         // degrees of "Mercator latitude"
double InverseMercatorY(double yDegrees);

// WrapLongitude (navigation/Geodesy.h) wraps a longitude into [-180, 180).

}  // namespace tsr2
