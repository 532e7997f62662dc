// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/Folders.h"

#include "settings/Settings.h"
#include "passage/Passage.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace tsr2 {

namespace {
// Adds a '/' only when the text does not end with one: "a" becomes "a/", "a/" stays, and an empty
// text becomes "/".
std::string WithSlash(std::string dir)
{
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}
}  // namespace

std::string ProgramFolder()
{
    // A set but empty TSR2_DATA_DIR counts as unset and falls through to the executable's
    // location.
    if (const char* env = std::getenv("TSR2_DATA_DIR"); env && *env) return WithSlash(env);
    std::error_code ec;
    // This link names the running executable; two parent steps turn <prefix>/bin/tsr2 into
    // <prefix>. When it can not be read, a relative "share/tsr2" is used, resolved against the
    // working directory.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    fs::path share = ec ? fs::path("share/tsr2") : exe.parent_path().parent_path() / "share" / "tsr2";
    return WithSlash(share.lexically_normal().string());
}

std::string ProgramPath(const std::string& relative)
{
    return ProgramFolder() + relative;
}

std::string DocumentsFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt gives an empty location when it knows none; the home folder's Documents is then used.
    if (dir.isEmpty()) dir = QDir::homePath() + "/Documents";
    return WithSlash(dir.toStdString());
}

std::string MyPassagesFolder()
{
    return DocumentsFolder() + "My Passages/";
}

std::string DefaultAppDataPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + "/.local/share";
    return WithSlash(dir.toStdString()) + "Kelpforge/Tessaroute 2/";
}

std::string AppDataPath()
{
    const std::string value = ReadString("AppDataPath", "");
    return value.empty() ? DefaultAppDataPath() : WithSlash(value);
}

std::string RememberedFolder(const std::string& valueName)
{
    const std::string value = ReadString(valueName, "");
    return value.empty() ? MyPassagesFolder() : WithSlash(value);
}

void RememberFolder(const std::string& valueName, const std::string& folder)
{
    WriteString(valueName, WithSlash(folder));
}

std::string DefaultProfilePath()
{
    // Only a missing value falls back; a stored empty text is returned as it is.
    if (auto v = ReadSettingString("Default Profile")) return *v;
    return ProgramPath("NoName.VP");
}

void AttachWorkspace(PassageWorkspace& workspace)
{
    workspace.SetProgramFolder(ProgramFolder());
    // The source reads the setting whenever it is called, not once here.
    workspace.SetDefaultProfileSource([] { return ReadSettingString("Default Profile"); });
}

}  // namespace tsr2
