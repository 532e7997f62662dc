#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test through CTest twice: on the
# Release build, then on a build with AddressSanitizer and UndefinedBehaviorSanitizer
# (./build-asan, or $TSR2_ASAN_BUILD_DIR), where any sanitizer report fails its test.
# TSR2_SKIP_SANITIZED=1 runs the Release pass only. Before anything is built, every
# #include is checked against the folders' layering (scripts/check_layers.py).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
python3 scripts/check_layers.py
# Every file says its licence and copyright (the REUSE rules; LICENSES/, .reuse/dep5).
reuse lint >/dev/null || reuse lint
bash scripts/build.sh
ctest --test-dir "${TSR2_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)" --timeout 600
if [[ "${TSR2_SKIP_SANITIZED:-0}" != 1 ]]; then
  bash scripts/build-sanitized.sh
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
  ctest --test-dir "${TSR2_ASAN_BUILD_DIR:-build-asan}" --output-on-failure -j "$(nproc)" --timeout 900
fi
