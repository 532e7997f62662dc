// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "passage/Passage.h"

#include <algorithm>

namespace tsr2 {

namespace {
PassageEvent Ev(PassageChange change, PassageData* passage = nullptr, int tabIndex = -1)
{
    PassageEvent e;
    e.change = change;
    e.passage = passage;
    e.tabIndex = tabIndex;
    return e;
}
}  // namespace

PassageWorkspace::PassageWorkspace(UserPrompts* prompts) : prompts_(prompts) {}

PassageWorkspace::~PassageWorkspace() = default;

void PassageWorkspace::SetPrompts(UserPrompts* prompts) { prompts_ = prompts; }

void PassageWorkspace::SetDefaultProfileSource(std::function<std::optional<std::string>()> source)
{
    defaultProfile_ = std::move(source);
}

void PassageWorkspace::SetClock(std::function<SerialDateTime()> clock) { clock_ = std::move(clock); }

SerialDateTime PassageWorkspace::Now() const { return clock_ ? clock_() : NowDateTime(); }

int PassageWorkspace::Subscribe(PassageObserver observer)
{
    const int id = nextObserverId_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

void PassageWorkspace::Unsubscribe(int id)
{
    std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void PassageWorkspace::Notify(PassageEvent event)
{
    // Observers may subscribe or unsubscribe while being told.
    const auto observers = observers_;
    for (const auto& [id, fn] : observers) fn(event);
}

PassageData* PassageWorkspace::Passage(int tabIndex) const
{
    if (tabIndex < 0 || tabIndex >= PassageCount()) return nullptr;
    return passages_[static_cast<std::size_t>(tabIndex)].get();
}

int PassageWorkspace::IndexOf(const PassageData* passage) const
{
    for (std::size_t i = 0; i < passages_.size(); ++i)
        if (passages_[i].get() == passage) return static_cast<int>(i);
    return -1;
}

void PassageWorkspace::Inform(const std::string& text)
{
    if (prompts_) prompts_->Information(text);
}

VesselProfile PassageWorkspace::NewPassageProfile()
{
    std::optional<std::string> path = defaultProfile_ ? defaultProfile_() : std::nullopt;
    // The shipped file is spelled "NoName.VP"; this file system tells the cases apart.
    if (!path) path = programFolder_ + "NoName.VP";
    VesselProfile profile;
    ::tsr2::LoadVesselProfile(*path, profile, prompts_, programFolder_);
    return profile;
}

PassageData& PassageWorkspace::NewPassage()
{
    auto p = std::make_unique<PassageData>();
    p->DepartureDate = 0;
    p->Version = PassageVersion;
    p->Created = Now();
    p->Profile = NewPassageProfile();
    p->Saved = false;
    return AddPassage(std::move(p));
}

PassageData& PassageWorkspace::AddPassage(std::unique_ptr<PassageData> passage)
{
    passage->Serial = ++serial_;
    if (passage->Waypoints.size() > static_cast<std::size_t>(MaxPassageRecords))
        passage->Waypoints.resize(static_cast<std::size_t>(MaxPassageRecords));
    passage->SyncCount();
    passages_.push_back(std::move(passage));
    const int index = PassageCount() - 1;
    PassageData& p = *passages_.back();
    Notify(Ev(PassageChange::Opened, &p, index));
    ActivatePassage(index);
    return p;
}

void PassageWorkspace::SetSaved(PassageData& passage, bool saved)
{
    if (passage.Saved == saved) return;
    passage.Saved = saved;
    Notify(Ev(PassageChange::SavedChanged, &passage, IndexOf(&passage)));
}

void PassageWorkspace::SetFileName(PassageData& passage, const std::string& fileName)
{
    if (passage.FileName == fileName) return;
    passage.FileName = fileName;
    Notify(Ev(PassageChange::FileChanged, &passage, IndexOf(&passage)));
}

void PassageWorkspace::NotifyRecords(PassageData& p, PassageChange what, bool rearranged, bool refresh)
{
    p.SyncCount();
    SetSaved(p, false);
    PassageEvent e = Ev(what, &p, IndexOf(&p));
    e.recordsRearranged = rearranged;
    e.resultsStale = true;
    e.refreshReport = refresh;
    Notify(e);
}

bool PassageWorkspace::AddWaypoint(double lat, double lon, bool addRecord, const std::string& notes)
{
    if (!Active()) NewPassage();
    PassageData& p = *Active();
    if (!addRecord) {
        // The records were filled by a reader: only the point object is wanted; the
        // map titles it with its position among the layer's objects.
        PassageEvent e = Ev(PassageChange::RecordAdded, &p, active_);
        e.lat = lat;
        e.lon = lon;
        e.resultsStale = true;
        e.refreshReport = true;
        SetSaved(p, false);
        Notify(e);
        return true;
    }
    if (p.Waypoints.size() >= static_cast<std::size_t>(MaxPassageRecords)) {
        Inform(msg::PassageFull);
        return false;
    }
    std::int32_t largest = 0;
    for (const auto& r : p.Waypoints) largest = std::max(largest, r.WPNum);
    PassagePoint r;
    r.Lat = lat;
    r.Lon = lon;
    r.Notes = notes;
    r.Time = 0;
    r.Date = Now();
    r.DateType = DT_None;
    r.WPNum = largest + 1;
    p.Waypoints.push_back(r);
    p.SyncCount();
    SetSaved(p, false);
    PassageEvent e = Ev(PassageChange::RecordAdded, &p, active_);
    e.recordIndex = static_cast<int>(p.Waypoints.size()) - 1;
    e.lat = lat;
    e.lon = lon;
    e.title = std::to_string(r.WPNum);
    e.resultsStale = true;
    e.refreshReport = true;
    Notify(e);
    return true;
}

bool PassageWorkspace::InsertWaypoint(double lat, double lon, int n)
{
    PassageData* p = Active();
    if (!p) return false;
    const int at = IndexOfWaypoint(*p, n);
    if (at < 0) {
        Inform(msg::NoWaypointToInsertBefore);
        return false;
    }
    if (p->Waypoints.size() >= static_cast<std::size_t>(MaxPassageRecords)) {
        Inform(msg::PassageFull);
        return false;
    }
    PassagePoint r;
    r.Lat = lat;
    r.Lon = lon;
    r.Date = Now();
    r.WPNum = n;
    for (std::size_t i = static_cast<std::size_t>(at); i < p->Waypoints.size(); ++i)
        if (p->Waypoints[i].WPNum > 0) ++p->Waypoints[i].WPNum;
    p->Waypoints.insert(p->Waypoints.begin() + at, r);
    NotifyRecords(*p, PassageChange::RecordsChanged, false, true);
    return true;
}

bool PassageWorkspace::MoveWaypoint(int index, double lat, double lon)
{
    PassageData* p = Active();
    if (!p || index < 0 || index >= static_cast<int>(p->Waypoints.size())) return false;
    auto& r = p->Waypoints[static_cast<std::size_t>(index)];
    r.Lat = lat;
    r.Lon = lon;
    SetSaved(*p, false);
    PassageEvent e = Ev(PassageChange::RecordMoved, p, active_);
    e.recordIndex = index;
    e.lat = lat;
    e.lon = lon;
    e.resultsStale = true;
    Notify(e);
    return true;
}

bool PassageWorkspace::DeleteWaypoint(int n)
{
    PassageData* p = Active();
    if (!p) return false;
    if (n <= 0) {
        Inform(msg::NoWaypointToDelete);
        return false;
    }
    if (p->Waypoints.size() <= 1) {
        Inform(msg::CannotDeleteOnlyWaypoint);
        return false;
    }
    const int at = IndexOfWaypoint(*p, n);
    if (at < 0) {
        Inform(msg::NoWaypointToDelete);
        return false;
    }
    p->Waypoints.erase(p->Waypoints.begin() + at);
    for (std::size_t i = static_cast<std::size_t>(at); i < p->Waypoints.size(); ++i)
        if (p->Waypoints[i].WPNum > 0) --p->Waypoints[i].WPNum;
    NotifyRecords(*p, PassageChange::RecordsChanged, true, true);
    return true;
}

bool PassageWorkspace::ReversePassage()
{
    PassageData* p = Active();
    Notify({PassageChange::ResultsInvalidated, p, active_, -1, 0, 0, {}, false, true, false});
    if (!p) return false;
    if (p->Waypoints.size() <= 1) {
        Inform(msg::OnlyOneWaypoint);
        return false;
    }
    const Answer a = prompts_ ? prompts_->Question(MessageKind::Information, msg::ReverseQuestion, Buttons::YesNo)
                              : Answer::No;
    if (a != Answer::Yes) return false;
    std::vector<PassagePoint> kept;
    for (auto it = p->Waypoints.rbegin(); it != p->Waypoints.rend(); ++it)
        if (it->WPNum > 0) kept.push_back(*it);
    std::int32_t n = 0;
    for (auto& r : kept) r.WPNum = ++n;
    p->Waypoints = std::move(kept);
    NotifyRecords(*p, PassageChange::RecordsChanged, true, true);
    return true;
}

void PassageWorkspace::RebuildLayer()
{
    if (PassageData* p = Active()) Notify(Ev(PassageChange::RecordsChanged, p, active_));
}

void PassageWorkspace::ActivatePassage(int tabIndex)
{
    PassageEvent e = Ev(PassageChange::Activated);
    e.resultsStale = true;
    if (passages_.empty()) {
        active_ = -1;
        Notify(e);
        return;
    }
    active_ = (tabIndex >= 0 && tabIndex < PassageCount()) ? tabIndex : -1;
    e.passage = Active();
    e.tabIndex = active_;
    e.refreshReport = true;
    Notify(e);
}

void PassageWorkspace::ClosePassage(int tabIndex)
{
    if (tabIndex < 0 || tabIndex >= PassageCount()) return;
    // A passage closed behind the one in view leaves that one in view.
    const PassageData* shown = tabIndex != active_ ? Active() : nullptr;
    Notify(Ev(PassageChange::Closing, Passage(tabIndex), tabIndex));
    passages_.erase(passages_.begin() + tabIndex);
    int next = -1;
    if (shown) next = IndexOf(shown);
    else if (tabIndex > 0) next = tabIndex - 1;
    else if (!passages_.empty()) next = 0;
    ActivatePassage(next);
}

void PassageWorkspace::CloseAll()
{
    while (!passages_.empty()) ClosePassage(PassageCount() - 1);
}

ProfileLoad PassageWorkspace::LoadVesselProfile(const std::string& path, PassageData& passage)
{
    const ProfileLoad result = ::tsr2::LoadVesselProfile(path, passage.Profile, prompts_, programFolder_);
    PassageEvent e = Ev(PassageChange::ProfileChanged, &passage, IndexOf(&passage));
    e.resultsStale = true;
    e.refreshReport = true;
    Notify(e);
    return result;
}

bool PassageWorkspace::SaveVesselProfile(const std::string& path, PassageData& passage)
{
    std::string error;
    if (!WriteVesselProfileFile(path, passage.Profile, error)) {
        if (prompts_) prompts_->Error(error);
        return false;
    }
    PassageEvent e = Ev(PassageChange::ProfileChanged, &passage, IndexOf(&passage));
    e.resultsStale = true;
    e.refreshReport = true;
    Notify(e);
    for (auto& other : passages_) {
        if (other.get() == &passage || other->Profile.FileName != passage.Profile.FileName) continue;
        other->Profile = passage.Profile;
        PassageEvent o = Ev(PassageChange::ProfileChanged, other.get(), IndexOf(other.get()));
        o.resultsStale = true;
        o.refreshReport = true;
        Notify(o);
    }
    return true;
}

void PassageWorkspace::PassageEdited(PassageData& passage, PassageChange what, bool refresh)
{
    if (passage.Waypoints.size() > static_cast<std::size_t>(MaxPassageRecords))
        passage.Waypoints.resize(static_cast<std::size_t>(MaxPassageRecords));
    if (what == PassageChange::RecordsChanged) RenumberWaypoints(passage);
    NotifyRecords(passage, what, false, refresh);
}

void PassageWorkspace::ReplaceRecords(PassageData& passage, std::vector<PassagePoint> records)
{
    std::erase_if(records, [](const PassagePoint& r) { return r.DateType == DT_PredictedNoon; });
    passage.Waypoints = std::move(records);
    PassageEdited(passage, PassageChange::RecordsChanged, true);
}

}  // namespace tsr2
