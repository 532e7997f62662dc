// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's flows with scripted answers: open, save, close and exit with
// their questions, the tab strip, recent files, month keys, first run, the
// hand-over from a second start and the instant report window.
#include "app/AboutBox.h"
#include "app/DateChooser.h"
#include "app/FileCommands.h"
#include "app/FirstRun.h"
#include "app/MainMapHost.h"
#include "app/MainWindow.h"
#include "app/MonthControl.h"
#include "app/PassageTabs.h"
#include "app/SingleInstance.h"
#include "app/SplashScreen.h"
#include "climate/CycloneClimatology.h"
#include "climate/PassageSimulator.h"
#include "interchange/GpxKmlExport.h"
#include "map/MapModes.h"
#include "map/MapView.h"
#include "map/PassageLayers.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "reports/InstantReportWindow.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "ui/UiPrompts.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <atomic>
#include <memory>
#include <thread>

using namespace tsr2::app;
using tsr2::Answer;

namespace {

// Converts the std::string values that the library functions return into QString, so they can go
// straight into QCOMPARE against Qt paths and texts.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// QVERIFY inside a helper records the failure and returns from the helper only, so the calling
// test keeps running and fails later on the missing file.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives an empty array when the file cannot be opened, so a comparison with expected contents
// fails instead of reading from a closed file.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Every private slot below is run by QtTest as its own case, with init before it and cleanup after
// it, so each case starts with a fresh temporary folder, settings file and prompt script.
class WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Tests queue answers, dialog results and colours here before a command and read back what was
    // shown. Windows and workspaces only get a raw pointer to it, so it must outlive them; cleanup
    // destroys the window first for that reason.
    std::unique_ptr<ScriptedPrompts> prompts_;
    // Replaced on every call to Window(), which destroys the window from the previous call before
    // the new one starts up.
    std::unique_ptr<MainWindow> w_;

    // Read once when the test object is built, so cleanup can put back whatever
    // UseEmptyProgramFolder changed in the environment.
    QByteArray dataDir_ = qgetenv("TSR2_DATA_DIR");

    // All files of a case live in its own temporary folder, so cases cannot see each other's
    // passages or settings.
    QString Path(const QString& rel) const { return dir_->filePath(rel); }

    // A main window with scripted prompts, its start-up run (not a first run).
    MainWindow& Window(const QString& commandLineFile = {})
    {
        MainWindow::Options o;
        o.prompts = prompts_.get();
        o.commandLineFile = commandLineFile;
        // StartUp is called directly here rather than by showing the window, so the window is
        // fully started even in cases that never show it.
        w_ = std::make_unique<MainWindow>(o);
        w_->StartUp();
        return *w_;
    }

    // A two-waypoint passage file written by the workspace itself.
    QString MakePassageFile(const QString& name)
    {
        // The passage is built and written by a separate workspace that shares the scripted
        // prompts, so the window under test starts with nothing open.
        tsr2::PassageWorkspace ws(prompts_.get());
        tsr2::AttachWorkspace(ws);
        ws.NewPassage();
        ws.AddWaypoint(10, -20);
        ws.AddWaypoint(12, -30);
        const QString path = Path(name);
        // An empty path on a failed write makes the later OpenFile call fail, so the case stops at
        // that point.
        if (!tsr2::WritePassageFile(ws, path.toStdString())) return {};
        return path;
    }

    QString Caption(int i) const { return w_->Tabs()->tabText(i); }

private slots:
    // Points HOME and the XDG folders into the temporary folder, which is why the documents folder
    // expected later (for example "Documents/My Passages/") lies under the case's own folder.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        qputenv("HOME", dir_->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
        qputenv("XDG_DATA_HOME", Path("data").toUtf8());
        // All reads and writes of settings in the case go to this file, which is deleted together
        // with the folder in cleanup.
        tsr2::SetSettingsFile(Path("TSR.ini").toStdString());
        // Not a first run unless a test asks for one.
        tsr2::WriteString("AppDataPath", Path("data/").toStdString());
        prompts_ = std::make_unique<ScriptedPrompts>();
    }

    // A program folder without "NoName.VP": new passages get a profile that was never saved.
    void UseEmptyProgramFolder()
    {
        // Pointing the program-data variable at an empty folder means no saved default profile is
        // found, which makes saving a passage ask about its vessel profile.
        QDir().mkpath(Path("emptyprog"));
        qputenv("TSR2_DATA_DIR", Path("emptyprog").toUtf8());
    }

    void cleanup()
    {
        // The variable is restored first, then the window is destroyed before the prompts it
        // points to, and the settings file is let go before its folder disappears.
        qputenv("TSR2_DATA_DIR", dataDir_);
        w_.reset();
        prompts_.reset();
        tsr2::SetSettingsFile("");
        dir_.reset();
    }

    // Each row pairs a filter in the pipe-separated form with the Qt ";;" form expected; the
    // bitmap row shows the rule: "(*.bmp)" with pattern "*.BMP" becomes "(*.bmp *.BMP)", listing
    // both spellings.
    void filtersShowBothCases_data()
    {
        QTest::addColumn<QString>("pipe");
        QTest::addColumn<QString>("qt");
        QTest::newRow("open") << QString::fromLatin1(tsr2::msg::OpenFilter)
                              << "Passage Files (*.tr2 *.TR2 *.psg *.PSG);;TSR2 Passages (*.tr2 *.TR2);;"
                                 "TSR 1.x Passages (*.psg *.PSG)";
        QTest::newRow("save") << QString::fromLatin1(tsr2::msg::SaveFilter) << "TSR2 Files (*.tr2 *.TR2)";
        QTest::newRow("bitmap") << "Bitmap Files (*.bmp)|*.BMP" << "Bitmap Files (*.bmp *.BMP)";
    }
    void filtersShowBothCases()
    {
        QFETCH(QString, pipe);
        QFETCH(QString, qt);
        // ToQtFilter must produce exactly the Qt text of the row, including the order of the
        // patterns.
        QCOMPARE(ToQtFilter(pipe), qt);
    }

    void layoutMenusAndButtons()
    {
        // Checks the window's menus, command names, shortcuts, tool-tips, status panels and
        // weather captions just after start-up.
        MainWindow& w = Window();
        QCOMPARE(w.windowTitle(), QStringLiteral("Tessaroute 2"));
        QStringList menus;
        // The top-level menus must appear in this order and with these accelerator letters.
        for (QAction* a : w.menuBar()->actions()) menus << a->text();
        QCOMPARE(menus, (QStringList{"&File", "&Edit", "&Tools", "&Options", "&Help"}));
        // Object name used by Command(), the expected menu text, and its shortcut; an empty key
        // means no shortcut at all, since an empty QKeySequence compares equal only to one.
        struct Item {
            const char* name;
            const char* text;
            const char* key;
        };
        const Item items[] = {
            {"miNewPassage", "&New Passage", "Ctrl+N"},       {"miOpenPassage", "&Open Passage", "Ctrl+O"},
            {"miClosePassage", "&Close Passage", ""},         {"miSavePassage", "&Save Passage", "Ctrl+S"},
            {"miSavePassageAs", "Save Passage &As...", "Ctrl+A"}, {"miExportGPX", "&GPX", "Ctrl+G"},
            {"miExportKML", "&KML", "Ctrl+K"},                {"miSaveMapImage", "Save &Map Image", ""},
            {"miExit", "&Exit", ""},                          {"miDeleteWaypoint", "&Delete Waypoint", "Ctrl+D"},
            {"miInsertWaypoint", "&Insert Waypoint", "Ctrl+I"}, {"miReversePassage", "&Reverse Passage", "Ctrl+R"},
            {"miWaypointList", "Waypoint List", "F2"},        {"miVesselProfile", "&Vessel Speed Profile", "F3"},
            {"miLocations", "&Locations", "Ctrl+L"},          {"miPreferences", "&Preferences", "Ctrl+P"},
            {"miSpherical", "&Spherical", ""},                {"miAbout", "&About", ""},
            {"miWeb", "Kelpforge on the &Web", ""},           {"miCheckUpdate", "Check Web For TSR2 Update...", ""},
        };
        for (const Item& it : items) {
            // Commands are found by object name; QVERIFY2 names the missing command when the
            // lookup gives null.
            QAction* a = w.Command(QString::fromLatin1(it.name));
            QVERIFY2(a, it.name);
            QCOMPARE(a->text(), QString::fromLatin1(it.text));
            QCOMPARE(a->shortcut(), QKeySequence(QString::fromLatin1(it.key)));
        }
        // The hints of the top tool bar are the buttons' names.
        const char* hints[][2] = {{"tbReports", "Run Reports"},
                                  {"tbAddWaypoints", "Add Waypoints"},
                                  {"tbStopAddingWaypoints", "Stop Adding Waypoints"},
                                  {"tbWindRose", "Show/Hide Wind Rose Overlay"},
                                  {"tbGrid", "Show/Hide Map Grid"},
                                  {"tbInstantReport", "Show/Hide Instant Reports"},
                                  {"tbGPS", "Show/Hide GPS Location"}};
        for (const auto& h : hints) QCOMPARE(w.Command(QString::fromLatin1(h[0]))->toolTip(), QString::fromLatin1(h[1]));
        // At start-up the window is not adding waypoints, so of the two mode buttons the stop
        // button is the checked one.
        QVERIFY(w.Command("tbStopAddingWaypoints")->isChecked());
        QCOMPARE(w.Months()->toolTip(), QStringLiteral("Month for Pilot Chart Data"));
        QCOMPARE(w.StatusPanel(0)->text(), QStringLiteral("Lat/Lon:"));
        QCOMPARE(w.StatusPanel(1)->text(), QStringLiteral("Magnetic Variation:"));
        // The designed widths, or wider where the status font needs it for the widest
        // position and date (test_window_look has the texts themselves).
        QVERIFY(w.StatusPanel(0)->width() >= 170);
        QVERIFY(w.StatusPanel(1)->width() >= 300);
        // The third panel keeps exactly its designed width, unlike the two text panels above.
        QCOMPARE(w.StatusPanel(2)->width(), 50);
        for (int i : {0, 1})
            QCOMPARE(w.StatusPanel(i)->minimumWidth(), w.StatusPanel(i)->maximumWidth());  // fixed, not stretched
        // Nine weather caption labels, from the mean wind speed line to the light icing line.
        QCOMPARE(w.Weather().captions.size(), 9);
        QCOMPARE(w.Weather().captions.front()->text(), QStringLiteral("Mean Wind Speed:"));
        QCOMPARE(w.Weather().captions.back()->text(), QStringLiteral("% Light Icing:"));
        // The passage menu of the tab strip.
        QStringList pm;
        for (QAction* a : w.PassageMenu()->actions()) pm << a->text();
        // The tab strip's menu has its own wording ("Save Passage &As ..." with a space) distinct
        // from the File menu's, and both are pinned by this test.
        QCOMPARE(pm, (QStringList{"&Close Passage", "&Save Passage", "Save Passage &As ...", "&Vessel Speed Profile"}));
    }

    // Values in the settings file are applied at start-up, and closing the window writes the
    // current ones back.
    void startUpReadsAndExitWritesWindowValues()
    {
        tsr2::WriteInteger("Projection", 2);
        tsr2::WriteBool("ShowGrid", false);
        tsr2::WriteInteger("Month", 13);  // out of range: January
        MainWindow& w = Window();
        QCOMPARE(w.ProjectionIndex(), 2);
        // Projection index 2 is the one shown checked as miCartesian.
        QVERIFY(w.Command("miCartesian")->isChecked());
        QVERIFY(!w.Command("tbGrid")->isChecked());
        QCOMPARE(w.Months()->Month(), 1);
        w.Months()->SetMonth(7);
        w.SetProjectionIndex(1);
        // With no passages open, close() has nothing to ask about and succeeds, which writes the
        // window's values.
        QVERIFY(w.close());
        QCOMPARE(tsr2::ReadInteger("Month", 0), 7);
        QCOMPARE(tsr2::ReadInteger("Projection", 0), 1);
        QCOMPARE(tsr2::ReadBool("ShowGrid", true), false);
        // These two were never set by the case, so the values read back are the ones the window
        // writes on its own.
        QCOMPARE(tsr2::ReadBool("ShowMagVar", false), true);
        QCOMPARE(tsr2::ReadBool("ShowWeatherBar", false), true);
    }

    // Rows give a start month, a key, whether it comes from the keypad, and the month expected
    // after one click.
    void monthKeys_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<int>("expected");
        QTest::newRow("plus") << 3 << int(Qt::Key_Plus) << true << 4;
        QTest::newRow("plus on December wraps to January") << 12 << int(Qt::Key_Plus) << true << 1;
        QTest::newRow("minus") << 3 << int(Qt::Key_Minus) << true << 2;
        QTest::newRow("minus on January stays January") << 1 << int(Qt::Key_Minus) << true << 1;
        // Without the keypad modifier the plus key leaves the month unchanged and emits nothing.
        QTest::newRow("main keyboard plus is not a month key") << 3 << int(Qt::Key_Plus) << false << 3;
    }
    void monthKeys()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(bool, keypad);
        QFETCH(int, expected);
        MainWindow& w = Window();
        w.Months()->SetMonth(start);
        QSignalSpy spy(w.Months(), &MonthControl::monthChanged);
        // Set beforehand so the case can see that a month change marks the simulation as stale.
        tsr2::ProgramSimulator().SimulationCurrent = true;
        QTest::keyClick(w.MapArea(), Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(w.Months()->Month(), expected);
        // The month control is indexed from zero: month 4 sits at index 3.
        QCOMPARE(w.Months()->currentIndex(), expected - 1);
        // Every keypad row expects exactly one monthChanged carrying the new month, even the
        // January row where the month stays 1.
        if (keypad) {
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toInt(), expected);
            QVERIFY(!tsr2::ProgramSimulator().SimulationCurrent);
        } else {
            QCOMPARE(spy.count(), 0);
        }
    }

    void tabCaptionsAndHints()
    {
        // An empty file name gives "Untitled"; otherwise the folder and only the last extension
        // are dropped, whatever its case, so "Las.Palmas.tr2" keeps its inner dot.
        QCOMPARE(PassageTabs::CaptionFor(""), QStringLiteral("Untitled"));
        QCOMPARE(PassageTabs::CaptionFor("/home/s/My Passages/ROUTE.TR2"), QStringLiteral("ROUTE"));
        QCOMPARE(PassageTabs::CaptionFor("/a/b.c/Las.Palmas.tr2"), QStringLiteral("Las.Palmas"));
        // The hint names the passage and profile by file name only, without their folders.
        QCOMPARE(PassageTabs::PassageHint("/p/ROUTE.TR2", "/v/Boat.VP"),
                 QStringLiteral("Passage \"ROUTE.TR2\"\nusing vessel profile \"Boat.VP\""));
    }

    // The tab strip must follow the workspace's passages in order, selection, activation and
    // closing.
    void tabStripMirrorsWorkspace()
    {
        const QString a = MakePassageFile("Alpha.tr2");
        const QString b = MakePassageFile("Bravo.TR2");
        MainWindow& w = Window();
        tsr2::PassageWorkspace& ws = w.Workspace();
        QVERIFY(w.Files().OpenFile(a));
        QVERIFY(w.Files().OpenFile(b));
        // A new passage is added after the opened ones and becomes active, so both the tab index
        // and workspace index are 2.
        w.Command("miNewPassage")->trigger();
        QCOMPARE(w.Tabs()->Captions(), (QStringList{"Alpha", "Bravo", "Untitled"}));
        QCOMPARE(w.Tabs()->currentIndex(), 2);
        QCOMPARE(ws.ActiveIndex(), 2);

        // Releasing the mouse over another tab makes its passage active; a press alone does not.
        w.resize(1200, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint p0 = w.Tabs()->tabRect(0).center();
        // Only the release switches passages, so after the press the new passage is still active.
        QTest::mousePress(w.Tabs(), Qt::LeftButton, {}, p0);
        QCOMPARE(ws.ActiveIndex(), 2);
        QTest::mouseRelease(w.Tabs(), Qt::LeftButton, {}, p0);
        QCOMPARE(ws.ActiveIndex(), 0);
        QCOMPARE(w.Tabs()->currentIndex(), 0);

        // A right release over a tab selects it and asks for the passage menu there.
        QSignalSpy menu(w.Tabs(), &PassageTabs::tabMenuRequested);
        const QPoint p1 = w.Tabs()->tabRect(1).center();
        // A right release both activates tab 1 and emits tabMenuRequested with that index.
        QTest::mouseRelease(w.Tabs(), Qt::RightButton, {}, p1);
        QCOMPARE(ws.ActiveIndex(), 1);
        QCOMPARE(menu.count(), 1);
        QCOMPARE(menu.at(0).at(0).toInt(), 1);
        // The request opened the passage menu, which is hidden again so it does not stay over the
        // next steps.
        w.PassageMenu()->hide();

        // The wheel over the strip neither selects another tab nor changes the active passage.
        for (int delta : {120, -120}) {
            const QPoint c = w.Tabs()->tabRect(1).center();
            // One wheel step up and one down (angle delta of plus and minus 120) aimed at tab 1;
            // neither may change the tab or the active passage.
            QWheelEvent wheel(c, w.Tabs()->mapToGlobal(c), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(w.Tabs(), &wheel);
            QCOMPARE(w.Tabs()->currentIndex(), 1);
            QCOMPARE(ws.ActiveIndex(), 1);
        }

        // Closing the middle passage selects the one before it.
        QVERIFY(w.Files().Close());
        QCOMPARE(w.Tabs()->Captions(), (QStringList{"Alpha", "Untitled"}));
        QCOMPARE(ws.ActiveIndex(), 0);
        QCOMPARE(w.Tabs()->currentIndex(), 0);
        w.hide();
    }

    // A tab's close button closes that passage; the passage in view stays in view.
    void closingABackgroundTabKeepsThePassageInView()
    {
        // Three saved passages are opened; the last one, Charlie, is active.
        const QString a = MakePassageFile("Alpha.tr2");
        const QString b = MakePassageFile("Bravo.tr2");
        const QString c = MakePassageFile("Charlie.tr2");
        MainWindow& w = Window();
        tsr2::PassageWorkspace& ws = w.Workspace();
        for (const QString& f : {a, b, c}) QVERIFY(w.Files().OpenFile(f));
        w.resize(1200, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Each tab's close button sits on its right side; the lambda fetches it again after each
        // close because indexes shift.
        auto closeButton = [&](int i) { return w.Tabs()->tabButton(i, QTabBar::RightSide); };
        QCOMPARE(ws.ActiveIndex(), 2);

        // A saved passage behind the one in view goes without a question.
        QVERIFY(closeButton(0));
        // Closing tab 0 removes Alpha; Charlie stays active but its tab index drops from 2 to 1.
        QTest::mouseClick(closeButton(0), Qt::LeftButton);
        QCOMPARE(w.Tabs()->Captions(), (QStringList{"Bravo", "Charlie"}));
        QCOMPARE(Q(ws.Active()->FileName), c);
        QCOMPARE(w.Tabs()->currentIndex(), 1);

        // An unsaved one is asked about; the view comes back to the passage it left.
        ws.ActivatePassage(0);
        ws.AddWaypoint(14, -40);
        ws.ActivatePassage(1);
        prompts_->Clear();
        // Cancel keeps Bravo open; the question names the passage by its file name with extension.
        prompts_->answers = {Answer::Cancel};
        QTest::mouseClick(closeButton(0), Qt::LeftButton);
        QCOMPARE(prompts_->Texts(), QStringList{"Would you like to save the changes you made to Bravo.tr2?"});
        QCOMPARE(ws.PassageCount(), 2);
        // Even though asking about Bravo involved that passage, Charlie is still the active one
        // afterwards.
        QCOMPARE(Q(ws.Active()->FileName), c);
        QCOMPARE(w.Tabs()->currentIndex(), 1);
        // No discards Bravo's changes and closes it, leaving only Charlie.
        prompts_->answers = {Answer::No};
        QTest::mouseClick(closeButton(0), Qt::LeftButton);
        QCOMPARE(w.Tabs()->Captions(), QStringList{"Charlie"});
        QCOMPARE(Q(ws.Active()->FileName), c);
        QCOMPARE(w.Tabs()->currentIndex(), 0);

        // The passage in view itself: closed, and nothing is left in view.
        QTest::mouseClick(closeButton(0), Qt::LeftButton);
        QCOMPARE(ws.PassageCount(), 0);
        // With nothing open the workspace reports -1 as its active index.
        QCOMPARE(ws.ActiveIndex(), -1);
        w.hide();
    }

    void openCommandDialogAndMessages()
    {
        const QString a = MakePassageFile("One.tr2");
        const QString b = MakePassageFile("Two.tr2");
        MainWindow& w = Window();
        // One entry of openResults is the whole list the next open dialog returns, here two files.
        prompts_->openResults.push_back({a.toStdString(), b.toStdString()});
        w.Command("miOpenPassage")->trigger();
        QCOMPARE(prompts_->dialogs.size(), size_t(1));
        const tsr2::FileDialogRequest& d = prompts_->dialogs[0];
        QCOMPARE(Q(d.title), QStringLiteral("Open Passage"));
        QCOMPARE(Q(d.filter), QString::fromLatin1(tsr2::msg::OpenFilter));
        QVERIFY(d.multiSelect);
        // No folder remembered yet: "My Passages" in the documents folder.
        QCOMPARE(Q(d.initialDir), Path("Documents/My Passages/"));
        QCOMPARE(w.Tabs()->Captions(), (QStringList{"One", "Two"}));
        // The folder of the opened files is remembered with a trailing slash.
        QCOMPARE(Q(tsr2::ReadString("LastDirectory", "")), dir_->path() + "/");

        prompts_->Clear();
        // A missing file is refused with a message and leaves the open tabs as they were.
        QVERIFY(!w.Files().OpenFile(Path("Missing.tr2")));
        QCOMPARE(prompts_->Texts(), QStringList{"File does not exist."});
        QCOMPARE(w.Tabs()->count(), 2);
    }

    // Saving refuses any extension but .TR2 and asks about the vessel profile when it was never
    // saved.
    void saveAsksForTr2AndProfile()
    {
        // The empty program folder gives new passages a profile that has no file, which is what
        // brings the profile question.
        UseEmptyProgramFolder();
        MainWindow& w = Window();
        prompts_->Clear();
        w.Command("miSavePassage")->trigger();
        // With nothing open, Save only shows this message and opens no dialog.
        QCOMPARE(prompts_->Texts(), QStringList{"There are no open passages to save."});

        w.Command("miNewPassage")->trigger();
        w.Workspace().AddWaypoint(1, 1);
        w.Workspace().AddWaypoint(2, 2);
        prompts_->Clear();
        // A passage without a file goes through the Save As dialog; here it returns a .txt name.
        prompts_->saveResults.push_back(Path("route.txt").toStdString());
        w.Command("miSavePassage")->trigger();
        QCOMPARE(Q(prompts_->dialogs.at(0).title), QStringLiteral("Save Passage As..."));
        QCOMPARE(prompts_->Texts(), QStringList{"The Passage must be saved with the .TR2 file extension."});
        QVERIFY(!QFile::exists(Path("route.txt")));
        // The refused name writes nothing and leaves the passage unsaved.
        QVERIFY(!w.Workspace().Active()->Saved);

        prompts_->Clear();
        prompts_->saveResults.push_back(Path("Route.tr2").toStdString());
        // The queued answer is taken by the profile question that follows a successful passage
        // save.
        prompts_->answers.push_back(Answer::No);  // do not save the profile
        w.Command("miSavePassage")->trigger();
        QVERIFY(QFile::exists(Path("Route.tr2")));
        QVERIFY(prompts_->Texts().contains(QString::fromLatin1(tsr2::msg::SaveProfileQuestion)));
        QVERIFY(w.Workspace().Active()->Saved);
        // The tab caption follows the name the passage was saved under.
        QCOMPARE(w.Tabs()->Captions(), QStringList{"Route"});
    }

    void saveProfileAsFromPassageSave()
    {
        UseEmptyProgramFolder();
        MainWindow& w = Window();
        w.Command("miNewPassage")->trigger();
        w.Workspace().AddWaypoint(1, 1);
        prompts_->saveResults.push_back(Path("Trip.tr2").toStdString());
        // Yes to the profile question makes the second queued save result the answer of the
        // profile dialog.
        prompts_->answers.push_back(Answer::Yes);
        prompts_->saveResults.push_back(Path("Boat.vp").toStdString());
        w.Command("miSavePassage")->trigger();
        QCOMPARE(prompts_->dialogs.size(), size_t(2));
        QCOMPARE(Q(prompts_->dialogs[1].title), QStringLiteral("Save Vessel Profile"));
        QVERIFY(QFile::exists(Path("Boat.vp")));
        // The passage now refers to the profile at the path just saved.
        QCOMPARE(Q(w.Workspace().Active()->Profile.FileName), Path("Boat.vp"));
    }

    // Closing asks only about unsaved passages, and only passages with a file enter the recent
    // list.
    void closeQuestionsAndRecentFiles()
    {
        const QString a = MakePassageFile("Kept.tr2");
        MainWindow& w = Window();
        // An unsaved new passage: Cancel keeps it, No closes it and it has no file for the list.
        w.Command("miNewPassage")->trigger();
        prompts_->Clear();
        prompts_->answers = {Answer::Cancel};
        w.Command("miClosePassage")->trigger();
        QCOMPARE(prompts_->Texts(),
                 QStringList{"Would you like to save the changes you made to Unnamed Passage?"});
        QCOMPARE(w.Tabs()->count(), 1);
        prompts_->answers = {Answer::No};
        w.Command("miClosePassage")->trigger();
        QCOMPARE(w.Tabs()->count(), 0);
        // The closed passage had no file, so nothing was added to the recent list.
        QVERIFY(w.Recent().Files().isEmpty());
        // The timer is started once the last passage has closed; its one-off refresh is checked at
        // the end of this file.
        QVERIFY(w.NPTimer().isActive());

        prompts_->Clear();
        w.Command("miClosePassage")->trigger();
        // Close with nothing open only shows this message.
        QCOMPARE(prompts_->Texts(), QStringList{"There is no open passage to close."});

        // A saved passage closes without a question and enters the recent-files list.
        QVERIFY(w.Files().OpenFile(a));
        prompts_->Clear();
        w.Command("miClosePassage")->trigger();
        // Nothing was asked: the passage came from a file and was not changed.
        QVERIFY(prompts_->shown.empty());
        QCOMPARE(w.Recent().Files(), QStringList{a});
        // The list is stored straight away under numbered keys of the settings, starting at 1.
        QCOMPARE(Q(tsr2::ReadString("MRU Items/1", "")), a);
        // The entry stands in the File menu and opens the passage again.
        QCOMPARE(w.Recent().Actions().size(), 1);
        // Triggering the File-menu entry reopens the passage it names.
        w.Recent().Actions().front()->trigger();
        QCOMPARE(w.Tabs()->Captions(), QStringList{"Kept"});
    }

    void recentFilesKeepThree()
    {
        RecentFiles r;
        // Newest first, three kept, and a repeated name moves to the front: a; b a; c b a; d c b
        // (a drops out); then b again gives b d c.
        for (const char* f : {"/a.tr2", "/b.tr2", "/c.tr2", "/d.tr2", "/b.tr2"}) r.Add(QString::fromLatin1(f));
        QCOMPARE(r.Files(), (QStringList{"/b.tr2", "/d.tr2", "/c.tr2"}));
        // Key 1 holds the newest entry and key 3 the oldest of the three.
        QCOMPARE(Q(tsr2::ReadString("MRU Items/1", "")), QStringLiteral("/b.tr2"));
        QCOMPARE(Q(tsr2::ReadString("MRU Items/3", "")), QStringLiteral("/c.tr2"));
        // A new list reads the stored entries back in the same order.
        RecentFiles again;
        QCOMPARE(again.Files(), r.Files());
        // In the File menu just before the separator above Exit.
        QMenu menu;
        menu.addAction("Save Map Image");
        QAction* sep = menu.addSeparator();
        menu.addAction("Exit");
        // The three entries are inserted before the given separator, so the menu grows from 3
        // actions to 6 with the separator moving to index 4.
        again.AttachToMenu(&menu, sep);
        QCOMPARE(menu.actions().size(), 6);
        // Each entry gets its position as an accelerator in front of the path.
        QCOMPARE(menu.actions()[1]->text(), QStringLiteral("&1 /b.tr2"));
        QCOMPARE(menu.actions()[4], sep);
    }

    // Closing the window asks about unsaved passages, and Cancel stops the whole exit.
    void exitCheckCanCancelClosing()
    {
        const QString a = MakePassageFile("Saved.tr2");
        MainWindow& w = Window();
        QVERIFY(w.Files().OpenFile(a));
        w.Command("miNewPassage")->trigger();
        // Changed before the exit attempt so the case can see when the window's values get
        // written.
        w.Months()->SetMonth(5);
        QSignalSpy closed(&w, &MainWindow::closed);
        prompts_->Clear();
        prompts_->answers = {Answer::Cancel};
        // Cancel makes close() return false, and the closed signal is not emitted.
        QVERIFY(!w.close());
        QCOMPARE(closed.count(), 0);
        // The saved first passage went quietly; the unsaved one stays.
        QCOMPARE(w.Tabs()->Captions(), QStringList{"Untitled"});
        // A cancelled exit writes none of the window's values, so the month set above is not
        // stored yet.
        QVERIFY(!tsr2::SettingExists("Month"));

        prompts_->answers = {Answer::No};
        // With No the unsaved passage is discarded, the window closes and its values are written.
        w.Command("miExit")->trigger();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(w.Workspace().PassageCount(), 0);
        QCOMPARE(tsr2::ReadInteger("Month", 0), 5);
        // Only the saved passage, closed during the first attempt, is in the recent list.
        QCOMPARE(w.Recent().Files(), QStringList{a});
    }

    void commandLineAndSecondStartOpenPassages()
    {
        const QString a = MakePassageFile("Cmd.tr2");
        const QString b = MakePassageFile("Other.tr2");
        // The file given as if on the command line is opened by StartUp.
        MainWindow& w = Window(a);
        QCOMPARE(w.Tabs()->Captions(), QStringList{"Cmd"});
        tsr2::ProgramSimulator().SimulationCurrent = true;
        // A file handed over by another start is opened in a new tab and marks the simulation as
        // stale.
        w.OpenFromOtherInstance(b);
        QCOMPARE(w.Tabs()->Captions(), (QStringList{"Cmd", "Other"}));
        QVERIFY(!tsr2::ProgramSimulator().SimulationCurrent);
    }

    // Every way of opening a file brings its tab forward when it is open already.
    void openingAnOpenFileBringsItsTabForward()
    {
        const QString a = MakePassageFile("One.tr2");
        const QString b = MakePassageFile("Two.tr2");
        QDir().mkpath(Path("sub"));
        MainWindow& w = Window(a);
        w.Files().OpenFile(b);
        QCOMPARE(w.Tabs()->Captions(), (QStringList{"One", "Two"}));
        QCOMPARE(w.Tabs()->currentIndex(), 1);

        // The path takes a detour through "sub/.." and still matches the open One.tr2, so its tab
        // comes forward instead of a second copy opening.
        w.OpenFromOtherInstance(Path("sub/../One.tr2"));
        QCOMPARE(w.Workspace().PassageCount(), 2);
        QCOMPARE(w.Workspace().ActiveIndex(), 0);
        QCOMPARE(w.Tabs()->currentIndex(), 0);

        w.Recent().Add(b);
        // The signal is emitted directly, as the menu entry would, to bring the open Two.tr2
        // forward.
        w.Recent().openRequested(b);
        QCOMPARE(w.Workspace().PassageCount(), 2);
        QCOMPARE(w.Workspace().ActiveIndex(), 1);

        // The open dialog returns a file already open: no new tab, no message, and its tab becomes
        // current.
        prompts_->openResults.push_back({a.toStdString()});
        w.Command("miOpenPassage")->trigger();
        QCOMPARE(w.Tabs()->Captions(), (QStringList{"One", "Two"}));
        QCOMPARE(w.Tabs()->currentIndex(), 0);
        QVERIFY(prompts_->Texts().isEmpty());
    }

    void secondInstanceHandsOverItsFile()
    {
        // The process id keeps the key apart from other runs of these tests on the same machine.
        const QString key = QStringLiteral("tsr2-test-%1").arg(QCoreApplication::applicationPid());
        SingleInstance first(key);
        QVERIFY(first.Listen());
        SingleInstance second(key);
        // While the first holds the key, a second one cannot listen on it.
        QVERIFY(!second.Listen());

        QSignalSpy files(&first, &SingleInstance::fileReceived);
        QSignalSpy shows(&first, &SingleInstance::activateRequested);
        // The real program started a second time, from another folder, with a relative name.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TSR2_INSTANCE_KEY", key);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir_->path());
        // The built program is started with the same settings file and a relative file name, which
        // the running side must receive resolved against the child's working folder.
        p.start(QStringLiteral(TSR2_BINARY), {"--config", Path("TSR.ini"), "Given.tr2"});
        QVERIFY(p.waitForStarted());
        // QTRY keeps the event loop turning, which the first instance needs to receive the file.
        QTRY_COMPARE_WITH_TIMEOUT(files.count(), 1, 15000);
        // The running side answers from its event loop, so keep it turning while the other ends.
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), QProcess::NotRunning, 15000);
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // The received name is absolute: the relative "Given.tr2" joined to the child's working
        // folder.
        QCOMPARE(files.at(0).at(0).toString(), Path("Given.tr2"));
        QTRY_COMPARE(shows.count(), 1);

        // Without a file the running window only comes forward.
        // (sent from a thread of its own: the answer comes from this thread's event loop)
        std::atomic<bool> sent{false};
        // An empty file name asks only to bring the running window forward; the result is kept in
        // an atomic because another thread writes it.
        std::thread other([&]() { sent = SingleInstance::SendToRunning(key, {}); });
        QTRY_COMPARE(shows.count(), 2);
        // Joined before reading the result, so the thread has finished writing it.
        other.join();
        QVERIFY(sent);
        // The request without a file emitted no second fileReceived.
        QCOMPARE(files.count(), 1);
    }

    void staleSocketIsTakenOver()
    {
        const QString key = QStringLiteral("tsr2-stale-%1").arg(QCoreApplication::applicationPid());
        {
            SingleInstance crashed(key);
            // This instance listens and then is destroyed at the end of the block, before the next
            // one takes the same key.
            QVERIFY(crashed.Listen());
        }
        // A socket file left behind (as after a crash) must not keep the program from starting.
        SingleInstance next(key);
        QVERIFY(next.Listen());
        // With nobody listening on the key, sending fails within the short wait limit of 200 given
        // here.
        QVERIFY(!SingleInstance::SendToRunning(key + "-none", "x.tr2", 200));
    }

    void firstRunCopiesSamplesAndDatabase()
    {
        // init stored AppDataPath; deleting it is what makes this a first run.
        tsr2::DeleteSetting("AppDataPath");
        QVERIFY(IsFirstRun());
        // A program folder with one sample passage, a profile beside it and a location database.
        QDir().mkpath(Path("prog/Sample Passages"));
        WriteFile(Path("prog/Sample Passages/Crossing.tr2"), "sample");
        WriteFile(Path("prog/loc2.bin"), "locations");
        WriteFile(Path("prog/Sample Passages/Boat.VP"), "profile");
        // The three folders are the program folder, the documents folder and the application-data
        // folder, in that order.
        FirstRunFolders f{Path("prog/").toStdString(), Path("Docs/").toStdString(), Path("appdata/").toStdString()};
        // Without the usual first sample, the first passage copied is the one to show.
        QCOMPARE(Q(RunFirstRunSetup(*prompts_, f)), Path("Docs/My Passages/Crossing.tr2"));
        const QString message = Q(FirstRunMessage(Path("Docs/My Passages").toStdString()));
        // The first-run message is the only thing shown when every copy succeeds.
        QCOMPARE(prompts_->Texts(), QStringList{message});
        // Worded for this system, with the folder the user will look for.
        QVERIFY(!message.contains("Windows"));
        QVERIFY(message.contains(QStringLiteral("('My Passages': %1)").arg(Path("Docs/My Passages"))));
        QCOMPARE(prompts_->shown[0].kind, ScriptedPrompts::Kind::Information);
        QCOMPARE(ReadAll(Path("Docs/My Passages/Crossing.tr2")), QByteArray("sample"));
        // The database arrives in the application-data folder under an upper-case name, whatever
        // its case in the program folder.
        QCOMPARE(ReadAll(Path("appdata/LOC2.BIN")), QByteArray("locations"));
        QVERIFY(!IsFirstRun());
        // Storing the application-data folder is what ends the first run.
        QCOMPARE(Q(tsr2::ReadString("AppDataPath", "")), Path("appdata/"));
        // The three remembered folders all start at the new "My Passages" folder, with a trailing
        // slash.
        for (const char* v : {"LastDirectory", "LastImageDirectory", "PreviewPath"})
            QCOMPARE(Q(tsr2::ReadString(v, "")), Path("Docs/My Passages/"));

        // Again: the user's database is never replaced, and that is reported.
        WriteFile(Path("appdata/LOC2.BIN"), "mine");
        prompts_->Clear();
        RunFirstRunSetup(*prompts_, f);
        // The refused copy is reported as the last message shown.
        QCOMPARE(prompts_->Texts().last(), QStringLiteral("Error copying LOC2.BIN"));
        QCOMPARE(ReadAll(Path("appdata/LOC2.BIN")), QByteArray("mine"));
    }

    void firstRunReportsFolderFailure()
    {
        // A plain file stands where the documents folder should be, so creating "My Passages"
        // inside it must fail.
        WriteFile(Path("NotAFolder"), "x");
        prompts_->Clear();
        FirstRunFolders f{Path("prog/").toStdString(), Path("NotAFolder/").toStdString(), Path("ad/").toStdString()};
        RunFirstRunSetup(*prompts_, f);
        QCOMPARE(prompts_->Texts().size(), 2);
        // The second message names the folder that failed and the error code of that failure.
        QCOMPARE(prompts_->Texts()[1],
                 QStringLiteral("New directory \"%1/My Passages\" add failed with error : 20").arg(Path("NotAFolder")));
    }

    // Without given folders, StartUp runs the first run with the documents folder under HOME and a
    // data folder under XDG_DATA_HOME, both set by init.
    void firstRunFromStartUp()
    {
        tsr2::DeleteSetting("AppDataPath");
        MainWindow& w = Window();
        const QString message = Q(FirstRunMessage(Path("Documents/My Passages").toStdString()));
        QVERIFY(prompts_->Texts().contains(message));
        QVERIFY(QDir(Path("Documents/My Passages")).exists());
        QCOMPARE(Q(tsr2::ReadString("AppDataPath", "")), Path("data/Kelpforge/Tessaroute 2/"));
        QVERIFY(w.StartedUp());
        // The next start is not a first run.
        prompts_->Clear();
        // A second window reruns StartUp; AppDataPath is now stored, so the first-run message is
        // not shown again.
        Window();
        QVERIFY(!prompts_->Texts().contains(message));
    }

    // The first start shows the sample the first-run message speaks of, not an empty map.
    void firstStartShowsTheSamplePassage()
    {
        tsr2::DeleteSetting("AppDataPath");
        MainWindow::Options o;
        o.prompts = prompts_.get();
        w_ = std::make_unique<MainWindow>(o);
        w_->resize(1000, 700);
        w_->show();  // the start-up runs when the window is first shown
        // The start-up runs when the window is first shown, so the case waits for it in the event
        // loop.
        QTRY_VERIFY(w_->StartedUp());
        QVERIFY(prompts_->Texts().contains(Q(FirstRunMessage(Path("Documents/My Passages").toStdString()))));
        tsr2::PassageWorkspace& ws = w_->Workspace();
        QCOMPARE(ws.PassageCount(), 1);
        QCOMPARE(Q(ws.Active()->FileName),
                 Path("Documents/My Passages/") + QString::fromLatin1(kFirstSamplePassage));
        QVERIFY(ws.Active()->Saved);
        QVERIFY(ws.Active()->Waypoints.size() >= 2);
        QCOMPARE(w_->Tabs()->Captions(), QStringList{"Canaries to St Lucia"});

        // A passage named on the command line is what the user asked for: no sample beside it.
        const QString mine = MakePassageFile("Mine.tr2");
        // Removing the setting again makes this start a first run too, yet only the command-line
        // passage is opened.
        tsr2::DeleteSetting("AppDataPath");
        Window(mine);
        QCOMPARE(w_->Tabs()->Captions(), QStringList{"Mine"});
        w_->hide();
    }

    // The map image is written as a bitmap of the map area's size, and its folder is remembered.
    void saveMapImageWritesBitmap()
    {
        MainWindow& w = Window();
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QDir().mkpath(Path("img"));
        prompts_->saveResults.push_back(Path("img/map.bmp").toStdString());
        w.Command("miSaveMapImage")->trigger();
        const auto& d = prompts_->dialogs.at(0);
        QCOMPARE(Q(d.title), QStringLiteral("Save Map Image"));
        // The dialog offers "bmp" as extension and no file name.
        QCOMPARE(Q(d.defaultExt), QStringLiteral("bmp"));
        QVERIFY(d.fileName.empty());
        QImage img(Path("img/map.bmp"), "BMP");
        QVERIFY(!img.isNull());
        // The picture has the map area's size, and its first two bytes are the bitmap signature
        // "BM".
        QCOMPARE(img.size(), w.MapArea()->size());
        QCOMPARE(ReadAll(Path("img/map.bmp")).left(2), QByteArray("BM"));
        // The image folder is remembered with a trailing slash.
        QCOMPARE(Q(tsr2::ReadString("LastImageDirectory", "")), Path("img/"));

        // A folder that cannot be written: a message, and the remembered folder stays.
        prompts_->Clear();
        // The returned path lies in a folder that does not exist, so writing fails.
        prompts_->saveResults.push_back(Path("nofolder/map.bmp").toStdString());
        w.Command("miSaveMapImage")->trigger();
        QCOMPARE(prompts_->shown.size(), size_t(1));
        QCOMPARE(prompts_->shown[0].kind, ScriptedPrompts::Kind::Error);
        // The failed save shows one error and leaves the remembered folder as it was.
        QCOMPARE(Q(tsr2::ReadString("LastImageDirectory", "")), Path("img/"));
        w.hide();
    }

    void dateChooserOkAndCancel()
    {
        const QDate start(2026, 3, 14);
        {
            DateChooser d(start, QPoint(300, 400));
            QCOMPARE(d.windowTitle(), QStringLiteral("Choose a Date..."));
            // The calendar selection only becomes the chooser's date through OK; Cancel keeps the
            // start date.
            d.Calendar()->setSelectedDate(QDate(2027, 1, 2));
            d.findChild<QPushButton*>("btnOK")->click();
            QCOMPARE(d.Date(), QDate(2027, 1, 2));
        }
        {
            DateChooser d(start, QPoint(300, 400));
            d.Calendar()->setSelectedDate(QDate(2027, 1, 2));
            d.findChild<QPushButton*>("btnCancel")->click();
            QCOMPARE(d.Date(), start);
        }
    }

    void instantReportItemsAndLegend()
    {
        // Settings are loaded first so the report's order and colours come from this case's
        // settings file.
        tsr2::LoadSettings();
        tsr2::PassageWorkspace ws(prompts_.get());
        InstantReportWindow ir(ws, *prompts_);
        // The user's order, with the legend bar under the chosen item.
        std::vector<std::string> names = {"Elapsed Time", "Great Circle Distance"};
        // The named items come first in the order given and the remaining items follow, 15 in all.
        ir.SetOrder(names);
        QCOMPARE(ir.Order().size(), size_t(15));
        QCOMPARE(ir.Order()[0], int(tsr2::IR_ElapsedTime));
        QCOMPARE(ir.Order()[1], int(tsr2::IR_GreatCircleDistance));
        // Titles are placed by the order, not by item number, so in this order item 3 stands above
        // item 0.
        QVERIFY(ir.TitleLabel(3)->y() < ir.TitleLabel(0)->y());
        QCOMPARE(ir.width(), ir.FixedWidth());

        // Clearing writes N/A into every value and hides the legend bar.
        ir.ClearInstantReport();
        for (int i = 0; i < 15; ++i) QCOMPARE(ir.ValueText(i), QStringLiteral("N/A"));
        QVERIFY(ir.LegendBar()->isHidden());

        // A passage the simulation refuses: its message once, then "N/A".
        ws.NewPassage();
        ws.AddWaypoint(5, 5);
        ws.AddWaypoint(5, 5);
        // Marked stale so the report runs a new simulation instead of using earlier results.
        tsr2::ProgramSimulator().SimulationCurrent = false;
        prompts_->Clear();
        ir.ComputeInstantReport();
        QCOMPARE(prompts_->Texts().size(), 1);
        QVERIFY(prompts_->Texts()[0].contains("exact same location"));
        // The refused run leaves the values at N/A after its one message.
        QCOMPARE(ir.ValueText(tsr2::IR_AverageBoatSpeed), QStringLiteral("N/A"));

        // Clicking a title makes it the legend parameter.
        QTest::mouseClick(ir.TitleLabel(tsr2::IR_ElapsedTime), Qt::LeftButton);
        QCOMPARE(ir.LegendParameter(), int(tsr2::IR_ElapsedTime));
        QVERIFY(ir.TitleLabel(tsr2::IR_ElapsedTime)->font().underline());
    }

    // With the cyclone climatology the report says the passage's risk; without it, nothing.
    void instantReportSaysTheCycloneRisk()
    {
        // Skipped when either data file is not in the program folder.
        if (!QFile::exists(Q(tsr2::ProgramPath("Pilot Chart Data"))) ||
            !QFile::exists(Q(tsr2::ProgramPath("Tropical Cyclones/climatology.bin"))))
            QSKIP("no pilot chart data or cyclone climatology in the program folder");
        tsr2::LoadSettings();
        tsr2::SetPilotChartFolder(tsr2::ProgramPath("Pilot Chart Data/"));
        // The simulator keeps only a pointer to this climatology, so it is set just for the one
        // run and set back to null before the case ends.
        const auto climatology =
            tsr2::CycloneClimatology::Load(tsr2::ProgramPath("Tropical Cyclones/climatology.bin"));
        tsr2::PassageWorkspace ws(prompts_.get());
        InstantReportWindow ir(ws, *prompts_);
        ir.show();
        ws.NewPassage();
        ws.AddWaypoint(28.13, -15.43);
        ws.AddWaypoint(14.08, -60.95);
        auto* risk = ir.findChild<QLabel*>("lblCycloneRisk");
        QVERIFY(risk);
        tsr2::ProgramSimulator().SetCycloneClimatology(&climatology);
        // Marked stale so the report runs a new simulation with the climatology in place.
        tsr2::ProgramSimulator().SimulationCurrent = false;
        ir.ComputeInstantReport();
        tsr2::ProgramSimulator().SetCycloneClimatology(nullptr);
        QVERIFY(!risk->isHidden());
        // The risk text starts with "Cyclone risk: " and names the span of years behind it.
        QVERIFY2(risk->text().startsWith("Cyclone risk: ") && risk->text().contains(QString::fromUtf8("1968\u20132011")),
                 qPrintable(risk->text()));
        // The risk line sits under the value of the last item in the order.
        QVERIFY(risk->y() > ir.ValueLabel(ir.Order().back())->y());
        tsr2::ProgramSimulator().SimulationCurrent = false;
        // A run without a climatology hides the risk line again.
        ir.ComputeInstantReport();
        QVERIFY(risk->isHidden());
    }

    // The map draws plain legs after a failed simulation, whichever of the two ran it.
    void mapFollowsTheLastSimulationOutcome()
    {
        tsr2::LoadSettings();
        tsr2::PassageWorkspace ws(prompts_.get());
        InstantReportWindow ir(ws, *prompts_);
        // The map host shares the workspace and report with the report window, so both see each
        // run's outcome.
        MainMapHost host(ws, ir, *prompts_);
        ws.NewPassage();
        ws.AddWaypoint(28.13, -15.43);
        // Identical waypoints fail even without chart data, so this part runs before the skip
        // below.
        ws.AddWaypoint(28.13, -15.43);
        tsr2::ProgramSimulator().SimulationCurrent = false;
        ir.ComputeInstantReport();
        QVERIFY(host.lastSimulationFailed());
        if (!QFile::exists(Q(tsr2::ProgramPath("Pilot Chart Data"))))
            QSKIP("no pilot chart data in the program folder");
        tsr2::SetPilotChartFolder(tsr2::ProgramPath("Pilot Chart Data/"));
        // Moving the second waypoint away gives a run that succeeds.
        ws.MoveWaypoint(1, 14.08, -60.95);
        tsr2::ProgramSimulator().SimulationCurrent = false;
        ir.ComputeInstantReport();
        QVERIFY(!host.lastSimulationFailed());
        ws.MoveWaypoint(1, 28.13, -15.43);
        tsr2::ProgramSimulator().SimulationCurrent = false;
        // The host runs its own simulation of the identical waypoints; its error is non-empty and
        // the report also sees the failure.
        QVERIFY(!host.simulateActive().error.isEmpty());
        QVERIFY(ir.LastSimulationFailed());
        // Setting the folder again replaces the reader the simulation reads through.
        tsr2::SetPilotChartFolder(tsr2::ProgramPath("Pilot Chart Data/"));
        ws.MoveWaypoint(1, 14.08, -60.95);
        tsr2::ProgramSimulator().SimulationCurrent = false;
        // An empty error string marks a simulation that succeeded.
        QCOMPARE(host.simulateActive().error, QString());
        QVERIFY(!ir.LastSimulationFailed());
    }

    // A run that stops part-way ("No valid Pilot Chart data ...") leaves a partial
    // passage behind: no figure and no track colour may come from it, however often the
    // report is refreshed, until a simulation succeeds again.
    void failedSimulationShowsNoFigures()
    {
        if (!QFile::exists(Q(tsr2::ProgramPath("Pilot Chart Data"))))
            QSKIP("no pilot chart data in the program folder");
        MainWindow& w = Window();
        // The report window is shown so it refreshes on each change to the passage.
        w.Command("tbInstantReport")->setChecked(true);
        InstantReportWindow* ir = w.InstantReport();
        // The host that draws the map, reached through the mode handler of the window.
        tsr2::MapHost& host = *w.Modes()->host();
        w.Command("miNewPassage")->trigger();
        prompts_->Clear();
        w.Workspace().AddWaypoint(20, -20);
        w.Workspace().AddWaypoint(20, 20);  // across the Sahara
        // The stopped run shows one message, and the simulator holds more than the two waypoints
        // as track points.
        QCOMPARE(prompts_->Texts().size(), 1);
        QVERIFY(prompts_->Texts()[0].startsWith("No valid Pilot Chart data"));
        QVERIFY(tsr2::ProgramSimulator().Points().size() > 2);  // sailed part of the way
        // Two rounds: the first checks the state left by the stopped run, the second checks it
        // after a refresh that must not run again or ask again.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < tsr2::InstantReportItemCount; ++i) QCOMPARE(ir->ValueText(i), QStringLiteral("N/A"));
            QVERIFY(ir->LegendBar()->isHidden());
            QVERIFY(host.lastSimulationFailed());
            ir->RefreshInstantReport();  // the results count as current: no new run, no new message
        }
        QCOMPARE(prompts_->Texts().size(), 1);

        // The map simulating the same passage on its own finds the same.
        tsr2::ProgramSimulator().SimulationCurrent = false;
        QVERIFY(!host.simulateActive().error.isEmpty());
        ir->RefreshInstantReport();
        QCOMPARE(ir->ValueText(tsr2::IR_GreatCircleDistance), QStringLiteral("N/A"));

        // At sea again, everything comes back.
        w.Workspace().MoveWaypoint(1, 14.08, -60.95);
        // Telling the workspace of the edit makes the report refresh with a new run.
        w.Workspace().PassageEdited(*w.Workspace().Active(), tsr2::PassageChange::RecordsChanged);
        QVERIFY(ir->ValueText(tsr2::IR_GreatCircleDistance).endsWith(" NM"));
        QVERIFY(!host.lastSimulationFailed());

        // A failure of a run made by anyone else shows the same way.
        tsr2::PassageData across = *w.Workspace().Active();
        across.Waypoints[1].Lat = 20;
        across.Waypoints[1].Lon = 20;
        QVERIFY(!tsr2::ProgramSimulator().SimulatePassage(across, ProgramSimulationSettings(1)).empty());
        ir->RefreshInstantReport();
        // After a refresh the report shows N/A from the failure of a run it did not start.
        QCOMPARE(ir->ValueText(tsr2::IR_AverageBoatSpeed), QStringLiteral("N/A"));
        QVERIFY(host.lastSimulationFailed());
        w.Command("tbInstantReport")->setChecked(false);
    }

    // However small the window, every weather line is shown whole (scrolled, not cut).
    void weatherPanelLinesAreNeverCut()
    {
        MainWindow& w = Window();
        auto* scroll = w.findChild<QScrollArea*>("sbWeather");
        QVERIFY(scroll);
        // The window is shrunk in steps from large to small, and the lines are checked at each
        // size.
        for (const QSize size : {QSize(1000, 800), QSize(520, 360), QSize(300, 240)}) {
            w.resize(size);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QApplication::processEvents();
            const int room = scroll->viewport()->width();
            for (QLabel* l : scroll->widget()->findChildren<QLabel*>()) {
                // Hidden and empty labels are skipped; each remaining line must be at least its
                // minimum size and end within the viewport's width, so it is reached by scrolling
                // and not cut.
                if (l->isHidden() || l->text().isEmpty()) continue;
                const QString what = QStringLiteral("%1 at %2x%3").arg(l->text()).arg(size.width()).arg(size.height());
                QVERIFY2(l->width() >= l->minimumSizeHint().width(), qPrintable(what));
                QVERIFY2(l->height() >= l->minimumSizeHint().height(), qPrintable(what));
                QVERIFY2(l->mapTo(scroll->widget(), QPoint(l->width(), 0)).x() <= room, qPrintable(what));
            }
        }
        w.hide();
    }

    // The About box: the picture's name fits whole, one address for the program.
    void aboutBoxNameAndAddress()
    {
        for (const QSize size : {QSize(360, 180), QSize(440, 220)}) {
            // The title font is chosen per picture size so that the program name fits inside its
            // rectangle, and that rectangle lies inside the picture.
            const QFont f = ProgramTitleFont(QApplication::font(), size);
            QVERIFY(QFontMetricsF(f).horizontalAdvance("Tessaroute 2") <= ProgramTitleRect(size).width());
            QVERIFY(ProgramTitleRect(size).right() <= size.width());
        }
        // At a device pixel ratio of 2 a 360 by 180 picture has 720 by 360 pixels.
        const QPixmap sharp = ProgramPicture(QSize(360, 180), 2);
        QCOMPARE(sharp.size(), QSize(720, 360));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        AboutBox box;
        // The About box's address constant equals the library's, and the web label shows that
        // address.
        QCOMPARE(QString::fromLatin1(kMakerWebSite), QString::fromLatin1(tsr2::MakerWebSite));
        QVERIFY(box.findChild<QLabel*>("lblWeb")->text().contains(QString::fromLatin1(tsr2::MakerWebSite)));
        QVERIFY(!box.findChild<QLabel*>("lblWeb")->text().contains("example"));
    }

    void instantReportPlacementAndButton()
    {
        MainWindow& w = Window();
        InstantReportWindow* ir = w.InstantReport();
        // The report window starts hidden and is shown by the tool-bar button.
        QVERIFY(!ir->isVisible());
        w.Command("tbInstantReport")->setChecked(true);
        QVERIFY(ir->isVisible());
        QCOMPARE(ir->windowTitle(), QStringLiteral("Instant Report"));
        // No passage: every item reads N/A.
        QCOMPARE(ir->ValueText(0), QStringLiteral("N/A"));
        // The window is at least its minimum height, and the legend starts at the default
        // parameter.
        QVERIFY(ir->height() >= ir->MinimumHeight());
        QCOMPARE(ir->LegendParameter(), int(tsr2::DefaultLegendParameter));
        // Closing it writes its values and releases the button.
        prompts_->colorResults.push_back(QColor(0, 128, 0));
        QTest::mouseClick(ir->findChild<QLabel*>("lblMin"), Qt::LeftButton);
        // Closing the window writes its colours, legend parameter and height, and unchecks the
        // button.
        ir->close();
        QVERIFY(!w.Command("tbInstantReport")->isChecked());
        QCOMPARE(tsr2::ReadInteger("MinColor", -1), tsr2::RGBColor(0, 128, 0));
        // The maximum colour was never changed, so the stored value is the one the window starts
        // with.
        QCOMPARE(tsr2::ReadInteger("MaxColor", -1), tsr2::RGBColor(255, 0, 0));
        // The legend parameter was not changed, so 5 is the stored value of the starting
        // parameter.
        QCOMPARE(tsr2::ReadInteger("LegendParameter", -1), 5);
        QCOMPARE(tsr2::ReadInteger("InstantReportHeight", -1), ir->height());
        // Shown again, it comes back with the stored colours.
        w.Command("tbInstantReport")->setChecked(true);
        // Shown again, the window has read back the stored minimum colour.
        QCOMPARE(ir->MinColor(), QColor(0, 128, 0));
        w.Command("tbInstantReport")->setChecked(false);
        QVERIFY(!ir->isVisible());
    }

    void newPassageAddsAndEscapeStops()
    {
        MainWindow& w = Window();
        // A new passage puts the map into adding mode and checks the add button.
        w.Command("miNewPassage")->trigger();
        QVERIFY(w.Modes()->isAdding());
        QVERIFY(w.Command("tbAddWaypoints")->isChecked());
        // Escape on the map leaves adding mode and checks the stop button.
        QTest::keyClick(w.MapArea(), Qt::Key_Escape);
        QVERIFY(!w.Modes()->isAdding());
        QVERIFY(w.Command("tbStopAddingWaypoints")->isChecked());
        // Nearly every command leaves adding mode first.
        w.Command("tbAddWaypoints")->trigger();
        QVERIFY(w.Modes()->isAdding());
        // No save result is queued, so the dialog is cancelled; the command still leaves adding
        // mode first.
        w.Command("miSaveMapImage")->trigger();  // cancelled dialog
        QVERIFY(!w.Modes()->isAdding());
    }

    void pageAndArrowKeysMoveTheMap()
    {
        MainWindow& w = Window();
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        tsr2::MapView* map = w.Map();
        // A positive starting altitude; page keys scale it and arrow keys move the centre.
        const double a0 = map->altitudeValue();
        QVERIFY(a0 > 0);
        QTest::keyClick(map, Qt::Key_PageDown);
        // PageDown multiplies the altitude by 0.75 and PageUp by 1.25, so after both it is 0.9375
        // of the start.
        QVERIFY(qAbs(map->altitudeValue() / a0 - 0.75) < 0.01);
        QTest::keyClick(map, Qt::Key_PageUp);
        QVERIFY(qAbs(map->altitudeValue() / a0 - 0.75 * 1.25) < 0.01);

        // The arrow-key step grows in proportion to the altitude: twice the altitude gives twice
        // the step.
        const double step = map->altitudeValue() / 1736556.0 * 20.0;
        const double lon0 = map->centreLongitude(), lat0 = map->centreLatitude();
        QTest::keyClick(map, Qt::Key_Right);
        // Right adds one step to the centre longitude, and Up adds one step to the centre
        // latitude.
        QVERIFY(qAbs(map->centreLongitude() - (lon0 + step)) < 1e-6);
        QTest::keyClick(map, Qt::Key_Up);
        QVERIFY(qAbs(map->centreLatitude() - (lat0 + step)) < 1e-6);
        w.hide();
    }

    void deleteWaypointNeedsASelectedWaypoint()
    {
        MainWindow& w = Window();
        w.Command("miNewPassage")->trigger();
        // Waypoints at (10,-20), (11,-21) and (12,-22).
        for (int i = 0; i < 3; ++i) w.Workspace().AddWaypoint(10 + i, -20 - i);
        prompts_->Clear();
        w.Command("miDeleteWaypoint")->trigger();
        // With no selection the command only shows a message and keeps all three waypoints.
        QCOMPARE(prompts_->Texts(), QStringList{"There is no selected waypoint to delete"});
        QCOMPARE(w.Workspace().Active()->Waypoints.size(), size_t(3));

        tsr2::MapLayer* layer = w.Modes()->passageLayers()->activeLayer();
        QVERIFY(layer);
        // Selects the second waypoint of the active passage's layer on the map.
        w.Map()->select({layer, 1});
        w.Command("miDeleteWaypoint")->trigger();
        const auto& wp = w.Workspace().Active()->Waypoints;
        QCOMPARE(wp.size(), size_t(2));
        // After deleting (11,-21), the former third waypoint (12,-22) is at index 1 and renumbered
        // 2.
        QCOMPARE(wp[1].Lat, 12.0);
        QCOMPARE(wp[1].WPNum, 2);
    }

    void instantReportFollowsThePassage()
    {
        if (!QFile::exists(Q(tsr2::ProgramPath("Pilot Chart Data"))))
            QSKIP("no pilot chart data in the program folder");
        MainWindow& w = Window();
        w.Command("tbInstantReport")->setChecked(true);
        InstantReportWindow* ir = w.InstantReport();
        w.Command("miNewPassage")->trigger();
        w.Workspace().AddWaypoint(28.13, -15.43);
        // A single waypoint gives no distance to report.
        QCOMPARE(ir->ValueText(tsr2::IR_GreatCircleDistance), QStringLiteral("N/A"));
        w.Workspace().AddWaypoint(14.08, -60.95);
        // Every change refreshes the report.
        QVERIFY(ir->ValueText(tsr2::IR_GreatCircleDistance).endsWith(" NM"));
        QVERIFY(ir->ValueText(tsr2::IR_AverageBoatSpeed).endsWith(" Kts"));
        QCOMPARE(ir->windowTitle(), QStringLiteral("Instant Report"));
        QVERIFY(!ir->LegendBar()->isHidden());
        QVERIFY(!ir->lblMinValue->text().isEmpty());
        // After the refresh the simulation counts as current.
        QVERIFY(tsr2::ProgramSimulator().SimulationCurrent);
        const QString days = ir->ValueText(tsr2::IR_ElapsedTime);

        // A month change re-simulates: another month, other winds.
        w.Months()->SetMonth(8);
        // The month change runs the simulation again at once, with month 8 in its settings.
        QVERIFY(tsr2::ProgramSimulator().SimulationCurrent);
        QCOMPARE(tsr2::ProgramSimulator().Settings().Month, 8);

        // Choosing "Elapsed Time:" moves the legend bar under that item.
        QTest::mouseClick(ir->TitleLabel(tsr2::IR_ElapsedTime), Qt::LeftButton);
        QCOMPARE(ir->LegendParameter(), int(tsr2::IR_ElapsedTime));
        // The legend bar sits 3 pixels under the bottom of the chosen item's value.
        QCOMPARE(ir->LegendBar()->y(), ir->ValueLabel(tsr2::IR_ElapsedTime)->geometry().bottom() + 3);
        QVERIFY(!days.isEmpty());

        // A new, empty passage has nothing to report; closing it brings the other one back.
        w.Command("miNewPassage")->trigger();
        QCOMPARE(ir->ValueText(tsr2::IR_GreatCircleDistance), QStringLiteral("N/A"));
        w.Workspace().AddWaypoint(20, -30);
        // A new passage with only one waypoint still has nothing to report.
        QCOMPARE(ir->ValueText(tsr2::IR_GreatCircleDistance), QStringLiteral("N/A"));
        prompts_->answers = {Answer::No};
        // No discards the unsaved new passage, and the report shows the remaining passage again.
        w.Command("miClosePassage")->trigger();
        QCOMPARE(w.Workspace().PassageCount(), 1);
        QVERIFY(ir->ValueText(tsr2::IR_GreatCircleDistance).endsWith(" NM"));

        // Closing the passage leaves nothing to report, once the one-off refresh has run.
        prompts_->answers = {Answer::No};
        w.Command("miClosePassage")->trigger();
        // QTRY waits for the one-off refresh, after which every value is N/A and its timer has
        // stopped.
        QTRY_COMPARE(ir->ValueText(tsr2::IR_GreatCircleDistance), QStringLiteral("N/A"));
        QVERIFY(!w.NPTimer().isActive());
        w.Command("tbInstantReport")->setChecked(false);
    }
};

// Creates the application object the widgets need and runs every slot above; the moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(WindowTest)
#include "test_window.moc"
