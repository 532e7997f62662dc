// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Map layer files: parse, write back, parse again.
#include "map/MapLayerFile.h"
#include <cstdlib>
using namespace tsr2;
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    std::vector<uint8_t> b(d, d + n);
    try { auto l = ParseMapLayer(b, "x"); auto s = SerializeMapLayer(l); auto l2 = ParseMapLayer(s, "y"); if (l2.pointCount() != l.pointCount()) abort(); }
    catch (const MapLayerError&) {}
    return 0;
}
