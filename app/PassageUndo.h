// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo for every change to a passage: one undo stack per open passage (the
// active one is the group's active stack, so Edit > Undo always acts on the passage
// in view). Changes are recorded as they are announced by the workspace, whoever made
// them (map, menus, waypoint editor, profile window, imports, optimiser), each as a
// snapshot of the passage before and after; one command class per kind of change
// gives the step its name. A drag of one waypoint is one step. The passage's saved
// mark follows its stack's clean state: undoing back to the state last saved marks
// the passage saved again.
#pragma once

#include "passage/PassageRecords.h"

#include <QObject>
#include <QPointer>
#include <QUndoCommand>

#include <map>
#include <memory>

class QUndoGroup;
class QUndoStack;

namespace tsr2 {
class PassageWorkspace;
struct PassageEvent;
}

namespace tsr2::app {

// What undo puts back: everything of a passage that is saved in its file.
struct PassageContent {
    std::string Version, Description;
    SerialDateTime Created = 0, DepartureDate = 0;
    std::vector<PassagePoint> Waypoints;
    std::int16_t LegacyWord = 0;
    VesselProfile Profile;

    static PassageContent Of(const PassageData& p);
    void ApplyTo(PassageData& p) const;
    bool operator==(const PassageContent&) const = default;
};

class PassageUndo;

// One recorded change: the passage's content before and after.
class PassageChangeCommand : public QUndoCommand {
public:
    PassageChangeCommand(PassageUndo& owner, PassageData* passage, PassageContent before, PassageContent after,
                         const QString& text);
    void undo() override;
    void redo() override;
    PassageData* passage() const { return passage_; }
    const PassageContent& before() const { return before_; }
    const PassageContent& after() const { return after_; }

protected:
    PassageUndo& owner_;
    PassageData* passage_;
    PassageContent before_, after_;
    bool first_ = true;  // the change was already made when the command was pushed
};

class AddWaypointCommand : public PassageChangeCommand {
public:
    AddWaypointCommand(PassageUndo& o, PassageData* p, PassageContent b, PassageContent a)
        : PassageChangeCommand(o, p, std::move(b), std::move(a), QStringLiteral("Add Waypoint")) {}
};
class InsertWaypointCommand : public PassageChangeCommand {
public:
    InsertWaypointCommand(PassageUndo& o, PassageData* p, PassageContent b, PassageContent a)
        : PassageChangeCommand(o, p, std::move(b), std::move(a), QStringLiteral("Insert Waypoint")) {}
};
class DeleteWaypointCommand : public PassageChangeCommand {
public:
    DeleteWaypointCommand(PassageUndo& o, PassageData* p, PassageContent b, PassageContent a)
        : PassageChangeCommand(o, p, std::move(b), std::move(a), QStringLiteral("Delete Waypoint")) {}
};
class ReversePassageCommand : public PassageChangeCommand {
public:
    ReversePassageCommand(PassageUndo& o, PassageData* p, PassageContent b, PassageContent a)
        : PassageChangeCommand(o, p, std::move(b), std::move(a), QStringLiteral("Reverse Passage")) {}
};
// Waypoint editor, imports into the passage, optimiser results kept.
class EditWaypointsCommand : public PassageChangeCommand {
public:
    EditWaypointsCommand(PassageUndo& o, PassageData* p, PassageContent b, PassageContent a)
        : PassageChangeCommand(o, p, std::move(b), std::move(a), QStringLiteral("Edit Waypoints")) {}
};
class ProfileChangeCommand : public PassageChangeCommand {
public:
    ProfileChangeCommand(PassageUndo& o, PassageData* p, PassageContent b, PassageContent a)
        : PassageChangeCommand(o, p, std::move(b), std::move(a), QStringLiteral("Change Vessel Profile")) {}
};
class DetailsChangeCommand : public PassageChangeCommand {
public:
    DetailsChangeCommand(PassageUndo& o, PassageData* p, PassageContent b, PassageContent a)
        : PassageChangeCommand(o, p, std::move(b), std::move(a), QStringLiteral("Edit Passage Details")) {}
};
// Moves of one waypoint during one drag merge into one step.
class MoveWaypointCommand : public PassageChangeCommand {
public:
    static constexpr int kId = 1;
    MoveWaypointCommand(PassageUndo& o, PassageData* p, PassageContent b, PassageContent a, int record,
                        int gesture)
        : PassageChangeCommand(o, p, std::move(b), std::move(a), QStringLiteral("Move Waypoint")),
          record_(record), gesture_(gesture) {}
    int id() const override { return kId; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    int record_, gesture_;
};

class PassageUndo : public QObject {
    Q_OBJECT
public:
    explicit PassageUndo(tsr2::PassageWorkspace& ws, QObject* parent = nullptr);
    ~PassageUndo() override;

    QUndoGroup* group() const { return group_; }
    QUndoStack* stackOf(const PassageData* passage) const;

    // Ends the current drag: the next move starts a new step (mouse released).
    void endGesture();

    // Used by the commands: puts a content back and announces it.
    void Restore(PassageData& passage, const PassageContent& content);

signals:
    // A step is complete on `passage`: a change recorded, undone or redone; the moves
    // of one drag count once, when the drag ends.
    void stepTaken(tsr2::PassageData* passage);

private:
    void OnEvent(const tsr2::PassageEvent& e);
    QUndoStack* EnsureStack(PassageData* passage);
    void Record(PassageData* passage, const tsr2::PassageEvent& e);

    tsr2::PassageWorkspace& ws_;
    QUndoGroup* group_;
    int observer_ = 0;
    bool restoring_ = false;
    int gesture_ = 0;
    PassageData* dragged_ = nullptr;  // moved in the drag under way
    struct Entry {
        QUndoStack* stack = nullptr;
        PassageContent last;  // the content as last recorded
    };
    std::map<const PassageData*, Entry> entries_;
};

}  // namespace tsr2::app
