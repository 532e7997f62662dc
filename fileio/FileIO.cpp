// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fileio/FileIO.h"

namespace tsr2 {

static_assert(sizeof(float) == 4 && sizeof(double) == 8, "IEEE single and double expected");

}  // namespace tsr2
