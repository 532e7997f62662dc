// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Rose directions, speeds and read-out texts of any 84-byte cell and any 50-byte
// five-degree record, as damaged pilot chart files can hold.
#include "climate/PilotChart.h"
#include <climits>
#include <cstring>
#include <cstdlib>
using namespace tsr2;
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    if (n < 84 + 50 + 4) return 0;
    PilotChartCell c; memcpy(&c, d, 84);
    PilotChartCell w{}; WidenFiveDegreeRecord(d + 84, w);
    int dir; memcpy(&dir, d + 134, 4);
    for (PilotChartCell* p : {&c, &w}) {
        for (int mode : {0, 1}) {
            int wd = WindDirection(*p, mode), cd = CurrentDirection(*p, mode);
            if (wd < 0 || wd >= 360 || cd < 0 || cd >= 360) abort();
            (void)WindSpeedForDirection(*p, wd); (void)CurrentSpeedForDirection(*p, cd);
        }
        (void)WindSpeedForDirection(*p, dir); (void)CurrentSpeedForDirection(*p, dir);
        UnitSettings u; u.SpeedUnits = d[0] % 4; u.TemperatureUnits = d[1] % 3; u.WaveHeightUnits = d[2] % 3; u.PressureUnits = d[3] % 3;
        auto t = FormatCellValues(*p, u); (void)t;
    }
    double lon, lat; if (n >= 138 + 16) { memcpy(&lon, d + 138, 8); memcpy(&lat, d + 146, 8);
        try { (void)PilotChartIndex1(lon, lat); (void)PilotChartIndex5(lon, lat); } catch (const std::invalid_argument&) {} }
    return 0;
}
