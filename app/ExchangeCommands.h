// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Route exchange commands of the main window: File > Export Passage As... > GPX / KML
// and File > Import Passage From... > Table / MaxSea WPT File / GPX. The writers and the reader
// live in interchange/; this is the dialog flow around them.
#pragma once

#include "interchange/GpxKmlExport.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

class QDialog;

namespace tsr2 {
class PassageWorkspace;
}

namespace tsr2::app {

class UiPrompts;

class ExchangeCommands : public QObject {
    Q_OBJECT
public:
    ExchangeCommands(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QObject* parent = nullptr);

    // Window hooks (optional).
    std::function<void()> leaveAddMode;  // press Stop Adding Waypoints
    // Picks one of a GPX file's routes (0-based), nullopt to cancel. Default: a list dialog.
    std::function<std::optional<int>(const QStringList& captions)> chooseRoute;
    // Runs the table import dialog (default: modal); tests drive it instead.
    std::function<void(QDialog& dialog)> runDialog;

    // Export the active passage: save dialog, extension check, writer, remembered
    // folder. True when a file was written.
    bool Export(tsr2::ExportFormat format);

    // Open dialog, then ImportMaxSeaFile on the first chosen file. True when a new
    // passage was opened.
    bool ImportMaxSea();
    // The import of one file with its messages (also used after the dialog).
    bool ImportMaxSeaFile(const std::string& path);

    // File > Import Passage From... > GPX: open dialog, then ImportGpxFile.
    bool ImportGpx();
    // The import of one GPX file with its messages; a file with several routes asks
    // which one. True when a new passage was opened.
    bool ImportGpxFile(const std::string& path);

    // File > Import Passage From... > Table: the paste grid. True when a passage was imported.
    bool ImportTable();

private:
    void LeaveAddMode();

    tsr2::PassageWorkspace& ws_;
    UiPrompts& prompts_;
};

}  // namespace tsr2::app
