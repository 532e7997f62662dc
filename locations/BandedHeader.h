// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A column header of two rows: band captions above ("Generic Data", "Pilotage", ...)
// spanning the neighbouring columns of the same band, column captions below.
#pragma once

#include <QHeaderView>

#include <functional>

namespace tsr2::locations {

class BandedHeader : public QHeaderView {
    Q_OBJECT
public:
    // `band` gives the band caption of a logical column.
    BandedHeader(std::function<QString(int)> band, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override;

private:
    std::function<QString(int)> band_;
};

}  // namespace tsr2::locations
