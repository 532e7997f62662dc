// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Simulation over a fuzz-built passage and fuzz-built pilot chart cells.
#include "climate/PassageSimulator.h"
#include "passage/VesselProfile.h"
#include <cstdlib>
#include <stdexcept>
#include <cstring>
#include <cmath>
using namespace tsr2;
namespace {
// Answers every read from fuzz bytes. Resolution 1 returns one of three cells picked by index
// modulo 3. Resolution 5 widens the 50-byte record into tmp, so that reference holds only until
// the next 5-degree read.
struct Src : CellSource {
    PilotChartCell cells[3]{};
    unsigned char raw5[50]{};
    PilotChartCell tmp;
    const PilotChartCell& Read(int res, int month, double lon, double lat) override {
        // Any resolution other than 1 or 5, or a month outside 1 to 12, aborts. A simulator
        // request such as month 0 is then reported as a failing input.
        if (res != 1 && res != 5) abort();
        if (month < 1 || month > 12) abort();
        // The index is computed for both resolutions, so the index functions run on every position
        // asked for, even where the result is unused.
        size_t i = res == 1 ? PilotChartIndex1(lon, lat) : PilotChartIndex5(lon, lat);
        if (res == 5) { WidenFiveDegreeRecord(raw5, tmp); return tmp; }
        return cells[i % 3];
    }
};
// Reads values in order. Once fewer than sizeof(T) bytes remain, it returns a zeroed T and sets p
// to n, so every later read also yields zero.
struct In { const uint8_t* d; size_t n; size_t p = 0;
    template <class T> T get() { T v{}; if (p + sizeof(T) <= n) { memcpy(&v, d + p, sizeof(T)); p += sizeof(T); } else p = n; return v; } };
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    In in{d, n};
    Src src;
    for (auto& c : src.cells) { auto c2 = in.get<PilotChartCell>(); c = c2; }
    for (auto& b : src.raw5) b = in.get<uint8_t>();
    SimulationSettings s;
    uint8_t f = in.get<uint8_t>();
    // f % 4 gives 0 to 3, less 5 when bit 7 is set. For example, f = 0x83 gives 3 - 5 = -2, so
    // out-of-range resolutions are tried too.
    s.GCResolution = f % 4 - (f & 0x80 ? 5 : 0); s.DataResolution = (f & 4) ? 5 : 1;
    s.DoNotUse5DegreeData = f & 8; s.UseCurrents = f & 16; s.AvgWindFlag = f & 32; s.AvgCurrFlag = f & 64;
    s.Month = static_cast<int8_t>(in.get<uint8_t>());
    PassageData p; SetDefaultVesselProfile(p.Profile);
    uint8_t pf = in.get<uint8_t>();
    if (pf & 1) { p.Profile.VesselType = in.get<int16_t>(); p.Profile.PowerLevel = in.get<int16_t>(); p.Profile.SpeedPercent = in.get<int16_t>();
        p.Profile.MinimumSpeed = in.get<float>(); p.Profile.CruisingSpeed = in.get<float>();
        for (auto& row : p.Profile.SpeedTable) for (auto& v : row) v = (pf & 2) ? in.get<float>() : v; }
    int count = in.get<uint8_t>();
    // Bit 2 multiplies the count by 20, up to 255 × 20 = 5100 waypoints. The loop still stops once
    // the input is used up.
    if (pf & 4) count *= 20;
    const double base[] = {0, 1, -1, 89.9, 90, -90, 180, -180, 179.99, 45, 0.5, 1e-9};
    for (int i = 0; i < count && in.p < n; ++i) {
        PassagePoint w; uint8_t k = in.get<uint8_t>();
        if (k & 1) { w.Lat = in.get<double>(); w.Lon = in.get<double>(); }
        else { w.Lat = base[in.get<uint8_t>() % 12] + in.get<int8_t>() * 0.37; w.Lon = base[in.get<uint8_t>() % 12] + in.get<int8_t>() * 1.3 + i * 0.01; }
        w.DateType = (k & 2) ? in.get<int16_t>() : (k >> 5) % 3;
        if (k & 4) { w.Time = in.get<double>(); w.Date = in.get<double>(); } else { w.Time = (k >> 3) % 4 * 0.5; w.Date = 45000 + in.get<int8_t>(); }
        p.Waypoints.push_back(w);
    }
    p.SyncCount();
    PassageSimulator sim(src);
    // Only these two exception types count as refused input. Any other exception escapes and is
    // reported by the fuzzer.
    try { std::string e = sim.SimulatePassage(p, s); (void)e; }
    catch (const std::invalid_argument&) {} catch (const PilotChartError&) {}
    return 0;
}
