// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The passage workbook: a spreadsheet file (.xlsx) with a "Summary" sheet of the
// passage's settings, a "Weather" sheet with one row per leg of distances, times,
// speeds and mean weather, and a "Vessel" sheet with one row per leg of distances,
// times, speeds and the time at each relative wind (sail) or current (power) angle.
// Numbers are stored as numbers with their number formats; texts as texts.
#pragma once

#include "reports/ReportBuilders.h"

#include <string>

namespace tsr2 {

// Writes the workbook of a simulated passage (legs as the Weather Conditions report
// cuts them) to `path`, through a temporary file in the same folder and a rename, so
// that a failure keeps any earlier file. False with the reason (naming the file) in `error`.
bool WritePassageWorkbook(const ReportInputs& in, const std::string& path, std::string& error);

}  // namespace tsr2
