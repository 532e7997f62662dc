// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The WMM.COF reader on any file, then the model evaluated from what it accepted.
#include "navigation/MagVar.h"
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <cmath>
using namespace tsr2;
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    static std::string path = "/dev/shm/fzmag_" + std::to_string(getpid()) + ".COF";
    FILE* f = fopen(path.c_str(), "wb"); fwrite(d, 1, n, f); fclose(f);
    try { auto c = ReadMagVarCoefficientFile(path); (void)c; } catch (const MagVarError&) {}
    try {
        MagVar m(path);
        for (double t : {2020.0, 2025.5, 1900.0, 3000.0}) { auto v = m.Evaluate(45.0, -30.0, 0, t); (void)v;
            v = m.Evaluate(90.0, 0, 0, t); v = m.Evaluate(-90.0, 180, 0, t); }
    } catch (const MagVarError&) {}
    return 0;
}
