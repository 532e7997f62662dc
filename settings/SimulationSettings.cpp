// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/SimulationSettings.h"

namespace tsr2 {

SimulationSettings SimulationSettingsFrom(const SettingsRecord& record, int month)
{
    SimulationSettings r;
    r.GCResolution = record.GCResolution;
    r.DataResolution = record.DataResolution == 5 ? 5 : 1;
    r.DoNotUse5DegreeData = record.DoNotUse5DegreeData;
    r.UseCurrents = record.UseCurrents;
    r.AvgWindFlag = record.AvgWindFlag;
    r.AvgCurrFlag = record.AvgCurrFlag;
    r.Month = month >= 1 && month <= 12 ? month : 1;
    return r;
}

}  // namespace tsr2
