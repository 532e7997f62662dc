// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Tools > Find Route as a user drives it: Run clicked, the route and its isochrones in a
// map layer of their own, "Use This Route" as one undo step, "New Passage from Route",
// a position that is not one said in the dialog, and a dialog closed while it searches.
#include "app/PassageUndo.h"
#include "app/PlanningCommands.h"
#include "dialogs/RouteFinderDialog.h"
#include "locations/store/LocationFile.h"
#include "map/MapView.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "ui/UiPrompts.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QThreadPool>
#include <QUndoStack>
#include <QtTest>

using namespace tsr2;

namespace {

// The Tools commands over a workspace, as the window wires them, with a sample passage open.
struct Planning {
    app::ScriptedPrompts prompts;
    PassageWorkspace ws{&prompts};
    QWidget parent;
    PlanningCommands commands{ws, prompts, &parent};
};

}  // namespace

class RouteWindowTest : public QObject {
    Q_OBJECT
    const std::string share_ = std::string(TSR2_SHARE_DIR) + "/";
    std::unique_ptr<PassageData> Sample(const char* name)
    {
        std::string error;
        auto p = ReadPassageFile(share_ + "Sample Passages/" + name + ".TR2", error, nullptr, share_, NowDateTime());
        if (!p) qFatal("%s", error.c_str());
        return p;
    }
    static QPushButton* Button(QWidget* in, const char* name) { return in->findChild<QPushButton*>(name); }

private slots:
    void findUseAndUndo()
    {
        app::ScriptedPrompts prompts;
        PassageWorkspace ws(&prompts);
        app::PassageUndo undo(ws);
        QWidget parent;
        MapView map(&parent);
        PlanningCommands commands(ws, prompts, &parent);
        commands.AttachMap(&map);
        PassageData& p = ws.AddPassage(Sample("Canaries to St Lucia"));
        const std::vector<PassagePoint> laid = p.Waypoints;
        const std::string firstNotes = laid.front().Notes;

        commands.OpenRouteFinder();
        RouteFinderDialog* dialog = commands.RouteFinderWindow();
        QVERIFY(dialog);
        QVERIFY(!Button(dialog, "btnUseRoute")->isEnabled());
        QTest::mouseClick(Button(dialog, "btnRun"), Qt::LeftButton);
        QVERIFY(dialog->Running() || dialog->Result().Ok);
        dialog->WaitForSearch();
        const RouteResult result = dialog->Result();
        QVERIFY2(result.Ok, result.Error.c_str());
        QVERIFY2(dialog->ResultText().startsWith("Elapsed time: "), qPrintable(dialog->ResultText()));
        // The route over its isochrones, one line or more a day.
        QVERIFY(commands.RouteLayer()->polylineCount() >= 1 + static_cast<int>(result.ElapsedDays) - 1);
        QCOMPARE(commands.RouteLayer()->polyline(commands.RouteLayer()->polylineCount() - 1).points.size(),
                 static_cast<qsizetype>(result.Waypoints.size()));

        // Used: the passage's waypoints are the route's, its first keeps its notes, and one
        // undo puts the laid passage back.
        const int steps = undo.stackOf(&p)->count();
        QTest::mouseClick(Button(dialog, "btnUseRoute"), Qt::LeftButton);
        QCOMPARE(p.Waypoints.size(), result.Waypoints.size());
        QCOMPARE(p.Waypoints.front().Notes, firstNotes);
        for (std::size_t i = 0; i < result.Waypoints.size(); ++i) {
            QCOMPARE(p.Waypoints[i].Lat, result.Waypoints[i].Lat);
            QCOMPARE(p.Waypoints[i].Lon, result.Waypoints[i].Lon);
        }
        QVERIFY(!p.Saved);
        QCOMPARE(undo.stackOf(&p)->count(), steps + 1);
        undo.stackOf(&p)->undo();
        QCOMPARE(p.Waypoints.size(), laid.size());
        QCOMPARE(p.Waypoints.back().Lat, laid.back().Lat);

        // A passage of its own, which becomes the active one.
        QTest::mouseClick(Button(dialog, "btnNewPassage"), Qt::LeftButton);
        QCOMPARE(ws.PassageCount(), 2);
        QCOMPARE(ws.Active()->Waypoints.size(), result.Waypoints.size());
        QCOMPARE(ws.Active()->Profile.VesselName, p.Profile.VesselName);

        // Closing the dialog takes its drawing off the map.
        dialog->close();
        QTRY_VERIFY(!commands.RouteFinderWindow());
        QCOMPARE(commands.RouteLayer()->polylineCount(), 0);
    }

    // "Pick on Map", then a click on the globe: the field takes the position the map
    // reports under the mouse; a second click changes nothing more.
    void startPickedOnTheMap()
    {
        Planning t;
        MapView map(&t.parent);
        t.parent.resize(600, 400);
        map.resize(600, 400);
        t.parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.parent));
        t.commands.AttachMap(&map);
        t.ws.AddPassage(Sample("Newport to Bermuda"));
        t.commands.OpenRouteFinder();
        RouteFinderDialog* dialog = t.commands.RouteFinderWindow();
        auto* lat = dialog->findChild<QLineEdit*>("edtFromLat");
        auto* lon = dialog->findChild<QLineEdit*>("edtFromLon");
        const QString before = lat->text();
        QTest::mouseClick(Button(dialog, "btnPickStart"), Qt::LeftButton);
        QVERIFY(dialog->PickingOnMap());
        QSignalSpy down(&map, &MapView::mouseDown);
        QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(300, 200));
        QCOMPARE(down.size(), 1);
        const auto e = down.front().front().value<MapMouseEvent>();
        QVERIFY(e.onGlobe);
        QCOMPARE(lat->text(), QString::number(e.lat, 'f', 4));
        QCOMPARE(lon->text(), QString::number(e.lon, 'f', 4));
        QVERIFY(lat->text() != before);
        QVERIFY(!dialog->PickingOnMap());
        QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(250, 150));
        QCOMPARE(lat->text(), QString::number(e.lat, 'f', 4));
    }

    // "Location...": a search typed in the chooser and Return place the destination at
    // the location found in the database.
    void destinationFromTheLocationsDatabase()
    {
        QTemporaryDir dir;
        const std::string db = dir.filePath("LOC2.BIN").toStdString();
        std::vector<Location> records(2);
        records[0].Name = "Mindelo";
        records[0].Country = "Cape Verde";
        records[0].Lat = 16.886f;
        records[0].Lon = -24.988f;
        records[1].Name = "Rodney Bay";
        records[1].Country = "Saint Lucia";
        records[1].Lat = 14.08f;
        records[1].Lon = -60.95f;
        std::string error;
        QVERIFY2(SaveLocations(db, records, error), error.c_str());

        Planning t;
        t.ws.AddPassage(Sample("Newport to Bermuda"));
        t.commands.OpenRouteFinder();
        RouteFinderDialog* dialog = t.commands.RouteFinderWindow();
        dialog->SetLocationsDatabase(db);
        bool typed = false;
        QTimer::singleShot(0, dialog, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            auto* search = box->findChild<QLineEdit*>("edtSearch");
            QVERIFY(search);
            QTest::keyClicks(search, "minde");
            QCOMPARE(box->findChild<QListWidget*>("lstLocations")->count(), 1);
            QTest::keyClick(search, Qt::Key_Return);
            typed = true;
        });
        QTest::mouseClick(Button(dialog, "btnLocationDestination"), Qt::LeftButton);
        QVERIFY(typed);
        QCOMPARE(dialog->findChild<QLineEdit*>("edtToLat")->text(), QString::number(double(16.886f), 'f', 4));
        QCOMPARE(dialog->findChild<QLineEdit*>("edtToLon")->text(), QString::number(double(-24.988f), 'f', 4));
        QVERIFY(dialog->ResultText().contains("Mindelo"));
    }

    void aPositionThatIsNotOneIsSaid()
    {
        Planning t;
        t.ws.AddPassage(Sample("Newport to Bermuda"));
        t.commands.OpenRouteFinder();
        RouteFinderDialog* dialog = t.commands.RouteFinderWindow();
        auto* lat = dialog->findChild<QLineEdit*>("edtFromLat");
        QVERIFY(lat);
        lat->selectAll();
        QTest::keyClicks(lat, "95 N");
        QTest::mouseClick(Button(dialog, "btnRun"), Qt::LeftButton);
        QVERIFY(!dialog->Running());
        QVERIFY2(dialog->ResultText().startsWith("The start's latitude is not a position"), qPrintable(dialog->ResultText()));

        // With no passage of two waypoints the command says why and opens nothing.
        t.ws.NewPassage();
        t.commands.OpenRouteFinder();
        QVERIFY(!t.prompts.shown.empty());
        QVERIFY(t.prompts.shown.back().text.find("at least two waypoints") != std::string::npos);
    }

    // Closed while searching: the dialog stops the search, which reads its members, and
    // waits for it (in the sanitized pass a search that outlived them would be caught).
    void closingDuringASearchStopsIt()
    {
        Planning t;
        t.ws.AddPassage(Sample("Panama to the Marquesas"));
        t.commands.OpenRouteFinder();
        RouteFinderDialog* dialog = t.commands.RouteFinderWindow();
        dialog->StartSearch();
        QVERIFY(dialog->Running());
        QTest::mouseClick(Button(dialog, "btnStop"), Qt::LeftButton);
        dialog->WaitForSearch();
        QVERIFY(!dialog->Running());
        QVERIFY(Button(dialog, "btnRun")->isEnabled());
        dialog->StartSearch();
        delete dialog;
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!t.commands.RouteFinderWindow());
    }
};

QTEST_MAIN(RouteWindowTest)
#include "test_route_window.moc"
