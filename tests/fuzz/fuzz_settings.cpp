// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file of any bytes read through the settings store as the program reads
// it: the start-up record, every known value through the typed readers, the list of
// stored values and each of them by name, and the simulation inputs taken from them.
#include "settings/Settings.h"
#include "settings/SimulationSettings.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace tsr2;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n)
{
    // One file for every input: the settings library keeps what it read of a file and
    // reads it again when its size or time stamp changed, so each input gets a time
    // stamp of its own. (A new name each time would fill that cache, and the leak
    // checks of the fuzzer would take the growth for a leak.)
    static const struct File {
        std::string folder, path;
        File()
        {
            char pattern[] = "/tmp/tsr2_fuzz_settings.XXXXXX";
            const char* dir = mkdtemp(pattern);
            if (!dir) std::abort();
            folder = dir;
            path = folder + "/TSR.ini";
        }
        ~File()
        {
            std::remove(path.c_str());
            rmdir(folder.c_str());
        }
    } file;
    const std::string& path = file.path;
    static long serial = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (n && std::fwrite(d, 1, n, f) != n) || std::fclose(f) != 0) std::abort();
    const struct timespec stamp[2] = {{1'000'000'000 + ++serial, 0}, {1'000'000'000 + serial, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), stamp, 0) != 0) std::abort();
    SetSettingsFile(path);

    SettingsRecord record;
    LoadSettings(record);
    if (record.GCResolution < 0 || record.GCResolution > 2 || record.Units.SpeedUnits < 0 || record.Units.SpeedUnits > 2)
        std::abort();
    if (record.IRParams.empty()) std::abort();
    (void)SimulationSettingsFrom(record, 13);

    for (const SettingInfo& s : KnownSettings()) {
        if (!SettingExists(s.name)) continue;
        (void)ReadSettingInteger(s.name);
        (void)ReadSettingString(s.name);
        switch (s.type) {
        case SettingType::Boolean: (void)ReadBool(s.name, false); break;
        case SettingType::Integer: (void)ReadInteger(s.name, 0); break;
        case SettingType::String: (void)ReadString(s.name, s.defaultText); break;
        }
    }
    // Each stored name must be found again by name (the first few: every read opens the file).
    const auto stored = StoredSettings();
    for (std::size_t i = 0; i < stored.size() && i < 16; ++i)
        if (!SettingExists(stored[i].first) || !ReadSettingString(stored[i].first)) std::abort();

    SetSettingsFile("");
    return 0;
}
