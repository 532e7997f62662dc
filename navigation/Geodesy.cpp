#include "navigation/Geodesy.h"

#include <cfenv>
#include <cmath>

namespace tsr2 {

namespace geo {

constexpr long double kTwoPi = 2.0L * kPi;
constexpr long double kHalfPi = kPi / 2.0L;
constexpr long double kQuarterPi = kPi / 4.0L;

long double DegToRad(long double degrees) { return degrees * (kPi / 180.0L); }
long double RadToDeg(long double radians) { return radians * (180.0L / kPi); }

long double SafeArcSin(long double x)
{
    if (std::fabs(x) < 1.0L) return std::atan2(x, std::sqrt(1.0L - x * x));
    return x < 0 ? -kHalfPi : kHalfPi;
}

long double SafeArcCos(long double x)
{
    const long double y = 1.0L - x * x;
    if (y > 0) return std::atan2(std::sqrt(y), x);
    return x < 0 ? kPi : 0.0L;
}

long double PositiveMod(long double y, long double x)
{
    if (y >= 0) return y - x * std::trunc(y / x);
    return y + x * (std::trunc(-y / x) + 1.0L);
}

namespace {

// A latitude in radians kept a hair off the poles (see the header).
long double PoleSafe(long double latRad)
{
    constexpr long double kLimit = (90.0L - 1e-9L) * (kPi / 180.0L);
    if (latRad > kLimit) return kLimit;
    if (latRad < -kLimit) return -kLimit;
    return latRad;
}

// ln(tan(lat/2 + pi/4)): the stretched latitude of the Mercator chart.
long double StretchedLatitude(long double latRad) { return std::log(std::tan(latRad / 2.0L + kQuarterPi)); }

// q of the rhumb formulas: the mean departure factor between two latitudes.
long double RhumbQ(long double lat1, long double lat2, long double dphi)
{
    const long double dlat = lat2 - lat1;
    return std::fabs(dlat) < 1e-8L ? std::cos(lat1) : dlat / dphi;
}

}  // namespace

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

void GreatCircleCourseDistance(double lat1d, double lon1d, double lat2d, double lon2d, double& course,
                               double& distance)
{
    const long double lat1 = PoleSafe(geo::DegToRad(lat1d));
    const long double lat2 = PoleSafe(geo::DegToRad(lat2d));
    const long double lon1 = geo::DegToRad(lon1d);
    const long double lon2 = geo::DegToRad(lon2d);

    const long double sHalfLat = std::sin((lat1 - lat2) / 2.0L);
    const long double sHalfLon = std::sin((lon2 - lon1) / 2.0L);
    const long double d =
        2.0L * geo::SafeArcSin(std::sqrt(sHalfLat * sHalfLat + std::cos(lat1) * std::cos(lat2) * sHalfLon * sHalfLon));
    distance = static_cast<double>(d * kNmPerRadian);
    // From a point to itself there is no course: report 0 rather than 0/0.
    if (d == 0) {
        course = 0;
        return;
    }
    const long double x = (std::sin(lat2) - std::sin(lat1) * std::cos(d)) / (std::sin(d) * std::cos(lat1));
    long double tc = std::sin(lon1 - lon2) >= 0 ? kTwoPi - geo::SafeArcCos(x) : geo::SafeArcCos(x);
    long double deg = geo::RadToDeg(tc);
    if (deg == 360.0L) deg = 0;
    double c = static_cast<double>(deg);
    if (c >= 360.0) c = 0;  // a hair below 360 that rounds up in double
    course = c;
}

void GreatCircleDestination(double lat1d, double lon1d, double courseD, double distanceNm, double& lat2,
                            double& lon2)
{
    const long double d = distanceNm * kRadiansPerNm;
    const long double tc = geo::DegToRad(courseD);
    const long double lat1 = PoleSafe(geo::DegToRad(lat1d));
    const long double lon1w = -geo::DegToRad(lon1d);

    const long double lat =
        geo::SafeArcSin(std::sin(lat1) * std::cos(d) + std::cos(lat1) * std::sin(d) * std::cos(tc));
    const long double dlon =
        std::atan2(std::sin(tc) * std::sin(d) * std::cos(lat1), std::cos(d) - std::sin(lat1) * std::sin(lat));
    const long double lonw = geo::PositiveMod(lon1w - dlon + kPi, kTwoPi) - kPi;
    lat2 = static_cast<double>(geo::RadToDeg(lat));
    lon2 = static_cast<double>(geo::RadToDeg(-lonw));
}

void RhumbCourseDistance(double lat1d, double lon1d, double lat2d, double lon2d, double& course, double& distance)
{
    const long double lat1 = PoleSafe(geo::DegToRad(lat1d));
    const long double lat2 = PoleSafe(geo::DegToRad(lat2d));
    const long double lon1w = -geo::DegToRad(lon1d);
    const long double lon2w = -geo::DegToRad(lon2d);

    const long double dlonW = geo::PositiveMod(lon2w - lon1w, kTwoPi);
    const long double dlonE = geo::PositiveMod(lon1w - lon2w, kTwoPi);
    const long double dphi = StretchedLatitude(lat2) - StretchedLatitude(lat1);
    const long double dlat = lat2 - lat1;
    const long double q = RhumbQ(lat1, lat2, dphi);

    long double tc, d;
    if (dlonW < dlonE) {
        tc = geo::PositiveMod(std::atan2(-dlonW, dphi), kTwoPi);
        d = std::sqrt(q * q * dlonW * dlonW + dlat * dlat);
    } else {
        tc = geo::PositiveMod(std::atan2(dlonE, dphi), kTwoPi);
        d = std::sqrt(q * q * dlonE * dlonE + dlat * dlat);
    }
    course = static_cast<double>(geo::RadToDeg(tc));
    distance = static_cast<double>(d * kNmPerRadian);
}

void RhumbLongitudeAtLatitude(double lat1d, double lon1d, double lat2d, double courseD, double& lon2,
                              double& distance)
{
    const long double lat1 = PoleSafe(geo::DegToRad(lat1d));
    const long double lat2 = PoleSafe(geo::DegToRad(lat2d));
    const long double lon1w = -geo::DegToRad(lon1d);
    const long double tc = geo::DegToRad(courseD);
    const long double dlat = lat2 - lat1;

    const long double d = std::fabs(dlat) < 1e-8L ? 9999999.0L : dlat / std::cos(tc);
    const long double dphi = StretchedLatitude(lat2) - StretchedLatitude(lat1);
    const long double q = RhumbQ(lat1, lat2, dphi);
    const long double dlon = -d * std::sin(tc) / q;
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
    const long double exponent = (lon2w - lon1w) / (-std::tan(tc));
    const long double t = std::exp(exponent);
    if (!std::isfinite(exponent) || !std::isfinite(t)) {
        lat2 = 0;
        distance = kRhumbMeridianOverflow;
        return;
    }
    const long double lat = PoleSafe(2.0L * (std::atan(std::tan(lat1 / 2.0L + kQuarterPi) * t) - kQuarterPi));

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
    const long double lat = lat1 + dr * std::cos(tc);
    const long double m = (std::cos(lat1) + std::cos(lat)) * 0.5L;
    const long double lon = geo::DegToRad(lon1d) + dr * std::sin(tc) / m;
    lat2 = static_cast<double>(geo::RadToDeg(lat));
    lon2 = static_cast<double>(geo::RadToDeg(lon));
}

}  // namespace tsr2
