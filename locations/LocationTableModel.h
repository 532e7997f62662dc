// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The locations database as a table for the browser: one row per record in file
// order, one column per shown field. Sorting and filtering happen in a proxy, so
// the records (and the file written from them) keep their order.
#pragma once

#include "locations/store/Location.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <vector>

namespace tsr2::locations {

class LocationTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Columns: the five basic ones, then publication and chart, then the 64 port attributes.
    enum Column { NameColumn = 0, CountryColumn, TypeColumn, LatColumn, LonColumn, PublicationColumn, ChartColumn,
                  FirstPortColumn };
    static constexpr int kColumnCount = FirstPortColumn + kPortAttributeCount;
    static constexpr int kBasicColumnCount = 5;
    // The role that sorts: numbers for numbers, upper-cased text for texts.
    static constexpr int SortRole = Qt::UserRole + 1;
    // The band ("Generic Data", "Port Specific Data", "Entrance Restrictions", ...) of a column.
    static QString Band(int column);

    explicit LocationTableModel(QObject* parent = nullptr);

    void setRecords(std::vector<Location> records);
    const std::vector<Location>& records() const { return records_; }
    const Location& record(int row) const { return records_.at(std::size_t(row)); }
    void setRecord(int row, const Location& loc);
    void appendRecord(const Location& loc);
    void removeRecord(int row);
    // The upper-cased name and country of a row, for quick filtering.
    const QString& searchKey(int row) const { return keys_.at(std::size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // The grid's short text of a port attribute code ("Yes", "76-Over", "> 500'", "" for unknown).
    static QString ShortValueText(int attribute, int code);
    // The type as the grids show it.
    static QString GridTypeText(int type, bool detailView);

private:
    static QString Key(const Location& l);
    std::vector<Location> records_;
    std::vector<QString> keys_;
};

// Filters rows whose name or country holds the filter text (any case) and sorts by SortRole.
class LocationFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit LocationFilterModel(QObject* parent = nullptr);
    void setSearchText(const QString& text);
    QString searchText() const { return text_; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& parent) const override;

private:
    QString text_;  // upper case
};

}  // namespace tsr2::locations
