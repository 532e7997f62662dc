// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/LocationLayers.h"

#include "map/MapSymbols.h"
#include "map/PassageLayers.h"

namespace tsr2 {

namespace {

QColor FromSetting(int c) { return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)); }

// A layer counts only when its name is "Location" followed by a number from 0 to
// LocationClassCount - 1. A name such as "LocationX" or one with an out-of-range number does not
// count.
bool IsLocationLayer(const MapLayer* l)
{
    if (!l || !l->name().startsWith(QLatin1String("Location"))) return false;
    bool ok = false;
    // mid(8) skips the eight letters of "Location", so "Location7" gives 7.
    const int type = l->name().mid(8).toInt(&ok);
    return ok && type >= 0 && type < LocationClassCount;
}

}  // namespace

LocationLayers::LocationLayers(MapView* view) : view_(view), styles_(DefaultLocationStyles()) {}

QString LocationLayers::LayerName(int type)
{
    return QStringLiteral("Location") + QString::number(type);
}

void LocationLayers::update(const std::vector<bool>& wanted, bool removeAll, bool fill,
                            const std::function<std::vector<LocationMark>()>& read)
{
    // view_ is a QPointer, so it reads null once the view is destroyed, and then every method does
    // nothing.
    if (!view_) return;
    // Removing everything first means the loop below recreates each wanted layer, so each one is
    // refilled.
    if (removeAll)
        for (int c = 0; c < LocationClassCount; ++c)
            if (MapLayer* l = view_->layerByName(LayerName(c))) view_->removeLayer(l);
    // Only layers made in this call are remembered. Marks whose type already had a layer are
    // skipped below, so those layers are not filled a second time.
    std::array<MapLayer*, LocationClassCount> created{};
    bool any = false;
    for (int c = 0; c < LocationClassCount; ++c) {
        const QString name = LayerName(c);
        MapLayer* l = view_->layerByName(name);
        // A type past the end of wanted counts as unwanted, and its existing layer is removed.
        const bool want = std::size_t(c) < wanted.size() && wanted[std::size_t(c)];
        if (want && !l) {
            l = view_->addLayer(name);
            l->setAnimated(false);
            l->setThinsTitles(true);
            const LocationStyle& st = styles_[std::size_t(c)];
            MapPresenter pr;
            // Each point added below selects this presenter through o.presenter = 1.
            pr.number = 1;
            pr.shape = MapPresenter::Shape::FontSymbol;
            pr.symbolFont = SymbolFontFamily();
            pr.symbol = WingdingsToUnicode(st.SymbolIndex);
            pr.symbolColour = FromSetting(st.SymbolColor);
            pr.size = st.SymbolSize;
            pr.sizeUnit = MapSizeUnit::NauticalMiles;
            pr.titleAlign = MapPresenter::TitleAlign::Right;
            pr.titleFont = QFont(QStringLiteral("arial"));
            pr.titleFont.setBold(st.FontBold);
            pr.titleSize = st.FontSize;
            pr.titleUnit = MapSizeUnit::NauticalMiles;
            pr.titleColour = FromSetting(st.FontColor);
            l->addPresenter(pr);
            created[std::size_t(c)] = l;
            any = true;
        } else if (!want && l) {
            view_->removeLayer(l);
        }
    }
    // read is called only when filling was asked for and some layer is new, so nothing is read
    // when no layer needs filling.
    if (!fill || !any || !read) return;
    for (const LocationMark& m : read()) {
        // Marks with a class outside 0..LocationClassCount-1, or with display off, are never
        // drawn.
        if (m.classCode < 0 || m.classCode >= LocationClassCount || !m.display) continue;
        MapLayer* l = created[std::size_t(m.classCode)];
        if (!l) continue;
        MapPointObject o;
        o.lat = m.lat;
        o.lon = m.lon;
        o.title = QStringLiteral("  ") + m.name.trimmed();
        o.presenter = 1;
        // The offset lets RecordIndex recover the record. With the base of 100 the header gives,
        // record 5 becomes tag 105.
        o.tag = kLocationTagBase + m.index;
        o.titleRank = m.labelRank;
        l->addPoint(o);
    }
}

std::optional<int> LocationLayers::RecordIndex(const MapObjectRef& ref)
{
    if (!ref.isValid() || !IsLocationLayer(ref.layer)) return std::nullopt;
    const int tag = ref.object()->tag;
    // A tag below the base does not belong to a location record, so it gives nullopt.
    if (tag < kLocationTagBase) return std::nullopt;
    return tag - kLocationTagBase;
}

std::optional<int> LocationLayers::recordAt(QPointF pixel) const
{
    if (!view_) return std::nullopt;
    return RecordIndex(view_->objectAt(pixel));
}

int LocationLayers::drawnCount() const
{
    int n = 0;
    if (!view_) return 0;
    // Counts points on every layer that passes IsLocationLayer, including layers this object did
    // not create.
    for (int i = 0; i < view_->layerCount(); ++i)
        if (IsLocationLayer(view_->layerAt(i))) n += view_->layerAt(i)->pointCount();
    return n;
}

}  // namespace tsr2
