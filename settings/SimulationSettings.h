// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The simulation's inputs taken from the user's settings, as every caller needs them.
#pragma once

#include "settings/Settings.h"
#include "climate/PassageSimulator.h"

namespace tsr2 {

// `month` is the pilot chart month of month mode; anything outside 1..12 means January.
SimulationSettings SimulationSettingsFrom(const SettingsRecord& record, int month);

}  // namespace tsr2
