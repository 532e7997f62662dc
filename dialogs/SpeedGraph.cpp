// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/SpeedGraph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tsr2::app {

namespace {
// The logical window: x from -300 (1550 wide), y from 2075 down (2325 high).
constexpr double kLeft = -300, kTop = 2075, kWidth = 1550, kHeight = 2325;

// The scale step is in the display unit, and knotsPerUnit converts it to knots, which is what the
// logical y axis uses (100 per knot).
struct SpeedScale {
    const char* unitText;
    double step;         // one scale step in the display unit
    double knotsPerUnit;
};
// 1 m/s is about 1.944 knots and 1 km/h is about 0.540 knots. Any other unit value falls back to
// knots.
SpeedScale ScaleFor(int speedUnits)
{
    switch (speedUnits) {
    case 1: return {"(m/s)", 1, 1 / 0.514444};
    case 2: return {"(km/h)", 4, 1 / 1.852};
    default: return {"(Knots)", 2, 1};
    }
}
}  // namespace

SpeedGraph::SpeedGraph(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Speed_Pic"));
    setMinimumSize(295, 249);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Mouse tracking lets mouseMoveEvent set the resize cursor while no button is held.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Light));
    setPalette(pal);
}

QColor SpeedGraph::CurveColour(int column)
{
    switch (column) {
    case 1: return QColor(255, 0, 0);
    case 2: return QColor(0, 0, 255);
    case 3: return QColor(0, 128, 0);
    case 4: return QColor(255, 0, 255);
    // Column 5 and every other column not listed get purple.
    default: return QColor(128, 0, 128);
    }
}

QPoint SpeedGraph::LogicalPoint(const QPointF& pos) const
{
    // Maps widget pixels to the logical window with y flipped and the result truncated. The size
    // is floored at 1 to avoid dividing by zero. Example: at width 310, x = 155 gives 155 * 1550 /
    // 310 - 300 = 475. At height 465, y = 0 gives 464 * 5 - 250 = 2070.
    const double w = std::max(1, width()), h = std::max(1, height());
    const int a = static_cast<int>(std::trunc(pos.x() * kWidth / w + kLeft));
    const int b = static_cast<int>(std::trunc((h - 1 - pos.y()) * kHeight / h + (kTop - kHeight)));
    return {a, b};
}

QPointF SpeedGraph::WidgetPoint(double x, double y) const
{
    // The inverse of LogicalPoint, without truncation, used for all drawing.
    return {(x - kLeft) * width() / kWidth, (kTop - y) * height() / kHeight};
}

float SpeedGraph::Speed(int row, int column) const
{
    // Gives 0 when there is no table or the index is out of range, so callers need no checks.
    if (!table_ || row < 0 || row >= tsr2::SpeedRows || column < 0 || column >= tsr2::SpeedCols) return 0;
    return (*table_)[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

int SpeedGraph::ZoneForce(int a) const
{
    // Force f owns logical x within 20 of f * 100. Example: 415 gives force 4, while 450 falls
    // between zones and gives -1.
    for (int f = 0; f <= 12; ++f)
        if (a >= 100 * f - 20 && a <= 100 * f + 20) return f;
    return -1;
}

void SpeedGraph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPen thin(Qt::black, 1);
    p.setPen(thin);

    // Frame and the force grid.
    p.drawRect(QRectF(WidgetPoint(0, 2000), WidgetPoint(1200, 0)));
    for (int x = 200; x <= 1000; x += 200) p.drawLine(WidgetPoint(x, 0), WidgetPoint(x, 2000));

    QFont font = this->font();
    font.setPixelSize(std::max(8, static_cast<int>(std::lround(74.0 * height() / kHeight))));
    font.setWeight(QFont::Light);
    p.setFont(font);
    const QFontMetricsF fm(font);
    auto text = [&](double x, double y, const QString& t) {
        const QPointF at = WidgetPoint(x, y);
        // Centred on its point, but never cut by the left edge.
        p.drawText(QPointF(std::max(1.0, at.x() - fm.horizontalAdvance(t) / 2), at.y()), t);
    };

    // The speed scale in the user's unit.
    const SpeedScale scale = ScaleFor(speedUnits_);
    // Each step's logical y is its speed in knots times 100. Example in km/h: step 4 gives 216,
    // 432 and so on up to 1944 at 36; 40 km/h gives 2160 and ends the loop. No line is drawn at 0
    // or at exactly 2000, because the frame already draws them.
    for (int n = 0;; ++n) {
        const double y = std::round(n * scale.step * scale.knotsPerUnit * 100);
        if (y > 2000) break;
        if (n > 0 && y < 2000) p.drawLine(WidgetPoint(0, y), WidgetPoint(1200, y));
        text(-50, y - 30, QString::number(static_cast<int>(n * scale.step)));
    }
    text(-200, 700, QString::fromLatin1(scale.unitText));
    for (int f = 0; f <= 12; f += 2) text(f * 100, -110, QString::number(f));
    text(600, -220, QStringLiteral("Wind Speed (Force)"));
    text(-200, 1000, QStringLiteral("Boat"));
    text(-200, 850, QStringLiteral("Speed"));

    // The curves, always in knots; the selected one wide.
    const double wide = std::max(2.0, 20.0 * width() / kWidth);
    for (int c = 1; c <= columns_; ++c) {
        QPainterPath path;
        // Force f is read from row f + 1, and y is the speed truncated to hundredths of a knot.
        for (int f = 0; f <= 12; ++f) {
            const QPointF pt = WidgetPoint(100 * f, std::trunc(100.0 * Speed(f + 1, c)));
            if (f == 0) path.moveTo(pt);
            else path.lineTo(pt);
        }
        QPen pen(CurveColour(c), c == selected_ ? wide : 1.0);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        // Points filled by extrapolation from a polar: open circles.
        if (marks_) {
            p.setPen(QPen(CurveColour(c), 1.0));
            p.setBrush(palette().color(QPalette::Window));
            const double r = std::max(2.5, wide * 0.9);
            // The marks are indexed by the same row and column as the speeds.
            for (int f = 0; f <= 12; ++f)
                if ((*marks_)[static_cast<std::size_t>(f + 1)][static_cast<std::size_t>(c)])
                    p.drawEllipse(WidgetPoint(100 * f, std::trunc(100.0 * Speed(f + 1, c))), r, r);
        }
    }
}

void SpeedGraph::mousePressEvent(QMouseEvent* e)
{
    const QPoint l = LogicalPoint(e->position());
    const int a = l.x(), b = l.y();
    // Logical y is speed times 100, so b = 480 is 4.8 knots.
    const double s = b / 100.0;
    const int f = ZoneForce(a);
    grabbed_ = 0;
    if (f >= 0) {
        const double t = Speed(f + 1, selected_);
        // Grabs the selected curve's point at this force when the truncated speed lies strictly
        // between trunc(t - 2) and trunc(t + 2). Example: t = 5.3 gives 3 and 7, so 4.8 grabs and
        // 7.2 does not. grabbed_ holds the row, and 0 means nothing is grabbed.
        const long lo = static_cast<long>(std::trunc(t - 2)), hi = static_cast<long>(std::trunc(t + 2));
        const long si = static_cast<long>(std::trunc(s));
        if (lo < si && si < hi) grabbed_ = f + 1;
    }
}

void SpeedGraph::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint l = LogicalPoint(e->position());
    const int a = l.x(), b = l.y();
    if (e->buttons() == Qt::LeftButton && e->modifiers() == Qt::NoModifier) {
        if (grabbed_ == 0) return;
        float speed;
        // Dragging below the frame gives 0 and above it gives 20. Positions far outside the graph
        // are ignored. speedDragged receives the grabbed row and the new speed.
        if (b >= -20000 && b <= -1) speed = 0;
        else if (b >= 0 && b <= 2000) speed = static_cast<float>(b / 100.0);
        else if (b >= 2001 && b <= 40000) speed = 20;
        else return;
        unsetCursor();
        if (speedDragged) speedDragged(grabbed_, speed);
        update();
        return;
    }
    const int f = ZoneForce(a);
    const double s = b / 100.0;
    if (f >= 0) {
        const double t = Speed(f + 1, selected_);
        // The hover band is within 1 knot of the point, narrower than the band a press accepts.
        if (t - 1 < s && s < t + 1) {
            setCursor(Qt::SizeVerCursor);
            return;
        }
    }
    unsetCursor();
}

}  // namespace tsr2::app
