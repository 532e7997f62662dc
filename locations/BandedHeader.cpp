// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "locations/BandedHeader.h"

#include <QPainter>

namespace tsr2::locations {

// Clickable, highlighted sections, as a horizontal table header normally has.
BandedHeader::BandedHeader(std::function<QString(int)> band, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), band_(std::move(band))
{
    setSectionsClickable(true);
    setHighlightSections(true);
}

// Double height: the upper half for the band caption, the lower half for the column caption.
QSize BandedHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(s.height() * 2);
    return s;
}

// Each section paints its own column caption in the lower half, then paints its whole band clipped
// to its own upper half. Neighbouring sections of one band together show one continuous band.
void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int section) const
{
    const int half = rect.height() / 2;
    const QRect lower(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    painter->save();
    QHeaderView::paintSection(painter, lower, section);
    painter->restore();

    // The band's whole width: the shown neighbours of the same band, in visual order.
    const QString band = band_(section);
    // Scans outward in visual order over hidden sections and shown ones of the same band, then
    // steps back in past hidden ends, so first and last are shown sections. With visual columns A
    // (band X), a hidden one, B (X) and C (Y), painting B spans A to B.
    int first = visualIndex(section), last = first;
    auto sameBand = [&](int visual) {
        const int logical = logicalIndex(visual);
        return logical >= 0 && !isSectionHidden(logical) && band_(logical) == band;
    };
    while (first > 0 && (isSectionHidden(logicalIndex(first - 1)) || sameBand(first - 1))) --first;
    while (last + 1 < count() && (isSectionHidden(logicalIndex(last + 1)) || sameBand(last + 1))) ++last;
    while (isSectionHidden(logicalIndex(first))) ++first;
    while (isSectionHidden(logicalIndex(last))) --last;
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    const QRect bandRect(left, rect.top(), right - left, half);

    painter->save();
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half));
    painter->fillRect(bandRect, palette().button());
    painter->setPen(palette().mid().color());
    painter->drawRect(bandRect.adjusted(0, 0, -1, -1));
    painter->setPen(palette().buttonText().color());
    QFont f = font();
    f.setBold(true);
    painter->setFont(f);
    // The caption stays in sight when the band is wider than the view.
    const QRect shown = bandRect.intersected(QRect(0, rect.top(), viewport()->width(), half));
    painter->drawText(shown.isEmpty() ? bandRect : shown, Qt::AlignCenter, band);
    painter->restore();
}

}  // namespace tsr2::locations
