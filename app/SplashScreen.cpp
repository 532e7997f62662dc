// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/SplashScreen.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QtMath>

namespace tsr2::app {

QString ProgramVersion()
{
#ifdef TSR2_VERSION
    return QStringLiteral(TSR2_VERSION);
#else
    return QStringLiteral("0.0.0");
#endif
}

namespace {
const QString kTitle = QStringLiteral("Tessaroute 2");

double RoseRadius(QSize size) { return std::min(size.width(), size.height()) * 0.30; }
QPointF RoseCentre(QSize size) { return QPointF(size.height() * 0.45, size.height() * 0.45); }
}  // namespace

QRectF ProgramTitleRect(QSize size)
{
    const int w = size.width(), h = size.height();
    const double left = RoseCentre(size).x() + RoseRadius(size) + h * 0.1;
    return QRectF(left, 0, w - left - 6, h * 0.7);
}

QFont ProgramTitleFont(const QFont& base, QSize size)
{
    const QRectF room = ProgramTitleRect(size);
    QFont f = base;
    f.setBold(true);
    for (int px = std::max(12, size.height() / 6); px >= 8; --px) {
        f.setPixelSize(px);
        if (QFontMetricsF(f).horizontalAdvance(kTitle) <= room.width()) break;
    }
    return f;
}

QPixmap ProgramPicture(QSize size, qreal dpr)
{
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = size.width(), h = size.height();
    QLinearGradient sea(0, 0, 0, h);
    sea.setColorAt(0, QColor(12, 44, 92));
    sea.setColorAt(1, QColor(18, 110, 150));
    p.fillRect(pm.rect(), sea);

    // A few swell lines across the lower half.
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    for (int i = 0; i < 6; ++i) {
        QPainterPath wave;
        const double y0 = h * (0.62 + i * 0.06);
        wave.moveTo(0, y0);
        for (int x = 0; x <= w; x += 8) wave.lineTo(x, y0 + 4 * std::sin((x + i * 37) / 28.0));
        p.drawPath(wave);
    }

    // Compass rose on the left.
    const double r = RoseRadius(size);
    const QPointF c = RoseCentre(size);
    p.setPen(QPen(QColor(230, 230, 210), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    for (int k = 0; k < 8; ++k) {
        const double a = qDegreesToRadians(45.0 * k);
        const double len = (k % 2 == 0) ? r : r * 0.6;
        const QPointF tip(c.x() + len * std::sin(a), c.y() - len * std::cos(a));
        const QPointF l(c.x() + r * 0.12 * std::sin(a - M_PI / 2), c.y() - r * 0.12 * std::cos(a - M_PI / 2));
        const QPointF rr(c.x() + r * 0.12 * std::sin(a + M_PI / 2), c.y() - r * 0.12 * std::cos(a + M_PI / 2));
        QPolygonF pt;
        pt << tip << l << c << rr;
        p.setBrush(k == 0 ? QColor(200, 40, 40) : QColor(235, 235, 220));
        p.drawPolygon(pt);
    }

    // The name.
    QFont f = ProgramTitleFont(p.font(), size);
    p.setFont(f);
    p.setPen(QColor(250, 250, 240));
    const QRectF textRect = ProgramTitleRect(size);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, kTitle);
    f.setPixelSize(std::max(9, h / 14));
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(210, 225, 235));
    p.drawText(QRectF(textRect.left(), h * 0.55, textRect.width(), h * 0.15), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Ocean passage planning"));
    return pm;
}

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashScreen"));
    setFixedSize(440, 220);
    picture_ = ProgramPicture(size(), devicePixelRatioF());
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        move(g.center() - rect().center());
    }
}

QString SplashScreen::VersionText() const
{
    return QStringLiteral("Version: ") + ProgramVersion();
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
    p.setPen(QColor(230, 235, 240));
    p.drawText(rect().adjusted(10, 0, -12, -8), Qt::AlignRight | Qt::AlignBottom, VersionText());
}

}  // namespace tsr2::app
