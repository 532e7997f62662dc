// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store: one INI file per user (QSettings), value names compared
// without regard to case, every value with its default. QtCore only; usable
// without a QCoreApplication.
//
// Where the file is: SetSettingsFile() (the --config option) when given, else the
// TSR2_CONFIG environment variable, else "Kelpforge/TSR.ini" in the user's config
// folder (~/.config/Kelpforge/TSR.ini).
#pragma once

#include "navigation/UnitSettings.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tsr2 {

// --- where the file is ---
void SetSettingsFile(const std::string& path);  // "" returns to TSR2_CONFIG / the default
std::string SettingsFile();                     // the file in use

// Takes "--config FILE" or "--config=FILE" out of `args` and makes FILE the settings
// file. Returns false (and leaves args alone) when "--config" has no value.
bool TakeConfigOption(std::vector<std::string>& args);

// --- when the file can not be used ---
// The file is read only when it is a regular file of at most this size in UTF-8 (a
// byte-order mark is kept) that parses as INI. Otherwise every reader sees the
// defaults and every writer refuses, so that the file is never rewritten.
constexpr std::size_t MaxSettingsFileBytes = 16u << 20;
// Why the settings file can not be used, "" when it can (or is not there yet).
std::string SettingsFileProblem();
// Called once per file and reason with a message naming both, the first time the
// store meets the problem (the commands print it, the window shows it).
void SetSettingsWarningHandler(std::function<void(const std::string&)> handler);
// Why the last write failed, naming the file; "" after a successful write.
std::string LastSettingsError();

// --- writers wait for each other ---
// Every write reads the file, changes it and writes it back while it holds the lock
// file beside it (the file's name + ".lock"), so that writers in other processes (a
// script, a second window) never lose each other's changes. A writer that can not
// take the lock within the time-out changes nothing and fails, LastSettingsError
// naming the lock file. Readers never wait: a write replaces the file in one step.
constexpr std::chrono::milliseconds DefaultSettingsLockTimeout{5000};
void SetSettingsLockTimeout(std::chrono::milliseconds timeout);

// --- single values (each call opens the file, reads or writes, closes it) ---
// A hand-edited file may hold one name in several spellings that differ only in case.
// Every reader then takes the same one: the program's own spelling of a known setting
// (KnownSettings) when it is stored, otherwise the first spelling in byte order
// ("ABC" before "Abc" before "abc"). Writing or deleting a value removes the others.
enum class SettingType { Boolean, Integer, String };

bool SettingExists(const std::string& name);
// nullopt when missing or not a whole number.
std::optional<int> ReadSettingInteger(const std::string& name);
std::optional<std::string> ReadSettingString(const std::string& name);  // UTF-8

// With defaults: Boolean is any non-zero integer; wrong type gives the default.
bool ReadBool(const std::string& name, bool def);
int ReadInteger(const std::string& name, int def);
std::string ReadString(const std::string& name, const std::string& def);

// Writers keep the spelling that counts (a new value takes the caller's) and remove
// the other spellings. Booleans are written 0 / 1.
// False when the file could not be written.
bool WriteBool(const std::string& name, bool value);
bool WriteInteger(const std::string& name, int value);
bool WriteString(const std::string& name, const std::string& value);
bool DeleteSetting(const std::string& name);

// Several values in one opening of the file (dialogs that write many at once).
// Integers and Booleans (0 / 1) as numbers, texts as strings.
struct SettingValue {
    std::string name;
    std::variant<int, std::string> value;
};
bool WriteSettings(const std::vector<SettingValue>& values);

// Every stored value (name as stored, value as text), sorted by name.
std::vector<std::pair<std::string, std::string>> StoredSettings();

// --- the known values ---
struct SettingInfo {
    std::string name;
    SettingType type;
    std::string defaultText;  // "" when the default depends on the system or there is none
};
// Every value the program reads: the start-up values, the main window's values,
// the folder memory and the other global values (the dialogs' own are left out).
const std::vector<SettingInfo>& KnownSettings();
// The known entry matching `name` without regard to case, or nullptr.
const SettingInfo* FindKnownSetting(const std::string& name);

// --- colours: red + 256 * green + 65536 * blue ---
constexpr int RGBColor(int r, int g, int b) { return r + 256 * g + 65536 * b; }
constexpr int ColorRed(int c) { return c & 0xFF; }
constexpr int ColorGreen(int c) { return (c >> 8) & 0xFF; }
constexpr int ColorBlue(int c) { return (c >> 16) & 0xFF; }

// --- the record loaded at start-up ---
constexpr int LocationClassCount = 14;
constexpr int IRParamCount = 15;
constexpr int ColorCount = 13;

// "Large Ports", "Medium Ports", ... "Other" by class index 0..13.
const char* LocationClassName(int index);
// "DisplayLargePorts" ... "DisplayOther" by class index.
const char* LocationDisplayValueName(int index);

struct LocationStyle {
    int FontSize = 0;      // "LocationFontSizeNew" i
    int FontColor = 0;     // "LocationFontColor" i
    bool FontBold = false; // "LocationFontBold" i
    int SymbolIndex = 0;   // "LocationSymbolIndex" i (Wingdings character code)
    int SymbolColor = 0;   // "LocationSymbolColor" i
    int SymbolSize = 0;    // "LocationSymbolSizeNew" i
    bool operator==(const LocationStyle&) const = default;
};
const std::array<LocationStyle, LocationClassCount>& DefaultLocationStyles();
const std::array<std::string, IRParamCount>& DefaultIRParams();

// The 13 colours in their reading order.
enum ColorIndex {
    ActivePassageColor, InactivePassageColor, GCLinesColor, ScaleColor, LandColor, WaterColor,
    LandOutlineColor, GridColor, GridTextColor, MapBackgroundColor, SelectedWaypointColor,
    WindOverlayColor, CurrentOverlayColor
};
const char* ColorValueName(int index);
const std::array<int, ColorCount>& DefaultColors();

struct SettingsRecord {
    bool UseCurrents = false;
    bool AvgWindFlag = false;
    bool AvgCurrFlag = false;
    bool DisplayCurrentRose = false;
    bool DisplayWindRose = false;
    bool DoNotUse5DegreeData = false;
    std::uint8_t DataResolution = 0;  // 1 or 5
    int GCResolution = 0;             // 0 Low, 1 Medium, 2 High
    UnitSettings Units;               // WaveHeightUnits, SpeedUnits, DistanceUnits, TemperatureUnits, PressureUnits
    std::array<bool, LocationClassCount> DisplayLocationClass{};
    std::array<LocationStyle, LocationClassCount> LocationStyles{};
    std::vector<std::string> IRParams;  // the instant report's item order
    std::array<int, ColorCount> Colors{};

    int Color(ColorIndex i) const { return Colors[static_cast<std::size_t>(i)]; }
};

// The process-wide record (zero-filled until LoadSettings runs).
extern SettingsRecord Settings;

// Reads every start-up value into `record` with the group rules: a missing value gives
// its default; GCResolution and the unit values outside their range leave the field as
// it was; any missing style value resets all 14 styles (later classes then read over
// the defaults); a missing or empty IRParam restores the default list and continues;
// any missing colour resets all 13. When the file cannot be read, every field takes
// its default.
void LoadSettings(SettingsRecord& record);
void LoadSettings();  // into Settings

// Writes the group values of `record` (display classes, styles, IRParam order,
// colours) and the start-up values; used by the Preferences dialog and tests.
bool SaveSettings(const SettingsRecord& record);

}  // namespace tsr2
