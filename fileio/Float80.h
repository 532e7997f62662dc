// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The 80-bit extended floats of the binary file formats.
#pragma once

#include <array>
#include <cstdint>

namespace tsr2 {

// An 80-bit x87 extended float kept as its 10 raw bytes (little-endian), so that
// values read from a file are written back bit for bit.
struct Float80 {
    std::array<std::uint8_t, 10> bytes{};

    static Float80 FromDouble(double value);
    double ToDouble() const;
    bool operator==(const Float80&) const = default;
};

}  // namespace tsr2
