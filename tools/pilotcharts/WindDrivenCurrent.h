// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The wind-driven surface drift that fills the pilot charts' "no current" cells.
//
// The current source zeroed every component below 0.2 m/s (0.389 kn), so the weak
// drift of the trade-wind belts reads "no current". Where a cell's current points are
// all zero but the month's wind is steady, the builder puts in the drift that a
// published empirical rule gives for that wind:
//
// - speed: Ekman's (1905) empirical relation of the surface current to the wind,
//   V0 = 0.0127 U10 / sqrt(sin |latitude|), stated for |latitude| >= 10 degrees
//   (V. W. Ekman, "On the influence of the earth's rotation on ocean-currents",
//   Arkiv for Matematik, Astronomi och Fysik 2 (11), 1905; as given in R. H. Stewart,
//   "Introduction to Physical Oceanography", Texas A&M University, 2008, section 9.2,
//   "Ekman layer at the sea surface"). Nearer the equator the factor is held at its
//   10-degree value (3.05 %).
// - set: Ekman's surface current, 45 degrees to the right of downwind in the northern
//   hemisphere and to the left in the southern (Stewart 2008, eq. 9.11); downwind at
//   the equator, where the Coriolis force vanishes. Between the equator and 10 degrees
//   the turn grows linearly from 0 to 45 degrees (our interpolation: the published
//   relations do not reach there).
// - wind: the month's vector mean wind of the cell's rose. The rule is linear in the
//   wind, so its monthly mean is the rule applied to the mean wind vector.
// - steady: the rule describes a wind that keeps blowing from one side. The steadiness
//   of the wind (also called its constancy: the speed of the vector mean wind over the
//   scalar mean wind speed) must be at least kSteadyWind; the trades have 0.85-0.97.
// - never faster than the source's cut-off: the source tells us each component of the
//   true mean lies below 0.389 kn, so the drift is capped there.
#pragma once

namespace tsr2::pilotcharts {

inline constexpr double kSteadyWind = 0.7;     // steadiness at or above which a wind counts as steady
inline constexpr double kDriftCapKnots = 0.389; // 0.2 m/s: the source's own cut-off

struct WindDrivenDrift {
    bool Filled = false;       // a steady wind: SetToward and Knots hold the drift
    double Steadiness = 0;     // |vector mean wind| / scalar mean wind speed, 0..1
    double SetToward = 0;      // degrees true the drift flows toward, 0..360
    double Knots = 0;          // drift speed, at most kDriftCapKnots
};

// `share` and `speed` are the rose's eight sectors N, NE, ... NW (the direction the wind
// blows from): share of the observations (summing to 1) and mean speed in knots.
WindDrivenDrift DeriveWindDrivenDrift(const double share[8], const double speed[8], double latitude);

}  // namespace tsr2::pilotcharts
