// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Preparing a route for the simulation: every leg is stepped along its great circle,
// then every segment is split where it crosses a whole-degree parallel or meridian, so
// that each piece lies in one 1-degree cell of the pilot chart grid.
//
// Both work on any copyable point record T with public members
//     long double Lat; long double Lon; std::uint8_t Kind;
// (kind 0 a passage point, 1 a great-circle step point, 2 a grid-line point). An inserted
// record is a copy of the record that follows it, with its own position and kind. Both
// walk the whole list from its start and leave `cursor` on the last point, past the last
// segment processed (0 for an empty list).
//
// They run for every simulation and thousands of times per optimiser run, so the new
// positions are first collected in a reused per-thread buffer and the list is then
// widened once and filled from the back: no allocation beyond the list's own growth,
// and each record moves at most once.
#pragma once

#include "navigation/Geodesy.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tsr2 {

struct RoutePoint {
    long double Lat = 0;
    long double Lon = 0;
    std::uint8_t Kind = 0;
};

inline constexpr std::uint8_t kPassagePoint = 0;
inline constexpr std::uint8_t kGreatCirclePoint = 1;
inline constexpr std::uint8_t kGridPoint = 2;

// Step length (NM) for a leg of `legDistance` NM at accuracy 0 low, 1 medium, 2 high
// (values outside 0..2 are taken as the nearest of them). Each lower bound belongs to its row.
double GreatCircleStep(int gcResolution, double legDistance);

namespace segmentation_detail {

struct Inserted {
    long double lat, lon;
    std::uint8_t kind;
    std::size_t after;  // index, in the list as it was on entry, of the point it follows
    // Grid points: tan/ln of the half-angle of the latitude (see geo::RhumbPoint).
    long double tanHalf = 1, stretched = 0;
    bool hasStretched = false;
};

// A record that also has
//     long double TanHalf; long double Stretched; double StretchedFor;
// gets the values grid splitting worked out for its latitude, so that the simulation
// need not work them out again: they are a function of the latitude alone, valid
// whenever StretchedFor is the record's latitude as a double (bit for bit).
template <class T>
concept CarriesStretched = requires(T t) {
    t.TanHalf;
    t.Stretched;
    t.StretchedFor;
};

template <class T>
void StoreStretched(T& t, double latD, long double tanHalf, long double stretched)
{
    if constexpr (CarriesStretched<T>) {
        t.TanHalf = tanHalf;
        t.Stretched = stretched;
        t.StretchedFor = latD;
    }
}

// Reused between calls; grows to the largest route seen and stays there.
std::vector<Inserted>& Scratch();

// Great-circle step points of the leg from (lat1, lon1) to (lat2, lon2), appended to `out`.
void StepLeg(double lat1, double lon1, double lat2, double lon2, int gcResolution, std::size_t after,
             std::vector<Inserted>& out);
using Place = geo::RhumbPoint;

// Grid-line points of the rhumb segment from (lat1, lon1) to (lat2, lon2), appended to
// `out`. `last` carries the end point of the previous segment to the next call (the
// start of one segment is the end of the one before); it starts with `have` false.
struct PlaceCache {
    Place place;  // the segment's end
    Place start;  // the segment's start
    bool have = false;
};
void SplitSegment(double lat1, double lon1, double lat2, double lon2, std::size_t after,
                  std::vector<Inserted>& out, PlaceCache& last);

// Widens the list by the collected points and moves every record into its place.
template <class T>
void Merge(std::vector<T>& list, const std::vector<Inserted>& ins)
{
    if (ins.empty()) return;
    const std::size_t n = list.size();
    list.reserve(n + ins.size());
    for (std::size_t i = 0; i < ins.size(); ++i) list.push_back(list[n - 1]);
    std::size_t dst = n + ins.size() - 1;  // slot being filled, from the back
    std::size_t src = n - 1;               // original record not yet moved
    for (std::size_t j = ins.size(); j-- > 0;) {
        const Inserted& p = ins[j];
        while (src > p.after) list[dst--] = std::move(list[src--]);
        // The record after this slot is the original that follows the new point, or a copy
        // of it made just before: either way, what the new point is a copy of.
        T& slot = list[dst];
        slot = list[dst + 1];
        slot.Lat = p.lat;
        slot.Lon = p.lon;
        slot.Kind = p.kind;
        if (p.hasStretched) StoreStretched(slot, static_cast<double>(p.lat), p.tanHalf, p.stretched);
        --dst;
    }
    // Records at or before the first insertion's point are already in place.
}

}  // namespace segmentation_detail

template <class T>
void SplitGreatCircleSteps(std::vector<T>& list, int gcResolution, std::size_t& cursor)
{
    using namespace segmentation_detail;
    std::vector<Inserted>& ins = Scratch();
    ins.clear();
    const std::size_t n = list.size();
    for (std::size_t i = 0; i + 1 < n; ++i)
        StepLeg(static_cast<double>(list[i].Lat), static_cast<double>(list[i].Lon),
                static_cast<double>(list[i + 1].Lat), static_cast<double>(list[i + 1].Lon), gcResolution, i, ins);
    Merge(list, ins);
    cursor = list.empty() ? 0 : list.size() - 1;
}

template <class T>
void SplitAtGridLines(std::vector<T>& list, std::size_t& cursor)
{
    using namespace segmentation_detail;
    std::vector<Inserted>& ins = Scratch();
    ins.clear();
    const std::size_t n = list.size();
    PlaceCache last;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        SplitSegment(static_cast<double>(list[i].Lat), static_cast<double>(list[i].Lon),
                     static_cast<double>(list[i + 1].Lat), static_cast<double>(list[i + 1].Lon), i, ins, last);
        if constexpr (CarriesStretched<T>) {
            StoreStretched(list[i], last.start.latD, last.start.tanHalf, last.start.stretched);
            if (i + 2 == n) StoreStretched(list[i + 1], last.place.latD, last.place.tanHalf, last.place.stretched);
        }
    }
    Merge(list, ins);
    cursor = list.empty() ? 0 : list.size() - 1;
}

}  // namespace tsr2
