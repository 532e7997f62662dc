// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The optimiser's population on the map while a run goes on: every candidate route as
// great-circle pieces between its points, the worst first, the best (candidate 0) last
// in a lighter colour and a wider pen. New populations arrive far faster than the eye
// can follow; the map is repainted at most every RepaintInterval, always with the latest.
#pragma once

#include "map/MapView.h"

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace tsr2 {

class OptimiserMapDrawing : public QObject, public MapDrawing {
    Q_OBJECT
public:
    static constexpr int RepaintInterval = 50;  // milliseconds

    // Registers itself with `view`; removes itself when destroyed.
    explicit OptimiserMapDrawing(MapView* view, QObject* parent = nullptr);
    ~OptimiserMapDrawing() override;

    // Candidates in order, each its points as (lat, lon); candidate 0 is the best.
    using Population = std::vector<std::vector<QPointF>>;
    void setPopulation(Population population);
    // Nothing drawn any more (the run is over and answered); repaints at once.
    void clear();
    bool isShown() const { return !population_.empty(); }
    const Population& population() const { return population_; }

    // "GCLinesColor": the colour of the candidates; the best is drawn lightened.
    void setLineColour(const QColor& colour) { colour_ = colour; }
    QColor lineColour() const { return colour_; }
    QColor bestColour() const;

    // Repaints asked of the map (for tests of the pace).
    int repaintsRequested() const { return repaints_; }

    void draw(QPainter& painter, const MapView& view) override;

private:
    void Repaint();

    QPointer<MapView> view_;
    Population population_;
    QColor colour_{0, 0, 255};
    QTimer pending_;
    QElapsedTimer sinceRepaint_;
    int repaints_ = 0;
};

}  // namespace tsr2
