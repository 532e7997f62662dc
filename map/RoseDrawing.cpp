// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/RoseDrawing.h"

#include "navigation/Units.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QHash>
#include <QPalette>
#include <QStaticText>

#include <algorithm>
#include <array>
#include <cmath>

namespace tsr2 {

namespace {

constexpr double kDeg = M_PI / 180.0;

// Both helpers return the cell's eight per-direction values for the kind, indexed 0..7 clockwise
// from north.
const std::int16_t* Speeds(const PilotChartCell& c, RoseKind k)
{
    return k == RoseKind::Wind ? c.WindSpeed : c.CurrentSpeed;
}

const std::int16_t* Frequencies(const PilotChartCell& c, RoseKind k)
{
    return k == RoseKind::Wind ? c.WindFrequency : c.CurrentFrequency;
}

// The pictures test only the first two speed words (the cell reader marks a cell
// without data that way).
bool PictureRoseAbsent(const PilotChartCell& c, RoseKind k)
{
    const std::int16_t* s = Speeds(c, k);
    return s[0] == kPilotChartNoRose && s[1] == kPilotChartNoRose;
}

// Wind speeds map to rounded Beaufort force, current speeds to their speed class; the class sets
// the number of end marks.
int SpeedClass(RoseKind k, double knots)
{
    return k == RoseKind::Wind ? BeaufortForceRounded(float(knots)) : CurrentSpeedClass(float(knots));
}

// Screen direction (x right, y down) of a compass direction.
QPointF Heading(double thetaDegrees)
{
    // Roses only use multiples of 45 degrees: those come from a table.
    static const auto table = [] {
        std::array<QPointF, 8> t;
        // Entry k is direction 45k; y is negated so north is (0, -1), up on screen, and 90 is (1,
        // 0).
        for (int k = 0; k < 8; ++k) t[std::size_t(k)] = QPointF(std::sin(45 * k * kDeg), -std::cos(45 * k * kDeg));
        return t;
    }();
    // Negative multiples fold into the table too: -45 gives steps -1, (-1 % 8 + 8) % 8 = 7, the
    // entry for 315.
    const double steps = thetaDegrees / 45.0;
    if (steps == std::floor(steps)) return table[std::size_t(((long(steps) % 8) + 8) % 8)];
    return QPointF(std::sin(thetaDegrees * kDeg), -std::cos(thetaDegrees * kDeg));
}

QPointF Toward(QPointF from, double length, double thetaDegrees) { return from + Heading(thetaDegrees) * length; }

// Truncation goes toward zero, so -0.5 becomes 0, not -1.
QPointF Truncated(QPointF p) { return QPointF(std::trunc(p.x()), std::trunc(p.y())); }

}  // namespace

// RosePoint(10, 90) is (60, 50), ten units east of the box centre.
QPointF RosePoint(double rho, double theta) { return Toward(QPointF(50, 50), rho, theta); }

RoseFigure BuildRoseFigure(const PilotChartCell& cell, RoseKind kind)
{
    RoseFigure f;
    if (PictureRoseAbsent(cell, kind)) {
        f.noData = true;
        return f;
    }
    const bool wind = kind == RoseKind::Wind;
    // The angle of the end marks against the ray: at 45 they lean outward, like feathers; at 135
    // they lean back toward the centre, like barbs.
    const double phi = wind ? 45 : 135;
    const std::int16_t* speeds = Speeds(cell, kind);
    const std::int16_t* freqs = Frequencies(cell, kind);
    for (int k = 0; k < 8; ++k) {
        const double theta = 45.0 * k;
        // Frequencies are stored in hundredths of a percent: 4550 is 45.5 %, which draws a 30-unit
        // ray and the label "45".
        const double percent = freqs[k] / 100.0;
        double r = std::min(percent, 30.0);
        // Zero-length pieces draw nothing and are left out.
        auto ray = [&](double from, double to) {
            if (to != from) f.strokes.emplace_back(RosePoint(10 + from, theta), RosePoint(10 + to, theta));
        };
        ray(0, r);
        // Speeds are stored in hundredths of a knot.
        const int c = SpeedClass(kind, speeds[k] / 100.0);
        // Short rays of strong classes are lengthened so their marks fit.
        if (c > 2 && r < 3) {
            const double was = r;
            r = wind ? 2 : 4;
            ray(was, r);
        }
        if (c > 4 && r < 6) {
            const double was = r;
            r = wind ? 5 : 7;
            ray(was, r);
        }
        const QPointF tip = RosePoint(10 + r, theta);
        const QPointF anchors[3] = {tip, RosePoint(10 + r - 3, theta), RosePoint(10 + r - 6, theta)};
        QPointF ends[6];
        // Marks m = 0, 1 hang at the tip, 2, 3 at r - 3 and 4, 5 at r - 6, one on each side. A
        // class of c draws the first c of them: class 4 gives two at the tip and two 3 units in.
        for (int m = 0; m < 6; ++m) {
            const QPointF a = anchors[m / 2];
            ends[m] = Toward(a, 7, m % 2 == 0 ? theta - phi : theta + phi);
            if (c >= m + 1) f.strokes.emplace_back(a, ends[m]);
        }
        // The filled head joins the tip, the first tip mark's end, the third anchor and both of
        // its marks' ends.
        if (c >= 7) f.filled.push_back(QPolygonF({tip, ends[0], ends[4], anchors[2], ends[5]}));
        if (percent >= 30) {
            f.percents.push_back({QString::number(int(percent)), RosePoint(25, theta), RoseText::Anchor::Centre, k});
        }
    }
    // Wind calms are shown as stored; current calms are in hundredths and rounded to a whole
    // number.
    f.calms = wind ? QString::number(cell.WindCalms)
                   : QString::asprintf("%.0f", cell.CurrentCalms / 100.0);
    return f;
}

std::vector<RoseText> RoseDirectionLabels(const PilotChartCell& cell, RoseKind kind,
                                          const std::function<QSizeF(const QString&)>& size)
{
    std::vector<RoseText> out;
    if (PictureRoseAbsent(cell, kind)) return out;
    const bool wind = kind == RoseKind::Wind;
    const double sideY = wind ? 37 : 33;
    for (int k = 0; k < 8; ++k) {
        // Directions with zero frequency get no label.
        if (Frequencies(cell, kind)[k] == 0) continue;
        const double knots = Speeds(cell, kind)[k] / 100.0;
        const QString t = wind ? QStringLiteral("F%1").arg(BeaufortForceRounded(float(knots)))
                               : QString::asprintf("%.1fK", knots);
        const QSizeF sz = size(t);
        const double w = sz.width(), h = sz.height();
        QPointF at;
        switch (k) {
        // Each label sits in its direction's corner or edge of the box, clockwise from the top
        // centre. Right- and bottom-aligned ones use the measured size: a 20-wide label at
        // direction 2 starts at x 80.
        case 0: at = {(100 - w) / 2, 0}; break;
        case 1: at = {100 - w, 0}; break;
        case 2: at = {100 - w, sideY}; break;
        case 3: at = {100 - w, 100 - h}; break;
        case 4: at = {(100 - w) / 2, 100 - h}; break;
        case 5: at = {0, 100 - h}; break;
        case 6: at = {0, sideY}; break;
        default: at = {0, 0}; break;
        }
        out.push_back({t, at, RoseText::Anchor::TopLeft, k});
    }
    return out;
}

std::vector<QLineF> RoseArrow(const PilotChartCell& cell, RoseKind kind, bool averageDirection)
{
    const int mode = averageDirection ? 1 : 0;
    int d;
    int c;
    double from, to;
    if (kind == RoseKind::Wind) {
        d = WindDirection(cell, mode);
        c = BeaufortForceRounded(float(WindSpeedForDirection(cell, d)));
        // The direction is where the wind comes from, so the arrow points the opposite way; a
        // current's direction is already where it sets.
        from = d, to = d + 180;  // the way the wind blows
    } else {
        d = CurrentDirection(cell, mode);
        c = CurrentSpeedClass(float(CurrentSpeedForDirection(cell, d)));
        from = d + 180, to = d;  // the way the current sets
    }
    // The shaft reaches L units on each side of the centre: force 6 gives 50, the full width of
    // the box.
    const double L = c * 0.8333333333333333 * 10;
    const QPointF end = RosePoint(L, to);
    std::vector<QLineF> lines;
    lines.emplace_back(RosePoint(L, from), end);
    // The head strokes run back from the end at 135 degrees on each side of the arrow's direction.
    lines.emplace_back(end, Toward(end, 20, to - 135));
    lines.emplace_back(end, Toward(end, 20, to + 135));
    return lines;
}

void DrawRoseFigure(QPainter& p, const RoseFigure& f, QPointF origin, double s, bool fillCircle,
                    const QColor& textColour)
{
    // Every point is scaled and truncated, so a stroke can shrink to one point; those are skipped.
    auto map = [&](QPointF u) { return Truncated(origin + u * s); };
    const QPen pen = p.pen();
    for (const QLineF& l : f.strokes) {
        const QPointF a = map(l.p1()), b = map(l.p2());
        if (a != b) p.drawLine(a, b);
    }
    if (!f.filled.empty()) {
        p.setBrush(Qt::red);
        for (const QPolygonF& poly : f.filled) {
            QPolygonF q;
            for (const QPointF& u : poly) q << map(u);
            p.drawPolygon(q);
        }
    }
    // The circle is drawn after the rays and heads, so when filled it covers the ray ends at
    // radius 10. The brush is left empty afterwards and is not restored.
    p.setBrush(fillCircle ? p.background() : QBrush(Qt::NoBrush));
    p.drawEllipse(QRectF(map(f.centre.topLeft()), map(f.centre.bottomRight())));
    p.setBrush(Qt::NoBrush);
    if (textColour.isValid()) p.setPen(textColour);
    const QFontMetricsF fm(p.font());
    // TopLeft boxes start at the point; TopCentre shifts left by half the width; Centre shifts by
    // half the width and half the height.
    auto text = [&](const RoseText& t) {
        const QPointF at = map(t.at);
        const QRectF box(QPointF(0, 0), fm.size(Qt::TextSingleLine, t.text));
        QPointF topLeft = at;
        if (t.anchor == RoseText::Anchor::TopCentre) topLeft = at - QPointF(box.width() / 2, 0);
        else if (t.anchor == RoseText::Anchor::Centre) topLeft = at - QPointF(box.width() / 2, box.height() / 2);
        p.drawText(QRectF(topLeft, box.size()), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, t.text);
    };
    for (const RoseText& t : f.percents) text(t);
    if (!f.calms.isEmpty()) text({f.calms, f.centre.center(), RoseText::Anchor::Centre, -1});
    p.setPen(pen);
}

void RoseBatch::addLine(QPointF a, QPointF b)
{
    if (a != b) lines_.emplace_back(a, b);
}

// Texts keep only a centre point here, since flush centres every text. That matches the percents,
// which are all anchored at their centre.
void RoseBatch::add(const RoseFigure& f, QPointF origin, double s)
{
    auto map = [&](QPointF u) { return Truncated(origin + u * s); };
    for (const QLineF& l : f.strokes) addLine(map(l.p1()), map(l.p2()));
    for (const QPolygonF& poly : f.filled) {
        QPolygonF q;
        for (const QPointF& u : poly) q << map(u);
        filled_.push_back(std::move(q));
    }
    circles_.emplace_back(map(f.centre.topLeft()), map(f.centre.bottomRight()));
    for (const RoseText& t : f.percents) texts_.emplace_back(map(t.at), t.text);
    if (!f.calms.isEmpty()) texts_.emplace_back(map(f.centre.center()), f.calms);
}

namespace {

// The picture a painter draws on when one-pixel solid strokes may be plotted straight
// into it; null otherwise.
QImage* PlainPicture(QPainter& p)
{
    // Direct pixel writes match what QPainter would draw only in this plain case: a premultiplied
    // 32-bit image at ratio 1 with no transform or clip, and a solid, opaque, thin, unsmoothed pen
    // under SourceOver. With full alpha, blending is plain replacement.
    auto* img = dynamic_cast<QImage*>(p.device());
    if (!img || img->format() != QImage::Format_ARGB32_Premultiplied || img->devicePixelRatio() != 1.0 ||
        p.transform().type() != QTransform::TxNone || p.hasClipping() || p.pen().style() != Qt::SolidLine ||
        p.pen().widthF() > 1 || p.renderHints().testFlag(QPainter::Antialiasing) ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver || p.pen().color().alpha() != 255)
        return nullptr;
    return img;
}

// Circle outlines (midpoint algorithm) of the rectangles' inscribed circles.
bool PlotCirclesDirectly(QPainter& p, const std::vector<QRectF>& circles)
{
    QImage* img = PlainPicture(p);
    if (!img) return false;
    const QRgb rgb = p.pen().color().rgba();
    const int w = img->width(), h = img->height();
    // The stride is counted in pixels, four bytes each.
    const qsizetype stride = img->bytesPerLine() / 4;
    auto* bits = reinterpret_cast<QRgb*>(img->bits());
    auto plot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h) bits[y * stride + x] = rgb;
    };
    for (const QRectF& r : circles) {
        // A 20 x 20 rectangle at (40, 40) gives centre (50, 50) and radius 10.
        const int cx = int(r.center().x()), cy = int(r.center().y());
        const int radius = int(std::lround(std::min(r.width(), r.height()) / 2));
        // err is the midpoint decision value. Each step plots the eight symmetric points and ends
        // once x falls below y, after the first octant.
        int x = radius, y = 0, err = 1 - radius;
        while (x >= y) {
            for (const auto& [dx, dy] : {std::pair{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}})
                plot(cx + dx, cy + dy);
            ++y;
            if (err < 0) {
                err += 2 * y + 1;
            } else {
                --x;
                err += 2 * (y - x) + 1;
            }
        }
    }
    return true;
}

// One-pixel solid lines straight into a 32-bit picture (Bresenham, both ends drawn), for
// the thousands of short strokes of an overlay; the painter's line set-up costs more
// than the few pixels each stroke has.
bool PlotLinesDirectly(QPainter& p, const std::vector<QLineF>& lines)
{
    QImage* img = PlainPicture(p);
    if (!img) return false;
    const QRgb rgb = p.pen().color().rgba();
    const int w = img->width(), h = img->height();
    const qsizetype stride = img->bytesPerLine() / 4;
    auto* bits = reinterpret_cast<QRgb*>(img->bits());
    for (const QLineF& l : lines) {
        // End points are truncated to whole pixels. err starts at dx + dy with dy negative, and
        // the two tests below may move along both axes in one step.
        int x0 = int(l.x1()), y0 = int(l.y1());
        const int x1 = int(l.x2()), y1 = int(l.y2());
        const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            if (x0 >= 0 && y0 >= 0 && x0 < w && y0 < h) bits[y0 * stride + x0] = rgb;
            // The end pixel is plotted before this check, so both ends are drawn.
            if (x0 == x1 && y0 == y1) break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    return true;
}

}  // namespace

// Each kind falls back to the painter's own calls when direct plotting is refused. The order is
// lines, heads, circles, then texts. Everything is cleared afterwards, so the batch can be reused.
void RoseBatch::flush(QPainter& p, const QColor& textColour)
{
    const QPen pen = p.pen();
    if (!lines_.empty() && !PlotLinesDirectly(p, lines_)) p.drawLines(lines_.data(), int(lines_.size()));
    if (!filled_.empty()) {
        p.setBrush(Qt::red);
        for (const QPolygonF& q : filled_) p.drawPolygon(q);
    }
    p.setBrush(Qt::NoBrush);
    if (!PlotCirclesDirectly(p, circles_))
        for (const QRectF& r : circles_) p.drawEllipse(r);
    if (!texts_.empty()) {
        p.setPen(textColour);
        // Layout is kept per flush and per distinct string: the same calm figure repeated over
        // many cells is prepared only once.
        QHash<QString, QStaticText> laidOut;
        for (const auto& [centre, text] : texts_) {
            auto it = laidOut.find(text);
            if (it == laidOut.end()) {
                QStaticText st(text);
                st.setTextFormat(Qt::PlainText);
                st.prepare(QTransform(), p.font());
                it = laidOut.insert(text, st);
            }
            const QSizeF sz = it->size();
            p.drawStaticText(centre - QPointF(sz.width() / 2, sz.height() / 2), *it);
        }
        p.setPen(pen);
    }
    lines_.clear();
    filled_.clear();
    circles_.clear();
    texts_.clear();
}

// Wrapped in save and restore, so the caller's painter state is unchanged.
void DrawRoseReadout(QPainter& p, const PilotChartCell& cell, RoseKind kind, QSize size)
{
    const bool wind = kind == RoseKind::Wind;
    // The window's colours (dark in the night look); the wind rose on the button colour.
    const QPalette pal = QApplication::palette();
    const QColor back = pal.color(wind ? QPalette::Button : QPalette::Base);
    const QColor ink = pal.color(QPalette::Text);
    p.save();
    // The target is cleared one pixel beyond its edges.
    p.fillRect(QRect(-1, -1, size.width() + 2, size.height() + 2), back);
    // Integer division centres the 100-unit box: a 120 x 110 target gives origin (10, 5), a
    // 101-wide one x 0.
    const QPointF origin((size.width() - 100) / 2, (size.height() - 100) / 2);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    p.setBackground(back);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Texts in the font's colour, the rose in the picture's pen.
    p.setPen(ink);
    const RoseFigure f = BuildRoseFigure(cell, kind);
    if (f.noData) {
        p.drawText(QRectF(origin + QPointF(30, 45), QSizeF(100, 20)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                   QStringLiteral("No Data"));
        p.restore();
        return;
    }
    const QFontMetricsF fm(font);
    // Label positions are truncated before the origin is added, and each box is measured with the
    // same font metrics as the placement.
    for (const RoseText& t :
         RoseDirectionLabels(cell, kind, [&fm](const QString& s) { return fm.size(Qt::TextSingleLine, s); }))
        p.drawText(QRectF(origin + Truncated(t.at), fm.size(Qt::TextSingleLine, t.text)),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, t.text);
    // Wind roses use a red pen, current roses the palette's text colour.
    p.setPen(QPen(wind ? QColor(Qt::red) : ink, 1));
    // At scale 1 with the circle filled, the centre circle takes the background set above.
    DrawRoseFigure(p, f, origin, 1.0, true, ink);
    p.restore();
}

QPixmap RoseReadoutPicture(const PilotChartCell& cell, RoseKind kind, QSize size)
{
    // The pixmap starts uninitialised; the readout's fill covers all of it.
    QPixmap pm(size);
    QPainter p(&pm);
    DrawRoseReadout(p, cell, kind, size);
    return pm;
}

}  // namespace tsr2
