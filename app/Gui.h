// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tsr2::app {

// Starts the windowed program: argv may name one passage file to open.
int RunGui(int argc, char** argv);

}  // namespace tsr2::app
