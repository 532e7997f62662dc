#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds in Release into ./build (or $TSR2_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${TSR2_BUILD_DIR:-build}
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSR2_WERROR=ON "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
