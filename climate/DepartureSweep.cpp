// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "climate/DepartureSweep.h"

#include "climate/InstantReport.h"
#include "climate/PointOfSail.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <thread>

namespace tsr2 {

std::vector<SerialDateTime> DepartureDates(const DepartureSweepRequest& request)
{
    std::vector<SerialDateTime> dates;
    if (!(request.To >= request.From) || request.EveryDays < 1 || request.EveryDays > 366) return dates;
    const double span = std::floor(request.To - request.From + 1e-9);
    const double count = std::floor(span / request.EveryDays) + 1;
    if (count > kMaxDepartures)
        throw std::invalid_argument("more than " + std::to_string(kMaxDepartures) +
                                    " departures: choose a shorter span or a longer step");
    dates.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < static_cast<int>(count); ++i) dates.push_back(request.From + static_cast<double>(i) * request.EveryDays);
    return dates;
}

DepartureResult DepartureFigures(const PassageSimulator& simulator, const PassageData& passage, bool useCurrents)
{
    DepartureResult r;
    const auto& pts = simulator.Points();
    const InstantReportTotals t = ComputeInstantReportTotals(pts, passage.Profile.FuelRate, useCurrents);
    r.ElapsedDays = t.ElapsedTime;
    r.DistanceTravelled = t.DistanceTraveled;
    r.AverageBoatSpeed = t.AverageBoatSpeed;
    r.MotoringHours = t.MotoringTime * 24.0;
    r.GalePercent = t.AverageGales;
    r.CalmPercent = t.AverageCalms;
    r.MeanWaveHeight = t.AverageWaveHeight;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    double minAir = kNaN, minSea = kNaN, worstGale = 0, beating = 0;
    const bool sail = passage.Profile.VesselType == VT_Sail;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const SimulationPoint& p = pts[i];
        if (sail && IsBeating(p.RelativeWindAngle)) beating += p.SegmentTime;
        worstGale = std::max(worstGale, static_cast<double>(p.Gales));
        if (!(p.NoScalarData & SD_AirTemperature) && !(p.AirTemperature >= minAir)) minAir = p.AirTemperature;
        if (!(p.NoScalarData & SD_SeaTemperature) && !(p.SeaTemperature >= minSea)) minSea = p.SeaTemperature;
    }
    r.BeatingHours = beating * 24.0;
    r.WorstSegmentGalePercent = worstGale;
    r.MinimumAirTemperature = minAir;
    r.MinimumSeaTemperature = minSea;
    r.CycloneRisk = simulator.CycloneRisk();
    return r;
}

namespace {

// One departure: a copy of the passage whose first waypoint departs on `date`.
DepartureResult SailOne(PassageSimulator& sim, PassageData& copy, const SimulationSettings& settings,
                        SerialDateTime date)
{
    copy.Waypoints.front().DateType = DT_Departure;
    copy.Waypoints.front().Date = date;
    copy.DepartureDate = date;
    DepartureResult r;
    const std::string error = sim.SimulatePassage(copy, settings);
    if (error.empty()) r = DepartureFigures(sim, copy, settings.UseCurrents);
    else r.Error = error;
    r.Departure = date;
    return r;
}

}  // namespace

std::vector<DepartureResult> SweepDepartures(const PassageData& passage, const SimulationSettings& settings,
                                             CellSource& cells, const DepartureSweepRequest& request,
                                             const std::function<void(int, int)>& progress,
                                             const std::atomic<bool>* cancel)
{
    const std::vector<SerialDateTime> dates = DepartureDates(request);
    std::vector<DepartureResult> rows(dates.size());
    if (dates.empty()) return rows;
    if (passage.Waypoints.empty()) {
        for (std::size_t i = 0; i < dates.size(); ++i) {
            rows[i].Departure = dates[i];
            rows[i].Error = "The passage has no waypoints.";
        }
        return rows;
    }

    int workers = request.Workers > 0 ? request.Workers
                                      : static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    workers = std::clamp(workers, 1, 16);
    workers = std::min<int>(workers, static_cast<int>(dates.size()));
    std::vector<std::unique_ptr<CellSource>> sources;
    for (int w = 1; w < workers; ++w) {
        auto c = cells.Clone();
        if (!c) {
            workers = 1;
            sources.clear();
            break;
        }
        sources.push_back(std::move(c));
    }

    // Departures in chunks, so that progress and cancelling are seen between them.
    const int total = static_cast<int>(dates.size());
    const int chunk = std::max(workers * 8, 32);
    int done = 0;
    std::vector<std::unique_ptr<PassageSimulator>> sims;
    std::vector<PassageData> copies(static_cast<std::size_t>(workers), passage);
    sims.push_back(std::make_unique<PassageSimulator>(cells));
    for (auto& s : sources) sims.push_back(std::make_unique<PassageSimulator>(*s));
    for (auto& s : sims) s->SetCycloneClimatology(request.Cyclones);
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(workers));

    while (done < total) {
        if (cancel && cancel->load()) break;
        const int end = std::min(total, done + chunk);
        auto work = [&](int w) {
            try {
                for (int i = done + w; i < end; i += workers)
                    rows[static_cast<std::size_t>(i)] = SailOne(*sims[static_cast<std::size_t>(w)],
                                                                copies[static_cast<std::size_t>(w)], settings,
                                                                dates[static_cast<std::size_t>(i)]);
            } catch (...) {
                failures[static_cast<std::size_t>(w)] = std::current_exception();
            }
        };
        std::vector<std::thread> threads;
        for (int w = 1; w < workers; ++w) threads.emplace_back(work, w);
        work(0);
        for (auto& t : threads) t.join();
        for (auto& f : failures)
            if (f) std::rethrow_exception(f);
        done = end;
        if (progress) progress(done, total);
    }
    rows.resize(static_cast<std::size_t>(done));
    return rows;
}

const char* DepartureCriterionName(DepartureCriterion criterion)
{
    switch (criterion) {
    case DepartureCriterion::FewestGales: return "fewest-gales";
    case DepartureCriterion::LeastBeating: return "least-beating";
    case DepartureCriterion::Weighted: return "weighted";
    case DepartureCriterion::LeastCycloneRisk: return "least-cyclone-risk";
    default: return "fastest";
    }
}

bool ParseDepartureCriterion(const std::string& name, DepartureCriterion& out)
{
    for (auto c : {DepartureCriterion::Fastest, DepartureCriterion::FewestGales, DepartureCriterion::LeastBeating,
                   DepartureCriterion::Weighted, DepartureCriterion::LeastCycloneRisk})
        if (name == DepartureCriterionName(c)) {
            out = c;
            return true;
        }
    return false;
}

std::vector<std::size_t> RankDepartures(const std::vector<DepartureResult>& rows, DepartureCriterion criterion,
                                        const DepartureWeights& weights)
{
    std::vector<std::size_t> ok;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Ok()) ok.push_back(i);
    if (ok.empty()) return ok;

    // Each figure as a fraction 0 (best) .. 1 (worst) of its rank among the rows.
    auto rankShare = [&](auto figure) {
        std::vector<std::size_t> order(ok);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return figure(rows[a]) < figure(rows[b]); });
        std::vector<double> share(rows.size(), 0.0);
        const double denom = ok.size() > 1 ? static_cast<double>(ok.size() - 1) : 1.0;
        // Equal figures share the rank of the first of them.
        std::size_t rank = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (k > 0 && figure(rows[order[k]]) != figure(rows[order[k - 1]])) rank = k;
            share[order[k]] = static_cast<double>(rank) / denom;
        }
        return share;
    };
    auto coldness = [](const DepartureResult& r) {
        const double a = std::isnan(r.MinimumAirTemperature) ? 1e9 : r.MinimumAirTemperature;
        return -a;  // colder is worse
    };

    if (criterion == DepartureCriterion::LeastCycloneRisk) {
        auto key = [&](std::size_t i) {
            const double risk = rows[i].CycloneRisk;
            return std::make_pair(std::isnan(risk) ? 2.0 : risk, rows[i].ElapsedDays);
        };
        std::stable_sort(ok.begin(), ok.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
        return ok;
    }

    std::vector<double> score(rows.size(), 0.0);
    switch (criterion) {
    case DepartureCriterion::Fastest:
        for (auto i : ok) score[i] = rows[i].ElapsedDays;
        break;
    case DepartureCriterion::FewestGales:
        for (auto i : ok) score[i] = rows[i].GalePercent * 1e6 + rows[i].WorstSegmentGalePercent;
        break;
    case DepartureCriterion::LeastBeating:
        for (auto i : ok) score[i] = rows[i].BeatingHours;
        break;
    case DepartureCriterion::Weighted: {
        const auto t = rankShare([](const DepartureResult& r) { return r.ElapsedDays; });
        const auto g = rankShare([](const DepartureResult& r) { return r.GalePercent; });
        const auto b = rankShare([](const DepartureResult& r) { return r.BeatingHours; });
        const auto c = rankShare([](const DepartureResult& r) { return r.CalmPercent; });
        const auto k = rankShare(coldness);
        auto w = [](double x) { return std::isfinite(x) && x > 0 ? x : 0.0; };
        for (auto i : ok)
            score[i] = w(weights.Time) * t[i] + w(weights.Gales) * g[i] + w(weights.Beating) * b[i] +
                       w(weights.Calms) * c[i] + w(weights.Cold) * k[i];
        break;
    }
    case DepartureCriterion::LeastCycloneRisk: break;  // ranked above
    }
    std::stable_sort(ok.begin(), ok.end(), [&](std::size_t a, std::size_t b) { return score[a] < score[b]; });
    return ok;
}

}  // namespace tsr2
