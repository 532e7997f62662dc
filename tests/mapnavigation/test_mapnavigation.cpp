// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Wheel zoom about the pointer and fitting the view to a passage, in all three projections.
#include "map/MapNavigation.h"
#include "map/MapView.h"
#include "passage/PassageRecords.h"

#include <QApplication>
#include <QWheelEvent>
#include <QtTest>

using namespace tsr2;

class MapNavigationTest : public QObject {
    Q_OBJECT
private slots:
    void wheelKeepsPositionUnderPointer_data();
    void wheelKeepsPositionUnderPointer();
    void touchpadPixelDeltasZoomSmoothly();
    void zoomToPassageShowsEveryWaypoint_data();
    void zoomToPassageShowsEveryWaypoint();
};

void MapNavigationTest::wheelKeepsPositionUnderPointer_data()
{
    QTest::addColumn<int>("projection");
    QTest::addColumn<double>("centreLat");
    QTest::addColumn<double>("centreLon");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<int>("notches");  // positive zooms in
    struct Row { const char* name; MapProjectionKind k; double lat, lon; QPointF px; int n; };
    const Row rows[] = {
        {"globe, in, off centre", MapProjectionKind::Spherical, 30, -40, {620, 150}, 3},
        {"globe, out", MapProjectionKind::Spherical, -20, 170, {200, 420}, -2},
        {"globe, near the pole", MapProjectionKind::Spherical, 70, 10, {420, 120}, 4},
        {"mercator, in", MapProjectionKind::Mercator, 45, -10, {100, 80}, 5},
        {"mercator, out across the date line", MapProjectionKind::Mercator, -30, 175, {700, 500}, -1},
        {"cartesian, in", MapProjectionKind::Cartesian, 10, 20, {650, 330}, 6},
        {"cartesian, out", MapProjectionKind::Cartesian, -50, -120, {50, 560}, -3},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << int(r.k) << r.lat << r.lon << r.px << r.n;
}

// Each notch sent with the pointer over a position must keep that position within 1 px of the
// pointer. After all the notches, the scale must have changed by the step to the power of the
// notch count.
void MapNavigationTest::wheelKeepsPositionUnderPointer()
{
    QFETCH(int, projection);
    QFETCH(double, centreLat);
    QFETCH(double, centreLon);
    QFETCH(QPointF, pointer);
    QFETCH(int, notches);

    MapView view;
    view.resize(800, 600);
    view.setProjection(MapProjectionKind(projection));
    // The altitude is set to 0 first, then the scale is multiplied by 4, and only then is the
    // centre set.
    view.setAltitudeValue(0);
    view.setPixelsPerDegree(view.pixelsPerDegree() * 4);
    view.setCentre(centreLat, centreLon);
    MapNavigation nav(&view);

    double lat0, lon0;
    QVERIFY(view.pixelToPosition(pointer, &lat0, &lon0));
    const double ppd0 = view.pixelsPerDegree();
    for (int i = 0; i < std::abs(notches); ++i) {
        // An angle delta of 120 is one standard wheel notch, with its sign giving the direction.
        // The pixel delta is left empty, as a mouse wheel sends.
        QWheelEvent e(pointer, view.mapToGlobal(pointer), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &e);
        QPointF now;
        QVERIFY(view.positionToPixel(lat0, lon0, &now));
        QVERIFY2(QLineF(now, pointer).length() <= 1.0,
                 qPrintable(QStringLiteral("after notch %1 the position moved to %2,%3")
                                .arg(i + 1).arg(now.x()).arg(now.y())));
    }
    // Each notch changes the altitude by the default 20 %.
    QVERIFY(std::abs(view.pixelsPerDegree() / ppd0 - std::pow(1 / 0.8, notches)) < 1e-6);
}

void MapNavigationTest::touchpadPixelDeltasZoomSmoothly()
{
    MapView view;
    view.resize(800, 600);
    view.setProjection(MapProjectionKind::Mercator);
    view.setAltitudeValue(0);
    view.setPixelsPerDegree(view.pixelsPerDegree() * 2);
    MapNavigation nav(&view);
    // A 10 % step instead of the default, so that this test also checks the setter.
    nav.setWheelStep(10);
    const double ppd0 = view.pixelsPerDegree();
    const QPointF at(300, 200);
    // A touchpad update with a pixel delta of 5 and an angle delta of 12. Both amount to a tenth
    // of a notch, so the expected factor is (1/0.9)^0.1 ≈ 1.0106.
    QWheelEvent e(at, view.mapToGlobal(at), QPoint(0, 5), QPoint(0, 12), Qt::NoButton, Qt::NoModifier,
                  Qt::ScrollUpdate, false);
    QApplication::sendEvent(&view, &e);
    // Five pixels are a tenth of a notch.
    QVERIFY(std::abs(view.pixelsPerDegree() / ppd0 - std::pow(1 / 0.9, 0.1)) < 1e-9);
}

void MapNavigationTest::zoomToPassageShowsEveryWaypoint_data()
{
    QTest::addColumn<int>("projection");
    QTest::addColumn<QList<QPointF>>("waypoints");
    // An ocean passage, one that crosses the date line, and a single waypoint, each run in every
    // projection.
    const QList<QPointF> atlantic = {{50.1, -5.5}, {28.1, -15.4}, {14.6, -61.0}};
    const QList<QPointF> pacific = {{21.3, -157.9}, {-17.5, 178.4}, {-36.8, 174.8}};
    const QList<QPointF> one = {{43.3, 5.4}};
    for (int k = 0; k < 3; ++k) {
        const char* n[] = {"globe", "mercator", "cartesian"};
        QTest::newRow(qPrintable(QStringLiteral("%1 atlantic").arg(n[k]))) << k << atlantic;
        QTest::newRow(qPrintable(QStringLiteral("%1 across the date line").arg(n[k]))) << k << pacific;
        QTest::newRow(qPrintable(QStringLiteral("%1 one waypoint").arg(n[k]))) << k << one;
    }
}

void MapNavigationTest::zoomToPassageShowsEveryWaypoint()
{
    QFETCH(int, projection);
    QFETCH(QList<QPointF>, waypoints);
    MapView view;
    view.resize(800, 600);
    view.setProjection(MapProjectionKind(projection));
    view.setAltitudeValue(0);
    // Centred far from every passage, so only the fit can bring the waypoints into view.
    view.setCentre(-60, 60);  // looking elsewhere
    PassageData passage;
    for (const QPointF& w : waypoints) {
        PassagePoint r;
        r.Lat = w.x(), r.Lon = w.y();
        passage.Waypoints.push_back(r);
    }
    MapNavigation nav(&view);
    // Must succeed for any passage with at least one waypoint, even a single one.
    QVERIFY(nav.zoomToPassage(passage));
    const QRectF window(0, 0, 800, 600);
    for (const QPointF& w : waypoints) {
        QPointF px;
        QVERIFY(view.positionToPixel(w.x(), w.y(), &px));
        // Every waypoint must land inside the 800×600 window.
        QVERIFY(window.contains(px));
    }
    // Closer than the whole world: the passage fills a good part of the window.
    QVERIFY(view.pixelsPerDegree() > view.viewport().FitPixelsPerDegree());
    // An empty passage gives nothing to fit, so zoomToPassage must return false.
    QVERIFY(!nav.zoomToPassage(PassageData{}));
}

QTEST_MAIN(MapNavigationTest)
#include "test_mapnavigation.moc"
