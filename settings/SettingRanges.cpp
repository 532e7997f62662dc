// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/SettingRanges.h"

#include "settings/Settings.h"

#include <algorithm>
#include <cctype>

namespace tsr2 {

namespace {

// Lengths must match, then bytes compare after toupper; the cast to unsigned char keeps bytes
// above 127 valid input for toupper.
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// "LocationFontColor" + a class number 0..13.
bool InFamily(const std::string& family, const std::string& name)
{
    // The name must be longer than the family, so the bare family name matches nothing.
    if (name.size() <= family.size() || !SameName(family, name.substr(0, family.size()))) return false;
    const std::string number = name.substr(family.size());
    // Only one or two digits: "LocationFontColor7" and "LocationFontColor07" both mean class 7,
    // "LocationFontColor100" is refused; stoi always gets digits only.
    if (number.size() > 2 || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // Classes run from 0 to LocationClassCount - 1.
    return std::stoi(number) < LocationClassCount;
}

}  // namespace

const std::vector<SettingRange>& SettingRanges()
{
    static const std::vector<SettingRange> list = [] {
        constexpr int WhiteRGB = 0xFFFFFF;
        // DataResolution takes only 1 or 5, so its min and max stay 0; a trailing true marks a
        // family.
        std::vector<SettingRange> v = {
            {"DataResolution", 0, 0, {1, 5}},
            {"GCResolution", 0, 2, {}},
            {"WaveHeightUnits", 0, 1, {}},
            {"SpeedUnits", 0, 2, {}},
            {"DistanceUnits", 0, 1, {}},
            {"TemperatureUnits", 0, 1, {}},
            {"PressureUnits", 0, 1, {}},
            {"Projection", 0, 2, {}},
            {"Month", 1, 12, {}},
            // The Preferences dialog's size boxes and the symbol font's character codes.
            {"LocationFontSizeNew", 5, 200, {}, true},
            {"LocationSymbolSizeNew", 5, 200, {}, true},
            {"LocationSymbolIndex", 0, 255, {}, true},
            {"LocationFontColor", 0, WhiteRGB, {}, true},
            {"LocationSymbolColor", 0, WhiteRGB, {}, true},
            // The receiver: what the GPS window offers.
            {"GPSComSpeed", 1, 4000000, {}},
            {"GPSDataBits", 5, 8, {}},
            {"GPSStopBits", 1, 2, {}},
            {"GPSParity", 1, 5, {}},
            {"GPSSource", 0, 3, {}},
            {"GPSPort", 1, 65535, {}},
        };
        // Each map colour, named by ColorValueName, takes any value from 0 to white.
        for (int i = 0; i < ColorCount; ++i) v.push_back({ColorValueName(i), 0, WhiteRGB, {}});
        return v;
    }();
    return list;
}

const SettingRange* FindSettingRange(const std::string& name)
{
    // The first entry in list order that matches wins.
    for (const auto& r : SettingRanges())
        if (r.family ? InFamily(r.name, name) : SameName(r.name, name)) return &r;
    return nullptr;
}

std::string SettingValueProblem(const std::string& name, long long value)
{
    const SettingRange* r = FindSettingRange(name);
    // Without a range any whole number goes.
    if (!r) return {};
    // The list's spelling plus the caller's digits: "locationfontcolor3" is shown as
    // "LocationFontColor3".
    const std::string shown = r->family ? r->name + name.substr(r->name.size()) : r->name;
    if (!r->allowed.empty()) {
        if (std::find(r->allowed.begin(), r->allowed.end(), value) != r->allowed.end()) return {};
        std::string list;
        for (std::size_t i = 0; i < r->allowed.size(); ++i) {
            // ", " goes between items and " or " before the last: {1, 5} gives "1 or 5", {1, 2, 3}
            // gives "1, 2 or 3".
            if (i) list += i + 1 == r->allowed.size() ? " or " : ", ";
            list += std::to_string(r->allowed[i]);
        }
        return shown + " must be " + list + " (got " + std::to_string(value) + ")";
    }
    // Both ends count; the value stays long long, so a number beyond int is compared without
    // truncation.
    if (value >= r->min && value <= r->max) return {};
    return shown + " must be between " + std::to_string(r->min) + " and " + std::to_string(r->max) + " (got " +
           std::to_string(value) + ")";
}

}  // namespace tsr2
