// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The tropical cyclone files: the first byte picks the reader (even: tracks.bin, odd:
// climatology.bin; 2 and 3 go through a file on disk), the rest is the file. What a
// reader accepts must serialise back to the same bytes, and every query must answer.
#include "climate/CycloneClimatology.h"
#include "climate/CycloneTracks.h"
#include "tests/fuzz/FuzzTempFile.h"

#include <cstdlib>
#include <vector>

using namespace tsr2;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n)
{
    if (n < 1) return 0;
    const int which = d[0] % 4;
    const uint8_t* body = d + 1;
    const size_t size = n - 1;
    try {
        if (which % 2 == 0) {
            const CycloneTracks t = which == 0 ? CycloneTracks::Parse(body, size, "tracks.bin")
                                               : CycloneTracks::Load(fuzz::TempFile(body, size, "tracks.bin").Path());
            const auto again = t.Serialise();
            if (again.size() != size || !std::equal(again.begin(), again.end(), body)) std::abort();
            std::vector<CycloneTrackRun> runs;
            for (int month : {1, 7, 12}) {
                t.TracksInWindow(month, 15, kAllCycloneBasins, runs);
                for (const auto& r : runs)
                    if (r.Storm >= t.Storms().size() || r.FirstPoint + r.PointCount > t.Points().size()) std::abort();
            }
            std::vector<CycloneTrackSample> samples;
            CyclonePassageRules rules;
            for (std::size_t s = 0; s < t.Storms().size() && s < 8; ++s) t.TrackSamples(s, rules, samples);
            std::vector<CyclonePassage> passages;
            (void)CountCyclonePassages(t, 15.0, -40.0, rules, &passages);
        } else {
            const CycloneClimatology c = which == 1
                                             ? CycloneClimatology::Parse(body, size, "climatology.bin")
                                             : CycloneClimatology::Load(fuzz::TempFile(body, size, "climatology.bin").Path());
            const auto again = c.Serialise();
            if (again.size() != size || !std::equal(again.begin(), again.end(), body)) std::abort();
            for (int month = 0; month <= 13; ++month) {
                const double chance = c.ChanceAt(month, static_cast<std::size_t>(month) * 4999);
                if (!(chance >= 0 && chance <= 1)) std::abort();
            }
            (void)CycloneReadoutText(c, 15.5, -40.5, 9);
            (void)CycloneReadoutText(c, -89.9, 180.0, 1);
        }
    } catch (const CycloneDataError&) {
    }
    return 0;
}
