// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/MonthControl.h"

namespace tsr2::app {

MonthControl::MonthControl(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("cbMonth"));
    addItems({"January", "February", "March", "April", "May", "June", "July", "August", "September",
              "October", "November", "December"});
    setToolTip(QStringLiteral("Month for Pilot Chart Data"));
    setFocusPolicy(Qt::ClickFocus);
    setCurrentIndex(0);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { Apply(); });
}

int MonthControl::Month() const
{
    return currentIndex() < 0 ? 1 : currentIndex() + 1;
}

void MonthControl::SetMonth(int month)
{
    setCurrentIndex(month >= 1 && month <= 12 ? month - 1 : 0);
    Apply();
}

void MonthControl::NextMonth()
{
    const int next = currentIndex() + 1;
    setCurrentIndex(next < count() ? next : -1);
    Apply();
}

void MonthControl::PreviousMonth()
{
    setCurrentIndex(currentIndex() - 1);  // -1 before January: no month selected
    Apply();
}

void MonthControl::Apply()
{
    if (currentIndex() < 0) setCurrentIndex(0);
    // The list gives the keyboard back to the map after each change.
    if (hasFocus() && parentWidget()) clearFocus();
    emit monthChanged(currentIndex() + 1);
}

}  // namespace tsr2::app
