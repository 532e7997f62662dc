// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/HelpWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpContentModel>
#include <QHelpIndexModel>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tsr2::app {

// The browser only reads pages through engine_ and does not own it; in HelpWindow the engine is a
// child of the window itself.
HelpBrowser::HelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), engine_(engine)
{
    setObjectName(QStringLiteral("helpBrowser"));
    // With link opening on, clicked links go through setSource and so reach doSetSource. With
    // external opening off, web and mail links take the same path instead of being opened by
    // QTextBrowser itself.
    setOpenLinks(true);
    setOpenExternalLinks(false);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    if (name.scheme() == QLatin1String("qthelp")) {
        const QByteArray data = engine_->fileData(name);
        if (type == QTextDocument::ImageResource) return data;
        return QString::fromUtf8(data);
    }
    return QTextBrowser::loadResource(type, name);
}

void HelpBrowser::doSetSource(const QUrl& url, QTextDocument::ResourceType type)
{
    // Addresses outside the manual go to the desktop's browser.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ||
        url.scheme() == QLatin1String("mailto")) {
        // Returning without calling the base class keeps the current page and the back and forward
        // history unchanged.
        QDesktopServices::openUrl(url);
        return;
    }
    QTextBrowser::doSetSource(url, type);
}

QString HelpWindow::Namespace()
{
    return QStringLiteral("org.tessaroute.tsr2");
}

QUrl HelpWindow::PageUrl(const QString& page)
{
    const int hash = page.indexOf(QLatin1Char('#'));
    QUrl url(QStringLiteral("qthelp://%1/doc/%2").arg(Namespace(), hash < 0 ? page : page.left(hash)));
    if (hash >= 0) url.setFragment(page.mid(hash + 1));
    return url;
}

QString HelpWindow::CollectionPath()
{
    // The engine writes its search index beside the collection, so it lives in a
    // folder of the user's, not in the (read-only) program folder.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // When the platform reports no cache folder, the collection becomes the home folder plus
    // "/.cache/tsr2/help/TSR2.qhc".
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.cache/tsr2");
    return dir + QStringLiteral("/help/TSR2.qhc");
}

HelpWindow::HelpWindow(const QString& helpFile, const QString& collectionTemplate, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tessaroute 2 Help"));
    resize(1000, 700);

    const QString collection = CollectionPath();
    QDir().mkpath(QFileInfo(collection).absolutePath());
    // The shipped collection is copied only while the user's copy does not exist, so a copy that
    // already holds the registration and search index is kept. Setting the owner read and write
    // bits lets the engine write to the copy whatever permissions the template had.
    if (!QFileInfo::exists(collection) && QFileInfo::exists(collectionTemplate)) {
        QFile::copy(collectionTemplate, collection);
        QFile::setPermissions(collection, QFile::ReadOwner | QFile::WriteOwner);
    }
    engine_ = new QHelpEngine(collection, this);
    engine_->setReadOnly(false);  // it registers the help file below
    bool reindex = false;
    // A collection that cannot be set up is deleted and a new empty one is made in its place. The
    // check below then finds nothing registered under the namespace and registers the help file
    // again.
    if (!engine_->setupData()) {
        // A damaged collection in the cache is ours to replace.
        delete engine_;
        QFile::remove(collection);
        engine_ = new QHelpEngine(collection, this);
        engine_->setReadOnly(false);
        engine_->setupData();
    }
    // The collection names the help file by its path; follow the program when it moves
    // (build tree, installed tree, relocated tree) or when the help file is newer.
    const QString wanted = QFileInfo(helpFile).absoluteFilePath();
    const QString registered = engine_->documentationFileName(Namespace());
    const QString stamp = QFileInfo(collection).absolutePath() + QStringLiteral("/TSR2.stamp");
    // The stamp is the help file's absolute path, a newline and its modification time in
    // milliseconds. A missing stamp file reads as empty, so a first run, a moved help file or a
    // rebuilt one with a new time all lead to registration.
    const QString want = wanted + QLatin1Char('\n') +
                         QString::number(QFileInfo(wanted).lastModified().toMSecsSinceEpoch());
    QFile stampFile(stamp);
    const QString had = stampFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(stampFile.readAll()) : QString();
    stampFile.close();
    if (registered != wanted || had != want) {
        // An existing registration under the namespace is removed first, so the newly wanted file
        // can take its place.
        if (!registered.isEmpty()) engine_->unregisterDocumentation(Namespace());
        if (!engine_->registerDocumentation(wanted)) {
            // On failure the engine's message is kept for IsReady, and contents, index and search
            // are not built. The stamp is also left unwritten, so the next window tries again.
            error_ = engine_->error();
        } else {
            reindex = true;
            if (stampFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) stampFile.write(want.toUtf8());
        }
    }
    // A missing ".TSR2" folder beside the collection forces a search reindex even when the
    // registration did not change.
    if (!QDir(QFileInfo(collection).absolutePath() + QStringLiteral("/.TSR2")).exists()) reindex = true;

    browser_ = new HelpBrowser(engine_, this);

    sidebar_ = new QTabWidget(this);
    sidebar_->setObjectName(QStringLiteral("helpSidebar"));
    // The contents and index widgets belong to the engine; putting them into the tabs and layouts
    // shows them inside this window.
    QHelpContentWidget* contents = engine_->contentWidget();
    contents->setObjectName(QStringLiteral("helpContents"));
    sidebar_->addTab(contents, QStringLiteral("&Contents"));

    auto* indexPage = new QWidget(sidebar_);
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(2, 2, 2, 2);
    indexFilter_ = new QLineEdit(indexPage);
    indexFilter_->setObjectName(QStringLiteral("helpIndexFilter"));
    indexFilter_->setPlaceholderText(QStringLiteral("Type a word to look for"));
    QHelpIndexWidget* index = engine_->indexWidget();
    index->setObjectName(QStringLiteral("helpIndex"));
    indexLayout->addWidget(indexFilter_);
    indexLayout->addWidget(index);
    sidebar_->addTab(indexPage, QStringLiteral("&Index"));
    // Each keystroke narrows the index list to the typed text, and Return opens the highlighted
    // entry.
    connect(indexFilter_, &QLineEdit::textChanged, index, [index](const QString& t) { index->filterIndices(t); });
    connect(indexFilter_, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);

    auto* searchPage = new QWidget(sidebar_);
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->setContentsMargins(2, 2, 2, 2);
    QHelpSearchEngine* search = engine_->searchEngine();
    search->queryWidget()->setObjectName(QStringLiteral("helpSearchQuery"));
    search->resultWidget()->setObjectName(QStringLiteral("helpSearchResults"));
    searchLayout->addWidget(search->queryWidget());
    searchLayout->addWidget(search->resultWidget(), 1);
    sidebar_->addTab(searchPage, QStringLiteral("&Search"));
    // The query widget's search signal carries no text, so Search reads the input back from the
    // widget.
    connect(search->queryWidget(), &QHelpSearchQueryWidget::search, this, &HelpWindow::Search);

    connect(contents, &QHelpContentWidget::linkActivated, browser_,
            [this](const QUrl& url) { browser_->setSource(url); });
    connect(index, &QHelpIndexWidget::documentActivated, browser_,
            [this](const QHelpLink& link, const QString&) { browser_->setSource(link.url); });
    // A keyword leading to several documents opens the first one in the list; an empty list
    // changes nothing.
    connect(index, &QHelpIndexWidget::documentsActivated, browser_,
            [this](const QList<QHelpLink>& links, const QString&) {
                if (!links.isEmpty()) browser_->setSource(links.first().url);
            });
    connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, browser_,
            [this](const QUrl& url) { browser_->setSource(url); });

    auto* split = new QSplitter(this);
    split->addWidget(sidebar_);
    split->addWidget(browser_);
    // Index 1 is the browser, so extra width on resizing goes to the page. The starting split of
    // 260 and 740 adds up to the window's 1000-pixel width.
    split->setStretchFactor(1, 3);
    split->setSizes({260, 740});
    setCentralWidget(split);

    QToolBar* bar = addToolBar(QStringLiteral("Navigation"));
    bar->setObjectName(QStringLiteral("helpToolBar"));
    bar->addAction(QIcon::fromTheme(QStringLiteral("go-previous")), QStringLiteral("Back"), browser_,
                   &QTextBrowser::backward);
    bar->addAction(QIcon::fromTheme(QStringLiteral("go-next")), QStringLiteral("Forward"), browser_,
                   &QTextBrowser::forward);
    // The Contents button opens "index.html" of the help file through PageUrl.
    bar->addAction(QIcon::fromTheme(QStringLiteral("go-home")), QStringLiteral("Contents"), this,
                   [this]() { ShowPage(QStringLiteral("index.html")); });

    if (error_.isEmpty()) {
        // Built in the background from the collection as it is now (after the registration above).
        engine_->contentModel()->createContents(QString());
        engine_->indexModel()->createIndex(QString());
        // A full-text index of the whole manual is rebuilt here. It runs only when the
        // registration was just renewed or the ".TSR2" folder was missing.
        if (reindex) search->reindexDocumentation();
    }
    // Once the contents model reports it is built, its top level is expanded so the first chapters
    // show.
    connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, contents,
            [contents]() { contents->expandToDepth(0); });
}

bool HelpWindow::IsReady(QString* error) const
{
    // error may be null when only the ready flag is wanted.
    if (error) *error = error_;
    return error_.isEmpty();
}

void HelpWindow::ShowPage(const QString& page)
{
    browser_->setSource(PageUrl(page));
}

QUrl HelpWindow::CurrentPage() const
{
    return browser_->source();
}

QString HelpWindow::CurrentText() const
{
    return browser_->toPlainText();
}

void HelpWindow::Search()
{
    QHelpSearchEngine* search = engine_->searchEngine();
    // Results appear in the result widget on the Search tab, which opens a chosen hit through its
    // requestShowLink connection.
    search->search(search->queryWidget()->searchInput());
}

}  // namespace tsr2::app
