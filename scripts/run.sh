#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs the main job on the shipped data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
TSR2=${TSR2_BUILD_DIR:-build}/bin/tsr2
# Las Palmas de Gran Canaria to Rodney Bay, St Lucia: the trade-wind crossing.
"$TSR2" course 28.13N 15.43W 14.08N 60.95W
# With a display the window opens on the sample crossing instead.
if [ -n "${DISPLAY:-}" ]; then exec "$TSR2" "${TSR2_BUILD_DIR:-build}/share/tsr2/Sample Passages/Canaries to St Lucia.TR2"; fi
# The same crossing sailed through the pilot charts with the sample sloop, leg by leg.
"$TSR2" simulate "${TSR2_BUILD_DIR:-build}/share/tsr2/Sample Passages/Canaries to St Lucia.TR2" --legs
