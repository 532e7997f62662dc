// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window shows, as a user meets it: status panels and tab captions
// shown whole, the map image in the format of the filter chosen in the save dialog,
// the night palette darkening every window (not only the map), and the track coloured
// against the instant report's own figure. Driven with mouse and keys.
#include "app/MainMapHost.h"
#include "app/MainWindow.h"
#include "map/MapModes.h"
#include "map/MapTrack.h"
#include "map/MapView.h"
#include "app/PassageTabs.h"
#include "ui/UiPrompts.h"
#include "ui/WindowLook.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "climate/InstantReport.h"
#include "climate/PassageSimulator.h"
#include "dialogs/PreferencesDialog.h"
#include "dialogs/ProfilePreferenceCommands.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "reports/InstantReportWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <memory>

using namespace tsr2::app;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QString PictureFolder()
{
    const QByteArray env = qgetenv("TSR2_TEST_PICTURES");
    return env.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(env);
}

// Runs `f` on the next modal window as soon as it is open (`f` closes it).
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

// Pixels of a window brighter than anything the night look may show (white, pale
// grey, yellow); pictures shown in labels (the program's picture) are left aside.
int BrightPixels(QWidget* w)
{
    const QImage img = w->grab().toImage();
    QList<QRect> pictures;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (!l->pixmap().isNull() && l->isVisible()) pictures << QRect(l->mapTo(w, QPoint(0, 0)), l->size());
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixelColor(x, y).lightness() <= 200) continue;
            n += std::none_of(pictures.begin(), pictures.end(), [x, y](const QRect& r) { return r.contains(x, y); });
        }
    return n;
}

}  // namespace

class WindowLookTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<MainWindow> w_;

    QString Path(const QString& rel) const { return dir_->filePath(rel); }

    MainWindow& Window(bool realDialogs = false)
    {
        MainWindow::Options o;
        o.prompts = realDialogs ? nullptr : prompts_.get();
        w_ = std::make_unique<MainWindow>(o);
        w_->StartUp();
        w_->resize(1440, 900);
        w_->show();
        w_->activateWindow();
        if (!QTest::qWaitForWindowActive(w_.get())) qWarning("main window not active");
        return *w_;
    }

    QString MakePassageFile(const QString& name)
    {
        tsr2::PassageWorkspace ws(prompts_.get());
        tsr2::AttachWorkspace(ws);
        ws.NewPassage();
        ws.AddWaypoint(28.1, -15.4);
        ws.AddWaypoint(14.1, -61.0);
        const QString path = Path(name);
        return tsr2::WritePassageFile(ws, path.toStdString()) ? path : QString();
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
        ApplyWindowLook(WindowLook::Desktop);
        prompts_.reset();
        tsr2::SetSettingsFile("");
        dir_.reset();
    }

    // The position and the magnetic variation are read whole wherever the mouse is:
    // the hemisphere letters and the date are not cut off.
    void statusPanelsShowWholeTexts()
    {
        MainWindow& w = Window();
        tsr2::MapView* map = w.Map();
        for (const auto& [lat, lon] : {std::pair{-38.88, -158.88}, {48.5, -5.25}, {-8.05, 108.8}}) {
            map->setCentre(lat, lon);
            QApplication::processEvents();
            QPointF at;
            QVERIFY(map->positionToPixel(lat, lon, &at));
            QTest::mouseMove(map, at.toPoint() + QPoint(1, 0));
            QTest::mouseMove(map, at.toPoint());
            for (int i : {0, 1}) {
                QLabel* panel = w.StatusPanel(i);
                QVERIFY2(!panel->text().isEmpty(), qPrintable(QStringLiteral("panel %1 at %2 %3").arg(i).arg(lat).arg(lon)));
                const int needed = panel->fontMetrics().horizontalAdvance(panel->text());
                QVERIFY2(needed <= panel->contentsRect().width(),
                         qPrintable(QStringLiteral("\"%1\" needs %2 of %3").arg(panel->text()).arg(needed)
                                        .arg(panel->contentsRect().width())));
            }
        }
        QVERIFY(w.StatusPanel(0)->text().endsWith(QLatin1Char('E')));  // the last position's letter
        w.statusBar()->grab().save(PictureFolder() + QStringLiteral("/status-bar.png"));
    }

    // The active tab's caption is bold; whichever tab the user clicks, its caption is
    // drawn whole (its ink as wide as the bold caption's outline, not cut at the ends),
    // and the tabs keep their places.
    void activeTabCaptionIsWhole()
    {
        MainWindow& w = Window();
        for (const char* name : {"Canaries to St Lucia.TR2", "Bermuda to the Azores.TR2",
                                 "Cape Town to St Helena to Salvador.TR2"}) {
            const QString path = MakePassageFile(QString::fromLatin1(name));
            QVERIFY(!path.isEmpty());
            w.OpenFromOtherInstance(path);
        }
        QApplication::processEvents();  // the tabs' marks and close buttons
        PassageTabs* tabs = w.Tabs();
        QCOMPARE(tabs->count(), 3);
        QFont bold = tabs->font();
        bold.setBold(true);
        QList<int> widths;
        // As the last passage opened left it, then as each tab is clicked.
        for (int click : {-1, 0, 1, 2}) {
            if (click < 0) {
                click = tabs->currentIndex();
            } else {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(click).center());
                QApplication::processEvents();
            }
            QCOMPARE(tabs->currentIndex(), click);
            // The caption's ink between the tab's border and its close button.
            const QImage img = tabs->grab().toImage();
            const QRect tab = tabs->tabRect(click);
            const QWidget* close = tabs->tabButton(click, QTabBar::RightSide);
            const int right = close ? close->geometry().left() - 1 : tab.right() - 3;
            int first = img.width(), last = -1;
            for (int y = tab.top() + 3; y < tab.bottom() - 2; ++y)
                for (int x = std::max(0, tab.left() + 3); x < right; ++x)
                    if (img.pixelColor(x, y).lightness() < 170) first = std::min(first, x), last = std::max(last, x);
            const int ink = last - first + 1, outline = QFontMetrics(bold).tightBoundingRect(tabs->tabText(click)).width();
            QVERIFY2(ink >= outline - 2, qPrintable(QStringLiteral("\"%1\": %2 of %3 pixels drawn")
                                                       .arg(tabs->tabText(click)).arg(ink).arg(outline)));
            QList<int> now;
            for (int i = 0; i < tabs->count(); ++i) now << tabs->tabRect(i).width();
            if (!widths.isEmpty()) QCOMPARE(now, widths);
            widths = now;
            if (click == 2) tabs->grab().save(PictureFolder() + QStringLiteral("/passage-tabs.png"));
        }
    }

    // "PNG Images" chosen in the save dialog writes a PNG, named .png when the name has
    // no extension, and is proposed first the next time.
    void mapImageTakesTheChosenFilter()
    {
        MainWindow& w = Window(true);
        QDir().mkpath(Path("img"));
        tsr2::WriteString("LastImageDirectory", Path("img/").toStdString());
        auto save = [&](const QString& typed, int downs) {
            bool answered = false;
            WhenModal([&](QWidget* modal) {
                auto* dlg = qobject_cast<QFileDialog*>(modal);
                if (!dlg) {
                    modal->close();
                    return;
                }
                auto* types = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!types || !name) {
                    dlg->reject();
                    return;
                }
                types->setFocus();
                for (int i = 0; i < downs; ++i) QTest::keyClick(types, Qt::Key_Down);
                name->setFocus();
                name->selectAll();
                QTest::keyClicks(name, typed);
                answered = true;
                QTest::keyClick(name, Qt::Key_Return);
            });
            w.Command(QStringLiteral("miSaveMapImage"))->trigger();
            return answered;
        };
        // Bitmap first, PNG second in the list.
        QVERIFY(save(QStringLiteral("chart"), 1));
        QVERIFY(!QFile::exists(Path("img/chart.bmp")));
        QVERIFY(QFile::exists(Path("img/chart.png")));
        QCOMPARE(QImageReader(Path("img/chart.png")).format(), QByteArray("png"));
        QCOMPARE(Q(tsr2::ReadString("MapImageFormat", "")), QStringLiteral("png"));

        // PNG is now first; JPEG chosen with a name of another extension: the filter decides.
        QVERIFY(save(QStringLiteral("chart.final"), 2));
        QVERIFY(QFile::exists(Path("img/chart.final")));
        QCOMPARE(QImageReader(Path("img/chart.final")).format(), QByteArray("jpeg"));

        // A name with an image extension of its own keeps that format.
        QVERIFY(save(QStringLiteral("plain.bmp"), 0));
        QCOMPARE(QImageReader(Path("img/plain.bmp")).format(), QByteArray("bmp"));
    }

    // The Night palette darkens the whole program: the main window's bars and panels,
    // the instant report, dialogs opened afterwards, the tool bar pictures; Classic
    // brings the desktop's look back exactly.
    void nightPaletteDarkensEveryWindow()
    {
        MainWindow& w = Window();
        const QPalette desktop = QApplication::palette();
        QAction* open = w.Command(QStringLiteral("miOpenPassage"));
        const qint64 dayIcon = open->icon().cacheKey();
        auto choose = [&](const char* palette, int keyToPalette) {
            w.Editors().runDialog = [&](QDialog& d) {
                d.show();
                if (!QTest::qWaitForWindowExposed(&d)) return int(QDialog::Rejected);
                auto* dialog = qobject_cast<PreferencesDialog*>(&d);
                QTabBar* pages = dialog->Pages()->tabBar();
                for (int i = 0; i < pages->count(); ++i)
                    if (pages->tabText(i) == QLatin1String("Colors"))
                        QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(i).center());
                auto* list = d.findChild<QComboBox*>(QStringLiteral("cbChartPalette"));
                list->setFocus();
                QTest::keyClick(list, Qt::Key(keyToPalette));
                if (list->currentText() != QLatin1String(palette)) return int(QDialog::Rejected);
                // The dialog itself follows at once.
                if (QString::fromLatin1(palette) == QLatin1String("Night"))
                    d.grab().save(PictureFolder() + QStringLiteral("/night-preferences.png"));
                QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
                return d.result();
            };
            QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
        };
        // The rose pictures of a cell under the mouse, drawn in the desktop's colours.
        tsr2::MapView* map = w.Map();
        map->setCentre(20, -40);
        QApplication::processEvents();
        QPointF at;
        QVERIFY(map->positionToPixel(20.5, -40.5, &at));
        QTest::mouseMove(map, at.toPoint());
        const QLabel* roses[] = {w.Weather().windRosePicture, w.Weather().currentRosePicture};
        auto brightRoses = [&roses]() {
            int n = 0;
            for (const QLabel* r : roses) {
                const QImage img = r->pixmap().toImage();
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y).lightness() > 200;
            }
            return n;
        };
        QVERIFY(brightRoses() > 0);  // the current rose on white

        choose("Night", Qt::Key_End);
        QCOMPARE(Q(tsr2::ReadString("ChartPalette", "")), QStringLiteral("Night"));
        QCOMPARE(CurrentWindowLook(), WindowLook::Night);

        w.Command(QStringLiteral("tbInstantReport"))->setChecked(true);
        QApplication::processEvents();
        const QColor ground = QApplication::palette().color(QPalette::Window);
        const QColor text = QApplication::palette().color(QPalette::WindowText);
        QVERIFY2(ground.lightness() < 40, qPrintable(ground.name()));
        QVERIFY(text.red() > 2 * text.green() && text.red() > 2 * text.blue());
        // Nothing bright outside the map: tool bars (pictures tinted), panels, status bar,
        // the instant report.
        QWidget* parts[] = {w.findChild<QToolBar*>(QStringLiteral("tbTop")), w.findChild<QWidget*>(QStringLiteral("pnlLeft")),
                            w.statusBar(), w.InstantReport()};
        for (QWidget* part : parts) {
            QVERIFY(part);
            QVERIFY2(BrightPixels(part) == 0, qPrintable(part->objectName()));
        }
        QCOMPARE(brightRoses(), 0);  // drawn again, without waiting for the mouse
        w.grab().save(PictureFolder() + QStringLiteral("/night-main-window.png"));
        QVERIFY(open->icon().cacheKey() != dayIcon);

        // A dialog opened now is dark too (the About box, from the Help menu).
        bool seen = false;
        WhenModal([&](QWidget* modal) {
            seen = true;
            QCOMPARE(modal->palette().color(QPalette::Window), ground);
            QCOMPARE(BrightPixels(modal), 0);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        w.Command(QStringLiteral("miAbout"))->trigger();
        QVERIFY(seen);

        // Back to Classic: the desktop's palette and pictures, exactly.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        choose("Classic", Qt::Key_Home);
        QCOMPARE(CurrentWindowLook(), WindowLook::Desktop);
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Button})
            QCOMPARE(QApplication::palette().color(role), desktop.color(role));
        QCOMPARE(open->icon().cacheKey(), dayIcon);
        w.Command(QStringLiteral("tbInstantReport"))->setChecked(false);
    }

    // The track's scale for a cumulative item is the figure the simulation's points
    // give, whatever the instant report's text holds (an earlier run, or "N/A").
    void trackScaleTakesTheReportsFigure()
    {
        if (!QFile::exists(Q(tsr2::ProgramPath("Pilot Chart Data"))))
            QSKIP("no pilot chart data in the program folder");
        tsr2::LoadSettings();
        tsr2::SetPilotChartFolder(tsr2::ProgramPath("Pilot Chart Data/"));
        tsr2::PassageWorkspace ws(prompts_.get());
        InstantReportWindow ir(ws, *prompts_);
        MainMapHost host(ws, ir, *prompts_);
        ws.NewPassage();
        ws.AddWaypoint(28.13, -15.43);
        ws.AddWaypoint(14.08, -60.95);
        tsr2::ProgramSimulator().SimulationCurrent = false;
        QCOMPARE(host.simulateActive().error, QString());
        QCOMPARE(ir.ValueText(tsr2::IR_ElapsedTime), QStringLiteral("N/A"));  // never computed
        const tsr2::InstantReportTotals totals =
            tsr2::ComputeInstantReportTotals(tsr2::ProgramSimulator().Points(), ws.Active()->Profile.FuelRate,
                                             tsr2::Settings.UseCurrents);
        for (int item : {int(tsr2::IR_GreatCircleDistance), int(tsr2::IR_DistanceTraveled),
                         int(tsr2::IR_RhumblineDistance), int(tsr2::IR_ElapsedTime)}) {
            QTest::mouseClick(ir.TitleLabel(item), Qt::LeftButton);
            QCOMPARE(ir.LegendParameter(), item);
            const double figure =
                tsr2::FormatInstantReportItem(item, totals, tsr2::Settings.Units, tsr2::Settings.UseCurrents).Number;
            QVERIFY(figure > 0);
            QCOMPARE(host.trackScale().reportTotal, figure);
            // The last segment reaches the end colour: the scale is the whole passage.
            const tsr2::TrackColours c = tsr2::ComputeTrackColours(host.trackPoints(), host.trackScale());
            QVERIFY(!c.segments.empty());
            QCOMPARE(c.topLabel, QLocale().toString(figure, 'f', 0));
        }
    }
};

QTEST_MAIN(WindowLookTest)
#include "test_window_look.moc"
