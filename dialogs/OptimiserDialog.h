// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The route optimiser's dialog ("Route Optimization"): the parameter sentence (the leg,
// the two quantities and their directions, the new waypoints, routes and iterations), the
// slider between the two quantities, the figures of the leg as it is and of the best route
// so far, the progress, and OK / Stop / Cancel. The run goes on off the window's thread
// (OptimiserRun) while the map shows the population; at its end the user decides whether
// the new waypoints go into the passage. A run that finds nothing better than the leg as
// it is says so and leaves the passage alone.
#pragma once

#include "ui/UiPrompts.h"
#include "dialogs/OptimiserRun.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QWidget;

namespace tsr2 {

class MapView;
class OptimiserMapDrawing;
class ParameterSentence;
class PassageWorkspace;

// Messages of the command that opens the dialog.
inline constexpr const char* NoWaypointToOptimiseMessage = "There is no selected waypoint to optimize from";
inline constexpr const char* TooFewWaypointsToOptimiseMessage = "You need two waypoints to optimize a route between.";
inline constexpr const char* LastWaypointOptimiseMessage = "You can not optimize the last point in a route.";
inline constexpr const char* SaveOptimisedQuestion = "Would you like to save the new waypoints as part of the passage?";

class OptimiserDialog : public QDialog {
    Q_OBJECT
public:
    // What the dialog needs of the rest of the program.
    struct Environment {
        PassageWorkspace* workspace = nullptr;
        app::UiPrompts* prompts = nullptr;
        OptimiserRun::SourceFactory sources;                 // pilot charts of a run
        std::function<SimulationSettings()> settings;        // with the main window's month
        std::function<UnitSettings()> units;                 // display units of the figures
        std::function<QColor()> lineColour;                  // "GCLinesColor"
        MapView* map = nullptr;                              // where the population is drawn
    };

    explicit OptimiserDialog(Environment environment, QWidget* parent = nullptr);
    ~OptimiserDialog() override;

    // Prepares a showing for the leg from waypoint `firstWaypoint` to the next: the stored
    // choices, the buttons and figures of a fresh start.
    void prepare(int firstWaypoint);

    // Threads that sail a generation (0 one per core); tests use 1.
    void setWorkers(int workers) { workers_ = workers; }

    // --- the controls, for the window's tests ---
    ParameterSentence* sentence() const { return sentence_; }
    QSlider* slider() const { return slider_; }
    QLabel* parameterCaption(int which) const { return which == 1 ? lblParameter1_ : lblParameter2_; }
    QLabel* referenceLabel(int which) const { return which == 1 ? lblOrig1_ : lblOrig2_; }
    QLabel* optimisedLabel(int which) const { return which == 1 ? lblNew1_ : lblNew2_; }
    QLabel* optimisedCaption() const { return lblOptimized_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* cancelButton() const { return cancel_; }
    QCheckBox* seedCheck() const { return seedCheck_; }
    QSpinBox* seedBox() const { return seed_; }
    QCheckBox* avoidLandCheck() const { return avoidLand_; }
    OptimiserRun& run() const { return *run_; }
    OptimiserMapDrawing* drawing() const { return drawing_; }
    bool isRunning() const;
    // The current choices of the sentence and the slider.
    OptimiserChoices currentChoices() const;

signals:
    // A run has ended and its outcome has been dealt with (kept, discarded, nothing better,
    // failed, or abandoned because the window was closed).
    void runConcluded();

public:
    // Closes the dialog; during a run it stops the run, which then offers nothing.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildSentence();
    void ReadStoredChoices();
    void SetDefaults();
    void SetParameter(int which, int code);
    void ParameterChanged(const QString& name, const QString& value);
    void Ok();
    void Stop();
    void RunFinished();
    void ShowIdle();

    Environment env_;
    std::unique_ptr<OptimiserRun> run_;
    OptimiserMapDrawing* drawing_ = nullptr;
    ParameterSentence* sentence_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel *lblParameter1_ = nullptr, *lblParameter2_ = nullptr;
    QLabel *lblOrig1_ = nullptr, *lblOrig2_ = nullptr, *lblNew1_ = nullptr, *lblNew2_ = nullptr;
    QLabel *lblNonOptimized_ = nullptr, *lblOptimized_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton *ok_ = nullptr, *stop_ = nullptr, *cancel_ = nullptr;
    QPushButton* advanced_ = nullptr;
    QWidget* advancedBox_ = nullptr;
    QCheckBox* seedCheck_ = nullptr;
    QSpinBox* seed_ = nullptr;
    QCheckBox* avoidLand_ = nullptr;
    int code1_ = OP_PassageTime, code2_ = OP_WaveHeight;
    bool max1_ = false, max2_ = false;
    int workers_ = 0;
    bool abandoned_ = false;  // closed during a run: its result is not offered
};

// "Optimize Following Leg": checks that a waypoint is selected (`selectedWaypoint`, 0 for
// none) and that it is not the passage's last, then shows the dialog for the leg from it.
void OptimiseFollowingLeg(OptimiserDialog& dialog, PassageWorkspace& workspace, app::UiPrompts& prompts,
                          int selectedWaypoint);

}  // namespace tsr2
