#include "navigation/Segmentation.h"

#include <algorithm>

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
    double course, remaining;
    GreatCircleCourseDistance(lat1, lon1, lat2, lon2, course, remaining);
    if (!std::isfinite(remaining) || !std::isfinite(course)) return;
    // The step stays fixed for the leg; the course is taken afresh from every new point.
    const double step = GreatCircleStep(gcResolution, remaining);
    double aLat = lat1, aLon = lon1;
    for (std::size_t guard = static_cast<std::size_t>(remaining / step) + 2;
         remaining > step + kStepSlack && guard > 0; --guard) {
        double pLat, pLon;
        GreatCircleDestination(aLat, aLon, course, step, pLat, pLon);
        out.push_back({pLat, pLon, kGreatCirclePoint, after});
        aLat = pLat;
        aLon = pLon;
        GreatCircleCourseDistance(aLat, aLon, lat2, lon2, course, remaining);
    }
}

void SplitSegment(double lat1, double lon1, double lat2, double lon2, std::size_t after,
                  std::vector<Inserted>& out)
{
    // Segments are rhumb lines: the course found here holds for the whole segment.
    double c, g;
    RhumbCourseDistance(lat1, lon1, lat2, lon2, c, g);
    if (!std::isfinite(c) || !std::isfinite(g)) return;
    double lat = lat1, lon = lon1;
    for (int guard = 0; guard < kMaxGridPointsPerSegment; ++guard) {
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
        // On its own meridian or parallel a function returns a sentinel distance, so that
        // line never comes out nearer.
        double latA, r, lonB, s;
        RhumbLatitudeAtLongitude(lat, lon, a, c, latA, r);
        RhumbLongitudeAtLatitude(lat, lon, b, c, lonB, s);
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
        out.push_back({nLat, nLon, kGridPoint, after});
        lat = nLat;
        lon = nLon;
        double unused;
        RhumbCourseDistance(lat, lon, lat2, lon2, unused, g);
    }
}

}  // namespace segmentation_detail

}  // namespace tsr2
