// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "climate/RouteDepartures.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <thread>

namespace tsr2 {

namespace {

struct Worker {
    CellSource* cells = nullptr;
    std::unique_ptr<CellSource> own;
    std::unique_ptr<PassageSimulator> sim;
    std::unique_ptr<RouteFinder> finder;
    PassageData copy;
};

DepartureResult SailFixed(Worker& w, const SimulationSettings& settings, SerialDateTime date)
{
    w.copy.Waypoints.front().DateType = DT_Departure;
    w.copy.Waypoints.front().Date = date;
    w.copy.DepartureDate = date;
    DepartureResult r;
    const std::string error = w.sim->SimulatePassage(w.copy, settings);
    if (error.empty()) r = DepartureFigures(*w.sim, w.copy, settings.UseCurrents);
    else r.Error = error;
    r.Departure = date;
    return r;
}

}  // namespace

std::vector<RoutedDeparture> SweepRoutedDepartures(const PassageData& passage, const SimulationSettings& settings,
                                                   CellSource& cells, const LandIndex& land, const RouteLimits& limits,
                                                   const DepartureSweepRequest& request, bool keepWaypoints,
                                                   const std::function<void(int, int)>& progress,
                                                   const std::atomic<bool>* cancel)
{
    const std::vector<SerialDateTime> dates = DepartureDates(request);
    std::vector<RoutedDeparture> rows(dates.size());
    std::vector<std::size_t> wps;
    for (std::size_t i = 0; i < passage.Waypoints.size(); ++i)
        if (!IsNoonPosition(passage.Waypoints[i])) wps.push_back(i);
    if (dates.empty()) return rows;
    if (wps.size() < 2) {
        for (std::size_t i = 0; i < dates.size(); ++i) {
            rows[i].Fixed.Departure = rows[i].Routed.Departure = dates[i];
            rows[i].Fixed.Error = rows[i].Routed.Error = "The passage needs at least two waypoints.";
        }
        return rows;
    }

    // The route request every date shares.
    RouteRequest base;
    const PassagePoint& first = passage.Waypoints[wps.front()];
    const PassagePoint& last = passage.Waypoints[wps.back()];
    base.From = {first.Lat, first.Lon};
    base.To = {last.Lat, last.Lon};
    if (keepWaypoints)
        for (std::size_t k = 1; k + 1 < wps.size(); ++k) {
            const PassagePoint& w = passage.Waypoints[wps[k]];
            base.Via.push_back({{w.Lat, w.Lon}, w.DateType == DT_DelayTime ? w.Time : 0.0,
                                w.DateType == DT_Departure ? w.Date : 0.0});
        }
    base.DateMode = true;
    base.Profile = passage.Profile;
    base.Settings = settings;
    base.Limits = limits;
    base.Isochrones = false;

    int workers = request.Workers > 0 ? request.Workers
                                      : static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    workers = std::clamp(workers, 1, 16);
    workers = std::min<int>(workers, static_cast<int>(dates.size()));
    std::vector<Worker> pool(static_cast<std::size_t>(workers));
    pool[0].cells = &cells;
    for (int w = 1; w < workers; ++w) {
        pool[static_cast<std::size_t>(w)].own = cells.Clone();
        if (!pool[static_cast<std::size_t>(w)].own) {
            workers = 1;
            pool.resize(1);
            break;
        }
        pool[static_cast<std::size_t>(w)].cells = pool[static_cast<std::size_t>(w)].own.get();
    }
    for (Worker& w : pool) {
        w.sim = std::make_unique<PassageSimulator>(*w.cells);
        w.finder = std::make_unique<RouteFinder>(*w.cells, land);
        w.copy = passage;
    }

    // Routes differ in cost: each thread takes the next date when it is free.
    std::atomic<int> next{0}, done{0};
    std::vector<char> sailed(dates.size(), 0);
    std::vector<std::exception_ptr> failures(pool.size());
    const int total = static_cast<int>(dates.size());
    auto work = [&](std::size_t w) {
        try {
            Worker& me = pool[w];
            for (int i; (i = next.fetch_add(1)) < total;) {
                if (cancel && cancel->load()) break;
                const std::size_t k = static_cast<std::size_t>(i);
                RoutedDeparture& row = rows[k];
                row.Fixed = SailFixed(me, settings, dates[k]);
                RouteRequest r = base;
                r.Departure = dates[k];
                const RouteResult found = me.finder->Find(r, {}, cancel);
                row.Routed.Departure = dates[k];
                if (found.Ok) {
                    row.Waypoints = found.Waypoints;
                    row.IsGreatCircle = found.IsGreatCircle;
                    // The figures of the route as the simulation sails it.
                    PassageData routed = RoutePassage(r, found);
                    const std::string error = me.sim->SimulatePassage(routed, settings);
                    if (error.empty()) row.Routed = DepartureFigures(*me.sim, routed, settings.UseCurrents);
                    else row.Routed.Error = error;
                    row.Routed.Departure = dates[k];
                } else {
                    row.Routed.Error = found.Error;
                }
                if (found.Stopped) break;
                sailed[k] = 1;
                done.fetch_add(1);
                if (w == 0 && progress) progress(done.load(), total);
            }
        } catch (...) {
            failures[w] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t w = 1; w < pool.size(); ++w) threads.emplace_back(work, w);
    work(0);
    for (auto& t : threads) t.join();
    for (auto& f : failures)
        if (f) std::rethrow_exception(f);
    if (progress) progress(done.load(), total);
    // Cancelled: only the departures sailed, in order.
    std::vector<RoutedDeparture> out;
    out.reserve(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (sailed[k]) out.push_back(std::move(rows[k]));
    return out;
}

}  // namespace tsr2
