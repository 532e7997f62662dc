// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindDrivenCurrent.h"

#include <algorithm>
#include <cmath>

namespace tsr2::pilotcharts {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kEkmanFactor = 0.0127;  // V0 = 0.0127 U10 / sqrt(sin |latitude|)
constexpr double kEkmanFromLatitude = 10.0;
constexpr double kEkmanTurn = 45.0;
}  // namespace

WindDrivenDrift DeriveWindDrivenDrift(const double share[8], const double speed[8], double latitude)
{
    WindDrivenDrift d;
    // Mean wind vector, pointing where the air goes (a wind from bearing b blows toward b + 180).
    double east = 0, north = 0, scalar = 0;
    for (int k = 0; k < 8; ++k) {
        // Sector k is wind from bearing 45 * k. Its share-weighted speed adds to the scalar mean,
        // and the minus signs turn the from-bearing into the downwind vector.
        const double v = share[k] * speed[k];
        scalar += v;
        east -= v * std::sin(45.0 * k * kDeg);
        north -= v * std::cos(45.0 * k * kDeg);
    }
    // Also returns when the sums are NaN, leaving d unfilled with steadiness 0.
    if (!(scalar > 0)) return d;
    const double vector = std::hypot(east, north);
    d.Steadiness = std::min(1.0, vector / scalar);
    if (d.Steadiness < kSteadyWind) return d;

    const double lat = std::fabs(latitude);
    // Example at 30 N with a 10 kn wind all from the north: factor 0.0127 / sqrt(0.5) ≈ 0.018,
    // drift 0.18 kn, downwind 180, turn 45, set 225.
    const double factor = kEkmanFactor / std::sqrt(std::sin(std::max(lat, kEkmanFromLatitude) * kDeg));
    const double turn = kEkmanTurn * std::min(1.0, lat / kEkmanFromLatitude);
    const double downwind = std::atan2(east, north) / kDeg;
    double set = downwind + (latitude >= 0 ? turn : -turn);
    // atan2 gives -180..180 and the turn adds up to ±45, so adding 720 before fmod keeps the
    // result in 0..360.
    set = std::fmod(set + 720.0, 360.0);
    d.Filled = true;
    d.SetToward = set;
    d.Knots = std::min(kDriftCapKnots, factor * vector);
    return d;
}

}  // namespace tsr2::pilotcharts
