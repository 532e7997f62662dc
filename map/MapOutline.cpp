// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/MapOutline.h"

#include <QPainter>

namespace tsr2 {

QColor ContrastingColour(const QColor& c)
{
    // Rec. 601 luma, as the eye weighs the three primaries.
    const double luma = 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF();
    return luma > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

void DrawOutlinedText(QPainter& p, QPointF baseline, const QString& text, const QColor& rim)
{
    const QPen pen = p.pen();
    p.setPen(rim.isValid() ? rim : ContrastingColour(pen.color()));
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy) p.drawText(baseline + QPointF(dx, dy), text);
    p.setPen(pen);
    p.drawText(baseline, text);
}

}  // namespace tsr2
