// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "map/MapTrack.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace tsr2 {

// Only the distance items 0..2 are scaled by f. Items 5 and 6 both read boatSpeed, and an unknown
// item gives 0.
double TrackItemValue(const TrackPoint& p, int item, double f)
{
    switch (item) {
    case 0: return p.gcDistance * f;
    case 1: return p.distanceTravelled * f;
    case 2: return p.rhumbDistance * f;
    case 3: return p.segmentTime;
    case 4: return p.motoringTime;
    case 5:
    case 6: return p.boatSpeed;
    case 7: return p.windDirection;
    case 8: return p.windSpeed;
    case 9: return p.currentSet;
    case 10: return p.currentDrift;
    case 11: return p.waveHeight;
    case 12: return p.seaTemperature;
    case 13: return p.calms;
    case 14: return p.gales;
    default: return 0;
    }
}

namespace {

// A colour byte as the classic RGB macro keeps it: the low 8 bits.
int Wrap8(long long v) { return int(((v % 256) + 256) % 256); }

// The number is formatted with the default locale's decimal separator.
QString Fixed(double v, int decimals) { return QLocale().toString(v, 'f', decimals); }

}  // namespace

TrackColours ComputeTrackColours(const std::vector<TrackPoint>& pts, const TrackScale& s)
{
    TrackColours out;
    // Fewer than two points make no segment: the colours are empty and the scale is zero.
    if (pts.size() < 2) return out;
    const std::size_t segs = pts.size() - 1;
    const int b[3] = {s.begin.red(), s.begin.green(), s.begin.blue()};
    const int e[3] = {s.end.red(), s.end.green(), s.end.blue()};
    out.segments.reserve(segs);

    if (IsCumulativeTrackItem(s.item)) {
        // Both the total and the running sum are cut to whole display units before scaling.
        long long total = static_cast<long long>(std::trunc(s.reportTotal));
        out.minimum = 0;
        out.maximum = s.reportTotal;
        out.bottomLabel = Fixed(0, 0);
        out.topLabel = Fixed(s.reportTotal, 0);
        double sum = 0;
        for (std::size_t i = 0; i < segs; ++i) {
            sum += TrackItemValue(pts[i], s.item, s.distanceFactor);
            // The colour follows the running sum, so it changes in whole-unit steps. For example,
            // with red from 0 to 255, a total of 100 and a sum of 50.7, whole is 50 and the step
            // is round(127.5) = 128.
            long long whole = static_cast<long long>(std::trunc(sum));
            int c[3];
            for (int k = 0; k < 3; ++k) {
                // A total of 0 (nothing to scale against) keeps the begin colour.
                long long step = total != 0 ? std::llround(double(whole) * (e[k] - b[k]) / double(total)) : 0;
                c[k] = Wrap8(b[k] + step);
            }
            out.segments.emplace_back(c[0], c[1], c[2]);
        }
        return out;
    }

    double mn = std::numeric_limits<double>::max(), mx = std::numeric_limits<double>::lowest();
    for (std::size_t i = 0; i < segs; ++i) {
        double v = TrackItemValue(pts[i], s.item);
        // Zero values are kept out of the range, so segments without data do not set the minimum.
        if (v == 0) continue;
        mn = std::min(mn, v);
        mx = std::max(mx, v);
    }
    // If every value is zero, mn and mx stay at their start values (mn above mx), and both are set
    // to 0.
    if (mn > mx) mn = mx = 0;  // nothing but zeros
    out.minimum = mn;
    out.maximum = mx;
    double lo = mn, hi = mx;
    // Only the labels are converted to Celsius; the colours use the stored Fahrenheit values. For
    // example, 68 becomes 20.
    if (s.item == 12 && s.temperatureUnits == 1) lo = (lo - 32) * 5 / 9, hi = (hi - 32) * 5 / 9;
    out.bottomLabel = Fixed(lo, 2);
    out.topLabel = Fixed(hi, 2);
    for (std::size_t i = 0; i < segs; ++i) {
        double v = TrackItemValue(pts[i], s.item);
        int c[3];
        for (int k = 0; k < 3; ++k) {
            long long step = 0;
            // The colour runs linearly from begin at mn to end at mx, truncated toward zero. When
            // mn equals mx every segment keeps the begin colour.
            if (mx != mn) step = static_cast<long long>(std::trunc((v - mn) * (e[k] - b[k]) / (mx - mn)));
            c[k] = Wrap8(b[k] + step);
        }
        out.segments.emplace_back(c[0], c[1], c[2]);
    }
    return out;
}

}  // namespace tsr2
