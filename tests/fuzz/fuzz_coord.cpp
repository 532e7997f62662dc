// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinate text parser and the angle formatters on any text and any number.
#include "navigation/CoordText.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
using namespace tsr2;
// Each input is tried once as a latitude and once as a longitude. A parse that succeeds must give
// a finite value within the axis limit. A parse that fails must leave an error text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    std::string_view t(reinterpret_cast<const char*>(d), n);
    std::string err;
    for (auto ax : {CoordAxis::Latitude, CoordAxis::Longitude}) {
        auto v = ParseCoordinate(t, ax, &err);
        if (v) { if (!std::isfinite(*v)) abort();
                 double lim = ax == CoordAxis::Latitude ? 90 : 180;
                 // The 1e-9 slack lets tiny overshoots pass: 90.0000000005 is accepted, 90.000001
                 // aborts.
                 if (std::fabs(*v) > lim + 1e-9) abort();
                 (void)FormatDegreesPrefixed(ax == CoordAxis::Latitude ? "NS" : "EW", *v); }
        else if (err.empty()) abort();
    }
    // With 12 bytes or more, bytes 0 to 3 become the int32 and bytes 4 to 11 the double, in host
    // byte order. Up to 4 bytes after them form the text. d[0] % 12 - 2 gives a first argument
    // from -2 to 9.
    if (n >= 12) { int32_t a; double x; memcpy(&a, d, 4); memcpy(&x, d + 4, 8);
        (void)FormatMapAngle(a, std::string_view(reinterpret_cast<const char*>(d+12), n - 12 > 4 ? 4 : n - 12));
        (void)FormatDegreesPrefixed("NS", x); (void)FormatZeroPadded(d[0] % 12 - 2, x); }
    return 0;
}
