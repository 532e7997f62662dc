// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and opening vessel profile files for a passage, shared by the vessel profile
// editor and the passage save (which offers to save a never-saved profile without
// showing the editor).
#pragma once

#include "passage/PassageRecords.h"
#include "passage/UserPrompts.h"

#include <optional>
#include <string>

namespace tsr2 {
class PassageWorkspace;
}

namespace tsr2::app {

namespace profilemsg {
constexpr const char* MustSaveAsVP = "The Vessel Profile must be saved with the .VP file extension.";
constexpr const char* SaveTitle = "Save Vessel Profile";
constexpr const char* SaveFilter = "Vessel Profiles (*.vp)|*.vp";
constexpr const char* OpenTitle = "Open Vessel Profile";
constexpr const char* OpenFilter = "Vessel Profiles|*.VP|Vessel Profiles(*.vp)|*.VP";
}  // namespace profilemsg

// True for a file in the program's own folder (the shipped "NoName.VP" new passages
// start from): the editor's Save never writes there without asking for a name.
bool IsProgramFile(const std::string& path);

// The save dialog of Save As for `profile`: the file's own folder and name when it has
// one outside the program folder, else "LastDirectory" and the vessel name + ".VP".
tsr2::FileDialogRequest ProfileSaveRequest(const tsr2::VesselProfile& profile);

// Asks for a file name with ProfileSaveRequest and checks its extension (".VP" in any
// case; otherwise the extension message). The chosen absolute path, or nullopt when
// cancelled or refused.
std::optional<std::string> ChooseProfileSavePath(tsr2::UserPrompts& prompts, const tsr2::VesselProfile& profile);

// Writes `passage`'s profile to `path` (version 2, through a temporary file), gives it
// to every open passage sharing the file.
// A speed table no vessel could sail (negative speeds, all zeros) is refused with a
// message and nothing is written. False (message shown) on failure.
bool SaveProfileTo(tsr2::PassageWorkspace& ws, tsr2::UserPrompts& prompts, tsr2::PassageData& passage,
                   const std::string& path);

// Save As of the vessel profile editor without its window: used by the passage save
// for a profile that was never saved. True when the profile was written.
bool SaveProfileAsWithoutEditor(tsr2::PassageWorkspace& ws, tsr2::UserPrompts& prompts, tsr2::PassageData& passage);

// "LastDirectory" with its default, and the folder of a path (ending in '/').
std::string ProfileFolder();
std::string FolderOfPath(const std::string& path);

}  // namespace tsr2::app
