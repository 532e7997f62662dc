// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The map widget and its controller: projections, detail tiles, layer files,
// mouse editing of passages, the colour-coded track and the noon-position layer.
#include "map/MapLayerFile.h"
#include "map/MapModes.h"
#include "map/MapOutline.h"
#include "map/MapView.h"
#include "map/PassageLayers.h"
#include "passage/Passage.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace tsr2;

namespace {

QString Share() { return QStringLiteral(TSR2_SHARE_DIR) + QLatin1Char('/'); }

// A host whose answers the tests set.
struct FakeHost : MapHost {
    bool current = false, found = true, failed = false, report = false;
    int simulations = 0, refreshes = 0;
    QString simError, simWarning;
    std::vector<NoonMark> noon;
    std::vector<QString> errors, infos, warnings;
    std::vector<QRect> over;  // windows floating over the map (global coordinates)
    std::vector<QRect> windowsOverMap() const override { return over; }
    bool resultsCurrent() const override { return current; }
    bool noonPositionsFound() const override { return found; }
    SimulationOutcome simulateActive() override
    {
        ++simulations;
        if (simError.isEmpty()) current = true;
        return {simError, simWarning};
    }
    bool lastSimulationFailed() const override { return failed; }
    std::vector<NoonMark> noonPositions() const override { return noon; }
    bool instantReportVisible() const override { return report; }
    void refreshInstantReport() override { ++refreshes; }
    void information(const QString& t) override { infos.push_back(t); }
    void warning(const QString& t) override { warnings.push_back(t); }
    void error(const QString& t) override { errors.push_back(t); }
};

struct Rig {
    RecordingPrompts prompts;
    PassageWorkspace ws{&prompts};
    FakeHost host;
    MapView view;
    MapModes modes{&view, nullptr, &ws, &host};
    Rig()
    {
        view.resize(800, 600);
        modes.setColours(MapColours{});
        QString err = modes.startUp(Share());
        if (!err.isEmpty()) qFatal("%s", qPrintable(err));
    }
    QPoint Pixel(double lat, double lon)
    {
        QPointF p;
        view.positionToPixel(lat, lon, &p);
        return p.toPoint();
    }
    MapLayer* Layer() { return modes.passageLayers()->activeLayer(); }
    QStringList Titles()
    {
        QStringList t;
        for (int i = 0; i < Layer()->pointCount(); ++i) t << Layer()->point(i).title;
        return t;
    }
};

}  // namespace

class TestMapView : public QObject {
    Q_OBJECT
private slots:
    void mapUnits();
    void projectionRoundTrip_data();
    void projectionRoundTrip();
    void altitudeScale();
    void detailTiles();
    void textureHidesLand();
    void layerFileRoundTrip();
    void layerFileDamaged_data();
    void layerFileDamaged();
    void mouseEditing();
    void ctrlDragMovesWaypoint();
    void insertWithoutSelection();
    void trackColours();
    void trackCumulative();
    void noonLayerRules();
    void projectionKeepsCentre();
    void overviewFollowsWorldMap();
    void gridLabelsDoNotCrowd_data();
    void gridLabelsDoNotCrowd();
    void scaleBarStaysClearOfFloatingWindows();
    void noonLabelsLeaveOutOverlaps();
    void legsAndWaypointsStandOut();
    void positionsOffTheGlobeAreNotDrawn();
};

void TestMapView::mapUnits()
{
    QCOMPARE(MapUnitsFromDegrees(1.0), 5400000);
    QCOMPARE(MapUnitsFromDegrees(-8.5), -45900000);
    QCOMPARE(MapUnitsFromDegrees(1.0 / 60), 90000);
    QCOMPARE(MapUnitsFromDegrees(360.0), 0);
    QCOMPARE(MapUnitsFromDegrees(-180.0), -972000000);
    // Whole turns drop out, also for numbers far past any integer.
    QCOMPARE(MapUnitsFromDegrees(360.5), MapUnitsFromDegrees(0.5));
    QCOMPARE(MapUnitsFromDegrees(-721.25), MapUnitsFromDegrees(-1.25));
    QCOMPARE(MapUnitsFromDegrees(1e300), MapUnitsFromDegrees(std::fmod(1e300, 360.0)));
}

void TestMapView::projectionRoundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("altitude");
    const char* names[] = {"spherical", "mercator", "cartesian"};
    for (int k = 0; k < 3; ++k) {
        QTest::addRow("%s whole", names[k]) << k << 20.0 << -30.0 << 0.0;
        QTest::addRow("%s zoomed", names[k]) << k << 50.0 << -2.0 << 0.2;
        QTest::addRow("%s date line", names[k]) << k << -17.0 << 179.5 << 1.0;
        QTest::addRow("%s high latitude", names[k]) << k << 70.0 << 100.0 << 2.0;
    }
}

void TestMapView::projectionRoundTrip()
{
    QFETCH(int, kind);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, altitude);
    MapView v;
    v.resize(640, 480);
    v.setProjection(MapProjectionKind(kind));
    v.setCentre(lat, lon);
    v.setAltitudeValue(int(altitude * 90000));
    int onGlobe = 0;
    for (int x = 0; x <= 640; x += 37)
        for (int y = 0; y <= 480; y += 29) {
            double la, lo;
            if (!v.pixelToPosition(QPointF(x, y), &la, &lo)) continue;
            ++onGlobe;
            QPointF back;
            QVERIFY2(v.positionToPixel(la, lo, &back), qPrintable(QString("%1,%2").arg(x).arg(y)));
            QVERIFY2(std::abs(back.x() - x) < 1e-6 && std::abs(back.y() - y) < 1e-6,
                     qPrintable(QString("pixel %1,%2 came back as %3,%4").arg(x).arg(y).arg(back.x()).arg(back.y())));
        }
    QVERIFY(onGlobe > 50);
    // The centre pixel shows the centre.
    double la, lo;
    QVERIFY(v.pixelToPosition(QPointF(320, 240), &la, &lo));
    QVERIFY(std::abs(la - v.centreLatitude()) < 1e-9 && std::abs(lo - v.centreLongitude()) < 1e-9);
}

void TestMapView::altitudeScale()
{
    MapView v;
    v.resize(640, 480);
    v.setAltitudeValue(int(1.75 * 90000));
    QVERIFY(std::abs(v.pixelsPerDegree() - 28.8) < 0.05);
    v.setAltitudeValue(3 * 90000);
    QVERIFY(std::abs(v.pixelsPerDegree() - 16.8) < 0.05);
    v.setAltitudeValue(0);
    QVERIFY(v.isWholeGlobe());
    QVERIFY(v.altitudeValue() > 0);
}

void TestMapView::detailTiles()
{
    Rig r;
    MapLayer* tg = r.view.layerByName("tgworld");
    QVERIFY(tg);
    r.modes.zoomAll();
    QVERIFY(r.view.altitudeNM() > 1.75);
    QVERIFY(tg->isVisible());
    QCOMPARE(r.modes.loadedTileCount(), 0);
    QVERIFY(r.modes.tilesRemoved());

    r.view.setCentre(30, -30);
    r.view.setAltitudeValue(int(1.0 * 90000));
    QVERIFY(!tg->isVisible());
    QVERIFY(r.view.layerByName("quad7_11"));
    QVERIFY(!r.view.layerByName("quad1_1"));
    QVERIFY(!r.modes.tilesRemoved());
    QCOMPARE(r.view.indexOfLayer(r.view.layerByName("quad7_11")) < r.view.indexOfLayer(tg), true);
    int count = 0;
    for (const DetailTile& t : DetailTiles()) count += r.view.layerByName(t.name) ? 1 : 0;
    QCOMPARE(r.modes.loadedTileCount(), count);

    // Panning away unloads the tiles that left the view and loads the new ones.
    r.view.setCentre(-40, 150);
    r.modes.updateDetailLayers();
    QVERIFY(!r.view.layerByName("quad7_11"));
    QVERIFY(r.view.layerByName("quad1_1"));

    // The overlapping band of quad4_1 and quad4_2.
    r.view.setCentre(-22, -135);
    r.view.setAltitudeValue(int(0.3 * 90000));
    QVERIFY(r.view.layerByName("quad4_1"));
    QVERIFY(r.view.layerByName("quad4_2"));

    r.modes.zoomAll();
    QCOMPARE(r.modes.loadedTileCount(), 0);
    QVERIFY(r.modes.tilesRemoved());
    QVERIFY(tg->isVisible());
}

void TestMapView::textureHidesLand()
{
    Rig r;
    r.modes.setTextureShown(true);
    QVERIFY(r.view.hasTexture());
    MapLayer* tg = r.view.layerByName("tgworld");
    for (double a : {0.0, 1.0, 0.2}) {
        r.view.setCentre(50, -2);
        r.view.setAltitudeValue(int(a * 90000));
        r.modes.updateDetailLayers();
        QVERIFY(!tg->isVisible());
        QCOMPARE(r.modes.loadedTileCount(), 0);
    }
    r.modes.setTextureShown(false);
    QVERIFY(!tg->isVisible());  // still zoomed in: tiles instead
    QVERIFY(r.modes.loadedTileCount() > 0);
}

void TestMapView::layerFileRoundTrip()
{
    MapLayerData d;
    d.name = "t";
    MapLayerLevel lv;
    MapPolygon p;
    MapRing ring;
    ring.xy = {0, 0, 5400000, 0, 5400000, 5400000};
    ring.cut = {0, 1, 0};
    p.rings.push_back(ring);
    UpdateBounds(p);
    lv.polygons.push_back(p);
    d.levels.push_back(lv);
    QTemporaryDir dir;
    std::string path = dir.filePath("t.lyr").toStdString();
    WriteMapLayerFile(path, d);
    MapLayerData back = ReadMapLayerFile(path);
    QCOMPARE(back.levels.size(), std::size_t(1));
    QVERIFY(back.levels[0].polygons[0].rings[0].xy == ring.xy);
    QVERIFY(back.levels[0].polygons[0].rings[0].cut == ring.cut);
    // Every shipped file reads back.
    for (const DetailTile& t : DetailTiles())
        QVERIFY(ReadMapLayerFile((Share() + "Maps/" + t.name + ".lyr").toStdString()).pointCount() > 0);
}

void TestMapView::layerFileDamaged_data()
{
    QTest::addColumn<int>("damage");
    QTest::newRow("empty") << 0;
    QTest::newRow("wrong magic") << 1;
    QTest::newRow("truncated") << 2;
    QTest::newRow("huge polygon count") << 3;
    QTest::newRow("coordinate off the globe") << 4;
    QTest::newRow("trailing bytes") << 5;
    QTest::newRow("ring of two points") << 6;
    QTest::newRow("more rings than the file can hold") << 7;
}

void TestMapView::layerFileDamaged()
{
    QFETCH(int, damage);
    MapLayerData d;
    MapLayerLevel lv;
    MapPolygon p;
    MapRing ring;
    ring.xy = {0, 0, 100, 0, 100, 100};
    ring.cut = {0, 0, 0};
    p.rings.push_back(ring);
    UpdateBounds(p);
    lv.polygons.push_back(p);
    d.levels.push_back(lv);
    std::vector<std::uint8_t> b = SerializeMapLayer(d);
    // header: magic 8, name length 2 (+0), level count 4, threshold 4, polygon count 4 (offset 18)
    switch (damage) {
    case 0: b.clear(); break;
    case 1: b[0] = 'X'; break;
    case 2: b.resize(b.size() - 7); break;
    case 3: b[18] = 0xFF, b[19] = 0xFF, b[20] = 0xFF, b[21] = 0x7F; break;
    case 4: b[22 + 24 + 4 + 3] = 0x70; break;  // first longitude's top byte
    case 5: b.push_back(0); break;
    case 6: b[22 + 24] = 2; break;             // point count of the ring
    case 7: b[22 + 20] = 2; break;             // ring count: the one ring's 29 bytes hold no second
    }
    bool threw = false;
    try {
        ParseMapLayer(b, "test.lyr");
    } catch (const MapLayerError& e) {
        threw = true;
        QVERIFY(QString(e.what()).contains("test.lyr"));
        // Refused by its count, before anything is set aside for the rings.
        if (damage == 7) QVERIFY2(QString(e.what()).contains("ring count 2"), e.what());
    }
    QVERIFY(threw);

    // Loading a damaged file into the map fails cleanly and leaves the layers alone.
    QTemporaryDir dir;
    QFile f(dir.filePath("bad.lyr"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(b.data()), qint64(b.size()));
    f.close();
    MapView v;
    QVERIFY_THROWS_EXCEPTION(MapLayerError, v.loadLayer(f.fileName(), "bad"));
    QCOMPARE(v.layerCount(), 0);
}

void TestMapView::mouseEditing()
{
    Rig r;
    r.view.setCentre(45, -20);
    r.view.setAltitudeValue(int(5 * 90000));
    r.modes.addWaypoints();  // opens a passage
    QCOMPARE(r.ws.PassageCount(), 1);
    QVERIFY(r.modes.isAdding());
    const double pts[][2] = {{50, -10}, {45, -20}, {40, -30}};
    for (auto& p : pts) QTest::mouseClick(&r.view, Qt::LeftButton, {}, r.Pixel(p[0], p[1]));
    PassageData* ps = r.ws.Active();
    QCOMPARE(int(ps->Waypoints.size()), 3);
    QCOMPARE(r.Layer()->pointCount(), 3);
    QCOMPARE(r.Titles(), QStringList({"1", "2", "3"}));
    QVERIFY(std::abs(ps->Waypoints[1].Lat - 45) < 0.2 && std::abs(ps->Waypoints[1].Lon + 20) < 0.2);

    // Clicking a waypoint leaves adding mode and selects it.
    QTest::mouseClick(&r.view, Qt::LeftButton, {}, r.Pixel(45, -20));
    QVERIFY(!r.modes.isAdding());
    QCOMPARE(r.view.selected().index, 1);

    // Insert in front of waypoint 2: one click adds it, then the mode ends.
    r.modes.insertCommand();
    QCOMPARE(r.modes.insertBefore(), 2);
    QVERIFY(r.modes.isAdding());
    QTest::mouseClick(&r.view, Qt::LeftButton, {}, r.Pixel(48, -15));
    QCOMPARE(int(ps->Waypoints.size()), 4);
    QCOMPARE(r.Layer()->pointCount(), 4);
    QCOMPARE(r.Titles(), QStringList({"1", "2", "3", "4"}));
    QVERIFY(std::abs(ps->Waypoints[1].Lat - 48) < 0.2);
    QVERIFY(!r.modes.isAdding());
    QCOMPARE(r.modes.insertBefore(), 0);

    // A noon position in the records keeps its untitled object; numbers skip it.
    PassagePoint noon;
    noon.Lat = 42, noon.Lon = -25, noon.DateType = DT_ActualNoon, noon.WPNum = NoonWPNum;
    auto recs = ps->Waypoints;
    recs.insert(recs.begin() + 3, noon);
    r.ws.ReplaceRecords(*ps, recs);
    QCOMPARE(r.Titles(), QStringList({"1", "2", "3", "", "4"}));
    QCOMPARE(r.Layer()->point(3).tag, kNoonPositionTag);

    // Delete waypoint 2 (taken from the selection): records, objects and titles follow.
    QVERIFY(r.ws.DeleteWaypoint(2));
    QCOMPARE(int(ps->Waypoints.size()), 4);
    QCOMPARE(r.Titles(), QStringList({"1", "2", "", "3"}));
    QVERIFY(!r.view.selected().isValid());

    // Append after the noon position: next number, object titled with it.
    r.modes.addWaypoints();
    QTest::mouseClick(&r.view, Qt::LeftButton, {}, r.Pixel(38, -35));
    QCOMPARE(r.Titles(), QStringList({"1", "2", "", "3", "4"}));
    QCOMPARE(ps->Waypoints.back().WPNum, 4);
}

void TestMapView::ctrlDragMovesWaypoint()
{
    Rig r;
    r.view.setCentre(45, -20);
    r.view.setAltitudeValue(int(5 * 90000));
    r.modes.addWaypoints();
    QTest::mouseClick(&r.view, Qt::LeftButton, {}, r.Pixel(50, -10));
    QTest::mouseClick(&r.view, Qt::LeftButton, {}, r.Pixel(40, -30));
    r.modes.stopAddingWaypoints();
    r.host.report = true;
    QPoint from = r.Pixel(40, -30), to = r.Pixel(42, -25);
    QTest::mousePress(&r.view, Qt::LeftButton, Qt::ControlModifier, from);
    QCOMPARE(r.view.selected().index, 1);
    double lat0 = r.view.centreLatitude();
    QMouseEvent move(QEvent::MouseMove, to, r.view.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(&r.view, &move);
    PassageData* ps = r.ws.Active();
    QVERIFY(std::abs(ps->Waypoints[1].Lat - 42) < 0.2 && std::abs(ps->Waypoints[1].Lon + 25) < 0.2);
    QVERIFY(std::abs(r.Layer()->point(1).lat - 42) < 0.2);
    QCOMPARE(r.view.centreLatitude(), lat0);  // no panning while dragging
    int before = r.host.refreshes;
    QTest::mouseRelease(&r.view, Qt::LeftButton, Qt::ControlModifier, to);
    QCOMPARE(r.host.refreshes, before + 1);  // the refresh follows at the mouse up
    QCOMPARE(r.Titles(), QStringList({"1", "2"}));
}

void TestMapView::insertWithoutSelection()
{
    Rig r;
    r.modes.insertCommand();
    QCOMPARE(r.modes.insertBefore(), 0);
    QCOMPARE(r.host.infos.size(), std::size_t(1));
    QCOMPARE(r.host.infos[0], QString("You must select a waypoint for the new waypoint to be inserted in front of."));
}

void TestMapView::trackColours()
{
    // Per-segment item 8 (wind speed): values 10, 20, 0, 30 on four segments.
    std::vector<TrackPoint> pts(5);
    const double ws[] = {10, 20, 0, 30, 99};  // the last point does not count
    for (int i = 0; i < 5; ++i) pts[std::size_t(i)].windSpeed = ws[i], pts[std::size_t(i)].lat = i;
    TrackScale s;
    s.item = 8;
    s.begin = QColor(0, 0, 255);
    s.end = QColor(255, 0, 0);
    TrackColours c = ComputeTrackColours(pts, s);
    QCOMPARE(c.segments.size(), std::size_t(4));
    QCOMPARE(c.segments[0], QColor(0, 0, 255));
    QCOMPARE(c.segments[1], QColor(127, 0, 128));  // trunc(10 * 255 / 20) = 127; 255 - 127
    QCOMPARE(c.segments[3], QColor(255, 0, 0));
    // 0 lies below the scale: steps of -127 and +127 wrap within 8 bits.
    QCOMPARE(c.segments[2], QColor(129, 0, 126));
    QCOMPARE(c.bottomLabel, QLocale().toString(10.0, 'f', 2));
    QCOMPARE(c.topLabel, QLocale().toString(30.0, 'f', 2));

    // All equal: the whole track has the begin colour.
    for (auto& p : pts) p.windSpeed = 12;
    c = ComputeTrackColours(pts, s);
    for (const QColor& col : c.segments) QCOMPARE(col, QColor(0, 0, 255));

    // Sea temperature labels in Celsius when asked.
    for (int i = 0; i < 5; ++i) pts[std::size_t(i)].seaTemperature = 50 + 18 * i;
    s.item = 12;
    s.temperatureUnits = 1;
    c = ComputeTrackColours(pts, s);
    QCOMPARE(c.bottomLabel, QLocale().toString(10.0, 'f', 2));
    QCOMPARE(c.topLabel, QLocale().toString(40.0, 'f', 2));
}

void TestMapView::trackCumulative()
{
    // Item 1 (distance travelled): 30, 30, 40 NM; the report shows 100 NM.
    std::vector<TrackPoint> pts(4);
    pts[0].distanceTravelled = 30.7, pts[1].distanceTravelled = 30, pts[2].distanceTravelled = 40;
    TrackScale s;
    s.item = 1;
    s.reportTotal = 100.4;
    s.begin = QColor(0, 0, 0);
    s.end = QColor(200, 100, 0);
    TrackColours c = ComputeTrackColours(pts, s);
    QCOMPARE(c.segments.size(), std::size_t(3));
    QCOMPARE(c.segments[0], QColor(60, 30, 0));    // trunc(30.7) = 30 of 100
    QCOMPARE(c.segments[1], QColor(120, 60, 0));   // 60.7 -> 60 of 100
    QCOMPARE(c.segments[2], QColor(200, 100, 0));  // 100.7 -> 100 of 100
    QCOMPARE(c.bottomLabel, QString("0"));
    QCOMPARE(c.topLabel, QLocale().toString(100.4, 'f', 0));
}

void TestMapView::noonLayerRules()
{
    Rig r;
    r.host.noon = {{10, -20, 45000.5}, {12, -25, 45001.5}};
    r.modes.addWaypoints();
    QTest::mouseClick(&r.view, Qt::LeftButton, {}, r.Pixel(10, -20));
    QTest::mouseClick(&r.view, Qt::LeftButton, {}, r.Pixel(15, -30));
    r.modes.stopAddingWaypoints();

    // Button down, results not current: simulate, then build the layer with tag 3 objects.
    r.host.current = false;
    r.modes.setNoonPositionsShown(true);
    QCOMPARE(r.host.simulations, 1);
    MapLayer* l = r.view.layerByName("noonpositions");
    QVERIFY(l);
    QCOMPARE(l->pointCount(), 2);
    QCOMPARE(l->point(0).tag, kNoonPositionTag);
    // Markers only, with their date-times: the paint hook writes the dates it has room for.
    QVERIFY(l->point(0).title.isEmpty());
    QCOMPARE(l->point(1).value, 45001.5);

    // Results current and layer present: nothing is rebuilt.
    r.modes.rebuildNoonLayer();
    QCOMPARE(r.view.layerByName("noonpositions"), l);
    QCOMPARE(r.host.simulations, 1);

    // Results stale: the layer goes, and is built again after a new simulation.
    r.host.current = false;
    r.modes.rebuildNoonLayer();
    QCOMPARE(r.host.simulations, 2);
    QVERIFY(r.view.layerByName("noonpositions"));

    // A failing simulation shows its error once and builds no layer.
    r.host.current = false;
    r.host.simError = "No pilot chart data";
    r.modes.rebuildNoonLayer();
    r.modes.rebuildNoonLayer();
    QVERIFY(!r.view.layerByName("noonpositions"));
    QCOMPARE(r.host.errors.size(), std::size_t(1));

    // Never computed: nothing to show.
    r.host.simError.clear();
    r.host.found = false;
    r.ws.RebuildLayer();  // a change clears the once-only guard
    r.modes.rebuildNoonLayer();
    QVERIFY(!r.view.layerByName("noonpositions"));

    // Button up removes it.
    r.host.found = true;
    r.host.current = true;
    r.modes.rebuildNoonLayer();
    QVERIFY(r.view.layerByName("noonpositions"));
    r.modes.setNoonPositionsShown(false);
    QVERIFY(!r.view.layerByName("noonpositions"));
}

void TestMapView::projectionKeepsCentre()
{
    Rig r;
    r.view.setCentre(33, -64);
    r.view.setAltitudeValue(int(2 * 90000));
    for (MapProjectionKind k : {MapProjectionKind::Mercator, MapProjectionKind::Cartesian, MapProjectionKind::Spherical}) {
        r.modes.setProjection(k);
        QCOMPARE(r.view.projection(), k);
        QVERIFY(std::abs(r.view.centreLatitude() - 33) < 1e-9);
        QVERIFY(std::abs(r.view.centreLongitude() + 64) < 1e-9);
    }
    QCOMPARE(r.view.projectionClassName(), QString("TSphericalPrj"));
}

void TestMapView::overviewFollowsWorldMap()
{
    RecordingPrompts prompts;
    PassageWorkspace ws{&prompts};
    FakeHost host;
    MapView world, overview;
    world.resize(800, 600);
    overview.resize(111, 112);
    overview.setProjection(MapProjectionKind::Spherical);
    MapModes modes{&world, &overview, &ws, &host};
    modes.setColours(MapColours{});
    QCOMPARE(modes.startUp(Share()), QString());
    QVERIFY(!overview.isInteractive());
    world.setAltitudeValue(int(2 * 90000));
    world.setCentre(30, -40);
    QImage img(800, 600, QImage::Format_RGB32);
    // The overview takes the world map's projection class, shown whole; the paint hook
    // keeps it on the world map's rotation (globe) or central meridian (flat maps).
    struct Step {
        MapProjectionKind kind;
        double lat;
    };
    for (const Step& st : {Step{MapProjectionKind::Mercator, 0}, Step{MapProjectionKind::Cartesian, 0},
                           Step{MapProjectionKind::Spherical, 30}}) {
        modes.setProjection(st.kind);
        QCOMPARE(overview.projection(), st.kind);
        QVERIFY(overview.isWholeGlobe());
        QPainter p(&img);
        modes.paintHook(p);
        QCOMPARE(overview.centreLongitude(), -40.0);
        QCOMPARE(overview.centreLatitude(), st.lat);
    }
}

void TestMapView::gridLabelsDoNotCrowd_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("centreLon");
    QTest::addColumn<QStringList>("present");  // labels that must stay
    QTest::addColumn<QStringList>("absent");   // labels that must go
    // Every 15 degrees on the face; none at the rim (75 degrees from the centre).
    QTest::newRow("globe, whole") << 0 << QSize(1000, 700) << 0.0 << QStringList{"60 W", "15 E", "15 N", "45 S", "60 N"}
                                  << QStringList{"75 W", "75 E", "75 N", "75 S", "90 W", "90 E"};
    QTest::newRow("globe, small window") << 0 << QSize(300, 250) << -30.0 << QStringList{} << QStringList{"120 W"};
    // Too narrow for a label every 15 degrees: every 30 degrees on both sides.
    QTest::newRow("mercator, whole") << 1 << QSize(800, 700) << 0.0
                                     << QStringList{"0 E", "30 W", "30 E", "60 E", "90 W"}
                                     << QStringList{"15 E", "15 W", "45 E", "75 W"};
    QTest::newRow("cartesian, whole") << 2 << QSize(1150, 700) << -20.0 << QStringList{"0 E"} << QStringList{};
}

void TestMapView::gridLabelsDoNotCrowd()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    QFETCH(double, centreLon);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    Rig r;
    r.view.resize(size);
    r.modes.setProjection(MapProjectionKind(kind));
    r.modes.setGridShown(true);
    r.view.setCentre(0, centreLon);
    r.view.setAltitudeValue(0);
    r.modes.updateGraticuleStep();
    const QFontMetricsF fm(r.view.font());
    const std::vector<GridLabel> labels = r.modes.gridLabels(fm);
    QVERIFY(labels.size() >= 4);
    QStringList texts;
    const double blank = fm.horizontalAdvance(QLatin1Char(' '));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        texts << labels[i].text;
        QVERIFY2(QRectF(QPointF(0, 0), QSizeF(size)).contains(labels[i].rect), qPrintable(labels[i].text));
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            QVERIFY2(!labels[i].rect.adjusted(-blank + 0.01, 0, blank - 0.01, 0).intersects(labels[j].rect),
                     qPrintable(labels[i].text + " / " + labels[j].text));
        if (kind == 0) {
            // Whole on the globe's face: no label runs over the rim.
            double la, lo;
            const QRectF& b = labels[i].rect;
            for (const QPointF& c : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()})
                QVERIFY2(r.view.pixelToPosition(c, &la, &lo), qPrintable(labels[i].text));
        }
        if (kind == 0) {
            // Nothing near the rim of the globe.
            const double rad = M_PI / 180;
            const double facing = std::cos(labels[i].lat * rad) * std::cos((labels[i].lon - centreLon) * rad);
            QVERIFY2(facing >= kGridLabelMinFacing, qPrintable(labels[i].text));
        }
    }
    for (const QString& t : present) QVERIFY2(texts.contains(t), qPrintable(t + " missing: " + texts.join(',')));
    for (const QString& t : absent) QVERIFY2(!texts.contains(t), qPrintable(t + " drawn: " + texts.join(',')));
}

void TestMapView::scaleBarStaysClearOfFloatingWindows()
{
    Rig r;
    const QFontMetricsF fm(r.view.font());
    const QRectF map(0, 0, r.view.width(), r.view.height());
    const QRectF home = r.modes.scaleBarRect(fm);
    QVERIFY(map.contains(home));
    QVERIFY(home.right() > map.width() - 60 && home.bottom() > map.height() - 40);
    QVERIFY(home.width() >= 96);

    // A window over the right edge (as the instant report sits), then over most of the bottom.
    for (int width : {180, 560}) {
        const QRect local(r.view.width() - width, 0, width, r.view.height());
        r.host.over = {QRect(r.view.mapToGlobal(local.topLeft()), local.size())};
        const QRectF bar = r.modes.scaleBarRect(fm);
        QVERIFY2(!bar.intersects(QRectF(local)), qPrintable(QString::number(width)));
        QVERIFY(map.contains(bar));
        QCOMPARE(bar.size(), home.size());
        QCOMPARE(bar.top(), home.top());
        // The graticule labels keep out from under it too.
        r.modes.setGridShown(true);
        for (const GridLabel& g : r.modes.gridLabels(fm)) QVERIFY(!g.rect.intersects(QRectF(local)));
    }
    // A window over the whole map leaves the bar where it was.
    r.host.over = {QRect(r.view.mapToGlobal(QPoint(0, 0)), r.view.size())};
    QCOMPARE(r.modes.scaleBarRect(fm), home);
}

void TestMapView::noonLabelsLeaveOutOverlaps()
{
    Rig r;
    r.view.setCentre(11, -31);
    r.view.setAltitudeValue(20000);
    // A slow leg: a noon position every few miles, one a day.
    for (int d = 0; d < 40; ++d) r.host.noon.push_back({12 - d * 0.05, -31, 45000.5 + d});
    r.host.current = true;
    r.ws.AddWaypoint(10, -30);
    r.ws.AddWaypoint(12, -32);
    r.modes.setNoonPositionsShown(true);
    MapLayer* l = r.view.layerByName("noonpositions");
    QVERIFY(l);
    QCOMPARE(l->pointCount(), 40);  // every marker stays

    const QFontMetricsF fm(MapModes::noonLabelFont());
    const std::vector<GridLabel> labels = r.modes.noonLabels(fm);
    QVERIFY(labels.size() >= 5);
    QVERIFY(labels.size() < 40);
    QCOMPARE(labels.front().text, r.host.dateText(45000.5));  // the first day is always written
    for (std::size_t i = 0; i < labels.size(); ++i) {
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            QVERIFY2(!labels[i].rect.intersects(labels[j].rect), qPrintable(labels[i].text + " / " + labels[j].text));
        // Nor over a marker.
        for (int k = 0; k < l->pointCount(); ++k) {
            const QPoint c = r.Pixel(l->point(k).lat, l->point(k).lon);
            QVERIFY(!labels[i].rect.contains(QPointF(c)));
        }
    }
    // The hover hint gives the full date and time of the marker under the mouse.
    const QPoint third = r.Pixel(l->point(2).lat, l->point(2).lon);
    QCOMPARE(r.modes.noonHintAt(third), r.host.dateTimeText(45002.5));
    QCOMPARE(r.modes.noonHintAt(QPointF(2, 2)), QString());
    QMouseEvent move(QEvent::MouseMove, QPointF(third), r.view.mapToGlobal(QPointF(third)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&r.view, &move);
    QCOMPARE(r.view.toolTip(), r.host.dateTimeText(45002.5));

    // After a failed simulation there are no noon positions to show.
    r.modes.setNoonPositionsShown(false);
    r.host.failed = true;
    r.modes.setNoonPositionsShown(true);
    QVERIFY(!r.view.layerByName("noonpositions"));
}

void TestMapView::legsAndWaypointsStandOut()
{
    QCOMPARE(ContrastingColour(QColor(0, 0, 255)), QColor(Qt::white));
    QCOMPARE(ContrastingColour(QColor(255, 255, 0)), QColor(Qt::black));
    // A leg in the colour of the water around it would vanish; its rim keeps it seen.
    Rig r;
    MapColours c;
    c.gcLines = QColor(0, 0, 255);
    c.water = QColor(0, 0, 255);
    r.modes.setColours(c);
    r.view.setCentre(0, -30);
    r.view.setAltitudeValue(int(2 * 90000));
    r.ws.AddWaypoint(-3, -34);
    r.ws.AddWaypoint(3, -26);
    const QImage img = r.view.renderToImage();
    const QPoint mid = r.Pixel(0, -30);
    int light = 0;
    for (int y = mid.y() - 6; y <= mid.y() + 6; ++y)
        for (int x = mid.x() - 6; x <= mid.x() + 6; ++x)
            if (qGray(img.pixel(x, y)) > 128) ++light;
    QVERIFY2(light > 4, qPrintable(QString::number(light)));
    // The waypoints are ringed as well.
    const QPoint wp = r.Pixel(-3, -34);
    int ring = 0;
    for (int dx = 8; dx <= 11; ++dx) ring = std::max(ring, QColor(img.pixel(wp.x() - dx, wp.y())).lightness());
    QVERIFY2(ring > 200, qPrintable(QString::number(ring)));
}

// Legs to positions no reader passes on (NaN, infinite, past a pole) are left out
// instead of being stepped with counts made from them; the good leg still shows.
void TestMapView::positionsOffTheGlobeAreNotDrawn()
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    for (int kind = 0; kind < 3; ++kind) {
        MapView v;
        v.resize(320, 240);
        v.setProjection(MapProjectionKind(kind));
        v.setCentre(0, -30);
        MapLayer* layer = v.addLayer(QStringLiteral("damaged"));
        for (bool greatCircle : {true, false}) {
            MapPolylineObject line;
            line.greatCircle = greatCircle;
            line.pen = QPen(Qt::red, 3);
            line.points = {QPointF(-34, -3), QPointF(-26, 3), QPointF(-20, nan), QPointF(inf, 10),
                           QPointF(-25, 1e300), QPointF(1e300, -1e300), QPointF(-30, 91)};
            layer->addPolyline(line);
        }
        const QImage img = v.renderToImage();
        QPointF mid;
        QVERIFY(v.positionToPixel(0, -30, &mid));
        const QColor c = img.pixelColor(mid.toPoint());
        QVERIFY2(c.red() > 150 && c.green() < 100, qPrintable(c.name()));
    }
}

QTEST_MAIN(TestMapView)
#include "test_mapview.moc"
