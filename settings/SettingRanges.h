// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The values a setting may take, for those whose readers accept only some numbers (a
// unit code, a month, a colour). `tsr2 settings set` refuses anything else here, so a
// stored value is never silently ignored at the next start.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace tsr2 {

struct SettingRange {
    std::string name;          // a setting's name, or with `family` the start of several ("LocationFontColor")
    int min = 0;
    int max = 0;
    std::vector<int> allowed;  // when not empty: only these (min and max unused)
    bool family = false;       // the name is followed by a class number: "LocationFontColor0" ... "13"
};

// Every ranged setting.
const std::vector<SettingRange>& SettingRanges();
// The range of the setting `name` (case ignored), or nullptr when any whole number goes.
const SettingRange* FindSettingRange(const std::string& name);
// "" when `value` suits the setting `name`; otherwise why, without a final full stop:
// "Month must be between 1 and 12 (got 99)", "DataResolution must be 1 or 5 (got 3)".
std::string SettingValueProblem(const std::string& name, long long value);

}  // namespace tsr2
