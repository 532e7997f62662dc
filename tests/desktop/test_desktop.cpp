// Dropped files, the window title and tab marks, chart palettes.
#include "app/DropHandler.h"
#include "app/FileCommands.h"
#include "app/MainWindow.h"
#include "app/MapModes.h"
#include "app/MapView.h"
#include "app/PassageDocumentMarks.h"
#include "app/PassageTabs.h"
#include "app/UiPrompts.h"
#include "app/core/Folders.h"
#include "app/core/Settings.h"
#include "dialogs/ChartPalettes.h"
#include "dialogs/ColourPreferencesPage.h"
#include "dialogs/PreferencesDialog.h"
#include "dialogs/ProfilePreferenceCommands.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "passage/VesselProfile.h"
#include "tests/interchange/Fixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace tsr2::app;

class DesktopTest : public QObject {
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
        QCoreApplication::processEvents();
        prompts_->Clear();
        return *w_;
    }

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
        const QPoint at(target.width() / 2, target.height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &drop);
        QCoreApplication::processEvents();  // the files are handled once the drag is over
        return drop.isAccepted();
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
        w_.reset();
        prompts_.reset();
        tsr2::SetSettingsFile("");
        dir_.reset();
    }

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
        MainWindow& w = Window();
        tsr2::PassageWorkspace& ws = w.Workspace();
        const int before = ws.PassageCount();
        const QString alpha = MakePassageFile("Alpha.TR2", 10), bravo = MakePassageFile("Bravo.tr2", 20);
        WriteBytes(Path("ROUTE.WPT"), tsr2::test::WptFile("Bay run", 3'000'000'000u,
                                                          {{"START", 0.5f, -1.0f, 86400}, {"END", -0.25f, 3.0f, 0}}));

        QVERIFY(Drop(w, {alpha, bravo}));
        QCOMPARE(ws.PassageCount(), before + 2);
        QCOMPARE(QString::fromStdString(ws.Passage(before)->FileName), alpha);
        QCOMPARE(QString::fromStdString(ws.Passage(before + 1)->FileName), bravo);
        QCOMPARE(ws.ActiveIndex(), before + 1);

        QVERIFY(Drop(w, {Path("ROUTE.WPT")}));
        QCOMPARE(ws.PassageCount(), before + 3);
        QCOMPARE(ws.Active()->Description, std::string("Bay run"));
        QCOMPARE(ws.Active()->Waypoints.size(), std::size_t(2));

        // A vessel profile: loaded into the active passage, which is then unsaved.
        tsr2::VesselProfile vp;
        tsr2::SetDefaultVesselProfile(vp);
        std::string error;
        QVERIFY(tsr2::WriteVesselProfileFile(Path("Boat.VP").toStdString(), vp, error));
        QVERIFY(Drop(w, {Path("Boat.VP")}));
        QVERIFY2(prompts_->shown.empty(), qPrintable(prompts_->Texts().join('|')));
        QCOMPARE(QString::fromStdString(ws.Active()->Profile.FileName), Path("Boat.VP"));
        QVERIFY(!ws.Active()->Saved);

        // A file that is no profile gets a message naming it, as in the profile window.
        WriteBytes(Path("Bad.VP"), "not a profile");
        prompts_->Clear();
        QVERIFY(Drop(w, {Path("Bad.VP")}));
        QVERIFY(!prompts_->shown.empty());

        // No GPX reader and no reader at all: the drag is refused, nothing opens.
        WriteBytes(Path("track.gpx"), "<gpx/>");
        WriteBytes(Path("notes.txt"), "x");
        const int count = ws.PassageCount();
        QVERIFY(!Drop(w, {Path("track.gpx"), Path("notes.txt")}));
        QCOMPARE(ws.PassageCount(), count);
        // A mixed drop takes what it can.
        QVERIFY(Drop(w, {Path("notes.txt"), MakePassageFile("Charlie.TR2", 30)}));
        QCOMPARE(ws.PassageCount(), count + 1);
    }

    void titleAndTabsMarkUnsavedWork()
    {
        MainWindow& w = Window();
        tsr2::PassageWorkspace& ws = w.Workspace();
        ws.CloseAll();
        QCoreApplication::processEvents();
        QCOMPARE(w.windowTitle(), QStringLiteral("Tessaroute 2"));
        QVERIFY(!w.isWindowModified());

        QVERIFY(w.Files().OpenFile(MakePassageFile("Alpha.TR2", 10)));
        QCoreApplication::processEvents();
        QCOMPARE(w.windowTitle(), QStringLiteral("Alpha[*] - Tessaroute 2"));
        QVERIFY(!w.isWindowModified());
        auto mark = [&](int i) {
            auto* l = qobject_cast<QLabel*>(w.Tabs()->tabButton(i, QTabBar::LeftSide));
            return l ? l->text() : QStringLiteral("(none)");
        };
        QCOMPARE(mark(0), QString());
        QVERIFY(w.Tabs()->tabsClosable());

        ws.AddWaypoint(5, 5);
        QCoreApplication::processEvents();
        QVERIFY(w.isWindowModified());
        QCOMPARE(mark(0), QString::fromUtf8(PassageDocumentMarks::kModifiedMark));

        ws.NewPassage();
        QCoreApplication::processEvents();
        QCOMPARE(w.windowTitle(), QStringLiteral("Untitled[*] - Tessaroute 2"));
        QCOMPARE(mark(0), QString::fromUtf8(PassageDocumentMarks::kModifiedMark));
        QCOMPARE(mark(1), ws.Active()->Saved ? QString() : QString::fromUtf8(PassageDocumentMarks::kModifiedMark));
        // The tab captions stay the file names.
        QCOMPARE(w.Tabs()->Captions(), (QStringList{"Alpha", "Untitled"}));

        // A tab's close button closes that passage (asking about unsaved work first).
        prompts_->answers.push_back(tsr2::Answer::No);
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
        QCOMPARE(dialog.PaletteChooser()->current(), QStringLiteral("Classic"));
        std::array<int, tsr2::ColorCount> previewed{};
        bool halo = !p.labelHalo;
        dialog.PaletteChooser()->preview = [&](const std::array<int, tsr2::ColorCount>& c, bool h) {
            previewed = c;
            halo = h;
        };
        dialog.PaletteChooser()->choose(palette);
        QCOMPARE(previewed, p.colours);
        QCOMPARE(halo, p.labelHalo);
        QVERIFY(dialog.Apply(record));
        QCOMPARE(record.Colors, p.colours);
        for (int i = 0; i < tsr2::ColorCount; ++i)
            QCOMPARE(tsr2::ReadInteger(tsr2::ColorValueName(i), -1), p.colours[std::size_t(i)]);
        QCOMPARE(QString::fromStdString(tsr2::ReadString(kChartPaletteSetting, "")), p.name);
        QCOMPARE(tsr2::ReadBool(tsr2::kMapLabelHaloSetting, !p.labelHalo), p.labelHalo);
        QCOMPARE(tsr2::MapColours::FromSettings(record).labelHalo, p.labelHalo);

        // Next time the dialog shows the palette; one colour changed on top is kept.
        PreferencesDialog again(*prompts_);
        again.Load(record);
        QCOMPARE(again.PaletteChooser()->current(), p.name);
        prompts_->colorResults.push_back(QColor(1, 2, 3));
        QVERIFY(again.ColourPage()->Swatch(tsr2::LandColor)->Choose());
        QVERIFY(again.Apply(record));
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
        w.Editors().runDialog = [&](QDialog& d) {
            auto* prefs = qobject_cast<PreferencesDialog*>(&d);
            if (!prefs) return int(QDialog::Rejected);
            prefs->PaletteChooser()->choose(QStringLiteral("night"));
            during = map->surfaceColour();
            return int(QDialog::Rejected);
        };
        QVERIFY(!w.Editors().Preferences());
        QCOMPARE(during, ColourFromValue(night.colours[tsr2::WaterColor]));
        QCOMPARE(map->surfaceColour(), before);
    }
};

QTEST_MAIN(DesktopTest)
#include "test_desktop.moc"
