// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Names, defaults and ranges of the map's settings that the preferences edit.
#pragma once

namespace tsr2 {

// Setting: percentage by which one notch of the wheel changes the altitude (1..90).
inline constexpr const char* kWheelZoomStepSetting = "WheelZoomStep";
inline constexpr int kDefaultWheelZoomStep = 20;
// The range the preferences offer.
inline constexpr int kMinWheelZoomStep = 5;
inline constexpr int kMaxWheelZoomStep = 50;

// Setting: grid labels ringed with the water colour.
inline constexpr const char* kMapLabelHaloSetting = "MapLabelHalo";

// Setting: the "Tropical Cyclones" overlay (the month's storm tracks) is shown.
inline constexpr const char* kShowCycloneTracksSetting = "ShowCycloneTracks";
inline constexpr bool kDefaultShowCycloneTracks = false;

}  // namespace tsr2
