// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/MainIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace tsr2::app {

namespace {

// Draws eight kite-shaped points at 45-degree steps, measured clockwise from straight up. x grows
// with the sine and y shrinks with the cosine because screen y points down. Odd k gives the
// shorter points (0.6 r). For example, with r = 9 at (11, 11), k = 0 tips at (11, 2) and k = 2
// tips at (20, 11).
void Star(QPainter& p, QPointF c, double r, const QColor& col)
{
    p.setPen(QPen(col.darker(150), 1));
    p.setBrush(col);
    for (int k = 0; k < 8; ++k) {
        const double a = qDegreesToRadians(45.0 * k);
        const double len = k % 2 ? r * 0.6 : r;
        QPolygonF t;
        // Each kite runs from the tip to a point 2 px to one side of the centre, then to the
        // centre, then to 2 px on the other side. Its outline is a darker shade of the fill.
        t << QPointF(c.x() + len * std::sin(a), c.y() - len * std::cos(a))
          << QPointF(c.x() + 2 * std::sin(a + M_PI / 2), c.y() - 2 * std::cos(a + M_PI / 2)) << c
          << QPointF(c.x() + 2 * std::sin(a - M_PI / 2), c.y() - 2 * std::cos(a - M_PI / 2));
        p.drawPolygon(t);
    }
}

// The lens rim at 45 degrees lies near (13.24, 13.24), since 9 + 6·cos 45° ≈ 13.24. The handle
// therefore starts just outside the lens and runs to (19, 19) with a rounded end.
void Magnifier(QPainter& p)
{
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(220, 240, 255));
    p.drawEllipse(QPointF(9, 9), 6, 6);
    p.setPen(QPen(QColor(90, 60, 20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13.5, 13.5), QPointF(19, 19));
}

}  // namespace

QIcon ToolIcon(const QString& name)
{
    // Every icon is painted on a transparent 22 by 22 pixmap. A name that matches no branch
    // returns an empty, fully transparent icon.
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    if (name == QLatin1String("new") || name == QLatin1String("reports")) {
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        QPolygonF page;
        // The cut from (14, 2) to (18, 6) gives the page a folded top-right corner.
        page << QPointF(5, 2) << QPointF(14, 2) << QPointF(18, 6) << QPointF(18, 20) << QPointF(5, 20);
        p.drawPolygon(page);
        if (name == QLatin1String("reports")) {
            p.setPen(QPen(QColor(30, 80, 160), 1.2));
            // Four text lines are drawn, at y = 8, 11, 14 and 17.
            for (int y = 8; y <= 17; y += 3) p.drawLine(8, y, 15, y);
        } else {
            p.setPen(QPen(QColor(20, 140, 20), 2));
            // A green plus sign centred at (11, 13) sits on the page.
            p.drawLine(11, 9, 11, 17);
            p.drawLine(7, 13, 15, 13);
        }
    } else if (name == QLatin1String("open")) {
        p.setPen(QPen(QColor(120, 90, 10), 1));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(QRectF(2, 6, 16, 12));
        p.setBrush(QColor(250, 220, 120));
        QPolygonF flap;
        // The flap is a parallelogram shifted right at its top edge, drawn over the lower part of
        // the folder body.
        flap << QPointF(5, 10) << QPointF(21, 10) << QPointF(18, 18) << QPointF(2, 18);
        p.drawPolygon(flap);
    } else if (name == QLatin1String("save")) {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(60, 90, 170));
        p.drawRect(QRectF(3, 3, 16, 16));
        p.setBrush(Qt::white);
        // A white strip and a grey lower block are drawn over the blue square.
        p.drawRect(QRectF(6, 3, 10, 6));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(7, 12, 8, 7));
    } else if (name == QLatin1String("add") || name == QLatin1String("stop")) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(0, 255, 0));
        // Both icons share the small green square on the left. "add" then draws a green plus
        // centred near (16, 11), and "stop" draws a red cross between x = 12 and 20.
        p.drawRect(QRectF(3, 8, 7, 7));
        p.setPen(QPen(name == QLatin1String("add") ? QColor(20, 120, 20) : QColor(200, 30, 30), 2.5));
        if (name == QLatin1String("add")) {
            p.drawLine(16, 5, 16, 17);
            p.drawLine(10, 11, 21, 11);
        } else {
            p.drawLine(12, 6, 20, 16);
            p.drawLine(20, 6, 12, 16);
        }
    } else if (name == QLatin1String("overlays")) {
        // The gradient spans the full icon width, so the rectangle shades from blue through yellow
        // to red across x = 2 to 20.
        QLinearGradient g(0, 0, 22, 0);
        g.setColorAt(0, Qt::blue);
        g.setColorAt(0.5, Qt::yellow);
        g.setColorAt(1, Qt::red);
        p.setPen(QPen(ink, 1));
        p.setBrush(g);
        p.drawRect(QRectF(2, 4, 18, 14));
    } else if (name == QLatin1String("windrose")) {
        Star(p, QPointF(11, 11), 9, QColor(220, 40, 40));
    } else if (name == QLatin1String("currentrose")) {
        Star(p, QPointF(11, 11), 9, QColor(40, 60, 220));
    } else if (name == QLatin1String("cyclones")) {
        // The storm symbol of the weather charts: a ring with two curved arms.
        p.setPen(QPen(QColor(200, 30, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(11, 11), 4, 4);
        QPainterPath arms;
        arms.moveTo(15, 11);
        arms.cubicTo(15, 5, 11, 2, 6, 3);
        arms.moveTo(7, 11);
        arms.cubicTo(7, 17, 11, 20, 16, 19);
        p.drawPath(arms);
    } else if (name == QLatin1String("locations")) {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(220, 40, 40));
        QPainterPath pin;
        pin.moveTo(11, 20);
        pin.cubicTo(3, 11, 4, 2, 11, 2);
        pin.cubicTo(18, 2, 19, 11, 11, 20);
        p.drawPath(pin);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(11, 8), 2.5, 2.5);
    } else if (name == QLatin1String("grid") || name == QLatin1String("cartesian")) {
        p.setPen(QPen(QColor(110, 110, 110), 1));
        p.setBrush(name == QLatin1String("cartesian") ? QColor(150, 220, 240) : Qt::NoBrush);
        p.drawRect(QRectF(2, 4, 18, 14));
        // Vertical lines fall at x = 6, 10, 14 and 18, and horizontal lines at y = 8, 12 and 16,
        // inside the rectangle's edges. "cartesian" differs from "grid" only by its light blue
        // fill.
        for (int x = 6; x < 20; x += 4) p.drawLine(x, 4, x, 18);
        for (int y = 8; y < 18; y += 4) p.drawLine(2, y, 20, y);
    } else if (name == QLatin1String("texture") || name == QLatin1String("spherical") ||
               name == QLatin1String("zoomall")) {
        // The gradient centre (8, 8) lies up and left of the disc centre (11, 11), so the disc is
        // lightest toward its upper left.
        QRadialGradient g(QPointF(8, 8), 12);
        g.setColorAt(0, QColor(160, 220, 255));
        g.setColorAt(1, QColor(20, 80, 160));
        p.setPen(QPen(QColor(20, 50, 100), 1));
        p.setBrush(g);
        p.drawEllipse(QPointF(11, 11), 9, 9);
        // Two blobs are drawn on the disc, dark green for "texture" and pale green for "spherical"
        // and "zoomall".
        p.setBrush(name == QLatin1String("texture") ? QColor(90, 150, 60) : QColor(200, 240, 190));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(8, 9), 3, 4);
        p.drawEllipse(QPointF(14, 14), 3, 2.5);
        if (name == QLatin1String("spherical")) {
            // "spherical" adds a half-transparent white ellipse 4 wide and 9 tall, and a
            // horizontal line through the centre.
            p.setPen(QPen(QColor(255, 255, 255, 150), 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(11, 11), 4, 9);
            p.drawLine(2, 11, 20, 11);
        }
    } else if (name == QLatin1String("mercator")) {
        p.setPen(QPen(QColor(20, 50, 100), 1));
        p.setBrush(QColor(150, 220, 240));
        p.drawRect(QRectF(2, 3, 18, 16));
        p.setPen(QPen(QColor(255, 255, 255), 1));
        for (int x = 6; x < 20; x += 4) p.drawLine(x, 3, x, 19);
        // The horizontal lines are 3, 2, 2 and 3 px apart, so they lie closer together toward the
        // middle.
        for (double y : {6.0, 9.0, 11.0, 13.0, 16.0}) p.drawLine(QPointF(2, y), QPointF(20, y));
    } else if (name == QLatin1String("noon")) {
        p.setPen(QPen(QColor(230, 150, 0), 1.5));
        // Eight rays run from radius 6 to radius 9.5 at 45-degree steps, using the same angle
        // convention as Star. The disc drawn afterwards keeps the orange pen as its outline.
        for (int k = 0; k < 8; ++k) {
            const double a = qDegreesToRadians(45.0 * k);
            p.drawLine(QPointF(11 + 6 * std::sin(a), 11 - 6 * std::cos(a)),
                       QPointF(11 + 9.5 * std::sin(a), 11 - 9.5 * std::cos(a)));
        }
        p.setBrush(QColor(255, 210, 0));
        p.drawEllipse(QPointF(11, 11), 4.5, 4.5);
    } else if (name == QLatin1String("instant")) {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(255, 255, 230));
        p.drawRect(QRectF(4, 2, 14, 18));
        // The vertical gradient spans the whole icon, but only the band from y = 13 to 16 shows
        // it.
        QLinearGradient g(0, 0, 0, 22);
        g.setColorAt(0, Qt::blue);
        g.setColorAt(1, Qt::red);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRect(QRectF(6, 13, 10, 3));
        p.setPen(QPen(ink, 1));
        // Three ruled lines are drawn, at y = 5, 8 and 11.
        for (int y = 5; y <= 11; y += 3) p.drawLine(7, y, 15, y);
    } else if (name == QLatin1String("gps")) {
        p.setPen(QPen(QColor(20, 120, 60), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(11, 11), 7, 7);
        // The cross hairs run from 1 to 21, past the ring of radius 7.
        p.drawLine(11, 1, 11, 21);
        p.drawLine(1, 11, 21, 11);
        p.setBrush(QColor(20, 160, 80));
        p.drawEllipse(QPointF(11, 11), 2.5, 2.5);
    } else if (name == QLatin1String("zoomin") || name == QLatin1String("zoomout")) {
        Magnifier(p);
        p.setPen(QPen(ink, 1.6));
        // The minus bar crosses the lens centre at y = 9; "zoomin" adds the vertical bar that
        // makes it a plus.
        p.drawLine(QPointF(6, 9), QPointF(12, 9));
        if (name == QLatin1String("zoomin")) p.drawLine(QPointF(9, 6), QPointF(9, 12));
    }
    // The painter is ended before the pixmap is handed to QIcon.
    p.end();
    return QIcon(pm);
}

}  // namespace tsr2::app
