// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/OptimiserRun.h"

#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <exception>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tsr2 {

// The engine's side, on the run's thread. Everything for the dialog is handed to the
// dialog's thread as a queued call; the choices and the stop request are read directly.
class OptimiserRun::Observer : public OptimiserObserver {
public:
    // The observer keeps a reference to the run, so it must not outlive it. Work makes one on the
    // run's thread for the length of a single engine run.
    explicit Observer(OptimiserRun& run) : run_(run) {}

    OptimiserChoices Choices() override { return run_.choices(); }
    // This reads the atomic flag that requestStop and the destructor set, so the engine sees a
    // stop request without taking a lock.
    bool ShouldStop() override { return run_.stop_; }

    // The texts are formatted here, on the run's thread, with the choices in force at this moment.
    // When the leg as it is could not be sailed, both texts become InvalidValueText.
    void OnReference(const std::string&, const std::string&, bool valid) override
    {
        const RouteOptimiser& o = *run_.optimiser_;
        const OptimiserChoices c = run_.choices();
        const QString t1 = valid ? Text(c.Parameter1, o.ReferenceValue1()) : QString::fromLatin1(InvalidValueText);
        const QString t2 = valid ? Text(c.Parameter2, o.ReferenceValue2()) : QString::fromLatin1(InvalidValueText);
        // Everything is captured by value because the lambda runs later, on the dialog's thread,
        // after these locals are gone.
        Post([t1, t2, valid](OptimiserRun& r) { emit r.referenceReady(t1, t2, valid); });
    }
    void OnBestImproved(const std::string&, const std::string&) override
    {
        const RouteOptimiser& o = *run_.optimiser_;
        const OptimiserChoices c = run_.choices();
        const QString t1 = Text(c.Parameter1, o.BestValue1()), t2 = Text(c.Parameter2, o.BestValue2());
        Post([t1, t2](OptimiserRun& r) { emit r.bestImproved(t1, t2); });
    }
    void OnProgress(int position) override
    {
        Post([position](OptimiserRun& r) { emit r.progressed(position); });
    }
    void OnGeneration(int, const RouteOptimiser& o) override
    {
        // The candidates' genes are copied into plain latitude and longitude points, so the
        // dialog's thread never reads the optimiser's population while the engine goes on changing
        // it. The copy is then moved into the queued call.
        OptimiserMapDrawing::Population population(static_cast<std::size_t>(o.PopulationSize()));
        for (int i = 0; i < o.PopulationSize(); ++i) {
            auto& points = population[static_cast<std::size_t>(i)];
            for (const Gene& g : o.Candidate(i)) points.emplace_back(g.Lat, g.Lon);
        }
        Post([population = std::move(population)](OptimiserRun& r) { emit r.populationReady(population); });
    }

private:
    QString Text(int code, float value) const
    {
        return QString::fromStdString(FormatOptimisationValue(code, value, run_.request_.units));
    }
    template <class F>
    void Post(F f)
    {
        // The run is the context object of the queued call, so the functor, and every emit in it,
        // runs on the thread that owns the run. Qt drops events still pending for an object that
        // is deleted.
        OptimiserRun* run = &run_;
        QMetaObject::invokeMethod(run, [run, f = std::move(f)]() { f(*run); }, Qt::QueuedConnection);
    }
    OptimiserRun& run_;
};

OptimiserRun::OptimiserRun(SourceFactory sources, QObject* parent) : QObject(parent), sources_(std::move(sources)) {}

// Setting the stop flag makes the engine leave at its next check, and join waits for that. The
// Finished call the thread posts is never delivered, because the object is being destroyed.
OptimiserRun::~OptimiserRun()
{
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void OptimiserRun::setChoices(const OptimiserChoices& choices)
{
    std::lock_guard lock(choicesMutex_);
    choices_ = choices;
}

OptimiserChoices OptimiserRun::choices() const
{
    std::lock_guard lock(choicesMutex_);
    return choices_;
}

bool OptimiserRun::start(Request request)
{
    // running_ stays true until Finished runs on the owner's thread. So a start that comes after
    // the engine has ended, but before that queued call, is refused too.
    if (running_) {
        error_ = QStringLiteral("The optimiser is already running.");
        return false;
    }
    // A thread that has ended but was never joined must be joined before thread_ is reassigned.
    // Assigning to a joinable std::thread calls std::terminate.
    if (thread_.joinable()) thread_.join();
    // The leg: the record that follows waypoint `firstWaypoint`.
    const auto& records = request.passage.Waypoints;
    // end stays 0 when no record but the last carries the number, so 0 means "no leg". For
    // example, with waypoints 1, 2, 3 and firstWaypoint 2, end is 2, the record of waypoint 3.
    // With firstWaypoint 3 no leg is found.
    std::size_t end = 0;
    for (std::size_t i = 1; i < records.size(); ++i)
        if (records[i - 1].WPNum == request.firstWaypoint) {
            end = i;
            break;
        }
    if (end == 0) {
        error_ = QStringLiteral("The passage has no leg starting at waypoint %1.").arg(request.firstWaypoint);
        return false;
    }
    // Both ends must be planned waypoints. A noon position at either end refuses the run.
    if (IsNoonPosition(records[end]) || IsNoonPosition(records[end - 1])) {
        error_ = QStringLiteral("Leg %1 holds an actual noon position; only a leg between two waypoints can be "
                                "optimized.")
                     .arg(request.firstWaypoint);
        return false;
    }
    // The chart source, simulator and optimiser are built on the first successful start and reused
    // by later runs. A factory that throws, returns null or is empty leaves cells_ null, so the
    // next start tries again.
    if (!cells_) {
        try {
            cells_ = sources_ ? sources_() : nullptr;
        } catch (const std::exception& e) {
            error_ = QString::fromStdString(e.what());
            return false;
        }
        if (!cells_) {
            error_ = QStringLiteral("The pilot chart data cannot be read.");
            return false;
        }
        // sim_ refers to *cells_, and optimiser_ refers to *sim_. The members are declared in that
        // order, so they are destroyed in reverse, dependents first.
        sim_ = std::make_unique<PassageSimulator>(*cells_);
        optimiser_ = std::make_unique<RouteOptimiser>(*sim_);
    }
    legEnd_ = end;
    // Everything the thread reads is set before it starts. outcome_ goes back to Refused so no
    // stale result is read, and stop_ is cleared so an earlier stop request does not end this run.
    request_ = std::move(request);
    setChoices(request_.choices);
    error_.clear();
    outcome_ = OptimiserOutcome::Refused;
    stop_ = false;
    running_ = true;
    thread_ = std::thread([this] { Work(); });
    return true;
}

void OptimiserRun::Work()
{
    // The window's thread comes first: this thread and the helpers it starts (which
    // inherit it) run at a lower priority.
    {
        // On Linux, PRIO_PROCESS with a thread id from SYS_gettid addresses that single thread.
        // errno is cleared first because -1 is a valid nice value. Nice rises by 5, capped at 19:
        // 0 becomes 5, and 17 becomes 19.
        const id_t self = static_cast<id_t>(syscall(SYS_gettid));
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, self);
        if (errno == 0) setpriority(PRIO_PROCESS, self, std::min(nice + 5, 19));
    }
    OptimiserOutcome outcome = OptimiserOutcome::Refused;
    QString error;
    try {
        Observer observer(*this);
        const auto& records = request_.passage.Waypoints;
        // A leg later in a dated passage is sailed when the passage reaches it.
        std::string timingError;
        // The timing is taken at the leg's first record. A non-empty timingError skips the engine,
        // and the outcome stays Refused with that message.
        request_.parameters.Timing =
            PassageTimingAt(request_.passage, legEnd_ - 1, *sim_, request_.settings, timingError);
        if (!timingError.empty()) {
            error = QString::fromStdString(timingError);
        } else {
            outcome = optimiser_->Run(records[legEnd_ - 1], records[legEnd_], request_.parameters,
                                      request_.passage.Profile, request_.settings, observer);
            // A refusal carries the optimiser's own message as the error.
            if (outcome == OptimiserOutcome::Refused) error = QString::fromStdString(optimiser_->Message());
        }
    } catch (const std::exception& e) {
        outcome = OptimiserOutcome::Refused;
        error = QString::fromStdString(e.what());
    }
    // This post is always the thread's last step. Finished therefore runs on the owner's thread
    // after the engine is done.
    QMetaObject::invokeMethod(this, [this, outcome, error]() { Finished(outcome, error); }, Qt::QueuedConnection);
}

void OptimiserRun::Finished(OptimiserOutcome outcome, const QString& error)
{
    // The join returns almost at once. Afterwards thread_ is not joinable, so the next start can
    // assign a new thread.
    if (thread_.joinable()) thread_.join();  // its last step was to post this call
    outcome_ = outcome;
    error_ = error;
    // running_ is cleared before finished() is emitted, so handlers see isRunning() false and a
    // non-null optimiser().
    running_ = false;
    emit finished();
}

void OptimiserRun::waitForFinished()
{
    // This does not clear running_. The state only changes when the queued Finished call is
    // processed by the event loop.
    if (thread_.joinable()) thread_.join();
}

// The figure is measured again with the choices current now, so changing a parameter after the run
// shows the new quantity. The result is empty during a run or before the first one.
QString OptimiserRun::referenceText(int which) const
{
    const RouteOptimiser* o = optimiser();
    if (!o) return {};
    if (!o->ReferenceValid()) return QString::fromLatin1(InvalidValueText);
    const OptimiserChoices c = choices();
    const int code = which == 1 ? c.Parameter1 : c.Parameter2;
    return QString::fromStdString(
        FormatOptimisationValue(code, MeasureValue(o->ReferenceMeasures(), code), request_.units));
}

// The result is empty when the run found no better route, as well as during a run.
QString OptimiserRun::offeredText(int which) const
{
    const RouteOptimiser* o = optimiser();
    if (!o || !o->FoundBetterRoute()) return {};
    const OptimiserChoices c = choices();
    const int code = which == 1 ? c.Parameter1 : c.Parameter2;
    return QString::fromStdString(
        FormatOptimisationValue(code, MeasureValue(o->OfferedMeasures(), code), request_.units));
}

}  // namespace tsr2
