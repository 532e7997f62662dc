// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The report commands of the main window: File > Reports > "Passage Summary",
// "Great Circle Route", "Weather Conditions", "Vessel Performance", "Vessel Speed
// Profile", "Excel Based Data" and "Screen Shot", and the Reports button that runs
// the last report again. Each passage report simulates the active passage first and
// opens the report window; "Excel Based Data" writes the passage workbook where the
// user chooses and opens it with the desktop's spreadsheet application.
#pragma once

#include "reports/ReportBuilders.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

namespace tsr2 {
class PassageWorkspace;
}

namespace tsr2::app {

class ReportWindow;
class UiPrompts;

class ReportCommands : public QObject {
    Q_OBJECT
public:
    ReportCommands(tsr2::PassageWorkspace& ws, UiPrompts& prompts, QWidget* window);

    static constexpr const char* kNoPassage = "You must have a passage open prior to generating a report.";
    static constexpr const char* kWorkbookName = "Excel Based Data";

    // Hooks from the main window (all optional).
    std::function<void()> leaveAddMode;       // press Stop Adding Waypoints
    std::function<int()> month;               // the pilot chart month in force
    std::function<QImage()> mapPicture;       // the map view as drawn on screen
    std::function<void(bool failed)> simulated;  // a report simulated the active passage
    std::function<void()> help;               // help on reports
    // Opens a saved workbook with the desktop's default application; false when none
    // could be started. The default asks the desktop; tests put their own in.
    std::function<bool(const QString& path)> openFile;
    // Shows the report window modally; tests may look at it instead.
    std::function<void(ReportWindow& window)> showWindow;

    // Runs a command by its menu name; unknown names do nothing.
    void Run(const QString& name);
    // The Reports button (and F5): the last report run from the menus.
    void RunLast() { Run(lastReport_); }
    QString LastReport() const { return lastReport_; }

    // One report (steps: leave adding mode, passage check, simulation, window).
    bool RunReport(tsr2::ReportKind kind);
    // "Excel Based Data": passage check, simulation, save dialog, workbook, opening.
    bool ExportWorkbook();

    // The inputs of a report of the active passage from the program's simulation.
    tsr2::ReportInputs Inputs() const;

private:
    bool SimulateActive();

    tsr2::PassageWorkspace& ws_;
    UiPrompts& prompts_;
    QWidget* window_;
    QString lastReport_ = QStringLiteral("Passage Summary");
};

}  // namespace tsr2::app
