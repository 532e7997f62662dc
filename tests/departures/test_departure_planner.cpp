// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The departure planner window: a sweep fills the best-departures table in the order of
// the chosen criterion, and "Set Departure" hands the chosen date to the passage.
#include "app/PlanningCommands.h"
#include "climate/CycloneClimatology.h"
#include "dialogs/DeparturePlannerDialog.h"
#include "map/MapView.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "reports/InstantReportWindow.h"
#include "settings/Folders.h"
#include "ui/UiPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QThreadPool>
#include <QtTest>

#include <cmath>

using namespace tsr2;

// The program's data folder is the built share folder (ProgramLandIndex reads its maps).
class DeparturePlannerTest : public QObject {
    Q_OBJECT
    const std::string share_ = std::string(TSR2_SHARE_DIR) + "/";
    std::unique_ptr<PassageData> Sample()
    {
        std::string error;
        auto p = ReadPassageFile(share_ + "Sample Passages/Canaries to St Lucia.TR2", error, nullptr, share_, NowDateTime());
        if (!p) qFatal("%s", error.c_str());
        return p;
    }

private slots:
    void sweepRankAndApply()
    {
        const auto passage = Sample();
        std::vector<SerialDateTime> applied;
        DeparturePlannerDialog dialog(*passage, SimulationSettings{}, share_ + "Pilot Chart Data/", UnitSettings{},
                                      [&](SerialDateTime t) { applied.push_back(t); });
        const SerialDateTime from = EncodeDate(2027, 10, 1);
        dialog.SetSpan(from, from + 120, 10);
        dialog.StartSweep();
        dialog.WaitForSweep();
        QCOMPARE(dialog.Rows().size(), std::size_t(13));
        auto* table = dialog.findChild<QTableWidget*>();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 13);

        // Fastest first: the first row of the table is the quickest departure.
        dialog.SetCriterion(DepartureCriterion::Fastest);
        const auto& rows = dialog.Rows();
        const std::size_t fastest = dialog.Ranking().front();
        for (const auto& r : rows) QVERIFY(rows[fastest].ElapsedDays <= r.ElapsedDays);
        QCOMPARE(table->item(0, 0)->text(), QString::fromStdString(DateTimeText(rows[fastest].Departure)));

        dialog.SetCriterion(DepartureCriterion::FewestGales);
        const std::size_t calmest = dialog.Ranking().front();
        for (const auto& r : rows) QVERIFY(rows[calmest].GalePercent <= r.GalePercent);

        // Picking a row and "Set Departure" hands over that date.
        table->selectRow(0);
        QCOMPARE(dialog.SelectedDeparture(), static_cast<int>(calmest));
        auto* set = dialog.findChild<QPushButton*>(QString(), Qt::FindChildrenRecursively);
        Q_UNUSED(set);
        dialog.ApplySelectedDeparture();
        QCOMPARE(applied.size(), std::size_t(1));
        QCOMPARE(applied.front(), rows[calmest].Departure);
    }

    // With the cyclone climatology every departure carries its risk; the last criterion,
    // chosen from the keyboard, ranks the least risky first, and the chart offers it.
    void rankedByCycloneRisk()
    {
        const std::string path = share_ + "Tropical Cyclones/climatology.bin";
        if (!QFile::exists(QString::fromStdString(path))) QSKIP("no cyclone climatology built");
        const auto climatology = CycloneClimatology::Load(path);
        const auto passage = Sample();
        DeparturePlannerDialog dialog(*passage, SimulationSettings{}, share_ + "Pilot Chart Data/", UnitSettings{},
                                      [](SerialDateTime) {});
        dialog.SetCycloneClimatology(&climatology);
        const SerialDateTime from = EncodeDate(2027, 6, 1);
        dialog.SetSpan(from, from + 180, 15);
        dialog.StartSweep();
        dialog.WaitForSweep();
        const auto& rows = dialog.Rows();
        QCOMPARE(rows.size(), std::size_t(13));
        QComboBox* criterion = nullptr;
        for (auto* c : dialog.findChildren<QComboBox*>())
            if (c->findText("Fastest") >= 0) criterion = c;
        QVERIFY(criterion);
        criterion->setFocus();
        QTest::keyClick(criterion, Qt::Key_End);
        QCOMPARE(criterion->currentText(), QStringLiteral("Least cyclone risk"));
        const std::size_t safest = dialog.Ranking().front();
        double highest = 0;
        for (const auto& r : rows) {
            QVERIFY(!std::isnan(r.CycloneRisk));
            QVERIFY(rows[safest].CycloneRisk <= r.CycloneRisk);
            highest = std::max(highest, r.CycloneRisk);
        }
        QVERIFY2(highest > 0.01, "a hurricane-season departure meets some risk");
        auto* table = dialog.findChild<QTableWidget*>();
        QCOMPARE(table->horizontalHeaderItem(6)->text(), QStringLiteral("Cyclone %"));
        QCOMPARE(table->item(0, 6)->text(), QString::number(100.0 * rows[safest].CycloneRisk, 'f', 1));
        bool charted = false;
        for (auto* c : dialog.findChildren<QComboBox*>()) charted = charted || c->findText("Cyclone risk (%)") >= 0;
        QVERIFY(charted);
    }

    // "Best route for each date", ticked as a user does: every departure is sailed along
    // its own route beside the passage as laid; the routed one is never slower, and the
    // chart is drawn with both (the dashed curve of the laid passage under the solid one).
    void bestRouteForEachDate()
    {
        const auto passage = Sample();
        DeparturePlannerDialog dialog(*passage, SimulationSettings{}, share_ + "Pilot Chart Data/", UnitSettings{},
                                      [](SerialDateTime) {});
        dialog.show();
        auto* routed = dialog.findChild<QCheckBox*>("chkBestRoute");
        QVERIFY(routed);
        QTest::mouseClick(routed, Qt::LeftButton, {}, QPoint(8, routed->height() / 2));
        QVERIFY(routed->isChecked());
        const SerialDateTime from = EncodeDate(2027, 11, 1);
        dialog.SetSpan(from, from + 28, 14);
        dialog.StartSweep();
        dialog.WaitForSweep();
        const auto& rows = dialog.Rows();
        const auto& laid = dialog.LaidRows();
        QCOMPARE(rows.size(), std::size_t(3));
        QCOMPARE(laid.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QVERIFY2(rows[i].Ok() && laid[i].Ok(), rows[i].Error.c_str());
            QCOMPARE(rows[i].Departure, laid[i].Departure);
            // The route finder offers the laid great circle when nothing is faster.
            QVERIFY(rows[i].ElapsedDays <= laid[i].ElapsedDays * 1.005 + 1e-9);
        }
        const QImage chart = dialog.grab().toImage();
        QVERIFY(!chart.isNull());

        // Unticked again, a sweep sails the passage as laid only.
        QTest::mouseClick(routed, Qt::LeftButton, {}, QPoint(8, routed->height() / 2));
        dialog.StartSweep();
        dialog.WaitForSweep();
        QVERIFY(dialog.LaidRows().empty());
        QCOMPARE(dialog.Rows().size(), std::size_t(3));
    }

    // Ten years of daily departures: far more than a test waits for, so only stopping
    // the sweep lets these cases end.
    void closingDuringASweepStopsIt()
    {
        const auto passage = Sample();
        const SerialDateTime from = EncodeDate(2027, 1, 1);
        {
            // Stop, clicked as a user does: the sweep ends early and says how far it got.
            DeparturePlannerDialog dialog(*passage, SimulationSettings{}, share_ + "Pilot Chart Data/", UnitSettings{},
                                          [](SerialDateTime) {});
            dialog.SetSpan(from, from + 3650, 1);
            dialog.show();
            dialog.StartSweep();
            QVERIFY(dialog.Running());
            QPushButton* stop = nullptr;
            for (auto* b : dialog.findChildren<QPushButton*>())
                if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Stop")) stop = b;
            QVERIFY(stop);
            QVERIFY(stop->isEnabled());
            QTest::mouseClick(stop, Qt::LeftButton);
            dialog.WaitForSweep();
            QVERIFY(!dialog.Running());
            QVERIFY(dialog.Rows().size() < 3651);
            QVERIFY(!stop->isEnabled());
            bool said = false;
            for (auto* label : dialog.findChildren<QLabel*>())
                said = said || label->text() == QStringLiteral("Stopped after %1 departures.").arg(dialog.Rows().size());
            QVERIFY(said);
        }
        // Closed while sailing: the dialog stops the sweep, which reads its members, and
        // waits for it before they go (in the sanitized pass a sweep that outlived them
        // would be a use after free).
        auto dialog = std::make_unique<DeparturePlannerDialog>(*passage, SimulationSettings{}, share_ + "Pilot Chart Data/",
                                                               UnitSettings{}, [](SerialDateTime) {});
        dialog->SetSpan(from, from + 3650, 1);
        dialog->StartSweep();
        QVERIFY(dialog->Running());
        dialog.reset();
        QThreadPool::globalInstance()->waitForDone();  // nothing left over for the next case
    }

    // The Tools commands over the workspace: the chosen departure reaches the active
    // passage as a change that marks it unsaved; the land check names the crossing leg.
    void toolsCommandsOnTheWorkspace()
    {
        tsr2::app::ScriptedPrompts prompts;
        PassageWorkspace ws(&prompts);
        QWidget parent;
        PlanningCommands commands(ws, prompts, &parent);
        commands.ShowLandCheck();  // nothing open
        QCOMPARE(prompts.shown.size(), std::size_t(1));

        auto passage = Sample();
        passage->Saved = true;
        PassageData& p = ws.AddPassage(std::move(passage));
        ws.SetSaved(p, true);
        int changes = 0;
        ws.Subscribe([&](const PassageEvent& e) {
            if (e.change == PassageChange::RecordsChanged) ++changes;
        });
        const SerialDateTime when = EncodeDate(2028, 11, 20) + 0.5;
        commands.SetDeparture(when);
        QCOMPARE(p.Waypoints.front().DateType, DT_Departure);
        QCOMPARE(p.Waypoints.front().Date, when);
        QVERIFY(!p.Saved);
        QCOMPARE(changes, 1);

        prompts.Clear();
        commands.ShowLandCheck();
        QCOMPARE(prompts.shown.size(), std::size_t(1));
        QCOMPARE(prompts.shown[0].text, std::string("No leg of this passage crosses land."));

        // A leg straight across Cuba.
        p.Waypoints.resize(2);
        p.Waypoints[0].Lat = 19.5;
        p.Waypoints[0].Lon = -78.0;
        p.Waypoints[1].Lat = 23.5;
        p.Waypoints[1].Lon = -78.0;
        p.SyncCount();
        prompts.Clear();
        commands.ShowLandCheck();
        QCOMPARE(prompts.shown.size(), std::size_t(1));
        QVERIFY(prompts.shown[0].kind == tsr2::app::ScriptedPrompts::Kind::Warning);
        QVERIFY(prompts.shown[0].text.rfind("Leg 1 crosses land near 20", 0) == 0);
    }

    // The crossing legs are drawn on the map in a layer of their own and announced for
    // the instant report, and follow the passage as it changes.
    void crossingsOnTheMap()
    {
        tsr2::app::ScriptedPrompts prompts;
        PassageWorkspace ws(&prompts);
        QWidget parent;
        MapView map(&parent);
        PlanningCommands commands(ws, prompts, &parent);
        commands.AttachMap(&map);
        QVERIFY(commands.CrossingLayer());
        QSignalSpy warnings(&commands, &PlanningCommands::landWarningsChanged);
        auto p = std::make_unique<PassageData>();
        p->Waypoints.resize(2);
        p->Waypoints[0].Lat = 19.5;
        p->Waypoints[0].Lon = -78.0;
        p->Waypoints[1].Lat = 23.5;
        p->Waypoints[1].Lon = -78.0;
        PassageData& passage = ws.AddPassage(std::move(p));
        QTRY_COMPARE(commands.CrossingLayer()->polylineCount(), 2);
        QVERIFY(!warnings.isEmpty());
        QCOMPARE(warnings.back().at(0).toStringList().size(), 1);
        // The instant report lists them under its items.
        tsr2::app::InstantReportWindow report(ws, prompts);
        report.SetLandWarnings(warnings.back().at(0).toStringList());
        QVERIFY(report.LandWarningText().startsWith(QStringLiteral("Leg 1 crosses land near 20")));
        report.SetLandWarnings({});
        QVERIFY(report.LandWarningText().isEmpty());
        // Moved off Cuba's meridian into open water: the warning goes.
        passage.Waypoints[0].Lon = -74.0;
        passage.Waypoints[1].Lon = -70.0;
        passage.Waypoints[1].Lat = 25.0;
        passage.Waypoints[0].Lat = 24.0;
        ws.MoveWaypoint(0, 24.0, -74.0);
        QTRY_COMPARE(commands.CrossingLayer()->polylineCount(), 0);
        QVERIFY(warnings.back().at(0).toStringList().isEmpty());
    }

    void aPassageWithOneWaypointIsRefused()
    {
        PassageData p;
        p.Waypoints.resize(1);
        DeparturePlannerDialog dialog(p, SimulationSettings{}, share_ + "Pilot Chart Data/", UnitSettings{}, {});
        dialog.StartSweep();
        QVERIFY(!dialog.Running());
        QVERIFY(dialog.Rows().empty());
    }
};

QTEST_MAIN(DeparturePlannerTest)
#include "test_departure_planner.moc"
