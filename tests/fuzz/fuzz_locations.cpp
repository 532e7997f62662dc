// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The locations database (LOC2.BIN) and the previous generation's loc.bin on any
// bytes: each record decoded (and encoded and decoded again), the legacy conversion,
// the searches, and both files loaded through their file readers, whose record counts,
// single-record reads and notes must agree with the bytes.
#include "locations/store/LocationFile.h"
#include "locations/store/LocationQuery.h"

#include "FuzzTempFile.h"

#include <cstdlib>
#include <vector>

using namespace tsr2;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n)
{
    const char* p = reinterpret_cast<const char*>(d);
    std::vector<Location> list;
    std::string note;
    for (size_t i = 0; i + kLocationRecordSize <= n; i += kLocationRecordSize) {
        list.push_back(DecodeLocation(p + i, &note));
        (void)list.back().Fault();
        const auto again = EncodeLocation(list.back());
        if (DecodeLocation(again.data()).Name != list.back().Name) __builtin_trap();
    }
    for (size_t i = 0; i + kLegacyLocationRecordSize <= n; i += kLegacyLocationRecordSize)
        list.push_back(ConvertLegacyLocation(p + i));
    (void)FindLocations(list, "A");
    (void)NearLocations(list, 10, 10, 100);
    (void)Latin1ToUtf8(std::string_view(p, n));
    (void)Utf8ToLatin1(std::string_view(p, n));

    const size_t records = n / kLocationRecordSize;
    {
        const fuzz::TempFile file(d, n, "LOC2.BIN");
        const LocationLoad db = LoadLocations(file.Path());
        if (!db.ok() || db.records.size() != records) std::abort();
        if (db.unsoundCount > records) std::abort();
        if (n % kLocationRecordSize != 0 && db.notes.empty()) std::abort();
        std::string error;
        if (CountLocations(file.Path(), error) != long(records)) std::abort();
        Location loc;
        if (records > 0) {
            if (!ReadLocation(file.Path(), long(records) - 1, loc, error)) std::abort();
            if (loc.Name != db.records.back().Name || loc.Notes != db.records.back().Notes) std::abort();
        }
        if (ReadLocation(file.Path(), long(records), loc, error) || error.empty()) std::abort();

        // Importing loc.bin appends its records after the last whole slot, a torn
        // record padded out and kept.
        const fuzz::TempFile legacyFile(d, n, "loc.bin");
        if (!LooksLikeLegacyLocationFile(legacyFile.Path())) std::abort();
        std::vector<Location> legacy;
        if (!ReadLegacyLocations(legacyFile.Path(), legacy, error) || legacy.size() != n / kLegacyLocationRecordSize)
            std::abort();
        if (!AppendLocations(file.Path(), legacy, error)) std::abort();
        const size_t slots = (n + kLocationRecordSize - 1) / kLocationRecordSize;
        const LocationLoad joined = LoadLocations(file.Path());
        if (!joined.ok() || joined.records.size() != slots + legacy.size()) std::abort();
        for (size_t i = 0; i < legacy.size(); ++i)
            if (joined.records[slots + i].Name != legacy[i].Name) std::abort();
    }
    return 0;
}
