// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The route exchange commands of the main window with scripted dialogs: GPX and
// KML export (proposed name, folder, extension check, file, remembered folder) and
// the MaxSea import (new passage tab, damaged files leave the workspace alone).
#include "app/ExchangeCommands.h"
#include "app/FileCommands.h"
#include "app/MainWindow.h"
#include "map/MapModes.h"
#include "map/PassageLayers.h"
#include "app/PassageTabs.h"
#include "ui/UiPrompts.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "interchange/GpxKmlExport.h"
#include "interchange/MaxSeaImport.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "tests/interchange/Fixtures.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <numbers>

using namespace tsr2::app;
using tsr2::ExportFormat;
using Kind = ScriptedPrompts::Kind;

// Registers ExportFormat as a Qt metatype so that the data functions below can use it as a QTest
// column type and QFETCH can read it back.
Q_DECLARE_METATYPE(ExportFormat)

namespace {

// Converts a std::string from the workspace, prompts or settings into a QString, so that it can be
// compared with QString literals and paths.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Returns an empty array when the file cannot be opened, so a file that was never written fails
// the content checks instead of stopping the test.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Looks only at the menu's own actions and matches the submenu's objectName, not its visible
// title; returns nullptr when no submenu has that name.
QMenu* SubMenu(QMenu* menu, const QString& name)
{
    for (QAction* a : menu->actions())
        if (a->menu() && a->menu()->objectName() == name) return a->menu();
    return nullptr;
}

}  // namespace

// For each test, init builds a fresh temporary folder, settings file and scripted prompts.
// Window() or WindowWithPassage() builds the window, the test triggers a command, and it then
// checks what the prompts recorded: messages in shown, file dialog requests in dialogs. The
// answers come from queued saveResults and openResults, and an empty queue acts as a cancelled
// dialog.
class ExchangeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScriptedPrompts> prompts_;
    // Kept as a member so that cleanup can destroy the window before the prompts it was given a
    // raw pointer to.
    std::unique_ptr<MainWindow> w_;

    QString Path(const QString& rel) const { return dir_->filePath(rel); }
    // Creates the folder and ignores whether that worked. Returns the path with a trailing slash,
    // the same form in which the remembered export and import folders are compared below.
    QString Folder(const QString& rel) const
    {
        QDir().mkpath(Path(rel));
        return Path(rel) + QLatin1Char('/');
    }

    // Replaces any earlier window. The window is never shown; StartUp is called directly, and the
    // tests then trigger its commands.
    MainWindow& Window()
    {
        MainWindow::Options o;
        o.prompts = prompts_.get();
        w_ = std::make_unique<MainWindow>(o);
        w_->StartUp();
        return *w_;
    }

    // A passage file of two waypoints written by the workspace itself.
    QString MakePassageFile(const QString& name)
    {
        // Uses a separate attached workspace, so the window under test starts with nothing but the
        // file. Returns an empty string if writing fails. The longitude -61.0004 and the latitude
        // 10.12345 appear in the exports below as -61 and 10.123, so the exports round to three
        // decimals and drop trailing zeros.
        tsr2::PassageWorkspace ws(prompts_.get());
        tsr2::AttachWorkspace(ws);
        ws.NewPassage();
        ws.AddWaypoint(12.5, -61.0004);
        ws.AddWaypoint(10.12345, -30);
        const QString path = Path(name);
        if (!tsr2::WritePassageFile(ws, path.toStdString())) return {};
        return path;
    }

    // The window with one passage opened from `name`.
    MainWindow& WindowWithPassage(const QString& name = QStringLiteral("Crossing.tr2"))
    {
        // Clears the prompts after opening, so a test sees only the dialogs and messages of the
        // command it triggers.
        const QString file = MakePassageFile(name);
        MainWindow& w = Window();
        w.Files().OpenFile(file);
        prompts_->Clear();
        return w;
    }

    // Any format other than Gpx maps to the KML command.
    static const char* ExportCommand(ExportFormat f) { return f == ExportFormat::Gpx ? "miExportGPX" : "miExportKML"; }

private slots:
    // Points the home, config, data and documents locations into the temporary folder. The
    // settings file is set before AppDataPath is written, so that value lands in this test's file.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        qputenv("HOME", dir_->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
        qputenv("XDG_DATA_HOME", Path("data").toUtf8());
        qputenv("XDG_DOCUMENTS_DIR", Path("Documents").toUtf8());
        tsr2::SetSettingsFile(Path("TSR.ini").toStdString());
        tsr2::WriteString("AppDataPath", Path("data/").toStdString());
        prompts_ = std::make_unique<ScriptedPrompts>();
    }

    // Destroys the window first, while the prompts it points to still exist, then the prompts,
    // then detaches the settings file before its folder is removed.
    void cleanup()
    {
        w_.reset();
        prompts_.reset();
        tsr2::SetSettingsFile("");
        dir_.reset();
    }

    void menuItemsAreThereAndEnabled()
    {
        MainWindow& w = Window();
        // The File menu is taken to be the first action of the menu bar.
        QMenu* file = w.menuBar()->actions().front()->menu();
        QMenu* exp = SubMenu(file, QStringLiteral("mnuExport"));
        QMenu* imp = SubMenu(file, QStringLiteral("mnuImport"));
        QVERIFY(exp && imp);
        QCOMPARE(exp->title(), QStringLiteral("E&xport Passage As..."));
        QCOMPARE(imp->title(), QStringLiteral("&Import Passage From..."));
        QVERIFY(exp->actions().contains(w.Command("miExportGPX")));
        QVERIFY(exp->actions().contains(w.Command("miExportKML")));
        QVERIFY(imp->actions().contains(w.Command("miImportMaxSea")));
        QCOMPARE(w.Command("miImportMaxSea")->text(), QStringLiteral("MaxSea WPT File"));
        QCOMPARE(w.Command("miExportGPX")->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
        QCOMPARE(w.Command("miExportKML")->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
        for (const char* n : {"miExportGPX", "miExportKML", "miImportMaxSea"}) QVERIFY2(w.Command(n)->isEnabled(), n);
    }

    void dialogFiltersShowBothCases()
    {
        // The filters are written with a lower-case pattern; converted for the dialog, each gets
        // its upper-case twin as well, so files are listed whatever their extension's case.
        QCOMPARE(ToQtFilter(QString::fromLatin1(tsr2::GpxFileFilter)), QStringLiteral("GPX Files (*.gpx *.GPX)"));
        QCOMPARE(ToQtFilter(QString::fromLatin1(tsr2::KmlFileFilter)), QStringLiteral("KML Files (*.kml *.KML)"));
        QCOMPARE(ToQtFilter(QString::fromLatin1(tsr2::MaxSeaFileFilter)),
                 QStringLiteral("MaxSea WPT Files (*.wpt *.WPT)"));
    }

    void exportWithoutPassage_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::newRow("gpx") << ExportFormat::Gpx;
        QTest::newRow("kml") << ExportFormat::Kml;
    }
    // With no passage open, each export shows exactly one information message and opens no file
    // dialog.
    void exportWithoutPassage()
    {
        QFETCH(ExportFormat, format);
        MainWindow& w = Window();
        prompts_->Clear();
        w.Command(ExportCommand(format))->trigger();
        QCOMPARE(prompts_->shown.size(), std::size_t(1));
        QCOMPARE(prompts_->shown[0].kind, Kind::Information);
        QCOMPARE(Q(prompts_->shown[0].text), QStringLiteral("There are no open passages to save."));
        QVERIFY(prompts_->dialogs.empty());
    }

    // The proposed name is the passage file's name, Crossing.tr2, with its extension replaced. The
    // chosen name may differ in case, such as ROUTE.GPX or route.Kml, and is still accepted. The
    // GPX rows check the first or the second waypoint. The KML rows check longitude before
    // latitude with a zero altitude, and the mixed-case row checks both points in order.
    void exportProposesNameWritesAndRemembers_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("chosen");  // below "out/"
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("gpx") << ExportFormat::Gpx << "Crossing.gpx" << "Crossing.gpx" << "GPX Files (*.gpx)|*.GPX"
                             << QByteArray("<rtept lat=\"12.5\" lon=\"-61\">");
        QTest::newRow("gpx upper case") << ExportFormat::Gpx << "Crossing.gpx" << "ROUTE.GPX"
                                        << "GPX Files (*.gpx)|*.GPX" << QByteArray("<rtept lat=\"10.123\" lon=\"-30\">");
        QTest::newRow("kml") << ExportFormat::Kml << "Crossing.kml" << "Crossing.kml" << "KML Files (*.kml)|*.KML"
                             << QByteArray("<coordinates>-61,12.5,0</coordinates>");
        QTest::newRow("kml mixed case") << ExportFormat::Kml << "Crossing.kml" << "route.Kml"
                                        << "KML Files (*.kml)|*.KML" << QByteArray("-61,12.5,0 -30,10.123,0 <");
    }
    void exportProposesNameWritesAndRemembers()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QString, proposed);
        QFETCH(QString, chosen);
        QFETCH(QString, filter);
        QFETCH(QByteArray, expected);
        MainWindow& w = WindowWithPassage();
        const QString start = Folder("exports");
        // Starts from a remembered folder other than the one chosen, so the check at the end shows
        // that the folder remembered is the chosen file's folder.
        tsr2::WriteString("LastExportDirectory", start.toStdString());
        const QString out = Folder("out") + chosen;
        // Queues the path that the scripted save dialog returns.
        prompts_->saveResults.push_back(out.toStdString());
        w.Command(ExportCommand(format))->trigger();

        QCOMPARE(prompts_->dialogs.size(), std::size_t(1));
        const tsr2::FileDialogRequest& d = prompts_->dialogs[0];
        QCOMPARE(Q(d.title), QStringLiteral("Export Passage As..."));
        QCOMPARE(Q(d.defaultExt), format == ExportFormat::Gpx ? QStringLiteral("gpx") : QStringLiteral("kml"));
        QCOMPARE(Q(d.initialDir), start);
        QCOMPARE(Q(d.fileName), proposed);
        QCOMPARE(Q(d.filter), filter);
        QVERIFY(d.overwritePrompt);
        QVERIFY2(prompts_->shown.empty(), qPrintable(prompts_->Texts().join('|')));

        // The remembered folder ends with a slash, as Folder returns it.
        const QByteArray written = ReadAll(out);
        QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
        QVERIFY2(written.contains(expected), written.constData());
        QCOMPARE(Q(tsr2::ReadString("LastExportDirectory", "")), Path("out") + QLatin1Char('/'));
        // The passage itself is not touched by an export.
        QVERIFY(w.Workspace().Active()->Saved);
    }

    void exportStartsInMyPassagesByDefault()
    {
        MainWindow& w = WindowWithPassage();
        // No save result is queued, so the scripted dialog acts as cancelled. Its request still
        // shows the starting folder, which is MyPassagesFolder when no export folder has been
        // remembered, and a cancel remembers nothing.
        w.Command("miExportGPX")->trigger();  // cancelled
        QCOMPARE(prompts_->dialogs.size(), std::size_t(1));
        QCOMPARE(Q(prompts_->dialogs[0].initialDir), Q(tsr2::MyPassagesFolder()));
        QVERIFY(prompts_->shown.empty());
        QCOMPARE(Q(tsr2::ReadString("LastExportDirectory", "")), QString());
    }

    void exportRefusesWrongExtension_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("message");
        // A name with no extension at all is refused in the same way as a wrong one.
        const QString gpx = QStringLiteral("The Passage must be exported with the .GPX file extension.");
        const QString kml = QStringLiteral("The Passage must be exported with the .KML file extension.");
        QTest::newRow("gpx as txt") << ExportFormat::Gpx << "route.txt" << gpx;
        QTest::newRow("gpx as kml") << ExportFormat::Gpx << "route.kml" << gpx;
        QTest::newRow("gpx without extension") << ExportFormat::Gpx << "route" << gpx;
        QTest::newRow("kml as gpx") << ExportFormat::Kml << "route.gpx" << kml;
        QTest::newRow("kml as kmz") << ExportFormat::Kml << "route.kmz" << kml;
    }
    void exportRefusesWrongExtension()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        MainWindow& w = WindowWithPassage();
        // Each refusal shows one error, writes no file and leaves the remembered folder empty.
        const QString out = Folder("out") + chosen;
        prompts_->saveResults.push_back(out.toStdString());
        w.Command(ExportCommand(format))->trigger();
        QCOMPARE(prompts_->shown.size(), std::size_t(1));
        QCOMPARE(prompts_->shown[0].kind, Kind::Error);
        QCOMPARE(Q(prompts_->shown[0].text), message);
        QVERIFY(!QFile::exists(out));
        QCOMPARE(Q(tsr2::ReadString("LastExportDirectory", "")), QString());
    }

    // A passage read from a .PSG file keeps its name, which the check then refuses.
    void exportOfOtherPassageFileProposesItsName()
    {
        MainWindow& w = WindowWithPassage();
        tsr2::PassageWorkspace& ws = w.Workspace();
        // The passage now carries a .PSG file name. The proposal keeps that name as it is, and
        // choosing it is then refused by the KML extension check.
        ws.SetFileName(*ws.Active(), Path("OLDROUTE.PSG").toStdString());
        prompts_->saveResults.push_back((Folder("out") + "OLDROUTE.PSG").toStdString());
        w.Command("miExportKML")->trigger();
        QCOMPARE(Q(prompts_->dialogs.at(0).fileName), QStringLiteral("OLDROUTE.PSG"));
        QCOMPARE(prompts_->Texts(), QStringList{"The Passage must be exported with the .KML file extension."});
    }

    void exportOfUnsavedPassageProposesNoName()
    {
        // A new passage has no file name, so the dialog proposes an empty name.
        MainWindow& w = Window();
        w.Files().NewPassage();
        QVERIFY(w.Modes()->isAdding());
        w.Workspace().AddWaypoint(1, 2);
        prompts_->Clear();
        const QString out = Folder("out") + "new.gpx";
        prompts_->saveResults.push_back(out.toStdString());
        w.Command("miExportGPX")->trigger();
        QCOMPARE(Q(prompts_->dialogs.at(0).fileName), QString());
        // Adding mode (pressed by New Passage) is left first.
        QVERIFY(!w.Modes()->isAdding());
        QVERIFY(ReadAll(out).contains("<rtept lat=\"1\" lon=\"2\">"));
    }

    void exportFailureKeepsOldFileAndFolder()
    {
        // Writing into a folder that does not exist makes the writer itself fail, after the
        // extension check has passed.
        MainWindow& w = WindowWithPassage();
        // The chosen folder does not exist: the writer fails and says why.
        const QString missing = Path("nowhere/route.gpx");
        prompts_->saveResults.push_back(missing.toStdString());
        w.Command("miExportGPX")->trigger();
        QCOMPARE(prompts_->shown.size(), std::size_t(1));
        QCOMPARE(prompts_->shown[0].kind, Kind::Error);
        // The error names the file, and the folder is not remembered after a failed write.
        QVERIFY(Q(prompts_->shown[0].text).contains(QStringLiteral("route.gpx")));
        QCOMPARE(Q(tsr2::ReadString("LastExportDirectory", "")), QString());
        QVERIFY(!QFile::exists(missing));
    }

    void maxSeaImportOpensNewPassage()
    {
        MainWindow& w = WindowWithPassage();
        const QString start = Folder("wpt");
        tsr2::WriteString("LastMaxSeaDirectory", start.toStdString());
        // A fixture file with a description, a creation value in seconds and two points whose
        // positions are given in radians. The first point has a date of 86400 seconds, which is
        // one day.
        const std::string bytes = tsr2::test::WptFile(
            "Bay run", 3'000'000'000u,
            {{"START", 0.5f, -1.0f, 86400}, {"FINISH\xe9", -0.25f, 3.0f, 0}});
        // The file is put in a folder other than the remembered start, to show that the folder
        // remembered afterwards is the one the file was read from.
        QDir().mkpath(Path("wpt2"));
        QFile f(Path("wpt2/ROUTE.WPT"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        f.close();
        prompts_->openResults.push_back({f.fileName().toStdString()});
        w.Command("miImportMaxSea")->trigger();

        QCOMPARE(prompts_->dialogs.size(), std::size_t(1));
        const tsr2::FileDialogRequest& d = prompts_->dialogs[0];
        QCOMPARE(Q(d.title), QStringLiteral("Import MaxSea Waypoint File"));
        QCOMPARE(Q(d.filter), QStringLiteral("MaxSea WPT Files|*.wpt"));
        QCOMPARE(Q(d.initialDir), start);
        QCOMPARE(Q(d.fileName), QString());
        QVERIFY(d.multiSelect && d.mustExist);
        QVERIFY2(prompts_->shown.empty(), qPrintable(prompts_->Texts().join('|')));

        tsr2::PassageWorkspace& ws = w.Workspace();
        QCOMPARE(ws.PassageCount(), 2);
        QCOMPARE(ws.ActiveIndex(), 1);
        const tsr2::PassageData& p = *ws.Active();
        QCOMPARE(Q(p.Description), QStringLiteral("Bay run"));
        QVERIFY(p.FileName.empty());
        QVERIFY(!p.Saved);
        // Seconds become days plus 1462: 3,000,000,000 / 86400 = 34722.22…, plus 1462 gives
        // 36184.22…. The point date works the same way: 86400 / 86400 + 1462 = 1463.
        QCOMPARE(p.Created, 3'000'000'000.0 / 86400 + 1462);
        QCOMPARE(p.Waypoints.size(), std::size_t(2));
        QCOMPARE(p.Count, 2);
        // Positions are turned from radians into degrees; 0.5 radians is 28.6478897°.
        QVERIFY(std::abs(p.Waypoints[0].Lat - 28.6478897) < 1e-6);
        QVERIFY(std::abs(p.Waypoints[1].Lon - double(3.0f) * 180 / std::numbers::pi) < 1e-9);
        QCOMPARE(p.Waypoints[0].Date, 1463.0);
        QCOMPARE(p.Waypoints[1].WPNum, 2);
        // The notes keep the raw name field as ten bytes, the seven-byte name followed by three
        // NULs, so the padding is not stripped.
        QCOMPARE(p.Waypoints[1].Notes, std::string("FINISH\xe9\0\0\0", 10));
        // A new tab named "Untitled", active, with a layer of two titled waypoints.
        QCOMPARE(w.Tabs()->count(), 2);
        QCOMPARE(w.Tabs()->currentIndex(), 1);
        QCOMPARE(w.Tabs()->tabText(1), QStringLiteral("Untitled"));
        tsr2::MapLayer* layer = w.Modes()->passageLayers()->layerAt(1);
        QVERIFY(layer);
        QCOMPARE(layer->pointCount(), 2);
        // The layer's second point is titled with its WPNum, 2.
        QCOMPARE(layer->point(1).title, QStringLiteral("2"));
        QCOMPARE(Q(tsr2::ReadString("LastMaxSeaDirectory", "")), Path("wpt2") + QLatin1Char('/'));
    }

    void maxSeaImportCancelled()
    {
        MainWindow& w = WindowWithPassage();
        // No open result is queued, so the scripted dialog is cancelled. One dialog is shown, with
        // no message, and the workspace is unchanged.
        w.Command("miImportMaxSea")->trigger();
        QCOMPARE(prompts_->dialogs.size(), std::size_t(1));
        QCOMPARE(w.Workspace().PassageCount(), 1);
        QVERIFY(prompts_->shown.empty());
    }

    void maxSeaDamagedFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Compared in full, or only its start when the expected text ends with a star, because
        // some messages go on with details.
        QTest::addColumn<QString>("message");  // the whole text, or its start when it ends with "*"
        const std::string good = tsr2::test::WptFile("Route", 0, {{"A", 0.1f, 0.2f, 0}});
        std::string noSignature = good;
        // Changing a byte inside the first four bytes breaks the "L008" signature, and an empty
        // file fails the same check.
        noSignature[3] = '7';
        std::string longName = "L008";
        // After the signature, a byte claims more name than the five bytes that follow it.
        longName += char(200);
        longName += "short";
        QTest::newRow("no L008") << QByteArray::fromStdString(noSignature)
                                 << "L008 string missing from start of file";
        QTest::newRow("empty") << QByteArray() << "L008 string missing from start of file";
        QTest::newRow("name past end") << QByteArray::fromStdString(longName)
                                       << "The route name runs past the end of the file*";
        // Only the first 300 bytes of a good file are kept, so the file is shorter than 512 bytes.
        QTest::newRow("shorter than 512") << QByteArray::fromStdString(good.substr(0, 300))
                                          << "The file is too short to be a MaxSea waypoint file*";
        std::string badPosition = good;
        // Overwrites a 32-bit field of the first point record, at offset 12 past the 512-byte
        // start, with the float 40.0, a value in radians that is no possible position.
        tsr2::test::PutU32(badPosition, 512 + 12, std::bit_cast<std::uint32_t>(40.0f));
        QTest::newRow("impossible position") << QByteArray::fromStdString(badPosition) << "Point 1 of the file*";
    }
    void maxSeaDamagedFileChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        MainWindow& w = WindowWithPassage();
        const QString file = Folder("wpt") + "BAD.wpt";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        tsr2::PassageWorkspace& ws = w.Workspace();
        tsr2::PassageData* before = ws.Active();
        // Copies the waypoints, so that their count before the import is known after it.
        const auto records = before->Waypoints;
        prompts_->openResults.push_back({file.toStdString()});
        w.Command("miImportMaxSea")->trigger();

        QCOMPARE(prompts_->shown.size(), std::size_t(1));
        QCOMPARE(prompts_->shown[0].kind, Kind::Error);
        const QString text = Q(prompts_->shown[0].text);
        if (message.endsWith('*')) QVERIFY2(text.startsWith(message.chopped(1)), qPrintable(text));
        else QCOMPARE(text, message);
        QCOMPARE(ws.PassageCount(), 1);
        // The same passage object stays active, with its waypoints, its saved state and the single
        // tab unchanged, and no import folder is remembered.
        QCOMPARE(ws.Active(), before);
        QCOMPARE(before->Waypoints.size(), records.size());
        QVERIFY(before->Saved);
        QCOMPARE(w.Tabs()->count(), 1);
        QCOMPARE(Q(tsr2::ReadString("LastMaxSeaDirectory", "")), QString());
    }

    void maxSeaFileWithIncompleteTailKeepsWholePoints()
    {
        MainWindow& w = Window();
        std::string bytes = tsr2::test::WptFile("R", 0, {{"A", 0.1f, 0.2f, 0}, {"B", 0.2f, 0.3f, 0}});
        // Seven bytes are too few for another point record and are left over after the two whole
        // points.
        bytes += std::string(7, 'z');
        const QString file = Folder("wpt") + "TAIL.wpt";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        f.close();
        prompts_->Clear();
        // Calls the import directly, with no file dialog. It succeeds, keeps the two whole points
        // and reports the incomplete tail in one information message.
        QVERIFY(w.Exchange().ImportMaxSeaFile(file.toStdString()));
        QCOMPARE(w.Workspace().PassageCount(), 1);
        QCOMPARE(w.Workspace().Active()->Waypoints.size(), std::size_t(2));
        QCOMPARE(prompts_->shown.size(), std::size_t(1));
        QCOMPARE(prompts_->shown[0].kind, Kind::Information);
        QVERIFY(Q(prompts_->shown[0].text).contains(QStringLiteral("incomplete point record")));
    }

    void maxSeaUnreadableFile()
    {
        MainWindow& w = Window();
        prompts_->Clear();
        // A file that does not exist makes the import return false, show one error and add no
        // passage.
        QVERIFY(!w.Exchange().ImportMaxSeaFile(Path("missing.wpt").toStdString()));
        QCOMPARE(w.Workspace().PassageCount(), 0);
        QCOMPARE(prompts_->shown.size(), std::size_t(1));
        QCOMPARE(prompts_->shown[0].kind, Kind::Error);
    }
};

QTEST_MAIN(ExchangeTest)
#include "test_exchange.moc"
