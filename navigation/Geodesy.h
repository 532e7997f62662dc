// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Navigation arithmetic on a sphere where one nautical mile is one minute of arc.
// Degrees in and out, north and east positive; courses in degrees true; distances in
// nautical miles. Arguments and results are double; the work inside is done in long
// double (the 80-bit format on x86-64).
//
// Guards for the degenerate cases:
// - Coincident points: GreatCircleCourseDistance returns course 0 and distance 0;
//   RhumbCourseDistance returns course 0 and distance 0 as it stands.
// - Latitudes at (or beyond) the poles are taken as ±(90 - 1e-9)°, a few millimetres off
//   the pole on the start's own meridian. That keeps every course defined (from the north
//   pole every course is south) and avoids the division by zero and the logarithm of zero
//   the pole would otherwise give; distances change by less than 1e-7 NM.
#pragma once

#include <cmath>

namespace tsr2 {

inline constexpr long double kPi = 3.141592653589793238462643383279502884L;
inline constexpr long double kNmPerRadian = 10800.0L / kPi;   // 3437.7467707849392526
inline constexpr long double kRadiansPerNm = kPi / 10800.0L;  // 0.0002908882086657216

double DegToRad(double degrees);
double RadToDeg(double radians);
// Arcsine and arccosine that take arguments slightly outside -1..1 from rounding.
double SafeArcSin(double x);
double SafeArcCos(double x);
// y modulo x with the result in [0, x) for y >= 0 and (0, x] for y < 0.
double PositiveMod(double y, double x);
// b + (a - b) / 2.
double Midpoint(double a, double b);
// A longitude brought into [-180, 180) by whole turns (180 becomes -180), for any
// number of turns; 0 for a value that is not finite.
double WrapLongitude(double lon);

// Initial great-circle course (0 <= course < 360) and distance from point 1 to point 2.
void GreatCircleCourseDistance(double lat1, double lon1, double lat2, double lon2, double& course,
                               double& distance);
// The point `distance` NM from point 1 along the great circle leaving on `course`;
// the longitude comes back in -180..180.
void GreatCircleDestination(double lat1, double lon1, double course, double distance, double& lat2,
                            double& lon2);
// Rhumb-line course and distance, the shorter way round in longitude (east on a tie).
// The course is not folded from 360 to 0.
void RhumbCourseDistance(double lat1, double lon1, double lat2, double lon2, double& course, double& distance);

// Distances these return for a line that is never met.
inline constexpr double kRhumbParallelNeverMet = static_cast<double>(9999999.0L * kNmPerRadian);
inline constexpr double kRhumbMeridianNeverMet = static_cast<double>(999999999.0L * kNmPerRadian);
inline constexpr double kRhumbMeridianOverflow = 999999999.0;

// Where the rhumb line from point 1 on `course` meets the parallel `lat2`, and how far
// away. On the start's own parallel the distance is kRhumbParallelNeverMet.
void RhumbLongitudeAtLatitude(double lat1, double lon1, double lat2, double course, double& lon2,
                              double& distance);
// Where the rhumb line from point 1 on `course` meets the meridian `lon2`, and how far
// away. Due south, on the start's own meridian or when the line runs so close to north
// or south that it never gets there, the latitude is 0 and the distance a sentinel
// (kRhumbMeridianNeverMet, or kRhumbMeridianOverflow when the arithmetic overflows).
void RhumbLatitudeAtLongitude(double lat1, double lon1, double lon2, double course, double& lat2,
                              double& distance);
// One dead-reckoning step by mid-latitude sailing; the longitude is not normalised.
void MidLatitudeDeadReckoning(double lat1, double lon1, double course, double distance, double& lat2,
                              double& lon2);

// Extended-precision forms used inside the navigation code.
namespace geo {
inline constexpr long double kTwoPi = 2.0L * kPi;
inline constexpr long double kHalfPi = kPi / 2.0L;
inline constexpr long double kQuarterPi = kPi / 4.0L;

// The small ones are inline: they sit in the innermost loops of the segmentation.
inline long double DegToRad(long double degrees) { return degrees * (kPi / 180.0L); }
inline long double RadToDeg(long double radians) { return radians * (180.0L / kPi); }
// atan2 and atan by the x87 fpatan, which is what the C library's long double versions
// run on x86-64 (the same results, checked on millions of arguments), without the
// library's error-reporting wrapper around it.
inline long double Atan2(long double y, long double x)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    long double r;
    __asm__("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
#else
    return std::atan2(y, x);
#endif
}
inline long double Atan(long double x) { return Atan2(x, 1.0L); }
long double SafeArcSin(long double x);
long double SafeArcCos(long double x);
inline long double PositiveMod(long double y, long double x)
{
    // |y| < x is by far the common case; the quotient then truncates to 0, so these are
    // the formula's own results without the division and the rounding-mode change.
    if (y >= 0 && y < x) return y;
    if (y < 0 && -y < x) return y + x;
    if (y >= 0) return y - x * std::trunc(y / x);
    return y + x * (std::trunc(-y / x) + 1.0L);
}
// sin, cos and tan with the argument brought into -pi/4..pi/4 here first: the library's
// extended-precision reduction of larger arguments is several times slower than the
// function itself; the reduced argument then goes to the x87 instructions. Accurate to
// the last bit or two of the 64-bit mantissa.
long double Sin(long double x);
long double Cos(long double x);
long double Tan(long double x);
// Both at once (code that must agree to the bit with another path uses this on both).
void SinCos(long double x, long double& s, long double& c);
// Sin(x) >= 0, without working out the sine.
bool SinNonNegative(long double x);
// A latitude in radians kept a hair off the poles (see above).
inline long double PoleSafe(long double latRad)
{
    constexpr long double kLimit = (90.0L - 1e-9L) * (kPi / 180.0L);
    if (latRad > kLimit) return kLimit;
    if (latRad < -kLimit) return -kLimit;
    return latRad;
}
// ln(tan(lat/2 + pi/4)): the stretched latitude of the Mercator chart.
long double StretchedLatitude(long double latRad);
// q of the rhumb formulas: the mean departure factor between two latitudes.
inline long double RhumbQ(long double lat1, long double lat2, long double dphi)
{
    const long double dlat = lat2 - lat1;
    return std::fabs(dlat) < 1e-8L ? Cos(lat1) : dlat / dphi;
}

// A position as the great-circle formulas use it: latitude kept off the poles and
// longitude in radians, with the latitude's sine and cosine worked out once. Callers
// that meet the same point in several formulas (the stepping along a leg) prepare it
// once; the public functions above prepare theirs the same way, so the results agree
// to the bit.
struct GcPoint {
    long double lat = 0, lon = 0, sinLat = 0, cosLat = 1;
};
GcPoint MakeGcPoint(double latDeg, double lonDeg);

// A position as the rhumb formulas use it: the double position, its latitude in radians
// (kept off the poles), west longitude in radians, and tan(lat/2 + pi/4) with its
// logarithm, the stretched latitude, taken from a table on whole-degree parallels.
struct RhumbPoint {
    double latD = 0, lonD = 0;
    long double lat = 0, lonW = 0, tanHalf = 1, stretched = 0;
    void Set(double latDeg, double lonDeg);
    // Set, with tan/ln of the half-angle already known for this latitude.
    void SetKnown(double latDeg, double lonDeg, long double tanHalfOfLat, long double stretchedOfLat)
    {
        latD = latDeg;
        lonD = lonDeg;
        lat = PoleSafe(DegToRad(static_cast<long double>(latDeg)));
        lonW = -DegToRad(static_cast<long double>(lonDeg));
        tanHalf = tanHalfOfLat;
        stretched = stretchedOfLat;
    }
};
// RhumbCourseDistance between two prepared points (the same arithmetic, to the bit).
void RhumbCourseDistance(const RhumbPoint& p1, const RhumbPoint& p2, double& course, double& distance);
// GreatCircleCourseDistance between two prepared points.
void GcCourseDistance(const GcPoint& p1, const GcPoint& p2, double& course, double& distance);
// GreatCircleDestination from a prepared point, with the sine and cosine of the
// distance in radians given.
void GcDestination(const GcPoint& p1, long double sinD, long double cosD, double course, double& lat2,
                   double& lon2);
}  // namespace geo

}  // namespace tsr2
