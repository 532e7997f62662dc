// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Wind and current roses of a pilot chart cell: the figure in its 100 x 100 unit box
// (centre (50, 50), x right, y down, directions clockwise from north), the read-out
// pictures of the weather panel, and the single arrow the overlays draw per cell
// when full roses are switched off.
//
// A ray per direction runs from radius 10 outward by the direction's frequency
// (at most 30 units); its class (Beaufort force for wind, speed class for current)
// adds 7-unit strokes at the end: feathers pointing outward for wind, arrowhead
// barbs pointing back for current, two per anchor, anchors 3 units apart; from
// class 7 the head is filled.
#pragma once

#include "climate/PilotChart.h"

#include <QColor>
#include <QLineF>
#include <QPixmap>
#include <QPolygonF>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace tsr2 {

enum class RoseKind { Wind, Current };

struct RoseText {
    QString text;
    QPointF at;  // see `anchor`
    // Where `at` lies on the text's box: top-left, top-centre or the box's centre.
    enum class Anchor { TopLeft, TopCentre, Centre } anchor = Anchor::TopLeft;
    int direction = -1;  // 0..7 for a direction label, -1 otherwise
};

// A rose in box units, before truncation and scaling.
struct RoseFigure {
    bool noData = false;             // the rose is absent: only "No Data" is shown
    std::vector<QLineF> strokes;     // rays and their marks, in drawing order
    std::vector<QPolygonF> filled;   // heads of class 7 and above, filled red
    std::vector<RoseText> percents;  // frequencies of 30 % or more, centred at radius 25
    QRectF centre{40, 40, 20, 20};   // the centre circle
    QString calms;                   // centred in the circle
};

// The figure of a cell's wind or current rose (no direction labels).
RoseFigure BuildRoseFigure(const PilotChartCell& cell, RoseKind kind);

// The point at radius rho in compass direction theta (degrees) in box units.
QPointF RosePoint(double rho, double thetaDegrees);

// Direction labels of the read-out picture, for directions with a frequency: "F5"
// for wind, "0.6K" for current. Right- and bottom-aligned labels are placed by their
// size, which `size` measures in the font in use.
std::vector<RoseText> RoseDirectionLabels(const PilotChartCell& cell, RoseKind kind,
                                          const std::function<QSizeF(const QString&)>& size);

// The one arrow of the overlays' arrow mode, through the box centre: the shaft and
// the two 20-unit head strokes. `averageDirection` picks the weighted average
// direction (otherwise the most frequent one).
std::vector<QLineF> RoseArrow(const PilotChartCell& cell, RoseKind kind, bool averageDirection);

// Draws a figure scaled by `scale` pixels per unit with the box's top-left corner at
// `origin`; every point is truncated to whole pixels. Uses the painter's pen for
// strokes and the circle, red for filled heads, and the painter's font for the texts
// (in `textColour`, or the pen's colour when that is invalid). The circle is filled
// with the painter's background when `fillCircle` is set.
void DrawRoseFigure(QPainter& p, const RoseFigure& figure, QPointF origin, double scale, bool fillCircle,
                    const QColor& textColour = {});

// Many roses drawn together (the map overlays): every stroke, head, circle and text
// collected first, then drawn in one go per kind, with each distinct text laid out once.
class RoseBatch {
public:
    // A figure scaled by `scale` from `origin`, points truncated to whole pixels.
    void add(const RoseFigure& figure, QPointF origin, double scale);
    void addLine(QPointF a, QPointF b);
    void addCircle(const QRectF& r) { circles_.push_back(r); }
    // Draws everything with the painter's pen and font (texts in `textColour`) and empties the batch.
    void flush(QPainter& p, const QColor& textColour);
    bool empty() const { return lines_.empty() && circles_.empty() && texts_.empty(); }

private:
    std::vector<QLineF> lines_;
    std::vector<QPolygonF> filled_;
    std::vector<QRectF> circles_;
    std::vector<std::pair<QPointF, QString>> texts_;  // centres
};

// The read-out pictures: a 100 x 100 rose centred in a picture of `size` (wind: red
// pen on the button face; current: black pen on white).
QPixmap RoseReadoutPicture(const PilotChartCell& cell, RoseKind kind, QSize size);
// The same drawn into a painter at the picture's top-left corner.
void DrawRoseReadout(QPainter& p, const PilotChartCell& cell, RoseKind kind, QSize size);

}  // namespace tsr2
