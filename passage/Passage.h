// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace of open passages: one entry per passage tab, in tab order, with
// one active passage on which every editing operation acts. The map layers, the
// tab strip and the simulation mirror it through the passage-changed notification;
// nothing here calls into a window.
#pragma once

#include "passage/PassageRecords.h"
#include "passage/UserPrompts.h"
#include "passage/VesselProfile.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tsr2 {

// What changed. The map layer of a passage mirrors its records: RecordAdded adds
// one point object; RecordsChanged means "rebuild the layer from the records"
// (insert, delete, reverse, renumbering, records replaced); RecordMoved moves one
// object (usually already moved by the map's drag).
enum class PassageChange {
    Opened,            // a passage joined the workspace at `tabIndex` (new, read or imported): add tab + layer
    Closing,           // the passage at `tabIndex` is about to be destroyed: remove tab + layer
    Activated,         // the active passage changed (`tabIndex` may be -1): recolour layers, raise the layer
    RecordAdded,       // a record was appended at `recordIndex`; or, with recordIndex -1, only a point
                       // object at lat/lon titled `title` (AddWaypoint without a record)
    RecordsChanged,    // records inserted, deleted, reversed, renumbered or replaced: rebuild the layer
    RecordMoved,       // the position of record `recordIndex` changed
    ProfileChanged,    // the vessel profile changed (loaded, edited, saved under another name)
    DetailsChanged,    // description, departure information or other passage fields changed
    FileChanged,       // FileName changed (re-caption the tab)
    SavedChanged,      // the Saved mark changed
    ResultsInvalidated,  // nothing changed in the records, but the simulation results are no longer current
};

struct PassageEvent {
    PassageChange change;
    PassageData* passage = nullptr;  // null only for Activated with no passage
    int tabIndex = -1;
    int recordIndex = -1;
    double lat = 0, lon = 0;               // RecordAdded without a record
    std::string title;                     // RecordAdded: the point object's title
    bool recordsRearranged = false;        // records were deleted or their order changed (delete, reverse),
                                           // so a record index taken before may name another record
    bool resultsStale = false;             // clear the results-current flag of the simulation
    bool refreshReport = false;            // run the instant-report refresh now
};

using PassageObserver = std::function<void(const PassageEvent&)>;

// Messages of the editing operations.
namespace msg {
constexpr const char* NoWaypointToInsertBefore = "There is no selected waypoint to insert in front of.";
constexpr const char* NoWaypointToDelete = "There is no selected waypoint to delete";
constexpr const char* CannotDeleteOnlyWaypoint = "You can not delete the only waypoint in the passage";
constexpr const char* OnlyOneWaypoint = "There is only one waypoint!";
constexpr const char* ReverseQuestion =
    "Reversing a passage will delete all entered Noon Positions.  Are you sure you want to do this?";
constexpr const char* PassageFull = "The passage can not hold more than 32767 points.";
}  // namespace msg

class PassageWorkspace {
public:
    explicit PassageWorkspace(UserPrompts* prompts = nullptr);
    ~PassageWorkspace();
    PassageWorkspace(const PassageWorkspace&) = delete;
    PassageWorkspace& operator=(const PassageWorkspace&) = delete;

    // --- set-up by the program ---
    void SetPrompts(UserPrompts* prompts);
    UserPrompts* Prompts() const { return prompts_; }
    // Program folder (ending in '/') holding "NoName.VP".
    void SetProgramFolder(std::string folder) { programFolder_ = std::move(folder); }
    const std::string& ProgramFolder() const { return programFolder_; }
    // Reader of the "Default Profile" setting; nullopt when the value is missing.
    void SetDefaultProfileSource(std::function<std::optional<std::string>()> source);
    // Clock for "now" (tests fix it).
    void SetClock(std::function<SerialDateTime()> clock);
    SerialDateTime Now() const;

    // --- notification ---
    int Subscribe(PassageObserver observer);  // returns an id for Unsubscribe
    void Unsubscribe(int id);

    // --- the list ---
    int PassageCount() const { return static_cast<int>(passages_.size()); }
    PassageData* Passage(int tabIndex) const;
    int ActiveIndex() const { return active_; }
    PassageData* Active() const { return Passage(active_); }
    int IndexOf(const PassageData* passage) const;

    // --- operations ---
    // The profile a new passage starts from: the "Default Profile" file (or the program
    // folder's "NoName.VP" when the value is missing), else the built-in defaults.
    VesselProfile NewPassageProfile();
    // Creates an empty passage with the default profile at the end of the list and makes it active.
    PassageData& NewPassage();
    // Adds a passage built elsewhere (file reader, import) at the end of the list and
    // makes it active. Count is synchronised; Serial is assigned.
    PassageData& AddPassage(std::unique_ptr<PassageData> passage);
    // Appends a waypoint to the active passage (a new passage first when none is open).
    // With addRecord false only the map object is announced. Returns false when refused.
    bool AddWaypoint(double lat, double lon, bool addRecord = true, const std::string& notes = {});
    // Inserts a waypoint in front of waypoint number n.
    bool InsertWaypoint(double lat, double lon, int n);
    // Sets the position of record `index`. The caller runs the refresh when the drag ends.
    bool MoveWaypoint(int index, double lat, double lon);
    // Removes waypoint number n.
    bool DeleteWaypoint(int n);
    // Reverses the route of the active passage and drops its noon positions (asks first).
    bool ReversePassage();
    // Announces that the active passage's layer must be rebuilt from its records.
    void RebuildLayer();
    // Makes the passage at `tabIndex` the active one (also with the same index again).
    void ActivatePassage(int tabIndex);
    // Removes and destroys the passage at `tabIndex`. Closing the active passage
    // activates its neighbour (the tab before it, else the first); closing another
    // keeps the active one.
    void ClosePassage(int tabIndex);
    void CloseAll();

    // Loads a .VP file into a passage's profile (defaults when missing), then
    // announces ProfileChanged with stale results and a refresh.
    ProfileLoad LoadVesselProfile(const std::string& path, PassageData& passage);
    // Saves a passage's profile as a version 2 file and copies it into every other
    // open passage whose profile has the same FileName. False (message shown) on failure.
    bool SaveVesselProfile(const std::string& path, PassageData& passage);

    // For editors that change a passage directly (records, profile, details): keeps
    // Count in step, renumbers when records changed, clears Saved and announces it.
    void PassageEdited(PassageData& passage, PassageChange what, bool refresh = true);
    // Replaces the records of a passage (waypoint editor write-back, imports):
    // predicted noon positions are dropped and the rest renumbered.
    void ReplaceRecords(PassageData& passage, std::vector<PassagePoint> records);
    // Sets the Saved mark (announces SavedChanged when it changes).
    void SetSaved(PassageData& passage, bool saved);
    // Sets the file name (announces FileChanged when it changes).
    void SetFileName(PassageData& passage, const std::string& fileName);

    // Runs the passage-changed notification for any event (used by the file layer).
    void Notify(PassageEvent event);

private:
    UserPrompts* prompts_ = nullptr;
    std::string programFolder_;
    std::function<std::optional<std::string>()> defaultProfile_;
    std::function<SerialDateTime()> clock_;
    std::vector<std::unique_ptr<PassageData>> passages_;
    int active_ = -1;
    std::int32_t serial_ = 0;
    std::vector<std::pair<int, PassageObserver>> observers_;
    int nextObserverId_ = 1;

    void Inform(const std::string& text);
    void NotifyRecords(PassageData& p, PassageChange what, bool rearranged, bool refresh);
};

}  // namespace tsr2
