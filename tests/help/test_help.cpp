// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The built help file (TSR2.qch) against what the program asks of it: every help
// context number opens a page that exists (and the index's context identifiers agree),
// every link and picture of every page resolves, the pop-up texts name real controls,
// and the help window shows topics, its index and finds words.
#include "ui/HelpController.h"
#include "ui/HelpWindow.h"
#include "ui/UiPrompts.h"
#include "settings/Settings.h"
#include "dialogs/PreferencesDialog.h"
#include "dialogs/VesselProfileDialog.h"
#include "passage/Passage.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHelpEngine>
#include <QHelpContentModel>
#include <QHelpEngineCore>
#include <QHelpIndexModel>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>

using namespace tsr2::app;

namespace {

QString ShareDir() { return QStringLiteral(TSR2_SHARE_DIR); }

QUrl DocUrl(const QString& page) { return HelpWindow::PageUrl(page); }

}  // namespace

class HelpTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<QHelpEngineCore> core_;
    ScriptedPrompts prompts_;

    QString Page(const QString& page)
    {
        QUrl url = DocUrl(page);
        url.setFragment({});
        return QString::fromUtf8(core_->fileData(url));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir_.isValid());
        tsr2::SetSettingsFile(dir_.filePath("TSR.ini").toStdString());
        tsr2::LoadSettings();
        QVERIFY2(QFileInfo::exists(HelpController::HelpFilePath()), qPrintable(HelpController::HelpFilePath()));
        QCOMPARE(QFileInfo(HelpController::HelpFilePath()).absolutePath(), QFileInfo(ShareDir() + "/x").absolutePath());
        core_ = std::make_unique<QHelpEngineCore>(dir_.filePath("check.qhc"));
        core_->setReadOnly(false);
        QVERIFY(core_->setupData());
        QVERIFY2(core_->registerDocumentation(HelpController::HelpFilePath()), qPrintable(core_->error()));
        QCOMPARE(QHelpEngineCore::namespaceName(HelpController::HelpFilePath()), HelpWindow::Namespace());
    }

    void cleanupTestCase()
    {
        core_.reset();
        tsr2::SetSettingsFile("");
    }

    // Every context number the dialogs use leads to a page with the named anchor, and
    // the index's context identifiers point at the same place.
    void everyContextNumberOpensAnExistingTopic()
    {
        const QList<int> known = HelpController::KnownContexts();
        for (int n : {1020, 1090, 3010, 4010, 5010, 7010, 8010, 11010, 11032}) QVERIFY2(known.contains(n), qPrintable(QString::number(n)));
        for (int n : known) {
            const QString topic = HelpController::TopicForContext(n);
            QVERIFY2(!topic.isEmpty(), qPrintable(QString::number(n)));
            const QString page = topic.section('#', 0, 0);
            const QString anchor = topic.section('#', 1);
            const QString html = Page(page);
            QVERIFY2(html.contains("<h1"), qPrintable(topic + " is missing from the help file"));
            if (!anchor.isEmpty()) QVERIFY2(html.contains("id=\"" + anchor + "\""), qPrintable(topic));
            if (n == helpcontext::Contents) continue;
            const QList<QHelpLink> links = core_->documentsForIdentifier(QStringLiteral("tsr2.context.%1").arg(n));
            QVERIFY2(links.size() == 1, qPrintable(QStringLiteral("index identifier for %1").arg(n)));
            QCOMPARE(links.first().url.path().mid(QStringLiteral("/doc/").size()) +
                         (links.first().url.hasFragment() ? "#" + links.first().url.fragment() : QString()),
                     topic);
        }
        QVERIFY(HelpController::TopicForContext(424242).isEmpty());
    }

    // No page links to a page, anchor or picture the help file does not hold.
    void everyLinkAndPictureResolves()
    {
        const QList<QUrl> files = core_->files(HelpWindow::Namespace(), QString(), QStringLiteral("html"));
        QVERIFY2(files.size() >= 18, qPrintable(QString::number(files.size())));
        static const QRegularExpression ref(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
        int checked = 0;
        for (const QUrl& file : files) {
            const QString html = QString::fromUtf8(core_->fileData(file));
            const QString name = file.fileName();
            for (auto it = ref.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                if (target.startsWith("http") || target.startsWith("mailto")) continue;
                const QString page = target.section('#', 0, 0).isEmpty() ? name : target.section('#', 0, 0);
                const QString anchor = target.section('#', 1);
                const QByteArray data = core_->fileData(DocUrl(page));
                QVERIFY2(!data.isEmpty(), qPrintable(name + " -> " + target));
                if (!anchor.isEmpty())
                    QVERIFY2(QString::fromUtf8(data).contains("id=\"" + anchor + "\""), qPrintable(name + " -> " + target));
                if (page.endsWith(".png")) {
                    QImage image;
                    QVERIFY2(image.loadFromData(data, "PNG"), qPrintable(page));
                    QVERIFY(image.width() >= 200 && image.height() >= 150);
                }
                ++checked;
            }
        }
        QVERIFY2(checked > 60, qPrintable(QString::number(checked)));
    }

    // The pages the program writes at build time hold what they promise.
    void generatedPagesCarryTheProgramsOwnOutput()
    {
        const QString commands = Page("commandline.html");
        for (const char* c : {"tsr2 simulate", "tsr2 cell", "tsr2 map-image", "tsr2 passage convert", "tsr2 profile import-polar"})
            QVERIFY2(commands.contains(QLatin1String(c)), c);
        QVERIFY(commands.contains("--json"));
        const QString areas = Page("areas.html");
        QVERIFY(areas.contains("Drake Passage"));
        QCOMPARE(areas.count("<tr><td>January</td>"), 16);
        QVERIFY(!areas.contains("No Data"));  // every summary point is a sea cell
    }

    // Every pop-up text names a control of a dialog that installs them, and installing
    // gives the dialog F1 and Shift+F1.
    void popUpTextsNameRealControls()
    {
        const QHash<QString, QString> popups = HelpController::ReadContextPopups(ShareDir() + "/CSHelp.txt");
        QVERIFY(popups.size() > 40);
        PreferencesDialog prefs(prompts_);
        tsr2::PassageWorkspace ws(&prompts_);
        ws.SetProgramFolder(dir_.filePath("program/").toStdString());
        ws.SetDefaultProfileSource([]() { return std::optional<std::string>(""); });
        ws.NewPassage();
        VesselProfileDialog profile(ws, prompts_);
        QSet<QString> names;
        for (QWidget* d : {static_cast<QWidget*>(&prefs), static_cast<QWidget*>(&profile)})
            for (QWidget* w : d->findChildren<QWidget*>())
                if (!w->objectName().isEmpty()) {
                    names << w->objectName();
                    names << d->objectName() + "." + w->objectName();
                }
        for (auto it = popups.begin(); it != popups.end(); ++it) {
            QVERIFY2(names.contains(it.key()), qPrintable(it.key() + " is not a control"));
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
        }
        auto* currents = prefs.findChild<QCheckBox*>("cbUseCurrents");
        QVERIFY(currents);
        QCOMPARE(currents->whatsThis(), popups.value("cbUseCurrents"));
        auto* f1 = prefs.findChild<QAction*>("actContextHelp");
        QVERIFY(f1);
        QCOMPARE(f1->shortcut(), QKeySequence(QKeySequence::HelpContents));
        QVERIFY(prefs.findChild<QAction*>("actWhatsThis"));
    }

    void parsesPopUpFile()
    {
        QFile f(dir_.filePath("pop.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("; comment\nstray text before any topic\n.topic a\nfirst line\n  second line\n.topic Dlg.b\n\n.topic c\nonly\n");
        f.close();
        const auto p = HelpController::ReadContextPopups(f.fileName());
        QCOMPARE(p.size(), 3);
        QCOMPARE(p.value("a"), QString("first line second line"));
        QCOMPARE(p.value("Dlg.b"), QString());
        QCOMPARE(p.value("c"), QString("only"));
        QVERIFY(HelpController::ReadContextPopups(dir_.filePath("missing.txt")).isEmpty());
    }

    // The window opens a context's topic, moves with the program's folder and finds words.
    void windowShowsTopicsAndSearches()
    {
        // A first opening: no collection or search index of the user's yet.
        QDir(QFileInfo(HelpWindow::CollectionPath()).absolutePath()).removeRecursively();
        HelpController help(prompts_, nullptr);
        QVERIFY(help.ShowContext(helpcontext::WaypointEditor));
        QVERIFY(prompts_.shown.empty());
        HelpWindow* w = help.Window();
        QVERIFY(w);
        // The window indexes the help for searching on its first opening, in the background.
        QSignalSpy indexed(w->Engine()->searchEngine(), &QHelpSearchEngine::indexingFinished);
        QCOMPARE(w->CurrentPage(), HelpWindow::PageUrl("waypoints.html#editor"));
        QVERIFY(w->CurrentText().contains("Save and Exit"));
        // Contents and index fill in the background.
        QHelpContentModel* contents = w->Engine()->contentModel();
        QTRY_VERIFY_WITH_TIMEOUT(!contents->isCreatingContents() && contents->rowCount() == 1, 30000);
        QVERIFY(contents->rowCount(contents->index(0, 0)) >= 17);
        QHelpIndexModel* index = w->Engine()->indexModel();
        QTRY_VERIFY_WITH_TIMEOUT(!index->isCreatingIndex() && index->rowCount() > 50, 30000);
        QVERIFY(index->stringList().contains("area weather summaries"));
        if (qEnvironmentVariableIsSet("TSR2_HELP_GRAB")) {  // a picture of the window, for a look by eye
            help.ShowContext(helpcontext::Contents);
            w->resize(1000, 700);
            w->grab().save(qEnvironmentVariable("TSR2_HELP_GRAB"));
        }
        QVERIFY(help.ShowContext(helpcontext::AreaWeatherSummaries));
        QVERIFY(w->CurrentText().contains("Area weather summaries"));
        QVERIFY(help.ShowContext(99999));  // unknown numbers open the contents
        QCOMPARE(w->CurrentPage(), HelpWindow::PageUrl("index.html"));
        QCOMPARE(w->Engine()->documentationFileName(HelpWindow::Namespace()),
                 QFileInfo(HelpController::HelpFilePath()).absoluteFilePath());
        QVERIFY(w->Sidebar()->count() == 3);

        QHelpSearchEngine* search = w->Engine()->searchEngine();
        QVERIFY(indexed.count() > 0 || indexed.wait(60000));
        // The engine may run a second, scheduled indexing pass after the first: search
        // until the word is found (or give up after a minute).
        QSignalSpy found(search, &QHelpSearchEngine::searchingFinished);
        QElapsedTimer clock;
        clock.start();
        do {
            found.clear();
            search->search(QStringLiteral("Beaufort"));
            QVERIFY(found.wait(30000));
            if (search->searchResultCount() == 0) QTest::qWait(200);
        } while (search->searchResultCount() == 0 && clock.elapsed() < 60000);
        QVERIFY(search->searchResultCount() > 0);
        bool profiles = false;
        for (const auto& r : search->searchResults(0, search->searchResultCount()))
            profiles = profiles || r.url().fileName() == QLatin1String("profiles.html");
        QVERIFY(profiles);
    }

    // Without the help file the user is told where it was looked for, and nothing opens.
    void missingHelpFileIsReported()
    {
        QTemporaryDir empty;
        qputenv("TSR2_DATA_DIR", empty.path().toLocal8Bit());
        prompts_.Clear();
        HelpController help(prompts_, nullptr);
        QVERIFY(!help.ShowContents());
        qputenv("TSR2_DATA_DIR", ShareDir().toLocal8Bit());
        QCOMPARE(prompts_.shown.size(), std::size_t(1));
        QCOMPARE(prompts_.shown[0].kind, ScriptedPrompts::Kind::Plain);
        QCOMPARE(QString::fromStdString(prompts_.shown[0].text), "Help file not found\r" + empty.path() + "/TSR2.qch");
        QVERIFY(!help.Window());
    }
};

QTEST_MAIN(HelpTest)
#include "test_help.moc"
