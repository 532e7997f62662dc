// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Location labels on the map: where labels would cover one another, or a degree label
// of the grid, the lower-ranked ones are left out (larger port first, then larger
// population) while every symbol is still drawn. Checked in the drawn picture, by the
// colours the label styles give each kind of place.
#include "map/LocationLayers.h"
#include "map/MapModes.h"
#include "map/MapTitlePlacement.h"
#include "map/MapView.h"
#include "locations/store/Location.h"
#include "locations/store/LocationQuery.h"
#include "passage/Passage.h"

#include <QDir>
#include <QImage>
#include <QtTest>

using namespace tsr2;

namespace {

QString Share() { return QStringLiteral(TSR2_SHARE_DIR) + QLatin1Char('/'); }

QString PictureFolder()
{
    const QByteArray env = qgetenv("TSR2_TEST_PICTURES");
    return env.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(env);
}

struct LocationHost : MapHost {
    std::vector<LocationMark> marks;
    std::vector<bool> wantedLocationClasses() const override { return std::vector<bool>(LocationClassCount, true); }
    std::vector<LocationMark> readLocations() override { return marks; }
};

// A place as the locations database would give it, ranked as the map ranks it.
LocationMark Mark(int index, LocationType type, double lat, double lon, const char* name, long long population = 0)
{
    Location l = NewLocation();
    l.WPType = type;
    l.Name = name;
    if (population > 0) l.Notes = "populated place. Somewhere. Population " + std::to_string(population);
    LocationMark m;
    m.index = index;
    m.classCode = type;
    m.lat = lat;
    m.lon = lon;
    m.name = QString::fromLatin1(name);
    m.labelRank = LocationLabelRank(l);
    return m;
}

// Label colours by kind; every symbol black, so a colour found is a label.
const QColor kPortText(230, 0, 0), kCityText(0, 170, 0), kLightText(0, 0, 230);

int CountNear(const QImage& img, const QRect& area, const QColor& c)
{
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = img.pixelColor(x, y);
            n += std::abs(p.red() - c.red()) < 60 && std::abs(p.green() - c.green()) < 60 &&
                 std::abs(p.blue() - c.blue()) < 60;
        }
    return n;
}

struct Rig {
    RecordingPrompts prompts;
    PassageWorkspace ws{&prompts};
    LocationHost host;
    MapView view;
    MapModes modes{&view, nullptr, &ws, &host};
    Rig()
    {
        view.resize(900, 600);
        modes.setColours(MapColours{});
        const QString err = modes.startUp(Share());
        if (!err.isEmpty()) qFatal("%s", qPrintable(err));
        std::array<LocationStyle, LocationClassCount> styles = DefaultLocationStyles();
        for (int c = 0; c < LocationClassCount; ++c) {
            LocationStyle& s = styles[std::size_t(c)];
            s.FontSize = 2000;  // nautical miles: the largest text (15 pixels) at any zoom here
            s.SymbolColor = RGBColor(0, 0, 0);
            s.SymbolIndex = 'l';  // a dot
            s.SymbolSize = 1;
            const QColor t = IsPortType(c) ? kPortText : c == TypeCity ? kCityText : kLightText;
            s.FontColor = RGBColor(t.red(), t.green(), t.blue());
        }
        modes.setLocationStyles(styles);
        modes.setProjection(MapProjectionKind::Cartesian);
    }
    void Show()
    {
        modes.showLocations(MapModes::LocationSender::Button, false);
    }
    QPoint Pixel(double lat, double lon)
    {
        QPointF p;
        view.positionToPixel(lat, lon, &p);
        return p.toPoint();
    }
    QStringList Placed() const
    {
        QStringList t;
        for (const MapView::PlacedTitle& p : view.placedTitles()) t << p.layer->point(p.index).title.trimmed();
        return t;
    }
};

}  // namespace

class MapLabelsTest : public QObject {
    Q_OBJECT
private slots:
    // The placement on its own: a table of labels offered in rank order.
    void placementKeepsTheFirstOfOverlappingLabels_data()
    {
        QTest::addColumn<QList<QRectF>>("offered");
        QTest::addColumn<QList<bool>>("kept");
        QTest::newRow("apart") << QList<QRectF>{{0, 0, 50, 12}, {100, 0, 50, 12}} << QList<bool>{true, true};
        QTest::newRow("on top") << QList<QRectF>{{0, 0, 50, 12}, {10, 4, 50, 12}} << QList<bool>{true, false};
        QTest::newRow("side by side, a pixel apart") << QList<QRectF>{{0, 0, 50, 12}, {51, 0, 50, 12}}
                                                     << QList<bool>{true, false};
        QTest::newRow("one above the other") << QList<QRectF>{{0, 0, 50, 12}, {0, 13, 50, 12}}
                                             << QList<bool>{true, true};
        QTest::newRow("the reserved grid label") << QList<QRectF>{{300, 300, 40, 12}, {290, 290, 30, 30}}
                                                 << QList<bool>{false, false};
        QTest::newRow("across many cells") << QList<QRectF>{{0, 200, 600, 12}, {550, 190, 20, 20}, {700, 200, 10, 10}}
                                           << QList<bool>{true, false, true};
    }
    void placementKeepsTheFirstOfOverlappingLabels()
    {
        QFETCH(QList<QRectF>, offered);
        QFETCH(QList<bool>, kept);
        MapTitlePlacement placement(QRectF(-100, -100, 1000, 800), 32);
        placement.reserve(QRectF(295, 295, 60, 20));
        for (int i = 0; i < offered.size(); ++i) QCOMPARE(placement.place(offered[i]), kept[i]);
    }

    // Port, city and lighthouse at one spot: the port's label alone, all three symbols.
    // Two cities at another: the more populous keeps its label.
    void crowdedPlacesKeepTheMostImportantLabel()
    {
        Rig r;
        r.view.setCentre(10, -40);
        r.view.setPixelsPerDegree(40);
        r.host.marks = {Mark(0, TypeLighthouse, 10.02, -40.0, "POINT LIGHT"),
                        Mark(1, TypeCity, 9.99, -40.01, "METROPOLIS", 5'000'000),
                        Mark(2, TypeLargePort, 10.0, -40.0, "BIG HARBOUR"),
                        Mark(3, TypeCity, 5.0, -45.0, "SMALLTOWN", 50'000),
                        Mark(4, TypeCity, 5.01, -45.01, "BIGCITY", 2'000'000)};
        r.modes.setGridShown(false);
        r.Show();
        QCOMPARE(r.modes.locationLayers().drawnCount(), 5);
        const QImage img = r.view.renderToImage();
        img.save(PictureFolder() + QStringLiteral("/crowded-location-labels.png"));
        const QPoint spot = r.Pixel(10, -40);
        const QRect labels(spot.x(), spot.y() - 30, 260, 60);
        QVERIFY(CountNear(img, labels, kPortText) > 20);
        QCOMPARE(CountNear(img, labels, kCityText), 0);
        QCOMPARE(CountNear(img, labels, kLightText), 0);
        const QStringList placed = r.Placed();
        QVERIFY(placed.contains(QStringLiteral("BIG HARBOUR")));
        QVERIFY(placed.contains(QStringLiteral("BIGCITY")));
        QVERIFY(!placed.contains(QStringLiteral("SMALLTOWN")));
        QVERIFY(!placed.contains(QStringLiteral("METROPOLIS")));
        // Every symbol is still drawn (black dots at each place).
        for (const QPoint p : {r.Pixel(5.0, -45.0), r.Pixel(10.02, -40.0)}) {
            bool dark = false;
            for (int dy = -3; dy <= 3 && !dark; ++dy)
                for (int dx = -3; dx <= 3 && !dark; ++dx) dark = img.pixelColor(p + QPoint(dx, dy)).lightness() < 60;
            QVERIFY(dark);
        }
    }

    // A label that would run over a degree label of the grid is left out; the grid's
    // label stays readable.
    void labelsLeaveTheGridLabelsClear()
    {
        Rig r;
        r.view.setCentre(0, -30);
        r.view.setPixelsPerDegree(12);
        r.modes.setGridShown(true);
        r.view.renderToImage();
        const std::vector<GridLabel> grid = r.modes.gridLabels(QFontMetricsF(r.view.font()));
        QVERIFY(!grid.empty());
        // A lighthouse just left of a latitude label, its name running across it.
        const GridLabel& g = grid.front();
        double lat = 0, lon = 0;
        QVERIFY(r.view.pixelToPosition(QPointF(g.rect.left() - 12, g.rect.center().y()), &lat, &lon));
        r.host.marks = {Mark(0, TypeLighthouse, lat, lon, "LONG NAMED HEADLAND LIGHT")};
        r.Show();
        const QImage img = r.view.renderToImage();
        img.save(PictureFolder() + QStringLiteral("/location-label-by-grid-label.png"));
        QCOMPARE(CountNear(img, g.rect.toAlignedRect().adjusted(-2, -2, 2, 2), kLightText), 0);
        QVERIFY(r.Placed().isEmpty());
        // Elsewhere, clear of every grid label, the same lighthouse keeps its label.
        r.host.marks = {Mark(0, TypeLighthouse, 12.3, -33.1, "LONG NAMED HEADLAND LIGHT")};
        r.modes.showLocations(MapModes::LocationSender::Other, true);
        r.view.renderToImage();
        QCOMPARE(r.Placed(), QStringList{QStringLiteral("LONG NAMED HEADLAND LIGHT")});
    }
};

QTEST_MAIN(MapLabelsTest)
#include "test_map_labels.moc"
