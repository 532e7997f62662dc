// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/MapTitlePlacement.h"

#include "map/MapView.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace tsr2 {

// Cells smaller than 8 px are raised to 8, so a tiny cell size cannot build a huge grid.
MapTitlePlacement::MapTitlePlacement(const QRectF& bounds, double cell) : bounds_(bounds), cell_(std::max(8.0, cell))
{
    // The count rounds up so a partial last cell is covered, with at least one. For example, width
    // 1300 and cell 48 give 28 columns.
    columns_ = std::max(1, int(std::ceil(bounds_.width() / cell_)));
    rows_ = std::max(1, int(std::ceil(bounds_.height() / cell_)));
    cells_.resize(std::size_t(columns_) * std::size_t(rows_));
}

// This gives the inclusive cell range a rectangle touches. Any part outside bounds_ is clamped to
// the edge cells, so an off-bounds label is still searched there instead of being refused.
void MapTitlePlacement::CellRange(const QRectF& r, int* x0, int* y0, int* x1, int* y1) const
{
    auto column = [this](double x) { return std::clamp(int(std::floor((x - bounds_.left()) / cell_)), 0, columns_ - 1); };
    auto row = [this](double y) { return std::clamp(int(std::floor((y - bounds_.top()) / cell_)), 0, rows_ - 1); };
    *x0 = column(r.left());
    *x1 = column(r.right());
    *y0 = row(r.top());
    *y1 = row(r.bottom());
}

void MapTitlePlacement::Insert(const QRectF& r)
{
    // The index is taken before push_back, so it is the new rectangle's position in rects_.
    const int index = int(rects_.size());
    rects_.push_back(r);
    int x0, y0, x1, y1;
    CellRange(r, &x0, &y0, &x1, &y1);
    // The rectangle is listed in every cell it touches, so a wide one appears in many cells.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) cells_[std::size_t(y) * std::size_t(columns_) + std::size_t(x)].push_back(index);
}

void MapTitlePlacement::reserve(const QRectF& area)
{
    // Reserved areas share rects_ with labels but are not counted in kept_. An empty or inverted
    // area is ignored.
    if (area.isValid()) Insert(area);
}

bool MapTitlePlacement::place(const QRectF& label, double gap)
{
    if (!label.isValid()) return false;
    // Padding is horizontal only: labels side by side need `gap` pixels between them, while labels
    // stacked vertically may touch.
    const QRectF padded = label.adjusted(-gap, 0, gap, 0);
    int x0, y0, x1, y1;
    CellRange(padded, &x0, &y0, &x1, &y1);
    // A rectangle listed in several cells may be tested more than once; the first hit refuses the
    // label.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (const int i : cells_[std::size_t(y) * std::size_t(columns_) + std::size_t(x)])
                if (rects_[std::size_t(i)].intersects(padded)) return false;
    // The unpadded label is stored, and each later label adds its own padding.
    Insert(label);
    ++kept_;
    return true;
}

// The view's side: where the points of the thinning layers go this repaint and which
// of their titles are drawn. Projection, font and title boxes are worked out once here
// and drawn from as they are.
void MapView::PlaceTitles()
{
    // placed_ is rebuilt on every repaint, with one entry per layer and the same indices as
    // layers_.
    placedTitles_.clear();
    placed_.resize(layers_.size());
    // One candidate exists per seen, titled point. Its rank orders the placement, and its box
    // leaves out leading blanks.
    struct Candidate {
        double rank;
        int layer, index;
        QRectF box;  // without leading blanks
    };
    std::vector<Candidate> candidates;
    // Every title of a presenter has the same font at a given scale.
    struct PresenterFont {
        const MapPresenter* presenter;
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        double height, ascent, blank;
        bool drawn;
    };
    std::vector<PresenterFont> fonts;
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        std::vector<PointGeometry>& geometry = placed_[li];
        const MapLayer& l = *layers_[li];
        // An empty geometry vector tells DrawPoints to draw the layer's points through DrawPoint,
        // with every title.
        if (!l.isVisible() || !l.thinsTitles()) {
            geometry.clear();
            continue;
        }
        geometry.assign(std::size_t(l.pointCount()), PointGeometry{});
        for (int i = 0; i < l.pointCount(); ++i) {
            const MapPointObject& o = l.point(i);
            PointGeometry& g = geometry[std::size_t(i)];
            // PointPlace fills in the centre, presenter and half-size; a point it rejects gets no
            // title candidate.
            g.seen = PointPlace(l, o, &g.centre, &g.presenter, &g.half);
            if (!g.seen || o.title.isEmpty()) continue;
            auto f = std::find_if(fonts.begin(), fonts.end(),
                                  [&g](const PresenterFont& x) { return x.presenter == g.presenter; });
            if (f == fonts.end()) {
                PresenterFont pf{g.presenter, {}, nullptr, 0, 0, 0, false};
                // TitleFont refuses heights under 4 px. The entry is still kept, so the refusal is
                // found once and that presenter's titles are skipped.
                pf.drawn = TitleFont(*g.presenter, &pf.font);
                pf.metrics = std::make_unique<QFontMetricsF>(pf.font);
                pf.height = pf.metrics->height();
                pf.ascent = pf.metrics->ascent();
                pf.blank = pf.metrics->horizontalAdvance(QLatin1Char(' '));
                fonts.push_back(std::move(pf));
                f = fonts.end() - 1;
            }
            if (!f->drawn) continue;
            qsizetype blanks = 0;
            while (blanks < o.title.size() && o.title[blanks] == QLatin1Char(' ')) ++blanks;
            // An all-blank title has no ink and is not offered.
            if (blanks == o.title.size()) continue;
            const double tw = f->metrics->horizontalAdvance(o.title), tH = f->height;
            const QPointF tl = TitleTopLeft(*g.presenter, g.centre, g.half, tw, tH);
            g.titleBox = QRectF(tl, QSizeF(tw, tH));
            g.titleFont = f->font;
            g.ascent = f->ascent;
            QRectF ink = g.titleBox;
            // The ink box starts after the leading blanks (one space advance each), so blank
            // padding blocks no neighbour. titleBox keeps the full width for drawing.
            ink.setLeft(ink.left() + blanks * f->blank);
            // The selected object keeps its title whatever its rank.
            const bool sel = selected_.layer == &l && selected_.index == i;
            // An infinite rank sorts the selected point first, so only reserved areas can block
            // its title.
            candidates.push_back({sel ? std::numeric_limits<double>::infinity() : o.titleRank, int(li), i, ink});
        }
    }
    if (candidates.empty()) return;
    // The sort is stable, so equal ranks keep layer and point order and the earlier one wins a
    // tie.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.rank > b.rank; });
    // The search area extends 250 px beyond the window on each side and 100 px above and below, so
    // titles of points just off screen still compete.
    MapTitlePlacement placement(QRectF(-250, -100, vp_.width + 500, vp_.height + 200));
    // Reserved areas go in before any title, so no title can cover them.
    if (reservedTitles_)
        for (const QRectF& r : reservedTitles_()) placement.reserve(r);
    for (const Candidate& c : candidates) {
        if (!placement.place(c.box)) continue;
        // DrawPlacedPoint draws a title only where this flag is set.
        placed_[std::size_t(c.layer)][std::size_t(c.index)].titled = true;
        placedTitles_.push_back({layers_[std::size_t(c.layer)].get(), c.index, c.box});
    }
}

}  // namespace tsr2
