// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Tropical cyclones on the map: the weather panel's cyclone line under real mouse
// moves, and the "Tropical Cyclones" track overlay rendered offscreen in the three
// projections (where its colours appear and where they must not), its button, its
// setting and a missing track file.
#include "app/CursorReadout.h"
#include "app/MainWindow.h"
#include "app/MonthControl.h"
#include "app/WeatherOverlayCommands.h"
#include "map/CycloneTrackLayer.h"
#include "map/MapModes.h"
#include "map/MapLayerFile.h"
#include "map/MapView.h"
#include "map/ThematicMap.h"
#include "settings/MapSettings.h"
#include "settings/Settings.h"
#include "ui/UiPrompts.h"
#include "climate/CycloneClimatology.h"
#include "climate/PassageSimulator.h"
#include "climate/PilotChart.h"
#include "passage/Passage.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using namespace tsr2;
using tsr2::app::MainWindow;
using tsr2::app::ScriptedPrompts;
using tsr2::app::WeatherOverlayCommands;

namespace {

QString Share() { return QStringLiteral(TSR2_SHARE_DIR) + QLatin1Char('/'); }

QString PictureFolder()
{
    const QByteArray env = qgetenv("TSR2_TEST_PICTURES");
    return env.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(env);
}

bool IsTrackColour(QRgb px)
{
    for (int s = 0; s < kCycloneStrengthCount; ++s) {
        const QColor c = CycloneStrengthColour(CycloneStrength(s));
        if (std::abs(qRed(px) - c.red()) < 10 && std::abs(qGreen(px) - c.green()) < 10 &&
            std::abs(qBlue(px) - c.blue()) < 10)
            return true;
    }
    return false;
}

// Pixels of any track colour inside the latitude/longitude box (its projected corners'
// bounding rectangle), leaving out the legend.
int TrackPixels(const QImage& img, const MapView& view, double south, double west, double north, double east,
                const QRectF& legend)
{
    QRectF r;
    for (double lat : {south, north})
        for (double lon : {west, (west + east) / 2, east}) {
            QPointF px;
            view.positionToPixel(lat, lon, &px);
            r = r.isNull() ? QRectF(px, QSizeF(1, 1)) : r.united(QRectF(px, QSizeF(1, 1)));
        }
    const QRect box = r.toAlignedRect().intersected(img.rect());
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (!legend.contains(QPointF(x, y)) && IsTrackColour(img.pixel(x, y))) ++n;
    return n;
}

// The map with its layers, the overlay commands drawing first in the render hook as
// in the window.
struct CycloneMap {
    RecordingPrompts recorded;
    PassageWorkspace ws{&recorded};
    ScriptedPrompts prompts;
    MapView view;
    int month = 9;
    WeatherOverlayCommands cmd{&view, prompts, nullptr, [this]() { return month; }, Share()};
    struct Host : MapHost {
        WeatherOverlayCommands* cmd = nullptr;
        void drawOverlays(QPainter& p, MapView& v) override { cmd->drawOverlays(p, v); }
    } host;
    MapModes modes{&view, nullptr, &ws, &host};

    CycloneMap()
    {
        host.cmd = &cmd;
        view.resize(1200, 800);
        modes.setColours(MapColours{});
        modes.startUp(Share());
    }
    QImage Render(MapProjectionKind kind, double lat, double lon, double ppd = 0)
    {
        modes.setProjection(kind);
        view.setCentre(lat, lon);
        if (ppd > 0) view.setPixelsPerDegree(ppd);
        else view.setAltitudeValue(0);
        QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        view.render(&p);
        return img;
    }
};

}  // namespace

class CycloneMapTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<CycloneClimatology> climatology_;

private slots:
    void initTestCase()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        tsr2::SetSettingsFile(dir_->filePath(QStringLiteral("TSR.ini")).toStdString());
        qputenv("HOME", dir_->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir_->filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", dir_->filePath(QStringLiteral("data")).toUtf8());
        tsr2::WriteString("AppDataPath", dir_->filePath(QStringLiteral("data/")).toStdString());
        tsr2::SetPilotChartFolder((Share() + QStringLiteral("Pilot Chart Data/")).toStdString());
        tsr2::LoadSettings();
        climatology_ = std::make_unique<CycloneClimatology>(
            CycloneClimatology::Load((Share() + QStringLiteral("Tropical Cyclones/climatology.bin")).toStdString()));
    }
    void cleanupTestCase()
    {
        tsr2::ProgramSimulator().SetCycloneClimatology(nullptr);
        tsr2::SetSettingsFile("");
    }

    // The mouse over the map: the weather panel says the month's chance at the cell
    // under the cursor, follows the month, and has no line without the climatology.
    void weatherPanelSaysTheChanceUnderTheCursor()
    {
        ScriptedPrompts prompts;
        MainWindow::Options o;
        o.prompts = &prompts;
        MainWindow w(o);
        w.StartUp();
        w.resize(1200, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        tsr2::ProgramSimulator().SetCycloneClimatology(climatology_.get());
        w.Months()->SetMonth(9);
        MapView* map = w.Map();
        map->setCentre(15, -60);
        map->setPixelsPerDegree(12);
        QApplication::processEvents();
        QLabel* line = w.Weather().cyclones;
        QVERIFY(line);

        // Moves the mouse over a position; returns the position the map reports there.
        auto moveTo = [map](double lat, double lon, std::array<double, 2>* at) {
            QPointF px;
            if (!map->positionToPixel(lat, lon, &px)) return false;
            QTest::mouseMove(map, px.toPoint() + QPoint(1, 1));
            QTest::mouseMove(map, px.toPoint());
            return map->pixelToPosition(QPointF(px.toPoint()), &(*at)[0], &(*at)[1]);
        };
        std::array<double, 2> at{};
        QVERIFY(moveTo(14.1, -61.0, &at));  // St Lucia
        QVERIFY(!line->isHidden());
        QApplication::processEvents();
        // The whole line is readable in the narrow panel (wrapped, not cut).
        QVERIFY2(line->height() >= line->heightForWidth(line->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(line->height()).arg(line->heightForWidth(line->width()))));
        if (QWidget* panel = w.findChild<QWidget*>(QStringLiteral("pnlLeft")))
            panel->grab().save(PictureFolder() + QStringLiteral("/weather-panel-cyclones.png"));
        QCOMPARE(line->text(), QString::fromStdString(CycloneReadoutText(*climatology_, at[0], at[1], 9)));
        QVERIFY2(QRegularExpression(QString::fromUtf8("^Tropical cyclones: [1-9]\\d? % chance within 150 NM in "
                                                      "September \\(1968–2011\\)$"))
                     .match(line->text())
                     .hasMatch(),
                 qPrintable(line->text()));
        // Another month at the same place.
        w.Months()->SetMonth(3);
        QVERIFY(moveTo(14.0, -61.0, &at));
        QCOMPARE(line->text(), QString::fromUtf8("Tropical cyclones: none within 150 NM in March (1968–2011)"));
        // Off the map the panel keeps its last values.
        map->setPixelsPerDegree(1);
        QApplication::processEvents();
        QTest::mouseMove(map, QPoint(2, 2));
        QCOMPARE(line->text(), QString::fromUtf8("Tropical cyclones: none within 150 NM in March (1968–2011)"));
        // Without the climatology there is no line.
        tsr2::ProgramSimulator().SetCycloneClimatology(nullptr);
        map->setPixelsPerDegree(12);
        QApplication::processEvents();
        QVERIFY(moveTo(14.1, -61.0, &at));
        QVERIFY(line->isHidden());
        QVERIFY(w.Weather().values[0]->text() != QString());  // the rest of the panel as before
        QVERIFY2(prompts.shown.empty(), qPrintable(prompts.Texts().join(QLatin1Char('|'))));
    }

    // The overlay draws the month's tracks where storms ran: the North Atlantic and the
    // western North Pacific in September, never the South Atlantic nor the Sahara, and
    // nothing once switched off.
    void trackOverlayDrawsWhereStormsRan_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("centreLat");
        QTest::addColumn<double>("centreLon");
        QTest::addColumn<QString>("picture");
        QTest::newRow("mercator") << int(MapProjectionKind::Mercator) << 0.0 << -40.0 << "cyclones-mercator.png";
        QTest::newRow("cartesian") << int(MapProjectionKind::Cartesian) << 0.0 << -40.0 << "cyclones-cartesian.png";
        QTest::newRow("cartesian, date line at the middle")
            << int(MapProjectionKind::Cartesian) << 0.0 << 180.0 << "cyclones-cartesian-pacific.png";
        QTest::newRow("globe") << int(MapProjectionKind::Spherical) << 25.0 << -60.0 << "cyclones-globe.png";
    }
    void trackOverlayDrawsWhereStormsRan()
    {
        QFETCH(int, kind);
        QFETCH(double, centreLat);
        QFETCH(double, centreLon);
        QFETCH(QString, picture);
        CycloneMap m;
        QVERIFY(m.cmd.setCyclonesShown(true));
        const auto k = MapProjectionKind(kind);
        QImage img = m.Render(k, centreLat, centreLon);
        img.save(PictureFolder() + QLatin1Char('/') + picture);
        const CycloneTrackLayer::Outcome out = m.cmd.cycloneTracks().lastOutcome();
        QVERIFY2(out.runs > 300 && out.stretches > 3000, qPrintable(QStringLiteral("%1 %2").arg(out.runs).arg(out.stretches)));
        QVERIFY(img.rect().contains(out.legend.toAlignedRect()));
        // The Gulf of Mexico and the Caribbean to Bermuda.
        const int atlantic = TrackPixels(img, m.view, 15, -85, 32, -60, out.legend);
        QVERIFY2(atlantic > 800, qPrintable(QString::number(atlantic)));
        if (k != MapProjectionKind::Spherical) {
            // (Boxes that stay on one side of the map's edge in every view here.)
            QVERIFY(TrackPixels(img, m.view, 15, 122, 30, 138, out.legend) > 1000);  // east of the Philippines
            QCOMPARE(TrackPixels(img, m.view, -40, -30, -12, -5, out.legend), 0);    // the South Atlantic
            // The Sahara: no storm runs there, nor a line across the map from a track
            // that crosses the date line.
            QCOMPARE(TrackPixels(img, m.view, 16, 0, 28, 30, out.legend), 0);
        }
        // The strongest class is there in September.
        int major = 0;
        const QColor red = CycloneStrengthColour(CycloneStrength::MajorHurricane);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb px = img.pixel(x, y);
                if (std::abs(qRed(px) - red.red()) < 10 && std::abs(qGreen(px) - red.green()) < 10 &&
                    std::abs(qBlue(px) - red.blue()) < 10 && !out.legend.contains(QPointF(x, y)))
                    ++major;
            }
        QVERIFY(major > 200);

        m.cmd.setCyclonesShown(false);
        img = m.Render(k, centreLat, centreLon);
        QCOMPARE(TrackPixels(img, m.view, 15, -85, 32, -60, {}), 0);
        QVERIFY(m.prompts.shown.empty());
    }

    // The month's window: March has almost no North Atlantic storms, and the legend
    // names the month and the years.
    void overlayFollowsTheMonth()
    {
        CycloneMap m;
        QVERIFY(m.cmd.setCyclonesShown(true));
        QImage img = m.Render(MapProjectionKind::Mercator, 0, -40);
        const int runsSeptember = m.cmd.cycloneTracks().lastOutcome().runs;
        const int september = TrackPixels(img, m.view, 15, -85, 32, -60, m.cmd.cycloneTracks().lastOutcome().legend);
        QCOMPARE(m.cmd.cycloneTracks().legendTitle(), QString::fromUtf8("Tropical Cyclones, September ± 15 days, 1968–2011"));
        m.month = 3;
        img = m.Render(MapProjectionKind::Mercator, 0, -40);
        QCOMPARE(m.cmd.cycloneTracks().legendTitle(), QString::fromUtf8("Tropical Cyclones, March ± 15 days, 1968–2011"));
        const int march = TrackPixels(img, m.view, 15, -85, 32, -60, m.cmd.cycloneTracks().lastOutcome().legend);
        QVERIFY2(march * 20 < september, qPrintable(QStringLiteral("%1 %2").arg(march).arg(september)));
        QVERIFY(m.cmd.cycloneTracks().lastOutcome().runs < runsSeptember);
    }

    // Strength classes by the wind at both ends of a stretch.
    void strengthClasses_data()
    {
        QTest::addColumn<int>("windA");
        QTest::addColumn<int>("windB");
        QTest::addColumn<char>("stateB");
        QTest::addColumn<int>("expected");
        QTest::newRow("depression") << 25 << 33 << '*' << int(CycloneStrength::Depression);
        QTest::newRow("storm at 34 kn") << 30 << 34 << '*' << int(CycloneStrength::Storm);
        QTest::newRow("storm at 63 kn") << 63 << 50 << '*' << int(CycloneStrength::Storm);
        QTest::newRow("hurricane at 64 kn") << 64 << 60 << 'S' << int(CycloneStrength::Hurricane);
        QTest::newRow("major at 96 kn") << 90 << 96 << '*' << int(CycloneStrength::MajorHurricane);
        QTest::newRow("one wind known") << 0 << 40 << '*' << int(CycloneStrength::Storm);
        QTest::newRow("no wind known") << 0 << 0 << '*' << int(CycloneStrength::WindNotKnown);
        QTest::newRow("becoming extratropical") << 80 << 70 << 'E' << int(CycloneStrength::NotTropical);
    }
    void strengthClasses()
    {
        QFETCH(int, windA);
        QFETCH(int, windB);
        QFETCH(char, stateB);
        QFETCH(int, expected);
        CycloneTrackPoint a, b;
        a.WindKnots = std::uint8_t(windA);
        b.WindKnots = std::uint8_t(windB);
        b.State = stateB;
        QCOMPARE(int(StretchStrength(a, b)), expected);
        QCOMPARE(int(StretchStrength(b, a)), expected);
    }

    // Without the track file the overlay says so once and stays off.
    void missingTrackFileIsSaid()
    {
        QTemporaryDir empty;
        MapView view;
        view.resize(400, 300);
        ScriptedPrompts prompts;
        WeatherOverlayCommands cmd(&view, prompts, nullptr, []() { return 9; }, empty.path());
        QVERIFY(!cmd.setCyclonesShown(true));
        QVERIFY(!cmd.cyclonesShown());
        QCOMPARE(int(prompts.shown.size()), 1);
        QCOMPARE(prompts.shown[0].kind, ScriptedPrompts::Kind::Error);
        QVERIFY2(QString::fromStdString(prompts.shown[0].text).contains(QLatin1String("tracks.bin")),
                 prompts.shown[0].text.c_str());
        QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        cmd.drawOverlays(p, view);  // draws nothing, no crash
    }

    // The chance as a thematic map: ten classes in percent over the storm belts, the
    // cells no storm passed unpainted; without the climatology the overlay says so.
    void thematicChanceMap()
    {
        MapView view;
        view.resize(600, 400);
        ScriptedPrompts prompts;
        int month = 9;
        WeatherOverlayCommands cmd(&view, prompts, nullptr, [&month]() { return month; }, Share());
        cmd.waitDelayMs = std::numeric_limits<int>::max();
        cmd.cyclones = [this]() { return climatology_.get(); };
        cmd.chooseParameter(kCycloneChanceParameter);
        QVERIFY2(prompts.shown.empty(), qPrintable(prompts.Texts().join(QLatin1Char('|'))));
        QVERIFY(cmd.overlayOn());
        const ThematicLegendLines& legend = cmd.thematic().legend();
        QCOMPARE(legend.title, QStringLiteral("Tropical Cyclone Chance"));
        QCOMPARE(legend.lines.size(), 10);
        for (const QString& l : legend.lines) QVERIFY2(l.endsWith(QLatin1String(" %")), qPrintable(l));
        // Each cell's value is its chance in percent, 0 (unpainted) where none passed.
        const MapLayer* layer = cmd.thematic().layer();
        QVERIFY(layer && layer->polygons());
        const std::vector<MapPolygon>& cells = layer->polygons()->levels.front().polygons;
        const std::vector<double>& values = cmd.thematic().values();
        QCOMPARE(values.size(), cells.size());
        int painted = 0, checked = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const double lat = (DegreesFromMapUnits(cells[i].south) + DegreesFromMapUnits(cells[i].north)) / 2;
            const double lon = (DegreesFromMapUnits(cells[i].west) + DegreesFromMapUnits(cells[i].east)) / 2;
            QCOMPARE(values[i], 100.0 * climatology_->Chance(9, lat, lon));
            painted += cmd.thematic().classes().classOf(values[i], 0) >= 0;
            if (std::abs(lat - 14.5) < 0.6 && std::abs(lon + 60.5) < 0.6) {
                QVERIFY(values[i] > 5);  // the Windward Islands in September
                ++checked;
            }
            if (lat < -15 && lat > -35 && lon > -30 && lon < 0) QCOMPARE(values[i], 0.0);  // the South Atlantic
        }
        QVERIFY(checked > 0);
        QVERIFY2(painted > 2000 && painted < int(cells.size()) / 2, qPrintable(QString::number(painted)));
        // The month changes the map.
        month = 2;
        cmd.monthChanged();
        QCOMPARE(cmd.thematic().month(), 2);
        QVERIFY(*std::max_element(cmd.thematic().values().begin(), cmd.thematic().values().end()) > 5);  // the south
        // Without the climatology: said, and the overlay goes off.
        cmd.cyclones = []() -> const CycloneClimatology* { return nullptr; };
        cmd.chooseParameter(kCycloneChanceParameter);
        QVERIFY(!cmd.overlayOn());
        QCOMPARE(int(prompts.shown.size()), 1);
        QVERIFY(QString::fromStdString(prompts.shown[0].text).contains(QLatin1String("climatology.bin")));
    }

    // The window's button switches the overlay, and the choice outlives the window.
    void buttonAndSetting()
    {
        ScriptedPrompts prompts;
        MainWindow::Options o;
        o.prompts = &prompts;
        {
            MainWindow w(o);
            w.StartUp();
            QAction* button = w.Command(QStringLiteral("tbCycloneTracks"));
            QVERIFY(button && button->isEnabled() && button->isCheckable());
            QVERIFY(!button->isChecked());
            QVERIFY(!w.WeatherOverlays()->cyclonesShown());
            button->trigger();
            QVERIFY(w.WeatherOverlays()->cyclonesShown());
            w.WriteWindowSettings();
            QVERIFY(tsr2::ReadBool(kShowCycloneTracksSetting, false));
        }
        {
            MainWindow w(o);
            w.StartUp();
            QVERIFY(w.Command(QStringLiteral("tbCycloneTracks"))->isChecked());
            QVERIFY(w.WeatherOverlays()->cyclonesShown());
            w.Command(QStringLiteral("tbCycloneTracks"))->trigger();
            QVERIFY(!w.WeatherOverlays()->cyclonesShown());
            w.WriteWindowSettings();
            QVERIFY(!tsr2::ReadBool(kShowCycloneTracksSetting, true));
        }
        QVERIFY2(prompts.shown.empty(), qPrintable(prompts.Texts().join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(CycloneMapTest)
#include "test_cyclone_map.moc"
