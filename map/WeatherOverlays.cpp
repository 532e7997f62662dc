// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/WeatherOverlays.h"

#include "map/MapView.h"
#include "map/RoseDrawing.h"
#include "settings/Settings.h"
#include "climate/PilotChart.h"

#include <QPainter>

#include <cmath>

namespace tsr2 {

namespace {

QColor FromSetting(int c) { return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)); }

// The text is drawn unclipped in a 1000×40 box at the given point and also recorded in the
// outcome's messages.
void Message(QPainter& p, QPointF at, const QString& text, const QColor& colour, WeatherOverlays::Outcome* out)
{
    p.save();
    p.setPen(colour);
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawText(QRectF(at, QSizeF(1000, 40)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    p.restore();
    if (out) out->messages << text;
}

// Pixels per degree of longitude at the centre of the view.
double CentreScale(const MapView& m)
{
    double lat = 0, lon = 0;
    // The view's centre pixel is mapped to a position, then that position and the one a degree
    // north-east are mapped back to pixels. The x distance between them is the scale.
    m.pixelToPosition(QPointF(m.width() / 2.0, m.height() / 2.0), &lat, &lon);
    QPointF a, b;
    m.positionToPixel(lat, lon, &a);
    m.positionToPixel(lat + 1, lon + 1, &b);
    return std::abs(b.x() - a.x());
}

// This truncates toward zero: -3.7 gives -3.
int Trunc(double v) { return static_cast<int>(v); }

int DrawOverlay(QPainter& p, const MapView& m, RoseKind kind, const WeatherOverlayOptions& o,
                WeatherOverlays::Outcome* out)
{
    const bool wind = kind == RoseKind::Wind;
    // Any resolution other than 5 is treated as 1 degree.
    const int R = o.resolution == 5 ? 5 : 1;
    const double c = CentreScale(m);
    if (out) out->pixelsPerDegree = c;
    if (!wind && R == 5) {
        Message(p, QPointF(30, 45), QString::fromLatin1(kNoFiveDegreeCurrents), o.messageColour, out);
        return 0;
    }
    // Wind needs 10/R pixels per degree and currents need 10. Example: at 5-degree resolution,
    // wind draws from 2 pixels per degree, which is 10 pixels per grid step.
    if (wind ? c < 10.0 / R : c < 10) {
        Message(p, wind ? QPointF(30, 30) : QPointF(30, 45),
                QString::fromLatin1(wind ? kWindOverlayDisabled : kCurrentOverlayDisabled), o.messageColour, out);
        return 0;
    }
    // A grid step spans 100 figure units. Example: c = 20 at R = 1 gives s = 0.2, so 100 units
    // cover 20 pixels, one degree.
    const double s = c / 100.0 * R;

    // The visible range in whole degrees.
    const double W = m.width(), H = m.height();
    double la, lo;
    // When an edge pixel has no position, fixed bounds of ±75 latitude and ±180 longitude are used
    // instead.
    int top = m.pixelToPosition(QPointF(W / 2, 0), &la, &lo) ? Trunc(la) : 75;
    int bottom = m.pixelToPosition(QPointF(W / 2, H), &la, &lo) ? Trunc(la) : -75;
    int left = m.pixelToPosition(QPointF(0, H / 2), &la, &lo) ? Trunc(lo) : -180;
    int right = m.pixelToPosition(QPointF(W, H / 2), &la, &lo) ? Trunc(lo) : 180;
    // For wind, a view whose left and right edges give the same longitude while spanning more than
    // 5 degrees of latitude, or any view spanning more than 150 degrees, is treated as the whole
    // longitude range.
    if (wind && ((left == right && top - bottom > 5) || top - bottom > 150)) {
        left = -179;
        right = 180;
    }
    // Example: left 170, right -170 becomes left -190, so the loop below runs east through the
    // date line.
    if (left > right) left -= 360;  // across the date line

    const bool roses = wind ? o.windRoses : o.currentRoses;
    const int startLat = R == 5 ? (bottom / 5) * 5 : bottom;
    // The start is pulled west (10 degrees for 5-degree wind roses, 1 degree otherwise), since
    // figures reach right of their corner. Cells just west of the view can still draw into it.
    const int startLon = R == 5 ? (left / 5) * 5 - (wind && roses ? 10 : 0) : left - 1;

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Width 0: the one-pixel cosmetic pen, drawn by the fast line path.
    p.setPen(QPen(wind ? o.windColour : o.currentColour, 0, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    p.setBackgroundMode(Qt::TransparentMode);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(std::max(1, Trunc(8 * s)));
    p.setFont(font);
    const QColor textColour(Qt::black);

    // A box reaches at most 150 units right and down of its corner and 50 units left
    // and up (arrows of force 12); boxes wholly outside the window are skipped.
    const QRectF window(-150 * s - 2, -150 * s - 2, W + 200 * s + 4, H + 200 * s + 4);
    PilotChartReader& reader = GlobalPilotChartReader();
    RoseBatch batch;
    int drawn = 0;
    for (int lat = startLat; lat <= top + 1; lat += R) {
        for (int lon = startLon; lon <= right; lon += R) {
            // The same meridian again, one turn round: drawn once.
            if (lon + 360 <= right) continue;
            QPointF pt;
            if (!m.positionToPixel(lat, lon, &pt)) continue;
            if (!window.contains(pt)) continue;
            // The cell is read half a degree south of the grid latitude, at the pilot chart
            // resolution being drawn.
            const PilotChartCell& cell = reader.Read(R, o.month, lon, lat - 0.5);
            if (CellHasNoData(cell)) continue;
            const std::int16_t* speeds = wind ? cell.WindSpeed : cell.CurrentSpeed;
            if (speeds[0] == kPilotChartNoRose && speeds[1] == kPilotChartNoRose) continue;
            const double h = pt.x(), v = pt.y();
            if (roses) {
                // Below a quarter scale, a rose is reduced to a small circle over units 40..60 of
                // its box. Example: s = 0.2 gives a 4-pixel circle.
                if (s < 0.25) {
                    batch.addCircle(QRectF(QPointF(Trunc(h + 40 * s), Trunc(v + 40 * s)),
                                           QPointF(Trunc(h + 60 * s), Trunc(v + 60 * s))));
                } else {
                    batch.add(BuildRoseFigure(cell, kind), pt, s);
                }
            } else {
                // Arrow line ends are scaled from figure units and truncated to whole pixels.
                for (const QLineF& l : RoseArrow(cell, kind, wind ? o.averageWind : o.averageCurrent))
                    batch.addLine(QPointF(Trunc(h + l.x1() * s), Trunc(v + l.y1() * s)),
                                  QPointF(Trunc(h + l.x2() * s), Trunc(v + l.y2() * s)));
            }
            ++drawn;
        }
    }
    // Everything collected in the batch is drawn here in one pass.
    batch.flush(p, textColour);
    p.restore();
    return drawn;
}

}  // namespace

WeatherOverlayOptions WeatherOverlayOptions::FromSettings(int month)
{
    WeatherOverlayOptions o;
    const SettingsRecord& st = Settings;
    o.resolution = st.DataResolution == 5 ? 5 : 1;
    o.month = month;
    o.windRoses = st.DisplayWindRose;
    o.currentRoses = st.DisplayCurrentRose;
    o.averageWind = st.AvgWindFlag;
    o.averageCurrent = st.AvgCurrFlag;
    o.windColour = FromSetting(st.Color(WindOverlayColor));
    o.currentColour = FromSetting(st.Color(CurrentOverlayColor));
    o.messageColour = FromSetting(st.Color(ScaleColor));
    return o;
}

int WeatherOverlays::drawWind(QPainter& p, const MapView& map, const WeatherOverlayOptions& o, Outcome* out)
{
    const int n = DrawOverlay(p, map, RoseKind::Wind, o, out);
    if (out) out->windCells = n;
    return n;
}

int WeatherOverlays::drawCurrent(QPainter& p, const MapView& map, const WeatherOverlayOptions& o, Outcome* out)
{
    const int n = DrawOverlay(p, map, RoseKind::Current, o, out);
    if (out) out->currentCells = n;
    return n;
}

void WeatherOverlays::draw(QPainter& p, const MapView& map)
{
    reused_ = false;
    if (!windShown && !currentShown) {
        outcome_ = {};
        picture_ = QImage();
        return;
    }
    const WeatherOverlayOptions o = options ? options() : WeatherOverlayOptions{};
    // The picture is sized in device pixels. Example: an 800×600 map at ratio 2 gets a 1600×1200
    // image.
    const qreal ratio = p.device() ? p.device()->devicePixelRatio() : 1.0;
    const QSize size = map.size() * ratio;
    // The last picture is reused only when its size, viewport, options and both shown flags all
    // match the ones it was drawn with.
    if (!picture_.isNull() && picture_.size() == size && pictureView_ == map.viewport() && pictureOptions_ == o &&
        pictureWind_ == windShown && pictureCurrent_ == currentShown) {
        reused_ = true;
        p.drawImage(QPointF(0, 0), picture_);
        return;
    }
    outcome_ = {};
    picture_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(ratio);
    // The transparent fill lets the map show through wherever no overlay is drawn.
    picture_.fill(Qt::transparent);
    {
        QPainter q(&picture_);
        q.setFont(p.font());
        // The wind overlay is drawn before the current overlay, so currents land on top.
        try {
            if (windShown) drawWind(q, map, o, &outcome_);
            if (currentShown) drawCurrent(q, map, o, &outcome_);
        } catch (const std::exception& e) {
            // A missing or damaged data file: say so on the map rather than abort the repaint.
            Message(q, QPointF(30, 60), QString::fromLocal8Bit(e.what()), o.messageColour, &outcome_);
        }
    }
    // The cache keys are recorded even when drawing threw, so the same failing view reuses the
    // picture with its message until something changes.
    pictureView_ = map.viewport();
    pictureOptions_ = o;
    pictureWind_ = windShown;
    pictureCurrent_ = currentShown;
    p.drawImage(QPointF(0, 0), picture_);
}

}  // namespace tsr2
