// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The month list of the bottom tool bar: which month's pilot chart data is used.
#pragma once

#include <QComboBox>

namespace tsr2::app {

class MonthControl : public QComboBox {
    Q_OBJECT
public:
    explicit MonthControl(QWidget* parent = nullptr);

    // Selected month 1..12 (January when nothing is selected).
    int Month() const;
    // Selects a month; a value outside 1..12 selects January. Emits monthChanged.
    void SetMonth(int month);

    // Numeric-pad + and -: the next or previous entry. Past December (or before
    // January) nothing is selected, which the month change turns into January.
    void NextMonth();
    void PreviousMonth();

signals:
    // Every month change, from the list or the keys: the month now in force.
    void monthChanged(int month);

private:
    void Apply();
};

}  // namespace tsr2::app
