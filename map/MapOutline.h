// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Contrasting outlines, so lines, markers and their text stay visible on any
// background: the plain map colours as well as the satellite texture.
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

class QPainter;

namespace tsr2 {

// Black for a light colour, white for a dark one (by perceived brightness).
QColor ContrastingColour(const QColor& colour);

// `text` in the painter's pen colour with a one-pixel rim in `rim` (by default the
// contrasting colour of the pen) around every glyph; `baseline` as for drawText.
void DrawOutlinedText(QPainter& p, QPointF baseline, const QString& text, const QColor& rim = QColor());

}  // namespace tsr2
