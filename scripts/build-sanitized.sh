#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into ./build-asan (or $TSR2_ASAN_BUILD_DIR). -O1 keeps the build quick and the
# traces readable; the benchmarks are left out. Warnings stay warnings here: GCC's
# overflow warnings misfire on sanitizer-instrumented code (the Release build is the
# one built with -Werror).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${TSR2_ASAN_BUILD_DIR:-build-asan}
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DTSR2_SANITIZE=ON -DTSR2_BUILD_BENCH=OFF "${LAUNCHER[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
