#include "app/FileCommands.h"

#include "app/UiPrompts.h"
#include "app/core/Folders.h"
#include "app/core/Settings.h"
#include "passage/Passage.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace tsr2::app {

namespace {
std::string MruName(int i)
{
    return std::string(RecentFiles::kGroup) + "/" + std::to_string(i + 1);
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string UpperExt(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string e = path.substr(dot);
    for (auto& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return e;
}
}  // namespace

RecentFiles::RecentFiles(QObject* parent) : QObject(parent)
{
    Reload();
}

void RecentFiles::Reload()
{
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
    files_.removeAll(path);
    files_.prepend(path);
    while (files_.size() > kMaxEntries) files_.removeLast();
    Store();
    RebuildActions();
}

void RecentFiles::Store() const
{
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
    for (QAction* a : actions_) {
        if (menu_) menu_->removeAction(a);
        a->deleteLater();
    }
    actions_.clear();
    if (!menu_) return;
    for (int i = 0; i < files_.size(); ++i) {
        const QString path = files_[i];
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path), menu_);
        a->setObjectName(QStringLiteral("mruItem%1").arg(i + 1));
        a->setData(path);
        connect(a, &QAction::triggered, this, [this, path]() { emit openRequested(path); });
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

bool FileCommands::ExitCheck()
{
    return tsr2::ExitCheck(ws_, *this);
}

bool FileCommands::OpenFile(const QString& path)
{
    const bool ok = tsr2::OpenPassageFile(ws_, path.toStdString());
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
    tsr2::FileDialogRequest req;
    req.title = "Save Vessel Profile";
    req.defaultExt = "vp";
    req.filter = "Vessel Profiles (*.vp)|*.vp";
    req.overwritePrompt = true;
    if (!passage.Profile.FileName.empty()) {
        const std::string& f = passage.Profile.FileName;
        req.initialDir = FolderOf(f);
        req.fileName = f.substr(req.initialDir.size());
    } else {
        req.initialDir = LastDirectory();
        req.fileName = passage.Profile.VesselName + ".VP";
    }
    const auto chosen = prompts_.SaveFile(req);
    if (!chosen || chosen->empty()) return false;
    if (UpperExt(*chosen) != ".VP") {
        prompts_.Error("The Vessel Profile must be saved with the .VP file extension.");
        return false;
    }
    if (!ws_.SaveVesselProfile(*chosen, passage)) return false;
    SetLastDirectory(FolderOf(*chosen));
    return true;
}

void FileCommands::LeaveAddMode()
{
    if (leaveAddMode) leaveAddMode();
}

void FileCommands::ScheduleNoonRefresh()
{
    if (noonRefresh) noonRefresh();
}

}  // namespace tsr2::app
