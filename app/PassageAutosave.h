// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Autosaves of passages with unsaved changes, so that a crash loses little work.
//
// Each modified passage is written to a file of its own in this window's folder below
// the autosave folder (DefaultFolder(): $XDG_STATE_HOME/tsr2/autosave, else
// ~/.local/state/tsr2/autosave) after each undo step and every minute, through a
// temporary file and a rename. The autosave goes when its passage is saved, or closed
// without saving, and the window's folder goes when the window closes normally
// (finish()). While the window runs it holds a lock file beside its folder, so that
// no other start offers its autosaves; a folder whose lock no running program holds
// was left by a crash, and the next start offers its passages back
// (OfferAutosaveRestore). Restored passages open as modified, under their own file
// names, so that Save writes where the passage belongs.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

class QLockFile;
class QListWidget;

namespace tsr2 {
class PassageWorkspace;
struct PassageData;
struct PassageEvent;
}  // namespace tsr2

namespace tsr2::app {

class UiPrompts;

class PassageAutosave : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultIntervalMs = 60 * 1000;
    // $XDG_STATE_HOME/tsr2/autosave, else ~/.local/state/tsr2/autosave.
    static QString DefaultFolder();

    // Keeps autosaves of `ws`'s passages below `folder`.
    PassageAutosave(tsr2::PassageWorkspace& ws, const QString& folder, QObject* parent = nullptr);
    // Leaves the autosaves where they are: only finish() removes them.
    ~PassageAutosave() override;

    QString folder() const { return root_; }
    // This window's own folder; "" until the first autosave is written.
    QString windowFolder() const { return windowFolder_; }
    // The every-minute timer (running from construction).
    QTimer& timer() { return timer_; }

    // An undo step ended on `passage`: its autosave is written now (unless it is saved).
    void stepTaken(tsr2::PassageData* passage);
    // Writes every passage changed since its last autosave.
    void saveChanged();
    // The window closed normally: its folder and its lock go.
    void finish();

    // The autosave of `passage`, "" when there is none.
    QString fileOf(const tsr2::PassageData* passage) const;
    // Why the last autosave could not be written; "" after a successful one.
    QString lastError() const { return lastError_; }

    // --- what windows that did not close normally left behind ---
    struct Leftover {
        QString file;         // the autosave
        QString caption;      // the passage's tab caption
        QString passageFile;  // where the passage is saved; "" for one never saved
        QDateTime written;    // when the autosave was written (local time)
        QString problem;      // why it can not be restored; "" when it can
    };
    // The autosaves in folders that no running program holds, newest first. Their folders
    // stay locked by this window until discardLeftovers() or releaseLeftovers().
    std::vector<Leftover> takeLeftovers();
    // Opens a left-over passage as a modified passage (its own file name kept; a passage
    // of that file already open takes the contents as one undoable change); false with
    // the reason in `why`.
    bool restore(const Leftover& leftover, QString* why = nullptr);
    // Removes the left-over folders taken (once the user has chosen what to restore).
    void discardLeftovers();
    // Leaves them for a later start.
    void releaseLeftovers();

private:
    struct Entry {
        QString file;        // "" until written
        bool dirty = false;  // changed since the last autosave
    };
    void OnEvent(const tsr2::PassageEvent& e);
    bool Write(tsr2::PassageData& passage);
    void Remove(const tsr2::PassageData* passage);
    bool EnsureWindowFolder();

    tsr2::PassageWorkspace& ws_;
    QString root_;
    QString windowFolder_;
    std::unique_ptr<QLockFile> lock_;
    int observer_ = 0;
    QTimer timer_;
    std::map<const tsr2::PassageData*, Entry> entries_;
    QString lastError_;
    struct Taken {
        QString folder;
        std::unique_ptr<QLockFile> lock;
    };
    std::vector<Taken> taken_;
};

// The question at start-up: lists the passages left by a window that did not close
// normally (name and time of the autosave; the file as its hint), each ticked to be
// restored. "Restore" opens the ticked ones and discards the rest, "Discard" discards
// them all, "Decide Later" (or closing the dialog) keeps them for the next start.
class AutosaveRestoreDialog : public QDialog {
    Q_OBJECT
public:
    AutosaveRestoreDialog(PassageAutosave& autosave, UiPrompts& prompts,
                          std::vector<PassageAutosave::Leftover> leftovers, QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }

private:
    void RestoreTicked();

    PassageAutosave& autosave_;
    UiPrompts& prompts_;
    std::vector<PassageAutosave::Leftover> leftovers_;
    QListWidget* list_ = nullptr;
    bool answered_ = false;
};

// Opens the dialog (window-modal over `parent`, not blocking) when there is anything to
// restore; returns it, or nullptr when nothing was left. Failures are told to `prompts`.
AutosaveRestoreDialog* OfferAutosaveRestore(PassageAutosave& autosave, UiPrompts& prompts, QWidget* parent);

}  // namespace tsr2::app
