// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The first run of the program for a user: the user's folders and the copies of
// the sample passages and the locations database.
#pragma once

#include <string>

namespace tsr2::app {

class UiPrompts;

// True when "AppDataPath" is missing or empty.
bool IsFirstRun();

struct FirstRunFolders {
    std::string programFolder;  // holds "Sample Passages/" and "loc2.bin"; ends with '/'
    std::string documentsFolder;  // the user's documents folder; ends with '/'
    std::string userDataFolder;   // becomes "AppDataPath"; ends with '/'
};

// The sample passage a first start shows, as the help's first steps use it.
constexpr const char* kFirstSamplePassage = "Canaries to St Lucia.TR2";

// Shows the first-run message, writes "AppDataPath", creates "My Passages", copies
// the sample passages (overwriting) and the locations database (never over an
// existing one), and points the remembered folders at "My Passages". Every
// failure is reported with its message and the set-up goes on.
// Returns the copy in "My Passages" of the sample to open: kFirstSamplePassage, or
// the first passage copied when that one is not among the samples; "" when none was
// copied.
std::string RunFirstRunSetup(UiPrompts& prompts, const FirstRunFolders& folders);

// The first-run message, naming the real place of "My Passages".
std::string FirstRunMessage(const std::string& myPassagesFolder);

// The "My Passages" folder inside a documents folder (no trailing '/').
std::string MyPassagesFolder(const std::string& documentsFolder);

}  // namespace tsr2::app
