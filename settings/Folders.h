// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program's own data and the user's files live on this system.
#pragma once

#include <string>

namespace tsr2 {

class PassageWorkspace;

// The program folder: the installed share folder beside the executable
// (<prefix>/bin/tsr2 -> <prefix>/share/tsr2/), or $TSR2_DATA_DIR when set.
// Always ends with '/'.
std::string ProgramFolder();

// A file or folder below the program folder, e.g. ProgramPath("Pilot Chart Data/0101.pch").
std::string ProgramPath(const std::string& relative);

// The user's documents folder (XDG "DOCUMENTS", else ~/Documents), ending with '/'.
std::string DocumentsFolder();

// "My Passages" in the user's documents folder, ending with '/'.
std::string MyPassagesFolder();

// The default of "AppDataPath": the user's data folder + "Kelpforge/Tessaroute 2/"
// (~/.local/share/Kelpforge/Tessaroute 2/).
std::string DefaultAppDataPath();

// The value "AppDataPath" when set and not empty, else DefaultAppDataPath(); ends with '/'.
std::string AppDataPath();

// A remembered folder ("LastDirectory", "LastImageDirectory", "LastExportDirectory",
// "LastMaxSeaDirectory", "PreviewPath"); MyPassagesFolder() when missing or empty.
std::string RememberedFolder(const std::string& valueName);
void RememberFolder(const std::string& valueName, const std::string& folder);

// The vessel profile a new passage starts from: "Default Profile" when set, else
// the program folder's "NoName.VP".
std::string DefaultProfilePath();

// Connects a workspace to this system: the program folder and the "Default Profile" value.
void AttachWorkspace(PassageWorkspace& workspace);

}  // namespace tsr2
