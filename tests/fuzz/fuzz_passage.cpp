// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// First byte selects the reader: 0 .TR2 (decoded, encoded, decoded again), 1 legacy
// .PSG, 2 .VP (decoded, speeds looked up, encoded, decoded again). The rest is the file.
#include "passage/PassageFile.h"
#include "passage/VesselProfile.h"
#include <cstdint>
#include <cstdlib>
using namespace tsr2;
// d[0] % 3 maps every first byte to one of the three readers. The remaining n - 1 bytes are the
// file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    if (n < 1) return 0;
    std::string_view b(reinterpret_cast<const char*>(d + 1), n - 1);
    PassageData p; std::string err, stored;
    switch (d[0] % 3) {
    case 0:
        // A TR2 that decodes must encode to bytes that decode again with the same stored text. A
        // refusal must leave an error text.
        if (DecodeTR2(b, p, stored, err)) {
            std::string enc = EncodeTR2(p, stored);
            PassageData q; std::string s2;
            if (!DecodeTR2(enc, q, s2, err)) abort();
            if (s2 != stored) abort();
            // The stored text is resolved against a subfolder, then made relative to a file in its
            // parent. This runs both path helpers on any decoded text.
            std::string r = ResolveProfilePath(stored, "/tmp/fzfolder/sub/"); (void)RelativeProfilePath(r, "/tmp/fzfolder/a.TR2");
        } else if (err.empty()) abort();
        break;
    case 1:
        // The profile is set to defaults before the legacy reader runs, so fields the file does
        // not fill keep default values.
        SetDefaultVesselProfile(p.Profile);
        if (!DecodePSG(b, p, 45000.0, err) && err.empty()) abort();
        break;
    case 2: {
        VesselProfile v; SetDefaultVesselProfile(v);
        auto r = DecodeVesselProfile(b, v, err);
        if (r != ProfileDecode::Ok) { if (err.empty()) abort(); break; }
        // Types from -1 to 13 and angles that are negative, on the boundaries, past 360 or 1e300
        // reach BoatSpeed's edge cases. The profile is then encoded and must decode again.
        for (int f = -1; f < 14; ++f) for (double a : {0.0, 44.9, 45.0, 90.0, 135.0, 180.0, 181.0, 359.9, -10.0, 1e300}) (void)BoatSpeed(f, a, v);
        std::string enc = EncodeVesselProfile(v);
        VesselProfile w; SetDefaultVesselProfile(w);
        if (DecodeVesselProfile(enc, w, err) != ProfileDecode::Ok) abort();
        (void)SpeedColumnName(v.VesselType, v.DisplacementType);
        GenerateSpeedTable(v);
        break; }
    }
    return 0;
}
