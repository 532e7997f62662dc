// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "navigation/Segmentation.h"

#include <algorithm>
#include <bit>

namespace tsr2 {

double GreatCircleStep(int gcResolution, double legDistance)
{
    static constexpr double kSteps[5][3] = {
        {1, 1, 1},          // below 10 NM
        {60, 30, 10},       // 10 up to 600
        {600, 300, 100},    // 600 up to 3000
        {900, 600, 300},    // 3000 up to 30000
        {1200, 900, 600},   // 30000 and more
    };
    const int col = std::clamp(gcResolution, 0, 2);
    const int row = legDistance < 10 ? 0 : legDistance < 600 ? 1 : legDistance < 3000 ? 2 : legDistance < 30000 ? 3 : 4;
    return kSteps[row][col];
}

namespace segmentation_detail {

std::vector<Inserted>& Scratch()
{
    thread_local std::vector<Inserted> buffer;
    return buffer;
}

namespace {

// A last piece shorter than this is rounding noise of a leg that is a whole number of
// steps long; it would only put a second point on top of the leg's end.
constexpr double kStepSlack = 1e-9;  // NM

// No rhumb segment (at most half way round in longitude) crosses more lines than this;
// the cap only stops an endless loop should rounding ever fail to make progress.
constexpr int kMaxGridPointsPerSegment = 1000;

double Up(double v) { return v == std::floor(v) ? v + 1 : std::ceil(v); }
double Down(double v) { return v == std::floor(v) ? v - 1 : std::floor(v); }

}  // namespace

void StepLeg(double lat1, double lon1, double lat2, double lon2, int gcResolution, std::size_t after,
             std::vector<Inserted>& out)
{
    // GreatCircleCourseDistance and GreatCircleDestination with what stays fixed along the
    // leg (the end point, the step) and what belongs to a point (its latitude's sine and
    // cosine) worked out once: the same arithmetic, so the same points to the bit.
    const geo::GcPoint end = geo::MakeGcPoint(lat2, lon2);
    geo::GcPoint a = geo::MakeGcPoint(lat1, lon1);
    double course, remaining;
    geo::GcCourseDistance(a, end, course, remaining);
    if (!std::isfinite(remaining) || !std::isfinite(course)) return;
    // The step stays fixed for the leg; the course is taken afresh from every new point.
    const double step = GreatCircleStep(gcResolution, remaining);
    long double sinStep, cosStep;
    geo::SinCos(step * kRadiansPerNm, sinStep, cosStep);
    for (std::size_t guard = static_cast<std::size_t>(remaining / step) + 2;
         remaining > step + kStepSlack && guard > 0; --guard) {
        double pLat, pLon;
        geo::GcDestination(a, sinStep, cosStep, course, pLat, pLon);
        out.push_back({pLat, pLon, kGreatCirclePoint, after});
        a = geo::MakeGcPoint(pLat, pLon);
        geo::GcCourseDistance(a, end, course, remaining);
    }
}

using namespace geo;

// The arithmetic of RhumbLatitudeAtLongitude, RhumbLongitudeAtLatitude and
// RhumbCourseDistance, with what stays fixed along the segment (the course's sine, cosine
// and tangent, the end point) and what belongs to a point (its stretched latitude) worked
// out once instead of in every call: the same operations in the same order, so the
// results are those of the public functions to the bit (the tests hold it to that).
void SplitSegment(double lat1, double lon1, double lat2, double lon2, std::size_t after,
                  std::vector<Inserted>& out, PlaceCache& last)
{
    Place end, cur;
    // Compared as bits: -0 and 0 lead to different signs further on.
    if (last.have && std::bit_cast<std::uint64_t>(last.place.latD) == std::bit_cast<std::uint64_t>(lat1) &&
        std::bit_cast<std::uint64_t>(last.place.lonD) == std::bit_cast<std::uint64_t>(lon1))
        cur = last.place;
    else
        cur.Set(lat1, lon1);
    end.Set(lat2, lon2);
    last.start = cur;
    last.place = end;
    last.have = true;

    // Segments are rhumb lines: the course found here holds for the whole segment.
    double c, g;
    geo::RhumbCourseDistance(cur, end, c, g);
    if (!std::isfinite(c) || !std::isfinite(g)) return;

    const long double tc = geo::DegToRad(static_cast<long double>(c));
    const bool dueSouth = std::fabs(tc - kPi) < 1e-8L;
    long double sinTc, cosTc;
    geo::SinCos(tc, sinTc, cosTc);
    const long double negTanTc = -(sinTc / cosTc);

    for (int guard = 0; guard < kMaxGridPointsPerSegment; ++guard) {
        const double lat = cur.latD, lon = cur.lonD;
        // The next meridian (a) and parallel (b) ahead in the direction of travel; a whole
        // coordinate means we stand on that line, so the one after it is the target.
        double a, b;
        if (c > 0 && c < 90) {
            b = Up(lat), a = Up(lon);
        } else if (c > 90 && c < 180) {
            b = Down(lat), a = Up(lon);
        } else if (c > 180 && c < 270) {
            b = Down(lat), a = Down(lon);
        } else if (c > 270 && c < 360) {
            b = Up(lat), a = Down(lon);
        } else if (c == 0 || c == 360) {
            a = lon, b = Up(lat);
        } else if (c == 180) {
            a = lon, b = Down(lat);
        } else if (c == 90) {
            a = Up(lon), b = lat;
        } else {  // 270
            a = Down(lon), b = lat;
        }

        // Meridian a (RhumbLatitudeAtLongitude). On the current meridian, due south or
        // so near north or south that the arithmetic overflows, it is never met.
        double latA = 0, r;
        {
            const long double aW = -geo::DegToRad(static_cast<long double>(a));
            if (dueSouth || std::fabs(aW - cur.lonW) < 1e-8L) {
                r = kRhumbMeridianNeverMet;
            } else {
                const long double exponent = (aW - cur.lonW) / negTanTc;
                const long double t = std::exp(exponent);
                if (!std::isfinite(exponent) || !std::isfinite(t)) {
                    r = kRhumbMeridianOverflow;
                } else {
                    const long double la = PoleSafe(2.0L * (Atan(cur.tanHalf * t) - kQuarterPi));
                    const long double dlonW = geo::PositiveMod(aW - cur.lonW, kTwoPi);
                    const long double dlonE = geo::PositiveMod(cur.lonW - aW, kTwoPi);
                    const long double dphi = StretchedLatitude(la) - cur.stretched;
                    const long double dlat = la - cur.lat;
                    const long double q = RhumbQ(cur.lat, la, dphi);
                    const long double d = dlonW < dlonE ? std::sqrt(q * q * dlonW * dlonW + dlat * dlat)
                                                        : std::sqrt(q * q * dlonE * dlonE + dlat * dlat);
                    latA = static_cast<double>(geo::RadToDeg(la));
                    r = static_cast<double>(d * kNmPerRadian);
                }
            }
        }
        // Parallel b (RhumbLongitudeAtLatitude). On the current parallel it is never met.
        double lonB, s;
        {
            Place target;
            target.Set(b, lon);
            const long double dlat = target.lat - cur.lat;
            const long double d = std::fabs(dlat) < 1e-8L ? 9999999.0L : dlat / cosTc;
            const long double dphi = target.stretched - cur.stretched;
            const long double q = RhumbQ(cur.lat, target.lat, dphi);
            const long double dlon = -d * sinTc / q;
            const long double lonw = geo::PositiveMod(cur.lonW + dlon + kPi, kTwoPi) - kPi;
            lonB = static_cast<double>(geo::RadToDeg(-lonw));
            s = static_cast<double>(d * kNmPerRadian);
        }

        const bool meridianBeyond = r >= g || std::fabs(r - g) < 0.001;
        const bool parallelBeyond = s >= g || std::fabs(s - g) < 0.001;
        if (meridianBeyond && parallelBeyond) return;
        double nLat, nLon;
        if (r > s) {
            nLat = b, nLon = lonB;
        } else {  // a tie takes the meridian
            nLat = latA, nLon = a;
        }
        if (nLat == lat2 && nLon == lon2) return;
        cur.Set(nLat, nLon);
        out.push_back({nLat, nLon, kGridPoint, after, cur.tanHalf, cur.stretched, true});

        // Distance still to go (RhumbCourseDistance; its course is not needed).
        const long double dlonW = geo::PositiveMod(end.lonW - cur.lonW, kTwoPi);
        const long double dlonE = geo::PositiveMod(cur.lonW - end.lonW, kTwoPi);
        const long double dphi = end.stretched - cur.stretched;
        const long double dlat = end.lat - cur.lat;
        const long double q = RhumbQ(cur.lat, end.lat, dphi);
        const long double d = dlonW < dlonE ? std::sqrt(q * q * dlonW * dlonW + dlat * dlat)
                                            : std::sqrt(q * q * dlonE * dlonE + dlat * dlat);
        g = static_cast<double>(d * kNmPerRadian);
    }
}

}  // namespace segmentation_detail

}  // namespace tsr2
