// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where windows open and what they remember of their place: a window with nothing
// stored opens over the main window (not in the screen's corner), a remembered place is
// the frame's and comes back unchanged however often the window is opened and closed,
// and a place off the screen is brought back onto it. The windows are opened and closed
// with their keys, as a user does.
#include "app/MainWindow.h"
#include "map/MapModes.h"
#include "map/MapView.h"
#include "map/PassageLayers.h"
#include "ui/UiPrompts.h"
#include "ui/WindowPlacement.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "dialogs/PreferencesDialog.h"
#include "dialogs/ProfilePreferenceCommands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace tsr2::app;

namespace {

// Runs `f` on the next modal window as soon as it is open (it is then closed by `f`).
void WhenModal(std::function<void(QWidget*)> f)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, f]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        f(modal);
    });
    poll->start();
}

QPoint FrameCentre(const QWidget* w) { return w->frameGeometry().center(); }

}  // namespace

class WindowPlacesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<MainWindow> w_;

    QString Path(const QString& rel) const { return dir_->filePath(rel); }

    MainWindow& Window()
    {
        MainWindow::Options o;
        o.prompts = prompts_.get();
        w_ = std::make_unique<MainWindow>(o);
        w_->StartUp();
        // Smaller than the screen and off its middle, so "over the main window" is
        // neither "in the middle of the screen" nor its corner.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        w_->resize(screen.width() / 2, screen.height() / 2);
        w_->move(screen.left() + screen.width() / 3, screen.top() + screen.height() / 3);
        w_->show();
        w_->activateWindow();
        if (!QTest::qWaitForWindowActive(w_.get())) qWarning("main window not active");
        return *w_;
    }

    // A key pressed on the main window, made the active window first (as after a
    // dialog closed).
    void PressOnMain(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        w_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
        QTest::keyClick(w_.get(), key, modifiers);
    }

    // Preferences opened with Ctrl+P and closed with Escape; its frame while open.
    QRect OpenAndClosePreferences()
    {
        QRect frame;
        w_->Editors().runDialog = [&frame](QDialog& d) {
            d.show();
            if (!QTest::qWaitForWindowExposed(&d)) return int(QDialog::Rejected);
            frame = d.frameGeometry();
            QTest::keyClick(&d, Qt::Key_Escape);
            return d.result();
        };
        PressOnMain(Qt::Key_P, Qt::ControlModifier);
        return frame;
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        qputenv("HOME", dir_->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
        qputenv("XDG_DATA_HOME", Path("data").toUtf8());
        qputenv("XDG_CACHE_HOME", Path("cache").toUtf8());
        tsr2::SetSettingsFile(Path("TSR.ini").toStdString());
        tsr2::WriteString("AppDataPath", Path("data/").toStdString());
        prompts_ = std::make_unique<ScriptedPrompts>();
    }

    void cleanup()
    {
        w_.reset();
        prompts_.reset();
        tsr2::SetSettingsFile("");
        dir_.reset();
    }

    // Nothing stored: the optimiser, the locations and the help open over the main
    // window, whole on the screen, not in its corner.
    void newWindowsOpenOverTheMainWindow()
    {
        // The user's locations database, copied from the program's.
        QDir().mkpath(Path("data"));
        QVERIFY(QFile::copy(QString::fromStdString(tsr2::ProgramPath("loc2.bin")), Path("data/LOC2.BIN")));
        MainWindow& w = Window();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Centred over the main window as far as the screen allows.
        auto over = [&](const QWidget* opened, const char* what) {
            QRect expected(QPoint(0, 0), opened->frameGeometry().size());
            expected.moveCenter(FrameCentre(&w));
            expected = KeptOnScreen(expected);
            const QPoint d = opened->frameGeometry().topLeft() - expected.topLeft();
            QVERIFY2(std::abs(d.x()) <= 3 && std::abs(d.y()) <= 3,
                     qPrintable(QStringLiteral("%1 placed %2,%3 off its place over the main window")
                                    .arg(QLatin1String(what)).arg(d.x()).arg(d.y())));
            QVERIFY2(screen.contains(opened->frameGeometry()) || opened->frameGeometry().size().width() > screen.width(),
                     what);
        };

        // The locations browser (Ctrl+L).
        QTest::keyClick(&w, Qt::Key_L, Qt::ControlModifier);
        QWidget* locations = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("Locations") && t->isVisible()) locations = t;
        QVERIFY(locations);
        QVERIFY(QTest::qWaitForWindowExposed(locations));
        over(locations, "the locations browser");
        QTest::keyClick(locations, Qt::Key_Escape);

        // The help (F1), a window without a parent.
        PressOnMain(Qt::Key_F1);
        QWidget* help = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("HelpWindow") && t->isVisible()) help = t;
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        over(help, "the help");
        help->close();

        // The optimiser, from the waypoint menu of a passage's first waypoint.
        PressOnMain(Qt::Key_N, Qt::ControlModifier);
        w.Workspace().AddWaypoint(20, -30);
        w.Workspace().AddWaypoint(15, -50);
        QAction* stop = w.Command("tbStopAddingWaypoints");
        stop->trigger();
        QWidget* optimiser = nullptr;
        bool seen = false;
        WhenModal([&](QWidget* modal) {
            optimiser = modal;
            seen = true;
            over(modal, "the optimiser");
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QAction* optimise = nullptr;
        for (QAction* a : w.WaypointMenu()->actions())
            if (a->objectName() == QLatin1String("pmOptimize")) optimise = a;
        QVERIFY(optimise);
        tsr2::MapLayer* layer = w.Modes()->passageLayers()->layerOf(w.Workspace().Active());
        QVERIFY(layer && layer->pointCount() == 2);
        w.Map()->select({layer, 0});
        optimise->trigger();
        QVERIFY(seen);
        QVERIFY(optimiser && !optimiser->isVisible());
    }

    // The place stored is the frame's, and five openings later the window is where the
    // user left it: not a title bar higher each time.
    void rememberedPlaceStaysPut()
    {
        MainWindow& w = Window();
        Q_UNUSED(w);
        const QRect first = OpenAndClosePreferences();
        QVERIFY(first.isValid());
        // The user moves it; closing keeps the frame's top and left.
        w_->Editors().runDialog = [](QDialog& d) {
            d.show();
            if (!QTest::qWaitForWindowExposed(&d)) return int(QDialog::Rejected);
            d.move(40, 60);
            QTest::keyClick(&d, Qt::Key_Escape);
            return d.result();
        };
        PressOnMain(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(tsr2::ReadInteger("PreferencesLeft", -1), 40);
        QCOMPARE(tsr2::ReadInteger("PreferencesTop", -1), 60);
        for (int cycle = 1; cycle <= 5; ++cycle) {
            const QRect frame = OpenAndClosePreferences();
            QCOMPARE(frame.topLeft(), QPoint(40, 60));
            QCOMPARE(tsr2::ReadInteger("PreferencesLeft", -1), 40);
            QCOMPARE(tsr2::ReadInteger("PreferencesTop", -1), 60);
        }
    }

    // Places stored off the screen (a screen since unplugged, a hand-edited file) come
    // back whole onto it, title bar first.
    void placesAreKeptOnTheScreen_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("left");
        QTest::newRow("below and right") << 100000 << 100000;
        QTest::newRow("above and left") << -5000 << -300;
        QTest::newRow("half off the top") << -20 << 50;
    }
    void placesAreKeptOnTheScreen()
    {
        QFETCH(int, top);
        QFETCH(int, left);
        tsr2::WriteInteger("PreferencesTop", top);
        tsr2::WriteInteger("PreferencesLeft", left);
        Window();
        const QRect frame = OpenAndClosePreferences();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y())
                                                        .arg(frame.width()).arg(frame.height())));
    }

    // The helper on its own: a size is never restored larger than the screen nor
    // smaller than the window can be, and reading stops at the first missing value.
    void storedSizesAreBounded()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        window.setMinimumSize(150, 120);
        const WindowPlaceNames names{"TestTop", "TestLeft", "TestWidth", "TestHeight"};
        tsr2::WriteSettings({{"TestTop", 10}, {"TestLeft", 20}, {"TestWidth", 99999}, {"TestHeight", 3}});
        QVERIFY(RestoreWindowPlace(&window, names));
        QVERIFY(window.width() <= screen.width());
        QCOMPARE(window.height(), 120);
        tsr2::DeleteSetting("TestLeft");
        window.resize(300, 200);
        QVERIFY(!RestoreWindowPlace(&window, names));  // no left: nothing after it is read
        QCOMPARE(window.size(), QSize(300, 200));
    }
};

QTEST_MAIN(WindowPlacesTest)
#include "test_window_places.moc"
