// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The speed graph of the vessel profile editor: one curve per wind angle of the speed
// table over the Beaufort forces 0..12, the selected curve drawn wide and reshaped
// point by point with the mouse.
//
// Drawing and the mouse work in logical units: x is 100 per force (the frame runs
// from 0 to 1200), y 100 per knot (0 to 2000 = 20 knots); the widget shows x from
// -300 to 1250 and y from -250 to 2075 whatever its size, so the graph stays crisp
// at any screen density. Speeds are held in knots; only the speed scale follows the
// user's speed unit.
#pragma once

#include "passage/PassageRecords.h"
#include "passage/PolarImport.h"

#include <QPointF>
#include <QWidget>
#include <functional>

namespace tsr2::app {

class SpeedGraph : public QWidget {
    Q_OBJECT
public:
    explicit SpeedGraph(QWidget* parent = nullptr);

    // Colours of the curves of columns 1..5: red, blue, green, fuchsia, purple.
    static QColor CurveColour(int column);

    // What is drawn. The table must outlive the graph's use of it.
    void SetTable(const tsr2::BoatSpeedTable* table) { table_ = table; update(); }
    void SetMarks(const tsr2::SpeedTableMarks* marks) { marks_ = marks; update(); }
    void SetColumnCount(int columns) { columns_ = columns; update(); }  // 4 sail, 5 power
    void SetSelectedColumn(int column) { selected_ = column; update(); }
    int SelectedColumn() const { return selected_; }
    void SetSpeedUnits(int units) { speedUnits_ = units; update(); }

    // The row (force + 1) the mouse holds, 0 for none.
    int GrabbedRow() const { return grabbed_; }
    void SetGrabbedRow(int row) { grabbed_ = row; }

    // Logical point of a widget position, cut toward zero as the drawing's integer units.
    QPoint LogicalPoint(const QPointF& pos) const;
    // Widget position of a logical point.
    QPointF WidgetPoint(double x, double y) const;

    // Called with (row, speed in knots) when dragging changes a speed.
    std::function<void(int row, float speed)> speedDragged;

    QSize sizeHint() const override { return {295, 249}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    float Speed(int row, int column) const;
    int ZoneForce(int a) const;  // force whose zone holds logical x `a`, or -1

    const tsr2::BoatSpeedTable* table_ = nullptr;
    const tsr2::SpeedTableMarks* marks_ = nullptr;
    int columns_ = 4;
    int selected_ = 1;
    int speedUnits_ = 0;
    int grabbed_ = 0;
};

}  // namespace tsr2::app
