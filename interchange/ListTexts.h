// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Dates and times as the waypoint list shows them: the system's short date and long
// time formats (without a time zone), and the conversion between date-time values
// (days since 1899-12-30) and Qt's date-times.
#pragma once

#include "passage/PassageRecords.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>

namespace tsr2 {

QDateTime SerialToDateTime(SerialDateTime value);
SerialDateTime DateTimeToSerial(const QDateTime& value);

// The long time format of the system without its time-zone part ("h:mm:ss AP").
QString LongTimeFormat();

std::string ListDateText(SerialDateTime value);  // short date
std::string ListTimeText(SerialDateTime value);  // long time

// Reads a date and time as people type or spreadsheets copy them: the system's
// short and long forms, ISO 8601 ("2026-06-01 08:00", "2026-06-01T08:00:00Z"), and
// a date alone (midnight). nullopt when none fits.
std::optional<SerialDateTime> ParseDateTimeText(const QString& text);

}  // namespace tsr2
