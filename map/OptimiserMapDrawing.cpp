// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/OptimiserMapDrawing.h"

#include "climate/RouteOptimiser.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace tsr2 {

namespace {

// The great circle from `from` to `to` (lat, lon) in pieces of at most a degree of arc,
// appended to `path` without repeating its first point when the path already ends there.
void AppendGreatCircle(std::vector<QPointF>& path, const QPointF& from, const QPointF& to)
{
    constexpr double kDeg = 3.14159265358979323846 / 180;
    const double f1 = from.x() * kDeg, l1 = from.y() * kDeg, f2 = to.x() * kDeg, l2 = to.y() * kDeg;
    const double a[3] = {std::cos(f1) * std::cos(l1), std::cos(f1) * std::sin(l1), std::sin(f1)};
    const double b[3] = {std::cos(f2) * std::cos(l2), std::cos(f2) * std::sin(l2), std::sin(f2)};
    const double d = std::acos(std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0));
    if (path.empty()) path.push_back(from);
    if (d < 1e-12) return;
    const int pieces = std::max(1, static_cast<int>(d / kDeg));
    const double sd = std::sin(d);
    for (int k = 1; k <= pieces; ++k) {
        const double t = static_cast<double>(k) / pieces;
        double wa = 1 - t, wb = t;  // antipodes: no single great circle, go straight
        if (sd >= 1e-9) wa = std::sin((1 - t) * d) / sd, wb = std::sin(t * d) / sd;
        const double v[3] = {wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2]};
        path.emplace_back(std::atan2(v[2], std::hypot(v[0], v[1])) / kDeg, std::atan2(v[1], v[0]) / kDeg);
    }
}

}  // namespace

OptimiserMapDrawing::OptimiserMapDrawing(MapView* view, QObject* parent) : QObject(parent), view_(view)
{
    pending_.setSingleShot(true);
    connect(&pending_, &QTimer::timeout, this, &OptimiserMapDrawing::Repaint);
    if (view_) view_->addDrawing(this);
}

OptimiserMapDrawing::~OptimiserMapDrawing()
{
    if (view_) view_->removeDrawing(this);
}

QColor OptimiserMapDrawing::bestColour() const
{
    const int c = LightenedColor(colour_.red() + 256 * colour_.green() + 65536 * colour_.blue());
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void OptimiserMapDrawing::setPopulation(Population population)
{
    population_ = std::move(population);
    if (pending_.isActive()) return;  // the waiting repaint will draw this one
    if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= RepaintInterval)
        Repaint();
    else
        pending_.start(static_cast<int>(RepaintInterval - sinceRepaint_.elapsed()));
}

void OptimiserMapDrawing::clear()
{
    pending_.stop();
    population_.clear();
    Repaint();
}

void OptimiserMapDrawing::Repaint()
{
    sinceRepaint_.restart();
    ++repaints_;
    if (view_) view_->update();
}

void OptimiserMapDrawing::draw(QPainter& p, const MapView& view)
{
    if (population_.empty()) return;
    const QPen others(colour_, 1), best(bestColour(), 3);
    for (std::size_t c = population_.size(); c-- > 0;) {
        const auto& points = population_[c];
        // The thin lines of the many are drawn plain (a smoothed repaint of the largest
        // population costs the window several times as much); the best one smoothed.
        p.setRenderHint(QPainter::Antialiasing, c == 0);
        p.setPen(c == 0 ? best : others);
        // One path per route: far cheaper than a call per leg for fifty routes of 22 points.
        std::vector<QPointF> path;
        for (std::size_t k = 1; k < points.size(); ++k)
            AppendGreatCircle(path, points[k - 1], points[k]);
        if (path.size() >= 2) view.drawGeoPolyline(p, path);
    }
}

}  // namespace tsr2
