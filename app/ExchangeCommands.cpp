// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/ExchangeCommands.h"

#include "ui/UiPrompts.h"
#include "settings/Folders.h"
#include "dialogs/TableImportDialog.h"
#include "interchange/GpxImport.h"
#include "interchange/MaxSeaImport.h"
#include "passage/Passage.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QWidget>

namespace tsr2::app {

namespace {
std::string FolderOf(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString() + "/";
}
}  // namespace

ExchangeCommands::ExchangeCommands(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QObject* parent)
    : QObject(parent), ws_(ws), prompts_(prompts)
{
    chooseRoute = [this](const QStringList& captions) -> std::optional<int> {
        bool ok = false;
        // Captions begin with the kind: "Route 1: ...", "Track 2 (...)".
        const bool tracks = !captions.isEmpty() && captions.front().startsWith(QLatin1String("Track"));
        const QString item = QInputDialog::getItem(qobject_cast<QWidget*>(this->parent()), tr("Import GPX File"),
                                                   tracks ? tr("The file holds several tracks. Import which one?")
                                                          : tr("The file holds several routes. Import which one?"),
                                                   captions, 0, false, &ok);
        if (!ok) return std::nullopt;
        return static_cast<int>(captions.indexOf(item));
    };
    runDialog = [](QDialog& d) { d.exec(); };
}

void ExchangeCommands::LeaveAddMode()
{
    if (leaveAddMode) leaveAddMode();
}

bool ExchangeCommands::Export(tsr2::ExportFormat format)
{
    const tsr2::PassageData* passage = ws_.Active();
    if (!passage) {
        prompts_.Information(tsr2::NoOpenPassageToExportMessage);
        return false;
    }
    LeaveAddMode();

    tsr2::FileDialogRequest req;
    req.title = tsr2::ExportDialogTitle;
    req.defaultExt = tsr2::ExportDefaultExtension(format);
    req.initialDir = tsr2::RememberedFolder(tsr2::LastExportDirectorySetting);
    req.fileName = tsr2::ProposedExportFileName(passage->FileName, format);
    req.filter = tsr2::ExportFileFilter(format);
    req.overwritePrompt = true;
    const auto chosen = prompts_.SaveFile(req);
    if (!chosen || chosen->empty()) return false;

    if (!tsr2::HasExportExtension(*chosen, format)) {
        prompts_.Error(tsr2::ExportExtensionMessage(format));
        return false;
    }
    // A second start may hand over a file while the dialog is open: export the
    // passage the user asked for, when it is still there.
    if (ws_.IndexOf(passage) < 0) return false;
    const std::string error = format == tsr2::ExportFormat::Gpx ? tsr2::WriteGpxFile(*passage, *chosen)
                                                                : tsr2::WriteKmlFile(*passage, *chosen);
    if (!error.empty()) {
        prompts_.Error(error);
        return false;
    }
    tsr2::RememberFolder(tsr2::LastExportDirectorySetting, FolderOf(*chosen));
    return true;
}

bool ExchangeCommands::ImportMaxSea()
{
    LeaveAddMode();
    tsr2::FileDialogRequest req;
    req.title = tsr2::MaxSeaDialogTitle;
    req.initialDir = tsr2::RememberedFolder(tsr2::LastMaxSeaDirectorySetting);
    req.fileName.clear();
    req.filter = tsr2::MaxSeaFileFilter;
    req.multiSelect = true;
    req.mustExist = true;
    const std::vector<std::string> files = prompts_.OpenFiles(req);
    if (files.empty() || files.front().empty()) return false;
    if (!ImportMaxSeaFile(files.front())) return false;
    tsr2::RememberFolder(tsr2::LastMaxSeaDirectorySetting, FolderOf(files.front()));
    return true;
}

bool ExchangeCommands::ImportMaxSeaFile(const std::string& path)
{
    std::string notice;
    const std::string error = tsr2::ImportMaxSeaFile(ws_, path, &notice);
    if (!error.empty()) {
        prompts_.Error(error);
        return false;
    }
    // The workspace announced the new records: results stale, instant report refreshed.
    if (!notice.empty()) prompts_.Information(notice);
    return true;
}

bool ExchangeCommands::ImportGpx()
{
    LeaveAddMode();
    tsr2::FileDialogRequest req;
    req.title = tsr2::GpxImportDialogTitle;
    req.initialDir = tsr2::RememberedFolder(tsr2::LastExportDirectorySetting);
    req.filter = tsr2::GpxImportFileFilter;
    req.mustExist = true;
    const std::vector<std::string> files = prompts_.OpenFiles(req);
    if (files.empty() || files.front().empty()) return false;
    if (!ImportGpxFile(files.front())) return false;
    tsr2::RememberFolder(tsr2::LastExportDirectorySetting, FolderOf(files.front()));
    return true;
}

bool ExchangeCommands::ImportGpxFile(const std::string& path)
{
    const std::string absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    bool cancelled = false;
    const tsr2::GpxChooser chooser = [this](const std::vector<std::string>& captions) -> std::optional<int> {
        QStringList list;
        for (const auto& c : captions) list << QString::fromStdString(c);
        return chooseRoute ? chooseRoute(list) : std::optional<int>(0);
    };
    const std::string error = tsr2::ImportGpxFile(ws_, absolute, std::nullopt, chooser, &cancelled);
    if (!error.empty()) {
        prompts_.Error(error);
        return false;
    }
    return !cancelled;
}

bool ExchangeCommands::ImportTable()
{
    LeaveAddMode();
    TableImportDialog dialog(ws_, prompts_, qobject_cast<QWidget*>(parent()));
    const int before = ws_.PassageCount();
    if (runDialog) runDialog(dialog);
    return ws_.PassageCount() > before;
}

}  // namespace tsr2::app
