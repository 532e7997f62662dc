// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The map on a high-DPI screen: the picture is drawn at the screen's pixel ratio
// rather than drawn at 1x and scaled up. Runs with a scale factor of 2.
#include "map/MapView.h"

#include <QApplication>
#include <QImage>
#include <QTest>

class HiDpiTest : public QObject {
    Q_OBJECT

    // 2x2 blocks of device pixels that are not one colour: a picture scaled up from
    // 1x has none.
    static int SplitBlocks(const QImage& img)
    {
        int split = 0;
        for (int y = 0; y + 1 < img.height(); y += 2)
            for (int x = 0; x + 1 < img.width(); x += 2) {
                const QRgb c = img.pixel(x, y);
                if (img.pixel(x + 1, y) != c || img.pixel(x, y + 1) != c || img.pixel(x + 1, y + 1) != c) ++split;
            }
        return split;
    }

private slots:
    void globeIsDrawnAtThePixelRatio()
    {
        for (auto kind : {tsr2::MapProjectionKind::Spherical, tsr2::MapProjectionKind::Cartesian}) {
            tsr2::MapView globe;
            globe.setFixedSize(111, 112);
            globe.setProjection(kind);
            globe.setInteractive(false);
            globe.setAltitudeValue(0);
            globe.setGraticule(15, 15, 1);
            globe.setGraticuleDrawMode(1);
            globe.show();
            QVERIFY(QTest::qWaitForWindowExposed(&globe));
            QCOMPARE(globe.devicePixelRatioF(), 2.0);
            const QImage img = globe.grab().toImage();
            QCOMPARE(img.size(), QSize(222, 224));
            // The rim and the graticule are smooth at device pixels.
            QVERIFY2(SplitBlocks(img) > 100, qPrintable(QString::number(SplitBlocks(img))));
        }
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    HiDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_hidpi.moc"
