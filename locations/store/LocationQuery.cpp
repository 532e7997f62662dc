#include "locations/store/LocationQuery.h"

#include "navigation/Geodesy.h"

#include <algorithm>
#include <cmath>

namespace tsr2 {

namespace {

bool HoldsIgnoringCase(const std::string& upperHaystack, const std::string& upperNeedle)
{
    return upperHaystack.find(upperNeedle) != std::string::npos;
}

}  // namespace

std::vector<std::size_t> FindLocations(const std::vector<Location>& records, const std::string& latin1Text)
{
    std::vector<std::size_t> out;
    const std::string needle = UpperLatin1(latin1Text);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Location& r = records[i];
        if (!r.IsSound()) continue;
        if (HoldsIgnoringCase(UpperLatin1(r.Name), needle) || HoldsIgnoringCase(UpperLatin1(r.Country), needle))
            out.push_back(i);
    }
    return out;
}

std::vector<NearbyLocation> NearLocations(const std::vector<Location>& records, double lat, double lon,
                                          double radiusNM)
{
    std::vector<NearbyLocation> out;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Location& r = records[i];
        if (!r.IsSound()) continue;
        double course = 0, distance = 0;
        GreatCircleCourseDistance(lat, lon, r.Lat, r.Lon, course, distance);
        if (distance <= radiusNM) out.push_back({i, distance, course});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const NearbyLocation& a, const NearbyLocation& b) { return a.distanceNM < b.distanceNM; });
    return out;
}

}  // namespace tsr2
