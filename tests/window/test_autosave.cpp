// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Autosaves of unsaved passages: written at each undo step and by the minute timer,
// removed when the passage is saved or closed and when the window closes normally;
// after a crash (a window destroyed without its close, or a program that died) the
// next window offers them back, and a click restores them. Windows running at the
// same time never take each other's autosaves.
#include "app/FileCommands.h"
#include "app/MainWindow.h"
#include "app/MapDirectEditing.h"
#include "map/MapModes.h"
#include "map/MapView.h"
#include "app/PassageAutosave.h"
#include "map/PassageLayers.h"
#include "app/PassageTabs.h"
#include "app/PassageUndo.h"
#include "ui/UiPrompts.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QLockFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace tsr2::app;
using tsr2::Answer;

class AutosaveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScriptedPrompts> prompts_;

    QString Path(const QString& rel) const { return dir_->filePath(rel); }
    QString StateFolder() const { return Path(QStringLiteral("state/tsr2/autosave")); }

    QString MakePassageFile(const QString& name, double lat)
    {
        tsr2::PassageWorkspace ws(prompts_.get());
        tsr2::AttachWorkspace(ws);
        ws.NewPassage();
        ws.AddWaypoint(lat, -20);
        ws.AddWaypoint(lat + 2, -30);
        ws.AddWaypoint(lat + 4, -40);
        const QString path = Path(name);
        if (!tsr2::WritePassageFile(ws, path.toStdString())) return {};
        return path;
    }

    // Every autosave below the state folder.
    QStringList AutosaveFiles() const
    {
        QStringList files;
        for (const QFileInfo& d : QDir(StateFolder()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QFileInfo& f : QDir(d.absoluteFilePath()).entryInfoList({"*.autosave"}, QDir::Files))
                files << f.absoluteFilePath();
        return files;
    }

    // A window keeping its autosaves in the test's state folder, shown and started.
    std::unique_ptr<MainWindow> Window()
    {
        MainWindow::Options o;
        o.prompts = prompts_.get();
        o.autosaveFolder = StateFolder();
        auto w = std::make_unique<MainWindow>(o);
        w->resize(1100, 750);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) qWarning("the window was not exposed");
        if (!QTest::qWaitFor([&] { return w->StartedUp(); })) qWarning("the window did not start up");
        return w;
    }

    static QToolButton* ToolButton(MainWindow& w, const char* action)
    {
        for (QToolBar* bar : w.findChildren<QToolBar*>())
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(w.Command(QString::fromLatin1(action)))))
                return b;
        return nullptr;
    }

    // Drags waypoint `n` of the active passage by `by` pixels with the mouse.
    static void DragWaypoint(MainWindow& w, int n, QPoint by)
    {
        auto* map = w.Map();
        const tsr2::PassagePoint& wp = w.Workspace().Active()->Waypoints[std::size_t(n - 1)];
        QPointF at;
        QVERIFY(map->positionToPixel(wp.Lat, wp.Lon, &at));
        const QPoint from = at.toPoint(), to = from + by;
        QMouseEvent hover(QEvent::MouseMove, QPointF(from), map->mapToGlobal(QPointF(from)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(map, &hover);
        QTest::mousePress(map, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 3; ++step) {
            const QPointF p = QPointF(from) + QPointF(by) * step / 3.0;
            QMouseEvent drag(QEvent::MouseMove, p, map->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(map, &drag);
        }
        QTest::mouseRelease(map, Qt::LeftButton, {}, to);
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        qputenv("HOME", dir_->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
        qputenv("XDG_DATA_HOME", Path("data").toUtf8());
        tsr2::SetSettingsFile(Path("TSR.ini").toStdString());
        tsr2::WriteString("AppDataPath", Path("data/").toStdString());
        prompts_ = std::make_unique<ScriptedPrompts>();
    }

    void cleanup()
    {
        prompts_.reset();
        tsr2::SetSettingsFile("");
        dir_.reset();
    }

    void defaultFolderFollowsTheStateHome()
    {
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", "/somewhere/state");
        QCOMPARE(PassageAutosave::DefaultFolder(), QStringLiteral("/somewhere/state/tsr2/autosave"));
        qputenv("XDG_STATE_HOME", "relative/state");  // not absolute: ignored
        QCOMPARE(PassageAutosave::DefaultFolder(), dir_->path() + "/.local/state/tsr2/autosave");
        qunsetenv("XDG_STATE_HOME");
        QCOMPARE(PassageAutosave::DefaultFolder(), dir_->path() + "/.local/state/tsr2/autosave");
        if (!saved.isNull()) qputenv("XDG_STATE_HOME", saved);
    }

    // The controller alone: each step writes, a save or a close removes, undo back to
    // the file's contents removes, and a clean finish leaves nothing behind.
    void stepsWriteAndSavesRemove()
    {
        tsr2::PassageWorkspace ws(prompts_.get());
        tsr2::AttachWorkspace(ws);
        PassageAutosave autosave(ws, StateFolder());
        PassageUndo undo(ws);
        QObject::connect(&undo, &PassageUndo::stepTaken, &autosave, &PassageAutosave::stepTaken);

        QVERIFY(tsr2::OpenPassageFile(ws, MakePassageFile("Alpha.tr2", 10).toStdString()));
        tsr2::PassageData* p = ws.Active();
        QVERIFY(autosave.fileOf(p).isEmpty());
        QVERIFY(!QDir(StateFolder()).exists());  // nothing written, nothing created

        ws.AddWaypoint(20, -50);
        const QString file = autosave.fileOf(p);
        QVERIFY(QFile::exists(file));
        QVERIFY(file.startsWith(autosave.windowFolder() + "/"));
        QCOMPARE(QFileInfo(autosave.windowFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());

        // Undo back to the file's contents: the passage is saved again, its autosave goes.
        undo.stackOf(p)->undo();
        QVERIFY(p->Saved);
        QVERIFY(!QFile::exists(file));
        undo.stackOf(p)->redo();
        QVERIFY(QFile::exists(autosave.fileOf(p)));

        // Saved: gone.
        QVERIFY(tsr2::WritePassageFile(ws, p->FileName));
        QVERIFY(autosave.fileOf(p).isEmpty());
        QCOMPARE(AutosaveFiles(), QStringList());

        // Changed again and closed without saving: gone.
        ws.DeleteWaypoint(1);
        QCOMPARE(AutosaveFiles().size(), 1);
        ws.ClosePassage(ws.ActiveIndex());
        QCOMPARE(AutosaveFiles(), QStringList());

        // A new passage is written once it has something in it.
        ws.NewPassage();
        QCOMPARE(AutosaveFiles(), QStringList());
        ws.AddWaypoint(1, 2);
        QCOMPARE(AutosaveFiles().size(), 1);
        const QString folder = autosave.windowFolder();
        autosave.finish();
        QVERIFY(!QDir(folder).exists());
        QVERIFY(!QFile::exists(folder + ".lock"));
    }

    // A drag is one step when the mouse is released; changes that are not yet a step
    // are written by the timer.
    void timerWritesWhatNoStepHasWritten()
    {
        tsr2::PassageWorkspace ws(prompts_.get());
        tsr2::AttachWorkspace(ws);
        PassageAutosave autosave(ws, StateFolder());
        PassageUndo undo(ws);
        QObject::connect(&undo, &PassageUndo::stepTaken, &autosave, &PassageAutosave::stepTaken);
        QVERIFY(tsr2::OpenPassageFile(ws, MakePassageFile("Drag.tr2", 10).toStdString()));
        tsr2::PassageData* p = ws.Active();

        QVERIFY(ws.MoveWaypoint(1, 11, -21));  // a drag under way
        QVERIFY(ws.MoveWaypoint(1, 12, -22));
        QVERIFY(autosave.fileOf(p).isEmpty());
        autosave.timer().setInterval(20);
        QTRY_VERIFY(!autosave.fileOf(p).isEmpty());
        autosave.timer().setInterval(PassageAutosave::kDefaultIntervalMs);
        const QByteArray first = [&] {
            QFile f(autosave.fileOf(p));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        QVERIFY(ws.MoveWaypoint(1, 13, -23));
        undo.endGesture();  // the mouse released: the step is complete and written
        QFile f(autosave.fileOf(p));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() != first);
    }

    // A running window's autosaves are not offered to another start; once it is gone
    // (destroyed without its close, as in a crash) they are, to one start only.
    void onlyAbandonedAutosavesAreOffered()
    {
        const QString path = MakePassageFile("Kept.tr2", 10);
        auto ws1 = std::make_unique<tsr2::PassageWorkspace>(prompts_.get());
        tsr2::AttachWorkspace(*ws1);
        auto first = std::make_unique<PassageAutosave>(*ws1, StateFolder());
        QVERIFY(tsr2::OpenPassageFile(*ws1, path.toStdString()));
        ws1->AddWaypoint(30, -60);
        first->stepTaken(ws1->Active());
        ws1->NewPassage();
        ws1->AddWaypoint(5, 5);
        first->stepTaken(ws1->Active());
        QCOMPARE(AutosaveFiles().size(), 2);

        tsr2::PassageWorkspace ws2(prompts_.get());
        tsr2::AttachWorkspace(ws2);
        PassageAutosave second(ws2, StateFolder());
        QVERIFY(second.takeLeftovers().empty());

        first.reset();  // no finish(): as after a crash
        ws1.reset();
        std::vector<PassageAutosave::Leftover> found = second.takeLeftovers();
        QCOMPARE(found.size(), std::size_t(2));
        QStringList captions;
        for (const auto& l : found) {
            captions << l.caption;
            QVERIFY(l.problem.isEmpty());
            QVERIFY(l.written.isValid());
            QVERIFY(qAbs(l.written.secsTo(QDateTime::currentDateTime())) < 3600);
        }
        captions.sort();
        QCOMPARE(captions, (QStringList{"Kept", "Untitled"}));

        // Taken by this start: a third one meanwhile gets nothing.
        tsr2::PassageWorkspace ws3(prompts_.get());
        PassageAutosave third(ws3, StateFolder());
        QVERIFY(third.takeLeftovers().empty());

        for (const auto& l : found) QVERIFY(second.restore(l));
        QCOMPARE(ws2.PassageCount(), 2);
        const tsr2::PassageData* kept = ws2.Passage(tsr2::FindOpenPassage(ws2, path.toStdString()));
        QVERIFY(kept);
        QVERIFY(!kept->Saved);
        QCOMPARE(kept->Waypoints.size(), std::size_t(4));
        QCOMPARE(kept->Waypoints.back().Lat, 30.0);
        // Restored work is this window's now: autosaved under its own folder.
        QVERIFY(!second.fileOf(kept).isEmpty());
        second.discardLeftovers();
        QCOMPARE(AutosaveFiles().size(), 2);
        for (const QString& f : AutosaveFiles()) QVERIFY(f.startsWith(second.windowFolder()));
    }

    // The lock of a program that died is stale at once; a damaged autosave is listed
    // with its reason and restores nothing.
    void deadProgramsAndDamagedFiles()
    {
        tsr2::PassageWorkspace ws(prompts_.get());
        tsr2::AttachWorkspace(ws);
        const QString folder = StateFolder() + "/dead-window";
        QVERIFY(QDir().mkpath(folder));
        {
            tsr2::PassageWorkspace other(prompts_.get());
            tsr2::AttachWorkspace(other);
            PassageAutosave writer(other, StateFolder());
            other.NewPassage();
            other.AddWaypoint(7, 8);
            writer.stepTaken(other.Active());
            QVERIFY(QFile::copy(writer.fileOf(other.Active()), folder + "/passage-1.autosave"));
            writer.finish();
        }
        // Damaged copies of it, each with what the list says about it.
        QFile goodFile(folder + "/passage-1.autosave");
        QVERIFY(goodFile.open(QIODevice::ReadOnly));
        const QJsonObject good = QJsonDocument::fromJson(goodFile.readAll()).object();
        auto changed = [&](const char* key, const QJsonValue& v) {
            QJsonObject o = good;
            o[QLatin1String(key)] = v;
            return QJsonDocument(o).toJson();
        };
        tsr2::PassageData offTheMap;
        offTheMap.Waypoints.resize(2);
        offTheMap.Waypoints[1].Lat = 95;
        const std::string tr2 = tsr2::EncodeTR2(offTheMap, "");
        const struct {
            QByteArray bytes;
            const char* says;
        } damagedCases[] = {
            {QJsonDocument(good).toJson().left(40), "not an autosave"},
            {changed("kind", "a shopping list"), "not an autosave of a passage"},
            {changed("passage", "@@@"), "missing or unreadable"},
            {changed("passage", QString::fromLatin1(QByteArray::fromStdString(tr2).toBase64())), "Latitude"},
            {changed("profile", QString::fromLatin1(QByteArray("short").toBase64())), "vessel profile is damaged"},
        };
        for (std::size_t i = 0; i < std::size(damagedCases); ++i) {
            QFile f(folder + QStringLiteral("/passage-%1.autosave").arg(i + 2));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(damagedCases[i].bytes);
        }

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            QLockFile l(folder + ".lock");
            ::_exit(l.tryLock(0) ? 0 : 3);  // the lock file stays, as after a crash
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY(QFile::exists(folder + ".lock"));

        PassageAutosave autosave(ws, StateFolder());
        std::vector<PassageAutosave::Leftover> found = autosave.takeLeftovers();
        QCOMPARE(found.size(), std::size_t(1 + std::size(damagedCases)));
        for (const auto& l : found) {
            const int n = QFileInfo(l.file).baseName().mid(8).toInt();
            if (n == 1) {
                QVERIFY2(l.problem.isEmpty(), qPrintable(l.problem));
                continue;
            }
            QVERIFY2(l.problem.contains(QLatin1String(damagedCases[n - 2].says)), qPrintable(l.problem));
            QString why;
            QVERIFY(!autosave.restore(l, &why));
            QCOMPARE(why, l.problem);
        }
        QCOMPARE(ws.PassageCount(), 0);
        autosave.discardLeftovers();
        QVERIFY(!QDir(folder).exists());
        QVERIFY(!QFile::exists(folder + ".lock"));
    }

    // The window: a passage edited with the mouse, undo and redo from the tool bar, the
    // window destroyed without its close; the next window offers the passage back and a
    // click restores it, modified, under its own name; Save writes its file.
    void crashedWindowsPassagesComeBack()
    {
        const QString path = MakePassageFile("Alpha.tr2", 10);
        auto w = Window();
        QVERIFY(w->Files().OpenFile(path));
        QCoreApplication::processEvents();
        tsr2::PassageWorkspace& ws = w->Workspace();
        tsr2::PassageData* p = ws.Active();
        const double lat0 = p->Waypoints[1].Lat;

        DragWaypoint(*w, 2, QPoint(40, 30));
        QVERIFY(p->Waypoints[1].Lat != lat0);
        const QString file = w->Autosave()->fileOf(p);
        QVERIFY2(QFile::exists(file), qPrintable(w->Autosave()->lastError()));
        const double moved = p->Waypoints[1].Lat;

        QToolButton* undoButton = ToolButton(*w, "miUndo");
        QToolButton* redoButton = ToolButton(*w, "miRedo");
        QVERIFY(undoButton && redoButton);
        QTest::mouseClick(undoButton, Qt::LeftButton);
        QCOMPARE(p->Waypoints[1].Lat, lat0);
        QVERIFY(!QFile::exists(file));  // back to the file's contents
        QTest::mouseClick(redoButton, Qt::LeftButton);
        QCOMPARE(p->Waypoints[1].Lat, moved);
        QVERIFY(QFile::exists(w->Autosave()->fileOf(p)));

        w.reset();  // destroyed without its close path: the autosave stays
        QCOMPARE(AutosaveFiles().size(), 1);
        QCOMPARE(QFileInfo(path).exists(), true);

        auto next = Window();
        QVERIFY(next->StartedUp());
        auto* dialog = next->findChild<AutosaveRestoreDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->list()->count(), 1);
        const QString line = dialog->list()->item(0)->text();
        QVERIFY2(line.startsWith("Alpha"), qPrintable(line));
        QVERIFY2(line.contains(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)), qPrintable(line));
        QCOMPARE(dialog->list()->item(0)->toolTip(), path);
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnRestore"), Qt::LeftButton);
        QTRY_VERIFY(!next->findChild<AutosaveRestoreDialog*>());

        tsr2::PassageWorkspace& ws2 = next->Workspace();
        QCOMPARE(ws2.PassageCount(), 1);
        tsr2::PassageData* back = ws2.Active();
        QCOMPARE(QString::fromStdString(back->FileName), path);
        QVERIFY(!back->Saved);
        QCOMPARE(back->Waypoints[1].Lat, moved);
        QCOMPARE(next->Tabs()->Captions(), QStringList{"Alpha"});
        QTRY_VERIFY(next->isWindowModified());
        // Still autosaved, now by this window only.
        QCOMPARE(AutosaveFiles(), QStringList{next->Autosave()->fileOf(back)});

        // Save goes to the passage's own file, without asking for a name.
        QTest::mouseClick(ToolButton(*next, "miSavePassage"), Qt::LeftButton);
        QVERIFY(prompts_->dialogs.empty());
        QVERIFY(back->Saved);
        QCOMPARE(AutosaveFiles(), QStringList());
        std::string error;
        auto reread = tsr2::ReadPassageFile(path.toStdString(), error, nullptr, "", 0);
        QVERIFY2(reread, error.c_str());
        QCOMPARE(reread->Waypoints[1].Lat, moved);
    }

    // Two windows at once: neither is offered the other's work; "Decide Later" keeps the
    // autosaves, "Discard" removes them; a window that closes normally leaves nothing.
    void windowsKeepTheirOwnAndCleanExitsLeaveNothing()
    {
        const QString path = MakePassageFile("Beta.tr2", 20);
        auto running = Window();
        QVERIFY(running->Files().OpenFile(path));
        QCoreApplication::processEvents();
        DragWaypoint(*running, 1, QPoint(-30, 20));
        QCOMPARE(AutosaveFiles().size(), 1);

        auto other = Window();
        QVERIFY(!other->findChild<AutosaveRestoreDialog*>());
        other.reset();

        running.reset();  // a crash
        auto later = Window();
        auto* dialog = later->findChild<AutosaveRestoreDialog*>();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnLater"), Qt::LeftButton);
        QTRY_VERIFY(!later->findChild<AutosaveRestoreDialog*>());
        QCOMPARE(later->Workspace().PassageCount(), 0);
        QCOMPARE(AutosaveFiles().size(), 1);
        later.reset();

        auto discarding = Window();
        dialog = discarding->findChild<AutosaveRestoreDialog*>();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnDiscard"), Qt::LeftButton);
        QTRY_VERIFY(!discarding->findChild<AutosaveRestoreDialog*>());
        QCOMPARE(AutosaveFiles(), QStringList());
        QCOMPARE(discarding->Workspace().PassageCount(), 0);

        // Edited, then closed normally without saving: nothing is left to offer.
        QVERIFY(discarding->Files().OpenFile(path));
        QCoreApplication::processEvents();
        DragWaypoint(*discarding, 2, QPoint(25, 25));
        QCOMPARE(AutosaveFiles().size(), 1);
        const QString folder = discarding->Autosave()->windowFolder();
        prompts_->answers = {Answer::No};
        QVERIFY(discarding->close());
        QCOMPARE(AutosaveFiles(), QStringList());
        QVERIFY(!QDir(folder).exists());
        QVERIFY(!QFile::exists(folder + ".lock"));
        discarding.reset();
        auto clean = Window();
        QVERIFY(!clean->findChild<AutosaveRestoreDialog*>());
    }
};

QTEST_MAIN(AutosaveTest)
#include "test_autosave.moc"
