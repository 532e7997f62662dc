// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where a 1-degree cell's current rose comes from. Beside each 1-degree chart file
// "01MM.pch" lies "01MM.current-origin": one byte per record, in record order
// (0 no current data, 1 measured, 4 derived: the wind-driven drift put where every
// source point read "no current" under a steady wind; see DATA.txt).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tsr2 {

enum class CurrentOrigin : std::uint8_t { None = 0, Measured = 1, Derived = 4 };

// "none", "measured", "derived".
const char* CurrentOriginName(CurrentOrigin origin);

// Reads the origin of record `index` of the 1-degree chart file `chartPath`. Returns
// false (and leaves `out` as it was) when the origin file is missing, not a regular
// file, of the wrong size, or holds a code it does not know.
bool ReadCurrentOrigin(const std::string& chartPath, std::size_t index, CurrentOrigin& out);

}  // namespace tsr2
