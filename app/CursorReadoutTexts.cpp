// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The read-out texts (no map involved).
#include "app/CursorReadout.h"

#include "navigation/CoordText.h"
#include "navigation/Geodesy.h"
#include "navigation/Units.h"
#include "passage/Passage.h"

#include <QLabel>
#include <QLocale>

#include <algorithm>

namespace tsr2::app {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

const tsr2::PassagePoint* FindWaypoint(const tsr2::PassageData& p, int number)
{
    for (const tsr2::PassagePoint& r : p.Waypoints)
        if (!tsr2::IsNoonPosition(r) && r.WPNum == number) return &r;
    return nullptr;
}

}  // namespace

QString PositionReadoutText(double lat, double lon)
{
    return Q(tsr2::FormatMapAngle(tsr2::DegreesToMapUnits(lat), "N")) + QStringLiteral("  ") +
           Q(tsr2::FormatMapAngle(tsr2::DegreesToMapUnits(lon), "E"));
}

QString MagneticVariationText(double declination, const QDate& date)
{
    return QString::asprintf("Magnetic Variation: %.2f", declination) + QString::fromUtf8("° for ") +
           QLocale().toString(date, QLocale::ShortFormat);
}

QStringList PositionReadoutSamples()
{
    // Whole degrees dd / ddd and minutes d8.dd with every digit d (proportional digits
    // differ in width), in the hemispheres with the wider letters too.
    QStringList out;
    for (int d = 0; d <= 9; ++d) {
        const double minutes = std::min(5, d) * 10 + 8 + d * 0.11;
        const double lat = std::min(89, 11 * d) + minutes / 60, lon = std::min(179, 100 + 11 * d) + minutes / 60;
        for (const int sign : {1, -1}) out << PositionReadoutText(sign * lat, sign * lon);
    }
    return out;
}

QStringList MagneticVariationSamples()
{
    QStringList out;
    for (int d = 0; d <= 9; ++d) {
        const double declination = -(100 + 11 * d + d * 0.11);
        for (int month = 1; month <= 12; ++month)
            out << MagneticVariationText(declination, QDate(2000 + 11 * d, month, 10 + 2 * d));
    }
    return out;
}

void FitReadoutPanel(QLabel* panel, const QStringList& samples, int designed)
{
    const QFontMetrics fm(panel->font());
    int text = fm.horizontalAdvance(panel->text());
    for (const QString& s : samples) text = std::max(text, fm.horizontalAdvance(s));
    const QMargins m = panel->contentsMargins();
    const int needed = text + 2 * panel->frameWidth() + m.left() + m.right() + 2 * panel->margin() + 6;
    panel->setFixedWidth(std::max(designed, needed));
}

QString VectorLineText(double knots, int direction)
{
    return QString::asprintf("%.1f Knots @ ", knots) + Q(tsr2::FormatZeroPadded(0, direction)) + QString::fromUtf8("°");
}

WeatherReadoutTexts WeatherReadout(PilotChartCell& cell, int resolution, bool windRose, bool currentRose,
                                   const UnitSettings& units)
{
    WeatherReadoutTexts t;
    const tsr2::CellValueTexts v = tsr2::FormatCellValues(cell, units);
    t.values = {Q(v.MeanWindSpeed), Q(v.Gales),          Q(v.WaveHeight),
                Q(v.SeaTemperature), Q(v.AirTemperature), Q(v.DewPoint),
                Q(v.Pressure),       Q(v.HeavyIcing),     Q(v.LightIcing)};
    const QString noData = QStringLiteral("No Data");
    t.windRose = windRose;
    t.windCaption = windRose ? QStringLiteral("Wind Rose") : QStringLiteral("Wind Vectors:");
    if (!windRose) {
        if (tsr2::WindRoseAbsent(cell)) {
            t.windWeighted = t.windHighest = noData;
        } else {
            const int avg = tsr2::WindDirection(cell, 1), top = tsr2::WindDirection(cell, 0);
            t.windWeighted = VectorLineText(tsr2::WindSpeedForDirection(cell, avg), avg);
            t.windHighest = VectorLineText(tsr2::WindSpeedForDirection(cell, top), top);
        }
    }
    t.currentRose = currentRose;
    t.currentCaption = currentRose ? QStringLiteral("Current Rose") : QStringLiteral("Current Vectors:");
    if (!currentRose) {
        if (tsr2::CurrentRoseAbsent(cell) || resolution == 5) {
            t.currentWeighted = t.currentHighest = noData;
        } else {
            const int avg = tsr2::CurrentDirection(cell, 1), top = tsr2::CurrentDirection(cell, 0);
            t.currentWeighted = VectorLineText(tsr2::CurrentSpeedForDirection(cell, avg), avg);
            t.currentHighest = VectorLineText(tsr2::CurrentSpeedForDirection(cell, top), top);
        }
    }
    return t;
}

QString WaypointHintText(const tsr2::PassageData& passage, int h, int distanceUnits)
{
    QString text;
    const tsr2::PassagePoint* from = FindWaypoint(passage, h);
    const tsr2::PassagePoint* to = FindWaypoint(passage, h + 1);
    if (from && to) {
        double gcCourse = 0, gcDist = 0, rlCourse = 0, rlDist = 0;
        tsr2::GreatCircleCourseDistance(from->Lat, from->Lon, to->Lat, to->Lon, gcCourse, gcDist);
        tsr2::RhumbCourseDistance(from->Lat, from->Lon, to->Lat, to->Lon, rlCourse, rlDist);
        const bool km = distanceUnits == 1;
        if (km) {
            gcDist = tsr2::NauticalMilesToKilometres(float(gcDist));
            rlDist = tsr2::NauticalMilesToKilometres(float(rlDist));
        }
        text += QStringLiteral("Distance and Heading to waypoint %1:\n").arg(h + 1);
        text += QString::asprintf(km ? "Great Circle: %.2f KM @ " : "Great Circle: %.2f NM @ ", gcDist) +
                Q(tsr2::FormatZeroPadded(1, gcCourse)) + QStringLiteral(" Degrees\n");
        text += QString::asprintf(km ? "Rhumbline: %.2f KM @  " : "Rhumbline: %.2f NM @  ", rlDist) +
                Q(tsr2::FormatZeroPadded(1, rlCourse)) + QStringLiteral(" Degrees\n");
        text += QLatin1Char('\n');
    }
    text += QStringLiteral("Notes for waypoint %1:\n").arg(h);
    if (from) text += Q(from->Notes).trimmed();
    return text;
}

}  // namespace tsr2::app
