// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// One run of the route optimiser off the user-interface thread. The engine runs on a
// thread of its own (and sails each generation on helper threads); what it tells the
// dialog reaches the dialog's thread as queued calls, so the window stays responsive.
// The dialog's choices can change during a run; a stop request ends the run at the start
// of the next generation. Destroying the object stops a run and waits for it.
#pragma once

#include "map/OptimiserMapDrawing.h"
#include "climate/RouteOptimiser.h"
#include "navigation/UnitSettings.h"
#include "passage/PassageRecords.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tsr2 {

class OptimiserRun : public QObject {
    Q_OBJECT
public:
    // Makes the pilot chart source of a run (each run reads with its own).
    using SourceFactory = std::function<std::unique_ptr<CellSource>()>;

    struct Request {
        PassageData passage;      // a copy: the run never touches the open passage
        int firstWaypoint = 0;    // the leg runs from this waypoint number to the next
        OptimiserParameters parameters;
        SimulationSettings settings;
        UnitSettings units;       // of the texts it reports
        OptimiserChoices choices;
    };

    explicit OptimiserRun(SourceFactory sources, QObject* parent = nullptr);
    ~OptimiserRun() override;

    // Starts a run; false (with error()) when one is going on or the leg cannot be found.
    bool start(Request request);
    bool isRunning() const { return running_; }
    void requestStop() { stop_ = true; }
    bool stopRequested() const { return stop_; }
    // Blocks until the run has ended (program exit, tests); its finished() still follows
    // through the event loop.
    void waitForFinished();

    void setChoices(const OptimiserChoices& choices);
    OptimiserChoices choices() const;

    // --- after finished() ---
    const RouteOptimiser* optimiser() const { return running_ ? nullptr : optimiser_.get(); }
    OptimiserOutcome outcome() const { return outcome_; }
    const QString& error() const { return error_; }
    int firstWaypoint() const { return request_.firstWaypoint; }
    // The record of the leg's second waypoint in the passage the run was given.
    std::size_t legEnd() const { return legEnd_; }
    // The texts of the final figures with the choices in force at the end, in the user's
    // units: the unoptimised leg and the offered route ("" when there is none).
    QString referenceText(int which) const;
    QString offeredText(int which) const;

signals:
    void referenceReady(const QString& text1, const QString& text2, bool valid);
    void bestImproved(const QString& text1, const QString& text2);
    void progressed(int position);
    // A generation starts: the population as last evaluated (candidate 0 the best).
    void populationReady(const tsr2::OptimiserMapDrawing::Population& population);
    void finished();

private:
    class Observer;
    void Work();
    void Finished(OptimiserOutcome outcome, const QString& error);

    SourceFactory sources_;
    std::unique_ptr<CellSource> cells_;
    std::unique_ptr<PassageSimulator> sim_;
    std::unique_ptr<RouteOptimiser> optimiser_;
    Request request_;
    std::size_t legEnd_ = 0;
    std::thread thread_;
    std::atomic<bool> running_{false}, stop_{false};
    mutable std::mutex choicesMutex_;
    OptimiserChoices choices_;
    OptimiserOutcome outcome_ = OptimiserOutcome::Refused;
    QString error_;
};

}  // namespace tsr2
