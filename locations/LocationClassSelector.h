// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The location class selector: a borderless panel of 14 check boxes, one per
// location type, that says which types the map's location overlay draws.
#pragma once

#include "locations/store/Location.h"

#include <QDialog>

#include <array>
#include <vector>

class QCheckBox;

namespace tsr2::locations {

class LocationClassSelector : public QDialog {
    Q_OBJECT
public:
    explicit LocationClassSelector(QWidget* parent = nullptr);

    // The live state the overlay reads.
    std::vector<bool> wanted() const;
    void setWanted(const std::vector<bool>& wanted);
    // Ticks the boxes from the "Display..." settings (a missing value unticks).
    void readSettings();
    QCheckBox* box(int type) const { return boxes_[std::size_t(type)]; }

    // "&OK": writes the 14 "Display..." values and closes; accepted() follows.
    void ok();
    // Shown modally with its top left corner at `globalPos`; true after OK. After
    // "&Cancel" the boxes show again what they showed when it opened.
    bool showBelow(const QPoint& globalPos);

private:
    std::array<QCheckBox*, kLocationTypeCount> boxes_{};
};

}  // namespace tsr2::locations
