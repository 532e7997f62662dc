// A settings file of any bytes read through the settings store as the program reads
// it: the start-up record, every known value through the typed readers, the list of
// stored values and each of them by name, and the simulation inputs taken from them.
#include "app/core/Settings.h"
#include "app/core/SimulationSettings.h"

#include "FuzzTempFile.h"

#include <cstdint>
#include <cstdlib>

using namespace tsr2;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n)
{
    const fuzz::TempFile file(d, n, "TSR.ini");
    SetSettingsFile(file.Path());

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
