// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// GPX on any bytes: parsing, the choice of list and track thinning, then the import
// command's path (the file read with its size check, each offered list imported into
// a passage) for the same bytes as a file.
#include "interchange/GpxImport.h"
#include "passage/Passage.h"

#include "FuzzTempFile.h"

#include <cmath>
#include <cstdlib>

using namespace tsr2;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n)
{
    GpxContent c;
    const bool parsed = ParseGpx(QByteArray(reinterpret_cast<const char*>(d), static_cast<qsizetype>(n)), c).empty();
    std::size_t choices = 0;
    if (parsed) {
        for (const GpxPointList* list : GpxImportChoices(c)) {
            if (GpxChoiceCaption(*list, static_cast<int>(choices)).empty()) std::abort();
            for (const PassagePoint& p : GpxListToRecords(*list))
                if (!std::isfinite(p.Lat) || !std::isfinite(p.Lon) || std::fabs(p.Lat) > 90) std::abort();
            ++choices;
        }
    }

    const fuzz::TempFile file(d, n, "in.gpx");
    GpxContent fromFile;
    const std::string error = ReadGpxFile(file.Path(), fromFile);
    if (error.empty() != parsed) std::abort();
    if (!parsed) return 0;
    // The import of the last list offered (each file read costs a buffer of the size
    // limit, which the sanitizers make slow; the lists were all converted above).
    PassageWorkspace workspace;
    const std::string e = ImportGpxFile(workspace, file.Path(), static_cast<int>(choices - 1),
                                        [](const std::vector<std::string>&) { return std::optional<int>(0); });
    if (e.empty() && !workspace.Active()) std::abort();
    return 0;
}
