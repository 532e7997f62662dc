// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/WaypointTableModel.h"

#include "navigation/Geodesy.h"
#include "passage/WaypointTexts.h"

#include <cmath>

namespace tsr2::app {

namespace {
QString DegMinText(double value, QChar positive, QChar negative)
{
    const double a = std::fabs(value);
    int degrees = static_cast<int>(std::trunc(a));
    double minutes = (a - degrees) * 60.0;
    // 59.996' shows as 60.00': carry it so the text stays a valid position.
    if (std::round(minutes * 100) >= 6000) {
        ++degrees;
        minutes = 0;
    }
    return QStringLiteral("%1° %2' %3").arg(degrees).arg(minutes, 0, 'f', 2).arg(value >= 0 ? positive : negative);
}
}  // namespace

QString LatitudeText(double lat) { return DegMinText(lat, 'N', 'S'); }

QString LongitudeText(double lon)
{
    // Dead reckoning may carry a predicted position across the antimeridian.
    return DegMinText(WrapLongitude(lon), 'E', 'W');
}

WaypointTableModel::WaypointTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int WaypointTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int WaypointTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant WaypointTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const WaypointRow& r = Row(index.row());
    if (role == Qt::ToolTipRole && !r.notes.isEmpty()) return r.notes;
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case WPNumColumn: return r.wpNum ? QVariant(*r.wpNum) : QVariant();
    case LatitudeColumn: return LatitudeText(r.lat);
    case LongitudeColumn: return LongitudeText(r.lon);
    case ClassColumn: return QString::fromLatin1(DateTypeGridText(r.dateType));
    case DateColumn: return r.dateString;
    case TimeColumn: return r.timeString;
    case NotesColumn: {
        // A preview: at most two lines.
        const QStringList lines = r.notes.split('\n');
        return lines.mid(0, 2).join('\n');
    }
    default: return {};
    }
}

QVariant WaypointTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return {};
    static const char* names[] = {"WP #", "Latitude", "Longitude", "Time/Date Class", "Date", "Time", "Notes"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}

void WaypointTableModel::SetRows(std::vector<WaypointRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void WaypointTableModel::SetRow(int i, WaypointRow row)
{
    rows_[static_cast<std::size_t>(i)] = std::move(row);
    emit dataChanged(index(i, 0), index(i, ColumnCount - 1));
}

void WaypointTableModel::InsertRow(int at, WaypointRow row)
{
    beginInsertRows({}, at, at);
    rows_.insert(rows_.begin() + at, std::move(row));
    endInsertRows();
}

void WaypointTableModel::RemoveRow(int i)
{
    beginRemoveRows({}, i, i);
    rows_.erase(rows_.begin() + i);
    endRemoveRows();
}

void WaypointTableModel::Renumber()
{
    int n = 0;
    for (WaypointRow& r : rows_)
        if (!r.IsNoon()) r.wpNum = ++n;
    if (!rows_.empty()) emit dataChanged(index(0, WPNumColumn), index(rowCount() - 1, WPNumColumn));
}

}  // namespace tsr2::app
