// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Map labels that must not cover one another. Labels are offered in rank order (the
// most important first); each is kept only where it overlaps no label kept before it
// and no reserved area (the grid's degree labels), so a crowded coast shows its big
// ports instead of a pile of text. A grid of cells finds the neighbours of a label,
// so thousands of labels a frame cost little more than drawing the ones kept.
#pragma once

#include <QRectF>

#include <vector>

namespace tsr2 {

class MapTitlePlacement {
public:
    // `bounds`: the area labels may be offered in (larger ones are clipped to it for
    // the search, not refused); `cell`: the grid's cell size in pixels.
    explicit MapTitlePlacement(const QRectF& bounds, double cell = 48);

    // An area no label may cover.
    void reserve(const QRectF& area);
    // Keeps the label and returns true when it overlaps nothing kept or reserved
    // (labels closer than `gap` pixels side by side count as overlapping).
    bool place(const QRectF& label, double gap = 2);

    int keptCount() const { return kept_; }

private:
    void CellRange(const QRectF& r, int* x0, int* y0, int* x1, int* y1) const;
    void Insert(const QRectF& r);

    QRectF bounds_;
    double cell_;
    int columns_ = 1, rows_ = 1;
    std::vector<QRectF> rects_;
    std::vector<std::vector<int>> cells_;  // indices into rects_
    int kept_ = 0;
};

}  // namespace tsr2
