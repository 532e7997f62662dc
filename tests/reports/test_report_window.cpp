// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The report commands and the report window, offscreen: the messages, the window's
// build on showing, paging, saving through the scripted save dialog, and the workbook
// opened through a stand-in opener so that nothing is launched.
#include "app/MainWindow.h"
#include "ui/UiPrompts.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "climate/PilotChart.h"
#include "passage/Passage.h"
#include "passage/PassageFile.h"
#include "reports/ReportCommands.h"
#include "reports/ReportWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <optional>

using namespace tsr2::app;

namespace {

// Converts a std::string to a QString, reading it as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

class ReportWindowTest : public QObject {
    Q_OBJECT

private:
    // Lives for the whole test case and holds the settings file and every saved report.
    QTemporaryDir dir_;
    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<tsr2::PassageWorkspace> ws_;
    // Parent widget for the report commands, remade before each test.
    std::unique_ptr<QWidget> main_;

    bool OpenSample(const char* name)
    {
        const std::string path = std::string(TSR2_SHARE_DIR) + "/Sample Passages/" + name;
        return tsr2::OpenPassageFile(*ws_, path);
    }

private slots:
    // The settings file must be set before LoadSettings so the tests read and write a fresh file
    // in the temporary folder, never the user's.
    void initTestCase()
    {
        tsr2::SetSettingsFile(dir_.filePath(QStringLiteral("settings.ini")).toStdString());
        tsr2::LoadSettings();
        tsr2::SetPilotChartFolder(std::string(TSR2_SHARE_DIR) + "/Pilot Chart Data/");
    }

    // Runs before each test, so no passage, queued answer or recorded prompt carries over between
    // tests.
    void init()
    {
        prompts_ = std::make_unique<ScriptedPrompts>();
        ws_ = std::make_unique<tsr2::PassageWorkspace>(prompts_.get());
        main_ = std::make_unique<QWidget>();
    }

    void passageReportsNeedAPassage()
    {
        ReportCommands rc(*ws_, *prompts_, main_.get());
        bool shown = false, opened = false;
        rc.showWindow = [&](ReportWindow&) { shown = true; };
        // Sets the flag and returns true, so an open would count as succeeding.
        rc.openFile = [&](const QString&) { return opened = true; };
        for (const char* name : {"Passage Summary", "Great Circle Route", "Weather Conditions", "Vessel Performance",
                                 "Vessel Speed Profile", "Excel Based Data"}) {
            prompts_->Clear();
            rc.Run(QString::fromLatin1(name));
            // Each passage report must show the no-passage message and nothing else.
            QCOMPARE(prompts_->Texts(), QStringList{QString::fromLatin1(ReportCommands::kNoPassage)});
        }
        QVERIFY(!shown && !opened);
        // The refusals leave the last report as it was.
        QCOMPARE(rc.LastReport(), QStringLiteral("Passage Summary"));
        // The map view needs no passage.
        rc.mapPicture = []() {
            QImage img(320, 200, QImage::Format_RGB32);
            img.fill(Qt::blue);
            return img;
        };
        QString text;
        rc.showWindow = [&](ReportWindow& w) {
            w.show();
            // The document's text is read while the window still exists.
            text = Q(tsr2::ReportPlainText(w.Document()));
            w.close();
        };
        rc.Run(QStringLiteral("Screen Shot"));
        QVERIFY2(text.contains(QStringLiteral("[picture 320 x 200 pixels]")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Map produced from Tessaroute 2")));
        QCOMPARE(rc.LastReport(), QStringLiteral("Screen Shot"));
        text.clear();
        rc.RunLast();  // the Reports button shows the screen shot again
        QVERIFY(text.contains(QStringLiteral("Passage Map View")));
    }

    void windowBuildsPagesAndSaves()
    {
        QVERIFY(OpenSample("Newport to Bermuda.TR2"));
        ReportCommands rc(*ws_, *prompts_, main_.get());
        rc.month = []() { return 6; };
        int pages = 0, builds = 0;
        QStringList saved;
        rc.showWindow = [&](ReportWindow& w) {
            // The original build function is copied into the lambda. Calling the copy avoids the
            // wrapper calling itself once it replaces w.build.
            const auto build = w.build;
            w.build = [&, build](tsr2::ReportDocument& d) {
                ++builds;
                build(d);
            };
            w.show();
            QCOMPARE(w.windowTitle(), QStringLiteral("Report - Weather Conditions Report"));
            ReportPreview* p = w.Preview();
            pages = p->PageCount();
            // Asking for the last page, then for one past the end, checks that the page number is
            // clamped.
            p->SetPage(pages - 1);
            QCOMPARE(p->Page(), pages - 1);
            p->SetPage(pages + 5);  // past the end stays on the last page
            QCOMPARE(p->Page(), pages - 1);
            // Text under the pointer: the heading at the top left of the body.
            p->SetZoom(1);
            p->SetPage(0);
            // TextAt takes inches on the page. 0.6 by 1.1 inches falls on the body's first
            // heading; 7.5 by 10 is blank paper.
            QVERIFY(p->Layout()->TextAt(0, QPointF(0.6, 1.1)));
            QVERIFY(!p->Layout()->TextAt(0, QPointF(7.5, 10)));
            for (const char* ext : {"rtf", "pdf", "htm"}) {
                const QString file = dir_.filePath(QStringLiteral("weather.%1").arg(QLatin1String(ext)));
                // The scripted save dialog answers with the next queued path.
                prompts_->saveResults.push_back(file.toStdString());
                // rtf and pdf map to their own formats; htm is saved as PagedDhtml, which also
                // writes the page files checked later.
                const tsr2::ReportFormat f = QLatin1String(ext) == QLatin1String("rtf")   ? tsr2::ReportFormat::Rtf
                                             : QLatin1String(ext) == QLatin1String("pdf") ? tsr2::ReportFormat::Pdf
                                                                                          : tsr2::ReportFormat::PagedDhtml;
                QVERIFY(w.SaveAs(f));
                saved << file;
            }
            // dialogs records each save request in order: the first was the RTF save, the last the
            // HTML one.
            QCOMPARE(QString::fromStdString(prompts_->dialogs.front().title), QStringLiteral("Save Report As..."));
            QCOMPARE(QString::fromStdString(prompts_->dialogs.front().filter), QStringLiteral("RTF files|*.RTF"));
            QCOMPARE(QString::fromStdString(prompts_->dialogs.back().defaultExt), QStringLiteral("htm"));
            // Cancelling the dialog does nothing.
            QVERIFY(!w.SaveAs(tsr2::ReportFormat::Html));
            w.close();
        };
        QVERIFY(rc.RunReport(tsr2::ReportKind::WeatherConditions));
        QVERIFY(pages >= 6);
        QCOMPARE(builds, 4);  // shown once, saved three times
        for (const QString& f : saved) QVERIFY2(QFile::exists(f), qPrintable(f));
        // The paged save wrote its first page file beside weather.htm.
        QVERIFY(QFile::exists(dir_.filePath(QStringLiteral("weather_page1.htm"))));
        // Closing wrote the placement and the save dialog's folder.
        QVERIFY(tsr2::SettingExists("PreviewTop"));
        QCOMPARE(Q(tsr2::ReadString("PreviewPath", "")), Q(tsr2::MyPassagesFolder()));
        QCOMPARE(rc.LastReport(), QStringLiteral("Weather Conditions"));
    }

    // Every report kind shares the preview: the pointer moved over its page and clicked
    // there, as a user does, shows the hand over text and the arrow elsewhere.
    void pointerOverThePageOfEveryKind()
    {
        QVERIFY(OpenSample("Newport to Bermuda.TR2"));
        ReportCommands rc(*ws_, *prompts_, main_.get());
        rc.month = []() { return 6; };
        rc.mapPicture = []() {
            QImage img(320, 200, QImage::Format_RGB32);
            img.fill(Qt::blue);
            return img;
        };
        using K = tsr2::ReportKind;
        for (K kind : {K::PassageSummary, K::GreatCircleRoute, K::WeatherConditions, K::VesselPerformance,
                       K::VesselSpeedProfile, K::MapView}) {
            const QString name = QString::fromLatin1(tsr2::ReportMenuName(kind));
            bool checked = false;
            rc.showWindow = [&](ReportWindow& w) {
                w.show();
                QVERIFY(QTest::qWaitForWindowExposed(&w));
                auto* page = w.findChild<QLabel*>(QStringLiteral("PreviewPage"));
                QVERIFY(page);
                ReportPreview* p = w.Preview();
                // The preview draws 96 pixels per inch times the zoom. At zoom 1, for example, 2
                // inches down is pixel 192.
                const double pixelsPerInch = 96 * p->Zoom();
                auto pixel = [&](QPointF inches) { return (inches * pixelsPerInch).toPoint(); };
                // Blank paper: the right margin halfway down the page's first screenful.
                const QPoint blank = pixel(QPointF(p->Layout()->PageSizePoints().width() / 72 - 0.2, 2.0));
                QTest::mouseMove(page, blank);
                QCOMPARE(page->cursor().shape(), Qt::ArrowCursor);
                QTest::mouseClick(page, Qt::LeftButton, {}, blank);
                // Text: the first character of the page's first line, where the layout has one.
                std::optional<QPoint> text;
                // Scans 0.5 to 2 inches across and 1.0 to 1.4 down in steps of 0.02. A point only
                // counts if text is also found 0.01 inch further on, so the pointer lands inside a
                // character rather than on its edge.
                for (double x = 0.5; x < 2 && !text; x += 0.02)
                    for (double y = 1.0; y < 1.4 && !text; y += 0.02)
                        if (p->Layout()->TextAt(0, QPointF(x, y)) && p->Layout()->TextAt(0, QPointF(x + 0.01, y + 0.01)))
                            text = pixel(QPointF(x + 0.01, y + 0.01));
                QCOMPARE(bool(text), kind != K::MapView);  // the map view's page has a picture, no text
                if (text) {
                    QTest::mouseMove(page, *text);
                    QCOMPARE(page->cursor().shape(), Qt::PointingHandCursor);
                    QTest::mouseClick(page, Qt::LeftButton, {}, *text);
                    QTest::mouseMove(page, blank);
                    QCOMPARE(page->cursor().shape(), Qt::ArrowCursor);
                }
                checked = true;
                w.close();
            };
            QVERIFY2(rc.RunReport(kind), qPrintable(name));
            QVERIFY2(checked, qPrintable(name));
        }
    }

    // The save dialog belongs to the report window, so that it comes up above it; the
    // window, modal over the main window, does not stay above every other program.
    void saveDialogBelongsToTheReportWindow()
    {
        QVERIFY(OpenSample("Newport to Bermuda.TR2"));
        // Real widget prompts, so an actual QFileDialog is opened.
        WidgetPrompts real(main_.get());
        ReportCommands rc(*ws_, real, main_.get());
        rc.month = []() { return 6; };
        QWidget* dialogParent = nullptr;
        QString dialogOwner;
        bool dialogShown = false;
        QTimer poll;
        // While the modal dialog runs its own event loop, the timer still fires. It finds the
        // dialog, records its parent and visibility, then rejects it so that trigger() returns.
        connect(&poll, &QTimer::timeout, this, [&]() {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                dialogParent = d->parentWidget();
                dialogShown = d->isVisible();
                d->reject();
            }
        });
        rc.showWindow = [&](ReportWindow& w) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(!(w.windowFlags() & Qt::WindowStaysOnTopHint));
            // The timer has to run before the trigger, because trigger() does not return until the
            // dialog is closed.
            poll.start(20);
            w.Menu()->findChild<QAction*>(QStringLiteral("miSaveHTML"))->trigger();
            poll.stop();
            dialogOwner = dialogParent == &w ? QStringLiteral("the report window")
                          : dialogParent    ? QStringLiteral("another window")
                                            : QStringLiteral("no window");
            w.close();
        };
        QVERIFY(rc.RunReport(tsr2::ReportKind::WeatherConditions));
        QVERIFY(dialogShown);
        QCOMPARE(dialogOwner, QStringLiteral("the report window"));
    }

    void simulationErrorStopsTheReport()
    {
        // A passage with one waypoint cannot be simulated, so the report must stop with an error
        // before any window is shown.
        ws_->NewPassage();
        ws_->AddWaypoint(28.13, -15.43);
        ReportCommands rc(*ws_, *prompts_, main_.get());
        bool shown = false;
        rc.showWindow = [&](ReportWindow&) { shown = true; };
        QVERIFY(!rc.RunReport(tsr2::ReportKind::PassageSummary));
        QVERIFY(!shown);
        QCOMPARE(prompts_->shown.back().kind, ScriptedPrompts::Kind::Error);
        QCOMPARE(Q(prompts_->shown.back().text), QString::fromLatin1(tsr2::TooFewWaypointsMessage));
    }

    void workbookIsSavedThenOpened()
    {
        QVERIFY(OpenSample("Canaries to St Lucia.TR2"));
        ReportCommands rc(*ws_, *prompts_, main_.get());
        QStringList opened;
        bool canOpen = true;
        rc.openFile = [&](const QString& path) {
            opened << path;
            return canOpen;
        };
        const QString file = dir_.filePath(QStringLiteral("crossing.xlsx"));
        // The queued path is the answer the save dialog gives.
        prompts_->saveResults.push_back(file.toStdString());
        rc.Run(QStringLiteral("Excel Based Data"));
        QCOMPARE(opened, QStringList{file});
        QVERIFY(QFile(file).size() > 3000);
        const auto& req = prompts_->dialogs.back();
        // The suggested name is taken from the passage's name with the workbook extension.
        QCOMPARE(Q(req.fileName), QStringLiteral("Canaries to St Lucia.xlsx"));
        QCOMPARE(Q(req.defaultExt), QStringLiteral("xlsx"));
        QCOMPARE(rc.LastReport(), QStringLiteral("Passage Summary"));  // the workbook is not a "last report"
        // No application to open it: the user is told where the file is.
        canOpen = false;
        prompts_->Clear();
        prompts_->saveResults.push_back(file.toStdString());
        // The export still succeeds when nothing can open the file, since the workbook was
        // written; the single message names its path.
        QVERIFY(rc.ExportWorkbook());
        QCOMPARE(prompts_->shown.size(), size_t(1));
        QVERIFY(Q(prompts_->shown[0].text).contains(file));
        // Cancelled: nothing written, nothing opened.
        opened.clear();
        // No queued path, so the dialog is cancelled and the export returns false.
        QVERIFY(!rc.ExportWorkbook());
        QVERIFY(opened.isEmpty());
    }

    void mainWindowWiresTheReportCommands()
    {
        MainWindow::Options o;
        o.prompts = prompts_.get();
        MainWindow w(o);
        // Seven report entries, miReport0 to miReport6, are enabled even with no passage open.
        for (int i = 0; i < 7; ++i) QVERIFY(w.Command(QStringLiteral("miReport%1").arg(i))->isEnabled());
        QVERIFY(w.Command(QStringLiteral("tbReports"))->isEnabled());
        bool shown = false;
        w.Reports().showWindow = [&](ReportWindow&) { shown = true; };
        w.Command(QStringLiteral("miReport2"))->trigger();  // Weather Conditions, no passage open
        QCOMPARE(prompts_->Texts(), QStringList{QString::fromLatin1(ReportCommands::kNoPassage)});
        w.Command(QStringLiteral("miReport6"))->trigger();  // Screen Shot needs none
        QVERIFY(shown);
        QCOMPARE(w.LastReport(), QStringLiteral("Screen Shot"));
        shown = false;
        // The Reports button runs the last report again, here the Screen Shot, so a window is
        // shown once more.
        w.Command(QStringLiteral("tbReports"))->trigger();
        QVERIFY(shown);
    }

    void placementDefaultsWhenAValueIsMissing()
    {
        // With the top deleted and a width written, reading the placement shows whether values
        // after the missing one are still used.
        tsr2::DeleteSetting("PreviewTop");
        tsr2::WriteInteger("PreviewWidth", 333);
        ReportWindow w(*prompts_);
        w.ReadPlacement();
        QVERIFY(w.width() != 333);  // the reading stopped at the missing top
        QCOMPARE(w.StartFolder(), Q(tsr2::MyPassagesFolder()));
    }
};

QTEST_MAIN(ReportWindowTest)
#include "test_report_window.moc"
