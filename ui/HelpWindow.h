// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The help window: the manual from a Qt help file, with its contents, index and
// full-text search beside the page.
#pragma once

#include <QMainWindow>
#include <QTextBrowser>
#include <QUrl>

class QHelpEngine;
class QLineEdit;
class QTabWidget;

namespace tsr2::app {

// Shows pages of the help file (qthelp:// addresses) and opens other links outside.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    HelpBrowser(QHelpEngine* engine, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void doSetSource(const QUrl& url, QTextDocument::ResourceType type) override;

private:
    QHelpEngine* engine_;
};

class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    // helpFile: the .qch; collectionTemplate: the shipped .qhc (may be missing).
    HelpWindow(const QString& helpFile, const QString& collectionTemplate, QWidget* parent = nullptr);

    // The help file's namespace, e.g. "org.tessaroute.tsr2".
    static QString Namespace();
    // A page of the help file ("waypoints.html#editor") as a qthelp:// address.
    static QUrl PageUrl(const QString& page);

    // False, with the reason in error, when the help file could not be registered.
    bool IsReady(QString* error = nullptr) const;
    void ShowPage(const QString& page);
    QUrl CurrentPage() const;
    // The text shown now (for tests).
    QString CurrentText() const;
    QHelpEngine* Engine() const { return engine_; }
    QTabWidget* Sidebar() const { return sidebar_; }

    // The writable collection file the window uses (in the user's cache folder).
    static QString CollectionPath();

private:
    void Search();

    QHelpEngine* engine_ = nullptr;
    HelpBrowser* browser_ = nullptr;
    QTabWidget* sidebar_ = nullptr;
    QLineEdit* indexFilter_ = nullptr;
    QString error_;
};

}  // namespace tsr2::app
