// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/CycloneTrackLayer.h"

#include "map/MapView.h"
#include "climate/CycloneClimatology.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace tsr2 {

namespace {

constexpr std::array<CycloneStrength, kCycloneStrengthCount> kLegendOrder = {
    CycloneStrength::MajorHurricane, CycloneStrength::Hurricane,    CycloneStrength::Storm,
    CycloneStrength::Depression,     CycloneStrength::WindNotKnown, CycloneStrength::NotTropical,
};

// The weaker classes underneath, so that the strong stretches stay on top where
// tracks cross.
constexpr std::array<CycloneStrength, kCycloneStrengthCount> kDrawingOrder = {
    CycloneStrength::NotTropical, CycloneStrength::WindNotKnown, CycloneStrength::Depression,
    CycloneStrength::Storm,       CycloneStrength::Hurricane,    CycloneStrength::MajorHurricane,
};

double PenWidth(CycloneStrength s)
{
    switch (s) {
    case CycloneStrength::NotTropical:
    case CycloneStrength::WindNotKnown:
    case CycloneStrength::Depression: return 1.0;
    default: return 2.0;
    }
}

// Above this many stretches in view the lines are drawn without antialiasing: the whole
// world holds some 35,000 in September, which smoothed take several times as long.
constexpr int kSmoothLimit = 12000;
// Stretches shorter than this (in pixels, across plus down) join the next one.
constexpr double kJoinPixels = 3;

}  // namespace

CycloneStrength StretchStrength(const CycloneTrackPoint& a, const CycloneTrackPoint& b)
{
    if (!IsTropicalCycloneState(a.State) || !IsTropicalCycloneState(b.State)) return CycloneStrength::NotTropical;
    const int wind = std::max(a.WindKnots, b.WindKnots);
    if (wind == 0) return CycloneStrength::WindNotKnown;
    if (wind < 34) return CycloneStrength::Depression;
    if (wind < 64) return CycloneStrength::Storm;
    if (wind < 96) return CycloneStrength::Hurricane;
    return CycloneStrength::MajorHurricane;
}

QColor CycloneStrengthColour(CycloneStrength s)
{
    switch (s) {
    case CycloneStrength::NotTropical: return QColor(128, 128, 128);
    case CycloneStrength::WindNotKnown: return QColor(190, 150, 220);
    case CycloneStrength::Depression: return QColor(40, 120, 255);
    case CycloneStrength::Storm: return QColor(0, 200, 80);
    case CycloneStrength::Hurricane: return QColor(255, 150, 0);
    case CycloneStrength::MajorHurricane: return QColor(220, 0, 40);
    }
    return {};
}

QString CycloneStrengthText(CycloneStrength s)
{
    switch (s) {
    case CycloneStrength::NotTropical: return QStringLiteral("Extratropical or remnant");
    case CycloneStrength::WindNotKnown: return QStringLiteral("Tropical, wind not known");
    case CycloneStrength::Depression: return QStringLiteral("Tropical depression, under 34 kn");
    case CycloneStrength::Storm: return QString::fromUtf8("Tropical storm, 34–63 kn");
    case CycloneStrength::Hurricane: return QString::fromUtf8("Hurricane strength, 64–95 kn");
    case CycloneStrength::MajorHurricane: return QStringLiteral("Major hurricane, 96 kn and more");
    }
    return {};
}

void CycloneTrackLayer::setTracks(const CycloneTracks* tracks)
{
    tracks_ = tracks;
    runsValid_ = false;
}

void CycloneTrackLayer::setMonth(int month)
{
    if (month == month_) return;
    month_ = month;
    runsValid_ = false;
}

QString CycloneTrackLayer::legendTitle() const
{
    QString title = QStringLiteral("Tropical Cyclones, %1 ± %2 days").arg(QLatin1String(CycloneMonthName(month_))).arg(kMarginDays);
    if (tracks_) title += QString::fromUtf8(", %1–%2").arg(tracks_->FirstYear()).arg(tracks_->LastYear());
    return title;
}

void CycloneTrackLayer::SelectRuns()
{
    if (runsValid_) return;
    if (tracks_) tracks_->TracksInWindow(month_, kMarginDays, kAllCycloneBasins, runs_);
    else runs_.clear();
    runsValid_ = true;
}

void CycloneTrackLayer::draw(QPainter& p, const MapView& map)
{
    outcome_ = {};
    if (!tracks_) return;
    SelectRuns();
    outcome_.runs = int(runs_.size());
    const MapViewport& vp = map.viewport();
    const bool globe = vp.kind == MapProjectionKind::Spherical;
    const double turn = 360.0 * vp.pixelsPerDegree;
    const std::vector<CycloneTrackPoint>& points = tracks_->Points();

    // Every stretch as a straight line (six hours of track are short enough at any
    // zoom), gathered by class and drawn with one call each; square caps keep the
    // painter on its fast path for wide lines.
    std::array<std::vector<QLineF>, kCycloneStrengthCount> lines;
    const QRectF window(-3, -3, vp.width + 6, vp.height + 6);
    auto add = [&window](std::vector<QLineF>& out, const QLineF& l) {
        if (std::max(l.x1(), l.x2()) < window.left() || std::min(l.x1(), l.x2()) > window.right() ||
            std::max(l.y1(), l.y2()) < window.top() || std::min(l.y1(), l.y2()) > window.bottom())
            return;
        out.push_back(l);
    };
    for (const CycloneTrackRun& run : runs_) {
        const CycloneTrackPoint* pt = points.data() + run.FirstPoint;
        QPointF a;
        bool aSeen = false;
        double lonA = 0;
        for (std::uint32_t k = 0; k < run.PointCount; ++k) {
            QPointF b;
            bool bSeen;
            if (globe) {
                // The unseen side lands on the rim: a stretch that crosses the horizon
                // ends there, one wholly behind the globe is left out.
                bSeen = vp.Forward(pt[k].Lat(), pt[k].Lon(), &b);
            } else {
                // Longitudes unwrapped along the track, so it runs on across the date
                // line; the copies one turn either side are added below.
                const double lon = k == 0 ? vp.centreLon + WrapLongitude(pt[k].Lon() - vp.centreLon)
                                          : lonA + WrapLongitude(pt[k].Lon() - lonA);
                lonA = lon;
                b = QPointF(vp.FlatX(lon), vp.FlatY(pt[k].Lat()));
                bSeen = true;
            }
            if (k == 0) {
                a = b;
                aSeen = bSeen;
                continue;
            }
            const CycloneStrength strength = StretchStrength(pt[k - 1], pt[k]);
            // At a small scale a stretch shorter than a few pixels is joined to the next
            // one of the same class: the line looks the same with far fewer pieces.
            if (k + 1 < run.PointCount && aSeen == bSeen && strength == StretchStrength(pt[k], pt[k + 1]) &&
                std::abs(b.x() - a.x()) + std::abs(b.y() - a.y()) < kJoinPixels)
                continue;
            if (aSeen || bSeen) {
                std::vector<QLineF>& out = lines[std::size_t(strength)];
                const QLineF line(a, b);
                add(out, line);
                if (!globe) {
                    const double left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
                    if (right > vp.WorldRight()) add(out, line.translated(-turn, 0));
                    if (left < vp.WorldLeft()) add(out, line.translated(turn, 0));
                }
            }
            a = b;
            aSeen = bSeen;
        }
    }

    p.save();
    if (!globe) {
        const QRectF band(vp.WorldLeft(), 0, vp.WorldRight() - vp.WorldLeft(), vp.height);
        p.setClipRect(band.intersected(QRectF(0, 0, vp.width, vp.height)), Qt::IntersectClip);
    }
    std::size_t total = 0;
    for (const std::vector<QLineF>& l : lines) total += l.size();
    p.setRenderHint(QPainter::Antialiasing, total < std::size_t(kSmoothLimit));
    p.setBrush(Qt::NoBrush);
    for (CycloneStrength s : kDrawingOrder) {
        const std::vector<QLineF>& l = lines[std::size_t(s)];
        if (l.empty()) continue;
        p.setPen(QPen(CycloneStrengthColour(s), PenWidth(s), Qt::SolidLine, Qt::SquareCap));
        p.drawLines(l.data(), int(l.size()));
        outcome_.stretches += int(l.size());
    }
    p.restore();
    DrawLegend(p, map);
}

void CycloneTrackLayer::DrawLegend(QPainter& p, const MapView& map)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QFont f = map.font();
    f.setPixelSize(11);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const double line = std::ceil(fm.height()) + 2, swatch = 18, pad = 5;
    const QString title = legendTitle();
    double textWidth = fm.horizontalAdvance(title);
    for (CycloneStrength s : kLegendOrder)
        textWidth = std::max(textWidth, swatch + 6 + fm.horizontalAdvance(CycloneStrengthText(s)));
    const double w = std::ceil(textWidth) + 2 * pad;
    const double h = line * (kCycloneStrengthCount + 1) + 2 * pad;
    const QRectF box(10, map.height() - h - 10, w, h);
    outcome_.legend = box;
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(255, 255, 255, 225));
    p.drawRect(box);
    p.setPen(Qt::black);
    double y = box.top() + pad;
    p.drawText(QRectF(box.left() + pad, y, w - 2 * pad, line), Qt::AlignLeft | Qt::AlignVCenter, title);
    for (CycloneStrength s : kLegendOrder) {
        y += line;
        const double mid = std::floor(y + line / 2) + 0.5;
        p.setPen(QPen(CycloneStrengthColour(s), 3, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(box.left() + pad, mid), QPointF(box.left() + pad + swatch, mid));
        p.setPen(Qt::black);
        p.drawText(QRectF(box.left() + pad + swatch + 6, y, w - swatch - 6 - 2 * pad, line),
                   Qt::AlignLeft | Qt::AlignVCenter, CycloneStrengthText(s));
    }
    p.restore();
}

}  // namespace tsr2
