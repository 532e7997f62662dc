// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the report builders take from the program around them: the settings record,
// the user's short date form and paper size, today's date, and the map view picture.
#pragma once

#include "reports/ReportBuilders.h"

#include <QImage>

namespace tsr2 {

struct SettingsRecord;

// The settings the reports print by, from the settings record and the month in force.
ReportSettings ReportSettingsFrom(const SettingsRecord& record, int month);

// Dates in the short date form of the user's locale.
std::function<std::string(SerialDateTime)> LocaleShortDate();
// Dates with their time of day in the user's short forms.
std::function<std::string(SerialDateTime)> LocaleShortDateTime();

// Letter paper where the locale measures in US units, A4 elsewhere.
PageSetup LocalePageSetup();

// Today as a date-time value (midnight).
SerialDateTime TodayDate();

// A picture for the map view report (PNG inside).
ReportPicture MapPictureFrom(const QImage& image);

}  // namespace tsr2
