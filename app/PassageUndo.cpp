// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/PassageUndo.h"

#include "passage/Passage.h"

#include <QUndoGroup>
#include <QUndoStack>

#include <algorithm>
#include <utility>

namespace tsr2::app {

PassageContent PassageContent::Of(const PassageData& p)
{
    PassageContent c;
    c.Version = p.Version;
    c.Description = p.Description;
    c.Created = p.Created;
    c.DepartureDate = p.DepartureDate;
    c.Waypoints = p.Waypoints;
    c.LegacyWord = p.LegacyWord;
    c.Profile = p.Profile;
    return c;
}

void PassageContent::ApplyTo(PassageData& p) const
{
    p.Version = Version;
    p.Description = Description;
    p.Created = Created;
    p.DepartureDate = DepartureDate;
    p.Waypoints = Waypoints;
    p.LegacyWord = LegacyWord;
    p.Profile = Profile;
    p.SyncCount();
}

PassageChangeCommand::PassageChangeCommand(PassageUndo& owner, PassageData* passage, PassageContent before,
                                           PassageContent after, const QString& text)
    : QUndoCommand(text), owner_(owner), passage_(passage), before_(std::move(before)), after_(std::move(after))
{
}

void PassageChangeCommand::undo() { owner_.Restore(*passage_, before_); }

void PassageChangeCommand::redo()
{
    if (first_) {
        first_ = false;  // pushed after the change itself
        return;
    }
    owner_.Restore(*passage_, after_);
}

bool MoveWaypointCommand::mergeWith(const QUndoCommand* other)
{
    auto* o = dynamic_cast<const MoveWaypointCommand*>(other);
    if (!o || o->passage_ != passage_ || o->record_ != record_ || o->gesture_ != gesture_) return false;
    after_ = o->after_;
    // A drag that ended where it began (Escape) leaves no step behind.
    setObsolete(after_ == before_);
    return true;
}

PassageUndo::PassageUndo(tsr2::PassageWorkspace& ws, QObject* parent)
    : QObject(parent), ws_(ws), group_(new QUndoGroup(this))
{
    for (int i = 0; i < ws_.PassageCount(); ++i) EnsureStack(ws_.Passage(i));
    if (PassageData* a = ws_.Active()) group_->setActiveStack(stackOf(a));
    observer_ = ws_.Subscribe([this](const tsr2::PassageEvent& e) { OnEvent(e); });
}

PassageUndo::~PassageUndo()
{
    // The stacks go with the group; their last signals must not reach the passages.
    for (auto& [passage, entry] : entries_) entry.stack->disconnect(this);
    ws_.Unsubscribe(observer_);
}

QUndoStack* PassageUndo::stackOf(const PassageData* passage) const
{
    auto it = entries_.find(passage);
    return it == entries_.end() ? nullptr : it->second.stack;
}

QUndoStack* PassageUndo::EnsureStack(PassageData* passage)
{
    Entry& e = entries_[passage];
    if (e.stack) return e.stack;
    e.stack = new QUndoStack(group_);
    e.last = PassageContent::Of(*passage);
    // A passage that is not as in its file (new, imported) has no clean state to return to.
    if (!passage->Saved) e.stack->resetClean();
    connect(e.stack, &QUndoStack::cleanChanged, this, [this, passage](bool clean) {
        if (restoring_ || ws_.IndexOf(passage) < 0) return;
        ws_.SetSaved(*passage, clean);
    });
    return e.stack;
}

void PassageUndo::Restore(PassageData& passage, const PassageContent& content)
{
    const bool profileChanged = !(passage.Profile == content.Profile);
    const bool recordsChanged = passage.Waypoints != content.Waypoints;
    restoring_ = true;
    content.ApplyTo(passage);
    if (recordsChanged || !profileChanged) ws_.PassageEdited(passage, tsr2::PassageChange::RecordsChanged);
    if (profileChanged) ws_.PassageEdited(passage, tsr2::PassageChange::ProfileChanged);
    restoring_ = false;
    entries_[&passage].last = content;
    // The stack moves its index after this; its clean signal sets the mark. Where the
    // clean state does not change, the passage is modified.
    emit stepTaken(&passage);
}

void PassageUndo::endGesture()
{
    ++gesture_;
    if (PassageData* p = std::exchange(dragged_, nullptr)) emit stepTaken(p);
}

void PassageUndo::OnEvent(const tsr2::PassageEvent& e)
{
    switch (e.change) {
    case tsr2::PassageChange::Opened:
        if (e.passage) EnsureStack(e.passage);
        return;
    case tsr2::PassageChange::Closing:
        if (dragged_ == e.passage) dragged_ = nullptr;
        if (auto it = entries_.find(e.passage); it != entries_.end()) {
            QUndoStack* s = it->second.stack;
            entries_.erase(it);
            // A stack being destroyed reports a change of its clean state; the passage
            // going away must not hear it.
            s->disconnect(this);
            delete s;
        }
        return;
    case tsr2::PassageChange::Activated:
        group_->setActiveStack(e.passage ? EnsureStack(e.passage) : nullptr);
        return;
    case tsr2::PassageChange::SavedChanged:
        // Saved to its file: this is the new clean state.
        if (e.passage && e.passage->Saved && !restoring_) {
            QUndoStack* s = EnsureStack(e.passage);
            if (!s->isClean()) s->setClean();
        }
        return;
    case tsr2::PassageChange::RecordAdded:
    case tsr2::PassageChange::RecordsChanged:
    case tsr2::PassageChange::RecordMoved:
    case tsr2::PassageChange::ProfileChanged:
    case tsr2::PassageChange::DetailsChanged:
        if (e.passage && !restoring_) Record(e.passage, e);
        return;
    default:
        return;
    }
}

namespace {
bool IsReversal(const std::vector<PassagePoint>& a, const std::vector<PassagePoint>& b)
{
    std::vector<const PassagePoint*> wa, wb;
    for (const auto& r : a)
        if (!IsNoonPosition(r)) wa.push_back(&r);
    for (const auto& r : b)
        if (!IsNoonPosition(r)) wb.push_back(&r);
    if (wa.size() != wb.size() || wa.size() < 2) return false;
    for (std::size_t i = 0; i < wa.size(); ++i) {
        const PassagePoint& x = *wa[i];
        const PassagePoint& y = *wb[wb.size() - 1 - i];
        if (x.Lat != y.Lat || x.Lon != y.Lon) return false;
    }
    return true;
}
}  // namespace

void PassageUndo::Record(PassageData* passage, const tsr2::PassageEvent& e)
{
    QUndoStack* stack = EnsureStack(passage);
    Entry& entry = entries_[passage];
    PassageContent now = PassageContent::Of(*passage);
    if (now == entry.last) return;  // announced, but nothing saved in the file changed
    PassageContent before = std::move(entry.last);
    entry.last = now;

    std::unique_ptr<PassageChangeCommand> cmd;
    using C = tsr2::PassageChange;
    const int wBefore = std::count_if(before.Waypoints.begin(), before.Waypoints.end(),
                                      [](const PassagePoint& r) { return !IsNoonPosition(r); });
    const int wAfter = std::count_if(now.Waypoints.begin(), now.Waypoints.end(),
                                     [](const PassagePoint& r) { return !IsNoonPosition(r); });
    if (e.change == C::RecordMoved) {
        cmd = std::make_unique<MoveWaypointCommand>(*this, passage, std::move(before), std::move(now), e.recordIndex,
                                                    gesture_);
    } else if (e.change == C::ProfileChanged && before.Waypoints == now.Waypoints) {
        cmd = std::make_unique<ProfileChangeCommand>(*this, passage, std::move(before), std::move(now));
    } else if (e.change == C::DetailsChanged && before.Waypoints == now.Waypoints) {
        cmd = std::make_unique<DetailsChangeCommand>(*this, passage, std::move(before), std::move(now));
    } else if (e.change == C::RecordAdded) {
        cmd = std::make_unique<AddWaypointCommand>(*this, passage, std::move(before), std::move(now));
    } else if (wAfter == wBefore + 1) {
        cmd = std::make_unique<InsertWaypointCommand>(*this, passage, std::move(before), std::move(now));
    } else if (wAfter == wBefore - 1) {
        cmd = std::make_unique<DeleteWaypointCommand>(*this, passage, std::move(before), std::move(now));
    } else if (IsReversal(before.Waypoints, now.Waypoints)) {
        cmd = std::make_unique<ReversePassageCommand>(*this, passage, std::move(before), std::move(now));
    } else {
        cmd = std::make_unique<EditWaypointsCommand>(*this, passage, std::move(before), std::move(now));
    }
    if (e.change == C::RecordMoved) {
        // The moves of one drag merge into one step, complete when the drag ends.
        dragged_ = passage;
        stack->push(cmd.release());
        return;
    }
    stack->push(cmd.release());
    emit stepTaken(passage);
}

}  // namespace tsr2::app
