// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// "Departure Planner": the active passage sailed departing on every day (or every
// Nth day) of a span, a chart of the chosen figures against the departure date, and
// the best departures by a criterion. Choosing a date and "Set Departure" gives the
// passage that departure.
#pragma once

#include "climate/DepartureSweep.h"
#include "navigation/UnitSettings.h"

#include <QDialog>
#include <QFutureWatcher>

#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace tsr2 {

class DepartureChart;

class DeparturePlannerDialog : public QDialog {
    Q_OBJECT
public:
    // `cellFolder`: the pilot chart folder the sweep reads on its own thread.
    // `applyDeparture`: gives the passage the chosen departure (the window's wiring).
    DeparturePlannerDialog(const PassageData& passage, const SimulationSettings& settings, std::string cellFolder,
                           UnitSettings units, std::function<void(SerialDateTime)> applyDeparture,
                           QWidget* parent = nullptr);
    ~DeparturePlannerDialog() override;

    // The figures a chart line can show.
    enum Figure { ElapsedDays, GalePercent, CalmPercent, BeatingHours, MotoringHours, WaveHeight,
                  MinimumAirTemperature, MinimumSeaTemperature, WorstSegmentGales, CycloneRiskPercent, FigureCount };
    static QString FigureName(int figure);
    static double FigureValue(const DepartureResult& row, int figure);

    // The climatology each departure's cyclone risk is read from (not owned); the window's
    // simulation's when none is set. Without one the risk is not known.
    void SetCycloneClimatology(const CycloneClimatology* climatology) { cyclones_ = climatology; }

    // For the window and the tests.
    void SetSpan(SerialDateTime from, SerialDateTime to, int everyDays);
    void StartSweep();
    bool Running() const;
    void WaitForSweep();  // returns when the sweep in progress (if any) has finished
    const std::vector<DepartureResult>& Rows() const { return rows_; }
    // "Best route for each date": each departure is also sailed along the route found for
    // its own date; Rows() then hold the routed figures and LaidRows() the passage's as
    // laid (empty otherwise). The chart draws both.
    void SetRouted(bool routed);
    const std::vector<DepartureResult>& LaidRows() const { return laidRows_; }
    const std::vector<std::size_t>& Ranking() const { return ranking_; }
    void SetCriterion(DepartureCriterion criterion, const DepartureWeights& weights = {});
    // Selects a departure (row index into Rows()); -1 for none.
    void SelectDeparture(int row);
    int SelectedDeparture() const { return selected_; }
    void ApplySelectedDeparture();

signals:
    void SweepFinished();

private:
    void Finished();
    void Rerank();
    void ShowRanking();
    void Cancel();

    PassageData passage_;
    SimulationSettings settings_;
    std::string cellFolder_;
    const CycloneClimatology* cyclones_ = nullptr;
    UnitSettings units_;
    std::function<void(SerialDateTime)> apply_;
    std::vector<DepartureResult> rows_;
    std::vector<DepartureResult> laidRows_;
    std::vector<DepartureResult> laidPending_;  // written by the sweep's thread
    bool sweepRouted_ = false;
    QCheckBox* routed_ = nullptr;
    std::vector<std::size_t> ranking_;
    int selected_ = -1;
    std::atomic<bool> cancel_{false};
    std::atomic<int> done_{0}, total_{0};
    QFutureWatcher<std::vector<DepartureResult>> watcher_;
    std::string sweepError_;
    bool finishedHandled_ = true;

    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QSpinBox* every_ = nullptr;
    QPushButton* sail_ = nullptr;
    QPushButton* stop_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QComboBox* figure1_ = nullptr;
    QComboBox* figure2_ = nullptr;
    QComboBox* criterion_ = nullptr;
    QWidget* weightsBox_ = nullptr;
    QDoubleSpinBox* weights_[5] = {};
    QTableWidget* best_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* setDeparture_ = nullptr;
    DepartureChart* chart_ = nullptr;
};

}  // namespace tsr2
