// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The two gzip sources of the pilot chart builder that are decoded byte by byte: the
// 0.5-degree wind roses and the 1/3-degree surface currents (data/climatology/FORMAT.md,
// sections 3.1 and 3.2), and the plain gzip arrays of the other sources.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace tsr2::pilotcharts {

struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole content of a gzip file that must decompress to exactly `expected` bytes.
std::vector<std::uint8_t> ReadGzip(const std::filesystem::path& path, std::size_t expected);

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at);

// Wind roses on the 0.5-degree grid, rows from 90 S, columns from 0 E.
constexpr int kWindRows = 360, kWindCols = 720, kWindCells = kWindRows * kWindCols;

struct WindMonth {
    std::vector<std::uint8_t> status;                  // G per cell
    std::array<std::vector<std::uint8_t>, 8> freq;     // 0 for invalid cells
    std::array<std::vector<std::uint8_t>, 8> speed;    // knots, 0 where freq is 0
};

WindMonth DecodeWind(const std::filesystem::path& path);

// Surface current points on the 1/3-degree grid: row r at 80 - r/3, column c at (c - 1)/3 E.
constexpr int kCurRows = 481, kCurCols = 1080;

struct CurrentMonth {
    std::vector<std::int8_t> u, v;  // knots * 20, -128 missing
};

CurrentMonth DecodeCurrent(const std::filesystem::path& path);

}  // namespace tsr2::pilotcharts
