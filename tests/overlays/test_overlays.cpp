// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Rose figures against their expected strokes, the overlays' zoom limits and
// messages in the three projections, the thematic map and its legend, and the
// cursor read-outs; pictures are rendered offscreen and inspected.
#include "app/CursorReadout.h"
#include "app/MainWindow.h"
#include "map/MapModes.h"
#include "map/MapView.h"
#include "map/RoseDrawing.h"
#include "map/ThematicLegend.h"
#include "map/ThematicMap.h"
#include "ui/UiPrompts.h"
#include "app/WeatherOverlayCommands.h"
#include "map/WeatherOverlays.h"
#include "settings/Settings.h"
#include "climate/PilotChart.h"
#include "navigation/MagVar.h"
#include "passage/Passage.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

using namespace tsr2;
using tsr2::app::CursorReadout;
using tsr2::app::ScriptedPrompts;
using tsr2::app::ThematicLegend;
using tsr2::app::WeatherOverlayCommands;

namespace {
// Reduces a QColor to the integer form the settings store through tsr2::RGBColor, dropping alpha,
// so legend colours can be compared with the stored MinOverlayColor and MaxOverlayColor values.
int ToStored(const QColor& c) { return tsr2::RGBColor(c.red(), c.green(), c.blue()); }
}  // namespace

// Lets QTest::addColumn and QFETCH carry a vector of expected strokes as row data in
// roseFigure_data; the macro has to sit at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(std::vector<QLineF>)

namespace {

// The share folder is fixed at build time through TSR2_SHARE_DIR; the trailing slash lets callers
// append folder and file names directly.
QString Share() { return QStringLiteral(TSR2_SHARE_DIR) + QLatin1Char('/'); }
// The pilot chart folder as a std::string, the form SetPilotChartFolder and ThematicMap take.
std::string ChartFolder() { return (Share() + QStringLiteral("Pilot Chart Data/")).toStdString(); }

// Where the rendered pictures are left for a person to look at.
QString PictureFolder()
{
    // An unset or empty TSR2_TEST_PICTURES falls back to the system temporary folder; saved
    // pictures are never read back, so results do not depend on which folder is used.
    const QByteArray env = qgetenv("TSR2_TEST_PICTURES");
    return env.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(env);
}

// A cell whose every rose direction is empty and whose scalars have data.
PilotChartCell EmptyCell()
{
    // Value-initialised, so every frequency, speed and scalar starts at zero and each test sets
    // only the direction index it checks.
    PilotChartCell c{};
    c.MeanWindSpeed = 1200;
    return c;
}

// The point of compass direction 90 (east) at radius rho is (50 + rho, 50); a
// 7-unit stroke at 45 degrees off the ray moves 4.95 units along each axis.
constexpr double d7 = 4.949747468305833;

// Per-axis tolerance of 1e-9: expected ends are built from d7 and small radii, so any real drift
// in the drawing shows, while rounding of the same arithmetic does not.
bool Near(QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9; }

// Formats strokes as "(x1,y1)-(x2,y2)" joined by spaces, for failure messages that show the whole
// figure actually built.
QString Describe(const std::vector<QLineF>& v)
{
    QStringList s;
    for (const QLineF& l : v) s << QStringLiteral("(%1,%2)-(%3,%4)").arg(l.x1()).arg(l.y1()).arg(l.x2()).arg(l.y2());
    return s.join(QLatin1Char(' '));
}

// Counts pixels of a colour (within a small tolerance) in a rectangle.
int CountColour(const QImage& img, const QColor& c, QRect r = {})
{
    // A default (null) rectangle means the whole image; right() and bottom() of a QRect are
    // inclusive, hence the <= in the loops below.
    if (r.isNull()) r = img.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = img.pixelColor(x, y);
            // A tolerance of 8 per channel lets antialiased pixels close to the pen colour count:
            // pure red (255,0,0) matches (250,5,3) but not (240,0,0).
            if (std::abs(p.red() - c.red()) < 8 && std::abs(p.green() - c.green()) < 8 && std::abs(p.blue() - c.blue()) < 8) ++n;
        }
    return n;
}

// Builds a passage point from position, waypoint number and notes; every other field keeps its
// default.
PassagePoint Waypoint(double lat, double lon, int number, const std::string& notes)
{
    PassagePoint p;
    p.Lat = lat;
    p.Lon = lon;
    p.WPNum = number;
    p.Notes = notes;
    return p;
}

}  // namespace

// Each private slot runs once in order; a slot ending in _data supplies rows to the slot of the
// same name. dir_ lives for the whole run and holds the settings file and the home, config and
// data folders.
class OverlaysTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;

private slots:
    void initTestCase()
    {
        // The temporary folder must exist before anything is written, since the settings file and
        // the environment folders below all point into it.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // The settings file is chosen first, so that the WriteString and LoadSettings calls below
        // read and write this temporary file.
        tsr2::SetSettingsFile(dir_->filePath(QStringLiteral("TSR.ini")).toStdString());
        qputenv("HOME", dir_->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir_->filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", dir_->filePath(QStringLiteral("data")).toUtf8());
        // Not a first run.
        tsr2::WriteString("AppDataPath", dir_->filePath(QStringLiteral("data/")).toStdString());
        // The pilot chart folder is set before LoadSettings, and before any slot reads chart cells
        // or builds a thematic map.
        tsr2::SetPilotChartFolder(ChartFolder());
        tsr2::LoadSettings();
    }
    // Clears the settings file path once every slot has run; the temporary folder itself goes away
    // with dir_.
    void cleanupTestCase() { tsr2::SetSettingsFile(""); }

    // --- rose figures ---------------------------------------------------------------

    void roseFigure_data()
    {
        QTest::addColumn<int>("kind");  // 0 wind, 1 current
        QTest::addColumn<int>("frequency");  // east, 1/100 %
        QTest::addColumn<int>("speed");      // east, 1/100 kn
        QTest::addColumn<std::vector<QLineF>>("strokes");
        QTest::addColumn<int>("filled");
        QTest::addColumn<QString>("percent");
        // Barb offsets for an east ray, with y growing downward: up and down lean outward (+x) to
        // either side of the ray, while backUp and backDown lean back toward the centre. Each has
        // length 7, as d7 works out.
        const QPointF up(d7, -d7), down(d7, d7), backUp(-d7, -d7), backDown(-d7, d7);
        // Positions on the east ray of a 100 by 100 figure centred at (50,50). For example, at(10)
        // is (60,50), where every expected ray starts; the feather pairs that follow match the
        // force, e.g. four feather strokes at force 4.
        auto at = [](double rho) { return QPointF(50 + rho, 50); };
        // Trade wind: 45 % from the east at 15 kn (force 4): the ray stops at 30 units
        // and the frequency is written at radius 25.
        QTest::newRow("trade wind, 45 % ray")
            << 0 << 4500 << 1500
            << std::vector<QLineF>{{at(10), at(40)}, {at(40), at(40) + up}, {at(40), at(40) + down},
                                   {at(37), at(37) + up}, {at(37), at(37) + down}}
            << 0 << QStringLiteral("45");
        // Force 7 (30 kn) at 10 %: six feathers and the filled head.
        QTest::newRow("force 7, filled head")
            << 0 << 1000 << 3000
            << std::vector<QLineF>{{at(10), at(20)},        {at(20), at(20) + up}, {at(20), at(20) + down},
                                   {at(17), at(17) + up},   {at(17), at(17) + down}, {at(14), at(14) + up},
                                   {at(14), at(14) + down}}
            << 1 << QString();
        // 2 % at force 5: lengthened to 2, then to 5 units (radius 15), five feathers.
        QTest::newRow("short ray of force 5")
            << 0 << 200 << 2000
            << std::vector<QLineF>{{at(10), at(12)}, {at(12), at(15)}, {at(15), at(15) + up}, {at(15), at(15) + down},
                                   {at(12), at(12) + up}, {at(12), at(12) + down}, {at(9), at(9) + up}}
            << 0 << QString();
        // Current: 45 % setting east at 0.6 kn (class 3): barbs point back like an arrowhead.
        QTest::newRow("current 45 %, class 3")
            << 1 << 4500 << 60
            << std::vector<QLineF>{{at(10), at(40)}, {at(40), at(40) + backUp}, {at(40), at(40) + backDown},
                                   {at(37), at(37) + backUp}}
            << 0 << QStringLiteral("45");
        // Current 1 % at class 3: lengthened to 4 units.
        QTest::newRow("current short ray")
            << 1 << 100 << 60
            << std::vector<QLineF>{{at(10), at(11)}, {at(11), at(14)}, {at(14), at(14) + backUp},
                                   {at(14), at(14) + backDown}, {at(11), at(11) + backUp}}
            << 0 << QString();
    }

    // Puts the row's frequency and speed into direction index 2 (east) of either the wind or the
    // current arrays, builds the figure and compares it stroke by stroke. Order matters, since
    // expected and actual strokes are matched by index.
    void roseFigure()
    {
        QFETCH(int, kind);
        QFETCH(int, frequency);
        QFETCH(int, speed);
        QFETCH(std::vector<QLineF>, strokes);
        QFETCH(int, filled);
        QFETCH(QString, percent);
        // An empty cell, so only the east direction set below contributes strokes.
        PilotChartCell c = EmptyCell();
        (kind == 0 ? c.WindFrequency : c.CurrentFrequency)[2] = std::int16_t(frequency);
        (kind == 0 ? c.WindSpeed : c.CurrentSpeed)[2] = std::int16_t(speed);
        const RoseFigure f = BuildRoseFigure(c, kind == 0 ? RoseKind::Wind : RoseKind::Current);
        QVERIFY(!f.noData);
        // The count is checked first, so the index loop below never reads past the end of
        // f.strokes.
        QVERIFY2(f.strokes.size() == strokes.size(), qPrintable(Describe(f.strokes)));
        for (std::size_t i = 0; i < strokes.size(); ++i)
            QVERIFY2(Near(f.strokes[i].p1(), strokes[i].p1()) && Near(f.strokes[i].p2(), strokes[i].p2()),
                     qPrintable(QStringLiteral("stroke %1: %2").arg(i).arg(Describe(f.strokes))));
        // Only the force 7 row expects a filled head; rows at force 4 and 5 and the current rows
        // expect none.
        QCOMPARE(int(f.filled.size()), filled);
        if (filled) {
            // T, end of stroke 1, end of stroke 5, A3, end of stroke 6.
            const QPolygonF& head = f.filled.front();
            // With 0-based indices, the head runs from the ray's outer end through the upper
            // feather tips at radius 20 and 14, the ray at radius 14, and the lower feather tip at
            // radius 14.
            QCOMPARE(head.size(), 5);
            QVERIFY(Near(head[0], strokes[0].p2()));
            QVERIFY(Near(head[1], strokes[1].p2()));
            QVERIFY(Near(head[2], strokes[5].p2()));
            QVERIFY(Near(head[3], strokes[5].p1()));
            QVERIFY(Near(head[4], strokes[6].p2()));
        }
        // Only the 45 % rows expect a percentage; the 10 %, 2 % and 1 % rows expect none. (75,50)
        // is at(25), the radius the trade wind row names.
        if (percent.isEmpty()) {
            QVERIFY(f.percents.empty());
        } else {
            QCOMPARE(int(f.percents.size()), 1);
            QCOMPARE(f.percents[0].text, percent);
            // The label position is the same for wind and current, even though the two ray shapes
            // differ.
            QVERIFY(Near(f.percents[0].at, QPointF(75, 50)));
        }
    }

    // Marking the wind speeds of directions 0 and 1 with kPilotChartNoRose is enough to make the
    // wind rose empty. The current rose of the same cell still builds, so noData is decided
    // separately for each kind.
    void emptyRoseShowsNoData()
    {
        PilotChartCell c = EmptyCell();
        c.WindSpeed[0] = c.WindSpeed[1] = kPilotChartNoRose;
        QVERIFY(BuildRoseFigure(c, RoseKind::Wind).noData);
        QVERIFY(BuildRoseFigure(c, RoseKind::Wind).strokes.empty());
        QVERIFY(!BuildRoseFigure(c, RoseKind::Current).noData);
        // The picture holds only the text: no red pen pixels.
        const QImage img = RoseReadoutPicture(c, RoseKind::Wind, QSize(100, 100)).toImage();
        // Red is the pen colour of the wind rays, so zero red pixels means no stroke was drawn.
        QCOMPARE(CountColour(img, Qt::red), 0);
        // Not every pixel matches the corner's background, so the text was drawn.
        QVERIFY(CountColour(img, img.pixelColor(0, 0)) < 100 * 100);
    }

    // A 45 % east wind at 15 kn, as in the first rose row, drawn into a real picture; the calm
    // count is set so that it is present in the cell as well.
    void readoutPictureDrawsTruncatedStrokes()
    {
        PilotChartCell c = EmptyCell();
        c.WindFrequency[2] = 4500;
        c.WindSpeed[2] = 1500;
        c.WindCalms = 3;
        const QImage img = RoseReadoutPicture(c, RoseKind::Wind, QSize(100, 100)).toImage();
        // The east ray runs along y = 50 from x = 60 to 90 in red.
        for (int x : {62, 66, 88}) QCOMPARE(img.pixelColor(x, 50), QColor(Qt::red));
        // A point off every ray must match the far corner, so nothing strays beyond the figure.
        QCOMPARE(img.pixelColor(95, 20), img.pixelColor(0, 99));  // background elsewhere
        // The current picture is black on white.
        c.CurrentFrequency[4] = 2000;
        c.CurrentSpeed[4] = 100;
        const QImage cur = RoseReadoutPicture(c, RoseKind::Current, QSize(100, 100)).toImage();
        QCOMPARE(cur.pixelColor(2, 98), QColor(Qt::white));
        QCOMPARE(cur.pixelColor(50, 65), QColor(Qt::black));  // the south ray, radius 15
        // Direction labels only for directions with a frequency.
        const auto labels = RoseDirectionLabels(c, RoseKind::Wind, [](const QString&) { return QSizeF(20, 10); });
        QCOMPARE(int(labels.size()), 1);
        QCOMPARE(labels[0].text, QStringLiteral("F4"));
        QCOMPARE(labels[0].at, QPointF(80, 37));
        const auto clabels = RoseDirectionLabels(c, RoseKind::Current, [](const QString&) { return QSizeF(20, 10); });
        // A current speed of 100 (hundredths of a knot) reads as "1.0K", and its label sits below
        // the south ray at (40,90).
        QCOMPARE(clabels[0].text, QStringLiteral("1.0K"));
        QCOMPARE(clabels[0].at, QPointF(40, 90));
    }

    void readoutPicturesOfARealCell()
    {
        // The trades east of the Caribbean in January, left as pictures to look at.
        const PilotChartCell cell = GlobalPilotChartReader().Read(1, 1, -40.5, 20.5);
        // Fails here if the chart data cannot be read, rather than later with empty pictures.
        QVERIFY(!CellHasNoData(cell));
        const QImage wind = RoseReadoutPicture(cell, RoseKind::Wind, QSize(100, 100)).toImage();
        const QImage current = RoseReadoutPicture(cell, RoseKind::Current, QSize(100, 100)).toImage();
        // More than 50 pen pixels in each picture shows both roses were drawn from real data.
        QVERIFY(CountColour(wind, Qt::red) > 50);
        QVERIFY(CountColour(current, Qt::black) > 50);
        // Scaled three times up for a person to look at; nothing reads these files back.
        wind.scaled(300, 300).save(PictureFolder() + QStringLiteral("/readout-wind-rose.png"));
        current.scaled(300, 300).save(PictureFolder() + QStringLiteral("/readout-current-rose.png"));
    }

    void arrowsReachTheirLength()
    {
        PilotChartCell c = EmptyCell();
        // 80 % from direction 0 at 70 kn; the existing note takes this as force 12 from the north.
        c.WindFrequency[0] = 8000;
        c.WindSpeed[0] = 7000;  // force 12 from the north
        const std::vector<QLineF> a = RoseArrow(c, RoseKind::Wind, true);
        QCOMPARE(int(a.size()), 3);
        // 100 units either side of the centre, pointing south (the way the wind blows).
        QVERIFY(Near(a[0].p1(), QPointF(50, -50)));
        QVERIFY(Near(a[0].p2(), QPointF(50, 150)));
        // The second stroke is 20 units long and ends above the shaft's tip at y = 150, so it
        // trails back from the point.
        QVERIFY(std::abs(a[1].length() - 20) < 1e-9 && a[1].p2().y() < 150);
        // A current setting north: the arrow runs south to north.
        c.CurrentFrequency[0] = 8000;
        c.CurrentSpeed[0] = 100;  // class 5
        const std::vector<QLineF> b = RoseArrow(c, RoseKind::Current, false);
        // The current arrow points toward smaller y, that is north, the way the current sets; the
        // wind arrow above points the way the wind blows, away from where it comes from.
        QVERIFY(b[0].p2().y() < b[0].p1().y());
    }

    // --- overlays ---------------------------------------------------------------------

    void overlayZoomLimits_data()
    {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<double>("pixelsPerDegree");
        QTest::addColumn<bool>("wind");
        QTest::addColumn<bool>("current");
        QTest::addColumn<QStringList>("messages");
        // The expected messages are the library's own constants, so a change of wording does not
        // break the rows.
        const QString w = QString::fromLatin1(kWindOverlayDisabled), c = QString::fromLatin1(kCurrentOverlayDisabled);
        // The rows bracket each limit: 1-degree cells are drawn at 10.5 px per degree but not at
        // 9, and 5-degree cells at 2.2 but not at 1.9. Currents are not offered at 5 degrees at
        // any zoom.
        QTest::newRow("1 degree at 9 px") << 1 << 9.0 << true << false << QStringList{w};
        QTest::newRow("1 degree at 10 px") << 1 << 10.5 << true << false << QStringList{};
        QTest::newRow("5 degrees at 2 px") << 5 << 2.2 << true << false << QStringList{};
        QTest::newRow("5 degrees at 1.9 px") << 5 << 1.9 << true << false << QStringList{w};
        QTest::newRow("both too small") << 1 << 5.0 << true << true << QStringList{w, c};
        QTest::newRow("current at 5 degrees")
            << 5 << 30.0 << false << true << QStringList{QString::fromLatin1(kNoFiveDegreeCurrents)};
    }

    void overlayZoomLimits()
    {
        QFETCH(int, resolution);
        QFETCH(double, pixelsPerDegree);
        QFETCH(bool, wind);
        QFETCH(bool, current);
        QFETCH(QStringList, messages);
        MapView view;
        view.resize(1200, 800);
        // A Cartesian view centred in the North Atlantic at 30 N 40 W, where both wind and current
        // cells have data.
        view.setProjection(MapProjectionKind::Cartesian);
        view.setCentre(30, -40);
        view.setPixelsPerDegree(pixelsPerDegree);
        WeatherOverlays o;
        o.windShown = wind;
        o.currentShown = current;
        // The options are a callback read when draw runs, so the row's resolution reaches the draw
        // through the lambda's capture.
        o.options = [resolution]() {
            WeatherOverlayOptions x;
            x.resolution = resolution;
            return x;
        };
        QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
        // A white background, so the red message text can be counted.
        img.fill(Qt::white);
        QPainter p(&img);
        o.draw(p, view);
        // The painter is ended before its outcome and pixels are read.
        p.end();
        QCOMPARE(o.lastOutcome().messages, messages);
        // In these rows a limit suppresses drawing entirely: with a message no wind or current
        // cell is counted, and without one at least one is.
        if (messages.isEmpty()) QVERIFY(o.lastOutcome().windCells + o.lastOutcome().currentCells > 0);
        else QCOMPARE(o.lastOutcome().windCells + o.lastOutcome().currentCells, 0);
        // Messages are written in the message colour near the top-left corner.
        if (!messages.isEmpty()) QVERIFY(CountColour(img, QColor(255, 0, 0), QRect(25, 25, 400, 40)) > 20);
    }

    void overlaysInEveryProjectionAndAcrossTheDateLine_data()
    {
        QTest::addColumn<int>("projection");
        QTest::addColumn<bool>("roses");
        // Projection kinds 0 to 2 are cast to MapProjectionKind, each drawn once with roses and
        // once with arrows, giving six rows.
        for (int k = 0; k < 3; ++k)
            for (bool roses : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(k).arg(roses ? "roses" : "arrows")))
                    << k << roses;
    }

    void overlaysInEveryProjectionAndAcrossTheDateLine()
    {
        QFETCH(int, projection);
        QFETCH(bool, roses);
        MapView view;
        view.resize(800, 600);
        view.setProjection(MapProjectionKind(projection));
        // Centred on the date line in the Pacific trades.
        view.setCentre(15, 180);
        view.setPixelsPerDegree(30);
        WeatherOverlayOptions x;
        x.windRoses = x.currentRoses = roses;
        QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        WeatherOverlays::Outcome out;
        // drawWind is called directly with explicit options and an outcome to fill; its result
        // must exceed 100.
        QVERIFY(WeatherOverlays::drawWind(p, view, x, &out) > 100);
        p.end();
        QVERIFY(out.messages.isEmpty());
        // Cells on both sides of the date line: the red pen west and east of the centre.
        const int west = CountColour(img, x.windColour, QRect(0, 0, 380, 600));
        const int east = CountColour(img, x.windColour, QRect(420, 0, 380, 600));
        QVERIFY2(west > 500 && east > 500, qPrintable(QStringLiteral("%1 %2").arg(west).arg(east)));
    }

    void northAtlanticWindRosesPicture()
    {
        RecordingPrompts prompts;
        PassageWorkspace ws{&prompts};
        MapView view;
        WeatherOverlays o;
        o.windShown = true;
        // The overlays are drawn first in the map's render hook.
        struct Host : MapHost {
            WeatherOverlays* o;
            void drawOverlays(QPainter& p, MapView& v) override { o->draw(p, v); }
        } host;
        host.o = &o;
        MapModes modes(&view, nullptr, &ws, &host);
        view.resize(1200, 800);
        modes.setColours(MapColours{});
        // startUp returns an empty string on success; any text returned is an error.
        QCOMPARE(modes.startUp(Share()), QString());
        QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
        // The 1-degree view at 40 px per degree and the 5-degree view at 9 px per degree are both
        // above the zoom limits found in overlayZoomLimits (10 and 2), so no message is expected.
        for (auto [name, resolution, ppd, lat, lon] :
             {std::tuple{"north-atlantic-wind-roses-1deg.png", 1, 40.0, 38.0, -40.0},
              std::tuple{"north-atlantic-wind-roses-5deg.png", 5, 9.0, 35.0, -40.0}}) {
            modes.setProjection(MapProjectionKind::Mercator);
            view.setCentre(lat, lon);
            view.setPixelsPerDegree(ppd);
            // The init-capture copies the structured binding; before C++20, a lambda cannot
            // capture a structured binding by name.
            o.options = [resolution = resolution]() {
                WeatherOverlayOptions x;
                x.resolution = resolution;
                x.month = 1;
                return x;
            };
            // The image is reused between the two views, so it is cleared before each render.
            img.fill(Qt::black);
            QPainter p(&img);
            view.render(&p);
            p.end();
            QVERIFY(o.lastOutcome().windCells > 100);
            QVERIFY(o.lastOutcome().messages.isEmpty());
            QVERIFY(CountColour(img, Qt::red) > 5000);
            img.save(PictureFolder() + QLatin1Char('/') + QLatin1String(name));
        }
    }

    // --- thematic map -----------------------------------------------------------------

    void thematicClassTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<int>("metric");  // 0: knots, ft, °F, mb; 1: m/s, m, °C, hPa; 2: km/h
        QTest::addColumn<QString>("text");
        // Code selects the parameter and metric selects the units. Worked conversions: 10 kn is
        // 5.1 m/s (×0.5144) or 18.5 km/h (×1.852); 3.3 ft is 1.0 m; 32 °F is 0.0 °C and 14 °F is
        // -10.0 °C. Percent classes (codes 2 and 9) ignore units, and mb and hPa read alike.
        QTest::newRow("wind knots") << 1 << 10.0 << 12.5 << 0 << QStringLiteral("10.0 - 12.5 Knots");
        QTest::newRow("wind m/s") << 1 << 10.0 << 20.0 << 1 << QStringLiteral("5.1 - 10.3 m/s");
        QTest::newRow("wind km/h") << 1 << 10.0 << 20.0 << 2 << QStringLiteral("18.5 - 37.0 km/h");
        QTest::newRow("gales") << 2 << 0.0 << 4.5 << 1 << QStringLiteral("0.0 - 4.5 %");
        QTest::newRow("waves ft") << 3 << 3.3 << 6.6 << 0 << QStringLiteral("3.3 - 6.6 ft");
        QTest::newRow("waves m") << 3 << 3.3 << 6.6 << 1 << QStringLiteral("1.0 - 2.0 m");
        QTest::newRow("sea °F") << 4 << 32.0 << 50.0 << 0 << QString::fromUtf8("32.0 - 50.0 °F");
        QTest::newRow("air °C") << 5 << 32.0 << 50.0 << 1 << QString::fromUtf8("0.0 - 10.0 °C");
        QTest::newRow("dew °C") << 6 << 14.0 << 41.0 << 1 << QString::fromUtf8("-10.0 - 5.0 °C");
        QTest::newRow("pressure mb") << 7 << 1010.0 << 1015.5 << 0 << QStringLiteral("1010.0 - 1015.5 mb");
        QTest::newRow("pressure hPa") << 7 << 1010.0 << 1015.5 << 1 << QStringLiteral("1010.0 - 1015.5 hPa");
        QTest::newRow("light icing") << 9 << 1.0 << 2.0 << 0 << QStringLiteral("1.0 - 2.0 %");
    }

    void thematicClassTexts()
    {
        QFETCH(int, code);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(int, metric);
        QFETCH(QString, text);
        UnitSettings u;
        u.SpeedUnits = metric;
        // Only SpeedUnits takes the three-way value; every other unit is 1 for rows 1 and 2, so
        // the km/h row also carries metric wave, temperature and pressure units.
        u.WaveHeightUnits = u.TemperatureUnits = u.PressureUnits = u.DistanceUnits = metric ? 1 : 0;
        QCOMPARE(ThematicClassText(code, lower, upper, u), text);
    }

    void equalIntervalClasses()
    {
        // 255 marks a missing value and is skipped. The remaining values 10 to 30 give 10 classes
        // 2 wide, with upper limits 12, 14, …, 30.
        const ThematicClasses c = ClassifyEqualIntervals({255, 10, 20, 255, 15, 30}, 255);
        QCOMPARE(c.minimum, 10.0);
        QCOMPARE(int(c.upperLimits.size()), 10);
        QCOMPARE(c.upperLimits.front(), 12.0);
        QCOMPARE(c.upperLimits.back(), 30.0);
        QCOMPARE(c.classOf(10, 255), 0);
        QCOMPARE(c.classOf(30, 255), 9);
        // 20 is the upper limit of class 4 (10 + 5 × 2), so a value equal to a limit falls in the
        // lower class.
        QCOMPARE(c.classOf(20, 255), 4);
        QCOMPARE(c.classOf(255, 255), -1);
        // With no value but the missing marker there is nothing to classify.
        QVERIFY(ClassifyEqualIntervals({255, 255}, 255).empty());
        // Class 0 takes the first colour and the last class takes the second.
        QCOMPARE(ThematicClassColour(Qt::blue, Qt::red, 0, 10), QColor(Qt::blue));
        QCOMPARE(ThematicClassColour(Qt::blue, Qt::red, 9, 10), QColor(Qt::red));
    }

    void thematicSeaTemperatureJanuary()
    {
        RecordingPrompts prompts;
        PassageWorkspace ws{&prompts};
        MapView view;
        view.resize(1200, 800);
        // A null host: no overlay hook is needed here, since the thematic map is itself a layer of
        // the view.
        MapModes modes(&view, nullptr, &ws, nullptr);
        QCOMPARE(modes.startUp(Share()), QString());
        modes.setColours(MapColours{});
        modes.setProjection(MapProjectionKind::Cartesian);
        view.setCentre(0, 0);
        view.setAltitudeValue(0);
        ThematicMap map(&view, Share(), ChartFolder());
        std::vector<int> steps;
        // The arguments are the parameter (4, which titles as Sea Temperature), the month (1) and
        // a progress callback. Progress is reported at 0, 10, …, 100, eleven calls in all.
        map.build(4, 1, [&steps](int p) { steps.push_back(p); });
        QCOMPARE(steps, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
        // 64800 is 360 × 180, one value for each 1-degree cell of the world.
        QCOMPARE(int(map.values().size()), 64800);
        // Cells without data hold 32767/100.0; their count must equal the number of fully
        // transparent polygon colours below, so exactly those cells stay unpainted.
        const int noData = int(std::count(map.values().begin(), map.values().end(), 32767 / 100.0));
        QVERIFY(noData > 10000 && noData < 50000);
        QCOMPARE(map.legend().title, QStringLiteral("Sea Temperature"));
        QCOMPARE(map.legend().lines.size(), 10);
        QVERIFY(map.legend().lines[0].endsWith(QString::fromUtf8(" °F")));
        MapLayer* layer = map.layer();
        QVERIFY(layer && layer->isVisible());
        // Index 0 is the bottom of the view's layer stack.
        QCOMPARE(view.indexOfLayer(layer), 0);  // under the land
        int unpainted = 0;
        for (const QColor& c : layer->polygonColours()) unpainted += c.alpha() == 0;
        QCOMPARE(unpainted, noData);

        const QImage img = view.renderToImage();
        img.save(PictureFolder() + QStringLiteral("/thematic-sea-temperature-january.png"));
        // Projects a position to its pixel and samples the rendered image there.
        auto at = [&](double lat, double lon) {
            QPointF p;
            view.positionToPixel(lat, lon, &p);
            return img.pixelColor(p.toPoint());
        };
        // Warm equatorial Atlantic toward the maximum (the scale's yellow end), the Southern
        // Ocean toward its dark violet end.
        const QColor warm = at(2.5, -25.5), cold = at(-60.5, -30.5);
        QVERIFY2(warm.green() > 180 && warm.blue() < 110, qPrintable(warm.name()));
        QVERIFY2(cold.blue() > cold.green() && cold.red() < 100, qPrintable(cold.name()));
        // The lightness gap confirms that the scale runs from dark to light, not merely that the
        // hues differ.
        QVERIFY(PerceptualLightness(warm) > PerceptualLightness(cold) + 0.3);

        // Another month and parameter reuse the layer; removing takes it away.
        map.build(3, 7);
        QCOMPARE(map.layer(), layer);
        QCOMPARE(map.legend().title, QStringLiteral("Wave Height"));
        map.remove();
        QVERIFY(!map.layer());
    }

    void legendPlacementAndColours()
    {
        // Removes stored placement and colours, which earlier slots may have written to the shared
        // settings file, so that the defaults are read.
        for (const char* n : {"LegendTop", "LegendLeft", "MinOverlayColor", "MaxOverlayColor"}) tsr2::DeleteSetting(n);
        ScriptedPrompts prompts;
        {
            ThematicLegend legend(prompts);
            legend.readPlacement();
            QVERIFY(!legend.colours().own);  // the default scale's ends
            QCOMPARE(legend.minColour(), QColor(0x44, 0x01, 0x54));
            QCOMPARE(legend.maxColour(), QColor(0xfd, 0xe7, 0x25));
            // right() and bottom() are inclusive, hence the +1 when comparing against the legend's
            // far edge.
            const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
            QVERIFY(legend.x() >= desk.left() && legend.x() + legend.width() <= desk.right() + 1);
            QVERIFY(legend.y() >= desk.top() && legend.y() + legend.height() <= desk.bottom() + 1);
            int reclassified = 0;
            legend.reclassify = [&reclassified]() { ++reclassified; };
            // Results are queued before each prompt. The first answer, green, becomes the minimum,
            // so chooseColour(false) chooses the minimum end.
            prompts.colorResults.push_back(QColor(0, 128, 0));
            legend.chooseColour(false);
            // A cancelled prompt still calls reclassify, which is why the count reaches 2.
            prompts.colorResults.push_back(std::nullopt);  // cancelled: classified again all the same
            legend.chooseColour(true);
            QCOMPARE(reclassified, 2);
            QCOMPARE(legend.minColour(), QColor(0, 128, 0));
            legend.show();
            // Moved far off the desktop before hiding; hiding writes the place and the colours.
            // Once one end has been chosen, both ends are stored, the untouched maximum included.
            legend.move(-500, 99999);
            legend.hide();
            QCOMPARE(tsr2::ReadInteger("MinOverlayColor", -1), tsr2::RGBColor(0, 128, 0));
            QCOMPARE(tsr2::ReadInteger("MaxOverlayColor", -1), tsr2::RGBColor(0xfd, 0xe7, 0x25));
        }
        // A stored place off the desktop is brought back onto it.
        ThematicLegend again(prompts);
        again.readPlacement();
        QCOMPARE(again.minColour(), QColor(0, 128, 0));
        const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(again.x(), desk.left());
        QVERIFY(again.y() + again.height() <= desk.bottom() + 1);
    }

    // The default scale reads in order at a glance: each class lighter than the one
    // below it by about the same step (blue to red through purple did not: purple is
    // darker than both ends).
    void defaultScaleIsPerceptuallyEven()
    {
        const ThematicColours scale;
        std::vector<double> steps;
        // Nine lightness steps between ten classes.
        for (int i = 1; i < 10; ++i)
            steps.push_back(PerceptualLightness(ThematicClassColour(scale, i, 10)) -
                            PerceptualLightness(ThematicClassColour(scale, i - 1, 10)));
        const double mean = std::accumulate(steps.begin(), steps.end(), 0.0) / double(steps.size());
        QVERIFY(mean > 0.05);
        // Each step must fall between half and 1.6 times the mean, so no class stands out as much
        // lighter or darker than its neighbours.
        for (double s : steps) QVERIFY2(s > 0.5 * mean && s < 1.6 * mean, qPrintable(QString::number(s)));
        // The user's two colours are used as they are at the ends, evenly between them.
        const ThematicColours own = ThematicColours::Between(QColor(255, 255, 255), QColor(0, 0, 90));
        QCOMPARE(ThematicClassColour(own, 0, 10), QColor(255, 255, 255));
        QCOMPARE(ThematicClassColour(own, 9, 10), QColor(0, 0, 90));
        // Starts above any lightness the classes can have, so the first class passes and each
        // later one must be darker than the one before.
        double last = 2;
        for (int i = 0; i < 10; ++i) {
            const double l = PerceptualLightness(ThematicClassColour(own, i, 10));
            QVERIFY(l < last);
            last = l;
        }
    }

    // What is stored: colours the user chose stay theirs; the blue and red that earlier
    // versions wrote for everyone read as the default scale; the default scale itself is
    // not written (only the place is).
    void legendColoursKeepTheUsersChoice_data()
    {
        QTest::addColumn<int>("storedMin");
        QTest::addColumn<int>("storedMax");
        QTest::addColumn<bool>("own");
        QTest::newRow("chosen") << tsr2::RGBColor(255, 255, 255) << tsr2::RGBColor(0, 0, 90) << true;
        QTest::newRow("blue to green") << tsr2::RGBColor(0, 0, 255) << tsr2::RGBColor(0, 255, 0) << true;
        // The former blue-to-red pair is read as the default scale, while blue to green counts as
        // the user's own.
        QTest::newRow("former blue and red") << tsr2::RGBColor(0, 0, 255) << tsr2::RGBColor(255, 0, 0) << false;
        // -1 means nothing is written to settings for this row.
        QTest::newRow("none") << -1 << -1 << false;
    }
    void legendColoursKeepTheUsersChoice()
    {
        QFETCH(int, storedMin);
        QFETCH(int, storedMax);
        QFETCH(bool, own);
        for (const char* n : {"LegendTop", "LegendLeft", "MinOverlayColor", "MaxOverlayColor"}) tsr2::DeleteSetting(n);
        // Both ends are written only when the row stores a choice.
        if (storedMin >= 0) tsr2::WriteSettings({{"MinOverlayColor", storedMin}, {"MaxOverlayColor", storedMax}});
        ScriptedPrompts prompts;
        MapView view;
        view.resize(600, 400);
        WeatherOverlayCommands cmd(&view, prompts, nullptr, []() { return 1; }, Share());
        // A build never waits long enough to show the progress window.
        cmd.waitDelayMs = std::numeric_limits<int>::max();
        // toggleOverlay returns true when it turns the overlay on, building month 1 with the
        // legend's colours.
        QVERIFY(cmd.toggleOverlay());
        ThematicLegend* legend = cmd.legend();
        QCOMPARE(legend->colours().own, own);
        // The thematic map and the legend must hold the same colour scale, or the map's classes
        // would not match the legend's shapes.
        QCOMPARE(cmd.thematic().colours(), legend->colours());
        if (own) {
            // The chosen colours round-trip through the stored integer form unchanged.
            QCOMPARE(ToStored(legend->minColour()), storedMin);
            QCOMPARE(ToStored(legend->maxColour()), storedMax);
        }
        // The class colours on the map are the legend's.
        QCOMPARE(cmd.thematic().legend().colours.front(), ThematicClassColour(legend->colours(), 0, 10));
        QVERIFY(!cmd.toggleOverlay());  // hides the legend, which writes
        QVERIFY(tsr2::SettingExists("LegendTop"));
        // The colour settings exist afterwards only for the user's own colours; the default scale,
        // including the former blue and red, is not written.
        QCOMPARE(tsr2::SettingExists("MinOverlayColor"), own);
        QCOMPARE(tsr2::SettingExists("MaxOverlayColor"), own);
    }

    // A click on the minimum colour's shape asks for a colour and colours the map again;
    // the shape's menu brings the default scale back.
    void legendShapesChooseAndReset()
    {
        for (const char* n : {"LegendTop", "LegendLeft", "MinOverlayColor", "MaxOverlayColor"}) tsr2::DeleteSetting(n);
        ScriptedPrompts prompts;
        MapView view;
        view.resize(600, 400);
        WeatherOverlayCommands cmd(&view, prompts, nullptr, []() { return 1; }, Share());
        cmd.waitDelayMs = std::numeric_limits<int>::max();
        QVERIFY(cmd.toggleOverlay());
        auto* shape = cmd.legend()->findChild<QLabel*>(QStringLiteral("MinColor"));
        QVERIFY(shape);
        // Queued before the click, because the click asks for the colour at once, as the check
        // right after it shows.
        prompts.colorResults.push_back(QColor(255, 255, 255));
        QTest::mouseClick(shape, Qt::LeftButton);
        QVERIFY(cmd.legend()->colours().own);
        QCOMPARE(cmd.thematic().legend().colours.front(), QColor(255, 255, 255));
        auto* reset = shape->findChild<QAction*>(QStringLiteral("actDefaultColours"));
        // The reset action is a child of the shape and one of its actions, so it appears on the
        // shape's context menu.
        QVERIFY(reset && shape->actions().contains(reset));
        reset->trigger();
        QVERIFY(!cmd.legend()->colours().own);
        // After the reset, the map's first class is back at the default scale's dark end.
        QCOMPARE(cmd.thematic().legend().colours.front(), QColor(0x44, 0x01, 0x54));
        QVERIFY(!cmd.toggleOverlay());
    }

    void overlayCommandsFollowMonthAndMenu()
    {
        MapView view;
        view.resize(600, 400);
        ScriptedPrompts prompts;
        int month = 1;
        WeatherOverlayCommands cmd(&view, prompts, nullptr, [&month]() { return month; }, Share());
        // Only turning the overlay on and off emits overlayChanged; the month change and parameter
        // choice in between leave the count at 2.
        QSignalSpy spy(&cmd, &WeatherOverlayCommands::overlayChanged);
        cmd.waitDelayMs = std::numeric_limits<int>::max();  // a build never slow enough to be seen
        QVERIFY(cmd.toggleOverlay());
        QVERIFY(cmd.legend()->isVisible());
        // Parameter 1, Mean Wind Speed, is what toggling on first shows.
        QCOMPARE(cmd.thematic().parameter(), 1);
        QCOMPARE(cmd.legend()->titleLabel()->text(), QStringLiteral("Mean Wind Speed"));
        QCOMPARE(cmd.legend()->breaks()->count(), 10);
        QVERIFY(!cmd.waitShown());
        month = 8;
        cmd.monthChanged();
        QCOMPARE(cmd.thematic().month(), 8);
        // Parameter 7 is pressure; with default unit settings its class texts end in " mb", as in
        // thematicClassTexts.
        cmd.chooseParameter(7);
        QVERIFY(cmd.legend()->breaks()->item(0)->text().endsWith(QLatin1String(" mb")));
        QVERIFY(!cmd.toggleOverlay());
        QVERIFY(!view.layerByName(QStringLiteral("thematic")));
        QVERIFY(!cmd.legend()->isVisible());
        QCOMPARE(spy.count(), 2);
        // The progress window when the build is slow.
        cmd.waitDelayMs = 0;
        cmd.chooseParameter(4);
        // waitShown records that the progress window was shown during the build; it is hidden
        // again by the time the build returns.
        QVERIFY(cmd.waitShown());
        QVERIFY(!cmd.waitWindow()->isVisible());
        QVERIFY(prompts.shown.empty());
    }

    // --- read-outs --------------------------------------------------------------------

    void hintTexts()
    {
        PassageData p;
        p.Waypoints = {Waypoint(50, -5, 1, "  Leave Falmouth  "), Waypoint(49.5, -5.1, 2, "")};
        PassagePoint noon = Waypoint(49.8, -5.05, 9999, "");
        // This point, numbered 9999 with DateType 50, sits between waypoints 1 and 2, yet the
        // expected text names waypoint 2 and gives the full 30.2 NM leg, so the hint passes over
        // it.
        noon.DateType = 50;
        p.Waypoints.insert(p.Waypoints.begin() + 1, noon);
        const QString nm = app::WaypointHintText(p, 1, 0);
        const QStringList lines = nm.split(QLatin1Char('\n'));
        // The six lines are the heading, the great-circle and rhumbline lines, a blank line, the
        // notes heading and the notes.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], QStringLiteral("Distance and Heading to waypoint 2:"));
        // Worked value: 0.5° of latitude is 30 NM and 0.1° of longitude at 50 N is about 3.86 NM,
        // so the leg is about 30.25 NM at 180 + atan(3.86/30) ≈ 187.3°, shown as 187.4. The
        // rhumbline pattern expects two spaces before the bearing.
        QVERIFY2(QRegularExpression(QStringLiteral("^Great Circle: 30\\.2\\d NM @ 187\\.4 Degrees$")).match(lines[1]).hasMatch(),
                 qPrintable(lines[1]));
        QVERIFY2(QRegularExpression(QStringLiteral("^Rhumbline: 30\\.2\\d NM @  187\\.4 Degrees$")).match(lines[2]).hasMatch(),
                 qPrintable(lines[2]));
        QCOMPARE(lines[3], QString());
        QCOMPARE(lines[4], QStringLiteral("Notes for waypoint 1:"));
        // The notes are trimmed of their leading and trailing spaces.
        QCOMPARE(lines[5], QStringLiteral("Leave Falmouth"));
        const QStringList km = app::WaypointHintText(p, 1, 1).split(QLatin1Char('\n'));
        // The third argument 1 gives kilometres: 30.25 NM × 1.852 ≈ 56.0 km, at the same bearing.
        QVERIFY2(QRegularExpression(QStringLiteral("^Great Circle: 56\\.0\\d KM @ 187\\.4 Degrees$")).match(km[1]).hasMatch(),
                 qPrintable(km[1]));
        QVERIFY(km[2].startsWith(QLatin1String("Rhumbline: 56.0")) && km[2].contains(QLatin1String(" KM @  187.4")));
        // The last waypoint: only its notes.
        QCOMPARE(app::WaypointHintText(p, 2, 0), QStringLiteral("Notes for waypoint 2:\n"));
        // A course of 7.26 degrees reads 007.3; a direction of 0 reads 000.
        QCOMPARE(app::VectorLineText(12.34, 0), QString::fromUtf8("12.3 Knots @ 000°"));
        // From (0,0) to latitude 1 and longitude tan(7.26°) near the equator, the course is
        // atan(tan 7.26°) = 7.26°, which must print zero-padded as 007.
        p.Waypoints = {Waypoint(0, 0, 1, ""), Waypoint(1, std::tan(7.26 * M_PI / 180), 2, "")};
        QVERIFY2(app::WaypointHintText(p, 1, 0).contains(QLatin1String("@ 007.")), qPrintable(app::WaypointHintText(p, 1, 0)));
    }

    void weatherTexts()
    {
        UnitSettings u;
        PilotChartCell c = EmptyCell();
        // With the speeds of directions 0 to 2 marked kPilotChartNoRose, both wind vector lines
        // read "No Data".
        c.WindSpeed[0] = c.WindSpeed[1] = c.WindSpeed[2] = kPilotChartNoRose;
        auto t = app::WeatherReadout(c, 1, false, false, u);
        QCOMPARE(t.windCaption, QStringLiteral("Wind Vectors:"));
        QCOMPARE(t.windWeighted, QStringLiteral("No Data"));
        QCOMPARE(t.windHighest, QStringLiteral("No Data"));
        c = EmptyCell();
        c.CurrentFrequency[2] = 5000;
        c.CurrentSpeed[2] = 50;
        // Resolution 5 with the third argument true; the wind caption becomes "Wind Rose".
        t = app::WeatherReadout(c, 5, true, false, u);
        QCOMPARE(t.windCaption, QStringLiteral("Wind Rose"));
        QCOMPARE(t.currentCaption, QStringLiteral("Current Vectors:"));
        QCOMPARE(t.currentWeighted, QStringLiteral("No Data"));  // always at 5 degrees
        t = app::WeatherReadout(c, 1, true, false, u);
        // At 1 degree the same current reads out: 50 % setting east at 0.50 kn gives "0.5 Knots @
        // 090°", confirming that index 2 is east.
        QCOMPARE(t.currentWeighted, QString::fromUtf8("0.5 Knots @ 090°"));
        // A land cell: every value "No Data".
        c.MeanWindSpeed = kPilotChartNoData;
        // The fourth argument true, together with the no-data mean wind speed, turns every value
        // into "No Data".
        t = app::WeatherReadout(c, 1, true, true, u);
        for (const QString& v : t.values) QCOMPARE(v, QStringLiteral("No Data"));
    }

    void mouseMoveReadoutInTheMainWindow()
    {
        ScriptedPrompts prompts;
        app::MainWindow::Options o;
        o.prompts = &prompts;
        app::MainWindow w(o);
        w.StartUp();
        w.resize(1000, 700);
        // Settings are changed on the global object after StartUp, so that the readout uses vector
        // lines at 1-degree resolution.
        tsr2::Settings.DisplayWindRose = false;
        tsr2::Settings.DataResolution = 1;
        // A fixed date keeps the magnetic variation expected below stable.
        w.SetMagVarDate(QDate(2025, 1, 1));
        MapView* map = w.Map();
        // Emits the map's mouseMove signal with a built event instead of moving the real mouse, so
        // the readout gets exact positions.
        auto move = [map](double lat, double lon) {
            MapMouseEvent e;
            e.lat = lat;
            e.lon = lon;
            e.onGlobe = true;
            e.pixel = QPoint(5, 5);
            emit map->mouseMove(e);
        };
        // The baseline is taken before the first move, so the comparison after all 51 moves shows
        // that not even the first move reads a file.
        const int reads = MagneticModel().FileReads();
        move(40.5, -40.5);
        // 40.5 degrees north reads as 40° 30.00' N.
        QVERIFY2(w.StatusPanel(0)->text().startsWith(QString::fromUtf8("40° 30.00' N")), qPrintable(w.StatusPanel(0)->text()));
        QVERIFY2(QRegularExpression(QString::fromUtf8("^Magnetic Variation: -1\\d\\.\\d\\d° for ")).match(w.StatusPanel(1)->text()).hasMatch(),
                 qPrintable(w.StatusPanel(1)->text()));
        QCOMPARE(w.Weather().windRoseCaption->text(), QStringLiteral("Wind Vectors:"));
        QVERIFY(w.Weather().windWeighted->text().contains(QLatin1String(" Knots @ ")));
        QVERIFY(w.Weather().values[0]->text() != QStringLiteral("No Data"));
        for (int i = 0; i < 50; ++i) move(40 + i * 0.1, -40);
        QCOMPARE(MagneticModel().FileReads(), reads);  // no file read on a move
        MapMouseEvent off;
        // A default event stands for the cursor off the globe: the position and variation panels
        // clear, while the weather panel keeps its values.
        emit map->mouseMove(off);
        QCOMPARE(w.StatusPanel(0)->text(), QString());
        QCOMPARE(w.StatusPanel(1)->text(), QString());
        QVERIFY(w.Weather().windWeighted->text().contains(QLatin1String(" Knots @ ")));  // kept

        // The overlay button and the menu.
        QAction* button = w.Command(QStringLiteral("tbWeatherOverlays"));
        QVERIFY(button->isEnabled());
        button->trigger();
        QVERIFY(w.OverlayOn());
        QVERIFY(map->layerByName(QStringLiteral("thematic")));
        button->trigger();
        QVERIFY(!w.OverlayOn());
        QVERIFY(!map->layerByName(QStringLiteral("thematic")));
        QMenu* menu = w.findChild<QMenu*>(QStringLiteral("pmOverlay"));
        QVERIFY(menu && menu->isEnabled());
        menu->findChild<QAction*>(QStringLiteral("Seat"));
        // Triggers the menu item named "Seat", which turns the overlay on with parameter 4, the
        // sea temperature map.
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("Seat")) a->trigger();
        QVERIFY(w.OverlayOn());
        QCOMPARE(w.WeatherOverlays()->thematic().parameter(), 4);
        // Checking the wind rose button turns the wind overlay on through the button's toggle,
        // with no trigger needed.
        w.Command(QStringLiteral("tbWindRose"))->setChecked(true);
        QVERIFY(w.WeatherOverlays()->overlays().windShown);
        // No prompt may appear at any point in the slot.
        QVERIFY2(prompts.shown.empty(), qPrintable(prompts.Texts().join(QLatin1Char('|'))));
    }
};

// Creates the application and runs the slots in order; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(OverlaysTest)
#include "test_overlays.moc"
