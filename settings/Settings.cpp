// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/Settings.h"

#include "fileio/SafeFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

namespace tsr2 {

SettingsRecord Settings;

namespace {

std::string& OverrideFile()
{
    static std::string file;
    return file;
}

// "5 seconds", "0.3 seconds".
std::string Seconds(long long ms)
{
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000) {
        std::string frac = std::to_string(1000 + ms % 1000).substr(1);
        while (frac.back() == '0') frac.pop_back();
        text += "." + frac;
    }
    return text + (ms == 1000 ? " second" : " seconds");
}

std::atomic<long long>& LockTimeout()
{
    static std::atomic<long long> ms{DefaultSettingsLockTimeout.count()};
    return ms;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Among the stored spellings of one name (a hand-edited file may hold several that
// differ only in case), the one that counts: the program's own spelling of a known
// setting when it is there, otherwise the first in byte order ("ABC" before "Abc"
// before "abc"). It does not depend on how the caller spells the name, and every
// reader and writer goes through it. "" when the name is not stored.
QString PreferredKey(const QStringList& keys, const QString& name)
{
    const SettingInfo* known = FindKnownSetting(name.toStdString());
    const QString own = known ? Q(known->name) : QString();
    QString chosen;
    for (const QString& k : keys) {
        if (k.compare(name, Qt::CaseInsensitive) != 0) continue;
        if (k == own) return k;
        if (chosen.isEmpty() || k < chosen) chosen = k;
    }
    return chosen;
}

bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    while (i < text.size()) {
        const unsigned c = b[i];
        std::size_t n;
        unsigned min;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, min = 0x10000;
        } else {
            return false;
        }
        unsigned v = c & (0x3F >> n);
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= text.size() || (b[i + k] & 0xC0) != 0x80) return false;
            v = (v << 6) | (b[i + k] & 0x3F);
        }
        if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

struct Problems {
    std::mutex lock;
    std::function<void(const std::string&)> handler;
    std::set<std::string> reported;  // file + reason, each said once
    std::string lastError;
};
Problems& Reporting()
{
    static Problems p;
    return p;
}

void SetLastError(const std::string& text)
{
    std::lock_guard<std::mutex> hold(Reporting().lock);
    Reporting().lastError = text;
}

void ReportProblem(const std::string& file, const std::string& why)
{
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard<std::mutex> hold(Reporting().lock);
        handler = Reporting().handler;
        if (!handler) return;  // said when someone listens
        if (!Reporting().reported.insert(file + '\n' + why).second) return;
    }
    handler("the settings file \"" + file + "\" can not be used: " + why + "; the default settings apply.");
}

// Where the store keeps its working copies: a private folder removed at exit.
QString WorkingCopyName()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tsr2-settings-XXXXXX"));
    static std::atomic<unsigned> serial{0};
    if (!folder.isValid()) return {};
    return folder.path() + QStringLiteral("/copy-%1.ini").arg(++serial);
}

// One open of the store. QSettings works on a private copy of the file, never on the
// file itself: the file is read once with every check (a regular file, a sane size,
// UTF-8 text, INI), and Commit() writes it back through a temporary file and a rename
// that follows a symbolic link and keeps the file's permissions. A file that failed a
// check is never written.
//
// A store opened for writing first takes the lock file beside the file and holds it
// until it is gone, so the file it reads is the one it replaces: two writers never
// both start from the same old contents and drop each other's change.
enum class Access { Read, Write };

struct Store {
    std::string file;     // the settings file as configured
    std::string problem;  // why the file can not be used; "" when it can
    std::string lockProblem;  // why the lock could not be taken (writers only)
    bool byteOrderMark = false;
    QString copy;
    std::unique_ptr<QLockFile> lock;  // released after the settings and the copy
    std::unique_ptr<QSettings> settings;
    QSettings& s;

    explicit Store(Access access = Access::Read) : file(SettingsFile()), s(Open(access)) {}
    ~Store()
    {
        settings.reset();
        RemoveCopy();
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    QSettings& Open(Access access)
    {
        if (access == Access::Write) TakeLock();
        std::string data;
        problem = ReadChecked(data);
        if (problem.empty()) {
            settings = OpenCopy(data);
            if (settings->status() != QSettings::NoError) problem = "it is not in the INI format";
        }
        if (!problem.empty()) {
            // Readers see the defaults: an empty store, which is never written back.
            ReportProblem(file, problem);
            settings = OpenCopy({});
        }
        return *settings;
    }

    // QSettings on a fresh private copy holding `data`. Without a temporary folder it
    // stays empty and can not be written back.
    std::unique_ptr<QSettings> OpenCopy(const std::string& data)
    {
        settings.reset();
        RemoveCopy();
        copy = WorkingCopyName();
        if (copy.isEmpty()) {
            if (problem.empty()) problem = "there is no temporary folder for a working copy";
            return std::make_unique<QSettings>(QDir::tempPath() + QStringLiteral("/.tsr2-no-copy/none.ini"),
                                               QSettings::IniFormat);
        }
        {
            QFile out(copy);
            if (!out.open(QIODevice::WriteOnly) || out.write(data.data(), qint64(data.size())) != qint64(data.size()) ||
                !out.flush()) {
                if (problem.empty()) problem = "there is no room for a working copy: " + out.errorString().toStdString();
            }
        }
        return std::make_unique<QSettings>(copy, QSettings::IniFormat);
    }

    void RemoveCopy()
    {
        if (copy.isEmpty()) return;
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral(".lock"));
        copy.clear();
    }

    // The file's text without its byte-order mark, "" when there is no file yet, or
    // why it can not be used.
    std::string ReadChecked(std::string& data)
    {
        std::string why;
        if (!ReadWholeFile(file, MaxSettingsFileBytes, data, why)) {
            data.clear();
            return why == "the file does not exist" ? std::string() : why;
        }
        if (data.compare(0, Utf8Mark.size(), Utf8Mark) == 0) {
            byteOrderMark = true;
            data.erase(0, Utf8Mark.size());
        } else if (data.size() >= 2 && ((data[0] == '\xFF' && data[1] == '\xFE') || (data[0] == '\xFE' && data[1] == '\xFF'))) {
            return "it is UTF-16 text; settings files are UTF-8";
        }
        if (data.find('\0') != std::string::npos) return "it holds binary data, not text";
        if (!IsUtf8(data)) return "it is not UTF-8 text";
        return {};
    }

    // The lock file sits beside the file a write replaces (a link's target), so every
    // name that leads to one file shares one lock. A target that can not be saved takes
    // no lock: Commit refuses it with the reason anyway.
    //
    // Writers queue for the lock. The wait fails only when one holder keeps the lock for
    // the whole time-out (a program that hangs, a lock file copied by hand), not when
    // many writers in turn make the queue long; a holder whose process has ended is
    // passed over at once.
    void TakeLock()
    {
        std::string target, why;
        if (!ResolveSaveTarget(file, target, why)) return;
        QDir().mkpath(QFileInfo(QString::fromStdString(target)).absolutePath());
        const QString name = QString::fromStdString(target) + QStringLiteral(".lock");
        lock = std::make_unique<QLockFile>(name);
        lock->setStaleLockTime(0);  // stale only when its process is gone, however old
        const long long timeout = LockTimeout().load();
        QDeadlineTimer sameHolder(timeout);
        const QDeadlineTimer overall(std::max<long long>(timeout * 12, 1000));
        qint64 holderPid = -1;
        QString holderHost, holderApp;
        for (int attempt = 0;; ++attempt) {
            if (lock->tryLock(0)) return;
            if (lock->error() != QLockFile::LockFailedError) {
                // No lock file can be made beside the settings file: neither can the
                // temporary file of the write, which then says why.
                lock.reset();
                return;
            }
            qint64 pid = 0;
            QString host, app;
            if (lock->getLockInfo(&pid, &host, &app) && (pid != holderPid || host != holderHost)) {
                holderPid = pid;
                holderHost = host;
                holderApp = app;
                sameHolder.setRemainingTime(timeout);
            }
            if (sameHolder.hasExpired() || overall.hasExpired()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + attempt % 4 * 5));
        }
        std::string holder;
        if (holderPid > 0)
            holder = " by process " + std::to_string(holderPid) +
                     (holderApp.isEmpty() ? "" : " (" + holderApp.toStdString() + ")") +
                     (holderHost.isEmpty() ? "" : " on " + holderHost.toStdString());
        lockProblem = "another program is changing it: its lock file \"" + name.toStdString() + "\" is held" + holder +
                      " and was not released within " + Seconds(timeout) +
                      " (remove the lock file if no such program runs)";
        lock.reset();
    }

    // Writes the changes back; false (and LastSettingsError) when the file can not be
    // used or written.
    bool Commit()
    {
        auto fail = [&](const std::string& why) {
            SetLastError("the settings file \"" + file + "\" was not changed: " + why + ".");
            return false;
        };
        if (!lockProblem.empty()) return fail(lockProblem);
        if (!problem.empty()) return fail(problem);
        s.sync();
        if (s.status() != QSettings::NoError) return fail("the new contents could not be prepared");
        std::string data, why;
        if (!ReadWholeFile(copy.toStdString(), MaxSettingsFileBytes, data, why))
            return fail("the new contents could not be prepared: " + why);
        if (byteOrderMark) data.insert(0, Utf8Mark);
        std::string target;
        if (!ResolveSaveTarget(file, target, why)) return fail(why);
        QDir().mkpath(QFileInfo(QString::fromStdString(target)).absolutePath());
        if (!WriteFileAtomically(file, data, why)) return fail(why);
        SetLastError({});
        return true;
    }

    // The name's stored spelling that counts (see PreferredKey), or the name itself.
    QString Key(const std::string& name)
    {
        const QString want = Q(name);
        const QString k = PreferredKey(s.allKeys(), want);
        return k.isEmpty() ? want : k;
    }
    bool Has(const std::string& name) { return !PreferredKey(s.allKeys(), Q(name)).isEmpty(); }
    // Sets the value under the spelling that counts and removes the others, so that
    // every later reader sees this one value.
    void Set(const std::string& name, const QVariant& v)
    {
        const QString key = Key(name);
        for (const QString& k : s.allKeys())
            if (k != key && k.compare(key, Qt::CaseInsensitive) == 0) s.remove(k);
        s.setValue(key, v);
    }
    // Why a write would go nowhere: Commit() then only says so.
    bool Refused() const { return !problem.empty() || !lockProblem.empty(); }
    bool Write(const std::string& name, const QVariant& v)
    {
        if (Refused()) return Commit();  // refuses: never overwrite a file we could not read
        Set(name, v);
        return Commit();
    }
};

std::optional<int> ParseInt(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok) return v;
    return std::nullopt;
}

// A Boolean as the program writes it (1/0) or as a person writes it in the file by hand
// (true/false, yes/no, on/off, any case); nullopt for anything else.
std::optional<bool> ParseBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList) return std::nullopt;
    const QString text = value.toString().trimmed().toLower();
    if (const auto n = ParseInt(text)) return *n != 0;
    if (text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("on")) return true;
    if (text == QLatin1String("false") || text == QLatin1String("no") || text == QLatin1String("off")) return false;
    return std::nullopt;
}

const char* const LocationNames[LocationClassCount] = {
    "Large Ports", "Medium Ports", "Small Ports", "Very Small Ports", "Cities", "Buoys-Light", "Buoys-Red",
    "Buoys-Green", "Lighthouses", "Obstructions", "Rocks/Reefs", "Light Ships", "Countries", "Other",
};
const char* const LocationDisplayNames[LocationClassCount] = {
    "DisplayLargePorts", "DisplayMediumPorts", "DisplaySmallPorts", "DisplayVerySmallPorts",
    "DisplayCities",     "DisplayBuoysLight",  "DisplayBuoysRed",   "DisplayBuoysGreen",
    "DisplayLighthouses", "DisplayObstructions", "DisplayRocksReefs", "DisplayLightShips",
    "DisplayCountries",  "DisplayOther",
};
const char* const ColorNames[ColorCount] = {
    "ActivePassageColor", "InactivePassageColor", "GCLinesColor", "ScaleColor",
    "LandColor",          "WaterColor",           "LandOutlineColor", "GridColor",
    "GridTextColor",      "MapBackgroundColor",   "SelectedWaypointColor", "WindOverlayColor",
    "CurrentOverlayColor",
};
const char* const StyleNames[6] = {"LocationFontSizeNew", "LocationFontColor",   "LocationFontBold",
                                   "LocationSymbolIndex", "LocationSymbolColor", "LocationSymbolSizeNew"};

std::string StyleName(int part, int index) { return StyleNames[part] + std::to_string(index); }

std::string IRParamName(int index) { return "IRParam" + std::to_string(index); }

}  // namespace

void SetSettingsFile(const std::string& path) { OverrideFile() = path; }

void SetSettingsLockTimeout(std::chrono::milliseconds timeout) { LockTimeout() = timeout.count(); }

std::string SettingsFile()
{
    if (!OverrideFile().empty()) return OverrideFile();
    if (const char* env = std::getenv("TSR2_CONFIG"); env && *env) return env;
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + "/.config";
    return (base + "/Kelpforge/TSR.ini").toStdString();
}

bool TakeConfigOption(std::vector<std::string>& args)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--config") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return false;
            SetSettingsFile(args[i + 1]);
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return true;
        }
        if (args[i].rfind("--config=", 0) == 0) {
            if (args[i].size() == 9) return false;
            SetSettingsFile(args[i].substr(9));
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    }
    return true;
}

std::string SettingsFileProblem()
{
    Store st;
    return st.problem;
}

void SetSettingsWarningHandler(std::function<void(const std::string&)> handler)
{
    std::lock_guard<std::mutex> hold(Reporting().lock);
    Reporting().handler = std::move(handler);
}

std::string LastSettingsError()
{
    std::lock_guard<std::mutex> hold(Reporting().lock);
    return Reporting().lastError;
}

bool SettingExists(const std::string& name)
{
    Store st;
    return st.Has(name);
}

std::optional<int> ReadSettingInteger(const std::string& name)
{
    Store st;
    if (!st.Has(name)) return std::nullopt;
    const QVariant v = st.s.value(st.Key(name));
    if (v.typeId() == QMetaType::QStringList) return std::nullopt;
    return ParseInt(v.toString());
}

std::optional<std::string> ReadSettingString(const std::string& name)
{
    Store st;
    if (!st.Has(name)) return std::nullopt;
    const QVariant v = st.s.value(st.Key(name));
    // An unquoted text with commas comes back as a list; rejoin it.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(",").toStdString();
    return v.toString().toStdString();
}

bool ReadBool(const std::string& name, bool def)
{
    Store st;
    if (!st.Has(name)) return def;
    return ParseBool(st.s.value(st.Key(name))).value_or(def);
}

int ReadInteger(const std::string& name, int def) { return ReadSettingInteger(name).value_or(def); }

std::string ReadString(const std::string& name, const std::string& def)
{
    return ReadSettingString(name).value_or(def);
}

bool WriteBool(const std::string& name, bool value)
{
    Store st(Access::Write);
    return st.Write(name, value ? 1 : 0);
}

bool WriteInteger(const std::string& name, int value)
{
    Store st(Access::Write);
    return st.Write(name, value);
}

bool WriteString(const std::string& name, const std::string& value)
{
    Store st(Access::Write);
    return st.Write(name, Q(value));
}

bool WriteSettings(const std::vector<SettingValue>& values)
{
    Store st(Access::Write);
    if (st.Refused()) return st.Commit();  // refuses
    for (const SettingValue& v : values) {
        if (const int* i = std::get_if<int>(&v.value)) st.Set(v.name, *i);
        else st.Set(v.name, Q(std::get<std::string>(v.value)));
    }
    return st.Commit();
}

bool DeleteSetting(const std::string& name)
{
    Store st(Access::Write);
    if (st.Refused()) return st.Commit();  // refuses
    if (!st.Has(name)) return true;
    for (const QString& k : st.s.allKeys())
        if (k.compare(Q(name), Qt::CaseInsensitive) == 0) st.s.remove(k);
    return st.Commit();
}

std::vector<std::pair<std::string, std::string>> StoredSettings()
{
    Store st;
    std::vector<std::pair<std::string, std::string>> out;
    for (const QString& k : st.s.allKeys()) {
        // A line "=value" gives a key without a name, which no reader can ask for.
        if (k.isEmpty()) continue;
        const QVariant v = st.s.value(k);
        const QString text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(",") : v.toString();
        out.emplace_back(k.toStdString(), text.toStdString());
    }
    std::sort(out.begin(), out.end());
    return out;
}

const char* LocationClassName(int index)
{
    return index >= 0 && index < LocationClassCount ? LocationNames[index] : "";
}

const char* LocationDisplayValueName(int index)
{
    return index >= 0 && index < LocationClassCount ? LocationDisplayNames[index] : "";
}

const char* ColorValueName(int index) { return index >= 0 && index < ColorCount ? ColorNames[index] : ""; }

const std::array<LocationStyle, LocationClassCount>& DefaultLocationStyles()
{
    constexpr int Black = RGBColor(0, 0, 0);
    static const std::array<LocationStyle, LocationClassCount> styles = {{
        {100, Black, true, 165, RGBColor(255, 0, 0), 100},
        {25, Black, false, 164, RGBColor(0, 0, 255), 25},
        {7, Black, false, 163, RGBColor(0, 255, 0), 7},
        {5, Black, false, 162, RGBColor(255, 128, 0), 5},
        {20, Black, false, 181, RGBColor(64, 128, 128), 20},
        {5, Black, false, 105, RGBColor(255, 255, 255), 5},
        {5, Black, false, 105, RGBColor(255, 0, 0), 5},
        {5, Black, false, 105, RGBColor(0, 255, 0), 5},
        {5, Black, false, 221, RGBColor(128, 128, 128), 5},
        {5, Black, false, 78, RGBColor(0, 0, 0), 5},
        {5, Black, false, 104, RGBColor(255, 255, 0), 5},
        {5, Black, false, 173, RGBColor(255, 255, 255), 5},
        {150, RGBColor(128, 128, 0), false, 32, RGBColor(0, 0, 0), 150},
        {10, Black, false, 110, RGBColor(0, 0, 0), 100},
    }};
    return styles;
}

const std::array<std::string, IRParamCount>& DefaultIRParams()
{
    static const std::array<std::string, IRParamCount> names = {
        "Great Circle Distance",   "Distance Traveled",       "Rhumbline Distance",     "Elapsed Time",
        "Fuel Consumption",        "Average Boat Speed",      "Boat Speed Made Good",   "Average Wind Direction",
        "Average Wind Speed",      "Average Current Set",     "Average Current Drift",  "Average Wave Height",
        "Average Sea Temperature", "Percent Chance of Calms", "Percent Chance of Gales",
    };
    return names;
}

const std::array<int, ColorCount>& DefaultColors()
{
    static const std::array<int, ColorCount> colors = {
        RGBColor(0, 255, 0),     RGBColor(255, 255, 255), RGBColor(0, 0, 255),     RGBColor(255, 0, 0),
        RGBColor(208, 255, 191), RGBColor(0, 255, 255),   RGBColor(128, 128, 0),   RGBColor(192, 192, 192),
        RGBColor(192, 192, 192), RGBColor(0, 0, 0),       RGBColor(255, 255, 0),   RGBColor(255, 0, 0),
        RGBColor(0, 0, 255),
    };
    return colors;
}

const std::vector<SettingInfo>& KnownSettings()
{
    static const std::vector<SettingInfo> list = [] {
        std::vector<SettingInfo> v;
        auto B = [&](const char* n, bool d) { v.push_back({n, SettingType::Boolean, d ? "1" : "0"}); };
        auto I = [&](const std::string& n, int d) { v.push_back({n, SettingType::Integer, std::to_string(d)}); };
        auto S = [&](const std::string& n, const std::string& d) { v.push_back({n, SettingType::String, d}); };
        B("UseCurrents", true);
        B("AvgWindFlag", true);
        B("AvgCurrFlag", true);
        B("DisplayCurrentRose", true);
        B("DisplayWindRose", true);
        B("DoNotUse5DegreeData", false);
        I("DataResolution", 1);
        I("GCResolution", 1);
        I("WaveHeightUnits", 0);
        I("SpeedUnits", 0);
        I("DistanceUnits", 0);
        I("TemperatureUnits", 0);
        I("PressureUnits", 0);
        for (const char* n : LocationDisplayNames) B(n, false);
        const auto& styles = DefaultLocationStyles();
        for (int i = 0; i < LocationClassCount; ++i) {
            const auto& s = styles[static_cast<std::size_t>(i)];
            I(StyleName(0, i), s.FontSize);
            I(StyleName(1, i), s.FontColor);
            v.push_back({StyleName(2, i), SettingType::Boolean, s.FontBold ? "1" : "0"});
            I(StyleName(3, i), s.SymbolIndex);
            I(StyleName(4, i), s.SymbolColor);
            I(StyleName(5, i), s.SymbolSize);
        }
        for (int i = 0; i < IRParamCount; ++i) S(IRParamName(i), DefaultIRParams()[static_cast<std::size_t>(i)]);
        for (int i = 0; i < ColorCount; ++i) I(ColorNames[i], DefaultColors()[static_cast<std::size_t>(i)]);
        I("Projection", 0);
        B("ShowGrid", true);
        I("Month", 1);
        B("ShowMagVar", true);
        B("ShowWeatherBar", true);
        S("AppDataPath", "");
        for (const char* n : {"LastDirectory", "LastImageDirectory", "LastExportDirectory", "LastMaxSeaDirectory",
                              "PreviewPath"})
            S(n, "");
        S("Default Profile", "");
        B("ImportedV1Locations", false);
        B("NoGPSWarning", false);
        // The receiver: the serial device the user picked (a legacy port number 1..25
        // means /dev/ttyS0../dev/ttyS24), its line settings, and where gpsd or a
        // network source is.
        S("GPSComPort", "");
        I("GPSComSpeed", 4800);
        I("GPSDataBits", 8);
        I("GPSStopBits", 1);
        I("GPSParity", 1);
        I("GPSSource", 0);
        S("GPSHost", "localhost");
        I("GPSPort", 2947);
        return v;
    }();
    return list;
}

const SettingInfo* FindKnownSetting(const std::string& name)
{
    const QString want = Q(name);
    for (const auto& s : KnownSettings())
        if (Q(s.name).compare(want, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

void LoadSettings(SettingsRecord& r)
{
    Store st;
    // Stored names in upper case -> value, read once; of several spellings of one name
    // the one PreferredKey picks, as for single reads.
    std::map<QString, QVariant> values;
    const bool readable = st.problem.empty();
    if (readable) {
        const QStringList keys = st.s.allKeys();
        for (const QString& k : keys) {
            const QString upper = k.toUpper();
            if (values.count(upper)) continue;
            values[upper] = QVariant();
        }
        for (auto& [upper, value] : values) value = st.s.value(PreferredKey(keys, upper));
    }

    auto integer = [&](const std::string& name) -> std::optional<int> {
        const auto it = values.find(Q(name).toUpper());
        if (it == values.end() || it->second.typeId() == QMetaType::QStringList) return std::nullopt;
        return ParseInt(it->second.toString());
    };
    auto text = [&](const std::string& name) -> std::optional<std::string> {
        const auto it = values.find(Q(name).toUpper());
        if (it == values.end()) return std::nullopt;
        const QVariant& v = it->second;
        return (v.typeId() == QMetaType::QStringList ? v.toStringList().join(",") : v.toString()).toStdString();
    };
    auto boolean = [&](const std::string& name, bool def) {
        const auto it = values.find(Q(name).toUpper());
        return it == values.end() ? def : ParseBool(it->second).value_or(def);
    };
    // A value outside its allowed range leaves the field as it was.
    auto ranged = [&](const std::string& name, int def, int max, int& field) {
        const auto v = integer(name);
        if (!v) field = def;
        else if (*v >= 0 && *v <= max) field = *v;
    };

    r.UseCurrents = boolean("UseCurrents", true);
    r.AvgWindFlag = boolean("AvgWindFlag", true);
    r.AvgCurrFlag = boolean("AvgCurrFlag", true);
    r.DisplayCurrentRose = boolean("DisplayCurrentRose", true);
    r.DisplayWindRose = boolean("DisplayWindRose", true);
    r.DoNotUse5DegreeData = boolean("DoNotUse5DegreeData", false);
    r.DataResolution = static_cast<std::uint8_t>(integer("DataResolution").value_or(1));
    ranged("GCResolution", 1, 2, r.GCResolution);
    ranged("WaveHeightUnits", 0, 1, r.Units.WaveHeightUnits);
    ranged("SpeedUnits", 0, 2, r.Units.SpeedUnits);
    ranged("DistanceUnits", 0, 1, r.Units.DistanceUnits);
    ranged("TemperatureUnits", 0, 1, r.Units.TemperatureUnits);
    ranged("PressureUnits", 0, 1, r.Units.PressureUnits);

    for (int i = 0; i < LocationClassCount; ++i)
        r.DisplayLocationClass[static_cast<std::size_t>(i)] = boolean(LocationDisplayNames[i], false);

    // Styles: a class with any value missing resets the whole table; later classes
    // then read over the defaults.
    for (int i = 0; i < LocationClassCount; ++i) {
        std::optional<int> v[6];
        bool complete = true;
        for (int k = 0; k < 6; ++k) {
            v[k] = integer(StyleName(k, i));
            complete = complete && v[k].has_value();
        }
        if (!complete) {
            r.LocationStyles = DefaultLocationStyles();
            continue;
        }
        auto& s = r.LocationStyles[static_cast<std::size_t>(i)];
        s.FontSize = *v[0];
        s.FontColor = *v[1];
        s.FontBold = *v[2] != 0;
        s.SymbolIndex = *v[3];
        s.SymbolColor = *v[4];
        s.SymbolSize = *v[5];
    }

    // Instant report order: a missing or empty entry restores the default list and the
    // loop goes on appending the entries that follow.
    r.IRParams.clear();
    for (int i = 0; i < IRParamCount; ++i) {
        const auto t = text(IRParamName(i));
        if (t && !t->empty()) {
            r.IRParams.push_back(*t);
        } else {
            r.IRParams.assign(DefaultIRParams().begin(), DefaultIRParams().end());
        }
    }

    // Colours: any one missing gives all thirteen their defaults.
    std::array<int, ColorCount> colors{};
    bool allColors = true;
    for (int i = 0; i < ColorCount; ++i) {
        const auto v = integer(ColorNames[i]);
        if (!v) {
            allColors = false;
            break;
        }
        colors[static_cast<std::size_t>(i)] = *v;
    }
    r.Colors = allColors ? colors : DefaultColors();
}

void LoadSettings() { LoadSettings(Settings); }

bool SaveSettings(const SettingsRecord& r)
{
    Store st(Access::Write);
    if (st.Refused()) return st.Commit();  // refuses
    auto put = [&](const std::string& name, const QVariant& v) { st.Set(name, v); };
    put("UseCurrents", r.UseCurrents ? 1 : 0);
    put("AvgWindFlag", r.AvgWindFlag ? 1 : 0);
    put("AvgCurrFlag", r.AvgCurrFlag ? 1 : 0);
    put("DisplayCurrentRose", r.DisplayCurrentRose ? 1 : 0);
    put("DisplayWindRose", r.DisplayWindRose ? 1 : 0);
    put("DoNotUse5DegreeData", r.DoNotUse5DegreeData ? 1 : 0);
    put("DataResolution", int{r.DataResolution});
    put("GCResolution", r.GCResolution);
    put("WaveHeightUnits", r.Units.WaveHeightUnits);
    put("SpeedUnits", r.Units.SpeedUnits);
    put("DistanceUnits", r.Units.DistanceUnits);
    put("TemperatureUnits", r.Units.TemperatureUnits);
    put("PressureUnits", r.Units.PressureUnits);
    for (int i = 0; i < LocationClassCount; ++i) {
        put(LocationDisplayNames[i], r.DisplayLocationClass[static_cast<std::size_t>(i)] ? 1 : 0);
        const auto& s = r.LocationStyles[static_cast<std::size_t>(i)];
        put(StyleName(0, i), s.FontSize);
        put(StyleName(1, i), s.FontColor);
        put(StyleName(2, i), s.FontBold ? 1 : 0);
        put(StyleName(3, i), s.SymbolIndex);
        put(StyleName(4, i), s.SymbolColor);
        put(StyleName(5, i), s.SymbolSize);
    }
    for (int i = 0; i < IRParamCount; ++i)
        put(IRParamName(i), i < static_cast<int>(r.IRParams.size()) ? Q(r.IRParams[static_cast<std::size_t>(i)])
                                                                      : QString());
    for (int i = 0; i < ColorCount; ++i) put(ColorNames[i], r.Colors[static_cast<std::size_t>(i)]);
    return st.Commit();
}

}  // namespace tsr2
