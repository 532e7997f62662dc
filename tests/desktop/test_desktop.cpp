// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Dropped files, the window title and tab marks, chart palettes, map images, undo.
#include "app/DropHandler.h"
#include "app/MapDirectEditing.h"
#include "map/MapNavigation.h"
#include "app/FileCommands.h"
#include "app/MainWindow.h"
#include "map/MapImageExport.h"
#include "map/PassageLayers.h"
#include "app/PassageUndo.h"
#include "map/MapModes.h"
#include "map/MapView.h"
#include "app/PassageDocumentMarks.h"
#include "app/PassageTabs.h"
#include "ui/UiPrompts.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "dialogs/ChartPalettes.h"
#include "dialogs/ColourPreferencesPage.h"
#include "dialogs/PreferencesDialog.h"
#include "dialogs/ProfilePreferenceCommands.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "passage/VesselProfile.h"
#include "tests/interchange/Fixtures.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUndoGroup>
#include <QUndoStack>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QSpinBox>
#include <QWheelEvent>

#include <memory>

using namespace tsr2::app;

// Qt Test fixture for the desktop window and its helpers. The private slots run as separate tests,
// each between init and cleanup, so every test gets its own temporary folder, settings file and
// scripted prompts. Tests that need the main window build it through Window().
class DesktopTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Stands in for the user: it records messages in shown, serves queued answers and colour
    // choices, and is handed to the window and workspaces as a raw pointer, so it must outlive
    // them.
    std::unique_ptr<ScriptedPrompts> prompts_;
    // Owned here so cleanup can destroy the window before the prompts it points at.
    std::unique_ptr<MainWindow> w_;

    // Every file a test writes goes under the per-test temporary folder, so no test sees another's
    // files.
    QString Path(const QString& rel) const { return dir_->filePath(rel); }

    // Builds a fresh window that uses the scripted prompts and replaces any earlier one. The
    // pending events are processed so start-up work finishes first. The prompts are then cleared,
    // so later checks of prompts_->shown count only what the test itself caused.
    MainWindow& Window()
    {
        MainWindow::Options o;
        o.prompts = prompts_.get();
        w_ = std::make_unique<MainWindow>(o);
        w_->StartUp();
        QCoreApplication::processEvents();
        prompts_->Clear();
        return *w_;
    }

    // Writes a two-waypoint passage from its own workspace, apart from any window. With lat 10 the
    // points are (10, -20) and (12, -30). Returns an empty string when the write fails.
    QString MakePassageFile(const QString& name, double lat)
    {
        tsr2::PassageWorkspace ws(prompts_.get());
        tsr2::AttachWorkspace(ws);
        ws.NewPassage();
        ws.AddWaypoint(lat, -20);
        ws.AddWaypoint(lat + 2, -30);
        const QString path = Path(name);
        if (!tsr2::WritePassageFile(ws, path.toStdString())) return {};
        return path;
    }

    // QVERIFY returns from this helper only, so a failed open is reported while the calling test
    // carries on.
    static void WriteBytes(const QString& path, const std::string& bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }

    // Sends drag-enter and drop of `files` to the window; true when the drag was accepted.
    static bool Drop(QWidget& target, const QStringList& files)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& f : files) urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        // Both events are aimed at the centre of the target widget.
        const QPoint at(target.width() / 2, target.height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        // Like a real drag, a refused drag-enter gets no drop event.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &drop);
        QCoreApplication::processEvents();  // the files are handled once the drag is over
        return drop.isAccepted();
    }

private slots:
    // Runs before each test. HOME and the XDG folders point into the temporary folder so settings
    // and data never reach the user's own, and the settings file and AppDataPath are set before
    // any window or dialog reads them. dir_ must exist first because Path depends on it.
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

    // The order matters: the window goes before the prompts it holds a pointer to, and the
    // settings file is detached before its folder is deleted.
    void cleanup()
    {
        w_.reset();
        prompts_.reset();
        tsr2::SetSettingsFile("");
        dir_.reset();
    }

    // The rows show that the kind depends only on the extension after the last dot, in any letter
    // case and regardless of folders. A bare "TR2" with no dot is Other.
    void fileKindsByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("tr2") << "a/Route.TR2" << int(DroppedFileKind::Passage);
        QTest::newRow("psg lower case") << "old.psg" << int(DroppedFileKind::Passage);
        QTest::newRow("profile") << "Boat.Vp" << int(DroppedFileKind::Profile);
        QTest::newRow("maxsea") << "ROUTE.WPT" << int(DroppedFileKind::MaxSea);
        QTest::newRow("gpx") << "track.gpx" << int(DroppedFileKind::Gpx);
        QTest::newRow("other") << "notes.txt" << int(DroppedFileKind::Other);
        QTest::newRow("no extension") << "TR2" << int(DroppedFileKind::Other);
    }
    // The kind travels as int because the data column is declared as int.
    void fileKindsByExtension()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QCOMPARE(int(KindOfDroppedFile(name)), kind);
    }

    // Passages open as tabs, MaxSea files import as new passages, a profile goes into the
    // active passage; files nobody reads are refused at the drag.
    void droppedFilesOpenTheRightWay()
    {
        // Start-up may already have opened passages, so every count below is taken relative to
        // before.
        MainWindow& w = Window();
        tsr2::PassageWorkspace& ws = w.Workspace();
        const int before = ws.PassageCount();
        const QString alpha = MakePassageFile("Alpha.TR2", 10), bravo = MakePassageFile("Bravo.tr2", 20);
        // A MaxSea fixture with the description "Bay run" and two named points.
        WriteBytes(Path("ROUTE.WPT"), tsr2::test::WptFile("Bay run", 3'000'000'000u,
                                                          {{"START", 0.5f, -1.0f, 86400}, {"END", -0.25f, 3.0f, 0}}));

        // Both files open in drop order, and the last one opened becomes the active passage.
        QVERIFY(Drop(w, {alpha, bravo}));
        QCOMPARE(ws.PassageCount(), before + 2);
        QCOMPARE(QString::fromStdString(ws.Passage(before)->FileName), alpha);
        QCOMPARE(QString::fromStdString(ws.Passage(before + 1)->FileName), bravo);
        QCOMPARE(ws.ActiveIndex(), before + 1);

        // An import adds a passage whose description and waypoints come from the WPT file.
        QVERIFY(Drop(w, {Path("ROUTE.WPT")}));
        QCOMPARE(ws.PassageCount(), before + 3);
        QCOMPARE(ws.Active()->Description, std::string("Bay run"));
        QCOMPARE(ws.Active()->Waypoints.size(), std::size_t(2));

        // A vessel profile: loaded into the active passage, which is then unsaved.
        tsr2::VesselProfile vp;
        // A valid profile file is built from the defaults, so the drop must succeed without any
        // message.
        tsr2::SetDefaultVesselProfile(vp);
        std::string error;
        QVERIFY(tsr2::WriteVesselProfileFile(Path("Boat.VP").toStdString(), vp, error));
        QVERIFY(Drop(w, {Path("Boat.VP")}));
        // On failure, the texts of any messages shown are printed.
        QVERIFY2(prompts_->shown.empty(), qPrintable(prompts_->Texts().join('|')));
        QCOMPARE(QString::fromStdString(ws.Active()->Profile.FileName), Path("Boat.VP"));
        QVERIFY(!ws.Active()->Saved);

        // A file that is no profile gets a message naming it, as in the profile window.
        WriteBytes(Path("Bad.VP"), "not a profile");
        // Cleared so that only messages from this drop are counted.
        prompts_->Clear();
        QVERIFY(Drop(w, {Path("Bad.VP")}));
        QVERIFY(!prompts_->shown.empty());

        // A file nothing reads: the drag is refused, nothing opens.
        WriteBytes(Path("notes.txt"), "x");
        const int count = ws.PassageCount();
        // Drop returns false here because the drag-enter was refused.
        QVERIFY(!Drop(w, {Path("notes.txt")}));
        QCOMPARE(ws.PassageCount(), count);
        // A GPX route comes in as a new passage; a GPX file without points gives a message.
        WriteBytes(Path("route.gpx"),
                   "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                   "<rte><rtept lat=\"28.1\" lon=\"-15.4\"/><rtept lat=\"14.1\" lon=\"-60.9\"/></rte></gpx>");
        prompts_->Clear();
        QVERIFY(Drop(w, {Path("route.gpx")}));
        QCOMPARE(ws.PassageCount(), count + 1);
        QCOMPARE(ws.Active()->Waypoints.size(), std::size_t(2));
        WriteBytes(Path("track.gpx"), "<gpx/>");
        prompts_->Clear();
        // The drop result is not checked. What matters is that no passage is added and that a
        // message appears.
        Drop(w, {Path("track.gpx")});
        QCOMPARE(ws.PassageCount(), count + 1);
        QVERIFY(!prompts_->shown.empty());
        // A mixed drop takes what it can.
        QVERIFY(Drop(w, {Path("notes.txt"), MakePassageFile("Charlie.TR2", 30)}));
        QCOMPARE(ws.PassageCount(), count + 2);
    }

    void titleAndTabsMarkUnsavedWork()
    {
        MainWindow& w = Window();
        tsr2::PassageWorkspace& ws = w.Workspace();
        // CloseAll leaves no passage open, and processing events lets the title catch up.
        ws.CloseAll();
        QCoreApplication::processEvents();
        QCOMPARE(w.windowTitle(), QStringLiteral("Tessaroute 2"));
        QVERIFY(!w.isWindowModified());

        QVERIFY(w.Files().OpenFile(MakePassageFile("Alpha.TR2", 10)));
        QCoreApplication::processEvents();
        // Qt shows the "[*]" placeholder only while windowModified is true, so a freshly opened
        // file shows just "Alpha".
        QCOMPARE(w.windowTitle(), QStringLiteral("Alpha[*] - Tessaroute 2"));
        QVERIFY(!w.isWindowModified());
        // Reads the label placed on a tab's left side. "(none)" tells a missing label apart from
        // an empty one.
        auto mark = [&](int i) {
            auto* l = qobject_cast<QLabel*>(w.Tabs()->tabButton(i, QTabBar::LeftSide));
            return l ? l->text() : QStringLiteral("(none)");
        };
        QCOMPARE(mark(0), QString());
        QVERIFY(w.Tabs()->tabsClosable());

        ws.AddWaypoint(5, 5);
        QCoreApplication::processEvents();
        QVERIFY(w.isWindowModified());
        // A change to the open passage sets both the window's modified flag and the tab mark.
        QCOMPARE(mark(0), QString::fromUtf8(PassageDocumentMarks::kModifiedMark));

        ws.NewPassage();
        QCoreApplication::processEvents();
        QCOMPARE(w.windowTitle(), QStringLiteral("Untitled[*] - Tessaroute 2"));
        QCOMPARE(mark(0), QString::fromUtf8(PassageDocumentMarks::kModifiedMark));
        // Whether a new passage counts as saved is up to the workspace, so the expected mark
        // follows its Saved flag.
        QCOMPARE(mark(1), ws.Active()->Saved ? QString() : QString::fromUtf8(PassageDocumentMarks::kModifiedMark));
        // The tab captions stay the file names.
        QCOMPARE(w.Tabs()->Captions(), (QStringList{"Alpha", "Untitled"}));

        // A tab's close button closes that passage (asking about unsaved work first).
        prompts_->answers.push_back(tsr2::Answer::No);
        // Emitting the signal directly acts as a click on the tab's close button.
        emit w.Tabs()->tabCloseRequested(0);
        QCoreApplication::processEvents();
        QCOMPARE(ws.PassageCount(), 1);
        QCOMPARE(w.Tabs()->Captions(), QStringList{"Untitled"});
    }

    // Each palette writes the 13 colour values it names (and its label style); a single
    // colour chosen afterwards still counts.
    void palettesSetTheColourSettings_data()
    {
        QTest::addColumn<QString>("palette");
        // One data row per palette, named after the palette.
        for (const ChartPalette& p : ChartPalettes()) QTest::newRow(qPrintable(p.name)) << p.name;
    }
    void palettesSetTheColourSettings()
    {
        QFETCH(QString, palette);
        const ChartPalette& p = ChartPaletteNamed(palette);
        tsr2::SettingsRecord record;
        tsr2::LoadSettings(record);
        PreferencesDialog dialog(*prompts_);
        dialog.Load(record);
        // Settings in a fresh folder start on the Classic palette.
        QCOMPARE(dialog.PaletteChooser()->current(), QStringLiteral("Classic"));
        std::array<int, tsr2::ColorCount> previewed{};
        // Starts opposite to the palette's halo, so only a call to the preview hook can make the
        // later check pass.
        bool halo = !p.labelHalo;
        // Catches what the chooser previews before anything is applied.
        dialog.PaletteChooser()->preview = [&](const std::array<int, tsr2::ColorCount>& c, bool h) {
            previewed = c;
            halo = h;
        };
        dialog.PaletteChooser()->choose(palette);
        QCOMPARE(previewed, p.colours);
        QCOMPARE(halo, p.labelHalo);
        QVERIFY(dialog.Apply(record));
        QCOMPARE(record.Colors, p.colours);
        // Each colour is stored under its own key. The default of -1 makes a missing key fail the
        // comparison.
        for (int i = 0; i < tsr2::ColorCount; ++i)
            QCOMPARE(tsr2::ReadInteger(tsr2::ColorValueName(i), -1), p.colours[std::size_t(i)]);
        QCOMPARE(QString::fromStdString(tsr2::ReadString(kChartPaletteSetting, "")), p.name);
        // As with the colours, the default is the opposite value, so a missing key cannot pass.
        QCOMPARE(tsr2::ReadBool(tsr2::kMapLabelHaloSetting, !p.labelHalo), p.labelHalo);
        QCOMPARE(tsr2::MapColours::FromSettings(record).labelHalo, p.labelHalo);

        // Next time the dialog shows the palette; one colour changed on top is kept.
        PreferencesDialog again(*prompts_);
        again.Load(record);
        QCOMPARE(again.PaletteChooser()->current(), p.name);
        // The queued colour answers the swatch's colour dialog, so Choose succeeds with RGB (1, 2,
        // 3).
        prompts_->colorResults.push_back(QColor(1, 2, 3));
        QVERIFY(again.ColourPage()->Swatch(tsr2::LandColor)->Choose());
        QVERIFY(again.Apply(record));
        // The changed land colour is stored, while water keeps the palette's value. A single
        // change sits on top of the palette instead of replacing it.
        QCOMPARE(tsr2::ReadInteger(tsr2::ColorValueName(tsr2::LandColor), -1), tsr2::RGBColor(1, 2, 3));
        QCOMPARE(tsr2::ReadInteger(tsr2::ColorValueName(tsr2::WaterColor), -1), p.colours[tsr2::WaterColor]);
    }

    // Choosing a palette repaints the map at once; Cancel restores the colours in force.
    void paletteShowsOnTheMapAtOnce()
    {
        MainWindow& w = Window();
        auto* map = qobject_cast<tsr2::MapView*>(w.MapArea());
        QVERIFY(map);
        const QColor before = map->surfaceColour();
        const ChartPalette& night = ChartPaletteNamed(QStringLiteral("Night"));
        QColor during;
        // Replaces the dialog's modal run. The palette is chosen as "night" although its name is
        // "Night", so the lookup must ignore letter case.
        w.Editors().runDialog = [&](QDialog& d) {
            auto* prefs = qobject_cast<PreferencesDialog*>(&d);
            if (!prefs) return int(QDialog::Rejected);
            prefs->PaletteChooser()->choose(QStringLiteral("night"));
            // Taken while the dialog is still open, which shows that the map repaints before any
            // OK.
            during = map->surfaceColour();
            return int(QDialog::Rejected);
        };
        // Preferences returns false because the dialog is rejected.
        QVERIFY(!w.Editors().Preferences());
        // The map's surface is drawn in the palette's water colour.
        QCOMPARE(during, ColourFromValue(night.colours[tsr2::WaterColor]));
        QCOMPARE(map->surfaceColour(), before);
    }

    // Every format by its extension, at the map's size and at another; the map keeps its own.
    void mapImagesInEveryFormat()
    {
        MainWindow& w = Window();
        // Shown at a fixed size so the map has real pixel dimensions to export at.
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* map = qobject_cast<tsr2::MapView*>(w.MapArea());
        // The size and scale are kept to prove that exporting at another size leaves the view as
        // it was.
        const QSize own = map->size();
        const double ppd = map->pixelsPerDegree();
        struct Case { const char* name; const char* readAs; QSize size; };
        // An invalid (default) size means the map's own size. An unknown extension such as .name
        // is written as BMP, and the upper-case JPG is still JPEG.
        const Case cases[] = {{"map.png", "PNG", {}}, {"map.JPG", "JPEG", {}}, {"map.bmp", "BMP", {}},
                              {"big.png", "PNG", {1200, 800}}, {"other.name", "BMP", {}}};
        for (const Case& c : cases) {
            QString error;
            QVERIFY2(w.SaveMapImage(Path(c.name), &error, c.size), qPrintable(error));
            // The image is read back with an explicit format, so the test checks the file's real
            // encoding and not just its name.
            QImage img(Path(c.name), c.readAs);
            QVERIFY2(!img.isNull(), c.name);
            QCOMPARE(img.size(), c.size.isValid() ? c.size : own);
        }
        QCOMPARE(map->size(), own);
        QCOMPARE(map->pixelsPerDegree(), ppd);

        QString error;
        QVERIFY2(w.SaveMapImage(Path("map.svg"), &error), qPrintable(error));
        QByteArray svg;
        {
            QFile f(Path("map.svg"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            svg = f.readAll();
        }
        QVERIFY(svg.contains("<svg"));
        // xmllint is optional. With --noout it prints nothing and exits non-zero when the SVG is
        // not well-formed XML.
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        if (xmllint.isEmpty()) {
            qWarning("xmllint not found: the SVG is not checked by an outside reader");
        } else {
            QProcess p;
            p.start(xmllint, {QStringLiteral("--noout"), Path("map.svg")});
            QVERIFY(p.waitForFinished(30000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        }
        // A failed write keeps the earlier file.
        const QByteArray before = [&] { QFile f(Path("map.png")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        // The target folder does not exist, so the save fails and fills in the error text. The
        // earlier map.png must stay byte for byte the same.
        QVERIFY(!w.SaveMapImage(Path("missing/map.png"), &error));
        QVERIFY(!error.isEmpty());
        QFile again(Path("map.png"));
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), before);
        w.hide();
    }

    // Each kind of change: undo gives the saved file byte for byte and the saved mark back,
    // redo the changed file; a drag of one waypoint is one step.
    void undoRestoresEveryKindOfChange_data()
    {
        QTest::addColumn<int>("kind");
        const char* names[] = {"add", "insert", "move (drag)", "delete", "reverse", "replace records", "profile"};
        // Row i picks the branch with the same number in the switch below.
        for (int i = 0; i < 7; ++i) QTest::newRow(names[i]) << i;
    }
    void undoRestoresEveryKindOfChange()
    {
        QFETCH(int, kind);
        // A bare workspace with an undo manager and no window, so only the undo logic is tested.
        tsr2::PassageWorkspace ws(prompts_.get());
        PassageUndo undo(ws);
        const QString file = MakePassageFile(QStringLiteral("Undo.TR2"), 10);
        QVERIFY(tsr2::OpenPassageFile(ws, file.toStdString()));
        tsr2::PassageData& p = *ws.Active();
        // The file holds two waypoints. A third is added and saved, which makes this three-point
        // state the clean one.
        QVERIFY(ws.AddWaypoint(14, -40));  // three waypoints, then saved
        QVERIFY(tsr2::WritePassageFile(ws, file.toStdString()));
        QVERIFY(p.Saved);
        QUndoStack* stack = undo.group()->activeStack();
        QVERIFY(stack && stack == undo.stackOf(&p));
        QVERIFY(stack->isClean());

        // Writes the passage as it is now to a new TR2 file and returns the bytes, so states at
        // different moments can be compared exactly.
        auto bytes = [&](const char* name) {
            std::string error;
            const QString path = Path(QString::fromLatin1(name));
            if (!tsr2::WriteTR2File(path.toStdString(), p, error)) return QByteArray("write failed");
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray saved = bytes("a.TR2");
        const tsr2::VesselProfile savedProfile = p.Profile;
        // Each kind of change must add exactly one step above this count.
        const int start = stack->count();
        switch (kind) {
        case 0: QVERIFY(ws.AddWaypoint(20, -50)); break;
        // Inserts a point at index 2, between the existing points.
        case 1: QVERIFY(ws.InsertWaypoint(11, -25, 2)); break;
        case 2:
            // Five moves of waypoint 1, to (12.1, -30.1) and on up to (12.5, -30.5). Without an
            // ending gesture they must merge into a single step.
            for (int i = 1; i <= 5; ++i) QVERIFY(ws.MoveWaypoint(1, 12 + i * 0.1, -30 - i * 0.1));
            break;
        case 3: QVERIFY(ws.DeleteWaypoint(2)); break;
        case 4:
            // Answers the question ReversePassage asks.
            prompts_->answers.push_back(tsr2::Answer::Yes);
            QVERIFY(ws.ReversePassage());
            break;
        case 5: {
            // Drops the last record and edits the first one's notes, then swaps the whole list in
            // one call.
            auto records = p.Waypoints;
            records.pop_back();
            records.front().Notes = "edited";
            ws.ReplaceRecords(p, records);
            break;
        }
        case 6:
            // The profile is changed in place, and the change is then reported so the undo manager
            // records it.
            p.Profile.CruisingSpeed += 1.5f;
            p.Profile.VesselName = "Changed";
            ws.PassageEdited(p, tsr2::PassageChange::ProfileChanged);
            break;
        }
        const QByteArray changed = bytes("b.TR2");
        const tsr2::VesselProfile changedProfile = p.Profile;
        // The file names the profile; its contents live in the .VP file.
        QVERIFY(kind == 6 ? !(changedProfile == savedProfile) : changed != saved);
        QVERIFY(!p.Saved);
        // Exactly one new step for any kind, including the five-move drag.
        QCOMPARE(stack->count(), start + 1);
        QVERIFY(stack->canUndo());

        stack->undo();
        QCOMPARE(bytes("c.TR2"), saved);
        QVERIFY(p.Profile == savedProfile);
        QVERIFY(p.Saved);  // back to the state in the file
        stack->redo();
        QCOMPARE(bytes("d.TR2"), changed);
        QVERIFY(p.Profile == changedProfile);
        QVERIFY(!p.Saved);
        // Saved again: the new state is the clean one.
        QVERIFY(tsr2::WritePassageFile(ws, file.toStdString()));
        // Saving moves the clean index to the redone state.
        QVERIFY(stack->isClean());
        // Undoing from the new clean state leaves the passage unsaved, even though its bytes match
        // the earlier file.
        stack->undo();
        QVERIFY(!p.Saved);
        QCOMPARE(bytes("e.TR2"), saved);
    }

    // One stack per passage; the group follows the active passage; a new, never saved
    // passage is not marked saved by undoing everything.
    void undoStacksFollowTheActivePassage()
    {
        tsr2::PassageWorkspace ws(prompts_.get());
        PassageUndo undo(ws);
        // Passage a gets two additions, so its stack holds two steps.
        tsr2::PassageData& a = ws.NewPassage();
        ws.AddWaypoint(1, 1);
        ws.AddWaypoint(2, 2);
        tsr2::PassageData& b = ws.NewPassage();
        ws.AddWaypoint(5, 5);
        // The group's active stack follows whichever passage is active, here the newest one.
        QCOMPARE(undo.group()->activeStack(), undo.stackOf(&b));
        QCOMPARE(undo.stackOf(&a)->count(), 2);
        QCOMPARE(undo.stackOf(&b)->count(), 1);
        ws.ActivatePassage(0);
        QCOMPARE(undo.group()->activeStack(), undo.stackOf(&a));
        QVERIFY(undo.group()->undoText().contains(QStringLiteral("Add Waypoint")));
        // Both undos go to a's stack only. b keeps its waypoint.
        undo.group()->undo();
        undo.group()->undo();
        QVERIFY(a.Waypoints.empty());
        // The bottom of the stack is not a saved state for a passage that was never written.
        QVERIFY(!a.Saved);
        QCOMPARE(b.Waypoints.size(), std::size_t(1));
        // Two drags of the same waypoint are two steps.
        undo.group()->redo();
        undo.group()->redo();
        // These two moves merge into one step. endGesture closes it, so the third move starts a
        // new one: 2 additions + 2 moves = 4.
        ws.MoveWaypoint(0, 1.5, 1.5);
        ws.MoveWaypoint(0, 1.6, 1.6);
        undo.endGesture();
        ws.MoveWaypoint(0, 1.7, 1.7);
        QCOMPARE(undo.stackOf(&a)->count(), 4);
        // The address is kept because b is gone after the close, and stackOf must then return null
        // for it.
        const tsr2::PassageData* closing = &b;
        ws.ClosePassage(1);
        QCOMPARE(ws.PassageCount(), 1);
        QVERIFY(!undo.stackOf(closing));
    }

    // Delete deletes the selected waypoint of the passage in view; Edit > Undo brings it
    // back and the window's modified mark with it.
    void deleteKeyAndUndoInTheWindow()
    {
        MainWindow& w = Window();
        tsr2::PassageWorkspace& ws = w.Workspace();
        QVERIFY(w.Files().OpenFile(MakePassageFile("Keys.TR2", 10)));
        QCoreApplication::processEvents();
        auto* map = qobject_cast<tsr2::MapView*>(w.MapArea());
        QVERIFY(!w.isWindowModified());
        // Delete with nothing selected changes nothing and shows no message.
        QKeyEvent nothing(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(map, &nothing);  // nothing selected: nothing happens
        QCOMPARE(ws.Active()->Waypoints.size(), std::size_t(2));
        QVERIFY(prompts_->shown.empty());

        // The active passage's layer carries one map point per waypoint.
        tsr2::MapLayer* layer = w.Modes()->passageLayers()->activeLayer();
        QVERIFY(layer && layer->pointCount() == 2);
        // Selects point 1, the second waypoint.
        map->select({layer, 1});
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(map, &del);
        // The deletion is immediate. The modified mark follows once events are processed.
        QCOMPARE(ws.Active()->Waypoints.size(), std::size_t(1));
        QCoreApplication::processEvents();
        QVERIFY(w.isWindowModified());

        // Commands are looked up by their object names.
        QAction* undo = w.Command("miUndo");
        QVERIFY(undo && undo->isEnabled());
        QCOMPARE(undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(w.Command("miRedo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
        undo->trigger();
        QCOMPARE(ws.Active()->Waypoints.size(), std::size_t(2));
        QCoreApplication::processEvents();
        // Undoing back to the saved state clears both Saved and the window's modified mark.
        QVERIFY(!w.isWindowModified());
        QVERIFY(ws.Active()->Saved);
        w.Command("miRedo")->trigger();
        QCOMPARE(ws.Active()->Waypoints.size(), std::size_t(1));
    }

    // In the window: the arrow keys pan, the status bar tells what the mouse will do,
    // Escape first puts a dragged waypoint back, and a new wheel step applies at OK.
    void directEditingInTheWindow()
    {
        MainWindow& w = Window();
        tsr2::PassageWorkspace& ws = w.Workspace();
        QVERIFY(w.Files().OpenFile(MakePassageFile("Direct.TR2", 10)));
        QCoreApplication::processEvents();
        auto* map = qobject_cast<tsr2::MapView*>(w.MapArea());
        QVERIFY(map && w.DirectEditing());

        const double lon0 = map->centreLongitude();
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(map, &left);
        // Left pans west. The longitude shift is proportional to the altitude, and WrapLongitude
        // keeps the difference valid across the antimeridian.
        QVERIFY(std::abs(tsr2::WrapLongitude(map->centreLongitude() - lon0) +
                         map->altitudeValue() / 1736556.0 * 20.0) < 1e-9);

        // The status-bar hint is found by its object name.
        auto* hint = w.findChild<QLabel*>(QStringLiteral("StatusHint"));
        QVERIFY(hint);
        const tsr2::PassagePoint& wp = ws.Active()->Waypoints[1];
        QPointF at;
        // Gives the pixel where waypoint 1 is drawn, and fails if it is off screen.
        QVERIFY(map->positionToPixel(wp.Lat, wp.Lon, &at));
        const QPoint from = at.toPoint(), to = from + QPoint(30, 20);
        QMouseEvent hover(QEvent::MouseMove, QPointF(from), map->mapToGlobal(QPointF(from)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(map, &hover);
        // The hint numbers waypoints from 1, so index 1 reads as waypoint 2.
        QCOMPARE(hint->text(), QStringLiteral("Drag to move waypoint 2"));

        const double lat = wp.Lat, lon = wp.Lon;
        QTest::mousePress(map, Qt::LeftButton, {}, from);
        QMouseEvent drag(QEvent::MouseMove, QPointF(to), map->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        // A move with the left button held drags the waypoint, and the passage changes while the
        // drag is still going on.
        QApplication::sendEvent(map, &drag);
        QVERIFY(ws.Active()->Waypoints[1].Lat != lat);
        QCoreApplication::processEvents();
        QVERIFY(w.isWindowModified());
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape during the drag puts the waypoint back, so the later release commits nothing.
        QApplication::sendEvent(map, &esc);
        QTest::mouseRelease(map, Qt::LeftButton, {}, to);
        QCOMPARE(ws.Active()->Waypoints[1].Lat, lat);
        QCOMPARE(ws.Active()->Waypoints[1].Lon, lon);
        QCoreApplication::processEvents();
        QVERIFY(!w.isWindowModified());
        // An abandoned drag leaves no undo step and no modified mark.
        QVERIFY(!w.Command("miUndo")->isEnabled());

        // Sets the wheel zoom step to 40 and accepts, which stores it at once.
        w.Editors().runDialog = [](QDialog& d) {
            auto* prefs = qobject_cast<PreferencesDialog*>(&d);
            if (!prefs) return int(QDialog::Rejected);
            prefs->WheelZoomStep()->setValue(40);
            return int(QDialog::Accepted);
        };
        QVERIFY(w.Editors().Preferences());
        QCOMPARE(tsr2::ReadInteger(tsr2::kWheelZoomStepSetting, 0), 40);
        const double ppd = map->pixelsPerDegree();
        const QPointF middle(map->width() / 2.0, map->height() / 2.0);
        // An angle delta of 120 is one forward notch of a standard wheel.
        QWheelEvent wheel(middle, map->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(map, &wheel);
        // One notch at step 40 is expected to raise pixels per degree by 1/0.6, that is, to divide
        // by 1 - 40/100.
        QVERIFY(std::abs(map->pixelsPerDegree() / ppd - 1 / 0.6) < 1e-6);
    }

    // The command line writes the same formats, by extension or --format.
    void mapImageCommandFormats()
    {
        struct Case { const char* out; const char* format; const char* readAs; };
        // JPEG and SVG are chosen by extension. The .img file needs --format png, and a null
        // readAs marks the SVG case, which is checked as text.
        const Case cases[] = {{"c.jpg", "", "JPEG"}, {"c.svg", "", nullptr}, {"c.img", "png", "PNG"}};
        for (const Case& c : cases) {
            QStringList args{QStringLiteral("map-image"), Path(c.out), QStringLiteral("--size"), QStringLiteral("300x200")};
            if (*c.format) args << QStringLiteral("--format") << QString::fromLatin1(c.format);
            QProcess p;
            // Runs the application binary named by TSR2_BINARY in its command-line map-image mode.
            p.start(QString::fromUtf8(TSR2_BINARY), args);
            QVERIFY(p.waitForFinished(120000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
            if (c.readAs) {
                QImage img(Path(c.out), c.readAs);
                // --size 300x200 gives 300 pixels wide by 200 high.
                QCOMPARE(img.size(), QSize(300, 200));
            } else {
                QFile f(Path(c.out));
                QVERIFY(f.open(QIODevice::ReadOnly));
                QVERIFY(f.readAll().contains("<svg"));
            }
        }
        QProcess bad;
        // An unsupported format must end the process with a non-zero exit code.
        bad.start(QString::fromUtf8(TSR2_BINARY), {QStringLiteral("map-image"), Path("d.png"), QStringLiteral("--format"), QStringLiteral("tiff")});
        QVERIFY(bad.waitForFinished(60000));
        QVERIFY(bad.exitCode() != 0);
    }
};

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(DesktopTest)
#include "test_desktop.moc"
