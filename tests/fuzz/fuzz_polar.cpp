// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Polar files on any bytes: the text parsed into a speed table that must be finite
// and non-negative, then the profile import's path (the file read with its size
// check, the speed table checked), and an imported profile saved and read back.
#include "passage/PolarImport.h"
#include "passage/VesselProfile.h"

#include "FuzzTempFile.h"

#include <cmath>
#include <cstdlib>

using namespace tsr2;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n)
{
    PolarDiagram polar;
    std::string error;
    const bool parsed = ParsePolar(std::string_view(reinterpret_cast<const char*>(d), n), polar, error);
    if (parsed) {
        BoatSpeedTable table{};
        SpeedTableMarks marks{};
        PolarToSpeedTable(polar, table, marks);
        for (const auto& row : table)
            for (float v : row)
                if (!std::isfinite(v) || v < 0) std::abort();
    } else if (error.empty()) {
        std::abort();
    }

    const fuzz::TempFile file(d, n, "boat.pol");
    VesselProfile profile;
    SpeedTableMarks marks{};
    if (!ImportPolarFile(file.Path(), "Fuzz", profile, marks, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (!parsed) std::abort();
    if (!CheckSpeedTable(profile).empty()) std::abort();
    const std::string saved = EncodeVesselProfile(profile);
    VesselProfile back;
    SetDefaultVesselProfile(back);
    if (DecodeVesselProfile(saved, back, error) != ProfileDecode::Ok) std::abort();
    return 0;
}
