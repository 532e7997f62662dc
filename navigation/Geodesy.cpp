// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "navigation/Geodesy.h"

#include <cfenv>
#include <cmath>

namespace tsr2 {

namespace geo {


long double SafeArcSin(long double x)
{
    if (std::fabs(x) < 1.0L) return Atan2(x, std::sqrt(1.0L - x * x));
    return x < 0 ? -kHalfPi : kHalfPi;
}

long double SafeArcCos(long double x)
{
    const long double y = 1.0L - x * x;
    if (y > 0) return Atan2(std::sqrt(y), x);
    return x < 0 ? kPi : 0.0L;
}

namespace {

// pi/2 in two parts: the first has 53 significant bits, so k times it is exact in the
// 64-bit mantissa for |k| < 2048.
constexpr long double kHalfPiHi = 1.5707963267948965579989817342720925807952880859375L;
constexpr long double kHalfPiLo = 6.123233995736765886130329661375005291048747e-17L;
constexpr long double kTwoOverPi = 2.0L / kPi;

// Sine, cosine and tangent of a reduced argument (|r| about pi/4 or less). The x87
// instructions need no reduction there and are faithful: measured against quad precision
// on a million arguments they stay within 0.54 ulp of the 64-bit mantissa for sine and
// cosine and 0.68 ulp for the tangent (the library's kernels: 0.53 and 0.82), at a third
// of the cost. Elsewhere the library does the work.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
inline void KernelSinCos(long double r, long double& s, long double& c)
{
    long double sr, cr;
    __asm__("fsincos" : "=t"(cr), "=u"(sr) : "0"(r));
    s = sr;
    c = cr;
}
inline long double KernelSin(long double r)
{
    long double s;
    __asm__("fsin" : "=t"(s) : "0"(r));
    return s;
}
inline long double KernelCos(long double r)
{
    long double c;
    __asm__("fcos" : "=t"(c) : "0"(r));
    return c;
}
inline long double KernelTan(long double r)
{
    long double one, t;
    __asm__("fptan" : "=t"(one), "=u"(t) : "0"(r));
    return t;
}
#else
inline void KernelSinCos(long double r, long double& s, long double& c)
{
    s = std::sin(r);
    c = std::cos(r);
}
inline long double KernelSin(long double r) { return std::sin(r); }
inline long double KernelCos(long double r) { return std::cos(r); }
inline long double KernelTan(long double r) { return std::tan(r); }
#endif

// x = r + quadrant * pi/2 with |r| about pi/4 or less; false when x is too large for this.
bool Reduce(long double x, long double& r, int& quadrant)
{
    if (std::fabs(x) <= kQuarterPi) {
        r = x;
        quadrant = 0;
        return true;
    }
    if (!(std::fabs(x) < 1000.0L)) return false;
    const long double k = std::rint(x * kTwoOverPi);
    r = (x - k * kHalfPiHi) - k * kHalfPiLo;
    quadrant = static_cast<int>(k) & 3;
    return true;
}

}  // namespace

long double Sin(long double x)
{
    long double r;
    int q;
    if (!Reduce(x, r, q)) return std::sin(x);
    switch (q) {
    case 0: return KernelSin(r);
    case 1: return KernelCos(r);
    case 2: return -KernelSin(r);
    default: return -KernelCos(r);
    }
}

long double Cos(long double x)
{
    long double r;
    int q;
    if (!Reduce(x, r, q)) return std::cos(x);
    switch (q) {
    case 0: return KernelCos(r);
    case 1: return -KernelSin(r);
    case 2: return -KernelCos(r);
    default: return KernelSin(r);
    }
}

void SinCos(long double x, long double& s, long double& c)
{
    long double r;
    int q;
    if (!Reduce(x, r, q)) {
        s = std::sin(x);
        c = std::cos(x);
        return;
    }
    long double sr, cr;
    KernelSinCos(r, sr, cr);
    switch (q) {
    case 0: s = sr, c = cr; break;
    case 1: s = cr, c = -sr; break;
    case 2: s = -sr, c = -cr; break;
    default: s = -cr, c = sr; break;
    }
}

bool SinNonNegative(long double x)
{
    long double r;
    int q;
    if (!Reduce(x, r, q)) return std::sin(x) >= 0;
    // The sine of a reduced argument has the argument's sign, the cosine is positive.
    switch (q) {
    case 0: return r >= 0;
    case 1: return true;
    case 2: return r <= 0;
    default: return false;
    }
}

long double Tan(long double x)
{
    long double r;
    int q;
    if (!Reduce(x, r, q)) return std::tan(x);
    const long double t = KernelTan(r);
    return (q & 1) ? -1.0L / t : t;
}

long double StretchedLatitude(long double latRad) { return std::log(Tan(latRad / 2.0L + kQuarterPi)); }


GcPoint MakeGcPoint(double latDeg, double lonDeg)
{
    GcPoint p;
    p.lat = PoleSafe(geo::DegToRad(static_cast<long double>(latDeg)));
    p.lon = geo::DegToRad(static_cast<long double>(lonDeg));
    SinCos(p.lat, p.sinLat, p.cosLat);
    return p;
}

void GcCourseDistance(const GcPoint& p1, const GcPoint& p2, double& course, double& distance)
{
    const long double sHalfLat = Sin((p1.lat - p2.lat) / 2.0L);
    const long double sHalfLon = Sin((p2.lon - p1.lon) / 2.0L);
    const long double d =
        2.0L * SafeArcSin(std::sqrt(sHalfLat * sHalfLat + p1.cosLat * p2.cosLat * sHalfLon * sHalfLon));
    distance = static_cast<double>(d * kNmPerRadian);
    // From a point to itself there is no course: report 0 rather than 0/0.
    if (d == 0) {
        course = 0;
        return;
    }
    long double sinD, cosD;
    SinCos(d, sinD, cosD);
    const long double x = (p2.sinLat - p1.sinLat * cosD) / (sinD * p1.cosLat);
    long double tc = SinNonNegative(p1.lon - p2.lon) ? kTwoPi - SafeArcCos(x) : SafeArcCos(x);
    long double deg = RadToDeg(tc);
    if (deg == 360.0L) deg = 0;
    double c = static_cast<double>(deg);
    if (c >= 360.0) c = 0;  // a hair below 360 that rounds up in double
    course = c;
}

void GcDestination(const GcPoint& p1, long double sinD, long double cosD, double courseD, double& lat2,
                   double& lon2)
{
    const long double tc = DegToRad(static_cast<long double>(courseD));
    long double sinTc, cosTc;
    SinCos(tc, sinTc, cosTc);
    const long double lon1w = -p1.lon;

    const long double x = p1.sinLat * cosD + p1.cosLat * sinD * cosTc;
    const long double lat = SafeArcSin(x);
    // sin of the latitude as worked out, not x itself: the two differ in the last bits.
    const long double dlon = Atan2(sinTc * sinD * p1.cosLat, cosD - p1.sinLat * Sin(lat));
    const long double lonw = PositiveMod(lon1w - dlon + kPi, kTwoPi) - kPi;
    lat2 = static_cast<double>(RadToDeg(lat));
    lon2 = static_cast<double>(RadToDeg(-lonw));
}

namespace {

// Stretched latitudes of the whole-degree parallels, where grid splitting puts most points.
struct ParallelTable {
    long double tanHalf[181];  // tan(lat/2 + pi/4)
    long double stretched[181];
    ParallelTable()
    {
        for (int k = -90; k <= 90; ++k) {
            const long double lat = PoleSafe(DegToRad(static_cast<long double>(static_cast<double>(k))));
            tanHalf[k + 90] = Tan(lat / 2.0L + kQuarterPi);
            stretched[k + 90] = std::log(tanHalf[k + 90]);
        }
    }
};

const ParallelTable& Parallels()
{
    static const ParallelTable table;  // built on first use: safe from other static initialisers
    return table;
}

}  // namespace

void RhumbPoint::Set(double latDeg, double lonDeg)
{
    latD = latDeg;
    lonD = lonDeg;
    lat = PoleSafe(DegToRad(static_cast<long double>(latDeg)));
    lonW = -DegToRad(static_cast<long double>(lonDeg));
    if (latDeg == std::floor(latDeg) && latDeg >= -90 && latDeg <= 90) {
        const int k = static_cast<int>(latDeg) + 90;
        const ParallelTable& t = Parallels();
        tanHalf = t.tanHalf[k];
        stretched = t.stretched[k];
    } else {
        tanHalf = Tan(lat / 2.0L + kQuarterPi);
        stretched = std::log(tanHalf);
    }
}

void RhumbCourseDistance(const RhumbPoint& p1, const RhumbPoint& p2, double& course, double& distance)
{
    const long double dlonW = PositiveMod(p2.lonW - p1.lonW, kTwoPi);
    const long double dlonE = PositiveMod(p1.lonW - p2.lonW, kTwoPi);
    const long double dphi = p2.stretched - p1.stretched;
    const long double dlat = p2.lat - p1.lat;
    const long double q = RhumbQ(p1.lat, p2.lat, dphi);

    long double tc, d;
    if (dlonW < dlonE) {
        tc = PositiveMod(Atan2(-dlonW, dphi), kTwoPi);
        d = std::sqrt(q * q * dlonW * dlonW + dlat * dlat);
    } else {
        tc = PositiveMod(Atan2(dlonE, dphi), kTwoPi);
        d = std::sqrt(q * q * dlonE * dlonE + dlat * dlat);
    }
    course = static_cast<double>(RadToDeg(tc));
    distance = static_cast<double>(d * kNmPerRadian);
}

}  // namespace geo

using namespace geo;

double DegToRad(double degrees) { return static_cast<double>(geo::DegToRad(static_cast<long double>(degrees))); }
double RadToDeg(double radians) { return static_cast<double>(geo::RadToDeg(static_cast<long double>(radians))); }
double SafeArcSin(double x) { return static_cast<double>(geo::SafeArcSin(static_cast<long double>(x))); }
double SafeArcCos(double x) { return static_cast<double>(geo::SafeArcCos(static_cast<long double>(x))); }
double PositiveMod(double y, double x)
{
    return static_cast<double>(geo::PositiveMod(static_cast<long double>(y), static_cast<long double>(x)));
}
double Midpoint(double a, double b)
{
    return static_cast<double>(static_cast<long double>(b) + (static_cast<long double>(a) - b) / 2.0L);
}

double WrapLongitude(double lon)
{
    if (!std::isfinite(lon)) return 0;
    // fmod, not repeated subtraction: a huge longitude from a damaged file would never get there.
    double r = std::fmod(lon + 180.0, 360.0);
    if (r < 0) r += 360.0;
    if (r >= 360.0) r = 0;  // a tiny negative remainder rounds up to a whole turn
    return r - 180.0;
}

void GreatCircleCourseDistance(double lat1d, double lon1d, double lat2d, double lon2d, double& course,
                               double& distance)
{
    GcCourseDistance(MakeGcPoint(lat1d, lon1d), MakeGcPoint(lat2d, lon2d), course, distance);
}

void GreatCircleDestination(double lat1d, double lon1d, double courseD, double distanceNm, double& lat2,
                            double& lon2)
{
    const long double d = distanceNm * kRadiansPerNm;
    long double sinD, cosD;
    geo::SinCos(d, sinD, cosD);
    GcDestination(MakeGcPoint(lat1d, lon1d), sinD, cosD, courseD, lat2, lon2);
}

void RhumbCourseDistance(double lat1d, double lon1d, double lat2d, double lon2d, double& course, double& distance)
{
    RhumbPoint p1, p2;
    p1.Set(lat1d, lon1d);
    p2.Set(lat2d, lon2d);
    geo::RhumbCourseDistance(p1, p2, course, distance);
}

void RhumbLongitudeAtLatitude(double lat1d, double lon1d, double lat2d, double courseD, double& lon2,
                              double& distance)
{
    const long double lat1 = PoleSafe(geo::DegToRad(lat1d));
    const long double lat2 = PoleSafe(geo::DegToRad(lat2d));
    const long double lon1w = -geo::DegToRad(lon1d);
    const long double tc = geo::DegToRad(courseD);
    const long double dlat = lat2 - lat1;

    long double sinTc, cosTc;
    SinCos(tc, sinTc, cosTc);  // as grid splitting has them, so that both agree to the bit
    const long double d = std::fabs(dlat) < 1e-8L ? 9999999.0L : dlat / cosTc;
    const long double dphi = StretchedLatitude(lat2) - StretchedLatitude(lat1);
    const long double q = RhumbQ(lat1, lat2, dphi);
    const long double dlon = -d * sinTc / q;
    const long double lonw = geo::PositiveMod(lon1w + dlon + kPi, kTwoPi) - kPi;
    lon2 = static_cast<double>(geo::RadToDeg(-lonw));
    distance = static_cast<double>(d * kNmPerRadian);
}

void RhumbLatitudeAtLongitude(double lat1d, double lon1d, double lon2d, double courseD, double& lat2,
                              double& distance)
{
    const long double lat1 = PoleSafe(geo::DegToRad(lat1d));
    const long double lon1w = -geo::DegToRad(lon1d);
    const long double lon2w = -geo::DegToRad(lon2d);
    const long double tc = geo::DegToRad(courseD);

    if (std::fabs(tc - kPi) < 1e-8L || std::fabs(lon2w - lon1w) < 1e-8L) {
        lat2 = 0;
        distance = kRhumbMeridianNeverMet;
        return;
    }
    // A course (nearly) due north or south toward another meridian: the exponent runs out
    // of range, and the meridian is never reached.
    // The course's tangent as sine over cosine: callers along a segment have both already.
    long double sinTc, cosTc;
    SinCos(tc, sinTc, cosTc);
    const long double exponent = (lon2w - lon1w) / (-(sinTc / cosTc));
    const long double t = std::exp(exponent);
    if (!std::isfinite(exponent) || !std::isfinite(t)) {
        lat2 = 0;
        distance = kRhumbMeridianOverflow;
        return;
    }
    const long double lat = PoleSafe(2.0L * (Atan(Tan(lat1 / 2.0L + kQuarterPi) * t) - kQuarterPi));

    const long double dlonW = geo::PositiveMod(lon2w - lon1w, kTwoPi);
    const long double dlonE = geo::PositiveMod(lon1w - lon2w, kTwoPi);
    const long double dphi = StretchedLatitude(lat) - StretchedLatitude(lat1);
    const long double dlat = lat - lat1;
    const long double q = RhumbQ(lat1, lat, dphi);
    const long double d = dlonW < dlonE ? std::sqrt(q * q * dlonW * dlonW + dlat * dlat)
                                        : std::sqrt(q * q * dlonE * dlonE + dlat * dlat);
    lat2 = static_cast<double>(geo::RadToDeg(lat));
    distance = static_cast<double>(d * kNmPerRadian);
}

void MidLatitudeDeadReckoning(double lat1d, double lon1d, double courseD, double distanceNm, double& lat2,
                              double& lon2)
{
    const long double dr = distanceNm * kRadiansPerNm;
    const long double tc = geo::DegToRad(courseD);
    const long double lat1 = geo::DegToRad(lat1d);
    long double sinTc, cosTc;
    geo::SinCos(tc, sinTc, cosTc);
    const long double lat = lat1 + dr * cosTc;
    const long double m = (geo::Cos(lat1) + geo::Cos(lat)) * 0.5L;
    const long double lon = geo::DegToRad(lon1d) + dr * sinTc / m;
    lat2 = static_cast<double>(geo::RadToDeg(lat));
    lon2 = static_cast<double>(geo::RadToDeg(lon));
}

}  // namespace tsr2
