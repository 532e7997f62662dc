// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reports/LegFigures.h"

#include "climate/PointOfSail.h"
#include "navigation/Geodesy.h"

#include <cmath>

namespace tsr2 {

namespace {

// Sums the segments [first, end) into `leg` (the distances between the ends are the caller's).
void SumSegments(std::span<const SimulationPoint> points, std::size_t first, std::size_t end, double fuelRate,
                 LegFigures& leg)
{
    VectorMeanSum wind, current;
    double motoring = 0, waveTime = 0, seaTime = 0, airTime = 0, pressureTime = 0, currentTime = 0;
    double noCyclone = 1;
    // Each point i starts the segment to point i+1, so the list's last point never adds a segment;
    // `end` is exclusive, so a leg ending at point i sums the segments from `first` up to the one
    // arriving at i.
    for (std::size_t i = first; i < end && i + 1 < points.size(); ++i) {
        const SimulationPoint& p = points[i];
        const double t = p.SegmentTime;
        // The chance of meeting no cyclone is the product over segments of (1 − exposure); two
        // segments at 0.1 each leave 0.81, so CycloneRisk becomes 0.19.
        noCyclone *= 1.0 - static_cast<double>(p.CycloneExposure);
        leg.DistanceTravelled += static_cast<double>(p.RhumbDistance) + p.BeatingExtra;
        leg.ElapsedTime += t;
        motoring += p.MotoringTime;
        wind.Add(p.WindDirection, static_cast<float>(t));
        leg.WindSpeed += p.WindSpeed * t;
        // A scalar whose bit is set in NoScalarData is left out of both its sum and its own time,
        // so its mean covers only the segments that had a value.
        if (!(p.NoScalarData & SD_WaveHeight)) leg.WaveHeight += p.WaveHeight * t, waveTime += t;
        if (!(p.NoScalarData & SD_SeaTemperature)) leg.SeaTemperature += p.SeaTemperature * t, seaTime += t;
        if (!(p.NoScalarData & SD_AirTemperature)) leg.AirTemperature += p.AirTemperature * t, airTime += t;
        if (!(p.NoScalarData & SD_Pressure)) leg.Pressure += p.Pressure * t, pressureTime += t;
        leg.Calms += p.Calms * t;
        leg.Gales += p.Gales * t;
        // The wind and current bins are filled for every segment, even those whose drift or set is
        // zero.
        AngleBin& wb = leg.WindBins[static_cast<std::size_t>(WindAngleBin(p.RelativeWindAngle))];
        wb.Time += t;
        wb.SpeedTime += p.WindSpeed * t;
        AngleBin& cb = leg.CurrentBins[static_cast<std::size_t>(CurrentAngleBin(p.RelativeCurrentAngle))];
        cb.Time += t;
        cb.SpeedTime += p.CurrentDrift * t;
        // Drift and set count only when both are non-zero, so a segment without current does not
        // pull the vector mean towards north or the drift mean towards zero.
        if (p.CurrentDrift != 0 && p.CurrentSet != 0) {
            current.Add(p.CurrentSet, static_cast<float>(t));
            leg.CurrentDrift += p.CurrentDrift * t;
            currentTime += t;
        }
    }
    // Segment times are in days, so hours are T × 24 and the speeds come out in knots; a leg with
    // no time keeps its speeds and means at zero, or at the raw sums for calms and gales (zero
    // when the sum is zero).
    const double T = leg.ElapsedTime;
    leg.CycloneRisk = 1.0 - noCyclone;
    // Motoring time is in days; × 24 gives hours for the hourly fuel rate.
    leg.Fuel = motoring * 24 * fuelRate;
    if (T > 0) {
        leg.AverageBoatSpeed = leg.DistanceTravelled / (T * 24);
        leg.SpeedMadeGood = leg.GreatCircleDistance / (T * 24);
        leg.WindSpeed /= T;
        leg.Calms /= T;
        leg.Gales /= T;
    }
    // The wind direction is the time-weighted vector mean, so 350° and 10° for equal times give
    // about 0° rather than 180°; with no segment it is 0.
    leg.WindDirection = wind.Count ? wind.Result().Direction : 0;
    leg.HasWaveHeight = waveTime > 0;
    leg.HasSeaTemperature = seaTime > 0;
    leg.HasAirTemperature = airTime > 0;
    leg.HasPressure = pressureTime > 0;
    if (waveTime > 0) leg.WaveHeight /= waveTime;
    if (seaTime > 0) leg.SeaTemperature /= seaTime;
    if (airTime > 0) leg.AirTemperature /= airTime;
    if (pressureTime > 0) leg.Pressure /= pressureTime;
    leg.HasCurrent = currentTime > 0;
    if (currentTime > 0) {
        leg.CurrentDrift /= currentTime;
        leg.CurrentSet = current.Result().Direction;
    }
}

// Fills both the great-circle and rhumb-line course and distance between two points.
void Between(const SimulationPoint& a, const SimulationPoint& b, double& gcCourse, double& gcDistance,
             double& rhumbCourse, double& rhumbDistance)
{
    const double lat1 = static_cast<double>(a.Lat), lon1 = static_cast<double>(a.Lon);
    const double lat2 = static_cast<double>(b.Lat), lon2 = static_cast<double>(b.Lon);
    GreatCircleCourseDistance(lat1, lon1, lat2, lon2, gcCourse, gcDistance);
    RhumbCourseDistance(lat1, lon1, lat2, lon2, rhumbCourse, rhumbDistance);
}

// Only passage points end legs; with WaypointsOnly, an actual noon position or any later date type
// is passed over.
bool EndsLeg(const SimulationPoint& p, LegEnds ends)
{
    if (p.Kind != PK_Passage) return false;
    return ends == LegEnds::EveryPassagePoint || p.DateType < DT_ActualNoon;
}

}  // namespace

int WindAngleBin(double a) { return static_cast<int>(PointOfSailFor(a)); }

// Upper ends belong to the lower bin: 45 gives 0, 45.1 gives 1, 170 gives 3; anything above 135,
// including values past 180, gives 3.
int CurrentAngleBin(double a)
{
    if (a <= 45) return 0;
    if (a <= 90) return 1;
    if (a <= 135) return 2;
    return 3;
}

// Bin times of 1, 1, 2 and 0 days give 50 for bin 2.
double BinPercent(const AngleBins& bins, int bin)
{
    double total = 0;
    for (const AngleBin& b : bins) total += b.Time;
    return total > 0 ? bins[static_cast<std::size_t>(bin)].Time / total * 100 : 0;
}

std::vector<LegFigures> CutLegs(std::span<const SimulationPoint> points, double fuelRate, LegEnds ends)
{
    std::vector<LegFigures> legs;
    if (points.size() < 2) return legs;
    std::size_t first = 0;
    // Point 0 always starts the first leg; each later point that ends a leg closes the current one
    // and starts the next, and points after the last such point form no leg.
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (!EndsLeg(points[i], ends)) continue;
        LegFigures leg;
        leg.Number = static_cast<int>(legs.size()) + 1;
        leg.First = first;
        leg.End = i;
        // The leg's distances and courses run straight from its first point to its end point,
        // while DistanceTravelled comes from the segments in between.
        Between(points[first], points[i], leg.GreatCircleCourse, leg.GreatCircleDistance, leg.RhumbCourse,
                leg.RhumbDistance);
        SumSegments(points, first, i, fuelRate, leg);
        legs.push_back(leg);
        first = i;
    }
    return legs;
}

LegFigures PassageFigures(std::span<const SimulationPoint> points, double fuelRate)
{
    LegFigures all;
    all.Number = 1;
    // With one point the loop and the sums find nothing, and only Number and End (0) are set.
    if (points.empty()) return all;
    all.End = points.size() - 1;
    std::size_t previous = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        // Distances are summed only between consecutive passage points, so intermediate points do
        // not lengthen the straight-line distances.
        if (points[i].Kind != PK_Passage) continue;
        double gcCourse = 0, gc = 0, rhumbCourse = 0, rhumb = 0;
        Between(points[previous], points[i], gcCourse, gc, rhumbCourse, rhumb);
        all.GreatCircleDistance += gc;
        all.RhumbDistance += rhumb;
        // The rhumb course is overwritten at every pair, leaving the last pair's; the great-circle
        // course is taken only while `previous` is still 0, that is from the first pair.
        all.RhumbCourse = rhumbCourse;
        if (previous == 0) all.GreatCircleCourse = gcCourse;
        previous = i;
    }
    // Unlike the distances, the segment sums cover every segment of the list.
    SumSegments(points, 0, points.size() - 1, fuelRate, all);
    return all;
}

// Values already within −180..180 come back unchanged; 370 becomes 10, −190 becomes 170, and 540
// becomes 180.
double NormalLongitude(double lon)
{
    if (lon > 180 || lon < -180) {
        lon = std::fmod(lon, 360.0);
        if (lon > 180) lon -= 360;
        if (lon < -180) lon += 360;
    }
    return lon;
}

}  // namespace tsr2
