// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "locations/LocationTableModel.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace tsr2::locations {

namespace {

// Record text is Latin-1 bytes.
QString L1(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// A small coloured dot for each yes/no value.
QIcon YesNoIcon(int code)
{
    // Dots are built on first use and cached per code: 0 red, 1 green, 2 grey, in the order of
    // ShortValueText's No/Yes/Unknown. Any other code gets no icon.
    static QIcon icons[3];
    if (code < 0 || code > 2) return {};
    if (icons[code].isNull()) {
        QPixmap pm(10, 10);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        static const QColor colours[3] = {QColor(200, 40, 40), QColor(30, 160, 60), QColor(160, 160, 160)};
        p.setBrush(colours[code]);
        p.setPen(Qt::NoPen);
        p.drawEllipse(1, 1, 8, 8);
        icons[code] = QIcon(pm);
    }
    return icons[code];
}

}  // namespace

LocationTableModel::LocationTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// Name and country are joined with a newline and uppercased. Example: "Port" and "Spain" give
// "PORT\nSPAIN", so a search "TSP" does not match across the join.
QString LocationTableModel::Key(const Location& l)
{
    return (L1(l.Name) + QLatin1Char('\n') + L1(l.Country)).toUpper();
}

// keys_ runs parallel to records_, so index i of each refers to the same record. Both are rebuilt
// together inside the reset.
void LocationTableModel::setRecords(std::vector<Location> records)
{
    beginResetModel();
    records_ = std::move(records);
    keys_.clear();
    keys_.reserve(records_.size());
    for (const Location& l : records_) keys_.push_back(Key(l));
    endResetModel();
}

void LocationTableModel::setRecord(int row, const Location& loc)
{
    // at() throws on a bad row, whereas removeRecord ignores one.
    records_.at(std::size_t(row)) = loc;
    keys_.at(std::size_t(row)) = Key(loc);
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

void LocationTableModel::appendRecord(const Location& loc)
{
    const int row = int(records_.size());
    beginInsertRows({}, row, row);
    records_.push_back(loc);
    keys_.push_back(Key(loc));
    endInsertRows();
}

void LocationTableModel::removeRecord(int row)
{
    // Rows out of range are ignored.
    if (row < 0 || row >= int(records_.size())) return;
    beginRemoveRows({}, row, row);
    records_.erase(records_.begin() + row);
    keys_.erase(keys_.begin() + row);
    endRemoveRows();
}

int LocationTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(records_.size());
}

int LocationTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QString LocationTableModel::GridTypeText(int type, bool detailView)
{
    // The basic grid writes two of the types its own way.
    if (!detailView && type == TypeMediumPort) return QStringLiteral("Medium port");
    if (type == TypeLightShip) return QStringLiteral("Lightship");
    return QString::fromLatin1(LocationTypeText(type));
}

// Short column texts for codes. Example: depth 3 gives "66-70", and depth or vessel-size 0 gives
// "". Other sets also show "" for code 0 and for codes past their text list.
QString LocationTableModel::ShortValueText(int attribute, int code)
{
    const PortAttributeInfo& info = PortAttributeDetails(attribute);
    switch (info.set) {
    case PortValueSet::TideHeight: return QString::number(code);
    case PortValueSet::YesNo: {
        static const char* const t[] = {"No", "Yes", "Unknown"};
        return code >= 0 && code <= 2 ? QString::fromLatin1(t[code]) : QString();
    }
    case PortValueSet::Depth: {
        static const char* const t[] = {"",      "76-Over", "71-75", "66-70", "61-65", "56-60", "51-55", "46-50", "41-45",
                                        "36-40", "31-35",   "26-30", "21-25", "16-20", "11-15", "6-10",  "0-5"};
        return code >= 0 && code <= 16 ? QString::fromLatin1(t[code]) : QString();
    }
    case PortValueSet::VesselSize: {
        static const char* const t[] = {"", "> 500'", "< 500'"};
        return code >= 0 && code <= 2 ? QString::fromLatin1(t[code]) : QString();
    }
    default: {
        const auto& texts = PortValueTexts(info.set);
        return code > 0 && code < int(texts.size()) ? QString::fromLatin1(texts[std::size_t(code)]) : QString();
    }
    }
}

QVariant LocationTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(records_.size())) return {};
    const Location& l = records_[std::size_t(index.row())];
    const int c = index.column();
    // SortRole gives raw numbers and uppercase text, so latitude sorts by value. DisplayRole shows
    // four significant digits, e.g. 123.456 as "123.5".
    if (role == Qt::DisplayRole || role == SortRole) {
        const bool sort = role == SortRole;
        switch (c) {
        case NameColumn: return sort ? QVariant(L1(l.Name).toUpper()) : QVariant(L1(l.Name));
        case CountryColumn: return sort ? QVariant(L1(l.Country).toUpper()) : QVariant(L1(l.Country));
        case TypeColumn: return sort ? QVariant(int(l.WPType)) : QVariant(GridTypeText(l.WPType, false));
        case LatColumn: return sort ? QVariant(double(l.Lat)) : QVariant(QString::number(double(l.Lat), 'g', 4));
        case LonColumn: return sort ? QVariant(double(l.Lon)) : QVariant(QString::number(double(l.Lon), 'g', 4));
        case PublicationColumn: return sort ? QVariant(L1(l.Publication).toUpper()) : QVariant(L1(l.Publication));
        case ChartColumn: return sort ? QVariant(L1(l.Chart).toUpper()) : QVariant(L1(l.Chart));
        default: {
            // Only ports carry port data; other places show none.
            const int a = c - FirstPortColumn;
            // Non-port rows sort as -1, ahead of any port code.
            if (sort) return IsPortType(l.WPType) ? int(l.port(a)) : -1;
            return IsPortType(l.WPType) ? ShortValueText(a, l.port(a)) : QString();
        }
        }
    }
    // Dots appear only in YesNo columns of port records.
    if (role == Qt::DecorationRole && c >= FirstPortColumn && IsPortType(l.WPType)) {
        const int a = c - FirstPortColumn;
        if (PortAttributeDetails(a).set == PortValueSet::YesNo) return YesNoIcon(l.port(a));
    }
    if (role == Qt::TextAlignmentRole && (c == LatColumn || c == LonColumn))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Damaged records carry the fault as a tooltip in every column.
    if (role == Qt::ToolTipRole && !l.IsSound())
        return QStringLiteral("Damaged record: %1").arg(QString::fromStdString(l.Fault()));
    return {};
}

// Example: columns below kBasicColumnCount give "Generic Data", then "Port Specific Data" up to
// FirstPortColumn. A port column whose group is empty falls back to "Port Specific Data".
QString LocationTableModel::Band(int column)
{
    if (column < kBasicColumnCount) return QStringLiteral("Generic Data");
    if (column < FirstPortColumn) return QStringLiteral("Port Specific Data");
    const char* group = PortAttributeDetails(column - FirstPortColumn).group;
    return *group ? QString::fromLatin1(group) : QStringLiteral("Port Specific Data");
}

QVariant LocationTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    // The vertical header shows 1-based row numbers.
    if (o != Qt::Horizontal) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (role == Qt::ToolTipRole) return Band(section);
    if (role != Qt::DisplayRole) return {};
    static const char* const basic[] = {"Name", "Country", "Type", "Lat", "Lon", "Publication", "Chart"};
    if (section < FirstPortColumn) return QString::fromLatin1(basic[section]);
    return QString::fromLatin1(PortAttributeDetails(section - FirstPortColumn).column);
}

LocationFilterModel::LocationFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Sorting uses the SortRole values; string comparisons ignore case and follow the locale.
    setSortRole(LocationTableModel::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
}

void LocationFilterModel::setSearchText(const QString& text)
{
    // Stored trimmed and uppercased, e.g. " port " as "PORT". An unchanged text skips refiltering.
    const QString upper = text.trimmed().toUpper();
    if (upper == text_) return;
    text_ = upper;
    invalidateFilter();
}

bool LocationFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // Empty text shows every row; otherwise a row passes when its search key contains the text.
    // The source model must be a LocationTableModel for the cast.
    if (text_.isEmpty()) return true;
    const auto* m = static_cast<const LocationTableModel*>(sourceModel());
    return m->searchKey(sourceRow).contains(text_);
}

}  // namespace tsr2::locations
