// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// "Choose a Date...": the magnetic variation date, opened from the status bar.
#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

namespace tsr2::app {

class DateChooser : public QDialog {
    Q_OBJECT
public:
    // Preset to `date`; placed with its left and bottom edges at `anchor` (global).
    DateChooser(const QDate& date, const QPoint& anchor, QWidget* parent = nullptr);

    // The date after the dialog: the calendar's on OK, the one it opened with otherwise.
    QDate Date() const { return date_; }
    QCalendarWidget* Calendar() const { return calendar_; }

private:
    QCalendarWidget* calendar_;
    QDate date_;
};

}  // namespace tsr2::app
