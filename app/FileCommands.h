// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The passage file commands of the main window: New, Open, Save, Save As, Close,
// the exit check and the recent-files list. The flows themselves live with the
// passage files; this is what the window supplies to them.
#pragma once

#include "passage/PassageFile.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;

namespace tsr2 {
class PassageWorkspace;
}

namespace tsr2::app {

class UiPrompts;

// Up to three passage files, most recent first, kept under "MRU Items" as the
// values "1", "2" and "3". Shown in the File menu in front of a given action.
class RecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 3;
    static constexpr const char* kGroup = "MRU Items";

    explicit RecentFiles(QObject* parent = nullptr);

    QStringList Files() const { return files_; }
    // Moves `path` to the front (adding it when new) and stores the list.
    void Add(const QString& path);
    void Reload();

    // Puts the entries into `menu` just before `before`; they follow every change.
    void AttachToMenu(QMenu* menu, QAction* before);
    QList<QAction*> Actions() const { return actions_; }

signals:
    void openRequested(const QString& path);

private:
    void Store() const;
    void RebuildActions();

    QStringList files_;
    QMenu* menu_ = nullptr;
    QAction* before_ = nullptr;
    QList<QAction*> actions_;
};

class FileCommands : public QObject, public tsr2::PassageCommandHost {
    Q_OBJECT
public:
    FileCommands(tsr2::PassageWorkspace& ws, UiPrompts& prompts, RecentFiles& recent, QObject* parent = nullptr);

    // Window hooks (all optional).
    std::function<void()> leaveAddMode;      // press Stop Adding Waypoints
    std::function<void()> pressAddWaypoints; // press Add Waypoints
    std::function<void()> noonRefresh;       // start the one-off noon-position refresh
    std::function<void()> resultsStale;      // clear the simulation's results-current flag

    // The commands.
    void NewPassage();
    bool Open();
    bool Save();
    bool SaveAs();
    bool Close();
    // A tab's close button: closes that passage; the one in view stays in view.
    bool CloseTab(int index);
    // The close query: false when the user cancelled.
    bool ExitCheck();
    // Command line, recent files, a second start, a dropped file: open one file
    // (or bring its tab forward when it is open already).
    bool OpenFile(const QString& path);
    void LeaveAddMode();

    // PassageCommandHost
    std::string LastDirectory() override;
    void SetLastDirectory(const std::string& folder) override;
    void AddRecentFile(const std::string& path) override;
    bool SaveProfileAs(tsr2::PassageData& passage) override;
    void CommandStarting() override;  // leaves the add-waypoints mode
    void ScheduleNoonRefresh() override;

private:
    tsr2::PassageWorkspace& ws_;
    UiPrompts& prompts_;
    RecentFiles& recent_;
};

}  // namespace tsr2::app
