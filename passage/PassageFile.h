// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Passage files: the .TR2 layout (read and written) and the legacy .PSG layout
// (read), plus the Open, Save, Save As and Close flows of the main window.
#pragma once

#include "passage/PassageRecords.h"

#include <memory>
#include <string>
#include <string_view>

namespace tsr2 {

class PassageWorkspace;
class UserPrompts;

enum class PassageLayout { TR2, Legacy };

// The layout is chosen by the file name alone: its last three characters, compared
// without regard to case, being "TR2" select .TR2; anything else is legacy.
PassageLayout LayoutForFileName(const std::string& path);

// --- profile path stored in a .TR2 file ---
// Resolves a stored path ("\"-separated, relative to the passage folder unless it
// holds ":") against `passageFolder` (this system's path, ending in '/' or not; a
// relative folder, "" included, is taken from the working folder). The result is absolute.
std::string ResolveProfilePath(const std::string& stored, const std::string& passageFolder);
// The text to store for `profilePath` in a passage file written to `passagePath`:
// relative with "..\" steps, "\"-separated; "" when the profile has no file.
std::string RelativeProfilePath(const std::string& profilePath, const std::string& passagePath);

// --- decoding and encoding without a workspace ---
// Decodes a .TR2 file. The stored profile path is returned raw in `storedProfilePath`;
// waypoints are renumbered. On failure returns false with `error` (no file name).
bool DecodeTR2(std::string_view bytes, PassageData& passage, std::string& storedProfilePath,
               std::string& error);
// Decodes a legacy file, its embedded profile included (on top of `passage.Profile`,
// which should hold the defaults). `now` dates the records.
bool DecodePSG(std::string_view bytes, PassageData& passage, SerialDateTime now, std::string& error);
// The .TR2 bytes of a passage with `storedProfilePath` as field 4.
std::string EncodeTR2(const PassageData& passage, const std::string& storedProfilePath);

// Reads a passage file into a new passage that is not yet in any workspace: the
// layout by name, the profile loaded (defaults when missing; `prompts` for its
// messages). FileName = path, Saved = true. nullptr with `error` naming the file
// and what is wrong. `now` dates legacy records and new-profile defaults. A relative
// `path` is made absolute first (FileName and the profile's path are absolute).
// `startProfile` is the profile of a new passage (a legacy file keeps its
// Displacement and Created); the built-in defaults when null.
std::unique_ptr<PassageData> ReadPassageFile(const std::string& path, std::string& error,
                                                   UserPrompts* prompts, const std::string& programFolder,
                                                   SerialDateTime now, const VesselProfile* startProfile = nullptr);

// Writes a passage in the .TR2 layout to `path` through a temporary file in the same
// folder and a rename. Does not change the passage. False with `error` on failure.
bool WriteTR2File(const std::string& path, const PassageData& passage, std::string& error);

// Saves a passage together with its vessel profile, which it then refers to: both
// files are written before either is replaced, so that a failure on one keeps both
// old files. The profile's FileName becomes `profilePath` only when both are saved.
// False with `error` naming the file that could not be saved.
bool WriteTR2FileWithProfile(const std::string& path, const std::string& profilePath, PassageData& passage,
                             std::string& error);

// --- workspace operations ---
// The tab of the open passage that was read from (or saved to) the same file as
// `path`, whatever name reached it (relative, "..", symbolic links); -1 when none is.
int FindOpenPassage(const PassageWorkspace& ws, const std::string& path);
// Opens a passage file as a new active passage; every way of opening one comes here.
// A file that is already open is not read twice (two tabs would overwrite each other
// when saved): its tab is made active instead. Messages: "File does not exist."
// (error box) or the damage message; nothing is added on failure.
bool OpenPassageFile(PassageWorkspace& ws, const std::string& path);
// Writes the active passage to `path` (.TR2 layout), sets FileName and Saved.
// On failure shows an error box naming the file and changes nothing.
bool WritePassageFile(PassageWorkspace& ws, const std::string& path);

// Messages of the file flows.
namespace msg {
constexpr const char* FileDoesNotExist = "File does not exist.";
constexpr const char* NoPassagesToSave = "There are no open passages to save.";
constexpr const char* MustSaveAsTR2 = "The Passage must be saved with the .TR2 file extension.";
constexpr const char* SaveProfileQuestion =
    "The Vessel Profile associated with this passage has never been saved.  Would you like to save the "
    "associated Vessel Profile now?";
constexpr const char* NoPassageToClose = "There is no open passage to close.";
constexpr const char* UnnamedPassage = "Unnamed Passage";
constexpr const char* OpenFilter =
    "Passage Files|*.TR2;*.PSG|TSR2 Passages (*.tr2)|*.TR2|TSR 1.x Passages (*.psg)|*.PSG";
constexpr const char* SaveFilter = "TSR2 Files (*.tr2)|*.TR2";
}  // namespace msg

// What the Open/Save/Close flows need from the main window besides the prompts.
class PassageCommandHost {
public:
    virtual ~PassageCommandHost() = default;
    // "LastDirectory", already defaulted to "My Passages" when missing or empty.
    virtual std::string LastDirectory() = 0;
    virtual void SetLastDirectory(const std::string& folder) = 0;
    virtual void AddRecentFile(const std::string& path) {}
    // The vessel profile editor's Save As run on the passage's profile without
    // showing the editor; true when the profile was saved (its FileName set).
    virtual bool SaveProfileAs(PassageData& passage) { return false; }
    // Called as a command starts to act (after its own refusals), so that the window
    // can first end what the user was in the middle of.
    virtual void CommandStarting() {}
    // One-off refresh of the noon-position display after a close.
    virtual void ScheduleNoonRefresh() {}
};

// The commands. Each returns false when it was refused or cancelled.
bool OpenPassageCommand(PassageWorkspace& ws, PassageCommandHost& host);
bool SavePassageCommand(PassageWorkspace& ws, PassageCommandHost& host);
bool SavePassageAsCommand(PassageWorkspace& ws, PassageCommandHost& host);
bool ClosePassageCommand(PassageWorkspace& ws, PassageCommandHost& host);
// The Close command for the passage at `tabIndex` (a tab's close button). An unsaved
// passage is brought into view for its question; afterwards, closed or not, the
// passage that was in view before stays in view.
bool ClosePassageCommand(PassageWorkspace& ws, PassageCommandHost& host, int tabIndex);
// The main window's close query: false when the user cancelled (the remaining
// passages stay open).
bool ExitCheck(PassageWorkspace& ws, PassageCommandHost& host);

}  // namespace tsr2
