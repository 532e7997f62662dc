// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Files dropped on the main window: passages (.TR2, .PSG) are opened, route files from
// other programs (.gpx, MaxSea .wpt) imported as new passages, and a vessel profile
// (.VP) is loaded into the active passage. The work itself is done by the same
// commands as the File menu's; this only sorts the files and hands them on.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

namespace tsr2 {
class PassageWorkspace;
}

namespace tsr2::app {

class UiPrompts;

enum class DroppedFileKind { Passage, Profile, MaxSea, Gpx, Other };

// By the file name's extension, without regard to case.
DroppedFileKind KindOfDroppedFile(const QString& path);

class DropHandler : public QObject {
    Q_OBJECT
public:
    // Accepts drops on `window` (and every child that does not take them itself).
    DropHandler(QWidget* window, tsr2::PassageWorkspace& ws, UiPrompts& prompts, QObject* parent = nullptr);
    ~DropHandler() override;

    // The commands (set by the window). A missing one makes its kind of file unhandled.
    std::function<bool(const QString&)> openPassage;  // File > Open on one file
    std::function<bool(const QString&)> importMaxSea;
    std::function<bool(const QString&)> importGpx;    // optional: without it .gpx drops are refused
    // Loads a .VP into the active passage; the default checks the file first and
    // leaves the passage alone when it is damaged.
    std::function<bool(const QString&)> loadProfile;

    // Local files among the data that some command would take.
    QStringList acceptableFiles(const QMimeData* data) const;
    // Handles the files in order; returns how many were opened, imported or loaded.
    int handleFiles(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Handles(DroppedFileKind kind) const;
    bool LoadProfile(const QString& path);

    QPointer<QWidget> window_;
    tsr2::PassageWorkspace& ws_;
    UiPrompts& prompts_;
};

}  // namespace tsr2::app
