// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "locations/store/LocationQuery.h"

#include "navigation/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace tsr2 {

namespace {

bool HoldsIgnoringCase(const std::string& upperHaystack, const std::string& upperNeedle)
{
    // A plain substring search, so the caller must upper-case both texts. An empty needle is found
    // in every haystack.
    return upperHaystack.find(upperNeedle) != std::string::npos;
}

}  // namespace

std::vector<std::size_t> FindLocations(const std::vector<Location>& records, const std::string& latin1Text)
{
    std::vector<std::size_t> out;
    // The needle is upper-cased once; each record's name and country are upper-cased again on
    // every call.
    const std::string needle = UpperLatin1(latin1Text);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Location& r = records[i];
        // Unsound records are skipped, so each returned index names a record the map can show.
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
    // Records go into `out` in index order, so the stable sort leaves equal distances in file
    // order.
    std::stable_sort(out.begin(), out.end(),
                     [](const NearbyLocation& a, const NearbyLocation& b) { return a.distanceNM < b.distanceNM; });
    return out;
}

long long LocationPopulation(const Location& record)
{
    static constexpr std::string_view kWord = "Population ";
    static constexpr long long kMost = 100'000'000'000LL;  // more than any place holds
    const std::string& notes = record.Notes;
    // Each occurrence is tried in turn, case-sensitively; one with no digit after it moves on to
    // the next.
    for (std::size_t at = notes.find(kWord); at != std::string::npos; at = notes.find(kWord, at + 1)) {
        long long n = 0;
        bool digits = false;
        // Digits, with thousands separators as a person might type them.
        for (std::size_t i = at + kWord.size(); i < notes.size(); ++i) {
            const char c = notes[i];
            if (c >= '0' && c <= '9') {
                // Values saturate at kMost instead of overflowing. "Population 1,234,567" gives
                // 1234567; a comma counts only between digits, so "12,a" gives 12.
                n = n > kMost / 10 ? kMost : std::min(kMost, n * 10 + (c - '0'));
                digits = true;
            } else if (!(c == ',' && digits && i + 1 < notes.size() && notes[i + 1] >= '0' && notes[i + 1] <= '9')) {
                break;
            }
        }
        if (digits) return n;
    }
    return 0;
}

double LocationLabelRank(const Location& record)
{
    // Port size outweighs any population, population any type; types in list order last.
    const int portSize = IsPortType(record.WPType) ? 4 - record.WPType : 0;
    const double population = double(LocationPopulation(record));
    return portSize * 1e13 + population * 16 + (kLocationTypeCount - record.WPType);
}

}  // namespace tsr2
