// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/VesselProfileFiles.h"

#include "settings/Folders.h"
#include "fileio/Encoding.h"
#include "passage/Passage.h"
#include "passage/PolarImport.h"

#include <cctype>
#include <filesystem>

namespace tsr2::app {

namespace {
// Gives the extension with its dot, upper-cased byte by byte, so ".vp", ".Vp" and ".VP" all
// compare equal to ".VP"; a path with no extension gives an empty string.
std::string UpperExtension(const std::string& path)
{
    std::string e = std::filesystem::path(path).extension().string();
    for (auto& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return e;
}
}  // namespace

std::string ProfileFolder()
{
    return tsr2::RememberedFolder("LastDirectory");
}

std::string FolderOfPath(const std::string& path)
{
    // Only '/' counts as a separator: "a/b/Boat.VP" gives "a/b/", and a path with no '/' gives an
    // empty folder.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsProgramFile(const std::string& path)
{
    // An empty path is never a program file.
    if (path.empty()) return false;
    std::error_code ec;
    // Both sides go through weakly_canonical, so a file that does not exist yet still resolves;
    // any filesystem error counts as outside the program folder.
    const auto folder = std::filesystem::weakly_canonical(tsr2::ProgramFolder(), ec);
    if (ec) return false;
    const auto file = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    // The file is inside when its path relative to the folder is non-empty and does not climb out:
    // for folder "/app" and file "/app/NoName.VP" the relative path is "NoName.VP".
    const auto rel = file.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

tsr2::FileDialogRequest ProfileSaveRequest(const tsr2::VesselProfile& profile)
{
    tsr2::FileDialogRequest req;
    req.title = profilemsg::SaveTitle;
    req.defaultExt = "vp";
    req.filter = profilemsg::SaveFilter;
    req.overwritePrompt = true;
    if (!profile.FileName.empty() && !IsProgramFile(profile.FileName)) {
        req.initialDir = FolderOfPath(profile.FileName);
        // The name is whatever follows the folder part: "/home/u/Boat.VP" gives initialDir
        // "/home/u/" and fileName "Boat.VP".
        req.fileName = profile.FileName.substr(req.initialDir.size());
    } else {
        req.initialDir = ProfileFolder();
        // The name as the user reads it, without characters a file name cannot hold.
        std::string name = tsr2::Cp1252ToUtf8(profile.VesselName);
        // Separators and NUL become '-', so a vessel named "A/B" is offered as "A-B.VP".
        for (char& c : name)
            if (c == '/' || c == '\\' || c == '\0') c = '-';
        req.fileName = name + ".VP";
    }
    return req;
}

std::optional<std::string> ChooseProfileSavePath(tsr2::UserPrompts& prompts, const tsr2::VesselProfile& profile)
{
    const auto chosen = prompts.SaveFile(ProfileSaveRequest(profile));
    // A cancelled dialog and an empty answer both give nullopt, with no message.
    if (!chosen || chosen->empty()) return std::nullopt;
    if (UpperExtension(*chosen) != ".VP") {
        prompts.Error(profilemsg::MustSaveAsVP);
        return std::nullopt;
    }
    std::error_code ec;
    const auto abs = std::filesystem::absolute(*chosen, ec);
    // When absolute() fails, the chosen text is returned as it is.
    return ec ? *chosen : abs.string();
}

bool SaveProfileTo(tsr2::PassageWorkspace& ws, tsr2::UserPrompts& prompts, tsr2::PassageData& passage,
                   const std::string& path)
{
    // CheckSpeedTable returns an empty string for a table that passes; otherwise its reason is put
    // in front of the sentence added here.
    const std::string bad = tsr2::CheckSpeedTable(passage.Profile);
    if (!bad.empty()) {
        prompts.Error(bad + " The vessel profile was not saved.");
        return false;
    }
    return ws.SaveVesselProfile(path, passage);
}

bool SaveProfileAsWithoutEditor(tsr2::PassageWorkspace& ws, tsr2::UserPrompts& prompts, tsr2::PassageData& passage)
{
    const auto path = ChooseProfileSavePath(prompts, passage.Profile);
    if (!path) return false;
    if (!SaveProfileTo(ws, prompts, passage, *path)) return false;
    // The folder is remembered only after a successful write, so a refused or failed save leaves
    // "LastDirectory" as it was.
    tsr2::RememberFolder("LastDirectory", FolderOfPath(*path));
    return true;
}

}  // namespace tsr2::app
