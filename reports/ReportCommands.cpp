// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/ReportCommands.h"

#include "ui/UiPrompts.h"
#include "settings/Folders.h"
#include "settings/Settings.h"
#include "climate/PassageSimulator.h"
#include "interchange/WaypointExport.h"
#include "passage/Passage.h"
#include "reports/InstantReportWindow.h"
#include "reports/PassageWorkbook.h"
#include "reports/ReportContext.h"
#include "reports/ReportWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <exception>

namespace tsr2::app {

ReportCommands::ReportCommands(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QWidget* window)
    : QObject(window), ws_(ws), prompts_(prompts), window_(window)
{
    setObjectName(QStringLiteral("ReportCommands"));
}

void ReportCommands::Run(const QString& name)
{
    if (name == QLatin1String(kWorkbookName)) {
        ExportWorkbook();
        return;
    }
    if (const auto kind = tsr2::ReportKindFromMenuName(name.toStdString())) RunReport(*kind);
}

tsr2::ReportInputs ReportCommands::Inputs() const
{
    tsr2::ReportInputs in;
    const int m = month ? month() : 1;
    in.Passage = ws_.Passage(ws_.ActiveIndex());
    in.Points = tsr2::ProgramSimulator().Points();
    in.Cyclones = tsr2::ProgramSimulator().Cyclones();
    in.Settings = tsr2::ReportSettingsFrom(tsr2::Settings, m);
    in.Today = tsr2::TodayDate();
    in.ShortDate = tsr2::LocaleShortDate();
    in.ShortDateTime = tsr2::LocaleShortDateTime();
    in.Page = tsr2::LocalePageSetup();
    return in;
}

bool ReportCommands::SimulateActive()
{
    tsr2::PassageData* p = ws_.Passage(ws_.ActiveIndex());
    if (!p) return false;
    std::string error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        error = tsr2::ProgramSimulator().SimulatePassage(*p, ProgramSimulationSettings(month ? month() : 1));
    } catch (const std::exception& e) {
        error = e.what();
    }
    QApplication::restoreOverrideCursor();
    if (simulated) simulated(!error.empty());
    if (!error.empty()) {
        prompts_.Error(error);
        return false;
    }
    return true;
}

bool ReportCommands::RunReport(tsr2::ReportKind kind)
{
    if (leaveAddMode) leaveAddMode();
    const bool map = kind == tsr2::ReportKind::MapView;
    if (!map && !ws_.Passage(ws_.ActiveIndex())) {
        prompts_.Information(kNoPassage);
        return false;
    }
    lastReport_ = QString::fromLatin1(tsr2::ReportMenuName(kind));
    if (!map && !SimulateActive()) return false;

    ReportWindow window(prompts_, window_);
    window.help = help;
    // Each showing and each save builds the report from scratch.
    window.build = [this, kind](tsr2::ReportDocument& doc) {
        tsr2::ReportInputs in = Inputs();
        if (kind == tsr2::ReportKind::MapView && mapPicture) in.MapPicture = tsr2::MapPictureFrom(mapPicture());
        tsr2::BuildReport(kind, in, doc);
    };
    if (showWindow)
        showWindow(window);
    else
        window.exec();
    return true;
}

bool ReportCommands::ExportWorkbook()
{
    if (leaveAddMode) leaveAddMode();
    const tsr2::PassageData* p = ws_.Passage(ws_.ActiveIndex());
    if (!p) {
        prompts_.Information(kNoPassage);
        return false;
    }
    if (!SimulateActive()) return false;

    tsr2::FileDialogRequest req;
    req.title = "Save Workbook As...";
    req.defaultExt = "xlsx";
    req.filter = "Excel Workbooks|*.XLSX";
    req.initialDir = tsr2::RememberedFolder("LastExportDirectory");
    req.fileName = tsr2::PassageCaption(*p) + ".xlsx";
    req.overwritePrompt = true;
    const auto chosen = prompts_.SaveFile(req);
    if (!chosen || chosen->empty()) return false;
    const QString path = QFileInfo(QString::fromStdString(*chosen)).absoluteFilePath();

    std::string error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = tsr2::WritePassageWorkbook(Inputs(), path.toStdString(), error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        prompts_.Error(error);
        return false;
    }
    tsr2::RememberFolder("LastExportDirectory", QFileInfo(path).absolutePath().toStdString() + "/");
    // Left open for the user, as a spreadsheet application would show it.
    const bool opened = openFile ? openFile(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        prompts_.Warn(QString::fromLatin1(tsr2::WorkbookNotOpenedMessage).arg(path));
    return true;
}

}  // namespace tsr2::app
