// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of the waypoint list that the editor, the exports and the commands share:
// the delay of a "Delay time" waypoint and the grid's class descriptions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tsr2 {

// "12 d 7.2 h": whole days, then the rest in hours with one decimal.
std::string FormatDelayText(double days);

// Reads "12d 2.5h", "12.3 D", "2.5 H" or a plain number of days. Days with a fraction
// win over an hour part ("12.5d 3h" is 12.5 days). nullopt when the text does not read.
std::optional<double> ParseDelayText(std::string_view text);

inline constexpr const char* DelayFormatMessage =
    "The Delay Time must be entered in Days and/or Hours as in the following examples: "
    "'12d 2.5h', '12.3 D', '2.5 H'";

// The waypoint grid's short description of a class: "None", "Delay", "Departure",
// "Actual NP", "Predicted NP"; "" for any other value.
const char* DateTypeGridText(int dateType);

}  // namespace tsr2
