// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The optimiser dialog: opening checks, stored choices, keep / discard / stop / close
// during a run, "No better route was found", and the figures it shows against a fresh
// simulation of the passage afterwards. The band world of the engine's tests: fast north
// of 1 N, smooth south of it; the leg runs along the equator.
#include "app/MainWindow.h"
#include "map/MapView.h"
#include "map/PassageLayers.h"
#include "map/OptimiserMapDrawing.h"
#include "ui/UiPrompts.h"
#include "settings/Settings.h"
#include "dialogs/OptimiserDialog.h"
#include "dialogs/ParameterSentence.h"
#include "passage/Passage.h"
#include "tests/optimiser/OptimiserWorld.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tsr2;

namespace {

// Set by the cases that stop or close a run in the middle: every cell read then takes a
// millisecond, so that a long run cannot end before the window has had its say.
std::atomic<bool> gSlowCharts{false};

std::unique_ptr<CellSource> BandSource()
{
    return std::make_unique<test::FunctionSource>([](int, double, double lat) {
        if (gSlowCharts) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return test::BandCell(lat);
    });
}

// The number a figure label starts with.
double Figure(const QLabel* label) { return label->text().section(QLatin1Char(' '), 0, 0).toDouble(); }

}  // namespace

class OptimiserDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<PassageWorkspace> ws_;
    std::unique_ptr<app::ScriptedPrompts> prompts_;
    std::unique_ptr<MapView> map_;
    std::unique_ptr<OptimiserDialog> dialog_;

    OptimiserDialog& Dialog() { return *dialog_; }

    // Sets the sentence as the user would and presses OK; waits for the run's end.
    bool RunAndWait(int slider, int iterations = 3, int n = 2, int population = 5)
    {
        ParameterSentence* s = Dialog().sentence();
        s->pick(QStringLiteral("newwpcount"), QString::number(n));
        s->pick(QStringLiteral("populationcount"), QString::number(population));
        s->pick(QStringLiteral("iterations"), QString::number(iterations));
        Dialog().slider()->setValue(slider);
        Dialog().seedCheck()->setChecked(true);
        Dialog().seedBox()->setValue(4);
        QSignalSpy concluded(&Dialog(), &OptimiserDialog::runConcluded);
        Dialog().okButton()->click();
        if (!Dialog().isRunning()) return false;
        return concluded.wait(120000);
    }

    std::vector<PassagePoint> Waypoints() const { return ws_->Active()->Waypoints; }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        SetSettingsFile((dir_.path() + QStringLiteral("/TSR.ini")).toStdString());
    }

    void init()
    {
        DeleteSetting("NewWPCount");  // any missing value gives all the defaults
        ws_ = std::make_unique<PassageWorkspace>();
        ws_->NewPassage();
        ws_->AddWaypoint(5, -50);
        ws_->AddWaypoint(0, -40);
        ws_->AddWaypoint(0, -30);
        ws_->Active()->Profile = test::ForceProfile();
        ws_->Active()->Saved = true;
        prompts_ = std::make_unique<app::ScriptedPrompts>();
        map_ = std::make_unique<MapView>();
        map_->resize(400, 300);
        OptimiserDialog::Environment env;
        env.workspace = ws_.get();
        env.prompts = prompts_.get();
        env.sources = BandSource;
        env.settings = [] { return test::TestSettings(3); };
        env.units = [] { return UnitSettings{}; };
        env.lineColour = [] { return QColor(0, 0, 255); };
        env.map = map_.get();
        dialog_ = std::make_unique<OptimiserDialog>(env);
        dialog_->setWorkers(1);
        dialog_->prepare(2);
        dialog_->show();
    }

    void cleanup()
    {
        gSlowCharts = false;
        dialog_.reset();
        map_.reset();
        ws_.reset();
    }

    void openingChecks()
    {
        struct Case {
            int selected;
            int waypoints;
            const char* message;
        };
        const Case cases[] = {
            {0, 3, NoWaypointToOptimiseMessage},
            {3, 3, LastWaypointOptimiseMessage},
            {1, 1, TooFewWaypointsToOptimiseMessage},
        };
        for (const Case& c : cases) {
            while (WaypointCount(*ws_->Active()) > c.waypoints) ws_->DeleteWaypoint(WaypointCount(*ws_->Active()));
            prompts_->Clear();
            Dialog().hide();
            OptimiseFollowingLeg(Dialog(), *ws_, *prompts_, c.selected);
            QCOMPARE(prompts_->Texts(), QStringList{QString::fromLatin1(c.message)});
            QVERIFY(!Dialog().isVisible());
        }
    }

    void sentenceDefaultsAndStoredChoices()
    {
        QCOMPARE(Dialog().sentence()->plainText(),
                 QStringLiteral("Between waypoints 2 and 3, Minimize the Passage Time and Minimize the Wave Height.\n"
                                "Insert 5 new waypoints as part of the optimization.  Simulate 10 routes during "
                                "each of the 25 iterations."));
        QVERIFY(Dialog().okButton()->isVisible() && Dialog().cancelButton()->isVisible());
        QVERIFY(!Dialog().stopButton()->isVisible());
        // "Pressure" optimises the atmospheric pressure, shows "Pressure" and is stored as 7.
        Dialog().sentence()->pick(QStringLiteral("parameter2"), QStringLiteral("Pressure"));
        Dialog().sentence()->pick(QStringLiteral("minmax1"), QStringLiteral("Maximize"));
        QCOMPARE(Dialog().parameterCaption(2)->text(), QStringLiteral("Pressure"));
        QCOMPARE(Dialog().currentChoices().Parameter2, int(OP_Pressure));
        QVERIFY(Dialog().currentChoices().Maximize1);
        QVERIFY(RunAndWait(0, 5));
        QCOMPARE(ReadSettingInteger("OptimizationParameter2").value_or(-1), 7);
        QCOMPARE(ReadSettingInteger("MinMax1").value_or(-1), 1);
        QCOMPARE(ReadSettingInteger("PopulationCount").value_or(-1), 5);
        // Stored choices come back on the next showing; the window is kept on the desktop.
        WriteInteger("GATop", 100000);
        WriteInteger("GALeft", -50);
        Dialog().prepare(1);
        QVERIFY(Dialog().sentence()->plainText().startsWith(
            QStringLiteral("Between waypoints 1 and 2, Maximize the Passage Time and Minimize the Atmospheric "
                           "Pressure.")));
        QVERIFY(Dialog().sentence()->plainText().contains(QStringLiteral("Simulate 5 routes during each of the 5")));
        QVERIFY(Dialog().y() < 100000);
        QVERIFY(Dialog().x() >= 0);
    }

    // Kept: the new waypoints go in between 2 and 3, the passage is marked modified, and
    // the figures shown are those of the passage sailed afterwards.
    void keepTheResult()
    {
        const auto before = Waypoints();
        prompts_->answers = {Answer::Yes};
        QVERIFY(RunAndWait(-100));  // time only: the fast band north of 1 N wins
        QVERIFY(prompts_->Texts().contains(QString::fromLatin1(SaveOptimisedQuestion)));
        QVERIFY(!Dialog().isVisible());
        const auto after = Waypoints();
        QCOMPARE(after.size(), before.size() + 2);
        QVERIFY(!ws_->Active()->Saved);
        for (std::size_t i = 0; i < after.size(); ++i) QCOMPARE(after[i].WPNum, int(i + 1));
        QVERIFY(after[2].Lat > 0 && after[3].Lat > 0);
        QVERIFY(!Dialog().drawing()->isShown());

        auto source = BandSource();
        PassageSimulator sim(*source);
        auto legOf = [&](const PassageData& p, std::size_t first, std::size_t last) {
            if (!sim.SimulatePassage(p, test::TestSettings(3)).empty()) return LegMeasures{};
            std::vector<std::size_t> at;
            for (std::size_t i = 0; i < sim.Count(); ++i)
                if (sim.Points()[i].Kind == PK_Passage) at.push_back(i);
            return MeasureLeg(std::span<const SimulationPoint>(sim.Points()).subspan(at[first], at[last] - at[first] + 1));
        };
        PassageData original = *ws_->Active();
        original.Waypoints = before;
        original.SyncCount();
        const LegMeasures was = legOf(original, 1, 2), now = legOf(*ws_->Active(), 1, 4);
        QVERIFY(std::abs(Figure(Dialog().referenceLabel(1)) - was.PassageTime) < 0.0051);
        QVERIFY(std::abs(Figure(Dialog().referenceLabel(2)) - was.WaveHeight) < 0.0051);
        QVERIFY(std::abs(Figure(Dialog().optimisedLabel(1)) - now.PassageTime) < 0.0051);
        QVERIFY(std::abs(Figure(Dialog().optimisedLabel(2)) - now.WaveHeight) < 0.0051);
        QVERIFY(now.PassageTime < was.PassageTime);
    }

    void discardTheResult()
    {
        const auto before = Waypoints();
        prompts_->answers = {Answer::No};
        QVERIFY(RunAndWait(-100));
        QVERIFY(prompts_->Texts().contains(QString::fromLatin1(SaveOptimisedQuestion)));
        QCOMPARE(Waypoints().size(), before.size());
        QVERIFY(ws_->Active()->Saved);
        // Back to the start, ready for another run; the figures stay.
        QVERIFY(Dialog().isVisible());
        QVERIFY(Dialog().okButton()->isVisible() && !Dialog().stopButton()->isVisible());
        QCOMPARE(Dialog().progressBar()->value(), 0);
        QVERIFY(!Dialog().optimisedLabel(1)->text().isEmpty());
        QVERIFY(!Dialog().drawing()->isShown());
    }

    void nothingBetterLeavesThePassage()
    {
        const auto before = Waypoints();
        QVERIFY(RunAndWait(100, 0 + 5));  // waves only: nothing is smoother than the equator
        QCOMPARE(prompts_->Texts(), QStringList{QString::fromLatin1(NoBetterRouteMessage)});
        QCOMPARE(Dialog().optimisedCaption()->text(), QString::fromLatin1(NoBetterRouteMessage));
        QCOMPARE(Waypoints().size(), before.size());
        QVERIFY(ws_->Active()->Saved);
        QVERIFY(Dialog().okButton()->isVisible());
    }

    // Stop ends the run at the next generation and leads to the question; No leaves the
    // passage as it was. The map shows the population while the run goes on.
    void stopMidRun()
    {
        gSlowCharts = true;
        const auto before = Waypoints();
        prompts_->answers = {Answer::No};
        int generations = 0;
        bool drawn = false;
        connect(&Dialog().run(), &OptimiserRun::populationReady, this, [&] {
            drawn = drawn || Dialog().drawing()->isShown();
            if (++generations == 3) Dialog().stopButton()->click();
        });
        QVERIFY(RunAndWait(-100, 100));
        QVERIFY(drawn);
        QCOMPARE(Dialog().run().outcome(), OptimiserOutcome::Stopped);
        QVERIFY(Dialog().run().optimiser()->GenerationsDone() < 100);
        QVERIFY(Dialog().run().optimiser()->GenerationsDone() >= 2);
        QVERIFY(prompts_->Texts().contains(QString::fromLatin1(SaveOptimisedQuestion)));
        QCOMPARE(Waypoints().size(), before.size());
        QVERIFY(ws_->Active()->Saved);
    }

    // Closing the window during a run stops it; nothing is asked and nothing changes.
    void closeDuringRun()
    {
        gSlowCharts = true;
        const auto before = Waypoints();
        bool closed = false;
        connect(&Dialog().run(), &OptimiserRun::populationReady, this, [&] {
            if (!closed) {
                closed = true;
                Dialog().close();
            }
        });
        QVERIFY(RunAndWait(-100, 100));
        QVERIFY(closed);
        QVERIFY(!Dialog().isVisible());
        QVERIFY(!Dialog().isRunning());
        QCOMPARE(Dialog().run().outcome(), OptimiserOutcome::Stopped);
        QVERIFY(prompts_->Texts().isEmpty());
        QCOMPARE(Waypoints().size(), before.size());
        QVERIFY(!Dialog().drawing()->isShown());
        // Destroying the dialog in the middle of a run waits for the run to end.
        Dialog().prepare(2);
        Dialog().show();
        Dialog().sentence()->pick(QStringLiteral("iterations"), QStringLiteral("100"));
        Dialog().okButton()->click();
        QVERIFY(Dialog().isRunning());
        dialog_.reset();
    }

    // The window's waypoint menu opens the dialog for the selected waypoint, after its checks.
    void windowOpensTheDialog()
    {
        qputenv("HOME", dir_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8());
        WriteString("AppDataPath", (dir_.path() + QStringLiteral("/data/")).toStdString());  // not a first run
        app::ScriptedPrompts prompts;
        app::MainWindow::Options o;
        o.prompts = &prompts;
        app::MainWindow w(o);
        w.StartUp();
        QAction* optimise = w.findChild<QAction*>(QStringLiteral("pmOptimize"));
        QVERIFY(optimise && optimise->isEnabled());
        w.Workspace().NewPassage();
        for (const auto& [lat, lon] : {std::pair{5.0, -50.0}, {0.0, -40.0}, {0.0, -30.0}}) w.Workspace().AddWaypoint(lat, lon);
        prompts.Clear();
        optimise->trigger();
        QCOMPARE(prompts.Texts(), QStringList{QString::fromLatin1(NoWaypointToOptimiseMessage)});

        MapView* map = w.Map();
        for (int l = 0; l < map->layerCount(); ++l)
            for (int i = 0; i < map->layerAt(l)->pointCount(); ++i)
                if (map->layerAt(l)->point(i).tag == kWaypointTag && map->layerAt(l)->point(i).title == "2")
                    map->select({map->layerAt(l), i});
        QVERIFY(map->selected().isValid());
        QString sentence;
        QTimer::singleShot(0, &w, [&] {
            auto* dialog = w.findChild<OptimiserDialog*>();
            if (!dialog) return;
            sentence = dialog->sentence()->plainText();
            dialog->reject();
        });
        prompts.Clear();
        optimise->trigger();  // shown modally until the timer closes it
        QVERIFY(prompts.Texts().isEmpty());
        QVERIFY(sentence.startsWith(QStringLiteral("Between waypoints 2 and 3, ")));
    }

    void mapRepaintedAtAPace()
    {
        OptimiserMapDrawing drawing(map_.get());
        OptimiserMapDrawing::Population population{{QPointF(0, -40), QPointF(2, -35), QPointF(0, -30)},
                                                   {QPointF(0, -40), QPointF(-2, -35), QPointF(0, -30)}};
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 200; ++i) drawing.setPopulation(population);
        const qint64 elapsed = clock.elapsed();
        // One repaint at once, then at most one per interval however many populations come.
        QVERIFY(drawing.repaintsRequested() <= 1 + elapsed / OptimiserMapDrawing::RepaintInterval + 1);
        QTRY_VERIFY(drawing.repaintsRequested() >= 2);  // the last population is drawn too
        QCOMPARE(drawing.bestColour(), QColor(100, 100, 255));
        const QImage shown = map_->renderToImage();
        drawing.clear();
        QVERIFY(!drawing.isShown());
        QVERIFY(shown != map_->renderToImage());  // the lines were drawn, and are gone
    }
};

QTEST_MAIN(OptimiserDialogTest)
#include "test_optimiser_dialog.moc"
