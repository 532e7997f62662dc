// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The waypoint editor's list: one row per listed point (waypoints, actual and
// predicted noon positions) in route order, over a working copy that reaches the
// passage only when the editor saves. Read-only to the view.
#pragma once

#include "passage/PassageRecords.h"

#include <QAbstractTableModel>
#include <QString>

#include <optional>
#include <vector>

namespace tsr2::app {

struct WaypointRow {
    double lat = 0, lon = 0;        // decimal degrees
    SerialDateTime date = 0;        // departure or noon-position date-time
    double time = 0;                // time value (0.5 after an entry; 0 for predicted noon positions)
    int dateType = DT_None;
    QString notes;                  // shown text (the passage holds Windows-1252)
    std::optional<int> wpNum;       // 1..n waypoints, -1 noon positions, none for predicted ones
    QString dateString, timeString; // as listed; timeString is the delay text for class 1
    // The record the row came from, so that fields the editor does not show survive.
    std::optional<PassagePoint> source;
    int id = 0;                     // unique within the editor: keeps hidden noon positions in place


    bool IsNoon() const { return dateType > 49; }
};

// "12° 30.00' N": whole degrees, minutes with two decimals, the hemisphere letter.
QString LatitudeText(double lat);
QString LongitudeText(double lon);

class WaypointTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { WPNumColumn, LatitudeColumn, LongitudeColumn, ClassColumn, DateColumn, TimeColumn, NotesColumn,
                  ColumnCount };

    explicit WaypointTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const std::vector<WaypointRow>& Rows() const { return rows_; }
    const WaypointRow& Row(int i) const { return rows_[static_cast<std::size_t>(i)]; }
    void SetRows(std::vector<WaypointRow> rows);
    void SetRow(int i, WaypointRow row);
    void InsertRow(int at, WaypointRow row);
    void RemoveRow(int i);
    // Numbers the waypoints 1, 2, 3 ... in row order; noon-position rows keep theirs.
    void Renumber();

private:
    std::vector<WaypointRow> rows_;
};

}  // namespace tsr2::app
