// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "climate/InstantReport.h"

#include "navigation/CoordText.h"
#include "navigation/Geodesy.h"
#include "navigation/Units.h"

#include <cmath>
#include <cstdio>

namespace tsr2 {

namespace {

struct ItemText {
    const char* caption;
    const char* name;
};
constexpr std::array<ItemText, InstantReportItemCount> kItems{{
    {"Great Circle Distance:", "Great Circle Distance"},
    {"Distance Traveled:", "Distance Traveled"},
    {"Rhumbline Distance:", "Rhumbline Distance"},
    {"Elapsed Time:", "Elapsed Time"},
    {"Fuel Consumption:", "Fuel Consumption"},
    {"Average Boat Speed:", "Average Boat Speed"},
    {"Boat Speed Made Good:", "Boat Speed Made Good"},
    {"Average Wind Direction:", "Average Wind Direction"},
    {"Average Wind Speed:", "Average Wind Speed"},
    {"Average Current Set:", "Average Current Set"},
    {"Average Current Drift:", "Average Current Drift"},
    {"Average Wave Height:", "Average Wave Height"},
    {"Average Sea Temp:", "Average Sea Temperature"},
    {"Average Percent Calms:", "Percent Chance of Calms"},
    {"Average Percent Gales:", "Percent Chance of Gales"},
}};

constexpr const char* kNotAvailable = "N/A";

std::string Fixed1(double v, const char* suffix)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%1.1f%s", v, suffix);
    return buf;
}

}  // namespace

const char* InstantReportCaption(int index)
{
    return index >= 0 && index < InstantReportItemCount ? kItems[static_cast<std::size_t>(index)].caption : "";
}

const char* InstantReportName(int index)
{
    return index >= 0 && index < InstantReportItemCount ? kItems[static_cast<std::size_t>(index)].name : "";
}

int InstantReportIndexOf(std::string_view name)
{
    for (int i = 0; i < InstantReportItemCount; ++i)
        if (name == kItems[static_cast<std::size_t>(i)].name) return i;
    return -1;
}

std::vector<int> InstantReportOrder(std::span<const std::string> names)
{
    std::vector<int> order;
    std::array<bool, InstantReportItemCount> placed{};
    for (const auto& n : names) {
        const int i = InstantReportIndexOf(n);
        if (i < 0 || placed[static_cast<std::size_t>(i)]) continue;
        placed[static_cast<std::size_t>(i)] = true;
        order.push_back(i);
    }
    for (int i = 0; i < InstantReportItemCount; ++i)
        if (!placed[static_cast<std::size_t>(i)]) order.push_back(i);
    return order;
}

double InstantReportTotals::Value(int index) const
{
    switch (index) {
    case IR_GreatCircleDistance: return GreatCircleDistance;
    case IR_DistanceTraveled: return DistanceTraveled;
    case IR_RhumblineDistance: return RhumblineDistance;
    case IR_ElapsedTime: return ElapsedTime;
    case IR_FuelConsumption: return FuelConsumption;
    case IR_AverageBoatSpeed: return AverageBoatSpeed;
    case IR_BoatSpeedMadeGood: return BoatSpeedMadeGood;
    case IR_AverageWindDirection: return AverageWindDirection;
    case IR_AverageWindSpeed: return AverageWindSpeed;
    case IR_AverageCurrentSet: return AverageCurrentSet;
    case IR_AverageCurrentDrift: return AverageCurrentDrift;
    case IR_AverageWaveHeight: return AverageWaveHeight;
    case IR_AverageSeaTemperature: return AverageSeaTemperature;
    case IR_PercentCalms: return AverageCalms;
    case IR_PercentGales: return AverageGales;
    default: return 0;
    }
}

InstantReportTotals ComputeInstantReportTotals(std::span<const SimulationPoint> points, double fuelRate, bool useCurrents)
{
    InstantReportTotals r;
    if (points.size() < 2) return r;

    // Distances between the passage's own points, ignoring the inserted ones.
    std::size_t prev = points.size();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].Kind != PK_Passage) continue;
        if (prev < points.size()) {
            const auto& a = points[prev];
            const auto& b = points[i];
            double course = 0, gc = 0, rhumb = 0;
            const double lat1 = static_cast<double>(a.Lat), lon1 = static_cast<double>(a.Lon);
            const double lat2 = static_cast<double>(b.Lat), lon2 = static_cast<double>(b.Lon);
            GreatCircleCourseDistance(lat1, lon1, lat2, lon2, course, gc);
            RhumbCourseDistance(lat1, lon1, lat2, lon2, course, rhumb);
            r.GreatCircleDistance += gc;
            r.RhumblineDistance += rhumb;
        }
        prev = i;
    }

    VectorMeanSum wind, current;
    double T = 0, Tc = 0, motoring = 0, traveled = 0;
    double windSpeed = 0, wave = 0, sea = 0, calms = 0, gales = 0, drift = 0;
    // Segments whose cells had no wave height or sea temperature do not count in that mean.
    double waveT = 0, seaT = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const SimulationPoint& p = points[i];
        const double t = p.SegmentTime;
        traveled += static_cast<double>(p.RhumbDistance) + p.BeatingExtra;
        T += t;
        motoring += p.MotoringTime;
        wind.Add(p.WindDirection, static_cast<float>(t));
        windSpeed += p.WindSpeed * t;
        if (!(p.NoScalarData & SD_WaveHeight)) {
            wave += p.WaveHeight * t;
            waveT += t;
        }
        if (!(p.NoScalarData & SD_SeaTemperature)) {
            sea += p.SeaTemperature * t;
            seaT += t;
        }
        calms += p.Calms * t;
        gales += p.Gales * t;
        if (p.CurrentDrift != 0 && p.CurrentSet != 0) {
            Tc += t;
            current.Add(p.CurrentSet, static_cast<float>(t));
            drift += p.CurrentDrift * t;
        }
    }
    r.DistanceTraveled = traveled;
    r.SailingTime = T;
    r.CurrentTime = Tc;
    r.MotoringTime = motoring;
    r.WaveHeightTime = waveT;
    r.SeaTemperatureTime = seaT;
    r.FuelConsumption = motoring * 24 * fuelRate;
    r.ElapsedTime = points[points.size() - 2].Arrival - points.front().DepartureDateTime;
    r.AverageWindDirection = wind.Result().Direction;
    if (T > 0) {
        r.AverageBoatSpeed = traveled / (T * 24);
        r.BoatSpeedMadeGood = r.GreatCircleDistance / (T * 24);
        r.AverageWindSpeed = windSpeed / T;
        if (waveT > 0) r.AverageWaveHeight = wave / waveT;
        if (seaT > 0) r.AverageSeaTemperature = sea / seaT;
        r.AverageCalms = calms / T;
        r.AverageGales = gales / T;
    }
    if (useCurrents && Tc > 0) {
        r.AverageCurrentSet = current.Result().Direction;
        r.AverageCurrentDrift = drift / Tc;
    }
    return r;
}

std::string ElapsedTimeExplanation(const InstantReportTotals& totals)
{
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "From departure to arrival, delays and waits included; %.1f days under way, over which the average "
                  "speeds are taken.",
                  totals.SailingTime);
    return buf;
}

InstantReportLine FormatInstantReportItem(int index, const InstantReportTotals& totals, const UnitSettings& units,
                                          bool useCurrents)
{
    InstantReportLine line;
    line.Index = index;
    line.Caption = InstantReportCaption(index);
    line.Name = InstantReportName(index);
    line.Available = true;
    const double v = totals.Value(index);
    const auto f = static_cast<float>(v);

    auto number = [&](double shown, const char* suffix) {
        line.Number = shown;
        line.Value = Fixed1(shown, suffix);
    };
    auto speed = [&](double knots) {
        static constexpr const char* kSuffix[] = {" Kts", " m/s", " km/h"};
        const int u = units.SpeedUnits >= 0 && units.SpeedUnits <= 2 ? units.SpeedUnits : 0;
        number(SpeedToDisplay(static_cast<float>(knots), units), kSuffix[u]);
    };
    auto direction = [&](double degrees) {
        // 359.7 reads 000, not 360.
        degrees = std::fmod(std::round(degrees), 360.0);
        line.Number = degrees;
        line.Value = FormatZeroPadded(0, degrees) + " Deg";
    };

    switch (index) {
    case IR_GreatCircleDistance:
    case IR_DistanceTraveled:
    case IR_RhumblineDistance:
        number(DistanceToDisplay(f, units), units.DistanceUnits == 1 ? " KM" : " NM");
        break;
    case IR_ElapsedTime: number(v, " Days"); break;
    case IR_FuelConsumption: number(v, " Units"); break;
    case IR_AverageBoatSpeed:
    case IR_BoatSpeedMadeGood:
    case IR_AverageWindSpeed: speed(v); break;
    case IR_AverageWindDirection: direction(v); break;
    case IR_AverageCurrentSet:
    case IR_AverageCurrentDrift:
        if (!useCurrents) {
            line.Value = kNotAvailable;
            line.Available = false;
        } else if (index == IR_AverageCurrentSet) {
            direction(v);
        } else {
            speed(v);
        }
        break;
    case IR_AverageWaveHeight:
        if (totals.SailingTime > 0 && !(totals.WaveHeightTime > 0)) {
            line.Value = kNotAvailable;  // no cell on the route had a wave height
            line.Available = false;
        } else {
            number(LengthToDisplay(f, units), units.WaveHeightUnits == 1 ? " m" : " Ft");
        }
        break;
    case IR_AverageSeaTemperature:
        if (totals.SailingTime > 0 && !(totals.SeaTemperatureTime > 0)) {
            line.Value = kNotAvailable;
            line.Available = false;
        } else {
            number(TemperatureToDisplay(f, units), (std::string(" ") + TemperatureUnitText(units)).c_str());
        }
        break;
    case IR_PercentCalms:
    case IR_PercentGales: number(v, "%"); break;
    default:
        line.Value = kNotAvailable;
        line.Available = false;
        break;
    }
    return line;
}

std::vector<InstantReportLine> FormatInstantReport(const InstantReportTotals& totals, std::span<const int> order,
                                                   const UnitSettings& units, bool useCurrents)
{
    std::vector<InstantReportLine> lines;
    lines.reserve(order.size());
    for (int i : order) lines.push_back(FormatInstantReportItem(i, totals, units, useCurrents));
    return lines;
}

std::vector<InstantReportLine> ClearedInstantReport(std::span<const int> order)
{
    std::vector<InstantReportLine> lines;
    lines.reserve(order.size());
    for (int i : order) {
        InstantReportLine line;
        line.Index = i;
        line.Caption = InstantReportCaption(i);
        line.Name = InstantReportName(i);
        line.Value = kNotAvailable;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace tsr2
