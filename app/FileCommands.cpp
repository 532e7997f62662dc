// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/FileCommands.h"

#include "ui/UiPrompts.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "dialogs/VesselProfileFiles.h"
#include "passage/Passage.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace tsr2::app {

namespace {
// Turns a 0-based slot into its settings key under the recent-files group, so slot 0 is read and
// written as "MRU Items/1" and slot 2 as "MRU Items/3".
std::string MruName(int i)
{
    return std::string(RecentFiles::kGroup) + "/" + std::to_string(i + 1);
}

}  // namespace

RecentFiles::RecentFiles(QObject* parent) : QObject(parent)
{
    Reload();
}

void RecentFiles::Reload()
{
    // Re-reads all slots from the settings in order, skipping empty values and repeats, so the
    // list can come back shorter than kMaxEntries.
    files_.clear();
    for (int i = 0; i < kMaxEntries; ++i) {
        const std::string v = tsr2::ReadString(MruName(i), "");
        if (!v.empty() && !files_.contains(QString::fromStdString(v))) files_ << QString::fromStdString(v);
    }
    RebuildActions();
}

void RecentFiles::Add(const QString& path)
{
    if (path.isEmpty()) return;
    // Removing any earlier copy before prepending keeps each path once. For example, [A,B,C] plus
    // B gives [B,A,C], and [B,A,C] plus D gives [D,B,A,C], trimmed to [D,B,A].
    files_.removeAll(path);
    files_.prepend(path);
    while (files_.size() > kMaxEntries) files_.removeLast();
    Store();
    RebuildActions();
}

void RecentFiles::Store() const
{
    // Every slot is written: slots past the list's end are deleted, so a shorter list leaves no
    // stale entry for Reload to pick up again.
    for (int i = 0; i < kMaxEntries; ++i) {
        if (i < files_.size())
            tsr2::WriteString(MruName(i), files_[i].toStdString());
        else
            tsr2::DeleteSetting(MruName(i));
    }
}

void RecentFiles::AttachToMenu(QMenu* menu, QAction* before)
{
    menu_ = menu;
    before_ = before;
    RebuildActions();
}

void RecentFiles::RebuildActions()
{
    // Old actions go through deleteLater rather than delete, so an action whose triggered signal
    // is still being handled is not destroyed under it.
    for (QAction* a : actions_) {
        if (menu_) menu_->removeAction(a);
        a->deleteLater();
    }
    actions_.clear();
    // Without an attached menu the list is still kept and stored, but no actions exist.
    if (!menu_) return;
    for (int i = 0; i < files_.size(); ++i) {
        const QString path = files_[i];
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path), menu_);
        a->setObjectName(QStringLiteral("mruItem%1").arg(i + 1));
        a->setData(path);
        // The path is captured by value, so each action asks for the file it was built with even
        // after the list changes.
        connect(a, &QAction::triggered, this, [this, path]() { emit openRequested(path); });
        // Qt appends the action at the menu's end when before_ is null.
        menu_->insertAction(before_, a);
        actions_ << a;
    }
}

FileCommands::FileCommands(tsr2::PassageWorkspace& ws, UiPrompts& prompts, RecentFiles& recent, QObject* parent)
    : QObject(parent), ws_(ws), prompts_(prompts), recent_(recent)
{
}

void FileCommands::NewPassage()
{
    LeaveAddMode();
    ws_.NewPassage();
    if (resultsStale) resultsStale();
    if (pressAddWaypoints) pressAddWaypoints();
}

bool FileCommands::Open()
{
    return tsr2::OpenPassageCommand(ws_, *this);
}

bool FileCommands::Save()
{
    return tsr2::SavePassageCommand(ws_, *this);
}

bool FileCommands::SaveAs()
{
    return tsr2::SavePassageAsCommand(ws_, *this);
}

bool FileCommands::Close()
{
    return tsr2::ClosePassageCommand(ws_, *this);
}

bool FileCommands::CloseTab(int index)
{
    return tsr2::ClosePassageCommand(ws_, *this, index);
}

bool FileCommands::ExitCheck()
{
    return tsr2::ExitCheck(ws_, *this);
}

bool FileCommands::OpenFile(const QString& path)
{
    const bool ok = tsr2::OpenPassageFile(ws_, path.toStdString());
    // The results are marked stale whether or not the file opened.
    if (resultsStale) resultsStale();
    return ok;
}

std::string FileCommands::LastDirectory()
{
    return tsr2::RememberedFolder("LastDirectory");
}

void FileCommands::SetLastDirectory(const std::string& folder)
{
    tsr2::RememberFolder("LastDirectory", folder);
}

void FileCommands::AddRecentFile(const std::string& path)
{
    recent_.Add(QString::fromStdString(path));
}

bool FileCommands::SaveProfileAs(tsr2::PassageData& passage)
{
    // The vessel profile editor's Save As, without the editor.
    return SaveProfileAsWithoutEditor(ws_, prompts_, passage);
}

void FileCommands::LeaveAddMode()
{
    if (leaveAddMode) leaveAddMode();
}

// Every passage command flow calls this first, so add-waypoints mode is left before any dialog
// appears.
void FileCommands::CommandStarting()
{
    LeaveAddMode();
}

void FileCommands::ScheduleNoonRefresh()
{
    if (noonRefresh) noonRefresh();
}

}  // namespace tsr2::app
