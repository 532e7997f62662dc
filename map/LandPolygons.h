// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The land of the map's most detailed polygons (the 1:10m detail tiles "Maps/quad*.lyr"),
// as a land index for checking passages against the coast.
#pragma once

#include "climate/LandCheck.h"

#include <memory>
#include <string>

namespace tsr2 {

// Reads every detail tile of the maps folder ("<folder>/quad*.lyr", most detailed
// level). A tile that cannot be read is left out and named in `warnings` (one line
// each); throws nothing.
LandIndex LoadLandIndex(const std::string& mapsFolder, std::string* warnings = nullptr);

// The program's land index, loaded from ProgramPath("Maps/") on first use and kept.
std::shared_ptr<const LandIndex> ProgramLandIndex();

}  // namespace tsr2
