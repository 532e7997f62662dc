// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "passage/WaypointTexts.h"

#include "passage/PassageRecords.h"
#include "passage/ValueRanges.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tsr2 {

namespace {

// The cast to unsigned char keeps std::isspace defined for bytes above 127.
std::string Trim(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// A whole text as a finite number ('.' or ',' as the decimal separator).
std::optional<double> Number(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    std::string t = text;
    std::replace(t.begin(), t.end(), ',', '.');
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // strtod must consume the whole text, so "12x" and "" are refused, and infinities and NaN are
    // refused as well.
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

std::string FormatDelayText(double days)
{
    // Limiting the magnitude to 1e9 keeps the truncated day count within an int for the cast
    // below.
    if (!std::isfinite(days) || std::fabs(days) > 1e9) return "invalid delay";  // the day count below is an int
    const double whole = std::trunc(days);
    char buf[64];
    // Example: 12.3 days gives whole 12 and 0.3 × 24 = 7.2, which prints as "12 d 7.2 h".
    std::snprintf(buf, sizeof buf, "%d d %1.1f h", static_cast<int>(whole), (days - whole) * 24.0);
    return buf;
}

std::optional<double> ParseDelayText(std::string_view text)
{
    std::string t = Trim(text);
    // Lowercasing is what lets "12.3 D" and "2.5 H" be read.
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t d = t.find('d');
    const std::size_t h = t.find('h');
    if (d == std::string::npos && h == std::string::npos) {
        const auto v = Number(t);
        if (!v || !ranges::Delay.Contains(*v)) return std::nullopt;
        return v;
    }
    double days = 0, hours = 0;
    if (d != std::string::npos) {
        const auto v = Number(Trim(std::string_view(t).substr(0, d)));
        if (!v) return std::nullopt;
        days = *v;
    }
    if (h != std::string::npos) {
        // The hour number starts after the day mark only when that mark comes first. In "3h 2d"
        // the day part is "3h", which fails to read, so the text is refused.
        const std::size_t from = d != std::string::npos && d < h ? d + 1 : 0;
        const auto v = Number(Trim(std::string_view(t).substr(from, h - from)));
        if (!v) return std::nullopt;
        hours = *v;
        // Nothing may follow the hour mark.
        if (!Trim(std::string_view(t).substr(h + 1)).empty()) return std::nullopt;
    } else if (!Trim(std::string_view(t).substr(d + 1)).empty()) {
        return std::nullopt;
    }
    // A negative wait makes no sense and would move the clock backwards.
    if (days < 0 || hours < 0) return std::nullopt;
    // Example: "12d 2.5h" gives 12 + 2.5/24, about 12.104 days, while "12.5d 3h" keeps 12.5 and
    // drops the hours.
    const double total = days != std::trunc(days) ? days : days + hours / 24.0;
    if (!ranges::Delay.Contains(total)) return std::nullopt;
    return total;
}

const char* DateTypeGridText(int dateType)
{
    switch (dateType) {
    case DT_None: return "None";
    case DT_DelayTime: return "Delay";
    case DT_Departure: return "Departure";
    case DT_ActualNoon: return "Actual NP";
    case DT_PredictedNoon: return "Predicted NP";
    default: return "";
    }
}

}  // namespace tsr2
